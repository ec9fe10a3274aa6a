/*
 * Lists print queues and submits documents through CUPS functions looked up at run time.
 * ListPrinters and PrintDocument both start at Cups(), which hands out one shared function table
 * or null, and the helpers take that table as an argument. A document goes through a fixed
 * sequence: pick the queue, create a job, start the document, write its bytes, finish it. When a
 * step after the job's creation fails, the job is cancelled.
 */
#include <cups/cups.h>

#include <memory>

#include "platform/Platform.h"
#include "platform/Printers.h"

namespace orvela::platform {

namespace {

constexpr const char* kCupsLibrary = "libcups.so.2";

// The CUPS client functions used here, loaded with the library on the first printer call: a
// program that never prints never maps CUPS or the TLS, Kerberos and service-discovery libraries
// it brings.
struct CupsApi {
  // The pointers below are valid only while this library stays loaded, so the table owns it.
  std::unique_ptr<SharedLibrary> library;
  decltype(&cupsGetDests2) getDests = nullptr;
  decltype(&cupsFreeDests) freeDests = nullptr;
  decltype(&cupsGetDest) getDest = nullptr;
  decltype(&cupsGetOption) getOption = nullptr;
  decltype(&cupsLastErrorString) lastErrorString = nullptr;
  decltype(&cupsCreateJob) createJob = nullptr;
  decltype(&cupsStartDocument) startDocument = nullptr;
  decltype(&cupsWriteRequestData) writeRequestData = nullptr;
  decltype(&cupsFinishDocument) finishDocument = nullptr;
  decltype(&cupsCancelJob2) cancelJob = nullptr;
};

std::unique_ptr<CupsApi> LoadCups() {
  auto api = std::make_unique<CupsApi>();
  api->library = SharedLibrary::Load(kCupsLibrary);
  if (!api->library) return nullptr;
  const SharedLibrary& cups = *api->library;
  bool complete = cups.Find("cupsGetDests2", api->getDests) && cups.Find("cupsFreeDests", api->freeDests) &&
                  cups.Find("cupsGetDest", api->getDest) && cups.Find("cupsGetOption", api->getOption) &&
                  cups.Find("cupsLastErrorString", api->lastErrorString) &&
                  cups.Find("cupsCreateJob", api->createJob) && cups.Find("cupsStartDocument", api->startDocument) &&
                  cups.Find("cupsWriteRequestData", api->writeRequestData) &&
                  cups.Find("cupsFinishDocument", api->finishDocument) && cups.Find("cupsCancelJob2", api->cancelJob);
  // One missing function makes the whole result null, so callers need not test single pointers;
  // the partly filled table is dropped along with its library handle.
  return complete ? std::move(api) : nullptr;
}

// Null when the printing system's library is missing or lacks a function used here.
const CupsApi* Cups() {
  // Initialised once, even with several threads calling. A failed load is remembered too, so
  // installing CUPS later has no effect until a restart.
  static const std::unique_ptr<CupsApi> api = LoadCups();
  return api.get();
}

// Owns the array CUPS allocates and frees it with the same count, so a cups_dest_t taken from it
// must not be used after the list is gone.
struct DestList {
  const CupsApi& cups;
  cups_dest_t* dests = nullptr;
  int count = 0;
  explicit DestList(const CupsApi& api) : cups(api) { count = cups.getDests(CUPS_HTTP_DEFAULT, &dests); }
  ~DestList() { cups.freeDests(count, dests); }
  DestList(const DestList&) = delete;
  DestList& operator=(const DestList&) = delete;
};

std::string Option(const CupsApi& cups, const cups_dest_t& dest, const char* name) {
  const char* value = cups.getOption(name, dest.num_options, dest.options);
  return value ? value : "";
}

std::string LastError(const CupsApi& cups) {
  const char* text = cups.lastErrorString();
  return text ? text : "";
}

// The queue named, or the default printer's when printer is ""; "" when there is no default.
std::string QueueFor(const CupsApi& cups, const std::string& printer) {
  if (!printer.empty()) return printer;
  DestList list(cups);
  // Two null names ask for the default destination. Its name is copied into the returned string
  // before the list frees the array.
  cups_dest_t* dest = cups.getDest(nullptr, nullptr, list.count, list.dests);
  return dest && dest->name ? dest->name : "";
}

}  // namespace

std::vector<PrinterInfo> ListPrinters() {
  std::vector<PrinterInfo> printers;
  const CupsApi* cups = Cups();
  if (!cups) return printers;  // no printing system on this machine: no printers
  DestList list(*cups);
  for (int i = 0; i < list.count; ++i) {
    const cups_dest_t& dest = list.dests[i];
    if (dest.instance) continue;  // instances are option sets of a queue, not printers
    PrinterInfo info;
    info.name = dest.name ? dest.name : "";
    info.deviceUri = Option(*cups, dest, "device-uri");
    info.isDefault = dest.is_default != 0;
    // Either sign is enough: a queue whose state is not 5 still counts as offline when its reasons
    // contain, say, offline-report.
    info.offline = Option(*cups, dest, "printer-state") == "5" ||
                   Option(*cups, dest, "printer-state-reasons").find("offline") != std::string::npos;
    printers.push_back(std::move(info));
  }
  return printers;
}

PrintOutcome PrintDocument(const std::string& printer, const std::string& title, const std::string& bytes,
                           PrintFormat format) {
  PrintOutcome outcome;
  const CupsApi* cups = Cups();
  if (!cups) {
    outcome.message = std::string("The printing system's library (") + kCupsLibrary + ") could not be loaded.";
    return outcome;
  }
  std::string queue = QueueFor(*cups, printer);
  if (queue.empty()) return outcome;  // no default printer: nothing to say beyond that
  int job = cups->createJob(CUPS_HTTP_DEFAULT, queue.c_str(), title.c_str(), 0, nullptr);
  if (job <= 0) {
    outcome.message = LastError(*cups);
    return outcome;
  }
  const char* mime = format == PrintFormat::Raw ? CUPS_FORMAT_RAW : CUPS_FORMAT_TEXT;
  // The chain stops at the first failure, so no bytes are sent for a document that did not start.
  // The final 1 marks this as the job's last document.
  if (cups->startDocument(CUPS_HTTP_DEFAULT, queue.c_str(), job, title.c_str(), mime, 1) != HTTP_STATUS_CONTINUE ||
      cups->writeRequestData(CUPS_HTTP_DEFAULT, bytes.data(), bytes.size()) != HTTP_STATUS_CONTINUE ||
      cups->finishDocument(CUPS_HTTP_DEFAULT, queue.c_str()) != IPP_STATUS_OK) {
    // Read before cancelling, since cancelJob is itself a CUPS request and can replace the last
    // error.
    outcome.message = LastError(*cups);
    cups->cancelJob(CUPS_HTTP_DEFAULT, queue.c_str(), job, 0);
    return outcome;
  }
  outcome.ok = true;
  return outcome;
}

}  // namespace orvela::platform
