/*
 * Searches receipts and members by optional criteria and returns one page of rows with the count
 * over all pages. Each search first turns its criteria into a piece of SQL beginning with " AND "
 * and a matching list of parameters; a criterion that can't be read ends the search with a refusal
 * before any query runs. ReadPage then uses the same conditions for the count and for the rows.
 * Typed text reaches the SQL through parameters, and partial matches go through ContainsPattern,
 * so wildcards in the text count as plain characters.
 */
#include "ledger/LedgerSearch.h"

#include <algorithm>

#include "base/MoneyText.h"
#include "base/Text.h"
#include "ledger/OrvelaDB.h"
#include "ledger/Period.h"
#include "ledger/RowReaders.h"
#include "ledger/SqlKeys.h"

namespace orvela {
namespace {

// In FundAmounts slot order. These names are joined into the SQL text, so they have to remain
// fixed column names.
constexpr const char* kFundColumns[FundAmounts::kCount] = {"tithe_kes", "offering_kes", "harambee_kes",
                                                           "welfare_kes", "thanksgiving_kes"};

// What a receipt-number query asks for: the number after the last non-digit, and what stood
// before it when that was more than a prefix of letters ("RCT-2026" of "RCT-2026-0012").
struct NumberKey {
  int64_t number = -1;        // -1: no trailing digits, compare the whole text
  std::string qualifier;      // LIKE pattern the receipt number must also match; empty: none
  std::string whole;          // the text in capitals
};

// Expects capitals. An empty text passes too, so a query of digits alone gets no qualifier.
bool OnlyLetters(const std::string& text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return (c >= 'A' && c <= 'Z'); });
}

// Splits a typed receipt number. "rct-2026-0012" gives number 12 and qualifier "%RCT-2026-%";
// "RCT-12" and "12" both give number 12 with no qualifier; "RCT" has no trailing digits and keeps
// number -1.
Outcome<NumberKey> ReadNumberKey(const std::string& text) {
  NumberKey key;
  key.whole = AsciiUpper(Trim(text));
  size_t digitsFrom = key.whole.find_last_not_of("0123456789");
  // With nothing but digits in the text there is no last non-digit, and the number starts at 0.
  digitsFrom = digitsFrom == std::string::npos ? 0 : digitsFrom + 1;
  std::string digits = key.whole.substr(digitsFrom);
  if (digits.empty()) return {Result::Ok(), key};
  // Drops leading zeros but keeps the last digit, so "000" becomes "0" and not an empty text,
  // which std::stoll would throw on.
  digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size() - 1));
  // Twelve digits fit well within 64 bits, so std::stoll can't overflow. Leading zeros are already
  // gone and don't count towards the limit.
  if (digits.size() > 12) return {Refusal("\"" + Trim(text) + "\" is not a receipt number."), {}};
  key.number = std::stoll(digits);
  std::string head = key.whole.substr(0, digitsFrom);
  while (!head.empty() && (head.back() == '-' || head.back() == ' ')) head.pop_back();
  // Letters alone are a prefix ("RCT", or another spelling of it): the number decides.
  if (!OnlyLetters(head)) key.qualifier = ContainsPattern(head + "-");
  return {Result::Ok(), key};
}

// The phone's digits as they sit inside a stored number ("254712345678"): a full number in its
// stored form, a part without its leading 0.
std::string PhoneKey(const std::string& phone) {
  std::string normal = NormalizePhone(phone);
  if (normal.size() >= 12) return normal;
  std::string digits = DigitsOnly(phone);
  // Stored numbers carry the country code in place of the leading 0, so "0712" has to be looked
  // for as "712" to be found inside "254712345678".
  if (!digits.empty() && digits[0] == '0') digits.erase(0, 1);
  return digits;
}

// The mode's letters as ORVELA_MODE_KEY leaves them.
std::string ModeKey(const std::string& mode) {
  // "M-Pesa" and "m pesa" both become "mpesa". The folding has to match the SQL side, or equal
  // modes stop comparing equal.
  std::string key;
  for (char c : AsciiLower(mode))
    if (c != ' ' && c != '-' && c != '\t') key += c;
  return key;
}

// Pulls a page request into range instead of refusing it: page 0 becomes page 1, which also keeps
// the offset from going negative.
PageRequest Bounded(PageRequest page) {
  page.page = std::max(page.page, 1);
  page.size = std::clamp(page.size, 1, PageRequest::kLargestSize);
  return page;
}

