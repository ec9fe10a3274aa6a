// Any bytes as an M-Pesa statement: cut into lines and fields, amounts and fund keywords read.
#include "FuzzInput.h"
#include "ledger/StatementCsv.h"

using orvela::fuzz::Require;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  for (const std::string& line : orvela::statement::SplitLines(text)) {
    Require(line.find_first_of("\r\n") == std::string::npos, "a line holds no line break", line);
    for (const std::string& field : orvela::statement::SplitFields(line)) {
      double amount = orvela::statement::PlainAmount(field);
      Require(amount == amount, "an amount is a number", field);
      int fund = orvela::statement::FundForAccountRef(field);
      Require(fund >= 1 && fund <= 5, "a fund is 1 to 5", field);
    }
  }
  return 0;
}
