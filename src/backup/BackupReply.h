// What a backup operation answers: ok with its JSON body (first member "ok"), a refusal (the
// status and the sentence for the user, sent as the error envelope), or a reply of the vault passed
// back as it came.
#pragma once
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "base/Reply.h"

namespace orvela::backup {

struct BackupReply {
  Result result;                // a refusal unless ok
  nlohmann::ordered_json body;  // the reply when result is ok
  // A vault reply sent back unchanged (status and text) instead of body.
  std::optional<ApiReply> passedBack;

  static BackupReply Refused(Result refusal) {
    BackupReply reply;
    reply.result = std::move(refusal);
    return reply;
  }
  static BackupReply Refused(int status, std::string message) {
    return Refused(Result::Refused(status, std::move(message)));
  }
};

// The reply sent for an answer: the vault's reply as it came, the refusal's envelope, or the body
// with status 200.
void SendBackupReply(ApiReply& reply, const BackupReply& answer);

}  // namespace orvela::backup
