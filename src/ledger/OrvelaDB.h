// OrvelaDB: the ledger store. One SQLite connection, one transaction kept open on it almost
// all the time (commit-and-continue after each write, rollback-and-continue on failure), and
// the path it was opened with. It takes no lock: every call is made under the API's request lock.
//
// The ledger operations are members of this class; each group of them lives in its own source
// file beside this one (settings, register, receipts, statement, records, figures).
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "ledger/ChurchSettings.h"
#include "ledger/DashboardFigures.h"
#include "ledger/ReceiptRecord.h"
#include "ledger/RecordEntries.h"
#include "ledger/Sqlite.h"

namespace orvela {

class OrvelaDB;
namespace statement {
struct StatementLine;
}

// An open result set, positioned on its first row (or at its end when empty). Columns are read
// by name. While any query is alive the store does not commit before the next read.
class Query {
 public:
  ~Query();
  Query(const Query&) = delete;
  Query& operator=(const Query&) = delete;

  bool Eof() const { return eof_; }
  void Next();
  bool IsNull(const std::string& column) const;
  std::string Text(const std::string& column) const;  // NULL reads as ""
  int64_t Int(const std::string& column) const;       // NULL reads as 0
  double Double(const std::string& column) const;     // NULL reads as 0

 private:
  friend class OrvelaDB;
  Query(OrvelaDB& owner, sql::Statement statement);
  int Column(const std::string& column) const;

  OrvelaDB& owner_;
  sql::Statement statement_;
  bool eof_ = false;
};

class OrvelaDB {
 public:
  // Opens (creating folder and file when missing), applies the connection settings, creates the
  // schema with its migration and seeds the default settings row. Throws sql::Error on failure.
  explicit OrvelaDB(const std::string& path);
  // Commits, checkpoints the write-ahead log to an empty "-wal" file, closes.
  ~OrvelaDB();
  OrvelaDB(const OrvelaDB&) = delete;
  OrvelaDB& operator=(const OrvelaDB&) = delete;

  const std::string& Path() const { return path_; }

  // Reads: commits first when no query is alive (so the read sees other connections' commits),
  // then opens the query; on failure rolls back and tries once more. Throws sql::Error.
  std::unique_ptr<Query> OpenQuery(const std::string& sql, const sql::Params& params = {});

  // Writes: run inside the open transaction (BEGIN first when none is open). Throws sql::Error.
  void Execute(const std::string& sql, const sql::Params& params = {});
  int64_t LastInsertId() const { return connection_.LastInsertId(); }
  int Changes() const { return connection_.Changes(); }
  void Commit();    // COMMIT, then BEGIN at once
  void Rollback();  // ROLLBACK, then BEGIN at once

  // Runs body (which issues Execute calls) as one operation: commit-and-continue on success;
  // on sql::Error rollback-and-continue and deliver SQLite's text through error.
  template <class Body>
  bool WriteOperation(Body&& body, std::string& error) {
    try {
      body();
      Commit();
      return true;
    } catch (const sql::Error& e) {
      Rollback();
      error = e.what();
      return false;
    }
  }

  // ---- Church settings and presets ----
  static void ApplyPreset(const std::string& denomination, ChurchSettings& settings);
  ChurchSettings LoadSettings();
  bool SaveSettings(const ChurchSettings& settings, std::string& error);

  // ---- Groups, members, campaigns, pledges ----
  bool AddGroup(const std::string& name, const std::string& leader, std::string& error);
  // Id of the first group, creating "General <group word>" when there is none; 0 only when that failed.
  int64_t EnsureDefaultGroup();
  std::string NextMemberCode();
  // memberCode is delivered even when the insert fails.
  bool AddMember(const std::string& fullName, const std::string& phone, int64_t groupId, const std::string& role,
                 std::string& memberCode, std::string& error);
  // Id of the newest active campaign (0 when none); title "None" when none.
  int64_t ActiveCampaign(std::string& title);
  int64_t ActiveCampaign();
  bool SetCampaign(const std::string& title, double target, bool startNew, int64_t& campaignId, std::string& error);
  bool AddPledge(int64_t campaignId, int64_t memberId, double amount, const std::string& dueDate, std::string& error);

  // ---- Receipts ----
  std::string NextReceiptNo();
  // memberId below 1 records a visitor; campaignId below 1 means no active campaign.
  bool RecordReceipt(int64_t memberId, const std::string& visitorName, const std::string& paymentMode,
                     const std::string& txRef, double tithe, double offering, double harambee, double welfare,
                     double thanksgiving, int64_t campaignId, const std::string& notes, ReceiptRecord& receipt,
                     std::string& error);
  bool LoadReceipt(const std::string& receiptNo, ReceiptRecord& receipt);

  // ---- M-Pesa statement ----
  // Writes the header-only template; throws std::runtime_error when the file cannot be written.
  static bool WriteStatementTemplate(const std::string& path);
  bool ImportStatement(const std::string& path, int& matched, int& suspense, int& dupes, std::string& error);
  bool ResolveSuspense(int64_t suspenseId, int64_t memberId, int fundSlot, ReceiptRecord& receipt,
                       std::string& error);

  // ---- Attendance, welfare, SMS outbox ----
  // Records one service's head count; newId is the row's id. Refuses a service nobody attended.
  bool AddAttendance(const AttendanceEntry& entry, int64_t& newId, std::string& error);
  // Records one welfare payout; newId is the row's id. Needs a name and an amount above zero.
  bool AddWelfare(const WelfareEntry& entry, int64_t& newId, std::string& error);
  // Marks every queued outbox message as sent and returns how many there were. Sends nothing:
  // the outbox is the interface's list; phones are reached through the suite's SMS service.
  int64_t DispatchQueuedSms();

  // ---- Dashboard figures ----
  // The 18 headline totals and counts, read fresh. Throws sql::Error on a database failure.
  DashboardFigures LoadDashboardFigures();

  // The raw connection, for tests and for the few places that must look past the discipline.
  sqlite3* Handle() const { return connection_.Handle(); }

 private:
  friend class Query;
  void CreateSchema();
  void SeedDefaults();
  void EnsureTransaction();
  void RunControl(const char* sql);
  void ParkInSuspense(const statement::StatementLine& line);
  // RecordReceipt with extra statements that must land in the receipt's own transaction.
  bool RecordReceiptWith(int64_t memberId, const std::string& visitorName, const std::string& paymentMode,
                         const std::string& txRef, const double (&funds)[5], int64_t campaignId,
                         const std::string& notes, const std::function<void(const ReceiptRecord&)>& alsoWrite,
                         ReceiptRecord& receipt, std::string& error);

  sql::Connection connection_;
  std::string path_;
  bool inTransaction_ = false;
  int liveQueries_ = 0;
};

}  // namespace orvela
