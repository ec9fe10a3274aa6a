#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>

#include "messaging/Notifications.h"
#include "messaging/SettingsFile.h"
#include "support/Eventually.h"
#include "support/TestServer.h"

namespace orvela {
namespace {

// Expected as the title when a request gives none, and as the start of the backup notice's title.
const char* const kAppName = "OrvelaVinto \u2014 Church Giving & Harambee Suite";

// A desktop stand-in: PATH is led by a folder whose notify-send records its arguments (one per
// line) and succeeds, or, with a broken desktop, fails the way notify-send does without a session.
class Notify : public ::testing::Test {
 protected:
  // A slow desktop takes its time first, then records its arguments all at once.
  void UseDesktop(bool works, int slowSeconds = 0) {
    std::string script = "#!/bin/sh\n";
    // The slow script writes to a .part file and renames it, so a test polling for calls.txt finds
    // it complete as soon as it exists. The quick script appends instead, so several notices would
    // add up in one file.
    if (works && slowSeconds > 0)
      script += "sleep " + std::to_string(slowSeconds) + "\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" +
                Calls() + ".part'\nmv '" + Calls() + ".part' '" + Calls() + "'\nexit 0\n";
    else if (works)
      script += "for a in \"$@\"; do printf '%s\\n' \"$a\"; done >> '" + Calls() + "'\nexit 0\n";
    else
      script += "echo 'Cannot autolaunch D-Bus without X11 $DISPLAY' >&2\nexit 1\n";
    test::WriteFile(bin_.Path() / "notify-send", script);
    chmod((bin_.Path() / "notify-send").c_str(), 0755);
    oldPath_ = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", (bin_.Path().string() + ":" + oldPath_).c_str(), 1);
    server_ = std::make_unique<test::TestServer>();
  }
  void TearDown() override {
    // The server goes first, so it does not outlive the PATH it was started with. An empty
    // oldPath_ means there is no earlier value to put back.
    server_.reset();
    if (!oldPath_.empty()) setenv("PATH", oldPath_.c_str(), 1);
  }
  std::string Calls() const { return (bin_.Path() / "calls.txt").string(); }
  nlohmann::json List() { return test::DataFileJson(*server_, "zendri_notifications.json"); }

  test::TempDir bin_;
  std::string oldPath_;
  std::unique_ptr<test::TestServer> server_;
};

TEST_F(Notify, RecordedWhenTheDesktopCannotShowIt) {
  UseDesktop(false);
  auto res = server_->Post("/api/zendri/notify", {{"title", " Backup "}, {"body", "Backup finished"}, {"kind", "success"}, {"force", true}});
  // A failing desktop is not a failed request: the status stays 200 and only osDelivered turns
  // false.
  EXPECT_EQ(res.status, 200);
  EXPECT_EQ(res.body, R"({"ok":true,"osDelivered":false,"message":"Notification logged in app alert center."})");
  std::string text = test::DataFileText(*server_, "zendri_notifications.json");
  auto list = nlohmann::ordered_json::parse(text);
  ASSERT_EQ(list.size(), 1u);
  // ordered_json keeps the keys in file order, so this comparison pins the order in which they are
  // written and not just their presence.
  std::vector<std::string> keys;
  for (auto it = list[0].begin(); it != list[0].end(); ++it) keys.push_back(it.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"createdAt", "title", "body", "kind"}));
  EXPECT_EQ(list[0]["title"], "Backup");
  EXPECT_EQ(list[0]["body"], "Backup finished");
  EXPECT_EQ(list[0]["kind"], "success");
  EXPECT_NE(text.find("[\r\n  {\r\n"), std::string::npos) << "two-space indent, CR LF lines";
}

TEST_F(Notify, ShownOnTheDesktopWithTitleAndBodyAsSeparateArguments) {
  UseDesktop(true);
  auto res = server_->Post("/api/zendri/notify", nlohmann::json::object());
  EXPECT_EQ(res.body,
            R"({"ok":true,"osDelivered":true,"message":"Notification logged and dispatched to OS notification center."})");
  std::string calls = test::ReadFile(Calls());
  // The "--" ends the options, so a title or body starting with a dash is still taken as text. The
  // empty request also shows the default title and body.
  EXPECT_NE(calls.find(std::string("\n--\n") + kAppName + "\nDesktop & mobile notification channel active.\n"),
            std::string::npos)
      << calls;
  auto list = List();
  EXPECT_EQ(list[0]["title"], kAppName);
  EXPECT_EQ(list[0]["kind"], "info");
}

