// Byte codecs the backup archive relies on: lower-case hexadecimal, standard Base64 (RFC 4648 with
// "=" padding, no line breaks) and SHA-256. Byte strings travel as std::string.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace orvela::backup {

std::string HexLower(std::string_view bytes);
// Digits 0-9, a-f, A-F in pairs; nullopt on an odd length or any other character.
std::optional<std::string> HexDecode(std::string_view text);

std::string Base64Encode(std::string_view bytes);
// Characters outside the Base64 alphabet (line breaks, blanks, padding) are skipped; an empty text
// gives no bytes; nullopt when the alphabet characters cannot form whole bytes.
std::optional<std::string> Base64Decode(std::string_view text);

// The 32-byte SHA-256 digest, and the same as 64 lower-case hexadecimal digits.
std::string Sha256(std::string_view bytes);
std::string Sha256Hex(std::string_view bytes);

}  // namespace orvela::backup
