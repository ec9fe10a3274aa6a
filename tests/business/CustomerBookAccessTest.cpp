/*
 * Checks that customer deletion follows the caller's role and not the HTTP method. A cashier adds
 * two customers and is refused both ways of deleting one, then an administrator sends the same
 * POST and succeeds. The book is read in between, so a refusal that still deleted would show.
 */
#include <gtest/gtest.h>

#include "access/StaffAccessFixture.h"

namespace orvela::test {
namespace {

using nlohmann::json;

// Keeps the reply's order, so comparisons check position as well as membership.
std::vector<std::string> Ids(const json& reply) {
  std::vector<std::string> ids;
  for (const json& c : reply["customers"]) ids.push_back(c["id"]);
  return ids;
}

// With staff access on, deleting a customer takes the delete permission however it is asked for.
TEST(CustomerBookAccess, DeleteByPostNeedsTheDeletePermission) {
  TestServer server;
  std::map<std::string, std::string> tokens = EnableStaffAccess(server);
  // The token travels in the query string and already brings the "?", so further parameters are
  // joined with "&".
  const std::string cashier = "?_znd_tok=" + tokens.at("cashier");
  const std::string admin = "?_znd_tok=" + tokens.at("admin");
  // Saving as the cashier shows that the role may write to the book, so the later 403 concerns
  // deletion alone.
  server.PostOk("/api/zendri/customers" + cashier, {{"id", "A"}, {"name", "Amani"}});
  server.PostOk("/api/zendri/customers" + cashier, {{"id", "B"}, {"name", "Baraka"}});

  HttpResult refused = server.Post("/api/zendri/customers" + cashier, {{"action", "delete"}, {"id", "A"}});
  EXPECT_EQ(refused.status, 403);
  EXPECT_EQ(refused.Json()["error"], "This action is restricted by your administrator.");
  HttpResult refusedDelete = server.Request("DELETE", "/api/zendri/customers" + cashier + "&id=A");
  EXPECT_EQ(refusedDelete.status, 403);
  // Newest first, with both entries still there after the two refusals.
  EXPECT_EQ(Ids(server.Get("/api/zendri/customers" + cashier).Json()), (std::vector<std::string>{"B", "A"}));

  // Same path and body as the refused POST; only the token differs.
  HttpResult allowed = server.Post("/api/zendri/customers" + admin, {{"action", "delete"}, {"id", "A"}});
  EXPECT_EQ(allowed.status, 200) << allowed.body;
  EXPECT_EQ(Ids(allowed.Json()), std::vector<std::string>{"B"});
}

}  // namespace
}  // namespace orvela::test
