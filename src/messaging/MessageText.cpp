/*
 * Reduces a number to its digits, then rebuilds it by length and leading digits: "0712 345 678"
 * becomes "+254712345678".
 */
#include "messaging/MessageText.h"

#include "base/Text.h"

namespace orvela::messaging {

// The length is tested along with the prefix, so digits matching no Kenyan shape keep their own
// code.
std::string FormatKenyanPhone(std::string_view text) {
  std::string d = DigitsOnly(text);
  if (d.empty()) return {};
  if (d.size() == 10 && d[0] == '0') return "+254" + d.substr(1);
  if (d.size() == 12 && d.compare(0, 3, "254") == 0) return "+" + d;
  if (d.size() == 9 && (d[0] == '7' || d[0] == '1')) return "+254" + d;
  return "+" + d;
}

}  // namespace orvela::messaging
