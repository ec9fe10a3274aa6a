/*
 * Recognises the header row of a portal export and reads the lines below it into payments.
 * ReadPortalHeader reduces each heading to a key and notes the position of the columns it knows;
 * ReadPortalLine then needs those positions to pick its fields. A line yields an empty text when
 * it is a completed payment in, and otherwise the reason it is not. Phone, name and account
 * reference come from their own columns first and from the free-text details when those are blank.
 */
#include "ledger/PortalStatement.h"

#include <initializer_list>
#include <string_view>

#include "base/MoneyText.h"
#include "base/Text.h"

namespace orvela::statement {
namespace {

// A column name by its letters and digits alone: "Receipt No." and "RECEIPT_NO" read "receiptno".
std::string NameKey(std::string_view name) {
  // Anything outside ASCII letters and digits is dropped, including the bytes of a UTF-8 byte
  // order mark, which would otherwise spoil the first heading of a file.
  std::string key;
  key.reserve(name.size());
  for (char c : name) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) key += c;
  }
  return key;
}

// Every line of a statement is tried as a header row, so the names compare as views: lengths first.
bool NamedAs(std::string_view key, std::initializer_list<std::string_view> names) {
  for (std::string_view name : names)
    if (key == name) return true;
  return false;
}

void PlaceColumn(std::string_view key, int index, PortalColumns& columns) {
  struct Known {
    int PortalColumns::*slot;
    std::initializer_list<std::string_view> names;
  };
  static const Known kKnown[] = {
      {&PortalColumns::receipt, {"receiptno", "receipt", "receiptnumber", "transactionid", "transactioncode"}},
      {&PortalColumns::time, {"completiontime", "completedtime", "completiondate", "completedon", "transactiontime"}},
      {&PortalColumns::details, {"details", "description", "transactiondetails"}},
      {&PortalColumns::status, {"transactionstatus", "status"}},
      {&PortalColumns::paidIn, {"paidin", "paidinkes", "moneyin", "credit"}},
      {&PortalColumns::withdrawn, {"withdrawn", "withdrawnkes", "withdrawal", "withdrawals", "moneyout", "debit"}},
      {&PortalColumns::otherParty, {"otherpartyinfo", "otherparty", "otherpartyinformation"}},
      {&PortalColumns::account, {"acno", "accountno", "accountnumber", "accountreference", "billrefnumber"}},
  };
  // The first column with a known name keeps the slot; a later one with the same meaning is
  // ignored. A heading with no letters or digits has an empty key and matches nothing.
  for (const Known& known : kKnown)
    if (columns.*known.slot < 0 && NamedAs(key, known.names)) columns.*known.slot = index;
}

std::string Field(const std::vector<std::string>& fields, int index) {
  // A column the export lacks (-1) reads as blank, so callers need no check of their own.
  return index >= 0 && static_cast<size_t>(index) < fields.size() ? fields[static_cast<size_t>(index)] : std::string();
}

// Any digit other than 0: the withdrawn column holds an amount ("-500.00"), not "0.00" or blank.
bool HoldsAmount(const std::string& text) { return DigitsOnly(text).find_first_not_of('0') != std::string::npos; }

// The text after a marker found in any letter case, up to the next marker of the list; empty
// when the marker is not there.
std::string After(const std::string& text, const std::string& marker, const std::string& until) {
  // The search runs on the upper-case copy but the result is cut from the original, which relies
  // on both having the same length. "Paid from 254712345678 - JANE WANJIKU Acc. TITHE" with "from
  // " and " Acc." gives "254712345678 - JANE WANJIKU".
  std::string upper = AsciiUpper(text);
  size_t at = upper.find(AsciiUpper(marker));
  if (at == std::string::npos) return {};
  size_t begin = at + marker.size();
  size_t end = until.empty() ? std::string::npos : upper.find(AsciiUpper(until), begin);
  return Trim(text.substr(begin, end == std::string::npos ? std::string::npos : end - begin));
}

// "254712345678 - JANE WANJIKU" gives the phone and the name.
void ReadParty(const std::string& party, StatementLine& line) {
  // Without the separator the whole text is tried as a number.
  size_t dash = party.find(" - ");
  std::string number = dash == std::string::npos ? party : party.substr(0, dash);
  line.phone = NormalizePhone(number);
  line.sender = dash == std::string::npos ? std::string() : Trim(party.substr(dash + 3));
  if (line.phone.size() < 9) line.phone.clear();  // a masked or missing number matches nobody
  // With neither a name nor a usable number, the whole text is kept as the sender, so the payer's
  // details are not lost.
  if (line.sender.empty() && line.phone.empty()) line.sender = Trim(party);
}

}  // namespace

std::optional<PortalColumns> ReadPortalHeader(const std::vector<std::string>& fields) {
  PortalColumns columns;
  for (size_t i = 0; i < fields.size(); ++i) PlaceColumn(NameKey(fields[i]), static_cast<int>(i), columns);
  // Preamble lines are tried here too; requiring these three columns together keeps a line with
  // one stray match from passing as the header.
  if (columns.receipt < 0 || columns.time < 0 || columns.paidIn < 0) return std::nullopt;
  columns.width = fields.size();
  return columns;
}

std::string ReadPortalLine(const PortalColumns& columns, const std::vector<std::string>& fields, StatementLine& line) {
  // Checked before any field is read, since a missing cell would read as blank and give a
  // misleading reason. Extra columns are accepted.
  if (fields.size() < columns.width)
    return "it has " + std::to_string(fields.size()) + " columns; the statement's header has " +
           std::to_string(columns.width);
  // The line is filled in before the checks below, so a refused one still carries its code, time
  // and payer; the amount is set only on success.
  line.code = AsciiUpper(Field(fields, columns.receipt));
  line.time = Field(fields, columns.time);
  const std::string details = Field(fields, columns.details);
  std::string party = Field(fields, columns.otherParty);
  if (party.empty()) party = After(details, "from ", " Acc.");
  ReadParty(party, line);
  line.accountRef = Field(fields, columns.account);
  if (line.accountRef.empty()) line.accountRef = After(details, "Acc.", "");
  const std::string status = Field(fields, columns.status);
  const std::string paidIn = Field(fields, columns.paidIn);
  if (line.code.empty()) return "it has no receipt number";
  // An export without a status column skips this test; where the column exists, a blank status
  // refuses the line.
  if (columns.status >= 0 && !SameTextAscii(status, "Completed"))
    return "not completed (" + (status.empty() ? std::string("no status") : status) + ")";
  // Tested before the amount is parsed, so a line with a blank or "0.00" paid in and "-500.00"
  // withdrawn is reported as a withdrawal and not as a bad amount.
  if (!HoldsAmount(paidIn) && HoldsAmount(Field(fields, columns.withdrawn))) return "withdrawal";
  std::optional<double> amount = ParseAmountText(paidIn);
  if (!amount) return "the amount \"" + paidIn + "\" is not an amount";
  // Written as a negation so that a NaN is refused as well.
  if (!(*amount > 0)) return "the amount is not above KES 0";
  line.amount = *amount;
  return {};
}

}  // namespace orvela::statement
