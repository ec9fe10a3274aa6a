#include "suite/VersionText.h"

#include <regex>
#include <string>

#include "base/Text.h"

namespace orvela::suite {

namespace {

std::string WithoutLeadingV(std::string_view text) {
  std::string version = Trim(text);
  if (!version.empty() && (version[0] == 'v' || version[0] == 'V')) version.erase(0, 1);
  return version;
}

// The numeric value of the part, or 0 when it is not all digits (or too long to be one).
long PartValue(const std::string& part) {
  if (part.empty() || part.size() > 9 || DigitsOnly(part) != part) return 0;
  return std::stol(part);
}

// The first three dot-separated parts as numbers; missing ones are 0.
void SplitParts(const std::string& version, long (&parts)[3]) {
  size_t start = 0;
  for (long& part : parts) {
    if (start > version.size()) {
      part = 0;
      continue;
    }
    size_t dot = version.find('.', start);
    std::string piece = version.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
    part = PartValue(piece);
    start = dot == std::string::npos ? version.size() + 1 : dot + 1;
  }
}

}  // namespace

int CompareVersions(std::string_view a, std::string_view b) {
  long left[3];
  long right[3];
  SplitParts(WithoutLeadingV(a), left);
  SplitParts(WithoutLeadingV(b), right);
  for (int i = 0; i < 3; ++i) {
    if (left[i] != right[i]) return left[i] > right[i] ? 1 : -1;
  }
  return 0;
}

bool IsVersionText(std::string_view text) {
  static const std::regex pattern("v?[0-9]+(\\.[0-9]+)*([A-Za-z-][A-Za-z0-9.-]*)?");
  if (text.empty() || text.size() > 40) return false;
  return std::regex_match(text.begin(), text.end(), pattern);
}

}  // namespace orvela::suite
