/*
 * Tests the builders shared by receipts and reports: HTML escaping, brand colour, logo or crest,
 * round seal and barcode. Each test feeds plain settings or text to a builder and checks the
 * returned string. The seal's lettering is read back through Elements, which turns the SVG into
 * angles and characters, so the layout can be checked as numbers. One test changes the process
 * locale and restores it before checking, so that nothing after it runs with decimal commas.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <locale>
#include <regex>

#include "base/Codec.h"
#include "documents/ReceiptGraphics.h"

namespace orvela {
namespace {

namespace F = receipt;

ChurchSettings Named(const std::string& name) {
  ChurchSettings s;
  s.churchName = name;
  s.brandColor = "#7c2d12";
  return s;
}

// The (angle, character) pairs of the seal's rim or bottom elements, in order.
std::vector<std::pair<std::string, std::string>> Elements(const std::string& svg, const std::string& y) {
  // y picks the ring: 26.2 is the church name on the rim, 130.2 the line at the bottom. The stars
  // sit at y 27 and are not collected.
  std::vector<std::pair<std::string, std::string>> out;
  std::regex element("<text x=\"75\" y=\"" + y + "\" text-anchor=\"middle\"(?: font-size=\"7.4\")? transform=\"rotate\\(([-0-9.]+) 75 75\\)\">([^<]*)</text>");
  for (std::sregex_iterator it(svg.begin(), svg.end(), element), end; it != end; ++it)
    out.emplace_back((*it)[1].str(), (*it)[2].str());
  return out;
}

TEST(ReceiptGraphics, EscapeHtmlReplacesEachSpecialCharacterOnce) {
  // Text that looks escaped already gets no special treatment, so callers must escape once only.
  // The apostrophe stays, so a result fits an attribute in double quotes but not one in single
  // quotes.
  const std::pair<const char*, const char*> cases[] = {
      {"a&b", "a&amp;b"},
      {"<p class=\"x\">", "&lt;p class=&quot;x&quot;&gt;"},
      {"&lt;", "&amp;lt;"},
      {"it's", "it's"},
      {"", ""},
      {"Zo\xC3\xAB & Co", "Zo\xC3\xAB &amp; Co"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(EscapeHtml(in), out) << in;
}

TEST(ReceiptGraphics, BrandColourIsATrimmedColourOrTheDefault) {
  ChurchSettings s;
  // Blanks alone count as unset, while blanks around a real colour are dropped.
  s.brandColor = "   ";
  EXPECT_EQ(F::BrandColor(s), "#1e3a8a");
  s.brandColor = " #0f766e ";
  EXPECT_EQ(F::BrandColor(s), "#0f766e");
  // Anything but a colour never reaches a style attribute.
  s.brandColor = "red\" onload=\"x";
  EXPECT_EQ(F::BrandColor(s), "#1e3a8a");
  // Starts with a colour word, yet is refused: the whole value must be a colour, not just its
  // beginning.
  s.brandColor = "red;background:url(//x)";
  EXPECT_EQ(F::BrandColor(s), "#1e3a8a");
}

TEST(ReceiptGraphics, LogoIsTheStoredImageOrTheCrest) {
  ChurchSettings s;
  s.logoDataUri = "data:image/png;base64,iVBORw0KGgo+/=";
  EXPECT_EQ(F::LogoHtml(s, 68),
            "<img src=\"data:image/png;base64,iVBORw0KGgo+/=\" alt=\"Church Logo\" "
            "style=\"width:68px;height:68px;object-fit:contain;border-radius:10px;display:block\">");
  s.logoDataUri = "x\" onerror=\"alert(1)";
  EXPECT_EQ(F::LogoHtml(s, 64).find("\" onerror"), std::string::npos);

  // A logo of blanks counts as missing and brings the drawn crest, here in the default colour
  // since brandColor is empty.
  s.logoDataUri = "  ";
  s.brandColor = "";
  std::string crest = F::LogoHtml(s, 64);
  EXPECT_EQ(crest.rfind("<svg width=\"64\" height=\"64\" viewBox=\"0 0 72 72\" style=\"display:block\" "
                        "xmlns=\"http://www.w3.org/2000/svg\">", 0), 0u);
  EXPECT_NE(crest.find("<linearGradient id=\"crestG\" x1=\"0\" y1=\"0\" x2=\"1\" y2=\"1\"><stop offset=\"0%\" "
                       "stop-color=\"#1e3a8a\"/><stop offset=\"100%\" stop-color=\"#0f766e\"/></linearGradient>"),
            std::string::npos);
  EXPECT_NE(crest.find("d=\"M36 4 L64 14 V34 C64 51 51 63 36 68 C21 63 8 51 8 34 V14 Z\" fill=\"url(#crestG)\""),
            std::string::npos);
  EXPECT_NE(crest.find("<rect x=\"33.5\" y=\"17\" width=\"5\" height=\"34\" rx=\"1.5\" fill=\"#ffffff\"/>"
                       "<rect x=\"23\" y=\"26\" width=\"26\" height=\"5\" rx=\"1.5\" fill=\"#ffffff\"/>"),
            std::string::npos);
}

TEST(ReceiptGraphics, SealRimCentresTheChurchNameOnTheTop) {
  using Pairs = std::vector<std::pair<std::string, std::string>>;
  // Character i of n stands at (i - (n - 1) / 2) * 7.2 degrees, after the name is trimmed and put
  // in capitals. For "a b" that gives -7.20 and 7.20: the blank draws nothing but keeps its step.
  EXPECT_EQ(Elements(F::SealSvg(Named("x"), ""), "26.2"), (Pairs{{"0.00", "X"}}));
  EXPECT_EQ(Elements(F::SealSvg(Named(" a b "), ""), "26.2"), (Pairs{{"-7.20", "A"}, {"7.20", "B"}}));
  // The ampersand takes one step. Escaping the name before placing it would spread the five
  // characters of &amp; along the rim.
  EXPECT_EQ(Elements(F::SealSvg(Named("A&B"), ""), "26.2"),
            (Pairs{{"-7.20", "A"}, {"0.00", "&amp;"}, {"7.20", "B"}}));

  // 28 characters keep the full 7.2 degree step; 29 are squeezed to span exactly 196 degrees.
  auto rim28 = Elements(F::SealSvg(Named(std::string(28, 'M')), ""), "26.2");
  ASSERT_EQ(rim28.size(), 28u);
  // 27 gaps of 7.2 make 194.4 degrees, half on each side. 28 gaps would need 201.6, so the step
  // becomes 196 / 28 = 7.00 and the second character stands at -91.00.
  EXPECT_EQ(rim28.front().first, "-97.20");
  EXPECT_EQ(rim28.back().first, "97.20");
  auto rim29 = Elements(F::SealSvg(Named(std::string(29, 'M')), ""), "26.2");
  ASSERT_EQ(rim29.size(), 29u);
  EXPECT_EQ(rim29.front().first, "-98.00");
  EXPECT_EQ(rim29[1].first, "-91.00");
  EXPECT_EQ(rim29.back().first, "98.00");

  // 40 characters: the first 34 are kept, and the blank that ended the cut is trimmed away.
  auto rim = Elements(F::SealSvg(Named("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456 789ABC"), ""), "26.2");
  // Had the blank stayed as the 34th character, it would hold the last place and the 6 would stop
  // at about 92.06 instead of 98.00.
  ASSERT_EQ(rim.size(), 33u);
  EXPECT_EQ(rim.front(), (std::pair<std::string, std::string>{"-98.00", "A"}));
  EXPECT_EQ(rim.back(), (std::pair<std::string, std::string>{"98.00", "6"}));
}

TEST(ReceiptGraphics, SealBottomReadsTreasuryAndTheDate) {
  auto bottom = Elements(F::SealSvg(Named("X"), " 2026-03-08 10:15:42"), "130.2");
  ASSERT_EQ(bottom.size(), 19u);  // 21 characters, two blanks
  // Angles fall from left to right, because a positive turn moves a point below the centre to the
  // left. 20 steps of 5.8 make 116, and half of that is the 58.00 of the T.
  EXPECT_EQ(bottom[0], (std::pair<std::string, std::string>{"58.00", "T"}));
  EXPECT_EQ(bottom[8], (std::pair<std::string, std::string>{"5.80", "&#8226;"}));
  EXPECT_EQ(bottom[9], (std::pair<std::string, std::string>{"-5.80", "2"}));
  EXPECT_EQ(bottom[18], (std::pair<std::string, std::string>{"-58.00", "8"}));

  auto empty = Elements(F::SealSvg(Named("X"), ""), "130.2");
  // Without a date 11 characters remain, the last a blank that still counts in the centring: 10 *
  // 5.8 / 2 = 29.00. The bullet, at index 9, stands at 29 - 52.2 = -23.20.
  ASSERT_EQ(empty.size(), 9u);
  EXPECT_EQ(empty.front().first, "29.00");
  EXPECT_EQ(empty.back(), (std::pair<std::string, std::string>{"-23.20", "&#8226;"}));

  auto shortDate = Elements(F::SealSvg(Named("X"), "2026"), "130.2");
  ASSERT_EQ(shortDate.size(), 13u);
  EXPECT_EQ(shortDate.back().second, "6");
}

TEST(ReceiptGraphics, SealFrameStarsAndColour) {
  ChurchSettings s = Named("X");
  s.brandColor = " ";
  std::string svg = F::SealSvg(s, "2026-01-01");
  EXPECT_EQ(svg.rfind("<svg width=\"146\" height=\"146\" viewBox=\"0 0 150 150\" style=\"display:block;opacity:0.88\" "
                      "xmlns=\"http://www.w3.org/2000/svg\"><g transform=\"rotate(-8 75 75)\">"
                      "<circle cx=\"75\" cy=\"75\" r=\"68\" fill=\"none\" stroke=\"#1e3a8a\" stroke-width=\"3\"/>", 0),
            0u);
  // The stars at 112 degrees stand clear of the church name, which reaches 98 at most.
  for (const char* piece :
       {"<circle cx=\"75\" cy=\"75\" r=\"63\" fill=\"none\" stroke=\"#1e3a8a\" stroke-width=\"1\" stroke-dasharray=\"3,2\"/>",
        "<circle cx=\"75\" cy=\"75\" r=\"40\" fill=\"none\" stroke=\"#1e3a8a\" stroke-width=\"1.6\"/>",
        "<g font-family=\"sans-serif\" font-size=\"7.8\" font-weight=\"800\" fill=\"#1e3a8a\"><text",
        "<text x=\"75\" y=\"27\" text-anchor=\"middle\" font-size=\"8.5\" transform=\"rotate(-112 75 75)\">&#9733;</text>",
        "<text x=\"75\" y=\"27\" text-anchor=\"middle\" font-size=\"8.5\" transform=\"rotate(112 75 75)\">&#9733;</text></g>",
        "<line x1=\"45\" y1=\"63\" x2=\"105\" y2=\"63\" stroke=\"#1e3a8a\" stroke-width=\"0.9\" stroke-opacity=\"0.5\"/>",
        ">OFFICIAL</text>", ">RECEIVED</text>",
        "<line x1=\"45\" y1=\"91\" x2=\"105\" y2=\"91\" stroke=\"#1e3a8a\" stroke-width=\"0.9\" "
        "stroke-opacity=\"0.5\"/></g></svg>"})
    EXPECT_NE(svg.find(piece), std::string::npos) << piece;
}

// A process switched to a decimal-comma locale still writes "rotate(-7.20 75 75)".
TEST(ReceiptGraphics, SealAnglesIgnoreTheProcessLocale) {
  // Supplies a decimal comma even where no German locale is installed; in that case the setlocale
  // call below changes nothing.
  struct CommaNumbers : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
  };
  // The locale object takes over the facet and deletes it, so the new needs no delete.
  std::locale previous = std::locale::global(std::locale(std::locale::classic(), new CommaNumbers));
  // A later setlocale call may overwrite the returned string, so the name is copied.
  std::string previousC = std::setlocale(LC_ALL, nullptr);
  std::setlocale(LC_ALL, "de_DE.UTF-8");
  std::string svg = F::SealSvg(Named("ABC"), "2026-01-01");
  std::setlocale(LC_ALL, previousC.c_str());
  std::locale::global(previous);
  EXPECT_NE(svg.find("rotate(-7.20 75 75)\">A<"), std::string::npos);
  EXPECT_EQ(svg.find(','), svg.find("3,2") + 1);  // the dash pattern holds the only comma
}

TEST(ReceiptGraphics, BarcodeDrawsTwoBarsPerByte) {
  const char* ns = " xmlns=\"http://www.w3.org/2000/svg\">";
  EXPECT_EQ(F::BarcodeSvg(""),
            std::string("<svg width=\"8\" height=\"30\" viewBox=\"0 0 8 30\" style=\"display:block\"") + ns + "</svg>");
  // 'A' = 65: 65 mod 3 = 2 -> width 3; bit 4 clear -> width 1. 'E' = 69: width 1, then 2.
  EXPECT_EQ(F::BarcodeSvg("AE"),
            std::string("<svg width=\"23\" height=\"30\" viewBox=\"0 0 23 30\" style=\"display:block\"") + ns +
                "<rect x=\"4\" y=\"2\" width=\"3\" height=\"26\" fill=\"#0f172a\"/>"
                "<rect x=\"9\" y=\"2\" width=\"1\" height=\"26\" fill=\"#0f172a\"/>"
                "<rect x=\"12\" y=\"2\" width=\"1\" height=\"26\" fill=\"#0f172a\"/>"
                "<rect x=\"15\" y=\"2\" width=\"2\" height=\"26\" fill=\"#0f172a\"/></svg>");
}

}  // namespace
}  // namespace orvela
