// OrvelaDB: the ledger store. One SQLite connection under write-ahead logging and the path it
// was opened with. Reads run outside any transaction unless one is open, so each sees the latest
// commit; a write operation is one transaction from its first statement to its commit (its reads
// see its own writes). The store takes no lock: every call is made under the API's request lock.
// A reader store (ReaderTag) is the same class on a read-only connection of its own, lent out by
// a ReaderPool with one read transaction open, so a dashboard read neither waits for nor holds
// up the writer.
//
// The ledger operations are members of this class; each group of them lives in its own source
// file beside this one (settings, register, receipts, statement, records, figures). The reads
// behind the dashboard lists and the reports are free functions returning plain values
// (StateReads.h, ReportReads.h), so nothing above the ledger needs a Query.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ledger/ChurchSettings.h"
#include "ledger/DashboardFigures.h"
#include "ledger/Gift.h"
#include "ledger/LedgerResult.h"
#include "ledger/Period.h"
#include "ledger/ReceiptRecord.h"
#include "ledger/RecordEntries.h"
#include "ledger/Sqlite.h"

namespace orvela {

class OrvelaDB;
struct PledgeMove;  // MemberEdits.cpp
namespace statement {
struct StatementLine;
}

// A member's pledge to one campaign as it stands.
struct PledgeState {
  int64_t id = 0;
  double pledgedKes = 0;
  double paidKes = 0;
  std::string dueDate;
};

// A statement line the import could not take, with its line number in the file (from 1).
struct RefusedLine {
  int line = 0;
  std::string reason;
};

// What one statement import did with the statement's payment lines: every line that is not
// blank and not a header ends in exactly one of the four.
struct ImportCounts {
  int matched = 0;   // receipted to the member found by phone or member code
  int suspense = 0;  // parked for the treasurer to resolve by hand
  int dupes = 0;     // already receipted or parked before
  int refused = 0;   // not taken; each with its reason in refusedLines
  std::vector<RefusedLine> refusedLines;
};

// An open result set, positioned on its first row (or at its end when empty). Columns are read
// by name. While any query is alive the store does not commit loose writes before the next read.
class Query {
 public:
  ~Query();
  Query(const Query&) = delete;
  Query& operator=(const Query&) = delete;

  bool Eof() const { return eof_; }
  void Next();
  bool IsNull(std::string_view column) const;
  std::string Text(std::string_view column) const;  // NULL reads as ""
  int64_t Int(std::string_view column) const;       // NULL reads as 0
  double Double(std::string_view column) const;     // NULL reads as 0

 private:
  friend class OrvelaDB;
  Query(OrvelaDB& owner, sql::CachedStatement statement);
  int Column(std::string_view column) const;

  OrvelaDB& owner_;
  sql::CachedStatement statement_;
  bool eof_ = false;
};

class OrvelaDB {
 public:
  // Opens (creating folder and file when missing), applies the connection settings, creates the
  // schema with its migration and seeds the default settings row. Throws sql::Error on failure.
  explicit OrvelaDB(const std::string& path);
  // A reader on a ledger another store has opened (and so created and upgraded): read-only, no
  // schema work. Throws sql::Error when the file cannot be opened.
  struct ReaderTag {};
  OrvelaDB(const std::string& path, ReaderTag);
  // Commits, checkpoints the write-ahead log to an empty "-wal" file, closes.
  ~OrvelaDB();
  OrvelaDB(const OrvelaDB&) = delete;
  OrvelaDB& operator=(const OrvelaDB&) = delete;

  const std::string& Path() const { return path_; }

  // Reads: loose writes (Execute outside an operation) are committed first when no query is
  // alive, so every connection sees them; inside an operation or a reader's snapshot the read joins
  // that transaction. Outside a transaction a failed read is tried once more. Throws sql::Error.
  std::unique_ptr<Query> OpenQuery(const std::string& sql, const sql::Params& params = {});

  // Writes: run inside the open transaction (BEGIN first when none is open). Throws sql::Error.
  void Execute(const std::string& sql, const sql::Params& params = {});
  int64_t LastInsertId() const { return connection_.LastInsertId(); }
  int Changes() const { return connection_.Changes(); }
  void Commit();    // COMMIT of the open transaction, if any
  // Full (every commit on the disk before it returns, the default) or batched durability (commits
  // reach the disk at the next full one); going back to full writes everything out at once.
  void SetFullDurability(bool full);
  void Rollback();  // ROLLBACK of the open transaction, if any

