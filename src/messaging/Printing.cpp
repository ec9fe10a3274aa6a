/*
 * Turns a request into a print job and the job's outcome into a reply. PrintText and
 * KickCashDrawer settle the printer, title and bytes, then both end in Dispatch, the one place
 * that calls the platform and words the answer. Text jobs pass through AsCrLfLines first; the
 * drawer kick skips it, since any change to its bytes would spoil the command.
 */
#include "messaging/Printing.h"

#include <fmt/format.h>

#include "base/Json.h"
#include "base/Text.h"
#include "messaging/MessagingSettings.h"
#include "messaging/MakerName.h"
#include "platform/Printers.h"

namespace orvela::messaging {

namespace {
// The text as lines each ending in CR LF.
std::string AsCrLfLines(const std::string& text) {
  // Accepts LF and CR LF endings, even mixed: "a\r\nb" becomes "a\r\nb\r\n". A final newline adds
  // no blank line, because the loop stops once start reaches the end, and empty text stays empty.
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

std::string TestPage(const SuiteContext& context, const std::string& title, const std::string& printer) {
  const std::string rule(40, '=');
  std::string page;
  // A braced list in a range-for needs items of one type, which is why the bare literals are
  // wrapped in std::string.
  for (const std::string& line : {rule, "  " + AsciiUpper(context.AppName()), "  " + title, rule,
                                  "Workstation : " + context.MachineId(),
                                  "Timestamp   : " + NowLocal("%Y-%m-%d %H:%M:%S"),
                                  "Printer     : " + (printer.empty() ? std::string("System Default") : printer),
                                  std::string(40, '-'), std::string("Hardware printer communication verified!"),
                                  std::string("Powered by ") + kMakerName, std::string(kMakerWebAddress), rule})
    page += line + "\r\n";
  // This blank line and the line ending PrintText appends leave two blank lines after the closing
  // rule.
  return page + "\r\n";
}

ApiReply Dispatch(const std::string& printer, const std::string& title, const std::string& bytes,
                  platform::PrintFormat format) {
  platform::PrintOutcome outcome = platform::PrintDocument(printer, title, bytes, format);
  ApiReply reply;
  if (!outcome.ok) {
    // A blank message from the platform would leave empty brackets in the error, so a general
    // cause takes its place.
    std::string cause = Trim(outcome.message);
    ErrorReply(reply,
               fmt::format("Printer spooler could not dispatch job ({}). Check that a printer is connected and online.",
                           cause.empty() ? std::string("No active printer queue") : cause),
               422);
    return reply;
  }
  nlohmann::ordered_json body;
  body["ok"] = true;
  body["message"] =
      fmt::format("Sent print job cleanly to {}.", printer.empty() ? std::string("System Default Printer") : printer);
  JsonReply(reply, body);
  return reply;
}
}  // namespace

ApiReply PrintText(const SuiteContext& context, SettingsFiles& files, const std::optional<std::string>& printerName,
                   const std::optional<std::string>& title, const std::string& content) {
  // Settings are read only when no printer was given. A given "" is kept and means the system
  // default, not the stored printer.
  std::string printer =
      Trim(printerName ? *printerName : TextMember(ReadIntegrationSettings(context, files), "defaultPrinter"));
  std::string heading = Trim(title ? *title : context.AppName() + " \u2014 Hardware Printer Test");
  std::string text = Trim(content);
  // Done after the printer and heading are settled, because the test page prints both.
  if (text.empty()) text = TestPage(context, heading, printer);
  return Dispatch(printer, heading, AsCrLfLines(text + "\r\n"), platform::PrintFormat::Text);
}

ApiReply KickCashDrawer(const SuiteContext& context, const std::string& printerName) {
  // The kick holds a zero byte in third place, so it must travel as a std::string with its length,
  // never as a C string.
  return Dispatch(Trim(printerName), context.AppName() + " \u2014 Cash Drawer", kDrawerKick,
                  platform::PrintFormat::Raw);
}

void HandleHardwarePrint(const SuiteContext& context, SettingsFiles& files, const SuiteRequest& request,
                         ApiReply& reply) {
  // A member sent as text counts even when empty (it then names the system default printer).
  auto sent = [&](const char* key) -> std::optional<std::string> {
    // A member sent as null or a number counts as absent, so the stored printer or the standard
    // title is used.
    const nlohmann::json* member = FindMember(request.object, key);
    if (!member || !member->is_string()) return std::nullopt;
    return member->get<std::string>();
  };
  reply = PrintText(context, files, sent("printerName"), sent("title"), TextMember(request.object, "content"));
}

void HandleCashDrawer(const SuiteContext& context, const SuiteRequest& request, ApiReply& reply) {
  // The stored "defaultPrinter" plays no part here, unlike in HandleHardwarePrint.
  reply = KickCashDrawer(context, TextMember(request.object, "printerName"));
}

}  // namespace orvela::messaging
