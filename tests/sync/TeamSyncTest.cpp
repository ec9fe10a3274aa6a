// Team sync end to end: two real installations, each with its own program folder, and a fake
// cloud relay on 127.0.0.1. What the treasurer relies on: a gift or member queued on a phone
// reaches the office ledger once and only once, whatever overlaps; what the office refuses is
// kept and shown; and nothing sent through sync can touch staff accounts, settings, backups,
// updates, the cash drawer or open web pages.
#include <gtest/gtest.h>

#include <filesystem>
#include <future>

#include "access/StaffAccessFixture.h"
#include "messaging/IntegrationSettings.h"
#include "support/Eventually.h"
#include "support/LedgerAccess.h"
#include "support/ScopedEnv.h"
#include "support/TestServer.h"
#include "sync/CloudSync.h"
#include "sync/FakeRelay.h"

namespace orvela::test {
namespace {

using nlohmann::json;

// Each test runs two real servers and a fake relay in one process. An action queued at the relay
// is handed out in reply to the office's push, replayed into the office ledger, and counted in the
// sync's reply as applied or rejected; if something was applied, a second push confirms the new
// state. Network import takes the same kind of actions straight from a request, without the relay.
// Results are checked in the store by SQL, over HTTP, in the saved settings and in the pushes the
// relay kept.
constexpr const char* kRoom = "ROOM7";
constexpr const char* kPasskey = "pass-1234";

// An action as a device sends it. It names no method, which is read as POST; tests that enter the
// member directly post only its "body".
json NewMember(const std::string& name) {
  return {{"path", "/api/member"}, {"body", {{"name", name}, {"phone", "0712345678"}, {"districtID", 0}}}};
}
// The offering is the only fund given, so it is also the receipt's total. An offering of 0 makes a
// gift the office refuses.
json VisitorGift(const std::string& giver, double offering) {
  return {{"path", "/api/receipt"},
          {"body", {{"visitorName", giver}, {"paymentMode", "Cash Envelope"}, {"offering", offering}}}};
}

// Counts rows instead of asking whether one exists, so an action applied twice shows as 2.
int64_t MembersNamed(TestServer& server, const std::string& name) {
  return QueryCount(server, "SELECT COUNT(*) FROM members WHERE full_name = :name;", {{":name", name}});
}
// Voided receipts are counted too, since the query has no condition on voided_at.
int64_t GiftsFrom(TestServer& server, const std::string& giver) {
  return QueryCount(server, "SELECT COUNT(*) FROM receipts WHERE giver_name = :giver;", {{":giver", giver}});
}

// Reads the saved settings through the server's own state, not over HTTP, so no sign-in is
// involved. Going through text turns them into the json type used in these tests.
json Integrations(TestServer& server) {
  return server.State().files.WithFiles(
      [&](const HeldFiles& held) { return json::parse(messaging::LoadIntegrations(server.Context(), held).dump()); });
}

// Sends no token, so it serves only while staff access is off; with it on, the route answers 401
// and the test must ask with a token itself.
json Rejected(TestServer& server) {
  HttpResult list = server.Get("/api/zendri/sync/rejected");
  EXPECT_EQ(list.status, 200) << list.body;
  return list.Json().value("rejected", json::array());
}

class TeamSyncTest : public ::testing::Test {
 protected:
  // The order of these members matters. The relay must be listening before its address can be put
  // in the environment, and both servers start after that. They are destroyed in reverse, so the
  // servers stop while the relay is still there.
  FakeRelay relay{kRoom, kPasskey};
  ScopedEnv relayAddress{"ZENDRI_API_BASE", relay.Base()};
  TestServer office;
  TestServer otherInstallation;

