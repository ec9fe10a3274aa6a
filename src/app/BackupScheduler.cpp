/*
 * Two kinds of thread share one stop flag, one mutex and one condition variable: the long-lived
 * one loops over the timed steps, and a one-shot runs a single delayed refresh. Both sleep on the
 * condition variable, so a stop request cuts a sleep short, while a step already begun runs to its
 * end. Shutdown takes two calls in order, Terminate to set the flag and WaitFor to join, as the
 * destructor does.
 */
#include "app/BackupScheduler.h"

#include <chrono>
#include <exception>
#include <string>

#include "base/Log.h"

namespace orvela::app {

namespace {

// Runs one step of the schedule; whatever it throws is logged, so a failing step never ends the
// schedule and never goes unnoticed.
void RunStep(const std::function<void()>& step, const char* name) {
  if (!step) return;
  try {
    step();
  } catch (const std::exception& e) {
    log::Error(std::string(name) + " failed: " + e.what());
  } catch (...) {
    log::Error(std::string(name) + " failed with an unknown error");
  }
}

}  // namespace

BackupScheduler::BackupScheduler(std::function<void()> backupTick, std::function<void()> refresh)
    : BackupScheduler(std::move(backupTick), std::move(refresh), Timing{}) {}

BackupScheduler::BackupScheduler(std::function<void()> backupTick, std::function<void()> refresh, Timing timing)
    : backupTick_(std::move(backupTick)), refresh_(std::move(refresh)), timing_(timing) {
  thread_ = std::thread([this] { Execute(); });
}

BackupScheduler::~BackupScheduler() {
  Terminate();
  WaitFor();
}

void BackupScheduler::Terminate() {
  {
    // Setting the flag under the lock keeps a thread from testing it, missing the notification and
    // then sleeping its full time.
    std::lock_guard<std::mutex> hold(lock_);
    stop_ = true;
  }
  wake_.notify_all();
}

void BackupScheduler::WaitFor() {
  // A thread that joined itself would fail, so the caller's own thread is skipped.
  for (std::thread* t : {&thread_, &oneShot_})
    if (t->joinable() && t->get_id() != std::this_thread::get_id()) t->join();
}

bool BackupScheduler::StartBackgroundCheck() {
  std::lock_guard<std::mutex> hold(lock_);
  // This test must come before the join: a one-shot still at work needs lock_ to clear its flag,
  // so joining it here would deadlock.
  if (stop_ || oneShotPending_) return false;
  // The previous one-shot has finished its run; only its thread's last steps may remain.
  if (oneShot_.joinable()) oneShot_.join();
  oneShotPending_ = true;
  oneShot_ = std::thread([this] { ExecuteOneShot(); });
  return true;
}

bool BackupScheduler::SleepUnlessStopped(unsigned ms) {
  std::unique_lock<std::mutex> hold(lock_);
  return wake_.wait_for(hold, std::chrono::milliseconds(ms), [this] { return stop_; });
}

void BackupScheduler::ExecuteOneShot() {
  if (!SleepUnlessStopped(timing_.oneShotDelayMs)) RunStep(refresh_, "The background refresh");
  std::lock_guard<std::mutex> hold(lock_);
  oneShotPending_ = false;
}

void BackupScheduler::Execute() {
  unsigned elapsed = 0;
  int ticks = 0;
  for (;;) {
    if (SleepUnlessStopped(timing_.wakeMs)) return;
    // Counts sleeps, not clock time: with the defaults 40 wakes of 500 ms make one tick, and time
    // spent in steps comes on top.
    elapsed += timing_.wakeMs;
    if (elapsed < timing_.backupEveryMs) continue;
    elapsed = 0;
    RunStep(backupTick_, "The scheduled backup tick");
    if (++ticks >= timing_.refreshEveryTicks) {
      ticks = 0;
      RunStep(refresh_, "The background refresh");
    }
  }
}

}  // namespace orvela::app
