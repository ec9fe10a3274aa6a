// BackupScheduler: the suite's background worker. Its long-lived thread wakes every 500 ms so a
// stop request is noticed at once, runs the backup tick every 20 s and the background refresh
// every third tick. On request it also runs one extra refresh on a one-shot thread of its own
// (after start-up, or when the user asks for an update check); at most one is pending at a time,
// and it is joined at shutdown like the main thread, so no refresh outlives the worker. An error
// escaping a step is written to the log and the schedule keeps going. It starts running when
// constructed and is stopped and joined by its destructor.
#pragma once
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace orvela::app {

class BackupScheduler {
 public:
  struct Timing {
    unsigned wakeMs = 500;
    unsigned backupEveryMs = 20000;
    int refreshEveryTicks = 3;
    unsigned oneShotDelayMs = 1200;
  };

  // Starts running at once. Either step may be empty.
  BackupScheduler(std::function<void()> backupTick, std::function<void()> refresh);
  BackupScheduler(std::function<void()> backupTick, std::function<void()> refresh, Timing timing);
  // Stops and waits (a step in progress finishes first).
  ~BackupScheduler();
  BackupScheduler(const BackupScheduler&) = delete;
  BackupScheduler& operator=(const BackupScheduler&) = delete;

  // Starts one refresh on the one-shot thread after the delay; returns at once. False (nothing
  // started) while an earlier one is still pending or running, or once stopping.
  bool StartBackgroundCheck();

  // Asks the threads to stop and wakes them; returns at once.
  void Terminate();
  // Waits until the threads have ended.
  void WaitFor();

 private:
  void Execute();
  void ExecuteOneShot();
  // Sleeps up to ms; true when asked to stop meanwhile.
  bool SleepUnlessStopped(unsigned ms);

  std::function<void()> backupTick_;
  std::function<void()> refresh_;
  Timing timing_;
  std::mutex lock_;
  std::condition_variable wake_;
  bool stop_ = false;
  bool oneShotPending_ = false;
  std::thread thread_;
  std::thread oneShot_;
};

}  // namespace orvela::app
