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
    ChurchSettings s;
    OrvelaDB::ApplyPreset(c.input, s);
    EXPECT_EQ(s.denomination, c.storedKey) << c.input;
    EXPECT_EQ(s.group_singular, c.groupSingular) << c.input;
    EXPECT_EQ(s.fund1_label, c.fund1) << c.input;
    EXPECT_EQ(s.sign1_title, c.sign1) << c.input;
  }
  ChurchSettings catholic;
  OrvelaDB::ApplyPreset("catholic", catholic);
  EXPECT_EQ(catholic.group_plural, "Jumuiyas");
  EXPECT_EQ(catholic.project_term, "Parish Development");
  EXPECT_EQ(catholic.fund2_label, "Sadaka (Sunday Offering)");
  EXPECT_EQ(catholic.fund3_label, "Parish Development / Harambee");
  EXPECT_EQ(catholic.fund4_label, "Caritas / Needy");
  EXPECT_EQ(catholic.fund5_label, "Shukrani (Thanksgiving)");
  EXPECT_EQ(catholic.sign2_title, "Finance Council Chair");
  EXPECT_EQ(catholic.sign3_title, "Parish Treasurer");
}

TEST(ChurchSettings, PresetKeepsIdentityFields) {
  ChurchSettings s;
  s.church_name = "St. Paul's";
  s.logo_data_uri = "data:image/png;base64,AAA";
  s.brand_color = "#123456";
  s.motto = "Motto";
  OrvelaDB::ApplyPreset("ack", s);
  EXPECT_EQ(s.church_name, "St. Paul's");
  EXPECT_EQ(s.logo_data_uri, "data:image/png;base64,AAA");
  EXPECT_EQ(s.brand_color, "#123456");
  EXPECT_EQ(s.motto, "Motto");
}

TEST(ChurchSettings, SaveTrimsAllButTheLogoAndRefusesABlankName) {
  test::TempDir dir;
  OrvelaDB db(dir.Dir() + "db.sqlite3");
  ChurchSettings s = db.LoadSettings();
  std::string error;

  s.church_name = " \t ";
  EXPECT_FALSE(db.SaveSettings(s, error));
  EXPECT_EQ(error, "Please enter the Church or Parish name.");
  EXPECT_EQ(db.LoadSettings().church_name, "Our Church / Parish");

  s.church_name = "  PCEA Kasarani  ";
  s.logo_data_uri = "  data:x  ";
  s.fund1_label = "\tZaka\r\n";
  s.brand_color = "not a colour";
  ASSERT_TRUE(db.SaveSettings(s, error)) << error;
  EXPECT_EQ(error, "");
  ChurchSettings back = db.LoadSettings();
  EXPECT_EQ(back.church_name, "PCEA Kasarani");
  EXPECT_EQ(back.logo_data_uri, "  data:x  ");
  EXPECT_EQ(back.fund1_label, "Zaka");
  EXPECT_EQ(back.brand_color, "not a colour");

  s.church_name = "Second";
  s.sign3_title = "Treasurer";
  ASSERT_TRUE(db.SaveSettings(s, error));
  auto q = db.OpenQuery("SELECT COUNT(*) AS n FROM church_settings;");
  EXPECT_EQ(q->Int("n"), 1);
  EXPECT_EQ(db.LoadSettings().sign3_title, "Treasurer");
}

}  // namespace
}  // namespace orvela
