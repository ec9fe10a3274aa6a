// One official receipt as it is printed: what recording returns and what a reprint reads back.
#pragma once
#include <cstdint>
#include <string>

namespace orvela {

struct ReceiptRecord {
  int32_t id = 0;
  std::string receipt_no;
  std::string mcode;
  std::string giver_name;
  std::string dname;
  std::string payment_mode;
  std::string tx_ref;
  double total_kes = 0;
  double tithe_kes = 0;
  double offering_kes = 0;
  double harambee_kes = 0;
  double welfare_kes = 0;
  double thanksgiving_kes = 0;
  std::string notes;
  std::string created_at;
};

}  // namespace orvela
