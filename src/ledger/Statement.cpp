// M-Pesa statement reconciliation: the template, the import that receipts every line it can match
// to a member and parks the rest in the suspense list, and the hand resolution of a parked line.
// Every receipt and every parked line commits on its own, so an import stopped part-way keeps
// what it wrote and the same statement can be imported again safely.
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>

#include "base/Files.h"
#include "base/Log.h"
#include "base/MoneyText.h"
#include "base/Text.h"
#include "ledger/OrvelaDB.h"
#include "ledger/StatementCsv.h"

namespace orvela {

namespace {

// False for lines the import passes over without counting them.
bool ReadStatementLine(const std::string& text, statement::StatementLine& line) {
  if (IsBlank(text)) return false;
  std::vector<std::string> fields = statement::SplitFields(text);
  if (fields.size() < 6 || SameTextAscii(fields[0], "TxRef")) return false;
  line.code = AsciiUpper(fields[0]);
  line.time = fields[1];
  line.phone = NormalizePhone(fields[2]);
  line.sender = fields[3];
  line.accountRef = fields[4];
  line.amount = statement::PlainAmount(fields[5]);
  return !line.code.empty() && line.amount > 0;
}

std::string ReadStatementFile(const std::string& path) {
  std::optional<std::string> text = ReadWholeFile(path);
  if (!text) throw std::runtime_error("Cannot read statement file: " + path);
  return *text;
}

// The whole amount in the fund of one slot (0..4), the other four funds empty.
FundAmounts InFund(int slot, double amount) {
  FundAmounts funds;
  funds[slot] = amount;
  return funds;
}

}  // namespace

void OrvelaDB::ParkInSuspense(const statement::StatementLine& line) {
  try {
    Execute("INSERT INTO mpesa_suspense (tx_ref, sender_phone, sender_label, account_hint, amount_kes, tx_time, "
            "status) VALUES (:ref, :ph, :lbl, :acc, :amt, :tm, 'OPEN');",
            {{":ref", line.code},
             {":ph", line.phone},
             {":lbl", line.sender},
             {":acc", line.accountRef},
             {":amt", line.amount},
             {":tm", line.time}});
    Commit();
  } catch (const sql::Error&) {
    Rollback();
    throw;
  }
}

bool OrvelaDB::WriteStatementTemplate(const std::string& path) {
  namespace fs = std::filesystem;
  fs::path full = fs::absolute(fs::path(path));
  if (full.has_parent_path()) fs::create_directories(full.parent_path());
  std::ofstream out(full, std::ios::binary | std::ios::trunc);
  out << statement::kTemplateHeader << "\r\n";
  out.flush();
  if (!out) throw std::runtime_error("Cannot write the statement template: " + full.string());
  return true;
}

Outcome<ImportCounts> OrvelaDB::ImportStatement(const std::string& path) {
  ImportCounts counts;
  if (!std::filesystem::exists(path)) return {Refusal("Statement file not found: " + path), counts};
  // Each line still commits on its own, but the lines reach the disk together at the end (a line
  // at a time would make a long statement crawl); a re-run after a power cut skips what is in.
  struct BatchedDurability {
    OrvelaDB& db;
    explicit BatchedDurability(OrvelaDB& owner) : db(owner) { db.SetFullDurability(false); }
    ~BatchedDurability() { db.SetFullDurability(true); }
  } batched(*this);
  const int64_t campaignId = ActiveCampaign();
  for (const std::string& text : statement::SplitLines(ReadStatementFile(path))) {
    statement::StatementLine line;
    if (!ReadStatementLine(text, line)) continue;
    {
      auto known = OpenQuery(
          "SELECT 1 FROM receipts WHERE tx_ref = :r UNION ALL SELECT 1 FROM mpesa_suspense WHERE tx_ref = :r;",
          {{":r", line.code}});
      if (!known->Eof()) {
        ++counts.dupes;
        continue;
      }
    }
    int64_t memberId = 0;
    {
      auto member = OpenQuery("SELECT id FROM members WHERE phone_norm = :ph OR UPPER(member_code) = :acc LIMIT 1;",
                              {{":ph", line.phone}, {":acc", AsciiUpper(line.accountRef)}});
      if (!member->Eof()) memberId = member->Int("id");
    }
    if (memberId >= 1) {
      Gift gift{memberId, "", "M-Pesa", line.code, InFund(statement::FundForAccountRef(line.accountRef) - 1, line.amount),
                campaignId, "Matched from M-Pesa statement (" + line.accountRef + ")"};
      // A line whose receipt is refused is passed over, neither counted nor parked.
      if (auto recorded = RecordReceipt(gift))
        ++counts.matched;
      else
        log::Warning("Statement line " + line.code + " passed over: " + recorded.Message());
      continue;
    }
    ParkInSuspense(line);
    ++counts.suspense;
  }
  return {Result::Ok(), counts};
}

Outcome<ReceiptRecord> OrvelaDB::ResolveSuspense(int64_t suspenseId, int64_t memberId, int fundSlot) {
  std::string code;
  std::string hint;
  double amount = 0;
  {
    auto row = OpenQuery("SELECT * FROM mpesa_suspense WHERE id = :id AND status = 'OPEN';", {{":id", suspenseId}});
    if (row->Eof()) return {Refusal("Please select an unmatched payment row first."), {}};
    code = row->Text("tx_ref");
    hint = row->Text("account_hint");
    amount = row->Double("amount_kes");
  }
  int slot = (fundSlot >= 1 && fundSlot <= FundAmounts::kCount) ? fundSlot - 1 : 0;
  Gift gift{memberId, "", "M-Pesa", code, InFund(slot, amount), ActiveCampaign(), "Matched payment (" + hint + ")"};
  // The row is marked in the receipt's own transaction: a receipt never exists beside a row that
  // still shows as unmatched (which could then never be resolved).
  auto markMatched = [&](const ReceiptRecord& recorded) {
    Execute("UPDATE mpesa_suspense SET status = 'MATCHED', matched_receipt_no = :rno WHERE id = :id;",
            {{":rno", recorded.receiptNo}, {":id", suspenseId}});
  };
  return RecordReceiptWith(gift, markMatched);
}

}  // namespace orvela
