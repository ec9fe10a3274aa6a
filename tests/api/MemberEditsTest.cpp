// Corrections to the register through the real server: edit a member, deactivate and
// reactivate with history kept, merge a duplicate (its receipts and pledges move), the warning
// on a name and phone already registered, groups renamed and set aside, and pledge changes kept
// in the pledge's history.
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

// Registers Jane as id 1 (MBR-0001) and her duplicate as id 2 (MBR-0002). The name and phone
// differ between them, so the second is accepted without the duplicate warning.
void SeedJaneAndDuplicate(TestServer& srv) {
  srv.Post("/api/member", json{{"name", "Jane Wanjiru"}, {"phone", "0712345678"}, {"districtID", 0}});
  srv.Post("/api/member", json{{"name", "Jane W."}, {"phone", "0799000111"}, {"districtID", 0}});
}

// Finds a member in the state that the interface receives, not in the database, so it shows what a
// user would see. A member who is not listed comes back as a null value, which the merge test
// relies on.
json MemberRow(TestServer& srv, int id) {
  json state = srv.Post("/api/state", json::object()).Json();
  for (const json& m : state["members"])
    if (m["id"] == id) return m;
  return json();
}

TEST(MemberEdits, SameNameAndPhoneWarnsAndCanBeConfirmed) {
  TestServer srv;
  SeedJaneAndDuplicate(srv);
  // Matching ignores case, outer spaces and the way the phone is written: " jane wanjiru " and
  // "+254 712 345 678" must match the Jane stored from "0712345678".
  json again = srv.Post("/api/member", json{{"name", " jane wanjiru "}, {"phone", "+254 712 345 678"}}).Json();
  EXPECT_EQ(again["ok"], false);
  EXPECT_EQ(again["duplicateOf"], "MBR-0001");
  EXPECT_EQ(again["error"], "A member with this name and phone is already registered as MBR-0001. Please check before "
                            "registering them again.");
  // Just the two seeded members: the warning came before anything was written.
  EXPECT_EQ(QueryCount(srv, "SELECT COUNT(*) FROM members;"), 2);
  // The same details go through once allowDuplicate is sent, since two people may really share a
  // name and phone.
  json confirmed =
      srv.Post("/api/member", json{{"name", "Jane Wanjiru"}, {"phone", "0712345678"}, {"allowDuplicate", true}}).Json();
  EXPECT_EQ(confirmed["ok"], true) << confirmed;
}

TEST(MemberEdits, EditKeepsHistoryAndRefusesBadDetails) {
  TestServer srv;
  SeedJaneAndDuplicate(srv);
  // The phone is sent in local form and stored in international form, so 0712345679 becomes
  // 254712345679 in both the row and the history.
  json edited = srv.Post("/api/member-update", json{{"memberID", 1}, {"name", "Jane Wanjiru Kamau"},
                                                     {"phone", "0712345679"}, {"actor", "Ann"}})
                    .Json();
  ASSERT_EQ(edited["ok"], true) << edited;
  json row = MemberRow(srv, 1);
  EXPECT_EQ(row["name"], "Jane Wanjiru Kamau");
  EXPECT_EQ(row["phone"], "254712345679");
  // One edit makes one history row, naming who made it and each changed field with its old and new
  // value.
  EXPECT_EQ(QueryText(srv, "SELECT changed_by || '|' || change_note FROM member_history;"),
            "Ann|Name: Jane Wanjiru -> Jane Wanjiru Kamau; Phone: 254712345678 -> 254712345679");
  // The refusals are tried in turn: a blank name, a phone that is too short, and an id that
  // matches no member. Each compares the whole reply, so an extra field would fail too.
  EXPECT_EQ(srv.Post("/api/member-update", json{{"memberID", 1}, {"name", " "}, {"phone", "0712345679"}}).Json(),
            Refused("Please enter the member's full name."));
  EXPECT_EQ(srv.Post("/api/member-update", json{{"memberID", 1}, {"name", "J"}, {"phone", "12"}}).Json(),
            Refused("Please enter a valid phone number (for example 0712 345 678)."));
  EXPECT_EQ(srv.Post("/api/member-update", json{{"memberID", 9}, {"name", "J"}, {"phone", "0712345679"}}).Json(),
            Refused("Selected member could not be found."));
}

