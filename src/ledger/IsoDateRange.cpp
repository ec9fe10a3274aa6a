/*
 * Checks day ranges and turns them into SQL. CheckDateRange should run before a range typed by a
 * user reaches RangeCondition, which doesn't check the text. RangeCondition and RangeParams belong
 * to the same query: one writes the names :from and :to, the other supplies their values.
 */
#include "ledger/IsoDateRange.h"

#include <chrono>

#include "base/Text.h"

namespace orvela {

bool IsIsoDay(const std::string& text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
  // The digits are checked first because std::stoi throws on letters and accepts a sign or leading
  // spaces.
  for (size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
    if (text[i] < '0' || text[i] > '9') return false;
  const int year = std::stoi(text.substr(0, 4));
  const unsigned month = static_cast<unsigned>(std::stoi(text.substr(5, 2)));
  const unsigned day = static_cast<unsigned>(std::stoi(text.substr(8, 2)));
  // The calendar check refuses days such as 2026-02-30.
  return std::chrono::year_month_day{std::chrono::year{year}, std::chrono::month{month}, std::chrono::day{day}}.ok();
}

Result CheckDateRange(const IsoDateRange& range) {
  for (const std::string* end : {&range.from, &range.to})
    if (!end->empty() && !IsIsoDay(*end))
      return Refusal("The date \"" + *end + "\" is not a date; please write it as yyyy-mm-dd (for example 2026-03-08).");
  // Plain text comparison orders the days correctly because both have passed IsIsoDay and are
  // zero-padded, year first.
  if (!range.from.empty() && !range.to.empty() && range.to < range.from)
    return Refusal("The range ends (" + range.to + ") before it starts (" + range.from + ").");
  return Result::Ok();
}

std::string RangeCondition(const std::string& dayExpression, const IsoDateRange& range) {
  std::string condition;
  if (!range.from.empty()) condition += " AND " + dayExpression + " >= :from";
  if (!range.to.empty()) condition += std::string(" AND ") + dayExpression + " <= :to";
  return condition;
}

sql::Params RangeParams(const IsoDateRange& range) { return {{":from", range.from}, {":to", range.to}}; }

}  // namespace orvela
