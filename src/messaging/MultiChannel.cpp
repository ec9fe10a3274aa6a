/*
 * Sends one message by SMS, email or WhatsApp through the provider chosen by the request or the
 * stored settings. HandleMessagingSend checks the input and SendOnChannel takes one copy of the
 * settings, picks the provider and hands its configuration to the sender for that channel. That
 * sender checks the credentials and fills a ProviderCall, which Send posts and turns into a reply.
 * Two choices leave this path: MSpace has its own sender, and direct WhatsApp answers without
 * contacting a provider.
 */
#include "messaging/MultiChannel.h"

#include <fmt/format.h>

#include "base/Codec.h"
#include "base/Json.h"
#include "base/Text.h"
#include "messaging/MessagingSettings.h"
#include "messaging/SmsDispatch.h"
#include "suite/HttpRunner.h"
#include "suite/OutsideAddresses.h"

namespace orvela::messaging {

namespace {
using Json = nlohmann::ordered_json;

// One provider request, ready to send, with the sentences its outcomes are reported in.
struct ProviderCall {
  std::string url;
  std::vector<std::string> headers;
  std::string contentType;
  std::string body;
  std::string success;  // the reply's "message"
  std::string failure;  // the reply's "error", with %d for the HTTP status
};

// For input or settings the user has to correct: 422, returned before any provider is contacted.
// Failures of the provider call itself answer 502 from Send.
ApiReply Refuse(const std::string& error) {
  ApiReply reply;
  ErrorReply(reply, error, 422);
  return reply;
}

ApiReply Succeed(Json body) {
  ApiReply reply;
  JsonReply(reply, body);
  return reply;
}

// Posts the call and maps the outcome: a status from 200 to 399 gives the success sentence,
// anything else the failure sentence with a 502. The provider's response body is not examined, so
// acceptance is judged by the HTTP status alone.
ApiReply Send(const ProviderCall& call) {
  suite::HttpResult result =
      suite::HttpRequest("POST", call.url, call.body, call.contentType, "application/json", call.headers);
  if (result.ok && result.status >= 200 && result.status <= 399)
    return Succeed(Json{{"ok", true}, {"message", call.success}});
  std::string failure = call.failure;
  // The placeholder is replaced as plain text, not by a printf-style call: with status 401, "(code
  // %d)" becomes "(code 401)". A sentence without "%d" is used as it stands.
  size_t at = failure.find("%d");
  if (at != std::string::npos) failure.replace(at, 2, std::to_string(result.status));
  ApiReply reply;
  ErrorReply(reply, failure, 502);
  return reply;
}

// A provider setting, trimmed; "" when it is missing or not text.
std::string Member(const Json& config, const char* key) { return Trim(TextMember(config, key)); }

// Builds a form body such as "to=...&message=...". Values are URL-encoded so that a "&" inside one
// cannot start a new field; names are written as given and must already be plain.
std::string Form(std::initializer_list<std::pair<const char*, std::string>> fields) {
  std::string body;
  for (const auto& [name, value] : fields) {
    if (!body.empty()) body += '&';
    body += std::string(name) + "=" + UrlEncode(value);
  }
  return body;
}


const char* const kWaSuccess = "WhatsApp message sent!";
const char* const kWaFailure = "Could not send WhatsApp message (code %d). Please check your settings.";

// Leaves "%d" in the sentence on purpose, because the status is known only after Send has made the
// call.
std::string SmsFailure(const char* name) {
  return std::string("Could not send via ") + name + " (code %d). Please check your settings.";
}

// Shared by SMS and WhatsApp, which differ just in how the two numbers are written. The caller
// must have checked the account id, token and sender beforehand, and must set the success and
// failure sentences afterwards, since they are left empty here. The account id is used twice, in
// the path and as the Basic user name.
ProviderCall TwilioCall(const suite::OutsideAddresses& hosts, const Json& config, const std::string& to, const std::string& from, const std::string& message) {
  std::string sid = Member(config, "accountSid");
  ProviderCall call;
  call.url = hosts.ProviderBaseUrl("twilio") + "/2010-04-01/Accounts/" + UrlEncode(sid) + "/Messages.json";
  call.headers = {"Authorization: Basic " + Base64Encode(sid + ":" + Member(config, "authToken"))};
  call.contentType = "application/x-www-form-urlencoded";
  call.body = Form({{"To", to}, {"From", from}, {"Body", message}});
  return call;
}

ApiReply SendSms(const suite::OutsideAddresses& hosts, const std::string& provider, const Json& config, const std::string& appName,
                 const std::string& recipient, const std::string& message) {
  ProviderCall call;
  if (provider == "africastalking") {
    std::string username = Member(config, "username"), apiKey = Member(config, "apiKey");
    std::string senderId = Member(config, "senderId");
    if (username.empty() || apiKey.empty()) return Refuse("Save your Africa's Talking Username & Secret Key first.");
    // The user name "sandbox", in any letter case, selects the sandbox host; every other name goes
    // to the live one.
    bool sandbox = SameTextAscii(username, "sandbox");
    call.url = hosts.ProviderBaseUrl(sandbox ? "africastalking-sandbox" : "africastalking") + "/version1/messaging";
    call.headers = {"apiKey: " + apiKey};
    call.contentType = "application/x-www-form-urlencoded";
    call.body = Form({{"username", username}, {"to", recipient}, {"message", message}});
    // Left out entirely when no sender id is saved, rather than sent as an empty field.
    if (!senderId.empty()) call.body += "&from=" + UrlEncode(senderId);
    call.success = "SMS sent via Africa's Talking!";
    call.failure = SmsFailure("Africa's Talking");
  } else if (provider == "twilio") {
    std::string from = Member(config, "fromNumber");
    if (Member(config, "accountSid").empty() || Member(config, "authToken").empty() || from.empty())
      return Refuse("Save your Twilio Account ID, Secret Key & From Number first.");
    // This assignment replaces the whole call, so the two sentences have to be set after it.
    call = TwilioCall(hosts, config, recipient, from, message);
    call.success = "SMS sent via Twilio!";
    call.failure = SmsFailure("Twilio");
  } else if (provider == "vonage") {
    std::string apiKey = Member(config, "apiKey"), apiSecret = Member(config, "apiSecret");
    if (apiKey.empty() || apiSecret.empty()) return Refuse("Save your Vonage Key & Secret first.");
    Json body;
    // Vonage gets its credentials inside the JSON body, which is why this branch sets no headers.
    body["api_key"] = apiKey;
    body["api_secret"] = apiSecret;
    body["from"] = Trim(TextMember(config, "senderId", appName));
    // Digits only, so "+254 712 345 678" is sent as "254712345678".
    body["to"] = DigitsOnly(recipient);
    body["text"] = message;
    call.url = hosts.ProviderBaseUrl("vonage") + "/sms/json";
    call.contentType = "application/json";
    call.body = DumpJson(body);
    call.success = "SMS sent via Vonage!";
    call.failure = SmsFailure("Vonage");
  } else if (provider == "clicksend") {
    std::string username = Member(config, "username"), apiKey = Member(config, "apiKey");
    if (username.empty() || apiKey.empty()) return Refuse("Save your ClickSend Username & Secret Key first.");
    call.url = hosts.ProviderBaseUrl("clicksend") + "/v3/sms/send";
    call.headers = {"Authorization: Basic " + Base64Encode(username + ":" + apiKey)};
    call.contentType = "application/json";
    // The JSON is assembled from raw string pieces, so the message and recipient must be escaped;
    // a quote or line break in the text would otherwise end the string early or make the document
    // invalid.
    call.body = R"({"messages":[{"source":"zendri","body":")" + JsonEscape(message) + R"(","to":")" +
                JsonEscape(recipient) + R"("}]})";
    call.success = "SMS sent via ClickSend!";
    call.failure = SmsFailure("ClickSend");
  } else {
    return Refuse("Unsupported SMS provider.");
  }
  return Send(call);
}

