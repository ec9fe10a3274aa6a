#include "api/ReadTurns.h"

#include <gtest/gtest.h>

#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "support/Eventually.h"

namespace orvela::api {
namespace {

// Two screens hold both turns; three more reads come one after another. None starts until a turn
// is let go of, and then they start in the order they came.
TEST(ReadTurns, ReadsBeyondTheTurnsWaitAndStartInTheOrderTheyCame) {
  ReadTurns turns(2);
  std::optional<ReadTurns::Turn> first(turns.Wait());
  std::optional<ReadTurns::Turn> second(turns.Wait());
  std::mutex mutex;
  std::vector<int> started;
  std::vector<std::thread> reads;
  for (int i = 0; i < 3; ++i) {
    reads.emplace_back([&, i] {
      ReadTurns::Turn turn = turns.Wait();
      std::lock_guard<std::mutex> lock(mutex);
      started.push_back(i);
    });
    ASSERT_TRUE(test::Eventually([&] { return turns.Waiting() == static_cast<uint64_t>(i + 1); }));
  }
  {
    std::lock_guard<std::mutex> lock(mutex);
    EXPECT_TRUE(started.empty());
  }
  first.reset();
  for (auto& read : reads) read.join();
  EXPECT_EQ(started, (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(turns.Waiting(), 0u);
}

TEST(ReadTurns, ThereIsAlwaysAtLeastOneTurn) {
  EXPECT_GE(ReadTurns::AllButOneCore(), 1u);
  ReadTurns none(0);
  { ReadTurns::Turn turn = none.Wait(); }
  ReadTurns::Turn again = none.Wait();  // the first was given back
  EXPECT_EQ(none.Waiting(), 0u);
}

}  // namespace
}  // namespace orvela::api
