// Settings, groups, members, project goal and pledges through the real server.
#include <gtest/gtest.h>

#include "support/LedgerAccess.h"
#include "support/TestServer.h"

namespace orvela {
namespace {

using nlohmann::json;
using test::QueryCount;
using test::QueryNumber;
using test::QueryText;
using test::Refused;
using test::TestServer;

// The full reply of a route that has nothing to report but success. Tests compare the whole
// object, so any extra member would fail them.
json Ok() { return json{{"ok", true}}; }

TEST(SettingsRoutes, PresetProposesLabelsInKeyOrderAndSavesNothing) {
  TestServer srv;
  // The name is sent with spaces and a capital; the reply below must carry it as "catholic".
  auto reply = srv.Post("/api/preset", json{{"denomination", "  Catholic "}});
  ASSERT_EQ(reply.status, 200);
  // Member order matters to the interface: check the raw text, not a parsed (sorted) object.
  const std::vector<std::string> keys = {"churchName",  "denomination", "motto",       "addressLine", "phoneEmail",
                                         "givingNote",  "logoDataURI",  "brandColor",  "groupSingular",
                                         "groupPlural", "projectTerm",  "fund1Label",  "fund2Label",  "fund3Label",
                                         "fund4Label",  "fund5Label",   "sign1Title",  "sign2Title",  "sign3Title"};
  size_t at = reply.body.find("\"settings\"");
  ASSERT_NE(at, std::string::npos);
  EXPECT_LT(reply.body.find("\"ok\""), at);
  for (const std::string& key : keys) {
    // Each search starts where the previous key was found. A key that stands too early in the text
    // is therefore not found again, and the test fails with its name.
    size_t next = reply.body.find("\"" + key + "\"", at);
    ASSERT_NE(next, std::string::npos) << key;
    at = next;
  }
  json settings = reply.Json()["settings"];
  // The 19 texts, then the two money limits and the fiscal year's first month.
  EXPECT_EQ(settings.size(), 22u);
  EXPECT_EQ(settings["fiscalYearStartMonth"], 1);
  EXPECT_EQ(settings["amountCapKES"], 100000000.0);
  EXPECT_EQ(settings["confirmAboveKES"], 100000.0);
  EXPECT_EQ(settings["denomination"], "catholic");
  // The wording comes from the preset, while the church name below keeps its default.
  EXPECT_EQ(settings["groupSingular"], "Jumuiya");
  EXPECT_EQ(settings["fund1Label"], "Zaka (Tithe)");
  EXPECT_EQ(settings["churchName"], "Our Church / Parish");
  // The stored denomination is still the original one: a preset is a proposal until the settings
  // are posted.
  EXPECT_EQ(QueryText(srv, "SELECT denomination FROM church_settings;"), "general");
}

TEST(SettingsRoutes, PresetWithoutDenominationGivesGeneral) {
  TestServer srv;
  // The saved values differ from the general ones on purpose. If a missing denomination fell back
  // to the saved one, the reply would say pcea and District.
  srv.Post("/api/settings", json{{"denomination", "pcea"}, {"groupSingular", "District"}});
  json settings = srv.Post("/api/preset", json::object()).Json()["settings"];
  EXPECT_EQ(settings["denomination"], "general");
  EXPECT_EQ(settings["groupSingular"], "Fellowship");
  EXPECT_EQ(QueryText(srv, "SELECT denomination FROM church_settings;"), "pcea");
}

TEST(SettingsRoutes, SettingsChangesOnlyTheStringMembersSent) {
  TestServer srv;
  // A number is no text, so churchName is skipped without a refusal, and the motto sent with it is
  // still saved.
  auto reply = srv.Post("/api/settings", json{{"motto", "  Faith and Works "}, {"churchName", 12}});
  EXPECT_EQ(reply.Json(), Ok());
  EXPECT_EQ(QueryText(srv, "SELECT motto FROM church_settings;"), "Faith and Works");
  EXPECT_EQ(QueryText(srv, "SELECT church_name FROM church_settings;"), "Our Church / Parish");
  EXPECT_EQ(QueryText(srv, "SELECT fund2_label FROM church_settings;"), "Sunday Offering");

  // Blank text does count as sent, so it is refused and does not empty the name.
  EXPECT_EQ(srv.Post("/api/settings", json{{"churchName", "   "}}).Json(),
            Refused("Please enter the Church or Parish name."));
  EXPECT_EQ(QueryText(srv, "SELECT church_name FROM church_settings;"), "Our Church / Parish");
}

TEST(GroupRoutes, NamesAreRequiredUniqueAndCaseSensitive) {
  TestServer srv;
  EXPECT_EQ(srv.Post("/api/group", json{{"name", " \t "}}).Json(), Refused("Please enter a name for the group."));
  EXPECT_EQ(srv.Post("/api/group", json{{"name", " Zone A "}, {"leader", " Mary "}}).Json(), Ok());
  // The stored name was trimmed from " Zone A ", so this request collides with it.
  EXPECT_EQ(srv.Post("/api/group", json{{"name", "Zone A"}}).Json(), Refused("That group name already exists."));
  // Only the case differs, which makes it another name. The count of two below also shows that a
  // new ledger starts without any group.
  EXPECT_EQ(srv.Post("/api/group", json{{"name", "zone a"}}).Json(), Ok());
  EXPECT_EQ(QueryText(srv, "SELECT leader_name FROM districts WHERE name = 'Zone A';"), "Mary");
  EXPECT_EQ(QueryCount(srv, "SELECT COUNT(*) FROM districts;"), 2);
}

TEST(MemberRoutes, FirstMemberWithoutGroupCreatesTheDefaultGroup) {
  TestServer srv;
  auto reply = srv.Post("/api/member", json{{"name", " Jane Wanjiru "}, {"phone", "0712 345 678"}, {"districtID", 0}});
  // The first code is 0001, and codes are padded to four digits.
  EXPECT_EQ(reply.Json(), (json{{"ok", true}, {"code", "MBR-0001"}}));
  EXPECT_EQ(QueryText(srv, "SELECT name FROM districts;"), "General Fellowship");
  EXPECT_EQ(QueryText(srv, "SELECT full_name || '|' || phone_norm || '|' || role FROM members;"),
            "Jane Wanjiru|254712345678|Member");
  // This is Jane's number in another notation: both become 254712345678. Two members may share a
  // phone, so the second is accepted.
  EXPECT_EQ(srv.Post("/api/member", json{{"name", "Paul"}, {"phone", "+254 712 345 678"}, {"districtID", 0}})
                .Json()["code"],
            "MBR-0002");
  // The second member joined the group made for the first; no second default group was created.
  EXPECT_EQ(QueryCount(srv, "SELECT COUNT(*) FROM districts;"), 1);
}

TEST(MemberRoutes, GroupWordFollowsSettingsAndEmptyWordGivesCongregation) {
  TestServer srv;
  // The blank word is accepted and stored as empty. The default group's name is "General" plus
  // this word, so without a substitute it would end after "General".
  srv.Post("/api/settings", json{{"groupSingular", "  "}});
  srv.Post("/api/member", json{{"name", "Jane"}, {"phone", "712345678"}, {"districtID", 0}});
  EXPECT_EQ(QueryText(srv, "SELECT name FROM districts;"), "General Congregation");
}

TEST(MemberRoutes, ValidationMessagesInOrder) {
  TestServer srv;
  srv.Post("/api/group", json{{"name", "Zone A"}});
  // The first request has a bad name and a bad phone, and the name is reported. "0712 345 6" has
  // eight digits where the example in the message has ten. A missing phone gets the same answer as
  // a bad one.
  struct Case {
    json request;
    std::string error;
  } cases[] = {
      {json{{"name", ""}, {"phone", "1"}}, "Please enter the member's full name."},
      {json{{"name", "Jane"}, {"phone", "0712 345 6"}}, "Please enter a valid phone number (for example 0712 345 678)."},
      {json{{"name", "Jane"}}, "Please enter a valid phone number (for example 0712 345 678)."},
  };
  for (const Case& c : cases) EXPECT_EQ(srv.Post("/api/member", c.request).Json(), Refused(c.error)) << c.request;
  EXPECT_EQ(QueryCount(srv, "SELECT COUNT(*) FROM members;"), 0);
}

TEST(MemberRoutes, MissingGroupFailsTheForeignKey) {
  TestServer srv;
  srv.Post("/api/group", json{{"name", "Zone A"}});
  // Group 7 does not exist, since Zone A is 1. Only 0 asks for the default group; any other
  // missing id is left to the foreign key, whose failure becomes this message.
  auto reply = srv.Post("/api/member", json{{"name", "Jane"}, {"phone", "0712345678"}, {"districtID", 7}}).Json();
  EXPECT_EQ(reply, Refused("The group, member or project this entry refers to does not exist. Please choose one from the list."));
  // A district id sent as a string reads as 1, the group that exists.
  auto second = srv.Post("/api/member", json{{"name", "Jane"}, {"phone", "0712345678"}, {"districtID", "7"},
                                             {"role", " Elder "}});
  // Still 0001: the failed insert used up no member code.
  EXPECT_EQ(second.Json(), (json{{"ok", true}, {"code", "MBR-0001"}}));
  EXPECT_EQ(QueryText(srv, "SELECT role || '/' || district_id FROM members;"), "Elder/1");
}

TEST(CampaignRoutes, InsertRenameAndStartNew) {
  TestServer srv;
  EXPECT_EQ(srv.Post("/api/campaign", json{{"title", " "}, {"targetKES", 1000}}).Json(),
            Refused("Please enter the project or harambee title."));
  EXPECT_EQ(srv.Post("/api/campaign", json{{"title", "Roof"}, {"targetKES", 0}}).Json(),
            Refused("Please enter a target amount greater than KES 0."));

  EXPECT_EQ(srv.Post("/api/campaign", json{{"title", " Roof "}, {"targetKES", 500000}}).Json(),
            (json{{"ok", true}, {"campaignID", 1}}));
  // Without startNew the active campaign is changed in place, so the id stays 1 and whatever
  // refers to it still holds.
  EXPECT_EQ(srv.Post("/api/campaign", json{{"title", "New Roof"}, {"targetKES", 600000}}).Json(),
            (json{{"ok", true}, {"campaignID", 1}}));
  // The target is a floating-point column, so SQLite writes it with ".0" when it is joined into
  // text.
  EXPECT_EQ(QueryText(srv, "SELECT title || '/' || target_kes || '/' || active FROM campaigns;"),
            "New Roof/600000.0/1");

  EXPECT_EQ(srv.Post("/api/campaign", json{{"title", "Hall"}, {"targetKES", 900000}, {"startNew", true}}).Json(),
            (json{{"ok", true}, {"campaignID", 2}}));
  // Each part is an id and its active flag: the first campaign is closed but kept, and the new one
  // is the only active one.
  EXPECT_EQ(QueryText(srv, "SELECT group_concat(id || ':' || active, ',') FROM campaigns;"), "1:0,2:1");
}

TEST(PledgeRoutes, ChecksInOrderThenUpsertKeepsWhatWasPaid) {
  TestServer srv;
  srv.Post("/api/member", json{{"name", "Jane"}, {"phone", "0712345678"}, {"districtID", 0}});
  // The member and the amount are fine here, so the missing project is the one thing that can be
  // refused.
  EXPECT_EQ(srv.Post("/api/pledge", json{{"memberID", 1}, {"amount", 5000}}).Json(),
            Refused("Please create your Project / Harambee Goal first (using the Project Goal form), then record "
                    "pledges."));
  srv.Post("/api/campaign", json{{"title", "Roof"}, {"targetKES", 500000}});
  // With the project in place, a request without a memberID gets the next message.
  EXPECT_EQ(srv.Post("/api/pledge", json{{"amount", 5000}}).Json(),
            Refused("Please register a church member first on the Members screen."));
  EXPECT_EQ(srv.Post("/api/pledge", json{{"memberID", 1}, {"amount", -1}}).Json(),
            Refused("Please enter a pledge amount greater than KES 0."));
  // Member 9 passes the checks on the request and fails at the foreign key. No row is left behind,
  // which is why the next pledge counts as new.
  EXPECT_EQ(srv.Post("/api/pledge", json{{"memberID", 9}, {"amount", 10}}).Json(),
            Refused("The group, member or project this entry refers to does not exist. Please choose one from the list."));

  EXPECT_EQ(srv.Post("/api/pledge", json{{"memberID", 1}, {"amount", 5000}}).Json(),
            (json{{"ok", true}, {"changed", false}}));
  // The request had no due date, so this default was stored.
  EXPECT_EQ(QueryText(srv, "SELECT due_date FROM pledges;"), "2026-12-31");
  // Stands in for receipts, so that there is a paid amount the next pledge could wrongly reset.
  test::RawSql(srv, "UPDATE pledges SET paid_kes = 1200;");
  // The second pledge for the same member and project updates the row and reports the old amount,
  // 5000. Pledged goes to 8000, the date is trimmed, and the 1200 already paid stays.
  EXPECT_EQ(srv.Post("/api/pledge", json{{"memberID", 1}, {"amount", 8000}, {"dueDate", " 2027-06-30 "}}).Json(),
            (json{{"ok", true}, {"changed", true}, {"previousKES", 5000.0}}));
  EXPECT_EQ(QueryCount(srv, "SELECT COUNT(*) FROM pledges;"), 1);
  EXPECT_EQ(QueryText(srv, "SELECT pledged_kes || '/' || paid_kes || '/' || due_date FROM pledges;"),
            "8000.0/1200.0/2027-06-30");
}

TEST(LedgerRoutes, RoutesNeedingAnObjectRefuseOtherBodies) {
  TestServer srv;
  // An empty body, an array and broken JSON all get the same 404, before the group route could
  // complain about a missing name.
  for (const std::string& body : {std::string(""), std::string("[]"), std::string("{oops")}) {
    auto reply = srv.Request("POST", "/api/group", body);
    EXPECT_EQ(reply.status, 404) << body;
    EXPECT_EQ(reply.Json(), Refused("Unknown request.")) << body;
  }
}

}  // namespace
}  // namespace orvela