ApiReply SendEmail(const suite::OutsideAddresses& hosts, const std::string& provider, const Json& config, const std::string& appName,
                   const std::string& recipient, const std::string& subject, const std::string& message) {
  std::string apiKey = Member(config, "apiKey"), fromEmail = Member(config, "fromEmail");
  // Runs before the provider is looked at, since all five need both values. An unknown provider
  // with no key saved therefore gets this message and not the one listing the choices.
  if (apiKey.empty() || fromEmail.empty()) return Refuse("Save your Email Service Key and From Email first.");
  std::string fromName = Trim(TextMember(config, "fromName", appName));
  auto e = [](const std::string& text) { return JsonEscape(text); };
  ProviderCall call;
  // The default for the JSON providers; the Mailgun branch overrides it because it posts a form.
  call.contentType = "application/json";
  if (provider == "resend") {
    call.url = hosts.ProviderBaseUrl("resend") + "/emails";
    call.headers = {"Authorization: Bearer " + apiKey};
    // In these templates "{{" and "}}" produce literal braces and "{}" takes the next argument, so
    // the order of the arguments must follow the placeholders. Each value passes through e because
    // it lands inside a JSON string.
    call.body = fmt::format(R"({{"from":"{} <{}>","to":["{}"],"subject":"{}","text":"{}"}})", e(fromName),
                            e(fromEmail), e(recipient), e(subject), e(message));
  } else if (provider == "sendgrid") {
    call.url = hosts.ProviderBaseUrl("sendgrid") + "/v3/mail/send";
    call.headers = {"Authorization: Bearer " + apiKey};
    call.body = fmt::format(
        R"({{"personalizations":[{{"to":[{{"email":"{}"}}]}}],"from":{{"email":"{}","name":"{}"}},"subject":"{}","content":[{{"type":"text/plain","value":"{}"}}]}})",
        e(recipient), e(fromEmail), e(fromName), e(subject), e(message));
  } else if (provider == "brevo") {
    call.url = hosts.ProviderBaseUrl("brevo") + "/v3/smtp/email";
    call.headers = {"api-key: " + apiKey};
    call.body = fmt::format(
        R"({{"sender":{{"email":"{}","name":"{}"}},"to":[{{"email":"{}"}}],"subject":"{}","textContent":"{}"}})",
        e(fromEmail), e(fromName), e(recipient), e(subject), e(message));
  } else if (provider == "mailgun") {
    std::string domain = Member(config, "domain");
    if (domain.empty()) return Refuse("Enter your Mailgun domain.");
    call.url = hosts.ProviderBaseUrl("mailgun") + "/v3/" + UrlEncode(domain) + "/messages";
    // Mailgun uses Basic authentication with the fixed user name "api" and the key as password.
    call.headers = {"Authorization: Basic " + Base64Encode("api:" + apiKey)};
    call.contentType = "application/x-www-form-urlencoded";
    call.body = Form({{"from", fromName + " <" + fromEmail + ">"}, {"to", recipient}, {"subject", subject}, {"text", message}});
  } else if (provider == "postmark") {
    call.url = hosts.ProviderBaseUrl("postmark") + "/email";
    call.headers = {"X-Postmark-Server-Token: " + apiKey};
    call.body = fmt::format(R"({{"From":"{}","To":"{}","Subject":"{}","TextBody":"{}"}})", e(fromEmail), e(recipient),
                            e(subject), e(message));
  } else {
    return Refuse("Choose Resend, SendGrid, Brevo, Mailgun, or Postmark.");
  }
  call.success = "Email sent cleanly!";
  call.failure = "Could not send email (code %d). Please check your email settings.";
  return Send(call);
}

