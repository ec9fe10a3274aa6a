#include "ledger/StatementCsv.h"

#include <cmath>
#include <charconv>

#include "base/Text.h"

namespace orvela::statement {

std::vector<std::string> SplitLines(std::string_view text) {
  std::vector<std::string> lines;
  size_t start = 0;
  size_t i = 0;
  while (i < text.size()) {
    char c = text[i];
    if (c == '\r' || c == '\n') {
      lines.emplace_back(text.substr(start, i - start));
      i += (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ? 2 : 1;
      start = i;
    } else {
      ++i;
    }
  }
  if (start < text.size()) lines.emplace_back(text.substr(start));
  return lines;
}

std::vector<std::string> SplitFields(std::string_view line) {
  std::vector<std::string> fields;
  size_t i = 0;
  const size_t n = line.size();
  while (true) {
    std::string field;
    // Blanks before an opening quote do not stop the field from being quoted.
    size_t first = i;
    while (first < n && static_cast<unsigned char>(line[first]) <= 32 && line[first] != ',') ++first;
    if (first < n && line[first] == '"') {
      i = first + 1;
      while (i < n) {
        if (line[i] == '"') {
          if (i + 1 < n && line[i + 1] == '"') {
            field += '"';
            i += 2;
            continue;
          }
          ++i;  // the closing quote
          break;
        }
        field += line[i++];
      }
      // Whatever follows the closing quote up to the next comma still belongs to the field.
      while (i < n && line[i] != ',') field += line[i++];
    } else {
      while (i < n && line[i] != ',') field += line[i++];
    }
    fields.push_back(Trim(field));
    if (i >= n) break;
    ++i;  // the comma; a comma at the very end opens one more, empty field
  }
  return fields;
}

double PlainAmount(std::string_view text) {
  size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  size_t digits = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
  }
  if (digits == 0 || i != text.size()) return 0;
  // from_chars reads a point as the decimal mark whatever the process locale says.
  size_t skip = (text[0] == '+') ? 1 : 0;
  double value = 0;
  auto [end, ec] = std::from_chars(text.data() + skip, text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return 0;
  return value;
}

int FundForAccountRef(std::string_view accountRef) {
  struct Rule {
    int fund;
    std::vector<const char*> keywords;
  };
  static const Rule kRules[] = {
      {1, {"TITHE", "ZAKA"}},
      {3, {"HARAMBEE", "BUILD", "DEV"}},
      {4, {"WELFARE", "CARITAS", "DORCAS"}},
      {5, {"THANK", "SHUKRANI"}},
  };
  std::string upper = AsciiUpper(accountRef);
  for (const Rule& rule : kRules)
    for (const char* keyword : rule.keywords)
      if (upper.find(keyword) != std::string::npos) return rule.fund;
  return 2;
}

}  // namespace orvela::statement
