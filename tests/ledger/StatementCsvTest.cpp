// Statement line, field and amount reading, and the fund keyword table.
#include <gtest/gtest.h>

#include "ledger/StatementCsv.h"

namespace orvela::statement {
namespace {

using Lines = std::vector<std::string>;

// CR LF counts as one ending, but a lone CR ends a line too: in "a\r\r\n" the first CR ends "a"
// and the CR LF after it ends an empty line. An ending at the very end of the text opens no
// further line, so "a\r\n" is one line and "" is none.
TEST(StatementCsv, LinesEndAtCrLfLfOrCr) {
  struct Case {
    std::string text;
    Lines lines;
  } cases[] = {
      {"", {}},
      {"a", {"a"}},
      {"a\r\nb\nc\rd", {"a", "b", "c", "d"}},
      {"a\r\n", {"a"}},
      {"a\n\nb", {"a", "", "b"}},
      {"a\r\r\n", {"a", ""}},
      {"\n", {""}},
  };
  for (const Case& c : cases) EXPECT_EQ(SplitLines(c.text), c.lines) << c.text;
}

// A quote opens a quoted part only as the first non-blank character of a field; later on, as in
// a"b", it is kept as text. Blanks are trimmed even from inside quotes, and an empty line still
// has one empty field.
TEST(StatementCsv, FieldsFollowTheQuoteRules) {
  struct Case {
    std::string line;
    Lines fields;
  } cases[] = {
      {"a,b,c", {"a", "b", "c"}},
      {" a , b b ,\tc ", {"a", "b b", "c"}},
      {"a,b,", {"a", "b", ""}},
      {",", {"", ""}},
      {"", {""}},
      {"\"a,b\",c", {"a,b", "c"}},
      {"\"say \"\"hi\"\"\",x", {"say \"hi\"", "x"}},
      {"\"\"", {""}},
      {"\"\"\"\"", {"\""}},
      {"  \"q,r\"  ,s", {"q,r", "s"}},
      {"\"a\"b,c", {"ab", "c"}},
      {"\"open, never closed", {"open, never closed"}},
      {"a\"b\",c", {"a\"b\"", "c"}},
      {"\" padded \",1", {"padded", "1"}},
  };
  for (const Case& c : cases) EXPECT_EQ(SplitFields(c.line), c.fields) << c.line;
}

TEST(StatementCsv, AmountsArePlainDecimalsOrZero) {
  struct Case {
    const char* text;
    double value;
  } cases[] = {
      {"1500", 1500},     {"1500.75", 1500.75}, {"0.5", 0.5},   {".5", 0.5},    {"5.", 5},
      {"+12", 12},        {"-20", -20},         {"1,500.00", 0}, {"1 500", 0},   {"", 0},
      {"KES 20", 0},      {"20KES", 0},         {"1e3", 0},      {"inf", 0},     {"nan", 0},
      {"0x10", 0},        {".", 0},             {"-", 0},        {"1.2.3", 0},   {"12,5", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(PlainAmount(c.text), c.value) << c.text;
  // 400 nines are far beyond the largest double, about 1.8e308, and must give 0, not infinity.
  EXPECT_EQ(PlainAmount(std::string(400, '9')), 0);
}

// The rule order decides, not the place in the text: "thank you tithe" is 1 although "thank" comes
// first. Case is ignored, and a text with no keyword falls to fund 2.
TEST(StatementCsv, FundKeywordsApplyInRuleOrder) {
  struct Case {
    const char* ref;
    int fund;
  } cases[] = {
      {"TITHE AND BUILDING", 1}, {"zaka", 1},         {"Harambee", 3},      {"BUILDING", 3},
      {"devt", 3},               {"DORCAS THANKS", 4}, {"caritas", 4},      {"Welfare dev", 3},
      {"thanksgiving", 5},       {"SHUKRANI", 5},      {"SUNDAY", 2},       {"", 2},
      {"MBR-0007", 2},           {"thank you tithe", 1},
  };
  for (const Case& c : cases) EXPECT_EQ(FundForAccountRef(c.ref), c.fund) << c.ref;
}

}  // namespace
}  // namespace orvela::statement