ApiReply SendWhatsApp(const suite::OutsideAddresses& hosts, const std::string& provider, const Json& config, const std::string& recipient,
                      const std::string& message) {
  ProviderCall call;
  if (provider == "meta_cloud") {
    std::string phoneId = Member(config, "phoneNumberId"), token = Member(config, "accessToken");
    if (phoneId.empty() || token.empty()) return Refuse("Save your Meta WhatsApp Phone Number ID & Access Key first.");
    call.url = hosts.ProviderBaseUrl("meta") + "/v21.0/" + UrlEncode(phoneId) + "/messages";
    call.headers = {"Authorization: Bearer " + token};
    call.contentType = "application/json";
    // The recipient needs no JSON escaping here because DigitsOnly leaves nothing but digits.
    call.body = fmt::format(R"({{"messaging_product":"whatsapp","to":"{}","type":"text","text":{{"body":"{}"}}}})",
                            DigitsOnly(recipient), JsonEscape(message));
  } else if (provider == "twilio_wa") {
    std::string from = Member(config, "fromNumber");
    if (Member(config, "accountSid").empty() || Member(config, "authToken").empty() || from.empty())
      return Refuse("Save Twilio WhatsApp credentials first.");
    // A recipient that already carries the "whatsapp:" prefix is passed on unchanged. Otherwise it
    // is rebuilt from its digits: "+254 712 345 678" becomes "whatsapp:+254712345678".
    std::string to = StartsWith(recipient, "whatsapp:") ? recipient : "whatsapp:+" + DigitsOnly(recipient);
    // Unlike the recipient, the sender just gains the prefix, so the saved number must already
    // include its "+".
    if (!StartsWith(from, "whatsapp:")) from = "whatsapp:" + from;
    call = TwilioCall(hosts, config, to, from, message);
  } else if (provider == "ultramsg") {
    std::string url = Member(config, "instanceUrl"), token = Member(config, "accessToken");
    if (url.empty() || token.empty()) return Refuse("Save your WhatsApp Service Link & Access Key first.");
    // The saved link is used as the full request address; nothing is appended to it.
    call.url = url;
    call.headers = {"Authorization: Bearer " + token};
    call.contentType = "application/json";
    call.body = fmt::format(R"({{"token":"{}","to":"{}","body":"{}"}})", JsonEscape(token), JsonEscape(recipient),
                            JsonEscape(message));
  } else {
    return Refuse("Unsupported WhatsApp provider.");
  }
  // Set once after the branches, which also fills the sentences TwilioCall leaves empty.
  call.success = kWaSuccess;
  call.failure = kWaFailure;
  return Send(call);
}

