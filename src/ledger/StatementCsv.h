// Reading an M-Pesa statement: lines ended by CR LF, LF or CR; comma-separated fields where a
// field opening with a double quote runs to its closing quote (two quotes inside stand for one,
// commas inside do not separate); plain decimal amounts; and the account-reference keywords that
// choose the fund of an automatically receipted payment.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace orvela::statement {

// The text cut into lines at CR LF, LF or CR. A final line break does not add an empty line.
std::vector<std::string> SplitLines(std::string_view text);

// One line cut into fields, each trimmed of blanks and control characters at both ends.
// A comma at the end of the line gives an empty last field.
std::vector<std::string> SplitFields(std::string_view line);

// A plain decimal number (optional sign, digits, optional point and digits; no grouping, no
// exponent); anything else, or a value too large to hold, reads as 0.
double PlainAmount(std::string_view text);

// The fund (1 tithe .. 5 thanksgiving) that an account reference names, by the first keyword
// rule that applies; 2 (offering) when none does.
int FundForAccountRef(std::string_view accountRef);

// One payment line of a statement, its fields read as the import uses them.
struct StatementLine {
  std::string code;        // trimmed, in capitals
  std::string time;        // as found
  std::string phone;       // normalised
  std::string sender;
  std::string accountRef;  // trimmed, own letter case
  double amount = 0;
};

// The header line of the statement template, without its line break.
inline constexpr const char* kTemplateHeader = "TxRef,CompletionTime,Phone,SenderLabel,AccountRef,AmountKES";

}  // namespace orvela::statement