  // The default room code is in lower case on purpose: the relay compares it exactly with "ROOM7",
  // so the sync succeeds only if the office upper-cases it first. An empty object makes the office
  // use its saved codes. Failing syncs cannot go through here, because status 200 is expected.
  json SyncNow(TestServer& server, const json& codes = {{"syncRoomCode", "room7"}, {"syncPasskey", kPasskey}}) {
    HttpResult r = server.Post("/api/zendri/sync/cloud-now", codes);
    EXPECT_EQ(r.status, 200) << r.body;
    return r.Json();
  }
};

TEST_F(TeamSyncTest, QueuedActionsReachTheOfficeLedgerOnce) {
  relay.Queue(NewMember("Wanjiru Kamau"));
  relay.Queue(VisitorGift("Otieno Visitor", 500));

  json first = SyncNow(office);
  EXPECT_EQ(first["appliedMobileActions"], 2);
  EXPECT_EQ(first["rejectedMobileActions"], 0);
  EXPECT_EQ(first["roomCode"], kRoom);
  EXPECT_EQ(MembersNamed(office, "Wanjiru Kamau"), 1);
  EXPECT_EQ(GiftsFrom(office, "Otieno Visitor"), 1);

  // Later syncs, here and at the other installation in the same room, find nothing left to apply.
  EXPECT_EQ(SyncNow(office, json::object())["appliedMobileActions"], 0);
  // This installation has no saved codes yet, so it is given them.
  EXPECT_EQ(SyncNow(otherInstallation)["appliedMobileActions"], 0);
  EXPECT_EQ(MembersNamed(office, "Wanjiru Kamau"), 1);
  EXPECT_EQ(GiftsFrom(office, "Otieno Visitor"), 1);
  // A sync does not copy the office's ledger to the other installation; only queued actions are
  // applied, and the office had already taken them.
  EXPECT_EQ(MembersNamed(otherInstallation, "Wanjiru Kamau"), 0);

  // The relay saw both installations, and the office's confirming push shows the new member.
  std::vector<json> pushes = relay.Pushes();
  // The four are the office's taking push, its confirming push, its second sync, and the other
  // installation's sync. The last two applied nothing and so need no confirming push.
  ASSERT_GE(pushes.size(), 4u);
  EXPECT_NE(pushes[0]["machine_id"], pushes.back()["machine_id"]);
  // The confirming push must not ask for the queue: an action queued in the meantime would be
  // handed out in its reply and cleared at the relay.
  EXPECT_EQ(pushes[1]["consume_queue"], false);
  EXPECT_NE(pushes[1]["state"].dump().find("Wanjiru Kamau"), std::string::npos);
  // The first push carries the state from before the queue was applied, as the queue only arrives
  // in its reply.
  EXPECT_EQ(pushes[0]["state"].dump().find("Wanjiru Kamau"), std::string::npos);

  // The codes are remembered (upper-cased) with the time, so the background sync needs no input.
  json saved = Integrations(office);
  EXPECT_EQ(saved["syncRoomCode"], kRoom);
  EXPECT_EQ(saved["syncPasskey"], kPasskey);
  EXPECT_FALSE(saved["lastCloudSyncAt"].get<std::string>().empty());
}

// Gifts replayed from the relay show on the dashboard exactly as the receipts add up.
TEST_F(TeamSyncTest, ReplayedGiftsShowOnTheDashboardAsTheReceiptsAddUp) {
  relay.Queue(VisitorGift("Otieno Visitor", 500));
  relay.Queue(VisitorGift("Achieng Visitor", 120.5));
  ASSERT_EQ(SyncNow(office)["appliedMobileActions"], 2);
  // The larger gift is voided, so of 500 and 120.5 only 120.5 may remain in the figures below.
  std::string voided = QueryText(office, "SELECT receipt_no FROM receipts WHERE giver_name = 'Otieno Visitor';");
  HttpResult voiding = office.Post("/api/void-receipt", {{"receiptNo", voided}, {"reason", "Entered twice"}});
  ASSERT_EQ(voiding.status, 200) << voiding.body;

  HttpResult state = office.Get("/api/state");
  ASSERT_EQ(state.status, 200);
  json kpis = state.Json()["kpis"];
  EXPECT_EQ(kpis["receiptCount"], QueryCount(office, "SELECT COUNT(*) FROM receipts WHERE voided_at = '';"));
  EXPECT_DOUBLE_EQ(kpis["totalKES"].get<double>(),
                   QueryNumber(office, "SELECT TOTAL(total_kes) FROM receipts WHERE voided_at = '';"));
  EXPECT_DOUBLE_EQ(kpis["offeringKES"].get<double>(), 120.5);
  // Visitor gifts are paid by cash envelope, so the cash total equals the offering.
  EXPECT_DOUBLE_EQ(kpis["cashTotalKES"].get<double>(), 120.5);
}

TEST_F(TeamSyncTest, BackgroundAndManualSyncThatOverlapApplyTheQueueOnce) {
  // The background sync is given no codes, so they must be saved and the switch turned on
  // beforehand.
  office.PostOk("/api/zendri/integrations",
                {{"syncRoomCode", kRoom}, {"syncPasskey", kPasskey}, {"cloudSyncEnabled", true}});
  relay.Queue(VisitorGift("Race Giver", 1000));
  // Must be set before the background sync starts, or its push could be answered at once and
  // nothing would overlap.
  relay.HoldNextTake();

  auto background =
      std::async(std::launch::async, [&] { return sync::CloudSyncIfEnabled(office.Suite().CloudSync()); });
  // Waits until the background push is the one being held; started earlier, the manual sync could
  // take its place.
  ASSERT_TRUE(Eventually([&] { return relay.Holding(); }));
  auto manual = std::async(std::launch::async, [&] { return SyncNow(office, json::object()); });
  // Either the manual sync waits its turn, or (were it let through) it reaches the relay too.
  ASSERT_TRUE(Eventually([&] { return office.State().syncTurn.Waiting() == 1 || relay.Takes() == 2; }));
  // The relay clears its queue only after this, so a second taking push that arrived earlier would
  // have been handed the same gift.
  relay.Release();

  std::optional<sync::CloudSyncReply> first = background.get();
  json second = manual.get();
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ(first->status, 200) << first->body.dump();
  // Either sync may report the gift, but the two counts must add up to 1; a sum of 2 would mean it
  // was replayed twice.
  EXPECT_EQ(first->body["appliedMobileActions"].get<int>() + second["appliedMobileActions"].get<int>(), 1);
  EXPECT_EQ(GiftsFrom(office, "Race Giver"), 1);
}

TEST_F(TeamSyncTest, RefusedActionIsKeptInTheRejectedList) {
  json refusedGift = VisitorGift("Nobody", 0);
  // Posts the same gift directly to learn the office's own sentence, which the rejected entry must
  // repeat word for word.
  std::string officeSays = office.Post("/api/receipt", refusedGift["body"]).Json().value("error", "");
  ASSERT_FALSE(officeSays.empty());
  // The refused gift is queued first, so the good one after it shows that a refusal does not stop
  // the rest of the queue.
  relay.Queue(refusedGift);
  relay.Queue(VisitorGift("Good Giver", 200));

  json done = SyncNow(office);
  EXPECT_EQ(done["appliedMobileActions"], 1);
  EXPECT_EQ(done["rejectedMobileActions"], 1);
  EXPECT_NE(done["message"].get<std::string>().find("1 refused"), std::string::npos);
  EXPECT_EQ(GiftsFrom(office, "Good Giver"), 1);

  json rejected = Rejected(office);
  ASSERT_EQ(rejected.size(), 1u) << rejected.dump();
  EXPECT_EQ(rejected[0]["source"], "relay");
  EXPECT_EQ(rejected[0]["path"], "/api/receipt");
  EXPECT_EQ(rejected[0]["error"], officeSays);
  // The body is kept as text, so the treasurer can still see whose gift was refused.
  EXPECT_NE(rejected[0]["body"].get<std::string>().find("Nobody"), std::string::npos);
  EXPECT_FALSE(rejected[0]["at"].get<std::string>().empty());

  // The treasurer clears the list once dealt with.
  EXPECT_EQ(office.PostOk("/api/zendri/sync/rejected", {{"action", "clear"}})["rejected"].size(), 0u);
  EXPECT_EQ(Rejected(office).size(), 0u);
}

TEST_F(TeamSyncTest, ForbiddenRoutesAreNeverRun) {
  const char* const forbidden[] = {"/api/zendri/rbac/save",         "/api/zendri/integrations",
                                   "/api/zendri/%69ntegrations",    "/api/zendri/backup/config",
                                   "/api/zendri/backup/restore",    "/api/zendri/check-update",
                                   "/api/zendri/restart-update",    "/api/zendri/hardware/cash-drawer",
                                   "/api/zendri/open-url",          "/api/zendri/sync/cloud-now",
                                   "/api/x/../zendri/integrations"};
  // One body serves every route in the list, with fields for staff accounts, the payment key,
  // backups and the web page, so that a route run by mistake would leave a trace.
  json evilBody = {{"enabled", true},
                   {"users", StaffUsers()},
                   {"paystackPublicKey", "pk_evil"},
                   {"autoBackupEnabled", true},
                   {"url", "http://127.0.0.1:9/evil"}};
  for (const char* path : forbidden) relay.Queue({{"path", path}, {"body", evilBody}});
  // ReadFile gives an empty text for a missing file, so the later comparison also notices settings
  // written where there were none.
  std::string backupConfigBefore = ReadFile(office.Dir().Path() / "data" / "zendri_backup_config.json");

  json done = SyncNow(office);
  EXPECT_EQ(done["appliedMobileActions"], 0);
  EXPECT_EQ(done["rejectedMobileActions"], std::size(forbidden));

  json staff = StaffFile(office);
  // The staff file may not exist at all; what matters is that staff access was not switched on.
  EXPECT_FALSE(staff.is_object() && staff.value("enabled", false)) << staff.dump();
  EXPECT_EQ(Integrations(office)["paystackPublicKey"], "");
  EXPECT_EQ(ReadFile(office.Dir().Path() / "data" / "zendri_backup_config.json"), backupConfigBefore);
  json rejected = Rejected(office);
  ASSERT_EQ(rejected.size(), std::size(forbidden));
  for (const json& entry : rejected) {
    EXPECT_EQ(entry["status"], 0) << entry.dump();  // refused before anything was sent
    // Nothing of the body is kept for an action refused on reading, unlike one the ledger itself
    // refused.
    EXPECT_EQ(entry["body"], "") << entry.dump();
  }
  // Nothing was applied, so there was no confirming push either.
  EXPECT_EQ(relay.Pushes().size(), 1u);
}

TEST_F(TeamSyncTest, NetworkImportHasExactlyTheCallersRights) {
  std::map<std::string, std::string> tokens = EnableStaffAccess(office);
  // A cashier may enter members but not change the church settings. The settings action carries
  // the admin's token itself: it must not lend its rights to the replay.
  json settingsChange = {{"path", "/api/settings?_znd_tok=" + tokens.at("admin")},
                         {"body", {{"churchName", "Smuggled Church"}, {"_zndToken", tokens.at("admin")}}}};
  // The settings change comes first, so the new member also shows that the import goes on after a
  // refusal.
  json actions = json::array({settingsChange, NewMember("Cashier Entered")});

  // The token beside the actions is the caller's own, and the whole import is judged by the
  // cashier's rights.
  HttpResult imported =
      office.Post("/api/zendri/sync/import", {{"actions", actions}, {"_zndToken", tokens.at("cashier")}});
  ASSERT_EQ(imported.status, 200) << imported.body;
  EXPECT_EQ(imported.Json()["appliedCount"], 1);
  EXPECT_EQ(imported.Json()["rejectedCount"], 1);
  EXPECT_TRUE(imported.Json()["state"].is_object());
  EXPECT_EQ(MembersNamed(office, "Cashier Entered"), 1);
  HttpResult state = office.Get("/api/state?_znd_tok=" + tokens.at("admin"));
  EXPECT_EQ(state.body.find("Smuggled Church"), std::string::npos);

  EXPECT_EQ(office.Get("/api/zendri/sync/rejected").status, 401);  // staff access is on
  HttpResult listed = office.Get("/api/zendri/sync/rejected?_znd_tok=" + tokens.at("cashier"));
  json rejected = listed.Json()["rejected"];
  ASSERT_EQ(rejected.size(), 1u) << listed.body;
  EXPECT_EQ(rejected[0]["source"], "network");
  // The status is 403 and not 0 because /api/settings may be replayed: the action was sent, and
  // the server refused it for the cashier's role.
  EXPECT_EQ(rejected[0]["status"], 403);
  EXPECT_EQ(rejected[0]["error"], "This action is restricted by your administrator.");
  // The admin's token is removed before the entry is stored, so a cashier who reads the list does
  // not find it there.
  EXPECT_EQ(rejected[0]["body"].get<std::string>().find("_zndToken"), std::string::npos);

  // Without a sign-in the import itself is refused, and a viewer may not import at all.
  EXPECT_EQ(office.Post("/api/zendri/sync/import", {{"actions", actions}}).status, 401);
  EXPECT_EQ(office.Post("/api/zendri/sync/import?_znd_tok=" + tokens.at("viewer"), {{"actions", actions}}).status, 403);
  // Still 1: neither refused import entered the member again.
  EXPECT_EQ(MembersNamed(office, "Cashier Entered"), 1);
}

TEST_F(TeamSyncTest, NetworkImportSkipsWhatIsNotAnActionAndNeverSyncsInsideASync) {
  // The number and the plain text are skipped and counted nowhere. The nested import and the path
  // outside /api/ are objects, so they count as the two rejected.
  json actions = json::array({5, "text", {{"path", "/api/zendri/sync/import"}, {"body", {{"actions", json::array()}}}},
                              {{"path", "/state"}}});
  json reply = office.PostOk("/api/zendri/sync/import", {{"actions", actions}});
  EXPECT_EQ(reply["appliedCount"], 0);
  EXPECT_EQ(reply["rejectedCount"], 2);
  EXPECT_TRUE(reply["state"].is_object());
  // A value that is not a list is answered as an import of nothing, not as an error.
  EXPECT_EQ(office.PostOk("/api/zendri/sync/import", {{"actions", "none"}})["appliedCount"], 0);
}

TEST_F(TeamSyncTest, ExportGivesTheStateOfThisInstallation) {
  office.PostOk("/api/member", NewMember("Exported Member")["body"]);
  HttpResult exported = office.Get("/api/zendri/sync/export");
  ASSERT_EQ(exported.status, 200) << exported.body;
  json body = exported.Json();
  EXPECT_EQ(body["appSlug"], "orvela-vinto");
  EXPECT_EQ(body["machineId"], office.Context().MachineId());
  EXPECT_NE(body["state"].dump().find("Exported Member"), std::string::npos);
  // Both installations run on the same computer, so differing ids show that the id belongs to the
  // installation.
  EXPECT_NE(body["machineId"], otherInstallation.Get("/api/zendri/sync/export").Json()["machineId"]);
}

// One failing sync: the codes posted, the relay's prepared answer, and the status and part of the
// text the office must reply with. The office's status can differ from the relay's.
struct FailureCase {
  const char* name;
  json codes;
  int relayStatus;  // 0: the relay answers as usual
  const char* relayBody;
  int status;
  const char* error;
};

TEST_F(TeamSyncTest, FailedSyncsSayWhyAndRememberNothing) {
  FakeServer refusing;
  refusing.Start();
  // A refusal with 403 or 404 keeps its status. One sent with 200 becomes 422, so it cannot pass
  // for success, and a page that is not JSON becomes 502. A passkey of three blanks counts as
  // none, and no saved one can stand in for it.
  const FailureCase cases[] = {
      {"short code", {{"syncRoomCode", "ab"}, {"syncPasskey", kPasskey}}, 0, "", 422, "at least 4 characters"},
      {"blank passkey and none saved", {{"syncRoomCode", kRoom}, {"syncPasskey", "   "}}, 0, "", 422, "at least 4"},
      {"wrong passkey", {{"syncRoomCode", kRoom}, {"syncPasskey", "wrong-pass"}}, 0, "", 403, "Wrong team sync"},
      {"refusal with 404", {{"syncRoomCode", kRoom}, {"syncPasskey", kPasskey}}, 404,
       R"({"ok":false,"error":"No such room."})", 404, "No such room."},
      {"refusal with 200", {{"syncRoomCode", kRoom}, {"syncPasskey", kPasskey}}, 200,
       R"({"ok":false,"error":"Room closed."})", 422, "Room closed."},
      {"proxy page", {{"syncRoomCode", kRoom}, {"syncPasskey", kPasskey}}, 200, "<html>gateway</html>", 502,
       "Could not complete Cloud Sync"},
  };
  for (const FailureCase& c : cases) {
    refusing.Answer(c.relayStatus, c.relayBody);
    // The servers are already running, so this works only because the address is read at each
    // sync.
    ScopedEnv where("ZENDRI_API_BASE", c.relayStatus ? refusing.Base() : relay.Base());
    HttpResult r = office.Post("/api/zendri/sync/cloud-now", c.codes);
    EXPECT_EQ(r.status, c.status) << c.name << ": " << r.body;
    EXPECT_NE(r.body.find(c.error), std::string::npos) << c.name << ": " << r.body;
  }
  {
    // Plain http to another machine would carry the room password in the clear: nothing is sent.
    ScopedEnv plain("ZENDRI_API_BASE", "http://relay.example.com");
    HttpResult r = office.Post("/api/zendri/sync/cloud-now", {{"syncRoomCode", kRoom}, {"syncPasskey", kPasskey}});
    EXPECT_EQ(r.status, 502) << r.body;
    EXPECT_NE(r.body.find("only over https"), std::string::npos) << r.body;
  }
  {
    ScopedEnv nowhere("ZENDRI_API_BASE", "http://127.0.0.1:" + std::to_string(FreePort()));
    HttpResult r = office.Post("/api/zendri/sync/cloud-now", {{"syncRoomCode", kRoom}, {"syncPasskey", kPasskey}});
    EXPECT_EQ(r.status, 502) << r.body;
    EXPECT_NE(r.body.find("Could not connect to Zendri Cloud Sync"), std::string::npos) << r.body;
  }
  json saved = Integrations(office);
  EXPECT_EQ(saved["lastCloudSyncAt"], "");
  // Several cases above used a well-formed room code, so an empty one here shows that codes are
  // saved only after a sync succeeds.
  EXPECT_EQ(saved["syncRoomCode"], "");
}

TEST_F(TeamSyncTest, BackgroundSyncRunsOnlyWhenSwitchedOnAndNeverPushesARefusal) {
  EXPECT_FALSE(sync::CloudSyncIfEnabled(office.Suite().CloudSync()).has_value());
  office.PostOk("/api/zendri/integrations", {{"syncRoomCode", kRoom}, {"syncPasskey", kPasskey}});
  // Saved codes alone are not enough; without the switch the call gives no value, which means no
  // sync was tried.
  EXPECT_FALSE(sync::CloudSyncIfEnabled(office.Suite().CloudSync()).has_value());
  EXPECT_TRUE(relay.Pushes().empty());

  // With staff access on, the state cannot be read without a sign-in: the sync stops there rather
  // than push the refusal to the relay as if it were the church's state.
  office.PostOk("/api/zendri/integrations", {{"cloudSyncEnabled", true}});
  // Comes after the settings are posted, because PostOk sends no token and staff access asks for
  // one.
  EnableStaffAccess(office);
  std::optional<sync::CloudSyncReply> refused = sync::CloudSyncIfEnabled(office.Suite().CloudSync());
  // A value with status 500 means the sync was tried and failed, which differs from the empty
  // result of a sync that is switched off.
  ASSERT_TRUE(refused.has_value());
  EXPECT_EQ(refused->status, 500) << refused->body.dump();
  EXPECT_TRUE(relay.Pushes().empty());
}

}  // namespace
}  // namespace orvela::test