TEST_F(Notify, SwitchedOffNotificationsAreKeptButShownOnlyWhenForced) {
  UseDesktop(true);
  // Written while the server is already running, so the switch has to take effect without a
  // restart.
  test::WriteIntegrations(*server_, {{"notificationsEnabled", false}});
  auto quiet = server_->Post("/api/zendri/notify", {{"body", "Quiet one"}});
  EXPECT_EQ(quiet.Json()["osDelivered"], false);
  EXPECT_FALSE(std::filesystem::exists(Calls()));
  auto forced = server_->Post("/api/zendri/notify", {{"body", "Loud one"}, {"force", true}});
  EXPECT_EQ(forced.Json()["osDelivered"], true);
  EXPECT_NE(test::ReadFile(Calls()).find("Loud one"), std::string::npos);
  auto list = List();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0]["body"], "Loud one");
  EXPECT_EQ(list[1]["body"], "Quiet one");
}

TEST_F(Notify, BlankBodyRecordsAndShowsNothing) {
  UseDesktop(true);
  // A blank body differs from an absent one: the empty request in the test above gets default
  // text, while spaces alone are dropped, yet still answered with ok.
  auto res = server_->Post("/api/zendri/notify", {{"body", "   "}});
  EXPECT_EQ(res.body, R"({"ok":true,"osDelivered":false,"message":"Notification logged in app alert center."})");
  EXPECT_FALSE(std::filesystem::exists(server_->Dir().Path() / "data" / "zendri_notifications.json"));
  EXPECT_FALSE(std::filesystem::exists(Calls()));
}

// A backup's notice goes to the desktop, and the backup answers without waiting for it.
TEST_F(Notify, ABackupsNoticeReachesTheDesktopWithoutHoldingTheBackup) {
  // The two-second delay gives the check after the reply room to notice a backup that waited for
  // notify-send.
  UseDesktop(true, 2);
  auto run = server_->Post("/api/zendri/backup/run-now", {{"passphrase", "kitui-2026"}});
  ASSERT_EQ(run.status, 200) << run.body;
  EXPECT_FALSE(std::filesystem::exists(Calls())) << "the backup waited for the desktop";
  // The list entry is already there when the backup answers; only the desktop part is still
  // running.
  EXPECT_EQ(List()[0]["kind"], "backup");
  // The notice arrives after the reply, so the test has to poll for it.
  ASSERT_TRUE(test::Eventually([&] { return std::filesystem::exists(Calls()); }));
  EXPECT_NE(test::ReadFile(Calls()).find(std::string("\n--\n") + kAppName + " Backup Saved\n"), std::string::npos)
      << test::ReadFile(Calls());
}

TEST_F(Notify, TheTwentySixthNotificationPushesOutTheOldest) {
  UseDesktop(false);
  // Seeds the list newest first with old-0 to old-24. One more makes 26, so old-24 at the end
  // falls out and old-23 takes index 24.
  nlohmann::ordered_json old = nlohmann::ordered_json::array();
  for (int i = 0; i < 25; ++i)
    old.push_back({{"createdAt", "2026-01-01 10:00:00"}, {"title", "T"}, {"body", "old-" + std::to_string(i)}, {"kind", "info"}});
  test::WriteFile(server_->Dir().Path() / "data" / "zendri_notifications.json", old.dump(2));
  server_->Post("/api/zendri/notify", {{"body", "newest"}});
  auto list = List();
  ASSERT_EQ(list.size(), 25u);
  EXPECT_EQ(list[0]["body"], "newest");
  EXPECT_EQ(list[1]["body"], "old-0");
  EXPECT_EQ(list[24]["body"], "old-23");
}

}  // namespace
}  // namespace orvela
