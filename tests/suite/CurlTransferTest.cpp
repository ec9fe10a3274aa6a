// libcurl is loaded for a run of web transfers and let go once they have ended, so an idle program
// does not keep it and the libraries it brings mapped.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "suite/HttpRunner.h"
#include "support/Eventually.h"
#include "support/FakeServer.h"

namespace orvela::suite {
namespace {

using test::Eventually;
using test::FakeServer;

bool CurlMapped() {
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line))
    if (line.find("/libcurl") != std::string::npos) return true;
  return false;
}

class CurlTransferTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fake_.Http().Get("/ping", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("pong", "text/plain");
    });
    // Longer than the library is kept after a transfer: it must not go while one is running.
    fake_.Http().Get("/slow", [](const httplib::Request&, httplib::Response& res) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1500));
      res.set_content("late pong", "text/plain");
    });
    fake_.Start();
  }
  HttpResult Get(const std::string& path) const { return HttpRequest("GET", fake_.Base() + path, "", "", "text/plain"); }

  FakeServer fake_;
};

TEST_F(CurlTransferTest, TheWebLibraryIsLetGoWhenTransfersEndAndLoadedAgainForTheNext) {
  ASSERT_FALSE(CurlMapped()) << "nothing in the test program may load libcurl beforehand";
  HttpResult first = Get("/ping");
  EXPECT_EQ(first.status, 200);
  EXPECT_EQ(first.body, "pong");
  EXPECT_TRUE(Eventually([] { return !CurlMapped(); }));

  HttpResult again = Get("/ping");
  EXPECT_EQ(again.status, 200);
  EXPECT_EQ(again.body, "pong");
  EXPECT_TRUE(Eventually([] { return !CurlMapped(); }));
}

TEST_F(CurlTransferTest, ATransferOutlastingTheOneBeforeKeepsTheLibraryUntilItEnds) {
  ASSERT_EQ(Get("/ping").body, "pong");
  HttpResult slow;
  std::thread caller([&] { slow = Get("/slow"); });
  // Well past the time an idle library is kept after the quick transfer.
  std::this_thread::sleep_for(std::chrono::milliseconds(900));
  EXPECT_TRUE(CurlMapped());
  caller.join();
  EXPECT_EQ(slow.status, 200);
  EXPECT_EQ(slow.body, "late pong");
  EXPECT_TRUE(Eventually([] { return !CurlMapped(); }));
}

TEST_F(CurlTransferTest, TransfersFromSeveralThreadsAcrossLoadsAllArrive) {
  constexpr int kThreads = 3;
  constexpr int kEach = 5;
  std::vector<int> arrived(kThreads, 0);
  std::vector<std::thread> callers;
  for (int t = 0; t < kThreads; ++t) {
    callers.emplace_back([&, t] {
      for (int i = 0; i < kEach; ++i) {
        // Pauses either side of the time the library is kept, so loads, releases and transfers cross.
        std::this_thread::sleep_for(std::chrono::milliseconds((i + t) % 2 ? 650 : 5));
        if (Get("/ping").body == "pong") ++arrived[t];
      }
    });
  }
  for (std::thread& caller : callers) caller.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(arrived[t], kEach) << "thread " << t;
  EXPECT_TRUE(Eventually([] { return !CurlMapped(); }));
}

}  // namespace
}  // namespace orvela::suite