  // Runs body (which issues Execute and OpenQuery calls) as one transaction, begun before the body
  // and holding the write lock throughout: committed on success; on sql::Error rolled back and
  // refused with a sentence for the user (SQLite's own text goes to the log); on any other
  // exception rolled back and rethrown. Inside another operation the body simply joins it.
  template <class Body>
  Result WriteOperation(Body&& body) {
    if (writeDepth_ > 0) {
      body();
      return Result::Ok();
    }
    try {
      OperationScope operation(*this);
      body();
      operation.Commit();
      return Result::Ok();
    } catch (const sql::Error& e) {
      return Refusal(WriteFailureMessage(e));
    }
  }

  // The sentence a user sees for a write SQLite refused; the log gets SQLite's text.
  static std::string WriteFailureMessage(const sql::Error& error);

  // ---- Church settings and presets ----
  static void ApplyPreset(const std::string& denomination, ChurchSettings& settings);
  ChurchSettings LoadSettings();
  Result SaveSettings(const ChurchSettings& settings);

  // ---- Groups, members, campaigns, pledges ----
  Result AddGroup(const std::string& name, const std::string& leader);
  // Id of the first group, creating "General <group word>" when there is none; 0 only when that failed.
  int64_t EnsureDefaultGroup();
  std::string NextMemberCode();
  // The value is the new member's code, delivered even when the insert fails.
  Outcome<std::string> AddMember(const std::string& fullName, const std::string& phone, int64_t groupId,
                                 const std::string& role);
  // Id of the newest active campaign (0 when none); title "None" when none.
  int64_t ActiveCampaign(std::string& title);
  int64_t ActiveCampaign();
  // The value is the id of the campaign now active.
  Outcome<int64_t> SetCampaign(const std::string& title, double target, bool startNew);
  // A second pledge by the same member to the same campaign changes the first; every pledge and
  // change leaves a line in the pledge's history naming the actor.
  Result AddPledge(int64_t campaignId, int64_t memberId, double amount, const std::string& dueDate,
                   const std::string& actor = "");
  // The member's pledge to the campaign, if there is one.
  std::optional<PledgeState> FindPledge(int64_t campaignId, int64_t memberId);

  // ---- Corrections to the register (MemberEdits.cpp) ----
  // The code of a member registered (not merged away) with that name, in any letter case, and phone.
  std::optional<std::string> FindRegisteredMember(const std::string& fullName, const std::string& phone);
  Result UpdateMember(const MemberEdit& edit, const std::string& actor);
  Result SetMemberActive(int64_t memberId, bool active, const std::string& actor);
  // Moves the duplicate's receipts and pledges to the kept member and marks it merged into it.
  Result MergeMember(int64_t duplicateId, int64_t keptId, const std::string& actor);
  Result UpdateGroup(int64_t groupId, const std::string& name, const std::string& leader, bool active);

  // ---- Receipts ----
  std::string NextReceiptNo();
  // The gift as a numbered receipt, with its pledge payment and thank-you SMS; the value is the
  // receipt as printed (empty when refused).
  Outcome<ReceiptRecord> RecordReceipt(const Gift& gift);
  // The same with the church settings the caller has just read (the receipt keeps them as shown).
  Outcome<ReceiptRecord> RecordReceipt(const Gift& gift, const ChurchSettings& settings);
  // The receipt with that number (blanks around it ignored), or nothing.
  std::optional<ReceiptRecord> LoadReceipt(const std::string& receiptNo);
  // The receipt for printing again: counts the reprint and marks the record as that copy.
  Outcome<ReceiptRecord> ReprintReceipt(const std::string& receiptNo);
  // Voids the receipt (a reason is required; actor names who did it): see ReceiptVoid.cpp. The
  // value is the receipt as it now reads, marked void.
  Outcome<ReceiptRecord> VoidReceipt(const std::string& receiptNo, const std::string& reason, const std::string& actor);

  // ---- M-Pesa statement ----
  // Writes the header-only template; throws std::runtime_error when the file cannot be written.
  static bool WriteStatementTemplate(const std::string& path);
  Outcome<ImportCounts> ImportStatement(const std::string& path);
  // Receipts the open suspense line to the member in the fund slot (1..5; others mean 1).
  Outcome<ReceiptRecord> ResolveSuspense(int64_t suspenseId, int64_t memberId, int fundSlot);

