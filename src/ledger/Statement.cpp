// M-Pesa statement reconciliation: the template, the import that receipts every line it can match
// to a member and parks the rest in the suspense list, and the hand resolution of a parked line.
// Every receipt and every parked line commits on its own, so an import stopped part-way keeps
// what it wrote and the same statement can be imported again safely.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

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

std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("Cannot open statement file: " + path);
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) throw std::runtime_error("Cannot read statement file: " + path);
  return text.str();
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

bool OrvelaDB::ImportStatement(const std::string& path, int& matched, int& suspense, int& dupes,
                                std::string& error) {
  matched = suspense = dupes = 0;
  error.clear();
  if (!std::filesystem::exists(path)) {
    error = "Statement file not found: " + path;
    return false;
  }
  const int64_t campaignId = ActiveCampaign();
  for (const std::string& text : statement::SplitLines(ReadWholeFile(path))) {
    statement::StatementLine line;
    if (!ReadStatementLine(text, line)) continue;
    {
      auto known = OpenQuery(
          "SELECT 1 FROM receipts WHERE tx_ref = :r UNION ALL SELECT 1 FROM mpesa_suspense WHERE tx_ref = :r;",
          {{":r", line.code}});
      if (!known->Eof()) {
        ++dupes;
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
      double funds[5] = {0, 0, 0, 0, 0};
      funds[statement::FundForAccountRef(line.accountRef) - 1] = line.amount;
      ReceiptRecord receipt;
      std::string receiptError;  // a line whose receipt fails is passed over
      if (RecordReceipt(memberId, "", "M-Pesa", line.code, funds[0], funds[1], funds[2], funds[3], funds[4],
                        campaignId, "Matched from M-Pesa statement (" + line.accountRef + ")", receipt,
                        receiptError))
        ++matched;
      continue;
    }
    ParkInSuspense(line);
    ++suspense;
  }
  return true;
}

bool OrvelaDB::ResolveSuspense(int64_t suspenseId, int64_t memberId, int fundSlot, ReceiptRecord& receipt,
                                std::string& error) {
  receipt = ReceiptRecord{};
  error.clear();
  std::string code;
  std::string hint;
  double amount = 0;
  {
    auto row = OpenQuery("SELECT * FROM mpesa_suspense WHERE id = " + std::to_string(suspenseId) +
                         " AND status = 'OPEN';");
    if (row->Eof()) {
      error = "Please select an unmatched payment row first.";
      return false;
    }
    code = row->Text("tx_ref");
    hint = row->Text("account_hint");
    amount = row->Double("amount_kes");
  }
  double funds[5] = {0, 0, 0, 0, 0};
  funds[(fundSlot >= 1 && fundSlot <= 5) ? fundSlot - 1 : 0] = amount;
  const int64_t campaignId = ActiveCampaign();
  // The row is marked in the receipt's own transaction: a receipt never exists beside a row that
  // still shows as unmatched (which could then never be resolved).
  auto markMatched = [&](const ReceiptRecord& recorded) {
    Execute("UPDATE mpesa_suspense SET status = 'MATCHED', matched_receipt_no = :rno WHERE id = :id;",
            {{":rno", recorded.receipt_no}, {":id", suspenseId}});
  };
  return RecordReceiptWith(memberId, "", "M-Pesa", code, funds, campaignId, "Matched payment (" + hint + ")",
                           markMatched, receipt, error);
}

}  // namespace orvela
