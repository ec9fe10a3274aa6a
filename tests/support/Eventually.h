// Waits for something another thread does, with a generous limit that only guards against a hung
// test (never a measure of speed).
#pragma once
#include <chrono>
#include <thread>

namespace orvela::test {

template <class Condition>
bool Eventually(Condition condition) {
  auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > limit) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

}  // namespace orvela::test
