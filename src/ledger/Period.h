// The stretch of days a report or statement covers, and how the treasurer's choice (a date range,
// a month, a calendar year or the church's fiscal year) becomes one. Days are ISO "yyyy-mm-dd"
// text, both ends counted, so a period compares directly with the ledger's stored dates.
#pragma once
#include <string>

#include "ledger/IsoDateRange.h"
#include "ledger/LedgerResult.h"
#include "ledger/Sqlite.h"

namespace orvela {

struct Period {
  std::string from;   // first day counted; empty with `to` empty: every date
  std::string to;     // last day counted
  std::string label;  // the heading a document shows: "March 2026", "Fiscal Year 2025/26 (...)"

  bool AllDates() const { return from.empty() && to.empty(); }
  // Whether the day ("yyyy-mm-dd", or a longer time that starts with one) falls in the period.
  bool Contains(const std::string& day) const;
};

// The choice as a request makes it. kind: "range" (from, to), "month" (month "yyyy-mm"), "year"
// (year), "fiscal" (year: the year the fiscal year starts in), or "" / "all" for every date.
struct PeriodChoice {
  std::string kind;
  std::string from;
  std::string to;
  std::string month;
  int year = 0;
};

// The period chosen, or a refusal that says what to put right (a month that is not one, a year
// out of range, a range that ends before it starts). fiscalStartMonth is the church's setting
// (1-12); a fiscal year starting in January is the calendar year.
Outcome<Period> ResolvePeriod(const PeriodChoice& choice, int fiscalStartMonth);

// The period as a range of days for the reads that take one.
inline IsoDateRange PeriodRange(const Period& period) { return {period.from, period.to}; }

// The calendar year as a period (statements and certificates are for a year).
Outcome<Period> YearPeriod(int year);

// The day a gift counts on, as an SQL expression over a receipts row (named by prefix, "r." say,
// when the query joins other tables): the day it was paid (a back-dated gift's service day, a
// statement's completion day) when that is stored as a date, else the day it was recorded.
std::string GiftDaySql(const std::string& prefix = "");

// "AND <gift day> BETWEEN :period_from AND :period_to" with its parameters added, or nothing for
// every date.
std::string PeriodClause(const Period& period, sql::Params& params, const std::string& prefix = "");

}  // namespace orvela
