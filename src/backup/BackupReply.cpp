/*
 * Turns a backup answer into the reply, trying a passed-back vault reply first, then a refusal,
 * then the body.
 */
#include "backup/BackupReply.h"

namespace orvela::backup {

void SendBackupReply(ApiReply& reply, const BackupReply& answer) {
  if (answer.passedBack) {
    reply = *answer.passedBack;
  } else if (!answer.result) {
    ErrorReply(reply, answer.result);
  } else {
    JsonReply(reply, answer.body);
  }
}

}  // namespace orvela::backup
