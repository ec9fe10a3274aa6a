// The background refresh: the gate in front of the cloud sync, one refresh at a time, delivery
// and update check against a fake maker's service, and the worker's one-shot refresh thread.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <nlohmann/json.hpp>
#include <thread>

#include "app/BackgroundRefresh.h"
#include "app/BackupScheduler.h"
#include "base/Codec.h"
#include "messaging/IntegrationSettings.h"
#include "support/Eventually.h"
#include "support/FakeServer.h"
#include "support/ScopedEnv.h"
#include "support/TestServer.h"

namespace orvela::app {
namespace {

using nlohmann::json;
using nlohmann::ordered_json;

using test::Eventually;

// The switch must be the JSON value true; the string "true" and null both count as off. Room code
// and passkey are trimmed before they are measured, so " AB  " has two characters, not five, and
// fails.
TEST(CloudSyncGate, NeedsTheSwitchAndARoomCodeAndPasskeyOfFourCharacters) {
  struct Case {
    json enabled;
    const char* room;
    const char* passkey;
    bool wanted;
  };
  const Case cases[] = {
      {true, "ABCD", "pass", true},     {true, " ABCD ", " pass ", true}, {false, "ABCD", "pass", false},
      {true, "ABC", "pass", false},     {true, " AB  ", "pass", false},   {true, "ABCD", "abc", false},
      {"true", "ABCD", "pass", false},  {nullptr, "ABCD", "pass", false},
  };
  for (const Case& c : cases) {
    ordered_json settings = {{"cloudSyncEnabled", c.enabled}, {"syncRoomCode", c.room}, {"syncPasskey", c.passkey}};
    EXPECT_EQ(CloudSyncWanted(settings), c.wanted) << settings.dump();
  }
  // Settings that are not an object give false instead of an exception.
  EXPECT_FALSE(CloudSyncWanted(ordered_json::array()));
}

class BackgroundRefreshTest : public ::testing::Test {
 protected:
  // Every outside host is pointed at the fake. The server is built before a test calls
  // fake_.Start(), so the address is set up ahead of the fake's start.
  BackgroundRefreshTest()
      : server_([this](test::TestServer& t) { t.UseSuite(t.Dir().Dir(), suite::OutsideHosts::AllAt(fake_.Base())); }) {}

  // Loads and saves within one hold of the files, changing three keys and keeping the other
  // settings. The passkey is long enough to pass the gate, so the switch and the room decide.
  void SaveSync(bool enabled, const std::string& room) {
    const SuiteContext& context = server_.Context();
    bool saved = server_.State().files.WithFiles([&](const HeldFiles& held) {
      ordered_json settings = messaging::LoadIntegrations(context, held);
      settings["cloudSyncEnabled"] = enabled;
      settings["syncRoomCode"] = room;
      settings["syncPasskey"] = "sesame";
      return messaging::SaveIntegrations(context, held, settings);
    });
    // A failed ASSERT leaves this helper only; the calling test carries on.
    ASSERT_TRUE(saved);
  }
  // Each call makes a new refresh, but files, update state, busy flag and stop flag are shared, so
  // one refresh sees what another left behind.
  BackgroundRefresh Refresh(std::function<void()> cloudSync) {
    SuiteState& st = server_.State();
    return BackgroundRefresh{server_.Context(), st.files, st.update, st.refreshBusy, &stop_, std::move(cloudSync)};
  }

