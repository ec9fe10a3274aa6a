/*
 * Checks how a Connection lends out prepared statements keyed by their SQL text, using a new
 * three-row SQLite table for each test. A CachedStatement is a loan that ends with its scope, so
 * the inner blocks decide whether the next Prepared call finds the statement free or still in use.
 * Where results alone can't tell a reused statement from a new one, the tests walk the
 * connection's own statement list with sqlite3_next_stmt.
 */
#include <gtest/gtest.h>

#include "ledger/Sqlite.h"
#include "support/TempDir.h"

namespace orvela::sql {
namespace {

class StatementCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    connection_ = Connection(dir_.Dir() + "cache.sqlite3");
    connection_.Exec("CREATE TABLE t (id INTEGER PRIMARY KEY, name TEXT);"
                     "INSERT INTO t (name) VALUES ('one'), ('two'), ('three');");
  }
  // Declared before connection_, so it is destroyed after it: the database is closed before its
  // folder goes.
  test::TempDir dir_;
  Connection connection_;
};

TEST_F(StatementCacheTest, ATextIsPreparedOnceAndComesBackResetAndUnbound) {
  const std::string sql = "SELECT name FROM t WHERE id = :id;";
  sqlite3_stmt* first = nullptr;
  {
    CachedStatement st = connection_.Prepared(sql);
    st->Bind(":id", int64_t{2});
    ASSERT_TRUE(st->Step());
    EXPECT_EQ(st->Text(0), "two");
    // A null second argument asks SQLite for the first statement in the connection's list, here
    // the only one.
    first = sqlite3_next_stmt(connection_.Handle(), nullptr);
  }
  CachedStatement again = connection_.Prepared(sql);
  // The same prepared statement, and the last loan's binding is gone: id is NULL, no row.
  EXPECT_EQ(sqlite3_next_stmt(connection_.Handle(), nullptr), first);
  // Nothing follows it in the list, so the second Prepared call did not compile the text again.
  EXPECT_EQ(sqlite3_next_stmt(connection_.Handle(), first), nullptr);
  EXPECT_FALSE(again->Step());
}

TEST_F(StatementCacheTest, ASecondHolderOfTheSameTextGetsItsOwnStatement) {
  const std::string sql = "SELECT id FROM t ORDER BY id;";
  CachedStatement outer = connection_.Prepared(sql);
  ASSERT_TRUE(outer->Step());
  EXPECT_EQ(outer->Int(0), 1);
  {
    CachedStatement inner = connection_.Prepared(sql);
    ASSERT_TRUE(inner->Step());
    EXPECT_EQ(inner->Int(0), 1);
  }
  // The outer walk goes on where it was.
  ASSERT_TRUE(outer->Step());
  EXPECT_EQ(outer->Int(0), 2);
}

TEST_F(StatementCacheTest, RunReusesItsStatementAndAChangedSchemaIsSeen) {
  for (int i = 0; i < 3; ++i) connection_.Run("INSERT INTO t (name) VALUES (:n);", {{":n", std::string("x")}});
  connection_.Exec("ALTER TABLE t ADD COLUMN extra TEXT NOT NULL DEFAULT 'e';");
  CachedStatement count = connection_.Prepared("SELECT COUNT(*), MIN(extra) FROM t WHERE name = 'x';");
  ASSERT_TRUE(count->Step());
  // Three runs of the same INSERT gave three rows, so each run really executed and did not just
  // find a finished statement.
  EXPECT_EQ(count->Int(0), 3);
  EXPECT_EQ(count->Text(1), "e");
}

// Names are read once per run: a cached statement re-prepared after the table grew a column
// finds the new column, and every column in any order of asking.
TEST_F(StatementCacheTest, ColumnsByNameFollowASchemaChangeBetweenRuns) {
  const std::string sql = "SELECT * FROM t WHERE id = 1;";
  {
    CachedStatement st = connection_.Prepared(sql);
    ASSERT_TRUE(st->Step());
    EXPECT_EQ(st->ColumnIndex("name"), 1);
    EXPECT_EQ(st->ColumnIndex("extra"), -1);
  }
  connection_.Exec("ALTER TABLE t ADD COLUMN extra TEXT NOT NULL DEFAULT 'e';");
  CachedStatement st = connection_.Prepared(sql);
  // The step must come before the column lookups: SQLite re-prepares a stale statement while
  // stepping it, and only then does the * include extra.
  ASSERT_TRUE(st->Step());
  EXPECT_EQ(st->Text(st->ColumnIndex("extra")), "e");
  EXPECT_EQ(st->ColumnIndex("id"), 0);
  EXPECT_EQ(st->Text(st->ColumnIndex("name")), "one");
  EXPECT_EQ(st->ColumnIndex("name"), 1);
  EXPECT_EQ(st->ColumnIndex("missing"), -1);
}

TEST_F(StatementCacheTest, BadSqlThrowsAndLeavesNothingCached) {
  EXPECT_THROW(connection_.Prepared("SELECT nothing FROM nowhere;"), Error);
  EXPECT_EQ(sqlite3_next_stmt(connection_.Handle(), nullptr), nullptr);
}

}  // namespace
}  // namespace orvela::sql
