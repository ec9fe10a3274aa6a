/*
 * Pins the fundraising progress figures and the dashboard badges at the exact points where they
 * change. Raised and target amounts go through GoalPercentage, whose result is passed on to
 * StageTitle. Dashboard figures and the church's settings go to Badges, which is checked for its
 * unlocked flags, its wording and its JSON layout. The functions are called directly, with no
 * server and no open ledger.
 */
#include "api/Gamification.h"

#include <gtest/gtest.h>

#include "ledger/OrvelaDB.h"

namespace orvela {
namespace {

TEST(Gamification, GoalPercentageAndStageTitles) {
  struct Case {
    double raised, target, pct;
    const char* stage;
  };
  // The percentage is capped at 100 (150,000 of 100,000 gives 100) and is 0 when the target is
  // zero or negative, which avoids dividing by zero. Stages start exactly at 25, 50, 75 and 100,
  // with no rounding up: 99.99999 is still "Nearing Goal".
  const Case cases[] = {
      {0, 100000, 0, "Getting Started"},
      {24999, 100000, 24.999, "Getting Started"},
      {25000, 100000, 25, "Growing Steadily"},
      {50000, 100000, 50, "Halfway Reached"},
      {75000, 100000, 75, "Nearing Goal"},
      {99999.99, 100000, 99.99999, "Nearing Goal"},
      {100000, 100000, 100, "Project Goal Reached!"},
      {150000, 100000, 100, "Project Goal Reached!"},
      {5000, 0, 0, "Getting Started"},
      {5000, -10, 0, "Getting Started"},
  };
  for (const Case& c : cases) {
    double pct = api::GoalPercentage(c.raised, c.target);
    EXPECT_NEAR(pct, c.pct, 1e-9) << c.raised;
    EXPECT_EQ(api::StageTitle(pct), c.stage) << c.raised;
  }
}

TEST(Gamification, BadgeThresholdsAreInclusive) {
  ChurchSettings s;
  // The preset supplies the words expected below, such as Parish, Zaka and jumuiyas.
  OrvelaDB::ApplyPreset("catholic", s);
  struct Case {
    const char* what;
    DashboardFigures f;
    std::vector<bool> unlocked;  // shield, builder50k, tithe20k, zerosusp, community
  };
  DashboardFigures none;
  DashboardFigures atThresholds;
  atThresholds.harambee = 50000;
  atThresholds.tithe = 20000;
  atThresholds.receiptCount = 4;
  atThresholds.memberCount = 5;
  DashboardFigures justBelow;
  justBelow.harambee = 49999.99;
  justBelow.tithe = 19999.99;
  justBelow.receiptCount = 3;
  justBelow.memberCount = 4;
  // Differs from atThresholds in one field, so the fourth badge alone may change.
  DashboardFigures openSuspense = atThresholds;
  openSuspense.openSuspense = 1;
  const Case cases[] = {
      {"nothing yet", none, {true, false, false, false, false}},
      {"exactly at each threshold", atThresholds, {true, true, true, true, true}},
      {"just below each threshold", justBelow, {true, false, false, false, false}},
      {"one open suspense row", openSuspense, {true, true, true, false, true}},
  };
  for (const Case& c : cases) {
    nlohmann::ordered_json badges = api::Badges(c.f, s);
    ASSERT_EQ(badges.size(), 5u);
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(badges[i]["unlocked"].get<bool>(), c.unlocked[i]) << c.what << " " << i;
  }
  nlohmann::ordered_json badges = api::Badges(none, s);
  EXPECT_EQ(badges[1]["title"], "KES 50,000 Parish Development");
  EXPECT_EQ(badges[2]["desc"], "Surpassed KES 20,000 in Zaka (Tithe)");
  EXPECT_EQ(badges[4]["desc"], "5 or more active members registered in jumuiyas");
  // ordered_json keeps keys in insertion order, so this comparison fixes the key order as well as
  // the values.
  EXPECT_EQ(badges[0].dump(), R"({"id":"shield","icon":"shield","title":"Duplicate Protection On",)"
                              R"("desc":"Every M-Pesa code is checked so it cannot be recorded twice",)"
                              R"("unlocked":true,"color":"#0284c7"})");
}

}  // namespace
}  // namespace orvela
