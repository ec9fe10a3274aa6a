#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "backup/BackupConfig.h"
#include "backup/BackupRun.h"
#include "backup/BackupScheduler.h"
#include "ledger/OrvelaDB.h"
#include "suite/ZendriManager.h"
#include "support/TempDir.h"

namespace orvela {
namespace {

namespace fs = std::filesystem;

// Waits for a condition with a generous limit; the limit only guards against a hung test.
template <class Condition>
bool Eventually(Condition condition) {
  auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > limit) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

const BackupScheduler::Timing kFast{1, 4, 3};  // wake every 1 ms, tick every 4 ms

TEST(BackupSchedulerThread, TicksAndRefreshesInTheirRatioAndSurvivesErrors) {
  std::atomic<int> ticks{0};
  std::atomic<int> refreshes{0};
  {
    BackupScheduler scheduler(
        [&] {
          if (++ticks % 2 == 0) throw std::runtime_error("damaged settings file");
        },
        [&] {
          ++refreshes;
          throw std::runtime_error("refresh failed");
        },
        kFast);
    ASSERT_TRUE(Eventually([&] { return ticks >= 9; }));
  }
  int finalTicks = ticks;
  // One refresh every third tick, whatever the steps threw.
  EXPECT_EQ(refreshes, finalTicks / 3);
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
  TZendriManager manager("orvela-vinto", "OrvelaVinto", dir.Dir(), 18945);
  { OrvelaDB store(manager.LedgerDbPath()); }
  {
    std::lock_guard<std::mutex> hold(manager.Lock());
    auto config = backup::LoadBackupConfig(manager);
    config["enabled"] = true;
    config["passphrase"] = "Harambee2025";
    config["nextBackupEpoch"] = 0;  // edited by hand: due at once
    ASSERT_TRUE(backup::SaveBackupConfig(manager, config));
  }
  {
    BackupScheduler scheduler([&] { backup::ScheduledBackupTick(manager); }, nullptr, kFast);
    ASSERT_TRUE(Eventually([&] {
      std::lock_guard<std::mutex> hold(manager.Lock());
      return backup::LoadBackupConfig(manager)["lastBackupStatus"] == "ok";
    }));
  }
  int archives = 0;
  for (const auto& entry : fs::directory_iterator(manager.BackupsFolder())) {
    EXPECT_EQ(entry.path().extension(), ".zndbkp");
    ++archives;
  }
  EXPECT_EQ(archives, 1) << "the due time moved on, so later ticks did not run again";
  std::lock_guard<std::mutex> hold(manager.Lock());
  auto config = backup::LoadBackupConfig(manager);
  EXPECT_GT(config["nextBackupEpoch"].get<int64_t>(), static_cast<int64_t>(std::time(nullptr)) + 86000);
}

}  // namespace
}  // namespace orvela
