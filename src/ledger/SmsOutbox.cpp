// The SMS outbox: messages queued by receipt recording, marked sent in one sweep.
#include "ledger/OrvelaDB.h"

namespace orvela {

int64_t OrvelaDB::DispatchQueuedSms() {
  int64_t queued = 0;
  {
    auto q = OpenQuery("SELECT COUNT(*) AS cnt FROM sms_outbox WHERE status = 'QUEUED';");
    queued = q->Eof() ? 0 : q->Int("cnt");
  }
  try {
    Execute("UPDATE sms_outbox SET status = 'SENT' WHERE status = 'QUEUED';");
    Commit();
  } catch (const sql::Error&) {
    // Leave the store with a fresh transaction, then let the caller see the failure.
    Rollback();
    throw;
  }
  return queued;
}

}  // namespace orvela
