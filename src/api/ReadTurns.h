// Dashboard reads take turns on all but one of the machine's cores, first come first served, so a
// receipt being recorded always finds a core free however many screens reload at once. A read
// that finds every turn taken waits for one, in the order the reads came.
#pragma once
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace orvela::api {

class ReadTurns {
 public:
  // turns reads at once; at least one.
  explicit ReadTurns(unsigned turns);
  // One fewer than the machine's cores, and at least one.
  static unsigned AllButOneCore();

  // A turn held until it is let go of.
  class Turn {
   public:
    explicit Turn(ReadTurns& turns) : turns_(&turns) {}
    ~Turn() {
      if (turns_) turns_->Release();
    }
    Turn(Turn&& other) noexcept : turns_(other.turns_) { other.turns_ = nullptr; }
    Turn(const Turn&) = delete;
    Turn& operator=(const Turn&) = delete;
    Turn& operator=(Turn&&) = delete;

   private:
    ReadTurns* turns_;
  };

  // Waits until the caller's turn comes.
  [[nodiscard]] Turn Wait();
  // How many reads wait for a turn now.
  uint64_t Waiting();

 private:
  void Release();

  const uint64_t turns_;
  std::mutex mutex_;
  std::condition_variable released_;
  uint64_t issued_ = 0;    // tickets handed out, in order of arrival
  uint64_t finished_ = 0;  // turns let go of
};

}  // namespace orvela::api