void AddPaging(const PageRequest& page, sql::Params& params) {
  params.push_back({":limit", static_cast<int64_t>(page.size)});
  // Page 3 of size 50 skips 100 rows. The cast comes before the multiplication so that a very high
  // page number can't overflow an int.
  params.push_back({":offset", static_cast<int64_t>(page.page - 1) * page.size});
}

int64_t CountRows(OrvelaDB& db, const std::string& sql, const sql::Params& params) {
  auto q = db.OpenQuery(sql, params);
  return q->Eof() ? 0 : q->Int("cnt");
}

// The page's rows and the count over all pages for one set of conditions.
template <class RowOf>
auto ReadPage(OrvelaDB& db, const std::string& countSql, const std::string& rowsSql, sql::Params params,
              const PageRequest& page, RowOf&& rowOf) {
  SearchPage<decltype(rowOf(std::declval<const Query&>()))> result;
  result.page = page.page;
  result.size = page.size;
  // Counted before the paging parameters are added, because the count query has no LIMIT or
  // OFFSET.
  result.total = CountRows(db, countSql, params);
  AddPaging(page, params);
  result.rows = ReadRows(db, rowsSql, params, rowOf);
  return result;
}

// Adds to the SQL text and to params side by side, one block per criterion; blank criteria add
// nothing. After a refusal params may be partly filled, and the caller drops it.
Outcome<std::string> ReceiptConditions(const ReceiptSearch& search, sql::Params& params) {
  std::string where;
  if (!Trim(search.number).empty()) {
    Outcome<NumberKey> key = ReadNumberKey(search.number);
    if (!key) return {key.result, {}};
    // Without trailing digits the whole text has to equal the receipt number, ignoring case.
    if (key.value.number < 0) {
      where += " AND UPPER(r.receipt_no) = :whole";
    } else {
      where += " AND CAST(SUBSTR(r.receipt_no, LENGTH(RTRIM(r.receipt_no, '0123456789')) + 1) AS INTEGER) = :num "
               "AND RTRIM(r.receipt_no, '0123456789') <> r.receipt_no";
      if (!key.value.qualifier.empty()) where += " AND UPPER(r.receipt_no) LIKE :qualifier ESCAPE '\\'";
    }
    params.insert(params.end(), {{":whole", key.value.whole}, {":num", key.value.number}, {":qualifier", key.value.qualifier}});
  }
  // Matches the name written on the receipt or the member's current name, so either one finds it.
  if (!Trim(search.name).empty()) {
    where += " AND (r.giver_name LIKE :name ESCAPE '\\' OR m.full_name LIKE :name ESCAPE '\\')";
    params.push_back({":name", ContainsPattern(Trim(search.name))});
  }
  if (!Trim(search.phone).empty()) {
    std::string phone = PhoneKey(search.phone);
    // Without this refusal, text holding no usable digits would become the pattern "%%" and match
    // any stored phone.
    if (phone.empty()) return {Refusal("\"" + Trim(search.phone) + "\" is not a phone number."), {}};
    where += " AND m.phone_norm LIKE :phone ESCAPE '\\'";
    params.push_back({":phone", ContainsPattern(phone)});
  }
  if (Result dates = CheckDateRange(search.days); !dates) return {dates, {}};
  where += RangeCondition(GiftDaySql(), search.days);
  for (auto& param : RangeParams(search.days)) params.push_back(param);
  // 0 stands for any fund and 1 to 5 for the funds in order. The check also guards the array index
  // below, where 3 picks harambee_kes.
  if (search.fundSlot < 0 || search.fundSlot > FundAmounts::kCount) return {Refusal("Please choose one of the five funds."), {}};
  if (search.fundSlot > 0) where += std::string(" AND r.") + kFundColumns[search.fundSlot - 1] + " > 0";
  if (!Trim(search.mode).empty()) {
    where += " AND " ORVELA_MODE_KEY " = :mode";
    params.push_back({":mode", ModeKey(search.mode)});
  }
  return {Result::Ok(), where};
}

// The search box: name or code, and the phone when the text is written as (part of) a phone number.
std::string AnyKeyCondition(const std::string& text, sql::Params& params) {
  params.push_back({":text", ContainsPattern(Trim(text))});
  // The alternatives are held in one pair of parentheses, closed at the return; without them the
  // OR would escape the other conditions.
  std::string condition = " AND (m.full_name LIKE :text ESCAPE '\\' OR m.member_code LIKE :text ESCAPE '\\'";
  const std::string trimmed = Trim(text);
  // At least three digits, and nothing besides digits, spaces, plus and minus: "0712 345" also
  // searches phones, while "John 3" and "12" don't.
  if (DigitsOnly(trimmed).size() >= 3 && trimmed.find_first_not_of("0123456789 +-") == std::string::npos) {
    condition += " OR m.phone_norm LIKE :textphone ESCAPE '\\'";
    params.push_back({":textphone", ContainsPattern(PhoneKey(text))});
  }
  return condition + ")";
}

