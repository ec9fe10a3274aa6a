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
  std::string txRef;
  double totalKes = 0;     // as stored, beside the funds it was made of
  FundAmounts funds;
  std::string notes;
  std::string createdAt;   // "yyyy-mm-dd hh:nn:ss"
};

}  // namespace orvela
