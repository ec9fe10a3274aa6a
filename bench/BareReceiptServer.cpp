// The reference for the receipt benchmark: the least a server can do for one receipt over the same
// protocol. cpp-httplib with a thread per connection and "Connection: close"; SQLite under
// write-ahead logging with synchronous=FULL (one fsync per commit, as the program keeps); one
// prepared INSERT of the posted gift in one transaction per POST. No checks, no documents.
//   orvela_bench_bare_server <ledger file> <port>
// The ledger file is a copy of the program's, so the INSERT meets the same table and indexes.
#include <httplib.h>
#include <sqlite3.h>

#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

namespace {

class ThreadPerConnection : public httplib::TaskQueue {
 public:
  void enqueue(std::function<void()> fn) override { std::thread(std::move(fn)).detach(); }
  void shutdown() override {}
};

class Ledger {
 public:
  explicit Ledger(const std::string& path) {
    if (sqlite3_open(path.c_str(), &db_) != SQLITE_OK) throw std::runtime_error("cannot open " + path);
    sqlite3_exec(db_, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; PRAGMA busy_timeout=5000;", nullptr, nullptr,
                 nullptr);
    const char* sql =
        "INSERT INTO receipts (receipt_no, member_id, giver_name, payment_mode, tx_ref, total_kes, tithe_kes, "
        "offering_kes, created_at, paid_at) VALUES (:rno, NULL, :name, :mode, NULL, :tot, :tithe, :off, "
        "datetime('now'), date('now'));";
    if (sqlite3_prepare_v2(db_, sql, -1, &insert_, nullptr) != SQLITE_OK)
      throw std::runtime_error(sqlite3_errmsg(db_));
  }
  ~Ledger() {
    sqlite3_finalize(insert_);
    sqlite3_close(db_);
  }

  // One receipt in one transaction; the number follows the last row's id.
  std::string Record(const nlohmann::json& gift) {
    std::lock_guard<std::mutex> lock(mutex_);
    sqlite3_exec(db_, "BEGIN IMMEDIATE;", nullptr, nullptr, nullptr);
    std::string number = "BARE-" + std::to_string(sqlite3_last_insert_rowid(db_) + 1) + "-" + std::to_string(++count_);
    std::string name = gift.value("visitorName", "Visitor");
    std::string mode = gift.value("paymentMode", "Cash Envelope");
    double tithe = gift.value("tithe", 0.0);
    double offering = gift.value("offering", 0.0);
    sqlite3_bind_text(insert_, 1, number.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(insert_, 2, name.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(insert_, 3, mode.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_double(insert_, 4, tithe + offering);
    sqlite3_bind_double(insert_, 5, tithe);
    sqlite3_bind_double(insert_, 6, offering);
    int rc = sqlite3_step(insert_);
    sqlite3_reset(insert_);
    sqlite3_exec(db_, rc == SQLITE_DONE ? "COMMIT;" : "ROLLBACK;", nullptr, nullptr, nullptr);
    return rc == SQLITE_DONE ? number : std::string();
  }

 private:
  sqlite3* db_ = nullptr;
  sqlite3_stmt* insert_ = nullptr;
  std::mutex mutex_;
  long count_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <ledger file> <port>\n", argv[0]);
    return 2;
  }
  Ledger ledger(argv[1]);
  httplib::Server server;
  server.new_task_queue = [] { return new ThreadPerConnection; };
  server.set_keep_alive_max_count(1);
  server.Post("/api/receipt", [&](const httplib::Request& req, httplib::Response& res) {
    nlohmann::json gift = nlohmann::json::parse(req.body, nullptr, false);
    std::string number = gift.is_object() ? ledger.Record(gift) : std::string();
    nlohmann::json reply = {{"ok", !number.empty()}, {"receiptNo", number}};
    res.set_header("Connection", "close");
    res.set_content(reply.dump(), "application/json; charset=utf-8");
  });
  return server.listen("127.0.0.1", std::stoi(argv[2])) ? 0 : 1;
}
