// The lock that keeps one copy of the program per folder, and the port it leaves for a second copy.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/Platform.h"
#include "support/TempDir.h"

namespace orvela {
namespace {

// A copy started on a shorter port than the last one leaves exactly its own port in the file,
// and a second hold is refused while the first is kept.
TEST(InstanceLock, LeavesItsOwnPortAndRefusesASecondHold) {
  test::TempDir dir;
  const std::filesystem::path path = dir.Path() / "orvela_vinto.lock";
  test::WriteFile(path, "18945");
  ASSERT_TRUE(platform::HoldInstanceLock(path.string(), "8080"));
  EXPECT_EQ(test::ReadFile(path), "8080");
  EXPECT_FALSE(platform::HoldInstanceLock(path.string(), "18946"));
  EXPECT_EQ(test::ReadFile(path), "8080");
}

}  // namespace
}  // namespace orvela
