// Rows put straight into a ledger by SQL, so a test can set up exactly the totals, counts and
// lists it needs without going through the operations that normally write them.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "ledger/OrvelaDB.h"

namespace orvela::test {

// The defaults describe a visitor's cash gift, so a test sets only the fields it cares about.
// There is no total field: Receipt() adds up the funds.
struct SeedReceipt {
  int64_t memberId = 0;  // 0: a visitor (member_id NULL)
  std::string giver = "Visitor";
  std::string mode = "Cash Envelope";
  std::string txRef;  // empty: NULL
  std::array<double, 5> funds{};  // tithe, offering, harambee, welfare, thanksgiving
  std::string createdAt = "2026-03-01 10:00:00";
  std::string receiptNo;  // empty: "RCT-" and a running number
  // Stored as an empty string when not given, unlike txRef, whose empty value becomes NULL.
  std::string paidAt;     // the payment's own time, as an import keeps it
};

// Each row is committed as it is written, and the insert methods other than Receipt return the new
// row's id, which feeds the next call: Group, then Member, then Pledge. The running numbers start
// afresh in each seeder and do not look at rows already stored, so use one seeder per ledger.
class LedgerSeed {
 public:
  explicit LedgerSeed(OrvelaDB& db) : db_(db) {}

  int64_t Group(const std::string& name, const std::string& leader = "") {
    return Insert("INSERT INTO districts (name, leader_name) VALUES (:n, :l);", {{":n", name}, {":l", leader}});
  }
  int64_t Member(const std::string& name, int64_t groupId, const std::string& phone = "254700000000") {
    // Raised before use, so the first member's code is MBR-1001. Members share one phone number
    // unless a test passes its own.
    ++members_;
    return Insert("INSERT INTO members (member_code, full_name, phone_norm, district_id, role, created_at) "
                  "VALUES (:c, :n, :p, :d, 'Member', '2026-01-01 09:00');",
                  {{":c", "MBR-" + std::to_string(1000 + members_)}, {":n", name}, {":p", phone}, {":d", groupId}});
  }
  int64_t Campaign(const std::string& title, double target, bool active = true) {
    return Insert("INSERT INTO campaigns (title, target_kes, active, created_at) VALUES (:t, :k, :a, '2026-01-01 09:00');",
                  {{":t", title}, {":k", target}, {":a", int64_t{active ? 1 : 0}}});
  }
  // The paid amount is just a column value here: no receipt is written to back it, so a test that
  // needs both must add the receipt itself.
  int64_t Pledge(int64_t campaignId, int64_t memberId, double pledged, double paid,
                 const std::string& due = "2026-12-31") {
    return Insert("INSERT INTO pledges (campaign_id, member_id, pledged_kes, paid_kes, due_date) "
                  "VALUES (:c, :m, :p, :q, :d);",
                  {{":c", campaignId}, {":m", memberId}, {":p", pledged}, {":q", paid}, {":d", due}});
  }
  // A gift in the given mode and funds (tithe, offering, harambee, welfare, thanksgiving).
  std::string Receipt(const std::string& mode, std::array<double, 5> funds, const std::string& txRef = "",
                      int64_t memberId = 0) {
    SeedReceipt r;
    r.mode = mode;
    r.funds = funds;
    r.txRef = txRef;
    r.memberId = memberId;
    return Receipt(r);
  }
  // Returns the receipt number given ("RCT-" and a running number).
  std::string Receipt(const SeedReceipt& r) {
    // Counts receipts with a given number too: after one named receipt, the next automatic number
    // is RCT-100002.
    ++receipts_;
    std::string no = r.receiptNo.empty() ? "RCT-" + std::to_string(100000 + receipts_) : r.receiptNo;
    // Summing the funds keeps total_kes in step with its split: funds of 100 and 50 store a total
    // of 150.
    double total = 0;
    for (double f : r.funds) total += f;
    Insert("INSERT INTO receipts (receipt_no, member_id, giver_name, payment_mode, tx_ref, total_kes, tithe_kes, "
           "offering_kes, harambee_kes, welfare_kes, thanksgiving_kes, notes, created_at, paid_at) VALUES (:no, :m, :g, "
           ":pm, :tx, :tot, :f1, :f2, :f3, :f4, :f5, '', :at, :paid);",
           {{":no", no},
            {":m", r.memberId ? sql::Value(r.memberId) : sql::Value(nullptr)},
            {":g", r.giver},
            {":pm", r.mode},
            {":tx", r.txRef.empty() ? sql::Value(nullptr) : sql::Value(r.txRef)},
            {":tot", total},
            {":f1", r.funds[0]},
            {":f2", r.funds[1]},
            {":f3", r.funds[2]},
            {":f4", r.funds[3]},
            {":f5", r.funds[4]},
            {":at", r.createdAt},
            {":paid", r.paidAt}});
    // The receipt number rather than the row id, because Void() finds its receipt by number.
    return no;
  }
  int64_t Suspense(const std::string& txRef, double amount, const std::string& status = "OPEN") {
    return Insert("INSERT INTO mpesa_suspense (tx_ref, sender_phone, sender_label, account_hint, amount_kes, tx_time, "
                  "status) VALUES (:tx, '254711000111', 'JANE DOE', 'TITHE', :a, '2026-03-01 08:00', :s);",
                  {{":tx", txRef}, {":a", amount}, {":s", status}});
  }
  // The default time is five seconds after the default receipt's, so the message sorts after the
  // gift it belongs to.
  int64_t Sms(const std::string& phone, const std::string& body, const std::string& status = "QUEUED",
              const std::string& createdAt = "2026-03-01 10:00:05") {
    return Insert("INSERT INTO sms_outbox (recipient_phone, message_body, category, status, created_at) "
                  "VALUES (:p, :b, 'RECEIPT', :s, :at);",
                  {{":p", phone}, {":b", body}, {":s", status}, {":at", createdAt}});
  }
  // Sets only the men's and visitors' counts; any other count is left to the table's own default.
  int64_t Attendance(const std::string& date, int64_t men, int64_t visitors = 0, const std::string& visitor = "",
                     const std::string& status = "Open") {
    return Insert("INSERT INTO service_attendance (service_date, service_name, men_count, visitors_count, "
                  "first_visitor_name, followup_status) VALUES (:d, 'Sunday Main Service', :m, :v, :n, :s);",
                  {{":d", date}, {":m", men}, {":v", visitors}, {":n", visitor}, {":s", status}});
  }
  // Marks the receipt voided, as a void leaves it.
  void Void(const std::string& receiptNo, const std::string& reason = "Entered twice") {
    // SQL evaluates the right-hand sides against the old row, so voided_tx_ref receives the
    // reference that the same statement clears from tx_ref. A receipt without one gets "". The
    // amounts stay as they were, and an unknown number matches no row.
    db_.Execute("UPDATE receipts SET voided_at = '2026-03-02 08:00:00', voided_by = 'Treasurer', void_reason = :why, "
                "voided_tx_ref = COALESCE(tx_ref, ''), tx_ref = NULL WHERE receipt_no = :no;",
                {{":why", reason}, {":no", receiptNo}});
    // Void() bypasses Insert(), as there is no new id to return, and so has to commit for itself.
    db_.Commit();
  }
  int64_t Welfare(const std::string& date, const std::string& name, double amount) {
    return Insert("INSERT INTO welfare_payouts (payout_date, beneficiary_name, category, amount_kes) "
                  "VALUES (:d, :n, 'Emergency', :a);",
                  {{":d", date}, {":n", name}, {":a", amount}});
  }

 private:
  // The shared path of the insert methods. The id is read straight after the statement, before
  // another insert on this connection can replace it, and the commit then makes the row visible to
  // other connections.
  int64_t Insert(const std::string& sql, const sql::Params& params) {
    db_.Execute(sql, params);
    int64_t id = db_.LastInsertId();
    db_.Commit();
    return id;
  }

  // Borrowed, not owned: the ledger must stay open for as long as the seeder is used.
  OrvelaDB& db_;
  int members_ = 0;
  int receipts_ = 0;
};

}  // namespace orvela::test
