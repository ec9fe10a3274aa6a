// Waits for something another thread does. The limit is generous and only keeps a broken build
// from hanging the run; it is never what a test asserts about speed.
#pragma once
#include <chrono>
#include <thread>

namespace orvela::test {

template <class Condition>
bool Eventually(Condition condition) {
  auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > limit) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

}  // namespace orvela::test
