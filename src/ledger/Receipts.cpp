// Receipt recording: one gift as a numbered official receipt over the five funds, with its pledge
// payment and thank-you SMS landing in the same transaction, and the lookup of a receipt by number.
#include <cctype>
#include <cstdio>
#include <string_view>
#include <utility>

#include "base/MoneyText.h"
#include "base/Text.h"
#include "ledger/MoneyRules.h"
#include "ledger/OrvelaDB.h"
#include "ledger/Period.h"
#include "ledger/ReceiptSnapshot.h"
#include "ledger/RowReaders.h"
#include "ledger/ServiceBatch.h"

namespace orvela {

namespace {

std::string ReceiptNoFor(const std::string& year, int64_t number) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "RCT-%s-%.4lld", year.c_str(), static_cast<long long>(number));
  return buffer;
}

// Whole shillings, no grouping: the SMS keeps to a phone screen.
std::string WholeShillings(double amount) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.0f", amount);
  return buffer;
}

// Names every fund the gift went to, so a welfare-only gift does not read "Tithe 0, Offering 0".
std::string ThankYouSms(const ChurchSettings& s, const ReceiptRecord& r) {
  std::string lines;
  auto labels = s.FundLabels();
  for (int i = 0; i < FundAmounts::kCount; ++i) {
    if (!(r.funds[i] > 0)) continue;
    lines += (lines.empty() ? " " : ", ") + *labels[i] + " " + WholeShillings(r.funds[i]);
  }
  return s.churchName + ": God bless you " + r.giverName + "! Received " + FormatKes(r.totalKes) + " (Receipt " +
         r.receiptNo + " via " + r.paymentMode + ")." + lines + ".";
}

sql::Value IdOrNull(int64_t id) { return id >= 1 ? sql::Value(id) : sql::Value(nullptr); }
sql::Value TextOrNull(const std::string& text) { return text.empty() ? sql::Value(nullptr) : sql::Value(text); }

Outcome<ReceiptRecord> Refused(std::string message) { return {Refusal(std::move(message)), {}}; }

// The modes the receipt form offers.
constexpr const char* kPaymentModes[] = {"M-Pesa", "Cash Envelope", "Bank Transfer", "Cheque"};

// Letters and digits only, in lower case: "MPESA", "m-pesa " and "M-Pesa" share one key.
std::string ModeKey(std::string_view mode) {
  std::string key;
  for (char c : mode)
    if (std::isalnum(static_cast<unsigned char>(c))) key += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return key;
}

}  // namespace

std::string CanonicalPaymentMode(const std::string& mode) {
  std::string key = ModeKey(mode);
  for (const char* known : kPaymentModes)
    if (ModeKey(known) == key) return known;
  // Another mode is kept as typed, on one line.
  std::string oneLine = Trim(mode);
  for (char& c : oneLine)
    if (static_cast<unsigned char>(c) < 32) c = ' ';
  return oneLine;
}

namespace {

// The day the gift was paid: as given (a back-dated gift names its day, which may not lie ahead),
// else the service day of the batch it goes into. A gift for a closed batch is refused.
Outcome<std::string> PaidOnFor(OrvelaDB& db, const Gift& gift) {
  std::string paidAt = Trim(gift.paidAt);
  if (paidAt.size() == 10 && !IsIsoDay(paidAt))
    return {Refusal("Please enter the day the gift was paid as a date such as 2026-03-01."), {}};
  if (paidAt.size() == 10 && paidAt > NowLocal("%Y-%m-%d"))
    return {Refusal("The gift cannot be dated " + paidAt + ", a day that has not come yet."), {}};
  if (gift.batchId < 1) return {Result::Ok(), paidAt};
  auto serviceDay = BatchTakingGifts(db, gift.batchId);
  if (!serviceDay) return serviceDay;
  return {Result::Ok(), paidAt.empty() ? serviceDay.value : paidAt};
}

}  // namespace

std::string OrvelaDB::NextReceiptNo() {
  auto q = OpenQuery("SELECT COALESCE(MAX(id), 0) + 1 AS nxt FROM receipts;");
  return ReceiptNoFor(NowLocal("%Y"), q->Int("nxt"));
}

Outcome<ReceiptRecord> OrvelaDB::RecordReceipt(const Gift& gift) { return RecordReceipt(gift, LoadSettings()); }

Outcome<ReceiptRecord> OrvelaDB::RecordReceipt(const Gift& gift, const ChurchSettings& settings) {
  return RecordReceiptWith(gift, settings, nullptr);
}

