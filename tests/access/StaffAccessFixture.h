// Shared set-up for the staff-access tests: the real server and a staff document with one
// signed-in account per default role.
#pragma once
#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>
#include <string>

#include "support/TestServer.h"

namespace orvela::test {

inline nlohmann::json StaffUser(const std::string& id, const std::string& name, const std::string& roleId,
                                const std::string& pin) {
  nlohmann::json user = {{"id", id}, {"name", name}, {"username", id.substr(4)}, {"roleId", roleId}, {"active", true}};
  if (!pin.empty()) user["pin"] = pin;
  return user;
}

// One account per default role; the id "usr-<role>" and the username "<role>".
inline nlohmann::json StaffUsers() {
  return nlohmann::json::array({StaffUser("usr-admin", "Admin / Owner", "admin", "2468"),
                                StaffUser("usr-manager", "Mary Manager", "manager", "1357"),
                                StaffUser("usr-cashier", "Cate Cashier", "cashier", "1111"),
                                StaffUser("usr-accountant", "Alex Accountant", "accountant", "2222"),
                                StaffUser("usr-viewer", "Vic Viewer", "viewer", "3333")});
}

inline const std::map<std::string, std::string>& StaffPins() {
  static const std::map<std::string, std::string> pins = {
      {"admin", "2468"}, {"manager", "1357"}, {"cashier", "1111"}, {"accountant", "2222"}, {"viewer", "3333"}};
  return pins;
}

// Signs in and returns the token ("" on failure, with a test failure recorded).
inline std::string SignIn(TestServer& server, const std::string& username, const std::string& pin) {
  HttpResult r = server.Post("/api/zendri/rbac/login", {{"username", username}, {"pin", pin}});
  EXPECT_EQ(r.status, 200) << r.body;
  nlohmann::json body = r.Json();
  return body.is_object() && body.contains("token") ? body["token"].get<std::string>() : std::string();
}

// Switches staff access on with the five accounts (allowed: it is off until now) and signs each
// account in; the tokens are keyed by role id.
inline std::map<std::string, std::string> EnableStaffAccess(TestServer& server) {
  HttpResult saved = server.Post("/api/zendri/rbac/save", {{"enabled", true}, {"users", StaffUsers()}});
  EXPECT_EQ(saved.status, 200) << saved.body;
  std::map<std::string, std::string> tokens;
  for (const auto& [role, pin] : StaffPins()) tokens[role] = SignIn(server, role, pin);
  return tokens;
}

inline nlohmann::json StaffFile(TestServer& server) {
  return nlohmann::json::parse(ReadFile(server.Dir().Path() / "data" / "zendri_rbac.json"), nullptr, false);
}

}  // namespace orvela::test
