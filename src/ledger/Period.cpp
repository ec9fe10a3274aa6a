/*
 * Turns the treasurer's choice into a first day, a last day and a heading, and applies that period
 * to single days and to SQL. ResolvePeriod picks a branch by kind; the branch checks its own input
 * and answers with a period or a refusal sentence. Days stay yyyy-mm-dd text throughout, so plain
 * string order is date order, both in Contains and in the BETWEEN of PeriodClause. A period with
 * both ends empty means every date and adds no condition to a query.
 */
#include "ledger/Period.h"

#include <chrono>
#include <cstdio>

#include "base/Text.h"

namespace orvela {

namespace {

// Years a church ledger can hold; anything else is a typo, not a period.
constexpr int kFirstYear = 1900;
constexpr int kLastYear = 2200;

constexpr const char* kMonthNames[12] = {"January", "February", "March",     "April",   "May",      "June",
                                         "July",    "August",   "September", "October", "November", "December"};

std::string Day(int year, unsigned month, unsigned day) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02u", year, month, day);
  return buffer;
}

unsigned LastDayOf(int year, unsigned month) {
  using namespace std::chrono;
  // The calendar accounts for leap years: February gives 29 for 2028 and 28 for 2026.
  return static_cast<unsigned>(year_month_day_last(std::chrono::year(year) / std::chrono::month(month) / last).day());
}

// "5 Mar 2026" for a heading.
std::string ShortDay(const std::string& iso) {
  // Needs text that IsIsoDay has accepted: the cuts are at fixed places and the month indexes the
  // name table. Going through int drops the leading zero, so "05" shows as 5.
  int year = std::stoi(iso.substr(0, 4));
  int month = std::stoi(iso.substr(5, 2));
  int day = std::stoi(iso.substr(8, 2));
  return std::to_string(day) + " " + std::string(kMonthNames[month - 1]).substr(0, 3) + " " + std::to_string(year);
}

// The value beside a refusal is a default Period, whose empty ends read as every date, so a caller
// must look at the result before using the period.
Outcome<Period> Refused(std::string message) { return {Refusal(std::move(message)), {}}; }

bool YearInRange(int year) { return year >= kFirstYear && year <= kLastYear; }

std::string YearRefusal(int year) {
  return "Please choose a year between " + std::to_string(kFirstYear) + " and " + std::to_string(kLastYear) +
         " (got " + std::to_string(year) + ").";
}

Outcome<Period> RangePeriod(const PeriodChoice& choice) {
  std::string from = Trim(choice.from);
  std::string to = Trim(choice.to);
  if (!IsIsoDay(from)) return Refused("Please enter the first day of the range as a date such as 2026-03-01.");
  if (!IsIsoDay(to)) return Refused("Please enter the last day of the range as a date such as 2026-03-31.");
  // Compared as text. Equal ends pass, so a single day is a valid range.
  if (to < from) return Refused("The range ends (" + to + ") before it starts (" + from + ").");
  return {Result::Ok(), {from, to, ShortDay(from) + " to " + ShortDay(to)}};
}

Outcome<Period> MonthPeriod(const std::string& text) {
  std::string month = Trim(text);
  // The length is tested first, so month[4] exists, and the digit counts leave nothing but digits
  // for the stoi calls below.
  if (month.size() != 7 || month[4] != '-' || DigitsOnly(month.substr(0, 4)).size() != 4 ||
      DigitsOnly(month.substr(5)).size() != 2)
    return Refused("Please choose the month as year and month, such as 2026-03.");
  int year = std::stoi(month.substr(0, 4));
  unsigned number = static_cast<unsigned>(std::stoi(month.substr(5)));
  if (number < 1 || number > 12) return Refused("There is no month " + month.substr(5) + "; months run 01 to 12.");
  if (!YearInRange(year)) return Refused(YearRefusal(year));
  return {Result::Ok(),
          {Day(year, number, 1), Day(year, number, LastDayOf(year, number)),
           std::string(kMonthNames[number - 1]) + " " + std::to_string(year)}};
}

Outcome<Period> FiscalPeriod(int year, int startMonth) {
  if (startMonth < 1 || startMonth > 12)
    return Refused("The fiscal year's first month must be 1 to 12 (got " + std::to_string(startMonth) + ").");
  if (!YearInRange(year) || !YearInRange(year + 1)) return Refused(YearRefusal(year));
  // January needs its own branch: the month before it would be 0, and the period would not run
  // into a second year.
  if (startMonth == 1) {
    auto calendar = YearPeriod(year);
    calendar.value.label = "Fiscal Year " + std::to_string(year);
    return calendar;
  }
  // Named after both calendar years it spans, as "2025/26".
  unsigned first = static_cast<unsigned>(startMonth);
  // The period ends with the month before its first: year 2025 with start month 7 runs from
  // 2025-07-01 to 2026-06-30.
  unsigned last = first - 1;
  char name[32];
  // The remainder keeps the second year at two digits across a century: 1999 gives "1999/00".
  std::snprintf(name, sizeof name, "%04d/%02d", year, (year + 1) % 100);
  return {Result::Ok(),
          {Day(year, first, 1), Day(year + 1, last, LastDayOf(year + 1, last)),
           std::string("Fiscal Year ") + name + " (" + kMonthNames[first - 1] + " " + std::to_string(year) + " to " +
               kMonthNames[last - 1] + " " + std::to_string(year + 1) + ")"}};
}

}  // namespace

bool Period::Contains(const std::string& day) const {
  if (AllDates()) return true;
  // A longer text sorts after its own prefix, so without the cut "2026-03-31 18:20" would fall
  // outside a period ending 2026-03-31.
  std::string d = day.substr(0, 10);
  return d >= from && d <= to;
}

Outcome<Period> YearPeriod(int year) {
  if (!YearInRange(year)) return Refused(YearRefusal(year));
  return {Result::Ok(), {Day(year, 1, 1), Day(year, 12, 31), "Year " + std::to_string(year)}};
}

Outcome<Period> ResolvePeriod(const PeriodChoice& choice, int fiscalStartMonth) {
  std::string kind = AsciiLower(Trim(choice.kind));
  if (kind.empty() || kind == "all") return {Result::Ok(), {"", "", "All dates"}};
  if (kind == "range") return RangePeriod(choice);
  if (kind == "month") return MonthPeriod(choice.month);
  if (kind == "year") return YearPeriod(choice.year);
  if (kind == "fiscal") return FiscalPeriod(choice.year, fiscalStartMonth);
  return Refused("Please choose the period as a date range, a month, a year or a fiscal year.");
}

std::string GiftDaySql(const std::string& prefix) {
  // The pattern checks only the shape of the text, and its trailing star lets a time follow the
  // date. A NULL paid_at does not match either, so the row counts on created_at.
  return "(CASE WHEN " + prefix + "paid_at GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]*' THEN substr(" + prefix +
         "paid_at, 1, 10) ELSE substr(" + prefix + "created_at, 1, 10) END)";
}

std::string PeriodClause(const Period& period, sql::Params& params, const std::string& prefix) {
  if (period.AllDates()) return "";
  // Parameters are added only together with the text that names them. That text opens with AND, so
  // the query must already have a condition for it to follow.
  params.emplace_back(":period_from", period.from);
  params.emplace_back(":period_to", period.to);
  return " AND " + GiftDaySql(prefix) + " BETWEEN :period_from AND :period_to";
}

}  // namespace orvela
