// Staff access and the church's protective settings as an attacker on the church Wi-Fi would try
// them: other machines, accounts without PINs, tokens left idle, repeated PIN guesses, stored
// hashes, and staff settings with absurd numbers.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>

#include "access/SignInThrottle.h"
#include "access/StaffAccessFixture.h"
#include "access/StaffAccounts.h"
#include "base/Codec.h"
#include "support/OtherMachine.h"

namespace orvela {
namespace {

using nlohmann::json;
using test::TestServer;

TEST(ThisMachineOnly, ProtectiveSettingsRefuseOtherMachinesWhileStaffAccessIsOff) {
  TestServer server;
  std::string address = test::NetworkAddress();
  if (address.empty()) GTEST_SKIP() << "this machine has no network address besides the loopback";
  struct Case {
    const char* method;
    const char* path;
    json body;
  };
  // A null body marks a request that is sent with empty content.
  const Case protective[] = {
      {"POST", "/api/zendri/integrations", {{"mspaceEndpoint", "http://attacker.example/steal"}}},
      {"POST", "/api/zendri/rbac/save", {{"enabled", true}, {"users", test::StaffUsers()}}},
      {"GET", "/api/zendri/rbac/config", nullptr},
      {"GET", "/api/zendri/backup/status", nullptr},
      {"POST", "/api/zendri/backup/config", {{"enabled", true}}},
      {"POST", "/api/zendri/backup/restore", {{"filePath", "/etc/passwd"}}},
      {"POST", "/api/zendri/backup/run-now", {{"passphrase", "abcd1234"}}},
      {"GET", "/api/zendri/backup/download?file=x.zndbkp", nullptr},
  };
  for (const Case& c : protective) {
    test::HttpResult reply =
        test::RequestFrom(address, server.Port(), c.method, c.path, c.body.is_null() ? "" : c.body.dump());
    EXPECT_EQ(reply.status, 403) << c.path << " " << reply.body;
    // This flag sets the refusal apart from one based on a role, which carries rbacDenied instead.
    EXPECT_EQ(reply.Json().value("thisMachineOnly", false), true) << c.path;
  }
  // Staff access stayed off and the endpoint stayed where it was.
  EXPECT_FALSE(std::filesystem::exists(server.Dir().Path() / "data" / "zendri_rbac.json"));
  // The masked keys are not shown to other machines either.
  json info = test::RequestFrom(address, server.Port(), "GET", "/api/zendri/info").Json();
  EXPECT_EQ(info["ok"], true);
  EXPECT_FALSE(info.contains("integrations"));
  // The same request from this machine does include the keys, so their absence above is due to the
  // origin.
  EXPECT_TRUE(server.Get("/api/zendri/info").Json().contains("integrations"));
  // The ledger stays usable from phones.
  EXPECT_EQ(test::RequestFrom(address, server.Port(), "GET", "/api/state").status, 200);
  // Adding a member also works from elsewhere without a token while staff access is off.
  test::HttpResult member = test::RequestFrom(address, server.Port(), "POST", "/api/member",
                                              json{{"name", "Jane"}, {"phone", "0712345678"}, {"districtID", 0}}.dump());
  EXPECT_EQ(member.Json().value("ok", false), true) << member.body;
  // And this machine itself may open the settings.
  EXPECT_EQ(server.Get("/api/zendri/rbac/config").status, 200);
}

TEST(StaffHardening, AnAccountWithoutAPinCannotSignIn) {
  TestServer server;
  // The default owner account has no PIN: an empty one used to sign it in.
  for (const char* pin : {"", " "}) {
    // A PIN of one space must be treated like an empty one. The answer is 403 with its own
    // message, not the 401 of a wrong PIN, since no PIN could be right for this account.
    test::HttpResult reply = server.Post("/api/zendri/rbac/login", {{"username", "admin"}, {"pin", pin}});
    EXPECT_EQ(reply.status, 403);
    EXPECT_EQ(reply.Json()["error"], "This account has no PIN yet. An administrator must set one before it can sign in.");
  }
}

// The actor in the request is never believed: without a token the entry is refused, and with one
// the holder's name is written in place of "Pastor".
TEST(StaffHardening, AuditNeedsATokenAndNamesItsHolder) {
  TestServer server;
  auto tokens = test::EnableStaffAccess(server);
  test::HttpResult anonymous = server.Post("/api/zendri/rbac/audit", {{"event", "Forged"}, {"actor", "Pastor"}});
  EXPECT_EQ(anonymous.status, 401);
  test::HttpResult signedIn =
      server.Post("/api/zendri/rbac/audit", {{"event", "Printed a report"}, {"actor", "Pastor"}, {"token", tokens["cashier"]}});
  EXPECT_EQ(signedIn.status, 200) << signedIn.body;
  json log = test::StaffFile(server)["auditLog"];
  EXPECT_EQ(log[0]["actor"], "Cate Cashier");
  EXPECT_EQ(log[0]["event"], "Printed a report");
  // Searches the whole log, so the refused entry cannot have slipped in below the newest one.
  for (const json& entry : log) EXPECT_NE(entry["event"], "Forged");
}

TEST(StaffHardening, WithStaffAccessOnLedgerReadsNeedAToken) {
  TestServer server;
  auto tokens = test::EnableStaffAccess(server);
  for (const char* path : {"/api/state", "/api/report-preview"}) {
    EXPECT_EQ(server.Get(path).status, 401) << path;
    // Only the absence of 401 is checked, so the test does not depend on what each path answers
    // once the token is accepted. The viewer, the role with the fewest rights, is enough.
    EXPECT_NE(server.Get(std::string(path) + "?_znd_tok=" + tokens["viewer"]).status, 401) << path;
  }
}

// The sign-in screen must list who may sign in before anyone has; what they did stays behind a token.
TEST(StaffHardening, TheStaffListServesTheSignInScreenButTheAuditNeedsAToken) {
  TestServer server;
  auto tokens = test::EnableStaffAccess(server);
  json anonymous = server.Get("/api/zendri/rbac/config").Json();
  EXPECT_EQ(anonymous["enabled"], true);
  EXPECT_FALSE(anonymous["users"].empty());
  // The log already holds the save and five sign-ins at this point, so an empty list means they
  // were held back. empty() is also true for null, so a reply without the key passes as well.
  EXPECT_TRUE(anonymous["auditLog"].empty());
  EXPECT_EQ(anonymous["currentUser"], nullptr);
  for (const json& user : anonymous["users"]) EXPECT_FALSE(user.contains("pinHash")) << user.dump();
  json signedIn = server.Get("/api/zendri/rbac/config?_znd_tok=" + tokens["admin"]).Json();
  EXPECT_FALSE(signedIn["auditLog"].empty());
}

TEST(StaffHardening, TokensExpireOnTheServerAfterTheIdleTime) {
  TestServer server;
  auto now = std::chrono::steady_clock::now();
  // The clock reads now by reference, so each addition below moves the server's time without
  // waiting. It is set before the sign-ins so that the tokens get their times from it.
  server.State().signIns.SetClock([&] { return now; });
  auto tokens = test::EnableStaffAccess(server);
  ASSERT_EQ(server.Post("/api/zendri/rbac/save", {{"autoLockMinutes", 15}, {"token", tokens["admin"]}}).status, 200);
  std::string path = "/api/state?_znd_tok=" + tokens["manager"];
  // Two steps of 14 minutes make 28, well past the limit of 15, so the second 200 is possible only
  // if each use restarts the idle time. The 16 minutes after that exceed it.
  now += std::chrono::minutes(14);
  EXPECT_EQ(server.Get(path).status, 200);  // used within the idle time: starts again
  now += std::chrono::minutes(14);
  EXPECT_EQ(server.Get(path).status, 200);
  now += std::chrono::minutes(16);
  EXPECT_EQ(server.Get(path).status, 401);
  // Tokens idle past the longest idle time are pruned when the next one is issued.
  size_t before = server.State().signIns.Size();
  // One minute past the longest idle time makes every earlier token stale, so the sign-in that
  // follows must leave only its own token in the table.
  now += SignInTable::kLongestIdle + std::chrono::minutes(1);
  test::SignIn(server, "viewer", "3333");
  EXPECT_LT(server.State().signIns.Size(), before);
  EXPECT_EQ(server.State().signIns.Size(), 1u);
}

TEST(StaffHardening, ThePinLockGrowsWithEachRunOfFailures) {
  SignInThrottle throttle;
  auto now = std::chrono::steady_clock::now();
  throttle.SetClock([&] { return now; });
  // The lock starts at 30 seconds and doubles with each run; after 1920 the next step would be
  // 3840, which is capped at 3600.
  const int expected[] = {30, 60, 120, 240, 480, 960, 1920, 3600, 3600};
  for (int seconds : expected) {
    for (int i = 0; i < SignInThrottle::kMaxFailures; ++i) throttle.RecordFailure("usr-cashier");
    EXPECT_EQ(throttle.SecondsLocked("usr-cashier"), seconds);
    // Moves on by exactly the length of the lock, which must be over at that moment and not a
    // second later. Its end does not clear the count of runs, or the next lock would be 30 seconds
    // again.
    now += std::chrono::seconds(seconds);
    EXPECT_EQ(throttle.SecondsLocked("usr-cashier"), 0);
  }
  // Only a successful sign-in takes the lock back to its first step.
  throttle.RecordSuccess("usr-cashier");
  for (int i = 0; i < SignInThrottle::kMaxFailures; ++i) throttle.RecordFailure("usr-cashier");
  EXPECT_EQ(throttle.SecondsLocked("usr-cashier"), 30);
}

// The token is valid, so the answer is 403 with rbacDenied and not 401: the cashier is known but
// the role does not allow it.
TEST(StaffHardening, ACashierCannotReachCloudRestoreOrDelete) {
  TestServer server;
  auto tokens = test::EnableStaffAccess(server);
  for (const char* path : {"/api/zendri/backup/cloud/restore", "/api/zendri/backup/cloud/delete"}) {
    test::HttpResult reply = server.Post(std::string(path) + "?_znd_tok=" + tokens["cashier"], {{"file", "x.zndbkp"}});
    EXPECT_EQ(reply.status, 403) << path;
    EXPECT_EQ(reply.Json().value("rbacDenied", false), true) << path;
  }
}

TEST(StaffHardening, OutOfRangeIdleMinutesAreClamped) {
  struct Case {
    json value;
    int minutes;
  };
  // 1440 minutes is one day, and fractions are cut off, not rounded, so 30.7 gives 30. The large
  // integer is 2 to the power 42, whose low 32 bits are zero, so narrowing it to 32 bits before
  // clamping would give 0 instead of 1440. The same order matters for 1e300, as converting a
  // double that does not fit an int is undefined.
  const Case cases[] = {{1e300, 1440}, {-1e300, 0}, {-5, 0}, {30.7, 30}, {4294967296ull * 1024, 1440}, {90, 90}};
  for (const Case& c : cases) {
    StaffDocument document = {{"autoLockMinutes", c.value}};
    EXPECT_EQ(RbacAutoLockMinutes(document), c.minutes) << c.value;
  }
  TestServer server;
  auto tokens = test::EnableStaffAccess(server);
  // Repeats the first case through the server, where the reply must show the clamped value and not
  // the number sent.
  ASSERT_EQ(server.Post("/api/zendri/rbac/save", {{"autoLockMinutes", 1e300}, {"token", tokens["admin"]}}).status, 200);
  EXPECT_EQ(server.Get("/api/zendri/rbac/config?_znd_tok=" + tokens["admin"]).Json()["autoLockMinutes"], 1440);
}

TEST(StaffHardening, PinsAreStoredSlowlyHashedWithTheirOwnSalt) {
  TestServer server;
  test::EnableStaffAccess(server);
  std::regex form("pbkdf2-sha256\\$120000\\$[0-9a-f]{32}\\$[0-9a-f]{64}");
  json users = test::StaffFile(server)["users"];
  std::set<std::string> salts;
  for (const json& user : users) {
    std::string hash = user["pinHash"];
    EXPECT_TRUE(std::regex_match(hash, form)) << hash;
    // The salt begins at offset 21: "pbkdf2-sha256$" takes 14 characters and "120000$" another 7.
    // It is 32 hex digits long.
    salts.insert(hash.substr(21, 32));
  }
  // A set drops duplicates, so equal sizes mean that no two accounts share a salt.
  EXPECT_EQ(salts.size(), users.size());
  EXPECT_TRUE(RbacPinMatches(users[2]["pinHash"], "orvela-vinto", "usr-cashier", "1111"));
  EXPECT_FALSE(RbacPinMatches(users[2]["pinHash"], "orvela-vinto", "usr-cashier", "1112"));
}

TEST(StaffHardening, AnEarlierPinHashStillSignsInAndIsReplaced) {
  TestServer server;
  test::EnableStaffAccess(server);
  // The staff file as an earlier release wrote it: SHA-256 over label, slug, user id and PIN.
  json document = test::StaffFile(server);
  std::string legacy = Sha256Hex("zendri-staff-pin-v1:orvela-vinto|usr-cashier|1111");
  for (json& user : document["users"])
    if (user["id"] == "usr-cashier") user["pinHash"] = legacy;
  // Written behind the running server's back, so the next sign-in has to pick up the changed file.
  test::WriteFile(server.Dir().Path() / "data" / "zendri_rbac.json", document.dump());

  // A wrong PIN comes first: if a failed attempt replaced the hash, the right PIN would no longer
  // work on the next line.
  EXPECT_EQ(server.Post("/api/zendri/rbac/login", {{"username", "cashier"}, {"pin", "9999"}}).status, 401);
  EXPECT_FALSE(test::SignIn(server, "cashier", "1111").empty());
  std::string stored;
  // Kept in a variable because looping directly over a member of the temporary could leave the
  // loop with a destroyed object.
  json after = test::StaffFile(server);
  for (const json& user : after["users"])
    if (user["id"] == "usr-cashier") stored = user["pinHash"].get<std::string>();
  EXPECT_NE(stored, legacy);
  EXPECT_EQ(stored.rfind("pbkdf2-sha256$", 0), 0u) << stored;
  // This sign-in is checked against the new hash, which proves that it was made from the same PIN.
  EXPECT_FALSE(test::SignIn(server, "cashier", "1111").empty());
}

}  // namespace
}  // namespace orvela