  // Members are built in this order and destroyed in reverse: the environment is set before the
  // server is built, and the fake, which the server's setup refers to, outlives it.
  test::ScopedEnv noOverride_{"ZENDRI_API_BASE", nullptr};
  test::FakeServer fake_;
  test::TestServer server_;
  std::atomic<bool> stop_{false};
};

TEST_F(BackgroundRefreshTest, CloudSyncRunsOnlyWhenTheSettingsAskForIt) {
  fake_.Start();
  int syncs = 0;
  struct Case {
    bool enabled;
    const char* room;
    int expected;
  };
  for (Case c : {Case{false, "ROOM", 0}, Case{true, "ABC", 0}, Case{true, "ROOM", 1}}) {
    syncs = 0;
    SaveSync(c.enabled, c.room);
    // Run returns true even when the sync is skipped: the result says that the refresh had its
    // turn, not that it synced.
    EXPECT_TRUE(Refresh([&] { ++syncs; }).Run());
    EXPECT_EQ(syncs, c.expected) << c.enabled << " " << c.room;
  }
}

TEST_F(BackgroundRefreshTest, OneAtATimeAndTheFlagIsGivenBackAfterAnError) {
  fake_.Start();
  SaveSync(true, "ROOM");
  int syncs = 0;
  // Taking the flag by hand stands in for a running refresh. It has to be given back below, or the
  // later runs would be turned away too.
  ASSERT_TRUE(server_.State().refreshBusy.TryBegin());  // another refresh is running
  EXPECT_FALSE(Refresh([&] { ++syncs; }).Run());
  EXPECT_EQ(syncs, 0);
  server_.State().refreshBusy.End();
  // The error reaches the caller, but the flag must be released on the way out; otherwise each
  // later Run would return false.
  EXPECT_THROW(Refresh([] { throw std::runtime_error("sync failed"); }).Run(), std::runtime_error);
  EXPECT_FALSE(server_.State().refreshBusy.Busy());
  EXPECT_TRUE(Refresh([&] { ++syncs; }).Run());
  EXPECT_EQ(syncs, 1);
}

TEST_F(BackgroundRefreshTest, DeliversWaitingTicketsAndFindsTheUpdate) {
  const std::string program = "#!/bin/sh\necho 1.3.0\n";
  // The manifest's hash is computed from the same bytes that the second route serves, so the
  // download matches it. Both routes are added before the fake starts.
  fake_.Http().Get("/api/suite/orvela-vinto/update-manifest", [&](const httplib::Request&, httplib::Response& res) {
    res.set_content(json{{"latest_version", "1.3.0"},
                         {"release_notes", "Pledge reminders"},
                         {"binary_update_url", fake_.Base() + "/new.bin"},
                         {"binary_sha256", Sha256Hex(program)}}
                        .dump(),
                    "application/json");
  });
  fake_.Http().Get("/new.bin", [&](const httplib::Request&, httplib::Response& res) {
    res.set_content(program, "application/octet-stream");
  });
  fake_.Start();
  test::WriteFile(server_.Context().TicketsFile(),
                  json::array({{{"name", "Mary"}, {"message", "Help"}, {"synced", false}}}).dump());
  // Nothing in this test turns the cloud sync on, so an empty function will do. Run does its work
  // before returning, so the results can be read without waiting.
  EXPECT_TRUE(Refresh(nullptr).Run());
  EXPECT_EQ(json::parse(test::ReadFile(server_.Context().TicketsFile()))[0]["synced"], true);
  json info = server_.Get("/api/zendri/info").Json();
  EXPECT_EQ(info["update"]["status"], "ready_to_restart");
  EXPECT_EQ(info["update"]["latestVersion"], "1.3.0");
  EXPECT_EQ(info["update"]["releaseNotes"], "Pledge reminders");
  EXPECT_EQ(info["update"]["readyToRestart"], true);
  EXPECT_EQ(info["notifications"][0]["kind"], "update");
}

TEST_F(BackgroundRefreshTest, AStopRequestSkipsTheStepsNotYetBegun) {
  fake_.Start();
  SaveSync(true, "ROOM");
  // With the stop flag already set, Run still takes its turn and returns true, but neither the
  // sync nor a request to the fake happens, although the settings ask for a sync.
  stop_ = true;
  int syncs = 0;
  EXPECT_TRUE(Refresh([&] { ++syncs; }).Run());
  EXPECT_EQ(syncs, 0);
  EXPECT_TRUE(fake_.Seen().empty());
}

TEST_F(BackgroundRefreshTest, CheckUpdateAnswersAtOnceAndRestartAnswersBeforeQuitting) {
  fake_.Start();
  json check = server_.PostOk("/api/zendri/check-update", json::object());
  EXPECT_EQ(check["message"], "Checking 127.0.0.1 for latest updates in background...");
  int quits = 0;
  // Counts quit requests in place of a real shutdown.
  server_.Suite().SetQuitRequest([&] { ++quits; });
  json restart = server_.PostOk("/api/zendri/restart-update", json::object());
  EXPECT_EQ(restart["restarting"], true);
  EXPECT_EQ(quits, 1);
  // The requested check did run (it asked the fake for the manifest).
  EXPECT_TRUE(Eventually([&] {
    // The check runs in the background, so its request may arrive after the reply; the list is
    // polled until it shows up.
    for (const auto& seen : fake_.Seen())
      if (seen.path == "/api/suite/orvela-vinto/update-manifest") return true;
    return false;
  }));
}

TEST(BackgroundWorkerOneShot, RunsOnceAndASecondStartWhilePendingDoesNothing) {
  std::atomic<int> refreshes{0};
  std::atomic<bool> release{false};
  {
    // The last timing value is the one-shot delay, here 1 ms. The inner block destroys the worker
    // before the final count is read.
    BackupScheduler worker(nullptr,
                           [&] {
                             // The job holds here until released, so the second start is sure to
                             // come while the first is unfinished.
                             ++refreshes;
                             while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
                           },
                           BackupScheduler::Timing{3600000, 20000, 3, 1});
    EXPECT_TRUE(worker.StartBackgroundCheck());
    ASSERT_TRUE(Eventually([&] { return refreshes == 1; }));
    EXPECT_FALSE(worker.StartBackgroundCheck());  // still running
    release = true;
    // Retries until the first run is over. The call that returns true has itself started the
    // second run, so no further start is needed.
    ASSERT_TRUE(Eventually([&] { return worker.StartBackgroundCheck(); }));
    ASSERT_TRUE(Eventually([&] { return refreshes == 2; }));
  }
  // Exactly 2: the start that was refused was not queued for later.
  EXPECT_EQ(refreshes, 2);
}

TEST(BackgroundWorkerOneShot, ShutdownDoesNotWaitOutThePendingDelay) {
  std::atomic<int> refreshes{0};
  {
    // A one-shot delay of an hour: the destructor can only return because the stop request wakes it.
    BackupScheduler worker(nullptr, [&] { ++refreshes; }, BackupScheduler::Timing{3600000, 20000, 3, 3600000});
    EXPECT_TRUE(worker.StartBackgroundCheck());
  }
  // The pending refresh is dropped at shutdown, not run early.
  EXPECT_EQ(refreshes, 0);
}

}  // namespace
}  // namespace orvela::app
