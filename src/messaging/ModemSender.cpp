#include <fmt/format.h>

#include "base/Text.h"
#include "messaging/GsmModem.h"
#include "messaging/MessageText.h"
#include "messaging/MessagingSettings.h"
#include "messaging/SmsDispatch.h"

namespace orvela::messaging {

namespace {
std::string Failure(const std::string& error) {
  nlohmann::ordered_json body;
  body["ok"] = false;
  body["error"] = error;
  return body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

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

SendReply SendViaModem(TZendriManager& manager, const nlohmann::ordered_json& settings, const std::string& port,
                       const std::string& recipient, const std::string& message) {
  SendReply reply;
  std::string device = Trim(port.empty() ? SettingText(settings, "modemPort") : port);
  if (device.empty()) {
    reply.status = 422;
    reply.body = Failure("No GSM modem port is selected. Click Scan Connected Hardware Now.");
    return reply;
  }
  std::vector<std::string> parts = SplitAtCommas(recipient);
  int total = static_cast<int>(parts.size());
  int sent = 0;
  for (const std::string& part : parts) {
    std::string number = FormatKenyanPhone(part);
    if (number.empty()) continue;
    if (SendModemSms(device, number, message)) ++sent;
  }
  if (sent == 0) {
    reply.status = 422;
    reply.body = Failure(
        fmt::format("GSM Modem port {} did not respond to AT+CMGS. Check SIM card & signal.", device));
    return reply;
  }
  std::string channel = "GSM Modem (" + device + ")";
  AppendSmsLog(manager, channel, "Sent", fmt::format("Dispatched {}/{} SMS through the USB GSM modem", sent, total),
               total);
  nlohmann::ordered_json body;
  body["ok"] = true;
  body["channel"] = "modem";
  body["sentCount"] = sent;
  body["totalCount"] = total;
  body["message"] = fmt::format("Sent {}/{} SMS via GSM Modem ({}).", sent, total, device);
  reply.body = body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  return reply;
}

}  // namespace orvela::messaging
