#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "base/Json.h"

namespace orvela {
namespace {

// Every reply body goes through DumpJson: it must give the very bytes the JSON library's compact
// dump (invalid UTF-8 replaced) gives, whatever the strings hold.
template <class Json>
std::string LibraryText(const Json& document) {
  return document.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

template <class Json>
std::vector<Json> Documents() {
  std::string everyAsciiByte;
  for (int c = 0; c < 0x80; ++c) everyAsciiByte += static_cast<char>(c);
  return {
      Json::object(),
      Json::array(),
      Json(nullptr),
      Json("plain"),
      Json(everyAsciiByte),
      Json("caf\xC3\xA9 \xF0\x9F\x99\x8F KES"),         // valid UTF-8, written as it is
      Json("bad \xFF byte and cut \xE2\x82"),            // invalid UTF-8, replaced
      // Longer texts are read sixteen bytes at a time: escapes on either side of a block's edge,
      // and a byte above ASCII past the first blocks.
      Json(std::string(15, 'x') + "\"\"" + std::string(14, 'y') + "\\\t" + std::string(20, 'z')),
      Json(std::string(40, 'a') + "\"\n" + std::string(15, 'b') + "caf\xC3\xA9 and \xFF"),
      Json::parse(R"({"b":1,"a":[true,false,null,-7,0.1,1e300,"x"],"e":{},"f":[]})"),
      Json::parse(R"({"html":"<p class=\"r\">A\\B</p>\r\n\t","nested":{"list":[{"k":"v"},[[]]]}})"),
      Json{{"key \"quoted\"\n", 1}, {"ke\xC3\xBF", "v"}, {std::string("nul\0key", 7), std::string("a\0b", 3)}},
      Json{{"nan", std::numeric_limits<double>::quiet_NaN()}, {"big", 18446744073709551615ull}, {"neg", -1.5}},
  };
}

template <class Json>
void ExpectSameTextAsTheLibrary() {
  for (const Json& document : Documents<Json>()) {
    std::string expected = LibraryText(document);
    SCOPED_TRACE(expected);
    EXPECT_EQ(DumpJson(document), expected);
  }
}

TEST(DumpJson, WritesTheLibrarysBytesForOrderedDocuments) { ExpectSameTextAsTheLibrary<nlohmann::ordered_json>(); }

TEST(DumpJson, WritesTheLibrarysBytesForPlainDocuments) { ExpectSameTextAsTheLibrary<nlohmann::json>(); }

}  // namespace
}  // namespace orvela
