// Text forms the senders need: Kenyan phone numbers in "+254" form, URL and XML escaping for the
// SMS gateway, JSON string content and Base64 for the providers' request bodies and headers.
#pragma once
#include <string>
#include <string_view>

namespace orvela::messaging {

// "+254..." for the usual ways a Kenyan number is written; "+" and the digits for anything else;
// "" when the text has no digits at all.
std::string FormatKenyanPhone(std::string_view text);
// Every byte except A-Z a-z 0-9 - . _ ~ as "%XX" with upper-case hex digits.
std::string UrlEncode(std::string_view text);
// & < > " ' as XML entities.
std::string XmlEscape(std::string_view text);
// The text escaped for use inside a JSON string (without the surrounding quotes).
std::string JsonEscape(std::string_view text);
// Standard Base64 of the bytes, on one line.
std::string Base64(std::string_view bytes);
// Only the characters "0" to "9", in order.
std::string DigitsOf(std::string_view text);

}  // namespace orvela::messaging
