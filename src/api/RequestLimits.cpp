/*
 * Checks the strings at the top level of a request and refuses the first that is longer than its
 * key allows, with status 413. Text nested in objects or arrays is not measured.
 */
#include "api/RequestLimits.h"

#include <fmt/format.h>

#include <string_view>

#include "base/Text.h"

namespace orvela::api {

namespace {

constexpr size_t kNameLength = 200;
constexpr size_t kNoteLength = 2000;

struct LongMember {
  std::string_view key;
  size_t limit;
};

// Keys match exactly, so both spellings of a member need a line; a key without one gets
// kNameLength.
constexpr LongMember kLongMembers[] = {
    {"notes", kNoteLength},
    {"referenceNote", kNoteLength},
    {"reference_note", kNoteLength},
    {"givingNote", kNoteLength},
    {"motto", kNoteLength},
    {"addressLine", kNoteLength},
    {"logoDataURI", 1'000'000},
    {"csvText", SIZE_MAX},
};

size_t LimitFor(std::string_view key) {
  for (const LongMember& member : kLongMembers)
    if (member.key == key) return member.limit;
  return kNameLength;
}

}  // namespace

Result CheckTextLengths(const nlohmann::json& request) {
  if (!request.is_object()) return Result::Ok();
  for (auto it = request.begin(); it != request.end(); ++it) {
    if (!it->is_string()) continue;
    size_t limit = LimitFor(it.key());
    // Held by reference, since csvText can be very large. A name of 150 two-byte letters takes 300
    // bytes, so it is counted and passes the limit of 200.
    const std::string& text = it->get_ref<const std::string&>();
    // Bytes bound characters from above, so most texts need no count.
    if (text.size() <= limit || Utf8Length(text) <= limit) continue;
    return Result::Refused(413, fmt::format("The {} field is too long: at most {} characters can be kept. Please shorten it.",
                                            it.key(), limit));
  }
  return Result::Ok();
}

}  // namespace orvela::api
