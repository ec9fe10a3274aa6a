// A range of days for the ledger's reads: ISO dates "yyyy-mm-dd", both ends included, an empty
// end left open (both empty: all time).
#pragma once
#include <string>

#include "ledger/LedgerResult.h"
#include "ledger/Sqlite.h"

namespace orvela {

struct IsoDateRange {
  std::string from;
  std::string to;

  bool AllTime() const { return from.empty() && to.empty(); }
};

// True for a real calendar day written "yyyy-mm-dd".
bool IsIsoDay(const std::string& text);

// Refuses an end that is not a calendar day and a range that ends before it starts.
Result CheckDateRange(const IsoDateRange& range);

// " AND <day> >= :from AND <day> <= :to", each part only for an end that is set; dayExpression is
// the program's own SQL text for the row's day. The values go in as RangeParams.
std::string RangeCondition(const std::string& dayExpression, const IsoDateRange& range);
sql::Params RangeParams(const IsoDateRange& range);

}  // namespace orvela
