#include <gtest/gtest.h>

#include "base/Codec.h"
#include "messaging/MessageText.h"

namespace orvela::messaging {
namespace {

TEST(MessageText, FormatKenyanPhoneCoversEveryWritingOfANumber) {
  struct Row {
    const char* typed;
    const char* expected;
  } rows[] = {
      {"0712 345 678", "+254712345678"},      // ten digits with the leading 0
      {"254712345678", "+254712345678"},      // twelve digits with the country code
      {"+254 712-345-678", "+254712345678"},  // punctuation dropped
      {" 712345678", "+254712345678"},        // nine digits starting 7
      {"110345678", "+254110345678"},         // nine digits starting 1
      {"abc", ""},                            // no digits at all
      {"", ""},
      {"612345678", "+612345678"},            // nine digits not starting 7 or 1
      {"+1 (415) 555-0100", "+14155550100"},  // another country
      {"0712345", "+0712345"},                // too short for any Kenyan form
  };
  for (const Row& row : rows) EXPECT_EQ(FormatKenyanPhone(row.typed), row.expected) << row.typed;
}

TEST(MessageText, UrlEncodeKeepsOnlyUnreservedBytes) {
  EXPECT_EQ(UrlEncode("AZaz09-._~"), "AZaz09-._~");
  EXPECT_EQ(UrlEncode("Tithe & offering: 50/= \"ok\"\n"), "Tithe%20%26%20offering%3A%2050%2F%3D%20%22ok%22%0A");
  EXPECT_EQ(UrlEncode("+254,07"), "%2B254%2C07");
  EXPECT_EQ(UrlEncode("\xE2\x80\x94"), "%E2%80%94");  // an em dash, byte by byte
}

TEST(MessageText, XmlEscapeEscapesAmpersandFirst) {
  EXPECT_EQ(XmlEscape(R"(Tom & Jerry's <b>"x"</b>)"), "Tom &amp; Jerry&apos;s &lt;b&gt;&quot;x&quot;&lt;/b&gt;");
  EXPECT_EQ(XmlEscape("&amp;"), "&amp;amp;");
}

TEST(MessageText, Base64AndJsonEscape) {
  EXPECT_EQ(Base64Encode("AC123:secret"), "QUMxMjM6c2VjcmV0");
  EXPECT_EQ(Base64Encode("api:k"), "YXBpOms=");
  EXPECT_EQ(Base64Encode("ab"), "YWI=");
  EXPECT_EQ(Base64Encode(""), "");
  EXPECT_EQ(JsonEscape("say \"amen\"\nnow\\"), R"(say \"amen\"\nnow\\)");
}

}  // namespace
}  // namespace orvela::messaging
