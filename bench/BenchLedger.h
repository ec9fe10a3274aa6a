// A throw-away ledger for measurements: a fresh folder, a store in it, and bulk fills by SQL in
// one transaction so that building 50,000 receipts takes a moment, not minutes.
#pragma once
#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "ledger/OrvelaDB.h"

namespace orvela::bench {

// Owns a folder and the OrvelaDB store inside it, and fills that store with made-up rows, each
// fill ending in one commit. AddMembers has to run first on an empty ledger, because AddReceipts
// refers to members by number and to campaign 1, taking ids to count up from 1. AddReceipts needs
// a member count of at least one and no higher than the number added. AddRecords refers to
// neither, so its place in the order is free. Destruction closes the store, so a reference from
// Store() must not outlive the object.
class BenchLedger {
 public:
  // A fresh temporary folder, removed with the ledger.
  BenchLedger() : BenchLedger(TemporaryFolder(), false) {}
  // The ledger file in folder/data/, where the program looks for it; keep leaves it there.
  BenchLedger(std::filesystem::path folder, bool keep) : dir_(std::move(folder)), keep_(keep) {
    std::filesystem::create_directories(dir_);
    store_ = std::make_unique<OrvelaDB>((dir_ / "data" / "orvela_vinto.sqlite3").string());
  }
  ~BenchLedger() {
    // The store goes first, so the database is closed before its folder is deleted. The error_code
    // overload keeps a failed removal from throwing out of the destructor.
    store_.reset();
    std::error_code ec;
    if (!keep_) std::filesystem::remove_all(dir_, ec);
  }
  // Two copies would share one folder, and the first to go would delete it under the other.
  BenchLedger(const BenchLedger&) = delete;
  BenchLedger& operator=(const BenchLedger&) = delete;

  OrvelaDB& Store() { return *store_; }
  // Ends in a slash, so callers append a file name directly.
  std::string Dir() const { return dir_.string() + "/"; }

  static std::filesystem::path TemporaryFolder() {
    std::random_device rd;
    return std::filesystem::temp_directory_path() / ("orvela-bench-" + std::to_string(rd()) + std::to_string(rd()));
  }

