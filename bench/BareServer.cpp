// The start-up reference: a bare cpp-httplib server over one SQLite file, answering GET /api/state
// with a count from the ledger. It stands for the least any such program must load and do.
//   orvela_bare_server <port> <database file>
#include <httplib.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <port> <database file>\n", argv[0]);
    return 2;
  }
  sqlite3* db = nullptr;
  if (sqlite3_open(argv[2], &db) != SQLITE_OK ||
      sqlite3_exec(db, "CREATE TABLE IF NOT EXISTS receipts (id INTEGER PRIMARY KEY, total_kes REAL);", nullptr,
                   nullptr, nullptr) != SQLITE_OK) {
    std::fprintf(stderr, "cannot open %s\n", argv[2]);
    return 1;
  }
  std::mutex lock;
  httplib::Server server;
  server.Get("/api/state", [&](const httplib::Request&, httplib::Response& res) {
    std::lock_guard<std::mutex> hold(lock);
    sqlite3_stmt* statement = nullptr;
    long long count = 0;
    if (sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM receipts;", -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW)
      count = sqlite3_column_int64(statement, 0);
    sqlite3_finalize(statement);
    res.set_content("{\"ok\":true,\"receipts\":" + std::to_string(count) + "}", "application/json");
  });
  server.listen("127.0.0.1", std::atoi(argv[1]));
  sqlite3_close(db);
  return 0;
}
