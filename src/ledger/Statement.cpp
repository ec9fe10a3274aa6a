// M-Pesa statement reconciliation: the template, the import that receipts every line it can match
// to a member and parks the rest in the suspense list, and the hand resolution of a parked line.
// Every receipt and every parked line is its own operation (a failed one rolls back alone); they
// are committed a few hundred at a time, so an import stopped part-way keeps what it committed
// and the same statement imported again writes the rest, skipping the codes already in.
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>

#include "base/Files.h"
#include "base/MoneyText.h"
#include "base/Text.h"
#include "ledger/MoneyRules.h"
#include "ledger/OperationGroup.h"
#include "ledger/OrvelaDB.h"
#include "ledger/PortalStatement.h"
#include "ledger/StatementCsv.h"

namespace orvela {

namespace {

// Lines per commit: a commit a line made long statements crawl; a crash loses at most these.
constexpr int kLinesPerCommit = 500;

constexpr const char* kNotAStatement =
    "This file is not an M-Pesa statement: no line has the six columns TxRef, CompletionTime, Phone, SenderLabel, "
    "AccountRef, AmountKES, and no header row of the M-Pesa portal's export (Receipt No., Completion Time, Paid In). "
    "Please choose the statement exported from M-Pesa, or fill in the template.";

enum class LineKind { Skip, Payment, Refused };

bool IsHeader(const std::vector<std::string>& fields) { return !fields.empty() && SameTextAscii(fields[0], "TxRef"); }

// Blank and header lines are skipped; any other line is a payment or is refused with the reason.
LineKind ReadStatementLine(const std::string& text, statement::StatementLine& line, std::string& reason) {
  if (IsBlank(text)) return LineKind::Skip;
  std::vector<std::string> fields = statement::SplitFields(text);
  if (IsHeader(fields)) return LineKind::Skip;
  if (fields.size() < 6) {
    reason = "it has " + std::to_string(fields.size()) + " columns; a statement line has 6";
    return LineKind::Refused;
  }
  line.code = AsciiUpper(fields[0]);
  line.time = fields[1];
  line.phone = NormalizePhone(fields[2]);
  line.sender = fields[3];
  line.accountRef = fields[4];
  std::optional<double> amount = ParseAmountText(fields[5]);
  if (line.code.empty()) reason = "it has no transaction code";
  else if (!amount) reason = "the amount \"" + fields[5] + "\" is not an amount";
  else if (!(*amount > 0)) reason = "the amount is not above KES 0";
  line.amount = amount.value_or(0);
  return reason.empty() ? LineKind::Payment : LineKind::Refused;
}

// How one file's lines are read: the program's template, or the portal's export from the line
// after its header row (what stands above that row is the export's preamble).
struct StatementFormat {
  std::optional<statement::PortalColumns> portal;
  size_t firstLine = 0;
};

StatementFormat FindFormat(const std::vector<std::string>& lines) {
  for (size_t index = 0; index < lines.size(); ++index) {
    if (IsBlank(lines[index])) continue;
    if (auto columns = statement::ReadPortalHeader(statement::SplitFields(lines[index]))) return {columns, index + 1};
  }
  return {};
}

// A line of the portal's export; its header row repeated further down is skipped too.
LineKind ReadPortalStatementLine(const statement::PortalColumns& columns, const std::string& text,
                                 statement::StatementLine& line, std::string& reason) {
  if (IsBlank(text)) return LineKind::Skip;
  std::vector<std::string> fields = statement::SplitFields(text);
  if (statement::ReadPortalHeader(fields)) return LineKind::Skip;
  reason = statement::ReadPortalLine(columns, fields, line);
  return reason.empty() ? LineKind::Payment : LineKind::Refused;
}

// A statement is text with a portal header row or at least one line with the template's six
// columns (a header counts); anything else, an image or a letter, is not one.
bool LooksLikeStatement(const std::vector<std::string>& lines, const StatementFormat& format) {
  for (const std::string& text : lines) {
    if (text.find('\0') != std::string::npos) return false;
  }
  if (format.portal) return true;
  for (const std::string& text : lines)
    if (!IsBlank(text) && (statement::SplitFields(text).size() >= 6)) return true;
  return false;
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
  // The lines' commits reach the disk together at the end (a line at a time would make a long
  // statement crawl); a re-run after a power cut skips what is in.
  struct BatchedDurability {
    OrvelaDB& db;
    explicit BatchedDurability(OrvelaDB& owner) : db(owner) { db.SetFullDurability(false); }
    ~BatchedDurability() { db.SetFullDurability(true); }
  } batched(*this);
  std::vector<std::string> lines = statement::SplitLines(ReadStatementFile(path));
  const StatementFormat format = FindFormat(lines);
  if (!LooksLikeStatement(lines, format)) return {Refusal(kNotAStatement), counts};
  const int64_t campaignId = ActiveCampaign();
  // Read once: nothing else writes the ledger while a statement is imported.
  const ChurchSettings settings = LoadSettings();
  const double cap = settings.amountCapKes;
  auto refuse = [&counts](int number, std::string reason) {
    ++counts.refused;
    counts.refusedLines.push_back({number, std::move(reason)});
  };
  OperationGroup grouped(*this, kLinesPerCommit);
  for (size_t index = format.firstLine; index < lines.size(); ++index) {
    const int number = static_cast<int>(index) + 1;
    statement::StatementLine line;
    std::string reason;
    LineKind kind = format.portal ? ReadPortalStatementLine(*format.portal, lines[index], line, reason)
                                  : ReadStatementLine(lines[index], line, reason);
    if (kind == LineKind::Skip) continue;
    if (kind == LineKind::Refused) {
      refuse(number, std::move(reason));
      continue;
    }
    if (Result sane = CheckAmount(line.amount, cap, "The amount"); !sane) {
      refuse(number, sane.message);
      continue;
    }
    {
      // A voided code counts as seen: importing the statement again must not receipt it once
      // more to the member it was voided from; the treasurer records it for the right one.
      auto known = OpenQuery(
          "SELECT 1 FROM receipts WHERE tx_ref = :r UNION ALL SELECT 1 FROM mpesa_suspense WHERE tx_ref = :r "
          "UNION ALL SELECT 1 FROM receipts WHERE voided_tx_ref = :r AND voided_tx_ref <> '';",
          {{":r", line.code}});
      if (!known->Eof()) {
        ++counts.dupes;
        continue;
      }
    }
    int64_t memberId = 0;
    {
      auto member = OpenQuery("SELECT id FROM members WHERE merged_into IS NULL AND "
                              "(phone_norm = :ph OR UPPER(member_code) = :acc) LIMIT 1;",
                              {{":ph", line.phone}, {":acc", AsciiUpper(line.accountRef)}});
      if (!member->Eof()) memberId = member->Int("id");
    }
    if (memberId >= 1) {
      Gift gift{memberId, "", "M-Pesa", line.code, InFund(statement::FundForAccountRef(line.accountRef) - 1, line.amount),
                campaignId, "Matched from M-Pesa statement (" + line.accountRef + ")", line.time};
      if (auto recorded = RecordReceipt(gift, settings))
        ++counts.matched;
      else
        refuse(number, recorded.Message());
      continue;
    }
    ParkInSuspense(line);
    ++counts.suspense;
  }
  grouped.Finish();
  return {Result::Ok(), counts};
}

Outcome<ReceiptRecord> OrvelaDB::ResolveSuspense(int64_t suspenseId, int64_t memberId, int fundSlot) {
  std::string code;
  std::string hint;
  double amount = 0;
  std::string paidAt;
  {
    auto row = OpenQuery("SELECT * FROM mpesa_suspense WHERE id = :id AND status = 'OPEN';", {{":id", suspenseId}});
    if (row->Eof()) return {Refusal("Please select an unmatched payment row first."), {}};
    code = row->Text("tx_ref");
    hint = row->Text("account_hint");
    amount = row->Double("amount_kes");
    paidAt = row->Text("tx_time");
  }
  int slot = (fundSlot >= 1 && fundSlot <= FundAmounts::kCount) ? fundSlot - 1 : 0;
  Gift gift{memberId, "", "M-Pesa", code, InFund(slot, amount), ActiveCampaign(), "Matched payment (" + hint + ")",
            paidAt};
  // The row is marked in the receipt's own transaction: a receipt never exists beside a row that
  // still shows as unmatched (which could then never be resolved).
  auto markMatched = [&](const ReceiptRecord& recorded) {
    Execute("UPDATE mpesa_suspense SET status = 'MATCHED', matched_receipt_no = :rno WHERE id = :id;",
            {{":rno", recorded.receiptNo}, {":id", suspenseId}});
  };
  return RecordReceiptWith(gift, LoadSettings(), markMatched);
}

}  // namespace orvela
