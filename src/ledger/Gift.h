// One gift as the treasurer enters it, before it becomes a numbered receipt: who gave (a member,
// or a visitor by name), how it was paid, and how it splits over the five funds. Recording checks
// and trims it; nothing here is validated yet.
#pragma once
#include <cstdint>
#include <string>

#include "ledger/FundAmounts.h"

namespace orvela {

struct Gift {
  int64_t memberId = 0;     // below 1: a visitor, named by visitorName
  std::string visitorName;
  std::string paymentMode;
  std::string txRef;        // the M-Pesa confirmation code, if any; empty for cash
  FundAmounts funds;
  int64_t campaignId = 0;   // the active campaign; below 1 when there is none
  std::string notes;
  std::string paidAt;       // when the payment was made, when known apart from now (a statement line)
  int64_t batchId = 0;      // the open service batch it goes into; below 1 for none
};

}  // namespace orvela