  // Eight padded digits follow 2547: member 7 gives 254700000007. The statement benchmark takes
  // its known payers' numbers from here too, which is what makes them match a member.
  static std::string Phone(int member) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "2547%08d", member);
    return buf;
  }

  // Groups of 25 members each, an active campaign with a pledge per member.
  void AddMembers(int count) {
    OrvelaDB& db = *store_;
    // Rounds up, so a part-filled group still gets its row: 500 members need 20 groups, 501 need
    // 21.
    for (int g = 0; g < (count + 24) / 25; ++g)
      db.Execute("INSERT INTO districts (name, leader_name) VALUES (:n, 'Leader');",
                 {{":n", "Fellowship " + std::to_string(g + 1)}});
    db.Execute("INSERT INTO campaigns (title, target_kes, active, created_at) "
               "VALUES ('Sanctuary', 5000000, 1, '2026-01-01 09:00');");
    // Read before the member inserts below, which move the last insert id on.
    int64_t campaign = db.LastInsertId();
    // Member m is taken to get row id m, which the pledge relies on, and groups to be numbered
    // from 1: members 1 to 25 fall in group 1, member 26 in group 2.
    for (int m = 1; m <= count; ++m) {
      char code[16];
      std::snprintf(code, sizeof code, "MBR-%04d", m);
      db.Execute("INSERT INTO members (member_code, full_name, phone_norm, district_id, role, created_at) "
                 "VALUES (:c, :n, :p, :d, 'Member', '2026-01-01 09:00');",
                 {{":c", std::string(code)}, {":n", "Member " + std::to_string(m)}, {":p", Phone(m)},
                  {":d", int64_t{1 + (m - 1) / 25}}});
      db.Execute("INSERT INTO pledges (campaign_id, member_id, pledged_kes, paid_kes, due_date) "
                 "VALUES (:c, :m, 10000, 0, '2026-12-31');",
                 {{":c", campaign}, {":m", int64_t{m}}});
    }
    db.Commit();
  }

  // Receipts spread over the members (one in ten from a visitor), each with its queued SMS.
  void AddReceipts(int count, int members) {
    OrvelaDB& db = *store_;
    // With a fixed seed the same count and members give the same rows in each run, so timings
    // compare like with like.
    std::mt19937 rng(42);
    const char* modes[] = {"M-Pesa", "M-Pesa", "Cash Envelope", "Bank Transfer"};
    for (int i = 1; i <= count; ++i) {
      // 0 marks a visitor, as for receipts 10, 20 and 30; it is stored as NULL and gets no SMS.
      int64_t member = (i % 10 == 0) ? 0 : 1 + static_cast<int64_t>(rng() % members);
      double funds[5] = {static_cast<double>(rng() % 5000), static_cast<double>(rng() % 500),
                         static_cast<double>(rng() % 2000), static_cast<double>(rng() % 100), 0};
      double total = funds[0] + funds[1] + funds[2] + funds[3] + funds[4];
      const char* mode = modes[rng() % 4];
      char no[16];
      std::snprintf(no, sizeof no, "RCT-%06d", i);
      char when[32];
      // Days stop at 28, so the date is valid in each month; receipt 5 becomes 2026-06-06
      // 13:05:00.
      std::snprintf(when, sizeof when, "2026-%02d-%02d %02d:%02d:00", 1 + i % 12, 1 + i % 28, 8 + i % 10, i % 60);
      db.Execute("INSERT INTO receipts (receipt_no, member_id, giver_name, payment_mode, tx_ref, total_kes, tithe_kes, "
                 "offering_kes, harambee_kes, welfare_kes, thanksgiving_kes, campaign_id, notes, created_at) "
                 "VALUES (:no, :m, :g, :pm, :tx, :tot, :f1, :f2, :f3, :f4, :f5, 1, '', :at);",
                 {{":no", std::string(no)},
                  {":m", member ? sql::Value(member) : sql::Value(nullptr)},
                  {":g", member ? "Member " + std::to_string(member) : std::string("Visitor")},
                  {":pm", std::string(mode)},
                  {":tx", std::string(mode) == "M-Pesa" ? sql::Value("QX" + std::to_string(100000 + i))
                                                         : sql::Value(nullptr)},
                  {":tot", total},
                  {":f1", funds[0]},
                  {":f2", funds[1]},
                  {":f3", funds[2]},
                  {":f4", funds[3]},
                  {":f5", funds[4]},
                  {":at", std::string(when)}});
      if (member)
        db.Execute("INSERT INTO sms_outbox (recipient_phone, message_body, category, status, created_at) "
                   "VALUES (:p, 'Thank you for your gift', 'RECEIPT', :s, :at);",
                   {{":p", Phone(static_cast<int>(member))}, {":s", std::string(i % 3 ? "SENT" : "QUEUED")},
                    {":at", std::string(when)}});
    }
    db.Commit();
  }

  // A year of services and payouts, and a few unmatched payments.
  void AddRecords() {
    OrvelaDB& db = *store_;
    for (int i = 0; i < 300; ++i) {
      char date[16];
      // Month and day repeat together after 84 rows, so the 300 rows share 84 dates.
      std::snprintf(date, sizeof date, "2025-%02d-%02d", 1 + i % 12, 1 + i % 28);
      db.Execute("INSERT INTO service_attendance (service_date, service_name, men_count, women_count, youth_count, "
                 "children_count, visitors_count, followup_status) VALUES (:d, 'Sunday Main Service', 80, 120, 60, "
                 "90, 3, 'Open');",
                 {{":d", std::string(date)}});
      db.Execute("INSERT INTO welfare_payouts (payout_date, beneficiary_name, category, amount_kes) "
                 "VALUES (:d, 'Family', 'Emergency', 1500);",
                 {{":d", std::string(date)}});
    }
    // This sender's number is one Phone would give only to member 99,000,000, so it belongs to
    // nobody in a ledger of bench size.
    for (int i = 0; i < 50; ++i)
      db.Execute("INSERT INTO mpesa_suspense (tx_ref, sender_phone, sender_label, account_hint, amount_kes, tx_time) "
                 "VALUES (:r, '254799000000', 'UNKNOWN', 'OFFERING', 100, '2026-03-01 08:00');",
                 {{":r", "QS" + std::to_string(i)}});
    db.Commit();
  }

 private:
  std::filesystem::path dir_;
  bool keep_ = false;
  std::unique_ptr<OrvelaDB> store_;
};

}  // namespace orvela::bench