Outcome<std::string> MemberConditions(const MemberSearch& search, sql::Params& params) {
  std::string where;
  if (!Trim(search.text).empty()) where += AnyKeyCondition(search.text, params);
  if (!Trim(search.name).empty()) {
    where += " AND m.full_name LIKE :name ESCAPE '\\'";
    params.push_back({":name", ContainsPattern(Trim(search.name))});
  }
  if (!Trim(search.code).empty()) {
    where += " AND UPPER(m.member_code) LIKE :code ESCAPE '\\'";
    params.push_back({":code", ContainsPattern(AsciiUpper(Trim(search.code)))});
  }
  if (!Trim(search.phone).empty()) {
    std::string phone = PhoneKey(search.phone);
    if (phone.empty()) return {Refusal("\"" + Trim(search.phone) + "\" is not a phone number."), {}};
    where += " AND m.phone_norm LIKE :phone ESCAPE '\\'";
    params.push_back({":phone", ContainsPattern(phone)});
  }
  // A group id below 1 means no group filter.
  if (search.groupId > 0) {
    where += " AND m.district_id = :group";
    params.push_back({":group", search.groupId});
  }
  // Blank and "all" add no condition; an unknown word is refused, not ignored.
  std::string status = AsciiLower(Trim(search.status));
  if (status == "active") where += " AND m.active <> 0";
  else if (status == "inactive") where += " AND m.active = 0";
  else if (!status.empty() && status != "all")
    return {Refusal("The member status is \"active\", \"inactive\" or \"all\"."), {}};
  return {Result::Ok(), where};
}

}  // namespace

// Builds a LIKE pattern that finds the text anywhere: "50%" becomes "%50\%%". It works only in a
// LIKE with ESCAPE '\', as the conditions here have. An empty text gives "%%", which matches any
// value but NULL, so callers test for blank first.
std::string ContainsPattern(const std::string& text) {
  std::string pattern = "%";
  for (char c : text) {
    if (c == '%' || c == '_' || c == '\\') pattern += '\\';
    pattern += c;
  }
  return pattern + "%";
}

Outcome<SearchPage<ReceiptRecord>> SearchReceipts(OrvelaDB& db, const ReceiptSearch& search) {
  sql::Params params;
  Outcome<std::string> where = ReceiptConditions(search, params);
  if (!where) return {where.result, {}};
  // The LEFT JOIN keeps visitors' receipts, which have no member; a phone filter still drops them,
  // as their phone is NULL. The subquery renames the members' id so that a bare id means the
  // receipt's. Voided receipts aren't filtered out here.
  const std::string from = " FROM receipts r LEFT JOIN (SELECT id AS member_key, full_name, phone_norm FROM members) m "
      "ON m.member_key = r.member_id WHERE 1 = 1" + where.value;
  return {Result::Ok(), ReadPage(db, "SELECT COUNT(*) AS cnt" + from, "SELECT r.*" + from +
                                     " ORDER BY r.id DESC LIMIT :limit OFFSET :offset;",
                                 std::move(params), Bounded(search.page), ReceiptFromRow)};
}

Outcome<SearchPage<MemberRow>> SearchMembers(OrvelaDB& db, const MemberSearch& search) {
  sql::Params params;
  Outcome<std::string> where = MemberConditions(search, params);
  if (!where) return {where.result, {}};
  // Members merged into another record are left out of both the count and the rows.
  const std::string members = " FROM members m WHERE m.merged_into IS NULL" + where.value;
  // Lifetime giving is summed from receipts that aren't voided, and is 0 for a member without one.
  // Members with equal totals are ordered by id, so the order stays fixed from one page to the
  // next.
  const std::string rows =
      "SELECT m.id, m.member_code, m.full_name, m.phone_norm, m.role, d.name AS dist_name, m.active, m.district_id, "
      "COALESCE((SELECT SUM(r.total_kes) FROM receipts r WHERE r.member_id = m.id AND r.voided_at = ''), 0) AS life_kes "
      "FROM members m JOIN districts d ON d.id = m.district_id WHERE m.merged_into IS NULL" + where.value +
      " ORDER BY life_kes DESC, m.id ASC LIMIT :limit OFFSET :offset;";
  return {Result::Ok(), ReadPage(db, "SELECT COUNT(*) AS cnt" + members, rows, std::move(params),
                                 Bounded(search.page), MemberFromRow)};
}

}  // namespace orvela
