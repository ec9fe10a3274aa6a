// A dashboard read runs behind on its own thread only: were the whole process lowered, the
// receipts written beside it would slow down with it.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <thread>

#include "platform/Platform.h"

namespace orvela::platform {
namespace {

int NiceOf(pid_t thread) { return getpriority(PRIO_PROCESS, static_cast<id_t>(thread)); }

TEST(BackgroundPriority, LowersTheCallingThreadAloneForItsScope) {
  const pid_t mainThread = gettid();
  const int before = NiceOf(mainThread);
  int inside = before;
  int mainMeanwhile = before;
  bool lowered = false;
  std::thread reader([&] {
    const int own = NiceOf(gettid());
    platform::BackgroundPriority behind;
    lowered = behind.Lowered();
    inside = NiceOf(gettid()) - own;
    mainMeanwhile = NiceOf(mainThread);
  });
  reader.join();
  ASSERT_TRUE(lowered);
  EXPECT_GT(inside, 0);
  EXPECT_EQ(mainMeanwhile, before) << "the other threads keep their priority";
  EXPECT_EQ(NiceOf(mainThread), before);
}

}  // namespace
}  // namespace orvela::platform
