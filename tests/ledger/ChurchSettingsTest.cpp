/*
 * Covers the wording presets and the saving of church settings. ApplyPreset changes a
 * ChurchSettings value in memory and needs no database, so its tests use plain structs. The save
 * tests open a new database in a temporary folder, change the loaded settings, save them and load
 * them again. A refused save is followed by a load, which shows that the stored values did not
 * change.
 */
#include <gtest/gtest.h>

#include "ledger/OrvelaDB.h"
#include "support/TempDir.h"

namespace orvela {
namespace {

TEST(ChurchSettings, PresetsChooseTheirWordsByTrimmedLowerCaseKey) {
  struct Case {
    const char* input;
    const char* storedKey;
    const char* groupSingular;
    const char* fund1;
    const char* sign1;
  };
  // The key is stored trimmed and in lower case even when no preset matches it: "Anglican" is kept
  // as "anglican" but gets the same general words as an empty key.
  const Case cases[] = {
      {"  Catholic ", "catholic", "Jumuiya", "Zaka (Tithe)", "Parish Priest"},
      {"PCEA", "pcea", "District", "Tithe", "Parish Minister"},
      {"ack", "ack", "Zone", "Tithe", "Vicar"},
      {"\tPentecostal\n", "pentecostal", "Homecell", "Tithe", "Senior Pastor"},
      {"SDA", "sda", "Sabbath Class", "Tithe", "Church Pastor"},
      {"Anglican", "anglican", "Fellowship", "Tithe", "Pastor in Charge"},
      {"", "", "Fellowship", "Tithe", "Pastor in Charge"},
      {"general", "general", "Fellowship", "Tithe", "Pastor in Charge"},
  };
  for (const Case& c : cases) {
    // A new struct for each case keeps words from the previous preset from hiding one that was not
    // set.
    ChurchSettings s;
    OrvelaDB::ApplyPreset(c.input, s);
    EXPECT_EQ(s.denomination, c.storedKey) << c.input;
    EXPECT_EQ(s.groupSingular, c.groupSingular) << c.input;
    EXPECT_EQ(s.fund1Label, c.fund1) << c.input;
    EXPECT_EQ(s.sign1Title, c.sign1) << c.input;
  }
  ChurchSettings catholic;
  OrvelaDB::ApplyPreset("catholic", catholic);
  EXPECT_EQ(catholic.groupPlural, "Jumuiyas");
  EXPECT_EQ(catholic.projectTerm, "Parish Development");
  EXPECT_EQ(catholic.fund2Label, "Sadaka (Sunday Offering)");
  EXPECT_EQ(catholic.fund3Label, "Parish Development / Harambee");
  EXPECT_EQ(catholic.fund4Label, "Caritas / Needy");
  EXPECT_EQ(catholic.fund5Label, "Shukrani (Thanksgiving)");
  EXPECT_EQ(catholic.sign2Title, "Finance Council Chair");
  EXPECT_EQ(catholic.sign3Title, "Parish Treasurer");
}

// A preset replaces terms and titles only, so changing the denomination later does not cost a
// church its name, logo, colour or motto.
TEST(ChurchSettings, PresetKeepsIdentityFields) {
  ChurchSettings s;
  s.churchName = "St. Paul's";
  s.logoDataUri = "data:image/png;base64,AAA";
  s.brandColor = "#123456";
  s.motto = "Motto";
  OrvelaDB::ApplyPreset("ack", s);
  EXPECT_EQ(s.churchName, "St. Paul's");
  EXPECT_EQ(s.logoDataUri, "data:image/png;base64,AAA");
  EXPECT_EQ(s.brandColor, "#123456");
  EXPECT_EQ(s.motto, "Motto");
}

TEST(ChurchSettings, SaveTrimsAllButTheLogoAndRefusesABlankName) {
  test::TempDir dir;
  OrvelaDB db(dir.Dir() + "db.sqlite3");
  ChurchSettings s = db.LoadSettings();

  // Blanks and tabs alone count as no name, since the check looks at the trimmed text. The default
  // name must still be stored afterwards.
  s.churchName = " \t ";
  Result refused = db.SaveSettings(s);
  EXPECT_FALSE(refused);
  EXPECT_EQ(refused.message, "Please enter the Church or Parish name.");
  EXPECT_EQ(db.LoadSettings().churchName, "Our Church / Parish");

  s.churchName = "  PCEA Kasarani  ";
  s.logoDataUri = "  data:x  ";
  s.fund1Label = "\tZaka\r\n";
  // The name is valid by now, so the colour is what causes this refusal.
  s.brandColor = "not a colour";
  Result refusedColour = db.SaveSettings(s);
  EXPECT_EQ(refusedColour.message, "Please choose the brand colour as a colour such as #1e3a8a.");
  // Blanks around the colour are trimmed before it is checked, and its mixed letter case is stored
  // as typed.
  s.brandColor = " #a1B2c3 ";
  Result saved = db.SaveSettings(s);
  ASSERT_TRUE(saved) << saved.message;
  EXPECT_EQ(saved.message, "");
  ChurchSettings back = db.LoadSettings();
  EXPECT_EQ(back.churchName, "PCEA Kasarani");
  // The logo is data rather than typed text and comes back byte for byte, blanks included.
  EXPECT_EQ(back.logoDataUri, "  data:x  ");
  EXPECT_EQ(back.fund1Label, "Zaka");
  EXPECT_EQ(back.brandColor, "#a1B2c3");

  s.churchName = "Second";
  s.sign3Title = "Treasurer";
  ASSERT_TRUE(db.SaveSettings(s));
  // Settings live in a single row, so another save must replace it and not add a second one.
  auto q = db.OpenQuery("SELECT COUNT(*) AS n FROM church_settings;");
  EXPECT_EQ(q->Int("n"), 1);
  EXPECT_EQ(db.LoadSettings().sign3Title, "Treasurer");
}

TEST(ChurchSettings, FiscalYearStartMonthIsAMonth) {
  test::TempDir dir;
  OrvelaDB db(dir.Dir() + "db.sqlite3");
  ChurchSettings s = db.LoadSettings();
  EXPECT_EQ(s.fiscalYearStartMonth, 1);
  // 0 and 13 lie just outside the range on either side, and -7 stands for negative input.
  for (int bad : {0, 13, -7}) {
    s.fiscalYearStartMonth = bad;
    Result refused = db.SaveSettings(s);
    EXPECT_FALSE(refused) << bad;
    EXPECT_NE(refused.message.find("1 (January) to 12 (December)"), std::string::npos) << refused.message;
  }
  // Three refused saves must leave the stored month at its default of 1.
  EXPECT_EQ(db.LoadSettings().fiscalYearStartMonth, 1);
  s.fiscalYearStartMonth = 7;
  ASSERT_TRUE(db.SaveSettings(s));
  EXPECT_EQ(db.LoadSettings().fiscalYearStartMonth, 7);
}

}  // namespace
}  // namespace orvela
