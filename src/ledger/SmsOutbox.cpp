// The SMS outbox: messages queued by receipt recording, read out for delivery and marked sent one
// by one as the channel accepts them, so a message the channel refused stays queued.
#include "ledger/OrvelaDB.h"

namespace orvela {

std::vector<QueuedSms> OrvelaDB::QueuedSmsMessages() {
  std::vector<QueuedSms> messages;
  auto q = OpenQuery(
      "SELECT id, recipient_phone, message_body FROM sms_outbox WHERE status = 'QUEUED' ORDER BY id;");
  for (; !q->Eof(); q->Next()) messages.push_back({q->Int("id"), q->Text("recipient_phone"), q->Text("message_body")});
  return messages;
}

int64_t OrvelaDB::MarkSmsSent(const std::vector<int64_t>& ids) {
  int64_t marked = 0;
  try {
    for (int64_t id : ids) {
      Execute("UPDATE sms_outbox SET status = 'SENT' WHERE id = :id AND status = 'QUEUED';", {{":id", id}});
      marked += sqlite3_changes(Handle());
    }
    Commit();
  } catch (const sql::Error&) {
    // Leave the store with a fresh transaction, then let the caller see the failure.
    Rollback();
    throw;
  }
  return marked;
}

}  // namespace orvela
