// Small text helpers shared by every layer: trimming as the ledger means it (characters with
// codes 0 to 32 at either end), ASCII-only case changes, UTF-8 character counts and local-time stamps.
#pragma once
#include <string>
#include <string_view>

namespace orvela {

std::string Trim(std::string_view text);
std::string AsciiLower(std::string_view text);
std::string AsciiUpper(std::string_view text);
bool SameTextAscii(std::string_view a, std::string_view b);  // equal when A-Z are compared without case
bool IsBlank(std::string_view text);
// UTF-8 aware measures for fixed-width layouts: a character is one code point, so a name with
// accents or a middle dot is neither over-counted nor cut inside a character.
size_t Utf8Length(std::string_view text);
std::string Utf8Prefix(std::string_view text, size_t characters);
std::string Utf8Suffix(std::string_view text, size_t skipCharacters);  // what follows the first n characters
bool StartsWith(std::string_view text, std::string_view prefix);
bool EndsWith(std::string_view text, std::string_view suffix);
// Only the characters "0" to "9", in order.
std::string DigitsOnly(std::string_view text);
// True for a colour written "#rrggbb" (hex digits in either case), blanks around ignored.
bool IsHexColour(std::string_view text);
// The text trimmed, with one trailing "/" or "\\" removed (how configured addresses are read).
std::string WithoutTrailingSlash(std::string_view text);
// Current local time in a strftime pattern, for example "%Y-%m-%d %H:%M:%S".
std::string NowLocal(const char* pattern);

}  // namespace orvela
