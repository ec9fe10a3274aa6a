#include "base/MoneyText.h"

#include <charconv>
#include <cmath>

#include <fmt/format.h>

namespace orvela {
namespace {

const char* const kUnits[20] = {"",        "One",     "Two",       "Three",    "Four",
                                "Five",    "Six",     "Seven",     "Eight",    "Nine",
                                "Ten",     "Eleven",  "Twelve",    "Thirteen", "Fourteen",
                                "Fifteen", "Sixteen", "Seventeen", "Eighteen", "Nineteen"};
const char* const kTens[10] = {"", "", "Twenty", "Thirty", "Forty", "Fifty", "Sixty", "Seventy", "Eighty", "Ninety"};

// Amounts from here up no longer hold whole cents in a double and overflow no table we keep.
constexpr double kSpellLimit = 1e18;

void AppendGroup(std::string& out, const std::string& words, const char* scale) {
  if (words.empty()) return;
  if (!out.empty()) out += ' ';
  out += words;
  out += scale;
}

// Millions, thousands and the rest; a millions count of 2000 or more is spelled by the same
// rule again so no group ever goes past what HundredsInWords can say.
std::string WholeInWords(int64_t whole) {
  int64_t millions = whole / 1000000;
  int32_t thousands = static_cast<int32_t>((whole % 1000000) / 1000);
  int32_t rest = static_cast<int32_t>(whole % 1000);
  std::string out;
  if (millions > 0)
    AppendGroup(out, millions < 2000 ? HundredsInWords(static_cast<int32_t>(millions)) : WholeInWords(millions),
                " Million");
  AppendGroup(out, HundredsInWords(thousands), " Thousand");
  AppendGroup(out, HundredsInWords(rest), "");
  return out;
}

// Nearest integer with ties to even, whatever rounding mode someone left behind.
double RoundHalfEven(double value) {
  double floor = std::floor(value);
  double diff = value - floor;
  if (diff > 0.5) return floor + 1;
  if (diff < 0.5) return floor;
  return std::fmod(floor, 2.0) == 0 ? floor : floor + 1;
}

// The whole part with its separators checked: plain digits, or groups of three after a first
// group of one to three digits. Returns the digits alone, or "" when the grouping is wrong.
std::string WholeDigits(std::string_view whole) {
  if (whole.empty()) return "";
  if (whole.find(',') == std::string_view::npos)
    return whole.find_first_not_of("0123456789") == std::string_view::npos ? std::string(whole) : "";
  std::string digits;
  size_t groupLength = 0;
  bool first = true;
  for (char c : whole) {
    if (c == ',') {
      if (groupLength == 0 || groupLength > 3 || (!first && groupLength != 3)) return "";
      first = false;
      groupLength = 0;
    } else if (c >= '0' && c <= '9') {
      digits += c;
      ++groupLength;
    } else {
      return "";
    }
  }
  return groupLength == 3 ? digits : "";
}

}  // namespace

std::optional<double> ParseAmountText(std::string_view text) {
  while (!text.empty() && static_cast<unsigned char>(text.front()) <= 32) text.remove_prefix(1);
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= 32) text.remove_suffix(1);
  size_t point = text.find('.');
  std::string_view whole = text.substr(0, point);
  std::string_view fraction = point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
  if (point != std::string_view::npos &&
      (fraction.empty() || fraction.size() > 2 || fraction.find_first_not_of("0123456789") != std::string_view::npos))
    return std::nullopt;
  std::string digits = WholeDigits(whole);
  if (digits.empty()) return std::nullopt;
  // Appended in two steps: GCC 12 misreads `"." + std::string(...)` in optimised builds and warns of
  // an overflow that cannot happen (the fraction is at most two digits).
  if (!fraction.empty()) {
    digits += '.';
    digits += fraction;
  }
  double value = 0;
  // from_chars reads a point as the decimal mark whatever the process locale says.
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (ec != std::errc() || end != digits.data() + digits.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

std::string FormatAmount(double amount) {
  std::string fixed = fmt::format("{:.2f}", amount);  // fmt ignores the locale unless asked
  bool negative = !fixed.empty() && fixed[0] == '-';
  if (negative) fixed.erase(0, 1);
  if (fixed.find_first_not_of("0.") == std::string::npos) negative = false;  // no "-0.00"
  size_t point = fixed.find('.');
  if (point == std::string::npos) return fixed;  // nan, inf
  std::string grouped;
  for (size_t i = 0; i < point; ++i) {
    if (i > 0 && (point - i) % 3 == 0) grouped += ',';
    grouped += fixed[i];
  }
  return (negative ? "-" : "") + grouped + fixed.substr(point);
}

std::string FormatKes(double amount) { return "KES " + FormatAmount(amount); }

std::string HundredsInWords(int32_t n) {
  if (n < 0 || n > 1999) return "";
  std::string out;
  if (n >= 100) {
    out += kUnits[n / 100];
    out += " Hundred";
    n %= 100;
    if (n > 0) out += ' ';
  }
  if (n >= 20) {
    out += kTens[n / 10];
    if (n % 10 > 0) {
      out += '-';
      out += kUnits[n % 10];
    }
  } else if (n > 0) {
    out += kUnits[n];
  }
  return out;
}

std::string AmountInWords(double amount) {
  if (!std::isfinite(amount) || std::fabs(amount) >= kSpellLimit)
    return "Kenya Shillings " + FormatAmount(amount) + " Only";
  double truncated = std::trunc(amount);
  int64_t cents = static_cast<int64_t>(RoundHalfEven((amount - truncated) * 100));
  int64_t whole = static_cast<int64_t>(std::trunc(amount + 0.0001));
  if (cents == 100) {
    cents = 0;
    whole = static_cast<int64_t>(truncated) + 1;
  }
  std::string words = whole <= 0 ? "Zero" : WholeInWords(whole);
  if (cents > 0) return fmt::format("Kenya Shillings {} and {}/100 Only", words, cents);
  return "Kenya Shillings " + words + " Only";
}

std::string NormalizePhone(const std::string& phone) {
  std::string digits;
  for (char c : phone)
    if (c >= '0' && c <= '9') digits += c;
  if (digits.size() == 10 && digits[0] == '0') return "254" + digits.substr(1);
  if (digits.size() == 9 && (digits[0] == '1' || digits[0] == '7')) return "254" + digits;
  return digits;
}

}  // namespace orvela
