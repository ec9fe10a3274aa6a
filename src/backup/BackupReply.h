// What a backup operation answers: an HTTP status and a JSON body (first member "ok").
#pragma once
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace orvela::backup {

struct BackupReply {
  int status = 200;
  nlohmann::ordered_json body;
  // When set, sent unchanged instead of body (a vault reply passed back as it came).
  std::optional<std::string> rawBody;
};

inline BackupReply ErrorReply(int status, const std::string& message) {
  BackupReply reply;
  reply.status = status;
  reply.body["ok"] = false;
  reply.body["error"] = message;
  return reply;
}

}  // namespace orvela::backup
