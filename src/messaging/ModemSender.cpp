/*
 * Sends one text to a comma-separated list of numbers through a GSM modem, one SMS at a time. The
 * port is settled first, then each piece of the list is normalised and sent, and the tally decides
 * between an error reply and a logged success.
 */
#include <fmt/format.h>

#include "base/Json.h"
#include "base/Text.h"
#include "messaging/GsmModem.h"
#include "messaging/MessageText.h"
#include "messaging/SmsDispatch.h"

namespace orvela::messaging {

namespace {
// Keeps empty pieces: "a,,b" gives "a", "" and "b", and an empty text gives one empty piece, so
// the result has at least one element.
std::vector<std::string> SplitAtCommas(const std::string& text) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    size_t comma = text.find(',', start);
    parts.push_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (comma == std::string::npos) return parts;
    start = comma + 1;
  }
}
}  // namespace

ApiReply SendViaModem(const SuiteContext& context, SettingsFiles& files, const nlohmann::ordered_json& settings,
                      const std::string& port, const std::string& recipient, const std::string& message) {
  ApiReply reply;
  // A port passed by the caller wins over the stored "modemPort".
  std::string device = Trim(port.empty() ? TextMember(settings, "modemPort") : port);
  if (device.empty()) {
    ErrorReply(reply, "No GSM modem port is selected. Click Scan Connected Hardware Now.", 422);
    return reply;
  }
  std::vector<std::string> parts = SplitAtCommas(recipient);
  int total = static_cast<int>(parts.size());
  int sent = 0;
  for (const std::string& part : parts) {
    std::string number = FormatKenyanPhone(part);
    // A piece without digits comes back as "" and must not reach the modem.
    if (number.empty()) continue;
    if (SendModemSms(device, number, message)) ++sent;
  }
  // One accepted message is enough for an ok reply; with none, the request fails with 422 and no
  // log entry is added here.
  if (sent == 0) {
    ErrorReply(reply, fmt::format("GSM Modem port {} did not respond to AT+CMGS. Check SIM card & signal.", device),
               422);
    return reply;
  }
  std::string channel = "GSM Modem (" + device + ")";
  AppendSmsLog(context, files, channel, "Sent", fmt::format("Dispatched {}/{} SMS through the USB GSM modem", sent, total),
               total);
  nlohmann::ordered_json body;
  body["ok"] = true;
  body["channel"] = "modem";
  body["sentCount"] = sent;
  body["totalCount"] = total;
  body["message"] = fmt::format("Sent {}/{} SMS via GSM Modem ({}).", sent, total, device);
  JsonReply(reply, body);
  return reply;
}

}  // namespace orvela::messaging
