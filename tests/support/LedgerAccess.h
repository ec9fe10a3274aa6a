// Direct access to the ledger of a running test server, for setting up rows the API cannot make
// (triggers, conflicting rows) and for reading what a request left behind. Every call takes the
// server's request lock, so it never overlaps a route.
#pragma once
#include <mutex>
#include <stdexcept>
#include <string>

#include "ledger/OrvelaDB.h"
#include "support/TestServer.h"

namespace orvela::test {

inline void RawSql(TestServer& srv, const std::string& sql, const sql::Params& params = {}) {
  std::lock_guard<std::mutex> lock(srv.Thread().ApiLock());
  Result written = srv.Store().WriteOperation([&] { srv.Store().Execute(sql, params); });
  if (!written) throw std::runtime_error("test setup failed: " + written.message);
}

// The first column of the first row, as text ("" when no row).
inline std::string QueryText(TestServer& srv, const std::string& sql, const sql::Params& params = {}) {
  std::lock_guard<std::mutex> lock(srv.Thread().ApiLock());
  sql::Statement st(srv.Store().Handle(), sql);
  st.Bind(params);
  return st.Step() ? st.Text(0) : std::string();
}

inline double QueryNumber(TestServer& srv, const std::string& sql, const sql::Params& params = {}) {
  std::lock_guard<std::mutex> lock(srv.Thread().ApiLock());
  sql::Statement st(srv.Store().Handle(), sql);
  st.Bind(params);
  return st.Step() ? st.Double(0) : 0;
}

inline int64_t QueryCount(TestServer& srv, const std::string& sql, const sql::Params& params = {}) {
  return static_cast<int64_t>(QueryNumber(srv, sql, params));
}

}  // namespace orvela::test
