/*
 * Exercises the scheduler that runs a tick step and a refresh step on a background thread, then
 * the real backup tick driven through it. The first two tests pass counting lambdas, so the
 * counters and the log show what the thread did; the last one saves a due configuration first and
 * lets the thread find it. The schedulers are gone before the final checks, because those
 * comparisons rely on the thread having ended.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "app/BackupScheduler.h"
#include "backup/BackupConfig.h"
#include "backup/BackupRun.h"
#include "base/Log.h"
#include "ledger/OrvelaDB.h"
#include "suite/SettingsFiles.h"
#include "suite/SuiteContext.h"
#include "support/Eventually.h"
#include "support/TempDir.h"

namespace orvela::app {
namespace {

namespace fs = std::filesystem;

using test::Eventually;

const BackupScheduler::Timing kFast{1, 4, 3};  // wake every 1 ms, tick every 4 ms

TEST(BackupSchedulerThread, TicksAndRefreshesInTheirRatioAndSurvivesErrors) {
  test::TempDir logDir;
  log::OpenFile(logDir.Dir() + "orvela_vinto.log");
  std::atomic<int> ticks{0};
  std::atomic<int> refreshes{0};
  {
    BackupScheduler scheduler(
        [&] {
          // The count goes up before the throw, so failed ticks are counted too: ticks 2, 4, 6 and
          // 8 fail, while 1, 3, 5, 7 and 9 succeed.
          if (++ticks % 2 == 0) throw std::runtime_error("damaged settings file");
        },
        [&] {
          ++refreshes;
          throw std::runtime_error("refresh failed");
        },
        kFast);
    ASSERT_TRUE(Eventually([&] { return ticks >= 9; }));
  }
  log::CloseFile();
  // Read once the scheduler is gone, since a live thread could move a counter between the two
  // reads. Integer division allows for extra ticks: 9, 10 or 11 ticks all mean 3 refreshes.
  int finalTicks = ticks;
  // One refresh every third tick, whatever the steps threw.
  EXPECT_EQ(refreshes, finalTicks / 3);
  // Nothing thrown goes unnoticed: each failure left its line in the log.
  std::string logText = test::ReadFile(logDir.Path() / "orvela_vinto.log");
  EXPECT_NE(logText.find("ERROR The scheduled backup tick failed: damaged settings file"), std::string::npos) << logText;
  EXPECT_NE(logText.find("ERROR The background refresh failed: refresh failed"), std::string::npos) << logText;
}

TEST(BackupSchedulerThread, DestroyingWakesTheThreadInsteadOfWaitingOutTheSleep) {
  std::atomic<int> ticks{0};
  // A wake interval of an hour: destruction can only return because the stop request wakes it.
  auto scheduler = std::make_unique<BackupScheduler>([&] { ++ticks; }, nullptr,
                                                                  BackupScheduler::Timing{3600000, 20000, 3});
  scheduler.reset();
  EXPECT_EQ(ticks, 0);
}

TEST(BackupSchedulerThread, RunsADueBackupThroughTheTick) {
  test::TempDir dir;
  SuiteContext context("orvela-vinto", "OrvelaVinto", dir.Dir(), 18945);
  SettingsFiles files;
  // Reads the settings afresh on every call, so the polling below sees what the tick saved.
  auto config = [&] {
    return files.WithFiles([&](const HeldFiles& held) { return backup::LoadBackupConfig(context, held); });
  };
  { OrvelaDB store(context.LedgerDbPath()); }
  bool saved = files.WithFiles([&](const HeldFiles& held) {
    auto edited = backup::LoadBackupConfig(context, held);
    edited["enabled"] = true;
    edited["passphrase"] = "Harambee2025";
    edited["nextBackupEpoch"] = 0;  // edited by hand: due at once
    return backup::SaveBackupConfig(context, held, edited);
  });
  ASSERT_TRUE(saved);
  {
    BackupScheduler scheduler([&] { backup::ScheduledBackupTick(context, files); }, nullptr, kFast);
    ASSERT_TRUE(Eventually([&] { return config()["lastBackupStatus"] == "ok"; }));
  }
  int archives = 0;
  for (const auto& entry : fs::directory_iterator(context.BackupsFolder())) {
    EXPECT_EQ(entry.path().extension(), ".zndbkp");
    ++archives;
  }
  EXPECT_EQ(archives, 1) << "the due time moved on, so later ticks did not run again";
  // A day has 86400 seconds; the slightly lower bound leaves room for the time that passed since
  // the tick.
  EXPECT_GT(config()["nextBackupEpoch"].get<int64_t>(), static_cast<int64_t>(std::time(nullptr)) + 86000);
}

}  // namespace
}  // namespace orvela::app
