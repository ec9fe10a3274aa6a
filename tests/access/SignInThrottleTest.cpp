/*
 * Checks that five wrong PINs in a row lock an account for thirty seconds, first on the throttle
 * alone and then through the server's login and staff save endpoints. Time comes from a clock the
 * tests move by hand, so no test waits for a pause to end.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>

#include "access/SignInThrottle.h"
#include "access/StaffAccessFixture.h"

namespace orvela::test {
namespace {

using nlohmann::json;
using std::chrono::seconds;
using std::chrono::steady_clock;

// A clock that moves only when the test moves it.
struct ManualClock {
  // Atomic, because the server may read the time on another thread while the test moves it.
  std::atomic<steady_clock::time_point> now{steady_clock::time_point{} + std::chrono::hours(1)};
  // The function keeps a pointer to this clock, so the clock must outlive the throttle that uses
  // it.
  SignInThrottle::Clock Function() {
    return [this] { return now.load(); };
  }
  void Advance(steady_clock::duration by) { now = now.load() + by; }
};

TEST(SignInThrottle, FifthFailureLocksTheAccountForThirtySeconds) {
  ManualClock clock;
  SignInThrottle throttle;
  throttle.SetClock(clock.Function());
  for (int i = 0; i < 4; ++i) throttle.RecordFailure("usr-cashier");
  EXPECT_EQ(throttle.SecondsLocked("usr-cashier"), 0);
  // Capitals and a trailing blank still mean the same account, making this its fifth failure.
  throttle.RecordFailure("USR-CASHIER ");
  EXPECT_EQ(throttle.SecondsLocked("usr-cashier"), 30);
  EXPECT_EQ(throttle.SecondsLocked("usr-viewer"), 0);
  clock.Advance(std::chrono::milliseconds(29500));
  // Half a second is left and is rounded up to 1, since 0 means not locked.
  EXPECT_EQ(throttle.SecondsLocked("usr-cashier"), 1);
  clock.Advance(std::chrono::milliseconds(500));
  EXPECT_EQ(throttle.SecondsLocked("usr-cashier"), 0);
  // After the pause a new run of five is needed; a success starts the run over.
  for (int i = 0; i < 4; ++i) throttle.RecordFailure("usr-cashier");
  throttle.RecordSuccess("usr-cashier");
  // Without the reset by the success this would be the fifth failure and lock the account.
  throttle.RecordFailure("usr-cashier");
  EXPECT_EQ(throttle.SecondsLocked("usr-cashier"), 0);
}

class SignInThrottleServer : public ::testing::Test {
 protected:
  // Runs after the members are built, so the sign-ins made by EnableStaffAccess come before the
  // manual clock is set.
  SignInThrottleServer() { server.State().pinThrottle.SetClock(clock.Function()); }
  HttpResult Login(const std::string& username, const std::string& pin) {
    return server.Post("/api/zendri/rbac/login", {{"username", username}, {"pin", pin}});
  }
  size_t FailedEntries() {
    size_t n = 0;
    json log = StaffFile(server)["auditLog"];
    for (const json& entry : log) n += entry["event"] == "Failed PIN sign-in attempt blocked";
    return n;
  }

  // Declared before the server and so destroyed after it.
  ManualClock clock;
  TestServer server;
  std::map<std::string, std::string> tokens = EnableStaffAccess(server);
};

void ExpectThrottled(const HttpResult& r, int secondsLeft) {
  EXPECT_EQ(r.status, 429) << r.body;
  EXPECT_EQ(r.Json(), json({{"ok", false},
                            {"error", "Too many incorrect PIN attempts for this account. Please wait " +
                                          std::to_string(secondsLeft) + " seconds and try again."}}));
  EXPECT_EQ(r.Header("Retry-After"), std::to_string(secondsLeft));
}

TEST_F(SignInThrottleServer, WrongPinsLockOneAccountUntilThePauseEnds) {
  // The fifth wrong PIN still gets 401; the lock shows from the next attempt on.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(Login("cashier", "000" + std::to_string(i)).status, 401);
  EXPECT_EQ(FailedEntries(), 5u);

  // Locked: even the right PIN is not checked, and nothing more is written to the log.
  ExpectThrottled(Login("cashier", "1111"), 30);
  clock.Advance(seconds(12));
  // 30 - 12 = 18: the attempt made while locked did not restart the pause.
  ExpectThrottled(Login("cashier", "0005"), 18);
  EXPECT_EQ(FailedEntries(), 5u);
  // Other accounts are not affected.
  EXPECT_EQ(Login("viewer", "3333").status, 200);

  clock.Advance(seconds(18));
  HttpResult after = Login("cashier", "1111");
  EXPECT_EQ(after.status, 200) << after.body;
}

TEST_F(SignInThrottleServer, AdminPinGuessesOnSaveAreThrottledToo) {
  for (int i = 0; i < 5; ++i) {
    HttpResult r = server.Post("/api/zendri/rbac/save", {{"adminPin", "900" + std::to_string(i)}});
    EXPECT_EQ(r.status, 403) << r.body;
  }
  ExpectThrottled(server.Post("/api/zendri/rbac/save", {{"adminPin", "2468"}}), 30);
  // Wrong PINs on save count against the admin account, so its login is locked too.
  ExpectThrottled(Login("admin", "2468"), 30);
  // A signed-in administrator is not held up.
  EXPECT_EQ(server.Post("/api/zendri/rbac/save", {{"token", tokens.at("admin")}}).status, 200);

  clock.Advance(seconds(30));
  EXPECT_EQ(server.Post("/api/zendri/rbac/save", {{"adminPin", "2468"}}).status, 200);
}

}  // namespace
}  // namespace orvela::test
