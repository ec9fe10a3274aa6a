#include <cups/cups.h>

#include <cstring>
#include <memory>

#include "platform/Printers.h"

namespace orvela::platform {

namespace {
struct DestList {
  cups_dest_t* dests = nullptr;
  int count = 0;
  DestList() { count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests); }
  ~DestList() { cupsFreeDests(count, dests); }
  DestList(const DestList&) = delete;
  DestList& operator=(const DestList&) = delete;
};

std::string Option(const cups_dest_t& dest, const char* name) {
  const char* value = cupsGetOption(name, dest.num_options, dest.options);
  return value ? value : "";
}

std::string LastError() {
  const char* text = cupsLastErrorString();
  return text ? text : "";
}
}  // namespace

std::vector<PrinterInfo> ListPrinters() {
  DestList list;
  std::vector<PrinterInfo> printers;
  for (int i = 0; i < list.count; ++i) {
    const cups_dest_t& dest = list.dests[i];
    if (dest.instance) continue;  // instances are option sets of a queue, not printers
    PrinterInfo info;
    info.name = dest.name ? dest.name : "";
    info.deviceUri = Option(dest, "device-uri");
    info.isDefault = dest.is_default != 0;
    info.offline = Option(dest, "printer-state") == "5" ||
                   Option(dest, "printer-state-reasons").find("offline") != std::string::npos;
    printers.push_back(std::move(info));
  }
  return printers;
}

PrintOutcome PrintDocument(const std::string& printer, const std::string& title, const std::string& bytes,
                           PrintFormat format) {
  PrintOutcome outcome;
  std::string queue = printer;
  if (queue.empty()) {
    DestList list;
    cups_dest_t* dest = cupsGetDest(nullptr, nullptr, list.count, list.dests);
    if (!dest || !dest->name) return outcome;  // no default printer: nothing to say beyond that
    queue = dest->name;
  }
  int job = cupsCreateJob(CUPS_HTTP_DEFAULT, queue.c_str(), title.c_str(), 0, nullptr);
  if (job <= 0) {
    outcome.message = LastError();
    return outcome;
  }
  const char* mime = format == PrintFormat::Raw ? CUPS_FORMAT_RAW : CUPS_FORMAT_TEXT;
  if (cupsStartDocument(CUPS_HTTP_DEFAULT, queue.c_str(), job, title.c_str(), mime, 1) != HTTP_STATUS_CONTINUE ||
      cupsWriteRequestData(CUPS_HTTP_DEFAULT, bytes.data(), bytes.size()) != HTTP_STATUS_CONTINUE ||
      cupsFinishDocument(CUPS_HTTP_DEFAULT, queue.c_str()) != IPP_STATUS_OK) {
    outcome.message = LastError();
    cupsCancelJob2(CUPS_HTTP_DEFAULT, queue.c_str(), job, 0);
    return outcome;
  }
  outcome.ok = true;
  return outcome;
}

}  // namespace orvela::platform
