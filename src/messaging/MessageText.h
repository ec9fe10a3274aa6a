// Kenyan phone numbers in the "+254" form the senders put on the wire. The escaping the senders
// need (URL, XML, JSON string content, Base64) is in base/Codec.h.
#pragma once
#include <string>
#include <string_view>

namespace orvela::messaging {

// "+254..." for the usual ways a Kenyan number is written; "+" and the digits for anything else;
// "" when the text has no digits at all.
std::string FormatKenyanPhone(std::string_view text);

}  // namespace orvela::messaging
