// Reading an action that another device sent: what is replayed, and what is refused before it
// ever reaches the server.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "sync/SyncAction.h"

namespace orvela::sync {
namespace {

using nlohmann::json;

// Two tables of cases feed ReadAction one JSON element at a time, in the form another device could
// send. The first holds elements that must come out as a method, path, query and body; the second
// holds elements that must fail with status 422 and leave the action's path empty. The last test
// calls DecodedPath and MayReplayTo directly. No server runs here, so each case is judged on the
// returned values alone.
struct ReadCase {
  const char* name;
  json element;
  std::string method, path, query, body;  // what is sent when accepted
};

TEST(SyncActionTest, AcceptedActionsAreSentAsTheyMean) {
  // The path is split at the question mark, so "/api/zendri/customers?id=c1" gives that route and
  // the query "id=c1". A missing body becomes "{}", even for GET and DELETE. In
  // "_znd_tok=abc&x=1&TOKEN=z&%5Fznd_tok=q" only x=1 survives: a token's name is recognised in
  // capitals and with its underscore written as %5F.
  const ReadCase cases[] = {
      {"no method is POST", {{"path", "/api/member"}, {"body", {{"name", "Ann"}}}}, "POST", "/api/member", "",
       R"({"name":"Ann"})"},
      {"method trimmed and upper-cased", {{"method", " get "}, {"path", "/api/state"}}, "GET", "/api/state", "", "{}"},
      {"a text body goes unchanged", {{"path", "/api/receipt"}, {"body", "abc"}}, "POST", "/api/receipt", "", "abc"},
      {"a null body is an empty object", {{"path", "/api/receipt"}, {"body", nullptr}}, "POST", "/api/receipt", "",
       "{}"},
      {"customer book", {{"method", "DELETE"}, {"path", "/api/zendri/customers?id=c1"}}, "DELETE",
       "/api/zendri/customers", "id=c1", "{}"},
      {"SMS send", {{"path", "/api/zendri/sms/send"}}, "POST", "/api/zendri/sms/send", "", "{}"},
      {"messaging send", {{"path", "/api/zendri/messaging/send"}}, "POST", "/api/zendri/messaging/send", "", "{}"},
      {"notify", {{"path", "/api/zendri/notify"}}, "POST", "/api/zendri/notify", "", "{}"},
      {"query tokens dropped", {{"path", "/api/member?_znd_tok=abc&x=1&TOKEN=z&%5Fznd_tok=q"}}, "POST", "/api/member",
       "x=1", "{}"},
      {"body token dropped", {{"path", "/api/member"}, {"body", {{"_zndToken", "abc"}, {"name", "Ann"}}}}, "POST",
       "/api/member", "", R"({"name":"Ann"})"},
      {"token in a text body dropped", {{"path", "/api/member"}, {"body", R"({"_zndToken":"abc","n":1})"}}, "POST",
       "/api/member", "", R"({"n":1})"},
  };
  for (const ReadCase& c : cases) {
    // A fresh action for each case, so nothing left by the case before can satisfy a check.
    SyncAction action;
    Result read = ReadAction(c.element, action);
    // Stops the test at the first refusal, because the fields compared below mean nothing after a
    // failed read.
    ASSERT_TRUE(read.ok) << c.name << ": " << read.message;
    EXPECT_EQ(action.method, c.method) << c.name;
    EXPECT_EQ(action.path, c.path) << c.name;
    EXPECT_EQ(action.query, c.query) << c.name;
    EXPECT_EQ(action.body, c.body) << c.name;
  }
}

struct RefusedCase {
  const char* name;
  json element;
  const char* reason;  // part of the sentence the treasurer reads
};

TEST(SyncActionTest, UnsafeOrForbiddenActionsAreRefused) {
  const char* const officeOnly = "changed only on the office computer";
  // Each reason is only a fragment, so the wording around it may change. Encoded spellings must
  // meet the same refusal as plain ones: %73 is "s" and %69 is "i". A raw line break and an
  // encoded one give different sentences, so both forms need a case.
  const RefusedCase cases[] = {
      {"no path", {{"method", "POST"}}, "names no route"},
      {"outside the API", {{"path", "/state"}}, "(/api/...)"},
      {"sync inside a sync", {{"path", "/api/zendri/sync/import"}}, "cannot start another sync"},
      {"encoded sync", {{"path", "/api/zendri/%73ync/import"}}, "cannot start another sync"},
      {"encoded sync in capitals", {{"path", "/api/zendri/%53YNC/cloud-now"}}, "cannot start another sync"},
      {"dot segments", {{"path", "/api/x/../zendri/sync/import"}}, "not a plain route"},
      {"encoded dot segments", {{"path", "/api/%2e%2e/api/zendri/integrations"}}, "not a plain route"},
      {"doubled slash", {{"path", "/api//zendri/integrations"}}, "not a plain route"},
      {"backslash", {{"path", "/api/zendri\\integrations"}}, "not a plain route"},
      {"encoded line break", {{"path", "/api/member%0d%0aX-Evil:%201"}}, "not a plain route"},
      {"line break inside", {{"path", "/api/mem\nber"}}, "a route cannot hold"},
      {"control character in the query", {{"path", "/api/member?x=%00"}}, "not a plain route"},
      {"broken escape", {{"path", "/api/mem%zzber"}}, "not a plain route"},
      {"fragment", {{"path", "/api/member#x"}}, "a route cannot hold"},
      {"method with a blank", {{"method", "PO ST"}, {"path", "/api/member"}}, "method"},
      {"method with a line break", {{"method", "GET\r\nX-Evil: 1"}, {"path", "/api/member"}}, "method"},
      {"method with a digit", {{"method", "P0ST"}, {"path", "/api/member"}}, "method"},
      {"method not a text", {{"method", 5}, {"path", "/api/member"}}, "method"},
      {"body an array", {{"path", "/api/member"}, {"body", json::array({1})}}, "neither a JSON object nor text"},
      {"staff accounts", {{"path", "/api/zendri/rbac/save"}}, officeOnly},
      {"sign-in", {{"path", "/api/zendri/rbac/login"}}, officeOnly},
      {"integration settings", {{"path", "/api/zendri/integrations"}}, officeOnly},
      {"encoded integration settings", {{"path", "/api/zendri/%69ntegrations"}}, officeOnly},
      {"backup settings", {{"path", "/api/zendri/backup/config"}}, officeOnly},
      {"restore", {{"path", "/api/zendri/backup/restore"}}, officeOnly},
      {"cloud restore", {{"path", "/api/zendri/backup/cloud/restore"}}, officeOnly},
      {"update check", {{"path", "/api/zendri/check-update"}}, officeOnly},
      {"restart to update", {{"path", "/api/zendri/restart-update"}}, officeOnly},
      {"cash drawer", {{"path", "/api/zendri/hardware/cash-drawer"}}, officeOnly},
      {"open a web page", {{"path", "/api/zendri/open-url"}}, officeOnly},
      {"provider request", {{"path", "/api/zendri/provider-request"}}, officeOnly},
  };
  for (const RefusedCase& c : cases) {
    SyncAction action;
    Result read = ReadAction(c.element, action);
    EXPECT_FALSE(read.ok) << c.name;
    EXPECT_EQ(read.status, 422) << c.name;
    EXPECT_NE(read.message.find(c.reason), std::string::npos) << c.name << ": " << read.message;
    // A refused element leaves no route behind, so a caller that overlooked the result would have
    // nothing to send to.
    EXPECT_TRUE(action.path.empty()) << c.name;
  }
}

TEST(SyncActionTest, PathsAreJudgedAsTheServerRoutesThem) {
  EXPECT_EQ(DecodedPath("/api/zendri/%73ync/import"), "/api/zendri/sync/import");
  // An encoded slash counts as a separator once decoded, so it cannot hide a path segment.
  EXPECT_EQ(DecodedPath("/a%2Fb"), "/a/b");
  // An escape cut short gives no value at all rather than a partly decoded path.
  EXPECT_EQ(DecodedPath("/a%2"), std::nullopt);
  EXPECT_TRUE(MayReplayTo("/api/receipt"));
  EXPECT_TRUE(MayReplayTo("/api/settings"));
  // This route is refused while the customer book and the send routes in the first table pass, so
  // a route under /api/zendri/ cannot be assumed to be open to replay.
  EXPECT_FALSE(MayReplayTo("/api/zendri/info"));
  // Capitals do not get a route past the rule for /api/zendri/.
  EXPECT_FALSE(MayReplayTo("/api/ZENDRI/integrations"));
  EXPECT_FALSE(MayReplayTo("/zendri-shell.js"));
}

}  // namespace
}  // namespace orvela::sync
