// A ledger on disk filled with plain SQL, for the report and export tests.
#pragma once
#include <memory>

#include "documents/DocumentFixtures.h"
#include "documents/ReportDocuments.h"
#include "ledger/OrvelaDB.h"
#include "ledger/ReportReads.h"
#include "support/TempDir.h"

namespace orvela::test {

class ReportLedger {
 public:
  ReportLedger() : db_(std::make_unique<OrvelaDB>(dir_.Dir() + "data/orvela_vinto.sqlite3")) {
    Result saved = db_->SaveSettings(ParishSettings());
    if (!saved) throw std::runtime_error(saved.message);
  }
  OrvelaDB& Db() { return *db_; }
  // The report of kind for the member, read from this ledger and rendered, as the routes do it.
  std::string Report(const std::string& kind, int memberId) {
    return receipt::ReportHtml(ReadReport(*db_, ReportKindFromText(kind), memberId));
  }
  const TempDir& Dir() const { return dir_; }

  void Run(const std::string& sql, const sql::Params& params = {}) {
    db_->Execute(sql, params);
    db_->Commit();
  }

  // Three groups (one without giving), two members, an active campaign with two pledges, and
  // three receipts: an M-Pesa gift, a cash envelope and a visitor's bank transfer.
  void SeedParish() {
    Run("INSERT INTO districts (id, name, leader_name) VALUES (1, 'St. Anne', 'Grace Njeri'), "
        "(2, 'St. Joseph', 'Peter Mwangi'), (3, 'St. Jude', '');");
    Run("INSERT INTO members (id, member_code, full_name, phone_norm, district_id, created_at) VALUES "
        "(1, 'M-0001', 'Mary Wanjiru', '254712345678', 1, '2026-01-05 10:00:00'), "
        "(2, 'M-0002', 'James Kariuki', '254722000111', 2, '2026-01-05 10:05:00');");
    Run("INSERT INTO campaigns (id, title, target_kes, active, created_at) VALUES "
        "(1, 'Church Roof', 500000, 1, '2026-01-10 08:00:00');");
    Run("INSERT INTO pledges (campaign_id, member_id, pledged_kes, paid_kes, due_date) VALUES "
        "(1, 2, 0, 0, '2026-12-31'), (1, 1, 1000, 1500, '2026-12-31');");
    AddReceipt("RCT-2026-0001", 1, "Mary Wanjiru", "M-Pesa", "QJK1AB2CD3", 1000, 0, 1500, 0, 0, "2026-03-01 09:30:00");
    AddReceipt("RCT-2026-0002", 2, "James Kariuki", "Cash Envelope", "", 0, 500, 0, 200, 0, "2026-03-01 10:00:00");
    AddReceipt("RCT-2026-0003", 0, "John Otieno", "Bank Transfer", "BT-77", 0, 0, 0, 0, 800, "2026-03-02 11:15:00");
  }

  // memberId 0 is a visitor; an empty code is stored as NULL, as cash receipts are.
  void AddReceipt(const std::string& no, int64_t memberId, const std::string& giver, const std::string& mode,
                  const std::string& txRef, double tithe, double offering, double harambee, double welfare,
                  double thanks, const std::string& createdAt) {
    Run("INSERT INTO receipts (receipt_no, member_id, giver_name, payment_mode, tx_ref, total_kes, tithe_kes, "
        "offering_kes, harambee_kes, welfare_kes, thanksgiving_kes, notes, created_at) VALUES (:no, NULLIF(:member, 0), "
        ":giver, :mode, NULLIF(:ref, ''), :total, :t, :o, :h, :w, :g, '', :at);",
        {{":no", no}, {":member", memberId}, {":giver", giver}, {":mode", mode}, {":ref", txRef},
         {":total", tithe + offering + harambee + welfare + thanks}, {":t", tithe}, {":o", offering},
         {":h", harambee}, {":w", welfare}, {":g", thanks}, {":at", createdAt}});
  }

 private:
  TempDir dir_;
  std::unique_ptr<OrvelaDB> db_;
};

}  // namespace orvela::test
