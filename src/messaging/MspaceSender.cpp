/*
 * Sends an SMS through the MSpace gateway and turns its answer into the reply and an entry in the
 * SMS log. The account is put together from the request and the stored settings, checked for
 * completeness, and then used to build a GET, XML or JSON request. A failed call ends with a 502,
 * an answer listing recipients is counted item by item, and other answers are reported without
 * counts.
 */
#include <fmt/format.h>

#include "base/Codec.h"
#include "base/Json.h"
#include "base/Text.h"
#include "messaging/SmsDispatch.h"
#include "suite/HttpRunner.h"

namespace orvela::messaging {

namespace {
// Shared by the log entries of all outcomes, so they appear under one channel name.
const char* const kChannel = "MSpace Bulk SMS v2";

struct MspaceAccount {
  std::string apiKey, username, senderId, method;
};

// The method is upper-cased because SendRequest compares it exactly; a stored "post_xml" therefore
// still selects XML.
MspaceAccount AccountFor(const nlohmann::json& request, const nlohmann::ordered_json& settings) {
  // The request's own value for this one send, else the stored setting.
  auto pick = [&](const char* key, const std::string& fallback) {
    // The inner call settles the stored value or the fallback first, and that result serves as the
    // default for the request's member.
    return Trim(TextMember(request, key, Trim(TextMember(settings, key, fallback))));
  };
  MspaceAccount account;
  account.apiKey = pick("mspaceApiKey", "");
  account.username = pick("mspaceUsername", "");
  account.senderId = pick("mspaceSenderId", "");
  account.method = AsciiUpper(pick("mspaceMethod", "POST_JSON"));
  return account;
}

// "GET" and "POST_XML" are matched by name and anything else is sent as JSON, so an unknown method
// still produces a request.
suite::HttpResult SendRequest(const MspaceAccount& account, const std::string& endpoint, const std::string& recipient,
                              const std::string& message) {
  if (account.method == "GET") {
    // The GET form carries its fields as name=value path segments, the key among them, which is
    // why this branch returns before the apikey header is built.
    std::string url = fmt::format("{}/apikey={}/username={}/senderId={}/recipient={}/message={}", endpoint,
                                  UrlEncode(account.apiKey), UrlEncode(account.username),
                                  UrlEncode(account.senderId), recipient, UrlEncode(message));
    return suite::HttpRequest("GET", url, "", "", "application/json");
  }
  std::vector<std::string> headers{"apikey: " + account.apiKey};
  if (account.method == "POST_XML") {
    // The XML is joined by hand, so each value is escaped; a "&" or "<" in the message would
    // otherwise break the document.
    std::string body = "<sms><username>" + XmlEscape(account.username) + "</username>" + "<senderId>" +
                       XmlEscape(account.senderId) + "</senderId>" + "<recipient>" + XmlEscape(recipient) +
                       "</recipient>" + "<message>" + XmlEscape(message) + "</message>" + "</sms>";
    return suite::HttpRequest("POST", endpoint, body, "application/xml", "application/xml", headers);
  }
  nlohmann::ordered_json body;
  body["username"] = account.username;
  body["senderId"] = account.senderId;
  body["recipient"] = recipient;
  body["message"] = message;
  return suite::HttpRequest("POST", endpoint, DumpJson(body), "application/json", "application/json", headers);
}
}  // namespace

ApiReply SendViaMspace(const SuiteContext& context, SettingsFiles& files, const nlohmann::json& request,
                       const nlohmann::ordered_json& settings, const std::string& recipient, const std::string& message) {
  ApiReply reply;
  MspaceAccount account = AccountFor(request, settings);
  std::string endpoint = context.Addresses().MspaceEndpointUrl(&settings);
  // The method is not checked here because it has a default, while these three have none. Refusing
  // now avoids a network call and a log entry.
  if (account.apiKey.empty() || account.username.empty() || account.senderId.empty()) {
    ErrorReply(reply, "Enter your MSpace Username, Secret Key, and Sender ID first.", 422);
    return reply;
  }

  suite::HttpResult result = SendRequest(account, endpoint, recipient, message);
  // The gateway's status goes into the body as httpStatus, while the reply itself answers 502.
  if (!result.ok || result.status >= 400) {
    AppendSmsLog(context, files, kChannel, fmt::format("Failed (HTTP {})", result.status),
                 "Check endpoint URL, lowercase apikey header, username & senderId.", 1);
    nlohmann::ordered_json body;
    body["ok"] = false;
    body["httpStatus"] = result.status;
    body["error"] = fmt::format(
        "Could not send via MSpace (error {}). Check your Username, Secret Key, and Sender ID.", result.status);
    JsonReply(reply, body, 502);
    return reply;
  }

  // Parsing with exceptions turned off yields a discarded value for text that is not JSON, so such
  // an answer moves on to the code below instead of throwing.
  auto answer = nlohmann::ordered_json::parse(result.body, nullptr, false);
  if (!answer.is_discarded() && answer.is_object() && answer.contains("message") && answer["message"].is_array()) {
    const auto& items = answer["message"];
    int total = static_cast<int>(items.size());
    int sent = 0;
    for (const auto& item : items) {
      if (!item.is_object()) continue;
      auto status = item.find("status");
      // The type is checked before the value is read, since get would throw on text. A status
      // counts only as the number 111.
      if (status != item.end() && status->is_number_integer() && status->get<long long>() == 111) ++sent;
    }
    nlohmann::ordered_json body;
    // One accepted recipient makes the reply ok: 1 of 3 gives ok true and "Sent (111)", while 0 of
    // 3 gives ok false and "Rejected". Either way the log entry counts all 3.
    body["ok"] = sent >= 1;
    body["channel"] = "mspace";
    body["sentCount"] = sent;
    body["totalCount"] = total;
    body["mspaceResponse"] = answer;
    body["message"] =
        fmt::format("MSpace Bulk SMS v2 dispatched: {}/{} recipient(s) confirmed (status 111).", sent, total);
    AppendSmsLog(context, files, kChannel, sent >= 1 ? "Sent (111)" : "Rejected",
                 fmt::format("{}/{} message(s) accepted by MSpace v2", sent, total), total);
    JsonReply(reply, body);
    return reply;
  }

  // Without a message array there are no statuses to count, so the reply carries the start of the
  // gateway's text instead.
  AppendSmsLog(context, files, kChannel, "Dispatched", "MSpace response received", 1);
  nlohmann::ordered_json body;
  body["ok"] = true;
  body["channel"] = "mspace";
  body["message"] = "Message sent via MSpace.";
  body["raw"] = Utf8Prefix(result.body, 240);
  JsonReply(reply, body);
  return reply;
}

}  // namespace orvela::messaging
