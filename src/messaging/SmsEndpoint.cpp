/*
 * Decides which channel carries a text message and hands it to the modem or gateway sender.
 * HandleSmsSend checks the request, reads the settings once and passes them to SendSms, so the
 * choice and the send work from the same settings. SmsChannelMissing uses the same ChosenChannel
 * rule, which keeps its answer in step with where a message without its own channel would go.
 */
#include "base/Json.h"
#include "base/Text.h"
#include "messaging/MessagingSettings.h"
#include "messaging/SmsDispatch.h"

namespace orvela::messaging {

namespace {

std::string ChosenChannel(const nlohmann::json& request, const nlohmann::ordered_json& settings) {
  std::string stored = Trim(TextMember(settings, "defaultSmsChannel", "mspace"));
  // Case and outer spaces do not matter: " Modem " selects the modem. With no channel in the
  // request or the settings, the result is "mspace".
  return AsciiLower(Trim(TextMember(request, "channel", stored)));
}

bool Blank(const nlohmann::ordered_json& settings, const char* key) { return Trim(TextMember(settings, key)).empty(); }

}  // namespace

std::string SmsChannelMissing(const nlohmann::ordered_json& settings) {
  // The empty object stands for a request that names no channel, so the stored default decides.
  if (ChosenChannel(nlohmann::json::object(), settings) == "modem")
    return Blank(settings, "modemPort") ? "The GSM modem is chosen for SMS but no modem port is selected." : "";
  if (Blank(settings, "mspaceApiKey") || Blank(settings, "mspaceUsername") || Blank(settings, "mspaceSenderId"))
    return "No SMS channel is set up: enter the MSpace username, secret key and sender ID, or choose a GSM modem.";
  return "";
}

ApiReply SendSms(const SuiteContext& context, SettingsFiles& files, const nlohmann::json& request,
                 const nlohmann::ordered_json& settings, const std::string& recipient, const std::string& message) {
  if (ChosenChannel(request, settings) == "modem")
    return SendViaModem(context, files, settings, Trim(TextMember(request, "modemPort")), recipient, message);
  return SendViaMspace(context, files, request, settings, recipient, message);
}

void HandleSmsSend(const SuiteContext& context, SettingsFiles& files, const SuiteRequest& request, ApiReply& reply) {
  const nlohmann::json& object = request.object;
  // "recipients" is used only as the fallback for "recipient"; the two are not joined.
  std::string recipient = Trim(TextMember(object, "recipient", TextMember(object, "recipients")));
  std::string message = Trim(TextMember(object, "message"));
  if (recipient.empty() || message.empty())
    return ErrorReply(reply, "Recipient phone number(s) and SMS message text are required.", 422);

  nlohmann::ordered_json settings = ReadIntegrationSettings(context, files);
  reply = SendSms(context, files, object, settings, recipient, message);
}

}  // namespace orvela::messaging
