/*
 * Both ErrorReply forms end in JsonReply, which sets status, content type and body together, so a
 * refusal differs from any other JSON reply only in its members and status.
 */
#include "base/Reply.h"

#include "base/Json.h"

namespace orvela {

void JsonReply(ApiReply& reply, const nlohmann::ordered_json& body, int status) {
  reply.status = status;
  reply.contentType = "application/json; charset=utf-8";
  reply.body = DumpJson(body);
}

void ErrorReply(ApiReply& reply, const std::string& message, int status) {
  nlohmann::ordered_json body;
  body["ok"] = false;
  body["error"] = message;
  JsonReply(reply, body, status);
}

void ErrorReply(ApiReply& reply, const Result& refusal) { ErrorReply(reply, refusal.message, refusal.status); }

}  // namespace orvela
