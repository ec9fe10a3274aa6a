// Choosing a report's period: a month, a calendar year, a fiscal year that starts in another
// month (and so crosses the new year), a range, and the choices that are refused with a reason.
#include <gtest/gtest.h>

#include "ledger/Period.h"

namespace orvela {
namespace {

// Each case is resolved on its own and compared by first day, last day and printed label, so a new
// kind of choice needs only a new row.
TEST(Period, ChoicesResolveToTheirFirstAndLastDays) {
  struct Case {
    const char* what;
    // Filled by position: kind, first day, last day, month, year. A kind reads only its own
    // fields, and the others stay empty or 0.
    PeriodChoice choice;
    // Month in which the fiscal year starts, 1 to 12. It matters to the fiscal kind alone: the
    // calendar year case passes 7 and still runs from January to December.
    int fiscalStart;
    const char* from;
    const char* to;
    const char* label;
  } cases[] = {
      {"a month", {"month", "", "", "2026-03", 0}, 1, "2026-03-01", "2026-03-31", "March 2026"},
      {"a leap February", {"month", "", "", "2024-02", 0}, 1, "2024-02-01", "2024-02-29", "February 2024"},
      {"February of a common year", {"month", "", "", "2025-02", 0}, 1, "2025-02-01", "2025-02-28", "February 2025"},
      {"December", {"month", "", "", " 2025-12 ", 0}, 1, "2025-12-01", "2025-12-31", "December 2025"},
      {"a calendar year", {"year", "", "", "", 2026}, 7, "2026-01-01", "2026-12-31", "Year 2026"},
      {"a fiscal year from July crosses the new year", {"fiscal", "", "", "", 2025}, 7, "2025-07-01", "2026-06-30",
       "Fiscal Year 2025/26 (July 2025 to June 2026)"},
      {"a fiscal year from March ends in February", {"fiscal", "", "", "", 2023}, 3, "2023-03-01", "2024-02-29",
       "Fiscal Year 2023/24 (March 2023 to February 2024)"},
      {"a fiscal year from January is the calendar year", {"FISCAL", "", "", "", 2026}, 1, "2026-01-01", "2026-12-31",
       "Fiscal Year 2026"},
      {"a range", {"range", "2026-03-05", "2026-04-02", "", 0}, 1, "2026-03-05", "2026-04-02",
       "5 Mar 2026 to 2 Apr 2026"},
      {"a one-day range", {"range", "2026-03-01", "2026-03-01", "", 0}, 1, "2026-03-01", "2026-03-01",
       "1 Mar 2026 to 1 Mar 2026"},
      {"no choice is every date", {"", "", "", "", 0}, 1, "", "", "All dates"},
  };
  for (const Case& c : cases) {
    auto period = ResolvePeriod(c.choice, c.fiscalStart);
    // Stops at the first refused case, because the days and label compared below mean something
    // only when the choice was accepted.
    ASSERT_TRUE(period) << c.what << ": " << period.Message();
    EXPECT_EQ(period.value.from, c.from) << c.what;
    EXPECT_EQ(period.value.to, c.to) << c.what;
    EXPECT_EQ(period.value.label, c.label) << c.what;
  }
}

TEST(Period, BadChoicesAreRefusedWithTheReason) {
  struct Case {
    const char* what;
    PeriodChoice choice;
    int fiscalStart;
    // A fragment of the refusal rather than the whole sentence, so the wording around it can
    // change without breaking the case.
    const char* says;
  } cases[] = {
      {"month 13", {"month", "", "", "2026-13", 0}, 1, "no month 13"},
      {"month 00", {"month", "", "", "2026-00", 0}, 1, "no month 00"},
      {"a month written another way", {"month", "", "", "03/2026", 0}, 1, "such as 2026-03"},
      {"an empty month", {"month", "", "", "", 0}, 1, "such as 2026-03"},
      {"year 0", {"year", "", "", "", 0}, 1, "between 1900 and 2200"},
      {"year 20266", {"year", "", "", "", 20266}, 1, "between 1900 and 2200"},
      {"a fiscal year past the last", {"fiscal", "", "", "", 2200}, 7, "between 1900 and 2200"},
      {"a fiscal start month of 13", {"fiscal", "", "", "", 2026}, 13, "must be 1 to 12"},
      {"a range that ends before it starts", {"range", "2026-03-31", "2026-03-01", "", 0}, 1, "before it starts"},
      {"31 February", {"range", "2026-02-31", "2026-03-10", "", 0}, 1, "first day"},
      {"a range without its end", {"range", "2026-03-01", "", "", 0}, 1, "last day"},
      {"a day written the other way round", {"range", "01-03-2026", "2026-03-10", "", 0}, 1, "first day"},
      {"an unknown kind", {"week", "", "", "", 0}, 1, "a date range, a month"},
  };
  // The year limits apply to the end of the period too: a fiscal year 2200 starting in July would
  // run to June 2201, past the last year allowed, and is refused although 2200 itself is within
  // the limits.
  for (const Case& c : cases) {
    auto period = ResolvePeriod(c.choice, c.fiscalStart);
    EXPECT_FALSE(period) << c.what;
    // For a range, the fragment also shows which end was blamed: 31 February as the start must
    // name the first day, and a missing end the last day.
    EXPECT_NE(period.Message().find(c.says), std::string::npos) << c.what << ": " << period.Message();
  }
}

TEST(Period, ContainsBothEndsAndNothingBeyond) {
  auto march = ResolvePeriod({"month", "", "", "2026-03", 0}, 1);
  ASSERT_TRUE(march);
  EXPECT_FALSE(march.value.Contains("2026-02-28 23:59:59"));
  EXPECT_TRUE(march.value.Contains("2026-03-01"));
  // The time of day must not count. Compared as plain text, this value sorts after "2026-03-31"
  // because it is longer, and gifts made on the last day would drop out of the report.
  EXPECT_TRUE(march.value.Contains("2026-03-31 23:59:59"));
  EXPECT_FALSE(march.value.Contains("2026-04-01 00:00:00"));
  // A period that was never set has no limits and takes in every date, which is what reports
  // without a chosen period rely on.
  EXPECT_TRUE(Period{}.Contains("1999-01-01"));
}

TEST(Period, IsoDaysAreRealCalendarDays) {
  for (const char* good : {"2024-02-29", "2026-12-31", "1900-01-01"}) EXPECT_TRUE(IsIsoDay(good)) << good;
  // The first two have the right shape but name days that do not exist: 2025 is no leap year and
  // April has 30 days. The rest fail on shape, including a real day followed by a time, so a
  // stored timestamp must be cut to its day before it is checked.
  for (const char* bad : {"2025-02-29", "2026-04-31", "2026-1-01", "2026/01/01", "", "2026-01-01 10:00", "abcd-ef-gh"})
    EXPECT_FALSE(IsIsoDay(bad)) << bad;
}

}  // namespace
}  // namespace orvela