// Checks the gift in a fixed order (lines, amount, code, duplicate, giver), so the treasurer
// always sees the first thing to put right; then writes receipt, pledge credit and SMS as one
// operation.
Outcome<ReceiptRecord> OrvelaDB::RecordReceiptWith(const Gift& gift, const ChurchSettings& settings,
                                                   const std::function<void(const ReceiptRecord&)>& alsoWrite) {
  ReceiptRecord receipt;
  const FundAmounts& funds = gift.funds;
  if (Result lines = CheckFunds(funds, settings); !lines) return {lines, {}};
  double total = funds.Total();
  if (!(total > 0.009)) return Refused("Please enter an amount greater than KES 0 in at least one fund.");
  std::string code = AsciiUpper(Trim(gift.txRef));
  std::string mode = CanonicalPaymentMode(gift.paymentMode);
  if (mode == "M-Pesa" && code.empty())
    return Refused("Please enter the M-Pesa confirmation code so it cannot be recorded twice.");
  if (!code.empty()) {
    auto dup = OpenQuery("SELECT receipt_no FROM receipts WHERE tx_ref = :ref;", {{":ref", code}});
    if (!dup->Eof())
      return Refused("DUPLICATE BLOCKED: Code \"" + code + "\" was already recorded on Receipt " +
                     dup->Text("receipt_no") + "!");
  }

  auto paidOn = PaidOnFor(*this, gift);
  if (!paidOn) return {paidOn.result, {}};

  std::string smsPhone;
  if (gift.memberId >= 1) {
    auto m = OpenQuery(
        "SELECT m.member_code, m.full_name, m.phone_norm, d.name AS dist_name, "
        "COALESCE(t.member_code, '') AS merged_code FROM members m JOIN districts d ON d.id = m.district_id "
        "LEFT JOIN members t ON t.id = m.merged_into WHERE m.id = :id;",
        {{":id", gift.memberId}});
    if (m->Eof()) return Refused("Selected member could not be found.");
    if (!m->Text("merged_code").empty())
      return Refused("This member record was merged into " + m->Text("merged_code") +
                     "; please choose that member instead.");
    receipt.memberCode = m->Text("member_code");
    receipt.giverName = m->Text("full_name");
    receipt.groupName = m->Text("dist_name");
    smsPhone = m->Text("phone_norm");
  } else {
    std::string visitor = Trim(gift.visitorName);
    if (visitor.empty()) return Refused("Please choose a registered member or type the Visitor's name.");
    receipt.memberCode = "VISITOR";
    receipt.giverName = visitor;
    receipt.groupName = "Visitor";
  }

  receipt.paymentMode = mode;
  receipt.txRef = code;
  receipt.totalKes = total;
  receipt.funds = funds;
  receipt.notes = Trim(gift.notes);
  receipt.createdAt = NowLocal("%Y-%m-%d %H:%M:%S");
  receipt.paidAt = paidOn.value;
  receipt.batchId = gift.batchId >= 1 ? gift.batchId : 0;
  receipt.settingsSnapshot = SettingsSnapshot(settings);

  Result written = WriteOperation([&] {
    // Read in the transaction that inserts the row, which holds the write lock: no other
    // connection can take the same number in between.
    receipt.receiptNo = NextReceiptNo();
    Execute("INSERT INTO receipts (receipt_no, member_id, giver_name, payment_mode, tx_ref,  total_kes, "
            "tithe_kes, offering_kes, harambee_kes, welfare_kes, thanksgiving_kes,  campaign_id, notes, "
            "created_at, paid_at, settings_json, batch_id) VALUES (:rno, :mid, :gname, :pmode, :txref, :tot, :tithe, "
            ":off, :har, :wel, :thk,  :cid, :notes, :ts, :paid, :snap, :bid);",
            {{":rno", receipt.receiptNo},
             {":mid", IdOrNull(gift.memberId)},
             {":gname", receipt.giverName},
             {":pmode", receipt.paymentMode},
             {":txref", TextOrNull(code)},
             {":tot", total},
             {":tithe", funds.tithe},
             {":off", funds.offering},
             {":har", funds.harambee},
             {":wel", funds.welfare},
             {":thk", funds.thanksgiving},
             {":cid", IdOrNull(gift.campaignId)},
             {":notes", receipt.notes},
             {":ts", receipt.createdAt},
             {":paid", receipt.paidAt},
             {":snap", receipt.settingsSnapshot},
             {":bid", IdOrNull(receipt.batchId)}});
    if (gift.memberId >= 1 && gift.campaignId >= 1 && funds.harambee > 0) {
      Execute("UPDATE pledges SET paid_kes = paid_kes + :har WHERE campaign_id = :cid AND member_id = :mid;",
              {{":har", funds.harambee}, {":cid", gift.campaignId}, {":mid", gift.memberId}});
    }
    if (!smsPhone.empty()) {
      Execute("INSERT INTO sms_outbox (recipient_phone, message_body, category, status, created_at) "
              "VALUES (:ph, :msg, 'RECEIPT', 'QUEUED', :ts);",
              {{":ph", smsPhone}, {":msg", ThankYouSms(settings, receipt)}, {":ts", receipt.createdAt}});
    }
    if (alsoWrite) alsoWrite(receipt);
  });
  if (!written) return {written, {}};
  return {Result::Ok(), std::move(receipt)};
}

std::optional<ReceiptRecord> OrvelaDB::LoadReceipt(const std::string& receiptNo) {
  auto q = OpenQuery(
      "SELECT r.*, COALESCE(m.member_code, 'VISITOR') AS mcode,  COALESCE(d.name, 'Visitor') AS dname "
      "FROM receipts r LEFT JOIN members m ON m.id = r.member_id LEFT JOIN districts d ON d.id = m.district_id "
      "WHERE r.receipt_no = :rno LIMIT 1;",
      {{":rno", Trim(receiptNo)}});
  if (q->Eof()) return std::nullopt;
  ReceiptRecord receipt = ReceiptFromRow(*q);
  receipt.memberCode = q->Text("mcode");
  receipt.groupName = q->Text("dname");
  return receipt;
}

Outcome<ReceiptRecord> OrvelaDB::ReprintReceipt(const std::string& receiptNo) {
  std::optional<ReceiptRecord> receipt = LoadReceipt(receiptNo);
  if (!receipt) return Refused("Receipt not found.");
  Result counted = WriteOperation([&] {
    Execute("UPDATE receipts SET print_count = print_count + 1 WHERE id = :id;", {{":id", int64_t{receipt->id}}});
  });
  if (!counted) return {counted, {}};
  receipt->printCount += 1;
  receipt->copyNumber = receipt->printCount;
  return {Result::Ok(), std::move(*receipt)};
}

}  // namespace orvela
