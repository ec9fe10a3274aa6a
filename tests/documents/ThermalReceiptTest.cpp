/*
 * Pins down the plain-text receipt for a 42-column printer, first through its layout helpers and
 * then as whole receipts. PadText, WrapText, CentreText, LabelValue and AmountLine are called
 * directly with texts at the edge of a line, where an off-by-one would show. The receipt tests
 * then run ThermalReceiptText on fixture records and settings, split the result with SplitCrLf and
 * compare it line by line. Widths are counted in characters, not bytes, so several cases use
 * two-byte letters.
 */
#include <gtest/gtest.h>

#include "documents/DocumentFixtures.h"
#include "base/MoneyText.h"
#include "documents/ThermalReceipt.h"

// GCC 12 misreads temporary strings joined inside braced lists as buffer overruns.
#pragma GCC diagnostic ignored "-Warray-bounds"
#pragma GCC diagnostic ignored "-Wstringop-overflow"
#pragma GCC diagnostic ignored "-Wstringop-overread"

namespace orvela {
namespace {

namespace F = receipt;
using Lines = std::vector<std::string>;

std::string Rep(char c, size_t n) { return std::string(n, c); }

// Returns the lines without their CR LF. For "a\r\nb\r\n" the loop yields "a" and "b" and start
// ends at 6, the size of the text. A last piece without CR LF is not returned but fails the check,
// and the caller still gets the lines found so far.
Lines SplitCrLf(const std::string& text) {
  Lines lines;
  size_t start = 0;
  for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(text.substr(start, end - start));
  EXPECT_EQ(start, text.size()) << "text must end with CR LF";
  return lines;
}

// Width is a number of characters: shorter text is filled with blanks on the right, longer text is
// cut, and a width of zero or less gives an empty string.
TEST(ThermalLayout, PadTextCutsOrFills) {
  EXPECT_EQ(F::PadText("abc", 5), "abc  ");
  EXPECT_EQ(F::PadText("abcdef", 3), "abc");
  EXPECT_EQ(F::PadText("x", 0), "");
  EXPECT_EQ(F::PadText("x", -2), "");
  EXPECT_EQ(F::PadText("Zo\xC3\xAB", 5), "Zo\xC3\xAB  ");   // three characters, four bytes
  EXPECT_EQ(F::PadText("\xC3\xA9\xC3\xA9\xC3\xA9", 2), "\xC3\xA9\xC3\xA9");  // never cut inside a character
}

// Runs of blanks and line breaks count as one blank, and the indent applies from the second line
// on. Words of 20 and 21 characters with a blank make exactly 42 and share a line; 20 and 22 make
// 43 and do not. A word too long for a line is cut into pieces of 42 less the indent: 90 letters
// at indent 4 give 38, 38 and 14, and "end" still fits beside the last piece.
TEST(ThermalLayout, WrapTextJoinsWordsAndCutsLongOnes) {
  const struct {
    std::string text;
    int indent;
    Lines lines;
  } cases[] = {
      {"", 0, {}},
      {"   ", 3, {}},
      {"  a  b   c ", 0, {"a b c"}},
      {Rep('x', 20) + " " + Rep('y', 21), 2, {Rep('x', 20) + " " + Rep('y', 21)}},
      {Rep('x', 20) + " " + Rep('y', 22), 2, {Rep('x', 20), "  " + Rep('y', 22)}},
      {Rep('C', 42), 0, {Rep('C', 42)}},
      {Rep('D', 84), 0, {Rep('D', 42), Rep('D', 42)}},
      {Rep('A', 50), 2, {Rep('A', 42), "  " + Rep('A', 8)}},
      {"Hi " + Rep('B', 90) + " end", 4, {"Hi", "    " + Rep('B', 38), "    " + Rep('B', 38), "    " + Rep('B', 14) + " end"}},
      {"Note: first\nsecond", 6, {"Note: first second"}},
  };
  for (const auto& c : cases) EXPECT_EQ(F::WrapText(c.text, c.indent), c.lines) << c.text;
}

TEST(ThermalLayout, AMegabyteWordIsCutIntoWholeLinesInOnePass) {
  // A pasted megabyte in a visitor's name used to take seconds per receipt.
  std::string word(1'000'000, 'A');
  // Cutting by bytes would give the same pieces up to here, so this character shows that the last
  // piece is kept whole and valid.
  word += "\xC3\xA9";  // the last character takes two bytes
  Lines lines = F::WrapText("Visitor " + word + " end", 4);
  // 1,000,001 characters in pieces of 38: 26,315 whole lines and 31 characters beside "end".
  ASSERT_EQ(lines.size(), 1u + 26'315u + 1u);
  EXPECT_EQ(lines.front(), "Visitor");
  // ASSERT stops at the first wrong line, where EXPECT could report thousands.
  for (size_t i = 1; i + 1 < lines.size(); ++i) ASSERT_EQ(lines[i], "    " + Rep('A', 38)) << i;
  EXPECT_EQ(lines.back(), "    " + Rep('A', 30) + "\xC3\xA9 end");
}

TEST(ThermalLayout, CentreTextWrapsAndCentresEachLine) {
  // The 39 spare columns halve to 19, rounded down, and no blanks are added on the right.
  EXPECT_EQ(F::CentreText("ABC"), (Lines{Rep(' ', 19) + "ABC"}));
  EXPECT_EQ(F::CentreText(""), Lines{});
  // 51 characters: the first 37 fit a line, the last word goes to a second line.
  EXPECT_EQ(F::CentreText("ST. FRANCIS OF ASSISI CATHOLIC PARISH KAHAWA SUKARI"),
            (Lines{"  ST. FRANCIS OF ASSISI CATHOLIC PARISH", Rep(' ', 14) + "KAHAWA SUKARI"}));
}

// The label is trimmed and padded or cut to 17 characters, then a colon and a blank follow, which
// leaves 23 columns for the value. Further lines of the value start under its first character.
// With an empty value the blank after the colon is dropped too.
TEST(ThermalLayout, LabelValuePutsTheValueAfterColumnNineteen) {
  EXPECT_EQ(F::LabelValue("Name", ""), Lines{"Name             :"});
  EXPECT_EQ(F::LabelValue(" A very long label exceeding ", " v "), Lines{"A very long label: v"});
  EXPECT_EQ(F::LabelValue("Received From", "Mary Wanjiru Kamau [M-0003]"),
            (Lines{"Received From    : Mary Wanjiru Kamau", Rep(' ', 19) + "[M-0003]"}));
  EXPECT_EQ(F::LabelValue("Ref", Rep('Z', 30)), (Lines{"Ref              : " + Rep('Z', 23), Rep(' ', 19) + Rep('Z', 7)}));
}

TEST(ThermalLayout, AmountLineEndsAmountsInColumnFortyTwo) {
  // A label that fits gets two leading blanks: 14 characters with them, 20 blanks and 8 for the
  // amount make 42.
  EXPECT_EQ(F::AmountLine("Zaka (Tithe)", 1000), Lines{"  Zaka (Tithe)" + Rep(' ', 20) + "1,000.00"});
  // 29 characters beside a ten-character amount: wrapped (the wrap trims), amount on the same line.
  EXPECT_EQ(F::AmountLine("Parish Development / Harambee", 150000),
            Lines{"Parish Development / Harambee   150,000.00"});
  // No room for two blanks and the amount: the amount goes to a line of its own.
  EXPECT_EQ(F::AmountLine(Rep('L', 40), 150000), (Lines{Rep('L', 40), Rep(' ', 32) + "150,000.00"}));
  // A blank label beside an amount wider than the line: an empty label line, then the amount.
  EXPECT_EQ(F::AmountLine(" ", 1e40), (Lines{"", FormatAmount(1e40)}));
  // A label over several lines keeps the amount on its last one.
  EXPECT_EQ(F::AmountLine("Sanctuary building fund for the new parish hall", 2500),
            (Lines{"Sanctuary building fund for the new parish", "    hall" + Rep(' ', 26) + "2,500.00"}));
}

TEST(ThermalReceipt, MemberReceiptPrintsEveryLineInFortyTwoColumns) {
  // The three funds printed add up to the total, 1,000 + 150,000 + 200 = 151,200, so funds without
  // an amount get no line. The words and the name run over 42 columns and show the two kinds of
  // continuation indent.
  Lines expected = {
      Rep('=', 42),
      Rep(' ', 12) + "ST. PAUL'S PARISH",
      Rep(' ', 12) + "P.O. Box 12, Nyeri",
      Rep(' ', 6) + "0722 000 111 | info@stpaul.org",
      Rep('=', 42),
      "OFFICIAL RECEIPT : RCT-2026-0007",
      "Date & Time      : 2026-03-08 10:15:42",
      "Received From    : Mary Wanjiru Kamau",
      Rep(' ', 19) + "[M-0003]",
      "Jumuiya          : St. Anne",
      "Payment Method   : M-Pesa",
      "Confirmation Code: QJK12AB34C",
      Rep('-', 42),
      "  GIVING DETAILS               AMOUNT KES ",
      Rep('-', 42),
      "  Zaka (Tithe)" + Rep(' ', 20) + "1,000.00",
      "Parish Development / Harambee   150,000.00",
      "  Shukrani" + Rep(' ', 26) + "200.00",
      Rep('-', 42),
      "  TOTAL RECEIVED (KES)" + Rep(' ', 10) + "151,200.00",
      Rep('=', 42),
      "In Words: Kenya Shillings One Hundred",
      "  Fifty-One Thousand Two Hundred Only",
      "Note: Sunday 2nd service",
      Rep('-', 42),
      "Thank you for your faithful giving. May",
      "the Lord bless the work of your hands.",
      Rep('-', 42),
      "Parish Treasurer: " + Rep('_', 24),
  };
  Lines lines = SplitCrLf(F::ThermalReceiptText(test::MemberReceipt(), test::ParishSettings()));
  EXPECT_EQ(lines, expected);
  // size() counts bytes, which equals columns here because the expected text is plain ASCII.
  for (const auto& line : lines) EXPECT_LE(line.size(), 42u) << line;
  EXPECT_EQ(expected[13].size(), 42u);
}

TEST(ThermalReceipt, CashVisitorReceiptHasNoCodeOrNoteLines) {
  ChurchSettings s = test::ParishSettings();
  // An empty title still prints the signature line, as a colon, a blank and 40 underscores. An
  // empty note prints nothing, so its two rules stand directly under each other.
  s.sign3Title = "";
  s.givingNote = "";
  Lines lines = SplitCrLf(F::ThermalReceiptText(test::VisitorCashReceipt(), s));
  Lines expected = {
      "Received From    : John Otieno [VISITOR]",
      "Jumuiya          : Visitor",
      "Payment Method   : Cash Envelope",
      Rep('-', 42),
      "  GIVING DETAILS               AMOUNT KES ",
      Rep('-', 42),
      "  Caritas" + Rep(' ', 27) + "500.00",
      Rep('-', 42),
      "  TOTAL RECEIVED (KES)" + Rep(' ', 14) + "500.00",
      Rep('=', 42),
      "In Words: Kenya Shillings Five Hundred",
      "  Only",
      Rep('-', 42),
      Rep('-', 42),
      ": " + Rep('_', 40),
  };
  // Without this check a short result would move the iterator below to before the start of the
  // vector.
  ASSERT_GE(lines.size(), expected.size());
  EXPECT_EQ(Lines(lines.end() - static_cast<long>(expected.size()), lines.end()), expected);
}

TEST(ThermalReceipt, LongSignerTitleIsCutAndMarkupIsPrintedAsTyped) {
  ChurchSettings s = test::ParishSettings();
  s.sign3Title = "Honorary Treasurer of the Parish Council";
  ReceiptRecord r = test::MemberReceipt();
  r.giverName = "<b>Ann & \"Co\"</b>";
  Lines lines = SplitCrLf(F::ThermalReceiptText(r, s));
  // The title is cut to 24 characters; with the colon and blank that makes 26, which leaves 16
  // columns to sign on.
  EXPECT_EQ(lines.back(), "Honorary Treasurer of th: " + Rep('_', 16));
  // Index 7 follows five heading lines, the receipt number and the date. The 17-character name
  // leaves no room for the member code within 23 columns, so the code wraps to the next line and
  // is absent here.
  EXPECT_EQ(lines[7], "Received From    : <b>Ann & \"Co\"</b>");
}

}  // namespace
}  // namespace orvela