TEST(MemberEdits, DeactivateAndReactivateKeepTheMemberAndHistory) {
  TestServer srv;
  SeedJaneAndDuplicate(srv);
  srv.Post("/api/receipt", json{{"memberID", 1}, {"paymentMode", "Cash Envelope"}, {"tithe", 700}});
  ASSERT_EQ(srv.Post("/api/member-active", json{{"memberID", 1}, {"active", false}}).Json()["ok"], true);
  // The member stays in the list, marked inactive, and the 700 already given still counts towards
  // her lifetime total.
  EXPECT_EQ(MemberRow(srv, 1)["active"], false);
  EXPECT_EQ(MemberRow(srv, 1)["lifetimeKES"], 700.0);
  ASSERT_EQ(srv.Post("/api/member-active", json{{"memberID", 1}, {"active", true}}).Json()["ok"], true);
  EXPECT_EQ(MemberRow(srv, 1)["active"], true);
  // Both changes are kept as separate rows; reactivating does not erase the earlier deactivation.
  EXPECT_EQ(QueryText(srv, "SELECT group_concat(change_note, ',') FROM member_history;"), "Deactivated,Reactivated");
}

TEST(MemberEdits, MergeMovesReceiptsAndPledgesToTheKeptMember) {
  TestServer srv;
  SeedJaneAndDuplicate(srv);
  srv.Post("/api/campaign", json{{"title", "Roof"}, {"targetKES", 100000}});
  // Both records hold a pledge to the same campaign, so the merge has to combine them into one
  // instead of just moving the duplicate's across.
  srv.Post("/api/pledge", json{{"memberID", 1}, {"amount", 5000}});
  srv.Post("/api/pledge", json{{"memberID", 2}, {"amount", 2000}});
  // Given by the duplicate before the merge, so it must end up as money paid on the kept member's
  // pledge.
  srv.Post("/api/receipt", json{{"memberID", 2}, {"paymentMode", "Cash Envelope"}, {"harambee", 1500}});
  json merged = srv.Post("/api/member-merge", json{{"duplicateID", 2}, {"keepID", 1}, {"actor", "Ann"}}).Json();
  ASSERT_EQ(merged["ok"], true) << merged;
  EXPECT_EQ(QueryCount(srv, "SELECT COUNT(*) FROM receipts WHERE member_id = 1;"), 1);
  EXPECT_EQ(MemberRow(srv, 1)["lifetimeKES"], 1500.0);
  EXPECT_TRUE(MemberRow(srv, 2).is_null());  // merged away: no longer listed
  // Pledged is 5,000 + 2,000 = 7,000, and paid is the 1,500 that came with the duplicate's
  // receipt.
  EXPECT_EQ(QueryText(srv, "SELECT pledged_kes || '|' || paid_kes FROM pledges WHERE member_id = 1;"), "7000.0|1500.0");
  json state = srv.Post("/api/state", json::object()).Json();
  EXPECT_EQ(state["pledges"].size(), 1u);
  // Still 1,500: moving a receipt to another member must not count its money twice.
  EXPECT_EQ(state["kpis"]["raisedKES"], 1500.0);
  // The newest event comes first, so the merge is at index 0.
  EXPECT_EQ(state["auditTrail"][0]["event"], "Merged member MBR-0002 (Jane W.) into MBR-0001");
  // A merged record takes no more gifts and no second merge.
  EXPECT_EQ(srv.Post("/api/receipt", json{{"memberID", 2}, {"paymentMode", "Cash"}, {"tithe", 1}}).Json(),
            Refused("This member record was merged into MBR-0001; please choose that member instead."));
  EXPECT_EQ(srv.Post("/api/member-merge", json{{"duplicateID", 2}, {"keepID", 1}}).Json(),
            Refused("A member record that was already merged cannot be merged again."));
  // Merging a member into itself is refused, as the record to keep would also be the one retired.
  EXPECT_EQ(srv.Post("/api/member-merge", json{{"duplicateID", 1}, {"keepID", 1}}).Json(),
            Refused("Please choose two different members to merge."));
}