  // ---- Attendance, welfare, SMS outbox ----
  // Records one service's head count; the value is the row's id. Refuses a service nobody attended.
  Outcome<int64_t> AddAttendance(const AttendanceEntry& entry);
  // Sets the visitor follow-up of a service ("Completed" when blank), closing it on the dashboard.
  Result SetFollowupStatus(int64_t attendanceId, const std::string& status);
  // Records one welfare payout; the value is the row's id. Needs a name and an amount above zero.
  Outcome<int64_t> AddWelfare(const WelfareEntry& entry);
  // The outbox messages still waiting, oldest first.
  std::vector<QueuedSms> QueuedSmsMessages();
  // Marks the messages with these ids sent (those still queued) and returns how many it marked.
  // Only messages a channel has accepted belong here: the rest stay queued for the next send.
  int64_t MarkSmsSent(const std::vector<int64_t>& ids);

  // ---- Dashboard figures ----
  // The 18 headline totals and counts, read fresh; the receipt totals only over gifts of the
  // period (every date by default). Throws sql::Error on a database failure.
  DashboardFigures LoadDashboardFigures(const Period& period = {});

  // The raw connection, for tests and for the few places that must look past the discipline.
  sqlite3* Handle() const { return connection_.Handle(); }

 private:
  friend class Query;
  friend class ReaderPool;
  // The transaction of one write operation: rolled back when the scope ends without a commit.
  class OperationScope {
   public:
    explicit OperationScope(OrvelaDB& db);
    ~OperationScope();
    OperationScope(const OperationScope&) = delete;
    OperationScope& operator=(const OperationScope&) = delete;
    // Throws sql::Error, with the transaction rolled back, when the COMMIT fails.
    void Commit();

   private:
    OrvelaDB& db_;
    bool open_ = true;
  };
  // A reader's read transaction: every query until EndSnapshot sees one state of the ledger.
  void BeginSnapshot();
  void EndSnapshot();
  std::unique_ptr<Query> OpenQueryNow(const std::string& sql, const sql::Params& params);
  friend class OperationGroup;
  // The connection settings, each one the ledger relies on read back; throws when one did not take.
  void ApplyConnectionSettings();
  void CreateSchema();
  void SeedDefaults();
  void EnsureTransaction();
  void RunControl(const char* sql);
  void ParkInSuspense(const statement::StatementLine& line);
  // One line of the ledger's audit trail, written inside the caller's operation.
  void NoteInAudit(const std::string& actor, const std::string& event);
  void NoteMemberChange(int64_t memberId, const std::string& actor, const std::string& note);
  void NotePledgeChange(int64_t pledgeId, const std::string& actor, double oldKes, double newKes,
                        const std::string& oldDue, const std::string& newDue, const std::string& note);
  std::vector<PledgeMove> PlanPledgeMoves(int64_t fromId, int64_t intoId);
  void ApplyPledgeMoves(const std::vector<PledgeMove>& moves, int64_t intoId, const std::string& actor);
  // RecordReceipt with extra statements that must land in the receipt's own transaction.
  Outcome<ReceiptRecord> RecordReceiptWith(const Gift& gift, const ChurchSettings& settings,
                                           const std::function<void(const ReceiptRecord&)>& alsoWrite);

  // Inside an OperationGroup (OperationGroup.h): Commit ends the operation's savepoint and
  // Rollback undoes it alone.
  void EndGroupedOperation();
  void UndoGroupedOperation();

  sql::Connection connection_;
  std::string path_;
  bool inTransaction_ = false;
  int writeDepth_ = 0;       // 1 while a write operation runs
  bool reader_ = false;      // opened with ReaderTag
  bool inSnapshot_ = false;  // a reader's read transaction is open
  int liveQueries_ = 0;
  int groupSize_ = 0;     // above 0 while an OperationGroup is open: operations per commit
  int groupPending_ = 0;  // operations ended since the group's last commit
};

// The payment mode as the ledger stores it: one of the form's modes whatever its spelling ("MPESA",
// "m-pesa " -> "M-Pesa"), otherwise the text trimmed and on one line.
std::string CanonicalPaymentMode(const std::string& mode);

}  // namespace orvela
