// Receipts posted from several screens while others reload the dashboard: every receipt the
// server answered as saved is in the ledger under its own number, and every dashboard shows one
// consistent state of the ledger (its count, total and list agree).
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "support/LedgerAccess.h"
#include "support/TestServer.h"

namespace orvela {
namespace {

using nlohmann::json;
using test::QueryCount;
using test::QueryNumber;
using test::TestServer;

constexpr int kPosters = 4;
constexpr int kPostsEach = 10;  // 40 receipts: the dashboard's list shows every one of them
constexpr double kGift = 100;

// One poster's gifts: members 1 and 2 by M-Pesa with codes of their own, visitors in cash.
json GiftOf(int poster, int i) {
  if (i % 2 == 0) return json{{"visitorName", "Visitor " + std::to_string(poster)}, {"paymentMode", "Cash Envelope"},
                              {"offering", kGift}};
  return json{{"memberID", 1 + poster % 2}, {"txRef", "QK" + std::to_string(poster) + "X" + std::to_string(i)},
              {"tithe", kGift}};
}

// What one dashboard showed, checked against itself.
void CheckDashboard(const test::HttpResult& reply, int64_t& lastCount) {
  ASSERT_EQ(reply.status, 200) << reply.body;
  json doc = reply.Json();
  int64_t count = doc["kpis"]["receiptCount"];
  EXPECT_DOUBLE_EQ(doc["kpis"]["totalKES"].get<double>(), kGift * static_cast<double>(count));
  EXPECT_EQ(static_cast<int64_t>(doc["receipts"].size()), count);
  EXPECT_GE(count, lastCount) << "a later dashboard showed fewer receipts";
  lastCount = count;
}

TEST(ReceiptConcurrency, AnsweredReceiptsAreAllInTheLedgerWhileDashboardsReload) {
  TestServer srv;
  srv.PostOk("/api/member", json{{"name", "Jane Wanjiru"}, {"phone", "0712345678"}, {"districtID", 0}});
  srv.PostOk("/api/member", json{{"name", "Paul Otieno"}, {"phone", "0722000111"}, {"districtID", 0}});

  std::mutex answeredLock;
  std::map<std::string, int> answered;  // receipt number -> how many replies named it
  std::atomic<int> postersLeft{kPosters};
  std::vector<std::thread> threads;
  for (int p = 0; p < kPosters; ++p) {
    threads.emplace_back([&, p] {
      for (int i = 0; i < kPostsEach; ++i) {
        json reply = srv.PostOk("/api/receipt", GiftOf(p, i));
        std::lock_guard<std::mutex> lock(answeredLock);
        ++answered[reply.value("receiptNo", std::string())];
      }
      --postersLeft;
    });
  }
  std::atomic<int> dashboards{0};
  for (int r = 0; r < 2; ++r) {
    threads.emplace_back([&] {
      int64_t lastCount = 0;
      do {
        CheckDashboard(srv.Get("/api/state"), lastCount);
        ++dashboards;
      } while (postersLeft > 0);
    });
  }
  for (std::thread& t : threads) t.join();

  ASSERT_EQ(answered.size(), static_cast<size_t>(kPosters * kPostsEach)) << "a number was answered twice";
  for (const auto& [number, times] : answered) {
    EXPECT_EQ(times, 1) << number;
    EXPECT_EQ(QueryNumber(srv, "SELECT total_kes FROM receipts WHERE receipt_no = :n;", {{":n", number}}), kGift)
        << number;
  }
  EXPECT_EQ(QueryCount(srv, "SELECT COUNT(*) FROM receipts;"), kPosters * kPostsEach);
  EXPECT_EQ(QueryCount(srv, "SELECT COUNT(*) FROM sms_outbox;"), kPosters * kPostsEach / 2);
  EXPECT_GE(dashboards.load(), 2);
  int64_t finalCount = 0;
  CheckDashboard(srv.Get("/api/state"), finalCount);
  EXPECT_EQ(finalCount, kPosters * kPostsEach);
}

}  // namespace
}  // namespace orvela
