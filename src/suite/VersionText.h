// Version numbers as the maker's service names them ("1.3.0", "v1.10.2", "1.3.0-beta.2"): how two
// compare, and whether a text from outside is a version at all before it becomes part of a file name.
#pragma once
#include <string_view>

namespace orvela::suite {

// 1 when a is newer than b, -1 when older, 0 when equal. Both are trimmed and lose one leading
// "v"; the first three dot-separated parts compare as integers (missing or not a number: 0).
int CompareVersions(std::string_view a, std::string_view b);

// True for digits and dots (starting and ending with a digit, e.g. "1.3.0"), optionally preceded by
// one "v" and followed by a suffix of letters, digits, dots and dashes that starts with a letter or
// a dash ("-beta.2"); at most 40 characters. No path separator or other character can get through.
bool IsVersionText(std::string_view text);

}  // namespace orvela::suite
