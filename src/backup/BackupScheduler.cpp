/*
 * Runs the backup tick, and less often the refresh, on a thread of its own. The thread sleeps in
 * short steps and adds them up until a tick is due; the destructor signals the stop and waits for
 * a running callback to end.
 */
#include "backup/BackupScheduler.h"

#include <chrono>

namespace orvela {

BackupScheduler::BackupScheduler(std::function<void()> backupTick,
                                                           std::function<void()> refresh)
    : BackupScheduler(std::move(backupTick), std::move(refresh), Timing{}) {}

BackupScheduler::BackupScheduler(std::function<void()> backupTick,
                                                           std::function<void()> refresh, Timing timing)
    : backupTick_(std::move(backupTick)), refresh_(std::move(refresh)), timing_(timing) {
  // Started last, once the callbacks and timing it reads are set.
  thread_ = std::thread([this] { Execute(); });
}

BackupScheduler::~BackupScheduler() {
  Terminate();
  WaitFor();
}

void BackupScheduler::Terminate() {
  {
    std::lock_guard<std::mutex> hold(lock_);
    stop_ = true;
  }
  wake_.notify_all();
}

void BackupScheduler::WaitFor() {
  // A thread cannot join itself, so a call from a callback returns at once.
  if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
}

void BackupScheduler::Execute() {
  unsigned elapsed = 0;
  int ticks = 0;
  for (;;) {
    {
      std::unique_lock<std::mutex> hold(lock_);
      // True only on a stop, which cuts the sleep short.
      if (wake_.wait_for(hold, std::chrono::milliseconds(timing_.wakeMs), [this] { return stop_; })) return;
    }
    elapsed += timing_.wakeMs;
    if (elapsed < timing_.backupEveryMs) continue;
    elapsed = 0;
    ++ticks;
    try {
      if (backupTick_) backupTick_();
    } catch (...) {
      // A failing tick must not end the schedule.
    }
    if (ticks >= timing_.refreshEveryTicks) {
      ticks = 0;
      try {
        if (refresh_) refresh_();
      } catch (...) {
      }
    }
  }
}

}  // namespace orvela
