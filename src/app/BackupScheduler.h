// BackupScheduler: the suite's long-lived background worker. It wakes every 500 ms so a stop
// request is noticed at once, runs the backup tick every 20 s and the background refresh every
// third tick. An error escaping either step is written to the log and the schedule keeps going.
// It starts running when constructed and is stopped and joined by its destructor.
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
  };

  // Starts running at once. Either step may be empty.
  BackupScheduler(std::function<void()> backupTick, std::function<void()> refresh);
  BackupScheduler(std::function<void()> backupTick, std::function<void()> refresh, Timing timing);
  // Stops and waits (a step in progress finishes first).
  ~BackupScheduler();
  BackupScheduler(const BackupScheduler&) = delete;
  BackupScheduler& operator=(const BackupScheduler&) = delete;

  // Asks the thread to stop and wakes it; returns at once.
  void Terminate();
  // Waits until the thread has ended.
  void WaitFor();

 private:
  void Execute();

  std::function<void()> backupTick_;
  std::function<void()> refresh_;
  Timing timing_;
  std::mutex lock_;
  std::condition_variable wake_;
  bool stop_ = false;
  std::thread thread_;
};

}  // namespace orvela::app