TEST(MemberEdits, GroupsAreRenamedAndSetAside) {
  TestServer srv;
  srv.Post("/api/group", json{{"name", "St. Peter"}});
  srv.Post("/api/group", json{{"name", "St. Paul"}});
  // Name, leader and active flag are changed in one request. St. Peter was added first, so its id
  // is 1.
  ASSERT_EQ(srv.Post("/api/group-update", json{{"groupID", 1}, {"name", "St. Peter Jumuiya"}, {"leader", "Mary"},
                                                {"active", false}})
                .Json()["ok"],
            true);
  EXPECT_EQ(QueryText(srv, "SELECT name || '|' || leader_name || '|' || active FROM districts WHERE id = 1;"),
            "St. Peter Jumuiya|Mary|0");
  // Group 2 already has this name, so renaming group 1 to it must fail.
  EXPECT_EQ(srv.Post("/api/group-update", json{{"groupID", 1}, {"name", "St. Paul"}}).Json(),
            Refused("That group name already exists."));
  EXPECT_EQ(srv.Post("/api/group-update", json{{"groupID", 7}, {"name", "X"}}).Json(),
            Refused("That group could not be found."));
}

TEST(PledgeHistory, EveryChangeIsKeptWithWhoWhenOldAndNew) {
  TestServer srv;
  srv.Post("/api/member", json{{"name", "Jane Wanjiru"}, {"phone", "0712345678"}, {"districtID", 0}});
  srv.Post("/api/campaign", json{{"title", "Roof"}, {"targetKES", 100000}});
  json first = srv.Post("/api/pledge", json{{"memberID", 1}, {"amount", 5000}, {"actor", "Ann"}}).Json();
  // A first pledge has nothing to replace, so changed is false and there is no previousKES. The
  // full object is compared, so a stray field would fail.
  EXPECT_EQ(first, (json{{"ok", true}, {"changed", false}}));
  json second = srv.Post("/api/pledge", json{{"memberID", 1}, {"amount", 8000}, {"dueDate", "2027-06-30"},
                                             {"actor", "Ben"}})
                    .Json();
  // Pledging again updates the existing pledge, and the reply gives the amount it replaced.
  EXPECT_EQ(second, (json{{"ok", true}, {"changed", true}, {"previousKES", 5000.0}}));
  // The first pledge is in the history too, going from 0 and an empty due date. Ann sent no due
  // date, yet 2026-12-31 was stored, and Ben's change starts from that value.
  EXPECT_EQ(QueryText(srv, "SELECT group_concat(changed_by || ':' || old_kes || '->' || new_kes || ':' || old_due || "
                           "'->' || new_due, ';') FROM pledge_history;"),
            "Ann:0.0->5000.0:->2026-12-31;Ben:5000.0->8000.0:2026-12-31->2027-06-30");
  EXPECT_EQ(QueryCount(srv, "SELECT COUNT(*) FROM pledge_history WHERE changed_at <> '';"), 2);
  // The new amount replaces the old one; adding them would give 13,000. A single row also shows
  // that no second pledge was made.
  EXPECT_EQ(QueryNumber(srv, "SELECT pledged_kes FROM pledges;"), 8000);
}

}  // namespace
}  // namespace orvela

namespace orvela {
namespace {

TEST(VisitorFollowup, AnOpenFollowupCanBeClosed) {
  test::TestServer srv;
  // A blank follow-up status with visitors present leaves the follow-up open. The figure checked
  // next is 1 although two visitors came, so it counts services, not people.
  srv.Post("/api/attendance", nlohmann::json{{"menCount", 10}, {"visitorsCount", 2}, {"followupStatus", ""}});
  EXPECT_EQ(srv.Post("/api/state", nlohmann::json::object()).Json()["kpis"]["openVisitorsCount"], 1);
  EXPECT_EQ(srv.Post("/api/attendance-followup", nlohmann::json{{"id", 1}}).Json()["ok"], true);
  EXPECT_EQ(srv.Post("/api/state", nlohmann::json::object()).Json()["kpis"]["openVisitorsCount"], 0);
  // Closing is stored as the status "Completed", which takes the service out of the open count.
  EXPECT_EQ(test::QueryText(srv, "SELECT followup_status FROM service_attendance;"), "Completed");
  EXPECT_EQ(srv.Post("/api/attendance-followup", nlohmann::json{{"id", 9}}).Json(),
            test::Refused("That service could not be found."));
}

}  // namespace
}  // namespace orvela
