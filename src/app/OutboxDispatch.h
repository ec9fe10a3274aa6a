// The outbox's send ("/api/dispatch-sms"): every queued thank-you message goes out through the SMS
// channel chosen in the integration settings, one send per message, and only the messages the
// channel accepted are marked sent; the rest stay queued and the reply names each with the
// channel's reason. With no channel set up nothing is sent and nothing is marked. The ledger lock
// is held only to read the queue and to mark, never while a gateway or modem is at work, so the
// rest of the program keeps answering; one send runs at a time, so no message goes out twice.
#pragma once
#include <mutex>
#include <nlohmann/json.hpp>
#include <vector>

#include "base/Reply.h"
#include "ledger/OrvelaDB.h"
#include "suite/BusyFlag.h"
#include "suite/SettingsFiles.h"
#include "suite/SuiteContext.h"

namespace orvela::app {

// The ledger as the server shares it: the store and the lock every ledger route holds.
struct LedgerDesk {
  OrvelaDB& store;
  std::mutex& lock;
};

class OutboxDispatch {
 public:
  OutboxDispatch(const SuiteContext& context, SettingsFiles& files, LedgerDesk desk);

  // Fills the reply: {"ok", "dispatched", and "notSent": [{"phone", "reason"}] when some stayed
  // queued, "error" when nothing was sent}. Status 200, like the ledger's own routes.
  void Handle(ApiReply& reply);

 private:
  struct Delivery {
    std::vector<int64_t> accepted;        // ids the channel took
    nlohmann::ordered_json notSent = nlohmann::ordered_json::array();  // {"phone", "reason"} each
  };

  void Deliver(ApiReply& reply);
  // One send per message, in queue order; no lock is held.
  Delivery SendEach(const std::vector<QueuedSms>& queued, const nlohmann::ordered_json& settings);

  const SuiteContext& context_;
  SettingsFiles& files_;
  LedgerDesk desk_;
  suite::BusyFlag sending_;
};

}  // namespace orvela::app
