// One official receipt as it is printed: what recording returns and what a reprint reads back.
// The lists and reports read their receipt rows into the same record; there the member's code
// and group stay empty, since those reads do not join them.
#pragma once
#include <cstdint>
#include <string>

#include "ledger/FundAmounts.h"

namespace orvela {

struct ReceiptRecord {
  int32_t id = 0;
  std::string receiptNo;
  std::string memberCode;  // "VISITOR" for a visitor's gift
  std::string giverName;
  std::string groupName;   // "Visitor" for a visitor's gift
  std::string paymentMode;
  std::string txRef;       // for a voided receipt, the code it carried (freed for the payment's right receipt)
  double totalKes = 0;     // as stored, beside the funds it was made of
  FundAmounts funds;
  std::string notes;
  std::string createdAt;   // "yyyy-mm-dd hh:nn:ss"
  std::string paidAt;      // when the payment itself was made (a statement's completion time); may be empty
  int64_t batchId = 0;     // the service batch it was recorded into; 0 for none

  // The church's details and fund names as they were when the receipt was made (a JSON object,
  // empty for receipts from before they were kept): a reprint shows what the original showed.
  std::string settingsSnapshot;

  int printCount = 0;      // reprints made so far
  int copyNumber = 0;      // what this document is: 0 the original, n the n-th reprint ("COPY n")

  // A voided receipt keeps its number and lines but counts in no total; voidedAt empty: live.
  std::string voidedAt;
  std::string voidedBy;
  std::string voidReason;
  bool Voided() const { return !voidedAt.empty(); }
};

}  // namespace orvela
