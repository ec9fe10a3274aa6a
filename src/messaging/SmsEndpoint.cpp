#include "base/Text.h"
#include "messaging/MessagingSettings.h"
#include "messaging/SmsDispatch.h"

namespace orvela::messaging {

void HandleSmsSend(TZendriManager& manager, const SuiteRequest& request, ApiReply& reply) {
  const nlohmann::json& object = request.object;
  std::string recipient;
  if (!RequestText(object, "recipient", recipient)) RequestText(object, "recipients", recipient);
  recipient = Trim(recipient);
  std::string message;
  RequestText(object, "message", message);
  message = Trim(message);
  std::string port;
  RequestText(object, "modemPort", port);
  port = Trim(port);

  reply.contentType = "application/json; charset=utf-8";
  if (recipient.empty() || message.empty()) {
    reply.status = 422;
    reply.body = R"({"ok":false,"error":"Recipient phone number(s) and SMS message text are required."})";
    return;
  }
  nlohmann::ordered_json settings = ReadIntegrationSettings(manager);
  std::string channel = SettingText(settings, "defaultSmsChannel", "mspace");
  RequestText(object, "channel", channel);
  channel = AsciiLower(Trim(channel));

  SendReply sent = channel == "modem" ? SendViaModem(manager, settings, port, recipient, message)
                                      : SendViaMspace(manager, object, settings, recipient, message);
  reply.status = sent.status;
  reply.body = std::move(sent.body);
}

}  // namespace orvela::messaging
