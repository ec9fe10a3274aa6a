/*
 * Checks who may do what on the server once staff access is on, by comparing the gate's decisions
 * with tables of role, method, path and body. Most checks hand a request built in memory straight
 * to the gate through ExpectDecision, which compares the complete refusal; a smaller set goes
 * through the running server to show that the gate stands in front of the routes. The fixture
 * switches staff access on and signs the roles in before the gate is assembled. Two tests at the
 * end start without staff access, to cover the switched-off state and changes to the staff file.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "access/PermissionGate.h"
#include "access/StaffAccessFixture.h"

namespace orvela::test {
namespace {

using nlohmann::json;

// The outcomes a case can name. SignIn stands for status 401; ReadOnly, Export and Restricted
// share 403 and differ only in the error text, so a case shows which rule refused and not just
// that one did.
enum class Expect { Pass, SignIn, ReadOnly, Export, Restricted };

const char* Describe(Expect e) {
  switch (e) {
    case Expect::Pass: return "pass";
    case Expect::SignIn: return "401";
    case Expect::ReadOnly: return "403 read-only";
    case Expect::Export: return "403 export";
    case Expect::Restricted: return "403 restricted";
  }
  // The switch names each enumerator and has no default, so this line serves only a value outside
  // the enum.
  return "?";
}

// The exact refusal reply for each outcome.
json RefusalBody(Expect e) {
  switch (e) {
    // A missing sign-in is marked "rbacRequired" and the three 403 replies "rbacDenied", so the
    // two kinds can be told apart without reading the error text.
    case Expect::SignIn:
      return {{"ok", false}, {"rbacRequired", true}, {"error", "Please sign in with your staff account to perform this action."}};
    case Expect::ReadOnly:
      return {{"ok", false}, {"rbacDenied", true},
              {"error", "Your account has read-only access and cannot create or modify records."}};
    case Expect::Export:
      return {{"ok", false}, {"rbacDenied", true}, {"error", "Your account does not have permission to export or download data."}};
    case Expect::Restricted:
      return {{"ok", false}, {"rbacDenied", true}, {"error", "This action is restricted by your administrator."}};
    // A pass has no refusal reply, so it leaves the switch and gives the JSON null below. The
    // callers here ask only for refusals.
    case Expect::Pass: break;
  }
  return nullptr;
}

// Whatever is not SignIn becomes 403, Pass included, so the result means something only after a
// pass has been ruled out.
int RefusalStatus(Expect e) { return e == Expect::SignIn ? 401 : 403; }

// One request of the rule table and the outcome it must have. The pointers refer to string
// literals, so a row owns nothing.
struct GateCase {
  const char* role;  // "" = no token
  const char* method;
  // Without a query: the token is added separately from the role.
  const char* path;
  // Can change the outcome on the same method and path: for a cashier posting to the customer
  // book, {"action":"save"} passes and {"action":"delete"} is restricted.
  const char* body;
  Expect expect;
};

// Staff access on, the default roles. Derived from the rules: exempt paths, a sign-in for the rest,
// ledger write routes judged as writes whatever the method, then the permission each path needs.
const GateCase kCases[] = {
    // No token: only the identity routes, the staff endpoints (which check for themselves), the
    // page's files and OPTIONS on routes that change nothing pass; everything else needs a sign-in.
    {"", "GET", "/api/state", "", Expect::SignIn},
    {"", "POST", "/api/state", "{}", Expect::SignIn},
    {"", "GET", "/api/zendri/info", "", Expect::Pass},
    {"", "POST", "/api/zendri/error-report", "{}", Expect::Pass},
    {"", "POST", "/api/zendri/rbac/audit", "{}", Expect::Pass},
    {"", "GET", "/zendri-shell.js", "", Expect::Pass},
    {"", "POST", "/index.html", "{}", Expect::Pass},
    {"", "GET", "/api/zendri/customers", "", Expect::SignIn},
    {"", "GET", "/api/zendri/rbac/config", "", Expect::Pass},
    {"", "GET", "/api/preset", "", Expect::SignIn},
    {"", "GET", "/api/csv-template", "", Expect::SignIn},
    {"", "GET", "/api/no-such-route", "", Expect::SignIn},
    {"", "OPTIONS", "/api/zendri/customers", "", Expect::Pass},
    {"", "POST", "/api/group", "{}", Expect::SignIn},
    {"", "POST", "/api/preset", "{}", Expect::SignIn},
    {"", "POST", "/api/receipt-view", "{}", Expect::SignIn},
    {"", "POST", "/api/receipt-search", "{}", Expect::SignIn},
    {"", "POST", "/api/member-search", "{}", Expect::SignIn},
    {"", "POST", "/api/zendri/backup/cloud/status", "{}", Expect::SignIn},
    {"", "GET", "/api/receipt", R"({"amount":100})", Expect::SignIn},
    {"", "GET", "/api/settings", "", Expect::SignIn},
    {"", "GET", "/api/dispatch-sms", "", Expect::SignIn},
    {"", "GET", "/api/zendri/backup/status", "", Expect::SignIn},
    {"", "GET", "/api/zendri/sync/export", "", Expect::SignIn},
    {"", "DELETE", "/api/zendri/customers", "", Expect::SignIn},
    {"", "PUT", "/api/zendri/customers", "{}", Expect::SignIn},
    {"", "PATCH", "/api/receipt", "{}", Expect::SignIn},
    {"", "OPTIONS", "/api/receipt", R"({"amount":100})", Expect::SignIn},
    // Viewer: reads, previews, status and scans only.
    {"viewer", "GET", "/api/state", "", Expect::Pass},
    {"viewer", "POST", "/api/receipt", "{}", Expect::ReadOnly},
    {"viewer", "GET", "/api/receipt", "{}", Expect::ReadOnly},
    {"viewer", "PATCH", "/api/receipt", "{}", Expect::ReadOnly},
    {"viewer", "OPTIONS", "/api/receipt", "{}", Expect::ReadOnly},
    {"viewer", "HEAD", "/api/member", "", Expect::ReadOnly},
    {"viewer", "POST", "/api/receipt-view", "{}", Expect::Pass},
    {"viewer", "POST", "/api/report-preview", "{}", Expect::Pass},
    {"viewer", "POST", "/api/receipt-search", "{}", Expect::Pass},
    {"viewer", "POST", "/api/member-search", "{}", Expect::Pass},
    {"viewer", "POST", "/api/zendri/backup/cloud/status", "{}", Expect::Pass},
    {"viewer", "POST", "/api/zendri/hardware/scan", "{}", Expect::Pass},
    {"viewer", "POST", "/api/zendri/check-update", "{}", Expect::Pass},
    {"viewer", "POST", "/api/zendri/open-url", "{}", Expect::Pass},
    {"viewer", "POST", "/api/zendri/notify", "{}", Expect::Pass},
    {"viewer", "PUT", "/api/zendri/customers", "{}", Expect::ReadOnly},
    {"viewer", "POST", "/api/zendri/sms/send", "{}", Expect::ReadOnly},
    {"viewer", "GET", "/api/zendri/backup/status", "", Expect::Pass},
    {"viewer", "GET", "/api/zendri/backup/download", "", Expect::Export},
    {"viewer", "GET", "/api/zendri/sync/export", "", Expect::Export},
    {"viewer", "GET", "/api/preset", "", Expect::Restricted},
    {"viewer", "GET", "/api/zendri/business-profile", "", Expect::Pass},
    {"viewer", "DELETE", "/api/zendri/customers", "", Expect::Restricted},
    {"viewer", "PATCH", "/api/zendri/customers", "", Expect::Pass},
    // Cashier: creates and edits, no exports, no settings, no deletes.
    {"cashier", "POST", "/api/receipt", "{}", Expect::Pass},
    {"cashier", "GET", "/api/dispatch-sms", "", Expect::Pass},
    {"cashier", "POST", "/api/export-reports", "{}", Expect::Export},
    {"cashier", "GET", "/api/zendri/backup/download", "", Expect::Export},
    {"cashier", "POST", "/api/settings", "{}", Expect::Restricted},
    {"cashier", "POST", "/api/zendri/integrations", "{}", Expect::Restricted},
    {"cashier", "POST", "/api/zendri/business-profile", "{}", Expect::Restricted},
    {"cashier", "DELETE", "/api/zendri/customers", "", Expect::Restricted},
    {"cashier", "POST", "/api/zendri/customers", "{}", Expect::Pass},
    // Accountant: exports, but no records and no settings.
    {"accountant", "POST", "/api/export-reports", "{}", Expect::Pass},
    {"accountant", "GET", "/api/export-reports", "", Expect::Pass},
    {"accountant", "GET", "/api/zendri/sync/export", "", Expect::Pass},
    {"accountant", "POST", "/api/group", "{}", Expect::ReadOnly},
    {"accountant", "POST", "/api/settings", "{}", Expect::Restricted},
    {"accountant", "POST", "/api/zendri/backup/config", "{}", Expect::Restricted},
    // Manager: everything operational, but no settings and no deletes.
    {"manager", "POST", "/api/group", "{}", Expect::Pass},
    {"manager", "GET", "/api/zendri/backup/download", "", Expect::Pass},
    {"manager", "POST", "/api/settings", "{}", Expect::Restricted},
    {"manager", "POST", "/api/preset", "{}", Expect::Restricted},
    {"manager", "POST", "/api/zendri/backup/run-now", "{}", Expect::Restricted},
    {"manager", "POST", "/api/zendri/backup/restore", "{}", Expect::Restricted},
    {"manager", "DELETE", "/api/zendri/customers", "", Expect::Restricted},
    {"manager", "DELETE", "/api/receipt", "", Expect::Restricted},
    // Admin: every permission.
    {"admin", "POST", "/api/settings", "{}", Expect::Pass},
    {"admin", "GET", "/api/preset", "", Expect::Pass},
    {"admin", "POST", "/api/zendri/backup/restore", "{}", Expect::Pass},
    {"admin", "POST", "/api/zendri/backup/run-now", "{}", Expect::Pass},
    {"admin", "DELETE", "/api/zendri/customers", "", Expect::Pass},
    {"admin", "POST", "/api/export-reports", "{}", Expect::Pass},
    {"admin", "POST", "/api/receipt", "{}", Expect::Pass},
    // The customer book deletes on a POST that asks for it: that needs the delete permission too.
    {"", "POST", "/api/zendri/customers", R"({"action":"delete","id":"A"})", Expect::SignIn},
    {"viewer", "POST", "/api/zendri/customers", R"({"action":"delete","id":"A"})", Expect::Restricted},
    {"cashier", "POST", "/api/zendri/customers", R"({"action":"delete","id":"A"})", Expect::Restricted},
    {"cashier", "POST", "/api/zendri/customers", R"({"action":" DeLeTe "})", Expect::Restricted},
    {"cashier", "POST", "/api/zendri/customers", R"({"action":"save","name":"A"})", Expect::Pass},
    {"accountant", "POST", "/api/zendri/customers", R"({"action":"delete","id":"A"})", Expect::Restricted},
    {"manager", "POST", "/api/zendri/customers", R"({"action":"delete","id":"A"})", Expect::Restricted},
    {"admin", "POST", "/api/zendri/customers", R"({"action":"delete","id":"A"})", Expect::Pass},
    // The business profile and the merchant payments.
    {"", "GET", "/api/zendri/business-profile", "", Expect::SignIn},
    {"", "POST", "/api/zendri/business-profile", "{}", Expect::SignIn},
    {"manager", "POST", "/api/zendri/business-profile", "{}", Expect::Restricted},
    {"admin", "POST", "/api/zendri/business-profile", "{}", Expect::Pass},
    {"", "GET", "/api/zendri/customer-paystack/verify", "", Expect::SignIn},
    {"", "POST", "/api/zendri/customer-paystack/charge", "{}", Expect::SignIn},
    {"viewer", "GET", "/api/zendri/customer-paypal/verify", "", Expect::Pass},
    {"viewer", "POST", "/api/zendri/customer-paystack/charge", "{}", Expect::ReadOnly},
    {"accountant", "POST", "/api/zendri/customer-paypal/create", "{}", Expect::ReadOnly},
    {"cashier", "POST", "/api/zendri/customer-paystack/charge", "{}", Expect::Pass},
    {"manager", "POST", "/api/zendri/customer-paypal/create", "{}", Expect::Pass},
};

// Builds a request without HTTP, so the gate gets the method and path exactly as written, odd
// spellings included. The query is given without its "?".
ApiRequest GateRequest(const std::string& method, const std::string& path, const std::string& query,
                       const std::string& body) {
  ApiRequest request;
  request.method = method;
  request.path = path;
  request.query = query;
  request.body = body;
  return request;
}

// Asks the gate once and checks the whole decision. For a pass the return value is enough; a
// refusal must also have the right status, content type and JSON body. With Expect::Export, for
// example, the gate must return false with status 403 and the export sentence, so a 403 given for
// another reason still fails.
void ExpectDecision(const PermissionGate& gate, const ApiRequest& request, Expect expect) {
  ApiReply refusal;
  bool passed = gate.Allows(request, refusal);
  if (expect == Expect::Pass) {
    // On a failure the printed body shows which rule refused the request.
    EXPECT_TRUE(passed) << refusal.body;
    return;
  }
  // Leaves only this helper, not the calling test, so the remaining rows of a table still run.
  // Going on would be pointless after a wrong pass, and json::parse throws on a body that is not
  // JSON.
  ASSERT_FALSE(passed);
  EXPECT_EQ(refusal.status, RefusalStatus(expect));
  EXPECT_EQ(refusal.contentType, "application/json; charset=utf-8");
  // Compared as parsed JSON: key order and spacing do not matter, but a missing or extra member
  // does.
  EXPECT_EQ(json::parse(refusal.body), RefusalBody(expect));
}

// Each test gets its own server, tokens and gate, as GoogleTest builds a new fixture object for
// each one; a sign-out or a changed role in one test does not touch the objects of the next. The
// order of the members matters: staff access is enabled on a server that already exists, and the
// gate is assembled from that server and destroyed before it.
class PermissionGateTest : public ::testing::Test {
 protected:
  TestServer server;
  // Keyed by role name, such as "cashier", the same names the tables use in their role column.
  std::map<std::string, std::string> tokens = EnableStaffAccess(server);
  PermissionGate gate = app::AssemblePermissionGate(server.Suite());
};

// The gate as the running server assembles it, on the server's own staff document and sign-ins,
// decides every case (the routes behind it are not run, so no case reaches an outside service);
// tokens come from real sign-ins.
TEST_F(PermissionGateTest, RuleTableForEachRoleWithAndWithoutToken) {
  for (const GateCase& c : kCases) {
    SCOPED_TRACE(std::string(c.role) + " " + c.method + " " + c.path + " -> " + Describe(c.expect));
    // An empty role leaves the query empty, so the request has no token. For the others at()
    // throws when the role has no token, so a misspelt role stops the test instead of running as
    // signed out.
    std::string query = *c.role ? "_znd_tok=" + tokens.at(c.role) : "";
    ExpectDecision(gate, GateRequest(c.method, c.path, query, c.body), c.expect);
  }
}

// Sends one or more requests for each kind of refusal over HTTP, to show that the gate runs before
// the routes and that its status, body and content type arrive unchanged. The requests after the
// loop pass the gate and must get the answer of the route.
TEST_F(PermissionGateTest, RefusalsReachTheClientAndPassesReachTheRoutes) {
  struct Row {
    const char* role;
    const char* method;
    const char* path;
    Expect expect;
  };
  const Row rows[] = {
      {"", "POST", "/api/group", Expect::SignIn},
      {"", "GET", "/api/receipt", Expect::SignIn},
      {"viewer", "POST", "/api/receipt", Expect::ReadOnly},
      {"cashier", "POST", "/api/export-reports", Expect::Export},
      {"manager", "POST", "/api/settings", Expect::Restricted},
      {"manager", "DELETE", "/api/zendri/customers", Expect::Restricted},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.role) + " " + row.method + " " + row.path);
    // Here the token is part of the URL and needs the "?", unlike the bare query given to
    // GateRequest.
    std::string path = std::string(row.path) + (*row.role ? "?_znd_tok=" + tokens.at(row.role) : "");
    // The method is a char pointer, so it is compared through std::string; == between two pointers
    // would compare addresses. DELETE goes out with an empty body and the other rows, GET
    // included, with "{}".
    HttpResult r = server.Request(row.method, path, row.method == std::string("DELETE") ? "" : "{}");
    EXPECT_EQ(r.status, RefusalStatus(row.expect));
    EXPECT_EQ(r.Json(), RefusalBody(row.expect));
    EXPECT_EQ(r.Header("Content-Type"), "application/json; charset=utf-8");
  }
  // Passing requests go on to their routes.
  EXPECT_EQ(server.Get("/api/state?_znd_tok=" + tokens.at("viewer")).status, 200);
  // An unknown path shows that the gate let the viewer through: a refusal would have been 401 or
  // 403, while this 404 and its text are not among the gate's replies.
  HttpResult unknown = server.Get("/api/zendri/no-such-thing?_znd_tok=" + tokens.at("viewer"));
  EXPECT_EQ(unknown.status, 404);
  EXPECT_EQ(unknown.Json()["error"], "Requested action is not available.");
  // This path passes the gate even without a token, so the user named in the reply shows that the
  // route itself reads the token.
  HttpResult config = server.Get("/api/zendri/rbac/config?_znd_tok=" + tokens.at("viewer"));
  EXPECT_EQ(config.Json()["currentUser"]["id"], "usr-viewer");
}

// Voiding a receipt is a financial correction: the front desk may record gifts but not void them.
TEST_F(PermissionGateTest, VoidingAReceiptNeedsAnAccountantOrAbove) {
  // Viewer and cashier get the restricted reply, not the read-only one a viewer gets for posting a
  // receipt, so voiding has a rule of its own. That is also why an accountant passes here although
  // "/api/group" is read-only for that role.
  const struct {
    const char* role;
    Expect expect;
  } rows[] = {{"", Expect::SignIn},      {"viewer", Expect::Restricted}, {"cashier", Expect::Restricted},
              {"accountant", Expect::Pass}, {"manager", Expect::Pass},    {"admin", Expect::Pass}};
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.role) + " -> " + Describe(row.expect));
    std::string query = *row.role ? "_znd_tok=" + tokens.at(row.role) : "";
    // The receipt need not exist: only the gate is asked, and no route looks the number up.
    ExpectDecision(gate, GateRequest("POST", "/api/void-receipt", query, R"({"receiptNo":"RCT-2026-0001"})"),
                   row.expect);
  }
}

// The front desk runs a Sunday batch (opens it, records and counts); closing it fixes the count for
// the bank, which is an accountant's step. Anyone signed in may read the batches and the slip.
TEST_F(PermissionGateTest, ClosingABatchNeedsAnAccountantButRunningItDoesNot) {
  // Opening and counting follow the rule for ordinary writes: read-only for a viewer, a pass for a
  // cashier. Closing is restricted for the cashier but passes for the accountant. The two view
  // paths pass for a viewer although they are sent as POST, so the method alone does not make a
  // request a write.
  const struct {
    const char* path;
    const char* role;
    Expect expect;
  } rows[] = {{"/api/batch-open", "viewer", Expect::ReadOnly},      {"/api/batch-open", "cashier", Expect::Pass},
              {"/api/batch-count", "viewer", Expect::ReadOnly},     {"/api/batch-count", "cashier", Expect::Pass},
              {"/api/batch-close", "cashier", Expect::Restricted},  {"/api/batch-close", "accountant", Expect::Pass},
              {"/api/batch-close", "", Expect::SignIn},             {"/api/batch-list-view", "viewer", Expect::Pass},
              {"/api/batch-slip-view", "viewer", Expect::Pass},     {"/api/batch-list-view", "", Expect::SignIn}};
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.path) + " as " + row.role + " -> " + Describe(row.expect));
    std::string query = *row.role ? "_znd_tok=" + tokens.at(row.role) : "";
    ExpectDecision(gate, GateRequest("POST", row.path, query, R"({"batchID":1})"), row.expect);
  }
}

// The query is looked at first and the "_zndToken" member of the body only when the query has no
// token. Posting a receipt is read-only for a viewer and passes for an admin, so the outcome tells
// which of the two tokens was used.
TEST_F(PermissionGateTest, TokenComesFromTheQueryBeforeTheBody) {
  // The blanks around the token belong to the check: ReadOnly instead of SignIn shows that the
  // padded token still finds its user.
  const std::string viewerBody = json({{"_zndToken", " " + tokens.at("viewer") + " "}}).dump();
  const std::string adminBody = json({{"_zndToken", tokens.at("admin")}}).dump();
  ExpectDecision(gate, GateRequest("POST", "/api/receipt", "", viewerBody), Expect::ReadOnly);
  ExpectDecision(gate, GateRequest("POST", "/api/receipt", "", adminBody), Expect::Pass);
  // The parameter name is matched without regard to case, and the viewer's token in the query
  // decides although the body carries the admin's.
  ExpectDecision(gate, GateRequest("POST", "/api/receipt", "_ZND_TOK=" + tokens.at("viewer"), adminBody),
                 Expect::ReadOnly);
  // The reverse pairing, with another parameter in front: the admin's token is found after "x=1&"
  // and outweighs the viewer's in the body.
  ExpectDecision(gate, GateRequest("POST", "/api/receipt", "x=1&_znd_tok=" + tokens.at("admin"), viewerBody),
                 Expect::Pass);
  // The text stops before the closing quote and brace, so it is not valid JSON and the token in it
  // does not count, although the admin is signed in.
  ExpectDecision(gate, GateRequest("POST", "/api/receipt", "", "{\"_zndToken\": \"" + tokens.at("admin")),
                 Expect::SignIn);
  // A token that was not issued is treated like a missing one: 401, not 403.
  ExpectDecision(gate, GateRequest("POST", "/api/receipt", "_znd_tok=ZNDSESS-NOT-ISSUED", "{}"), Expect::SignIn);
}

TEST_F(PermissionGateTest, MethodIsTrimmedAndComparedWithoutCase) {
  // httplib refuses methods it does not know (such as lower-case ones) before any handler, so
  // these go through the server's routing directly.
  const char* methods[] = {"options", " OPTIONS ", "Options"};
  for (const char* method : methods) {
    SCOPED_TRACE(method);
    ApiReply reply;
    server.Thread().HandleRequest(GateRequest(method, "/api/zendri/customers", "", ""), reply);
    // Both kinds of refusal carry a key that begins with "rbac", so its absence shows that the
    // gate did not refuse. What the route answers to OPTIONS is left open.
    EXPECT_EQ(reply.body.find("rbac"), std::string::npos) << reply.body;
  }
  ExpectDecision(gate, GateRequest("post", "/api/group", "", "{}"), Expect::SignIn);
  // A cashier may post "{}" to this path, so the restricted reply shows that " delete " was taken
  // as DELETE.
  ExpectDecision(gate, GateRequest(" delete ", "/api/zendri/customers", "_znd_tok=" + tokens.at("cashier"), ""),
                 Expect::Restricted);
  ExpectDecision(gate, GateRequest("put", "/api/group", "_znd_tok=" + tokens.at("viewer"), "{}"),
                 Expect::ReadOnly);
}

// Covers two ways a token loses its worth: its user signs out, or an admin suspends the user. The
// gate was assembled before both changes and must notice them without being built again.
TEST_F(PermissionGateTest, SignedOutOrSuspendedUsersCountAsNoToken) {
  // The setup requests use ASSERT because the decisions after them prove nothing if the change
  // itself failed.
  ASSERT_EQ(server.Post("/api/zendri/rbac/logout", {{"token", tokens.at("cashier")}}).status, 200);
  ExpectDecision(gate, GateRequest("POST", "/api/receipt", "_znd_tok=" + tokens.at("cashier"), "{}"),
                 Expect::SignIn);

  // The whole user list is read, one flag is changed and the list is sent back, so the other
  // accounts go in as they came out.
  json users = server.Get("/api/zendri/rbac/config?_znd_tok=" + tokens.at("admin")).Json()["users"];
  for (json& user : users)
    if (user["id"] == "usr-manager") user["active"] = false;
  ASSERT_EQ(server.Post("/api/zendri/rbac/save", {{"token", tokens.at("admin")}, {"users", users}}).status, 200);
  // A write and a read both end in 401: a suspended user counts as not signed in, not as a user
  // with fewer rights.
  ExpectDecision(gate, GateRequest("POST", "/api/group", "_znd_tok=" + tokens.at("manager"), "{}"), Expect::SignIn);
  ExpectDecision(gate, GateRequest("GET", "/api/zendri/customers", "_znd_tok=" + tokens.at("manager"), ""),
                 Expect::SignIn);
}

// Saves three extra users, each with a different tie to the role list, and deletes the admin role
// in the same request. The checks after the save show what each user may still do.
TEST_F(PermissionGateTest, UsersWithoutAKnownRoleHaveOnlyTheirCustomPermissions) {
  json config = server.Get("/api/zendri/rbac/config?_znd_tok=" + tokens.at("admin")).Json();
  json users = config["users"];
  // No role has the id "clerk", so this user has neither role permissions nor custom ones.
  users.push_back({{"id", "usr-clerk"}, {"name", "Clerk"}, {"roleId", "clerk"}, {"pin", "4444"}});
  // Has the viewer role but its own switches: with useCustomPermissions set, the two listed
  // actions decide instead of the role.
  users.push_back({{"id", "usr-own"},
                   {"name", "Own Rules"},
                   {"roleId", "viewer"},
                   {"pin", "4444"},
                   {"useCustomPermissions", true},
                   {"actions", {{"canCreate", true}, {"canDelete", true}}}});
  // The role id is in capitals and, after the save, has no entry in the role list either.
  users.push_back({{"id", "usr-boss"}, {"name", "Boss"}, {"roleId", "ADMIN"}, {"pin", "4444"}});
  json roles = config["roles"];
  // Relies on admin being the first entry. With another order a different role would go, and the
  // usr-boss check would no longer show that an admin can do without the entry.
  roles.erase(0);  // the admin role itself is deleted
  ASSERT_EQ(server.Post("/api/zendri/rbac/save", {{"token", tokens.at("admin")}, {"users", users}, {"roles", roles}})
                .status,
            200);
  // Signs the user in with the PIN the three new accounts share and returns the query for the
  // gate. It can be used only after the save, since the accounts do not exist before it.
  auto query = [&](const char* id) { return "_znd_tok=" + SignIn(server, id, "4444"); };
  // The clerk is signed in but has no create permission, so the answer is 403 and not 401.
  ExpectDecision(gate, GateRequest("POST", "/api/receipt", query("usr-clerk"), "{}"), Expect::ReadOnly);
  ExpectDecision(gate, GateRequest("POST", "/api/receipt", query("usr-own"), "{}"), Expect::Pass);
  ExpectDecision(gate, GateRequest("DELETE", "/api/zendri/customers", query("usr-own"), ""), Expect::Pass);
  // Export is not among the two custom actions, so it is refused even though create and delete
  // pass.
  ExpectDecision(gate, GateRequest("POST", "/api/export-reports", query("usr-own"), "{}"), Expect::Export);
  // Settings stay open to this user, so admin rights follow from the role id, whatever its case,
  // and not from an entry in the role list.
  ExpectDecision(gate, GateRequest("POST", "/api/settings", query("usr-boss"), "{}"), Expect::Pass);
}

// EnableStaffAccess is not called here, so the gate must let each request of the table through
// without a token.
TEST(PermissionGate, StaffAccessOffRefusesNothing) {
  TestServer server;
  PermissionGate gate = app::AssemblePermissionGate(server.Suite());
  for (const GateCase& c : kCases) {
    SCOPED_TRACE(std::string(c.method) + " " + c.path);
    // The role and expected outcome of the row are ignored; the row supplies only the request.
    ExpectDecision(gate, GateRequest(c.method, c.path, "", c.body), Expect::Pass);
  }
  HttpResult receipt = server.Post("/api/receipt", json::object());
  // The route may turn the empty receipt down for reasons of its own, so the checks rule out only
  // the sign-in refusal.
  EXPECT_NE(receipt.status, 401);
  EXPECT_FALSE(receipt.Json().contains("rbacRequired")) << receipt.body;
}

// The gate keeps the staff document it parsed, so each change to the file must reach the very
// next request: through the staff endpoint, and written straight to the file as a restore or a
// hand edit does (the two equal-length texts show the bytes are compared, not the size or time).
TEST(PermissionGate, NextRequestObeysTheStaffFileAsItChanges) {
  TestServer server;
  // Assembled while staff access is off and kept to the end, so each changed answer must come from
  // this same gate noticing the new file.
  PermissionGate gate = app::AssemblePermissionGate(server.Suite());
  const ApiRequest read = GateRequest("GET", "/api/state", "", "");
  ExpectDecision(gate, read, Expect::Pass);
  EnableStaffAccess(server);
  ExpectDecision(gate, read, Expect::SignIn);

  // The steps write to this file directly, past the staff endpoint. If the path were wrong, the
  // first step would fail, because the gate would go on asking for a sign-in.
  const std::filesystem::path file = server.Dir().Path() / "data" / "zendri_rbac.json";
  struct Step {
    const char* text;  // nullptr: the file removed
    Expect expect;
  };
  // The blank before the brace in the second text brings it to 17 characters, the length of
  // {"enabled":false}. Each step expects the opposite of the one before, so an answer kept from
  // the previous text fails at once.
  const Step steps[] = {{R"({"enabled":false})", Expect::Pass}, {R"({"enabled":true })", Expect::SignIn},
                        {"not a staff document", Expect::Pass}, {R"({"enabled":true})", Expect::SignIn},
                        {nullptr, Expect::Pass},                {R"({"enabled":true})", Expect::SignIn}};
  for (const Step& step : steps) {
    // SCOPED_TRACE needs real text, so the step without any gets a label.
    SCOPED_TRACE(step.text ? step.text : "(no file)");
    if (step.text) {
      WriteFile(file, step.text);
    } else {
      std::filesystem::remove(file);
    }
    // The request is the same at each step, so only the file can change the answer.
    ExpectDecision(gate, read, step.expect);
  }
}

}  // namespace
}  // namespace orvela::test
