/*
 * Pins the exact text that the money and phone helpers produce, and the amounts that the text
 * parser accepts or refuses. Each test walks a table of input and expected output, naming the
 * failing input in its message. One test also switches the process-wide C++ and C locales, so it
 * must put both back before the next test runs.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <locale>

#include "base/MoneyText.h"

namespace orvela {
namespace {

struct AmountCase {
  double amount;
  const char* text;
};

TEST(MoneyText, AmountInWordsReadsTheRoundedShillingsAndCents) {
  // Rounding to cents comes before the split into words: 12.996 becomes 13.00 and carries into the
  // shillings, leaving no cents part. A negative amount of this size reads as zero. In
  // 1,999,999,999 the count of millions is 1999, read as "Nineteen Hundred Ninety-Nine", so there
  // is no separate word for thousands of millions.
  const AmountCase cases[] = {
      {0, "Kenya Shillings Zero Only"},
      {0.50, "Kenya Shillings Zero and 50/100 Only"},
      {115, "Kenya Shillings One Hundred Fifteen Only"},
      {2500.05, "Kenya Shillings Two Thousand Five Hundred and 5/100 Only"},
      {1001001, "Kenya Shillings One Million One Thousand One Only"},
      {40000, "Kenya Shillings Forty Thousand Only"},
      {1000000, "Kenya Shillings One Million Only"},
      {1000100, "Kenya Shillings One Million One Hundred Only"},
      {19, "Kenya Shillings Nineteen Only"},
      {20, "Kenya Shillings Twenty Only"},
      {21, "Kenya Shillings Twenty-One Only"},
      {90, "Kenya Shillings Ninety Only"},
      {99, "Kenya Shillings Ninety-Nine Only"},
      {100, "Kenya Shillings One Hundred Only"},
      {101, "Kenya Shillings One Hundred One Only"},
      {-250.75, "Kenya Shillings Zero Only"},
      {12.996, "Kenya Shillings Thirteen Only"},
      {12.99999, "Kenya Shillings Thirteen Only"},
      {999999.999, "Kenya Shillings One Million Only"},
      {0.1 + 0.2 + 0.3 + 0.4, "Kenya Shillings One Only"},
      {3.01, "Kenya Shillings Three and 1/100 Only"},
      {1999999999, "Kenya Shillings Nineteen Hundred Ninety-Nine Million Nine Hundred Ninety-Nine Thousand "
                    "Nine Hundred Ninety-Nine Only"},
      {1000000000, "Kenya Shillings Ten Hundred Million Only"},
  };
  for (const auto& c : cases) EXPECT_EQ(AmountInWords(c.amount), c.text) << c.amount;
}

TEST(MoneyText, AmountsOfTwoThousandMillionAndMoreStayInsideTheWordTables) {
  // From 2000 millions on, the count of millions is itself put into words: 2,500,000,000,123 has
  // 2,500,000 millions, hence "Two Million Five Hundred Thousand Million". At 1e18 the text falls
  // back to grouped digits, and there a negative amount keeps its sign instead of reading as zero.
  const AmountCase cases[] = {
      {2000000000.0, "Kenya Shillings Two Thousand Million Only"},
      {2500000000123.0, "Kenya Shillings Two Million Five Hundred Thousand Million One Hundred Twenty-Three Only"},
      {1e18, "Kenya Shillings 1,000,000,000,000,000,000.00 Only"},
      {-2.5e18, "Kenya Shillings -2,500,000,000,000,000,000.00 Only"},
  };
  for (const auto& c : cases) EXPECT_EQ(AmountInWords(c.amount), c.text) << c.amount;
  // NaN compares false with every bound, so it needs its own case to show that it reaches the text
  // as "nan" and not as a table index.
  EXPECT_EQ(AmountInWords(std::nan("")), "Kenya Shillings nan Only");
}

TEST(MoneyText, HundredsInWordsCoversItsRangeAndRefusesTheRest) {
  // The words cover 1 to 1999. Zero and anything outside that range give an empty text, so a
  // caller has to supply its own word for zero.
  const struct {
    int32_t n;
    const char* text;
  } cases[] = {{0, ""},          {1, "One"},        {13, "Thirteen"},   {40, "Forty"},
               {45, "Forty-Five"}, {300, "Three Hundred"}, {999, "Nine Hundred Ninety-Nine"},
               {1999, "Nineteen Hundred Ninety-Nine"}, {2000, ""}, {-5, ""}, {INT32_MAX, ""}};
  for (const auto& c : cases) EXPECT_EQ(HundredsInWords(c.n), c.text) << c.n;
}

TEST(MoneyText, FormatKesGroupsThousandsWithTwoDecimals) {
  // The sign follows the rounded value: -0.001 rounds to zero and prints without a minus. Grouping
  // also follows rounding, so 999.999 gains a comma as 1,000.00.
  const AmountCase cases[] = {
      {1234.5, "KES 1,234.50"},     {0, "KES 0.00"},
      {999.999, "KES 1,000.00"},    {-1234567.891, "KES -1,234,567.89"},
      {-0.001, "KES 0.00"},         {100000, "KES 100,000.00"},
      {12.3, "KES 12.30"},          {1000000000, "KES 1,000,000,000.00"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatKes(c.amount), c.text) << c.amount;
  EXPECT_EQ(FormatAmount(7654321.5), "7,654,321.50");
}

// A process that has switched to a decimal-comma locale still writes the money text the same way.
TEST(MoneyText, TextDoesNotFollowTheProcessLocale) {
  // Swaps the two separators and groups by three digits, so a stream that picks up the global
  // locale would write 1.234.567,50.
  struct CommaNumbers : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    std::string do_grouping() const override { return "\3"; }
  };
  // The new locale owns the facet and deletes it with its last reference, so there is no delete
  // here. This locale has no name, so the C locale is switched separately below.
  std::locale previous = std::locale::global(std::locale(std::locale::classic(), new CommaNumbers));
  // Copied into a string because a later setlocale call may overwrite the buffer that the returned
  // pointer refers to.
  std::string previousC = std::setlocale(LC_ALL, nullptr);
  bool german = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
  std::string kes = FormatKes(1234567.5);
  std::string words = AmountInWords(2500.05);
  // Both locales are restored before the checks, so a failed check cannot leave later tests
  // running with comma decimals.
  std::setlocale(LC_ALL, previousC.c_str());
  std::locale::global(previous);
  EXPECT_EQ(kes, "KES 1,234,567.50");
  EXPECT_EQ(words, "Kenya Shillings Two Thousand Five Hundred and 5/100 Only");
  // The skip comes last, so the C++ locale is still put to the test on a machine without the
  // German one.
  if (!german) GTEST_SKIP() << "de_DE.UTF-8 is not generated here (scripts/setup.sh makes it)";
}

TEST(MoneyText, NormalizePhoneKeepsDigitsAndRewritesKenyanForms) {
  // Punctuation is dropped before the length is judged: "(0)712345678" becomes ten digits with a
  // leading 0, which 254 replaces. Nine digits starting with 7 or 1 get 254 in front. Other shapes
  // keep their digits unchanged, such as 812345678, or 071234567, which is one digit short.
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"0712 345 678", "254712345678"},  {"0112-345-678", "254112345678"}, {"712345678", "254712345678"},
      {"112345678", "254112345678"},     {"812345678", "812345678"},       {"00712345678", "00712345678"},
      {"+254 712 345 678", "254712345678"}, {"254712345678", "254712345678"}, {"(0)712345678", "254712345678"},
      {"12345", "12345"},                {"no phone", ""},                 {"", ""},
      {"071234567", "071234567"},
  };
  for (const auto& c : cases) EXPECT_EQ(NormalizePhone(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace orvela

namespace orvela {
namespace {

// Amount text is read strictly: a typing slip is refused, never read as another amount.
TEST(MoneyText, ParseAmountTextAcceptsOnlyPlainOrThousandsGroupedAmounts) {
  const struct {
    const char* text;
    double value;
  } accepted[] = {
      {"1500", 1500},       {"1500.5", 1500.5},     {"0.75", 0.75},     {"1,500", 1500},
      {"1,500.00", 1500},   {"12,345,678.9", 12345678.9}, {" 250 ", 250}, {"0", 0},
      {"999,999", 999999},  {"100,000,000", 100000000},
  };
  for (const auto& c : accepted) {
    std::optional<double> read = ParseAmountText(c.text);
    // Stops the test on a refusal, because the next line dereferences the optional.
    ASSERT_TRUE(read.has_value()) << c.text;
    EXPECT_EQ(*read, c.value) << c.text;
  }
  // Commas must split the whole part into groups of exactly three after the first, so "1,00,000"
  // and "1,5000" fail. A point needs digits on both sides and at most two after it. Signs,
  // exponents, hex and inner spaces are refused, although outer spaces are allowed above.
  const char* refused[] = {"1,5",  "1,00,000", "1.505", "1e3",   "-5",    "",      "KES 5", ",500", "1500,",
                           "1,500,0", ".5", "5.",   "1 500", "0x10", "inf",  "nan",   "1,5000", "12,34,567.00"};
  for (const char* text : refused) EXPECT_FALSE(ParseAmountText(text).has_value()) << text;
  // 400 nines are well-formed digits but exceed the largest double, about 1.8e308, so the parser
  // must refuse them and not return infinity.
  EXPECT_FALSE(ParseAmountText(std::string(400, '9')).has_value());
}

}  // namespace
}  // namespace orvela
