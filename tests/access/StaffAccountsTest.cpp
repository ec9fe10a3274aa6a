/*
 * Drives the staff-access endpoints of a running server over HTTP and checks both the replies and
 * the JSON document the server leaves in its data directory. Every test builds its own TestServer,
 * so accounts, tokens and audit entries never carry over from one test to the next. Tests that
 * save StaffUsers without "enabled" leave access off, and later saves then need no credentials.
 * Tests that call EnableStaffAccess get a token per role, and from then on a save needs an
 * administrator's token or PIN. Replies show what a client may see, while StaffFile and AuditLog
 * show what was really stored.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "access/StaffAccessFixture.h"

namespace orvela::test {
namespace {

using nlohmann::json;

// Returns a reference into the list, so a caller that passes a temporary, such as a freshly parsed
// reply, must copy the result within the same statement.
const json& FindById(const json& list, const std::string& id) {
  for (const json& item : list)
    if (item.value("id", "") == id) return item;
  // Static, so the reference returned after a failed search stays valid once the function ends.
  static const json none;
  ADD_FAILURE() << "no element with id " << id;
  return none;
}

// The ASSERT leaves only this helper, not the calling test, so a reply that is not a JSON object
// is recorded as a failure and the caller's later checks still run.
void ExpectRefusal(const HttpResult& r, int status, const std::string& message) {
  EXPECT_EQ(r.status, status) << r.body;
  json body = r.Json();
  ASSERT_TRUE(body.is_object()) << r.body;
  EXPECT_EQ(body["ok"], false);
  EXPECT_EQ(body["error"], message);
}

// Reads the log from the stored file rather than from a reply, newest entry first, so index 0 is
// the last thing recorded.
json AuditLog(TestServer& server) { return StaffFile(server)["auditLog"]; }

// Without a staff file the server answers from built-in defaults: access off and one owner account
// that has no PIN. Reading the configuration must not create the file, which the last check
// confirms.
TEST(StaffAccounts, FreshInstallationReportsAccessOffAndTheOwnerAccountWithoutWritingTheFile) {
  TestServer server;
  HttpResult r = server.Get("/api/zendri/rbac/config");
  ASSERT_EQ(r.status, 200);
  EXPECT_EQ(r.Header("Content-Type"), "application/json; charset=utf-8");
  json body = r.Json();
  EXPECT_EQ(body["ok"], true);
  EXPECT_EQ(body["enabled"], false);
  EXPECT_EQ(body["requireLoginOnStart"], false);
  EXPECT_EQ(body["autoLockMinutes"], 0);
  EXPECT_EQ(body["currentUser"]["id"], "usr-admin");
  EXPECT_EQ(body["currentUser"]["username"], "admin");
  EXPECT_EQ(body["currentUser"]["hasPin"], false);
  EXPECT_FALSE(body["currentUser"].contains("pinHash"));
  EXPECT_EQ(body["users"].size(), 1u);
  EXPECT_EQ(body["auditLog"], json::array());
  EXPECT_FALSE(body.contains("token"));
  std::regex stamp(R"(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2})");
  // regex_match has to cover the whole string, so a stamp with a time zone or fractions of a
  // second would fail.
  EXPECT_TRUE(std::regex_match(body["currentUser"]["createdAt"].get<std::string>(), stamp));
  EXPECT_FALSE(std::filesystem::exists(server.Dir().Path() / "data" / "zendri_rbac.json"));
}

TEST(StaffAccounts, DefaultRolesCarryTheirScreensAndPermissions) {
  TestServer server;
  json roles = server.Get("/api/zendri/rbac/config").Json()["roles"];
  // role, fullAccess, allowedViews, allowedSuiteTabs, then C E D X P F S U
  struct Row {
    // The brace lists for views and tabs become JSON arrays: {"customers", "hardware"} is a
    // two-element array, as its elements are not key and value pairs. The viewer's tabs use
    // json::array() because empty braces would give null, which does not equal an empty array.
    const char* id;
    bool full;
    json views, tabs;
    bool c, e, d, x, p, f, s, u;
  };
  const Row rows[] = {
      {"admin", true, {"*"}, {"*"}, true, true, true, true, true, true, true, true},
      {"manager", false, {"*"}, {"customers", "hardware", "backups", "updates", "support", "about"},
       true, true, false, true, true, true, false, false},
      {"cashier", false, {"__preset_frontdesk__"}, {"customers", "hardware"},
       true, true, false, false, true, false, false, false},
      {"accountant", false, {"__preset_finance__"}, {"customers", "backups", "about"},
       false, false, false, true, true, true, false, false},
      {"viewer", false, {"0"}, json::array(), false, false, false, false, true, false, false, false},
  };
  // Stops before the loop when the counts differ, since roles are compared by position and the
  // order of the rows is therefore part of what is checked.
  ASSERT_EQ(roles.size(), std::size(rows));
  for (size_t i = 0; i < std::size(rows); ++i) {
    const Row& row = rows[i];
    const json& role = roles[i];
    SCOPED_TRACE(row.id);
    EXPECT_EQ(role["id"], row.id);
    EXPECT_EQ(role["isSystem"], true);
    EXPECT_EQ(role["fullAccess"], row.full);
    EXPECT_EQ(role["allowedViews"], row.views);
    EXPECT_EQ(role["allowedSuiteTabs"], row.tabs);
    // The whole object is compared, so an action added to a role fails here until it gets its own
    // column in the table.
    json expected = {{"canCreate", row.c},  {"canEdit", row.e},          {"canDelete", row.d},
                     {"canExport", row.x},  {"canPrint", row.p},         {"canViewFinancials", row.f},
                     {"canManageSettings", row.s}, {"canManageUsers", row.u}};
    EXPECT_EQ(role["actions"], expected);
  }
  EXPECT_EQ(roles[1]["name"], "Branch / Shift Manager");
  EXPECT_EQ(roles[4]["description"],
            "Inspect assigned screens only. All create, edit, delete, refund & settings actions are blocked.");
}

// The name is sent with spaces around it and in capitals, so the lookup has to trim it and ignore
// case. Access is still off here, which shows that signing in does not depend on the switch.
TEST(StaffAccounts, SignInFindsTheUsernameInAnyCaseAndRecordsIt) {
  TestServer server;
  ASSERT_EQ(server.Post("/api/zendri/rbac/save", {{"users", StaffUsers()}}).status, 200);
  HttpResult r = server.Post("/api/zendri/rbac/login", {{"username", "  ADMIN "}, {"pin", "2468"}});
  ASSERT_EQ(r.status, 200) << r.body;
  json body = r.Json();
  EXPECT_EQ(body["ok"], true);
  std::string token = body["token"];
  // The token is the fixed prefix followed by 24 upper-case hex digits.
  EXPECT_TRUE(std::regex_match(token, std::regex("ZNDSESS-[0-9A-F]{24}"))) << token;
  EXPECT_EQ(body["user"]["id"], "usr-admin");
  EXPECT_EQ(body["user"]["hasPin"], true);
  EXPECT_EQ(body["config"]["currentUser"]["id"], "usr-admin");
  EXPECT_EQ(body["config"]["token"], token);

  json log = StaffFile(server)["auditLog"];
  ASSERT_EQ(log.size(), 2u);  // the save, then the sign-in
  // Entries run newest first: the sign-in is at index 0 and the earlier save at index 1.
  EXPECT_EQ(log[0]["actor"], "Admin / Owner");
  EXPECT_EQ(log[0]["event"], "Signed in (admin)");
  // Two sign-ins never share a token.
  EXPECT_NE(SignIn(server, "usr-admin", "2468"), token);
}

TEST(StaffAccounts, SignInRefusals) {
  TestServer server;
  json users = StaffUsers();
  // Index 4 relies on the order in which StaffUsers lists the accounts.
  users[4]["active"] = false;  // the viewer is suspended
  ASSERT_EQ(server.Post("/api/zendri/rbac/save", {{"users", users}}).status, 200);

  ExpectRefusal(server.Post("/api/zendri/rbac/login", {{"username", "nobody"}, {"pin", "1"}}), 404,
                "User account not found.");
  ExpectRefusal(server.Post("/api/zendri/rbac/login", json::object()), 404, "User account not found.");
  // The PIN is the right one, so the 403 comes from the suspension alone.
  ExpectRefusal(server.Post("/api/zendri/rbac/login", {{"userId", "usr-viewer"}, {"pin", "3333"}}), 403,
                "This staff account is currently suspended. Contact your administrator.");
  ExpectRefusal(server.Post("/api/zendri/rbac/login", {{"username", "cashier"}, {"pin", "1112"}}), 401,
                "Incorrect PIN. Please try again.");
  // A request without a PIN gets the same answer as a wrong one and is logged in the same way.
  ExpectRefusal(server.Post("/api/zendri/rbac/login", {{"username", "cashier"}}), 401,
                "Incorrect PIN. Please try again.");

  json log = AuditLog(server);
  ASSERT_GE(log.size(), 2u);
  // The two newest entries are the two refused PINs above, which were the last requests sent. Each
  // names the account that was tried.
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(log[i]["actor"], "Cate Cashier");
    EXPECT_EQ(log[i]["event"], "Failed PIN sign-in attempt blocked");
  }
  // Spaces around the PIN are trimmed, and two failures are not yet enough to lock the account.
  EXPECT_FALSE(SignIn(server, "usr-cashier", " 1111 ").empty());
}

TEST(StaffAccounts, PinIsStoredOnlyAsAHashAndNeverReturned) {
  TestServer server;
  // A long PIN keeps the text searches below reliable: a short one such as 1111 could turn up by
  // chance inside a hash or a time stamp.
  const std::string pin = "90817263";
  json users = StaffUsers();
  users[2]["pin"] = pin;
  HttpResult r = server.Post("/api/zendri/rbac/save", {{"users", users}});
  ASSERT_EQ(r.status, 200) << r.body;
  EXPECT_EQ(r.body.find(pin), std::string::npos);
  // Copied into a value because the parsed reply it comes from is destroyed at the end of this
  // statement.
  json cashier = FindById(r.Json()["users"], "usr-cashier");
  EXPECT_EQ(cashier["hasPin"], true);
  EXPECT_FALSE(cashier.contains("pin"));
  EXPECT_FALSE(cashier.contains("pinHash"));

  // The file and the reply mirror each other: the file holds pinHash without hasPin, the reply
  // holds hasPin without pinHash, and neither holds the PIN.
  json stored = FindById(StaffFile(server)["users"], "usr-cashier");
  EXPECT_FALSE(stored.contains("pin"));
  EXPECT_FALSE(stored.contains("hasPin"));
  // Four fields parted by dollar signs, the last two being 16 and 32 bytes in hex. Changing the
  // 120000 field or either length breaks this match and the one in the hardening tests.
  EXPECT_TRUE(std::regex_match(stored["pinHash"].get<std::string>(), std::regex("pbkdf2-sha256\\$120000\\$[0-9a-f]{32}\\$[0-9a-f]{64}")));

  HttpResult login = server.Post("/api/zendri/rbac/login", {{"username", "cashier"}, {"pin", pin}});
  ASSERT_EQ(login.status, 200);
  for (const HttpResult& reply : {login, server.Get("/api/zendri/rbac/config")})
    EXPECT_EQ(reply.body.find(stored["pinHash"].get<std::string>()), std::string::npos) << "hash leaked";

  // Searches every regular file under the data directory, not just the staff document, so a PIN
  // copied into some other file there would be found too.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(server.Dir().Path() / "data")) {
    if (!entry.is_regular_file()) continue;
    EXPECT_EQ(ReadFile(entry.path()).find(pin), std::string::npos) << entry.path();
  }
}

// A user saved without a PIN must keep the stored hash, otherwise each edit made through the
// interface would lock the staff out.
TEST(StaffAccounts, SaveKeepsStoredHashesAndNamesNewUsers) {
  TestServer server;
  ASSERT_EQ(server.Post("/api/zendri/rbac/save", {{"users", StaffUsers()}}).status, 200);
  std::string cashierHash = FindById(StaffFile(server)["users"], "usr-cashier")["pinHash"];

  // The interface sends users back as it received them: no PIN, only "hasPin".
  json users = server.Get("/api/zendri/rbac/config").Json()["users"];
  // The new user has no id, so the server must make one, and "shift" is a field of no special
  // meaning that has to survive the save.
  users.push_back({{"name", "New Steward"}, {"roleId", "cashier"}, {"pin", "5555"}, {"shift", "evening"}});
  HttpResult r = server.Post("/api/zendri/rbac/save", {{"users", users}, {"auditNote", "Added a steward"}});
  ASSERT_EQ(r.status, 200) << r.body;

  json stored = StaffFile(server)["users"];
  // Equality means the hash was carried over untouched.
  EXPECT_EQ(FindById(stored, "usr-cashier")["pinHash"], cashierHash);
  const json& added = stored.back();
  // rfind with start position 0 can match only at the very beginning, so a result of 0 means the
  // id has this prefix.
  EXPECT_EQ(added["id"].get<std::string>().rfind("usr-", 0), 0u) << added;
  EXPECT_EQ(added["shift"], "evening");
  EXPECT_EQ(added["pinHash"].get<std::string>().rfind("pbkdf2-sha256$", 0), 0u);
  EXPECT_FALSE(SignIn(server, added["id"], "5555").empty());
  EXPECT_FALSE(SignIn(server, "usr-cashier", "1111").empty());

  json log = StaffFile(server)["auditLog"];
  bool noted = false;
  // The sign-ins above added newer entries, so the note is searched for instead of being expected
  // at index 0. With access off and no token the actor is plain "Admin", not the account's name.
  for (const json& entry : log) noted |= entry["event"] == "Added a steward" && entry["actor"] == "Admin";
  EXPECT_TRUE(noted) << log;
}

// Covers three ways to end up without a working administrator: an owner saved without a PIN, the
// default owner who has none, and an owner who is suspended.
TEST(StaffAccounts, SaveRefusesToLeaveNoUsableAdministrator) {
  TestServer server;
  // An empty PIN makes StaffUser leave the "pin" key out altogether.
  json noPin = json::array({StaffUser("usr-admin", "Admin / Owner", "admin", "")});
  ExpectRefusal(server.Post("/api/zendri/rbac/save", {{"enabled", true}, {"users", noPin}}), 422,
                "Set a 4-8 digit PIN on your Owner / Administrator account before turning on Staff Access.");
  ExpectRefusal(server.Post("/api/zendri/rbac/save", {{"enabled", true}}), 422,
                "Set a 4-8 digit PIN on your Owner / Administrator account before turning on Staff Access.");
  // This request does not turn access on, yet it is refused: one administrator must stay active
  // even while access is off.
  json inactive = StaffUsers();
  inactive[0]["active"] = false;
  ExpectRefusal(server.Post("/api/zendri/rbac/save", {{"users", inactive}}), 422,
                "At least one active Owner / Administrator account must remain enabled.");
  // A refused save must change nothing, so after three refusals there is still no file.
  EXPECT_FALSE(std::filesystem::exists(server.Dir().Path() / "data" / "zendri_rbac.json"));
  EXPECT_EQ(server.Get("/api/zendri/rbac/config").Json()["enabled"], false);
}

// Each request carries only credentials and no changes, so the status depends on the permission
// check alone. The right admin PIN comes after two wrong ones and must still be accepted.
TEST(StaffAccounts, SaveWhileAccessIsOnNeedsAnAdministrator) {
  TestServer server;
  auto tokens = EnableStaffAccess(server);
  const std::string denied = "Administrator permission or Admin PIN is required to update users and roles.";
  struct Row {
    const char* what;
    json request;
    int status;
  };
  const Row rows[] = {
      {"nothing", json::object(), 403},
      {"cashier token", {{"token", tokens["cashier"]}}, 403},
      {"manager token", {{"token", tokens["manager"]}}, 403},
      {"unknown token", {{"token", "ZNDSESS-000000000000000000000000"}}, 403},
      {"wrong admin PIN", {{"adminPin", "9999"}}, 403},
      {"a cashier's PIN as admin PIN", {{"adminPin", "1111"}}, 403},
      {"admin token", {{"token", tokens["admin"]}}, 200},
      {"admin PIN", {{"adminPin", "2468"}}, 200},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    HttpResult r = server.Post("/api/zendri/rbac/save", row.request);
    EXPECT_EQ(r.status, row.status) << r.body;
    if (row.status == 403) {
      json body = r.Json();
      // Comparing the whole body proves that a refusal carries nothing more, such as the
      // configuration or a token.
      EXPECT_EQ(body, json({{"ok", false}, {"rbacDenied", true}, {"error", denied}}));
    }
  }
}

// Turning access on would shut out the person doing it, so the reply to a save without a token
// includes a new one for the administrator. Both query names, _znd_tok and token, must accept it.
TEST(StaffAccounts, SaveWithoutATokenSignsTheActingAdministratorIn) {
  TestServer server;
  HttpResult r = server.Post("/api/zendri/rbac/save", {{"enabled", true}, {"autoLockMinutes", 5}, {"users", StaffUsers()}});
  ASSERT_EQ(r.status, 200) << r.body;
  json body = r.Json();
  EXPECT_EQ(body["enabled"], true);
  EXPECT_EQ(body["autoLockMinutes"], 5);
  EXPECT_EQ(body["requireLoginOnStart"], false);
  EXPECT_EQ(body["currentUser"]["id"], "usr-admin");
  std::string token = body["token"];
  json seen = server.Get("/api/zendri/rbac/config?_znd_tok=" + token).Json();
  EXPECT_EQ(seen["currentUser"]["id"], "usr-admin");
  EXPECT_EQ(server.Get("/api/zendri/rbac/config?token=" + token).Json()["currentUser"]["id"], "usr-admin");
  // With access on, the staff list is not shown without a token.
  EXPECT_EQ(server.Get("/api/state").status, 401);
}

TEST(StaffAccounts, SignOutEndsTheTokenAndIsRecorded) {
  TestServer server;
  auto tokens = EnableStaffAccess(server);
  std::string token = tokens["cashier"];
  HttpResult out = server.Post("/api/zendri/rbac/logout", {{"token", token}});
  EXPECT_EQ(out.status, 200);
  EXPECT_EQ(out.Json(), json({{"ok", true}}));
  json log = AuditLog(server);
  EXPECT_EQ(log[0]["actor"], "Cate Cashier");
  EXPECT_EQ(log[0]["event"], "Signed out / locked workstation");

  EXPECT_EQ(server.Get("/api/state?_znd_tok=" + token).status, 401);
  // The count is taken before the second sign-out, which must succeed without adding an entry
  // because the token no longer belongs to anyone.
  size_t entries = log.size();
  EXPECT_EQ(server.Post("/api/zendri/rbac/logout", {{"token", token}}).Json(), json({{"ok", true}}));
  EXPECT_EQ(AuditLog(server).size(), entries);
}

// The cashier never signs out; saving the account as inactive is enough to make the next request
// with the old token fail.
TEST(StaffAccounts, SuspendingAUserEndsTheirSignIn) {
  TestServer server;
  auto tokens = EnableStaffAccess(server);
  json users = server.Get("/api/zendri/rbac/config?_znd_tok=" + tokens["admin"]).Json()["users"];
  for (json& user : users)
    if (user["id"] == "usr-cashier") user["active"] = false;
  ASSERT_EQ(server.Post("/api/zendri/rbac/save", {{"token", tokens["admin"]}, {"users", users}}).status, 200);
  EXPECT_EQ(server.Get("/api/state?_znd_tok=" + tokens["cashier"]).status, 401);
}

TEST(StaffAccounts, AuditEntriesNameTheSignedInUserOnly) {
  TestServer server;
  auto tokens = EnableStaffAccess(server);
  // One count covers both requests below: a blank event is answered with ok but not recorded, and
  // an event without a token is refused.
  size_t before = AuditLog(server).size();
  EXPECT_EQ(server.Post("/api/zendri/rbac/audit", {{"event", "   "}, {"token", tokens["viewer"]}}).Json(),
            json({{"ok", true}}));
  EXPECT_EQ(server.Post("/api/zendri/rbac/audit", {{"event", "Opened drawer"}, {"actor", " Ann "}}).status, 401);
  EXPECT_EQ(AuditLog(server).size(), before);

  struct Row {
    json request;
    const char* actor;
  };
  // The first row also sends an actor of its own, which must give way to the name of the token's
  // holder. The viewer has no editing rights, so any sign-in is enough to add an entry.
  const Row rows[] = {
      {{{"event", "Printed receipt 12"}, {"token", tokens["viewer"]}, {"actor", "ignored"}}, "Vic Viewer"},
      {{{"event", "Opened drawer"}, {"token", tokens["cashier"]}}, "Cate Cashier"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(server.Post("/api/zendri/rbac/audit", row.request).Json(), json({{"ok", true}}));
    json top = AuditLog(server)[0];
    EXPECT_EQ(top["actor"], row.actor);
    EXPECT_EQ(top["event"], row.request["event"]);
    // Actor, event and one more key: a token copied over from the request would make four.
    EXPECT_EQ(top.size(), 3u);
  }
}

// The save, the sign-in and 104 events make 106 entries. The oldest six go, namely the save, the
// sign-in and events 0 to 3, which leaves event 103 at the front and event 4 at the back.
TEST(StaffAccounts, AuditLogKeepsTheNewestHundred) {
  TestServer server;
  ASSERT_EQ(server.Post("/api/zendri/rbac/save", {{"users", StaffUsers()}}).status, 200);
  std::string token = SignIn(server, "admin", "2468");
  for (int i = 0; i < 104; ++i)
    ASSERT_EQ(server.Post("/api/zendri/rbac/audit", {{"event", "event " + std::to_string(i)}, {"token", token}}).status,
              200);
  json log = StaffFile(server)["auditLog"];
  ASSERT_EQ(log.size(), 100u);
  EXPECT_EQ(log.front()["event"], "event 103");
  EXPECT_EQ(log.back()["event"], "event 4");
  EXPECT_EQ(log.front()["actor"], "Admin / Owner");
}

TEST(StaffAccounts, DamagedFileCountsAsDefaultsAndIsReplacedOnTheNextWrite) {
  TestServer server;
  // The array is cut off, so the text does not parse at all.
  WriteFile(server.Dir().Path() / "data" / "zendri_rbac.json", "[1, 2");
  json body = server.Get("/api/zendri/rbac/config").Json();
  EXPECT_EQ(body["enabled"], false);
  EXPECT_EQ(body["currentUser"]["id"], "usr-admin");
  ASSERT_EQ(server.Post("/api/zendri/rbac/save", {{"auditNote", "Checked"}}).status, 200);
  json stored = StaffFile(server);
  // StaffFile gives a discarded value instead of throwing when the text does not parse, and that
  // value is not an object, so this also proves the file is valid JSON again.
  ASSERT_TRUE(stored.is_object());
  EXPECT_EQ(stored["roles"].size(), 5u);
  EXPECT_EQ(stored["auditLog"][0]["event"], "Checked");
  std::string text = ReadFile(server.Dir().Path() / "data" / "zendri_rbac.json");
  // Pins the file's layout: CRLF line ends and an indent of two spaces.
  EXPECT_NE(text.find("\r\n  \"requireLoginOnStart\": false"), std::string::npos);
}

// A known path called with the wrong method is answered as an unknown action, with 404 and not
// 405.
TEST(StaffAccounts, StaffEndpointsAnswerOnlyTheirMethods) {
  TestServer server;
  for (const char* path : {"/api/zendri/rbac/login", "/api/zendri/rbac/save"}) {
    HttpResult r = server.Get(path);
    ExpectRefusal(r, 404, "Requested action is not available.");
  }
  ExpectRefusal(server.Post("/api/zendri/rbac/config", json::object()), 404, "Requested action is not available.");
}

}  // namespace
}  // namespace orvela::test
