/*
 * Works on plain bytes and returns new strings, leaving the input untouched. Trim underlies the
 * blank, colour and trailing-slash helpers, and one offset search serves both UTF-8 cuts, so a
 * prefix and a suffix taken at the same count join up to the whole text.
 */
#include "base/Text.h"

#include <cctype>
#include <ctime>

namespace orvela {

std::string Trim(std::string_view text) {
  // Bytes are compared unsigned: as signed values, those of an accented letter would be negative,
  // pass the <= 32 test and be cut off.
  size_t begin = 0;
  size_t end = text.size();
  while (begin < end && static_cast<unsigned char>(text[begin]) <= 32) ++begin;
  while (end > begin && static_cast<unsigned char>(text[end - 1]) <= 32) --end;
  return std::string(text.substr(begin, end - begin));
}

std::string AsciiLower(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

std::string AsciiUpper(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

bool SameTextAscii(std::string_view a, std::string_view b) { return AsciiLower(a) == AsciiLower(b); }

bool IsBlank(std::string_view text) { return Trim(text).empty(); }

namespace {
bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Byte offset where character number `characters` starts (or the text's size).
size_t Utf8Offset(std::string_view text, size_t characters) {
  // For "aéb" (bytes 61 C3 A9 62) and character 2 the result is 3, because A9 continues a
  // character and is not counted. A text with too few characters gives its size, so the prefix is
  // the whole text and the suffix is empty.
  size_t i = 0;
  for (size_t seen = 0; i < text.size(); ++i) {
    if (IsContinuation(text[i])) continue;
    if (seen == characters) return i;
    ++seen;
  }
  return text.size();
}
}  // namespace

size_t Utf8Length(std::string_view text) {
  size_t n = 0;
  for (char c : text)
    if (!IsContinuation(c)) ++n;
  return n;
}

std::string Utf8Prefix(std::string_view text, size_t characters) {
  return std::string(text.substr(0, Utf8Offset(text, characters)));
}

std::string Utf8Suffix(std::string_view text, size_t skipCharacters) {
  return std::string(text.substr(Utf8Offset(text, skipCharacters)));
}

bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

bool EndsWith(std::string_view text, std::string_view suffix) {
  // The size test must come first: the unsigned subtraction would wrap for a shorter text and make
  // substr throw.
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

bool IsHexColour(std::string_view text) {
  std::string colour = Trim(text);
  if (colour.size() != 7 || colour[0] != '#') return false;
  for (size_t i = 1; i < colour.size(); ++i)
    if (!std::isxdigit(static_cast<unsigned char>(colour[i]))) return false;
  return true;
}

std::string DigitsOnly(std::string_view text) {
  std::string digits;
  for (char c : text)
    if (c >= '0' && c <= '9') digits += c;
  return digits;
}

std::string WithoutTrailingSlash(std::string_view text) {
  std::string out = Trim(text);
  // One separator at most goes: "a//" becomes "a/".
  if (!out.empty() && (out.back() == '/' || out.back() == '\\')) out.pop_back();
  return out;
}

std::string NowLocal(const char* pattern) {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char buffer[64];
  // strftime returns 0 when the result does not fit the buffer, which gives an empty text.
  size_t n = std::strftime(buffer, sizeof buffer, pattern, &local);
  return std::string(buffer, n);
}

}  // namespace orvela
