#include "base/Json.h"
#include "base/Text.h"
#include "messaging/MessagingSettings.h"
#include "messaging/SmsDispatch.h"

namespace orvela::messaging {

void HandleSmsSend(const SuiteContext& context, SettingsFiles& files, const SuiteRequest& request, ApiReply& reply) {
  const nlohmann::json& object = request.object;
  std::string recipient = Trim(TextMember(object, "recipient", TextMember(object, "recipients")));
  std::string message = Trim(TextMember(object, "message"));
  std::string port = Trim(TextMember(object, "modemPort"));
  if (recipient.empty() || message.empty())
    return ErrorReply(reply, "Recipient phone number(s) and SMS message text are required.", 422);

  nlohmann::ordered_json settings = ReadIntegrationSettings(context, files);
  std::string stored = Trim(TextMember(settings, "defaultSmsChannel", "mspace"));
  std::string channel = AsciiLower(Trim(TextMember(object, "channel", stored)));
  reply = channel == "modem" ? SendViaModem(context, files, settings, port, recipient, message)
                             : SendViaMspace(context, files, object, settings, recipient, message);
}

}  // namespace orvela::messaging
