#include "messaging/Printing.h"

#include <fmt/format.h>

#include "base/Text.h"
#include "messaging/MessagingSettings.h"
#include "messaging/ServiceHosts.h"
#include "platform/Printers.h"
#include "suite/ZendriManager.h"

namespace orvela::messaging {

namespace {
std::string Dump(const nlohmann::ordered_json& body) {
  return body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// The text as lines each ending in CR LF.
std::string AsCrLfLines(const std::string& text) {
  std::string out;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    out += line + "\r\n";
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return out;
}

std::string TestPage(const TZendriManager& manager, const std::string& title, const std::string& printer) {
  const std::string rule(40, '=');
  std::string page;
  for (const std::string& line : {rule, "  " + AsciiUpper(manager.AppName()), "  " + title, rule,
                                  "Workstation : " + manager.MachineId(),
                                  "Timestamp   : " + NowLocal("%Y-%m-%d %H:%M:%S"),
                                  "Printer     : " + (printer.empty() ? std::string("System Default") : printer),
                                  std::string(40, '-'), std::string("Hardware printer communication verified!"),
                                  std::string("Powered by ") + kMakerName, std::string(kMakerWebAddress), rule})
    page += line + "\r\n";
  return page + "\r\n";
}

PrintReply Dispatch(const std::string& printer, const std::string& title, const std::string& bytes,
                    platform::PrintFormat format) {
  platform::PrintOutcome outcome = platform::PrintDocument(printer, title, bytes, format);
  PrintReply reply;
  nlohmann::ordered_json body;
  if (outcome.ok) {
    body["ok"] = true;
    body["message"] =
        fmt::format("Sent print job cleanly to {}.", printer.empty() ? std::string("System Default Printer") : printer);
  } else {
    reply.status = 422;
    std::string cause = Trim(outcome.message);
    body["ok"] = false;
    body["error"] = fmt::format(
        "Printer spooler could not dispatch job ({}). Check that a printer is connected and online.",
        cause.empty() ? std::string("No active printer queue") : cause);
  }
  reply.body = Dump(body);
  return reply;
}
}  // namespace

PrintReply PrintText(TZendriManager& manager, const std::optional<std::string>& printerName,
                     const std::optional<std::string>& title, const std::string& content) {
  std::string printer =
      Trim(printerName ? *printerName : SettingText(ReadIntegrationSettings(manager), "defaultPrinter"));
  std::string heading = Trim(title ? *title : manager.AppName() + " \u2014 Hardware Printer Test");
  std::string text = Trim(content);
  if (text.empty()) text = TestPage(manager, heading, printer);
  return Dispatch(printer, heading, AsCrLfLines(text + "\r\n"), platform::PrintFormat::Text);
}

PrintReply KickCashDrawer(TZendriManager& manager, const std::string& printerName) {
  return Dispatch(Trim(printerName), manager.AppName() + " \u2014 Cash Drawer", kDrawerKick,
                  platform::PrintFormat::Raw);
}

void HandleHardwarePrint(TZendriManager& manager, const SuiteRequest& request, ApiReply& reply) {
  std::optional<std::string> printer, title;
  std::string value, content;
  if (RequestText(request.object, "printerName", value)) printer = value;
  if (RequestText(request.object, "title", value)) title = value;
  RequestText(request.object, "content", content);
  PrintReply printed = PrintText(manager, printer, title, content);
  reply.status = printed.status;
  reply.contentType = "application/json; charset=utf-8";
  reply.body = std::move(printed.body);
}

void HandleCashDrawer(TZendriManager& manager, const SuiteRequest& request, ApiReply& reply) {
  std::string printer;
  RequestText(request.object, "printerName", printer);
  PrintReply printed = KickCashDrawer(manager, printer);
  reply.status = printed.status;
  reply.contentType = "application/json; charset=utf-8";
  reply.body = std::move(printed.body);
}

}  // namespace orvela::messaging