// The request's member, trimmed; fallback when it is absent or blank.
std::string Pick(const nlohmann::json& request, const char* key, const std::string& fallback) {
  std::string value = TextMember(request, key);
  // A value of spaces counts as absent, so the fallback applies. The fallback is returned as
  // given, without trimming.
  return IsBlank(value) ? fallback : Trim(value);
}

// The result points into settings and is valid only while that object lives unchanged. A member
// that is missing or is not an object gives null, which callers must test before use.
const Json* ConfigObject(const Json& settings, const char* key) {
  const Json* config = FindMember(settings, key);
  return config && config->is_object() ? config : nullptr;
}
}  // namespace

namespace {

// The provider named in the request, else the stored one, else the default.
std::string ProviderName(const std::string& requested, const Json& settings, const char* key, const char* fallback) {
  // The requested name arrives already lower-cased from SendOnChannel; the stored one is
  // lower-cased here, so a saved "Twilio" still matches "twilio".
  return requested.empty() ? AsciiLower(Trim(TextMember(settings, key, fallback))) : requested;
}

// What one message on the chosen channel answers.
ApiReply SendOnChannel(const SuiteContext& context, SettingsFiles& files, const nlohmann::json& object,
                       const std::string& channel, const std::string& recipient, const std::string& message) {
  std::string requested = AsciiLower(Pick(object, "provider", ""));
  // This local copy must stay alive until the send returns, because the configuration pointers
  // below refer into it. The settings files are no longer held by then, so a slow provider does
  // not block them.
  Json settings = ReadIntegrationSettings(context, files);
  if (channel == "sms") {
    std::string name = ProviderName(requested, settings, "smsProvider", "mspace");
    const Json* config = ConfigObject(settings, "smsProviderConfig");
    // Must come before the null check: MSpace reads its account from the top-level settings and
    // the request, and works without an smsProviderConfig object.
    if (name == "mspace") return SendViaMspace(context, files, object, settings, recipient, message);
    if (!config) return Refuse("Save your SMS provider credentials first.");
    return SendSms(context.Addresses(), name, *config, context.AppName(), recipient, message);
  }
  if (channel == "email") {
    const Json* config = ConfigObject(settings, "emailProviderConfig");
    if (!config) return Refuse("Save your Email provider settings first.");
    std::string subject = Pick(object, "subject", context.AppName() + " Notification");
    return SendEmail(context.Addresses(), ProviderName(requested, settings, "emailProvider", "resend"), *config, context.AppName(),
                     recipient, subject, message);
  }
  if (channel == "whatsapp") {
    std::string name = ProviderName(requested, settings, "waProvider", "direct_wa");
    const Json* config = ConfigObject(settings, "waProviderConfig");
    // Nothing is sent in this case; the directWa flag tells the caller that WhatsApp is to be
    // opened directly. It needs no saved configuration, hence its place before the null check.
    if (name == "direct_wa")
      return Succeed(Json{{"ok", true}, {"directWa", true}, {"message", "Opening WhatsApp directly."}});
    if (!config) return Refuse("Save your WhatsApp Business settings first.");
    return SendWhatsApp(context.Addresses(), name, *config, recipient, message);
  }
  return Refuse("Unknown messaging channel.");
}

}  // namespace

void HandleMessagingSend(const SuiteContext& context, SettingsFiles& files, const SuiteRequest& request,
                         ApiReply& reply) {
  const nlohmann::json& object = request.object;
  // A request without a channel is treated as SMS, and lower-casing lets "Email" match "email".
  std::string channel = AsciiLower(Pick(object, "channel", "sms"));
  std::string recipient = Pick(object, "recipient", "");
  std::string message = Pick(object, "message", "");
  // Pick turns blank text into "", so a message of spaces is refused here, before the settings are
  // read.
  if (recipient.empty() || message.empty()) {
    reply = Refuse("Enter recipient and message first.");
    return;
  }
  reply = SendOnChannel(context, files, object, channel, recipient, message);
}

}  // namespace orvela::messaging
