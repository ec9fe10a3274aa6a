// Receipt recording: one gift as a numbered official receipt over the five funds, with its pledge
// payment and thank-you SMS landing in the same transaction, and the lookup of a receipt by number.
#include <cstdio>

#include "base/MoneyText.h"
#include "base/Text.h"
#include "ledger/OrvelaDB.h"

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

std::string ThankYouSms(const ChurchSettings& s, const ReceiptRecord& r) {
  return s.church_name + ": God bless you " + r.giver_name + "! Received " + FormatKes(r.total_kes) + " (Receipt " +
         r.receipt_no + " via " + r.payment_mode + "). " + s.fund1_label + " " + WholeShillings(r.tithe_kes) + ", " +
         s.fund2_label + " " + WholeShillings(r.offering_kes) + ", " + s.fund3_label + " " +
         WholeShillings(r.harambee_kes) + ".";
}

sql::Value IdOrNull(int64_t id) { return id >= 1 ? sql::Value(id) : sql::Value(nullptr); }

}  // namespace

std::string OrvelaDB::NextReceiptNo() {
  auto q = OpenQuery("SELECT COALESCE(MAX(id), 0) + 1 AS nxt FROM receipts;");
  return ReceiptNoFor(NowLocal("%Y"), q->Int("nxt"));
}

bool OrvelaDB::RecordReceipt(int64_t memberId, const std::string& visitorName, const std::string& paymentMode,
                              const std::string& txRef, double tithe, double offering, double harambee,
                              double welfare, double thanksgiving, int64_t campaignId, const std::string& notes,
                              ReceiptRecord& receipt, std::string& error) {
  const double funds[5] = {tithe, offering, harambee, welfare, thanksgiving};
  return RecordReceiptWith(memberId, visitorName, paymentMode, txRef, funds, campaignId, notes, nullptr, receipt,
                           error);
}

bool OrvelaDB::RecordReceiptWith(int64_t memberId, const std::string& visitorName, const std::string& paymentMode,
                                  const std::string& txRef, const double (&funds)[5], int64_t campaignId,
                                  const std::string& notes,
                                  const std::function<void(const ReceiptRecord&)>& alsoWrite,
                                  ReceiptRecord& receipt, std::string& error) {
  receipt = ReceiptRecord{};
  error.clear();

  double total = funds[0] + funds[1] + funds[2] + funds[3] + funds[4];
  if (!(total > 0.009)) {
    error = "Please enter an amount greater than KES 0 in at least one fund.";
    return false;
  }
  std::string code = AsciiUpper(Trim(txRef));
  if (SameTextAscii(paymentMode, "M-Pesa") && code.empty()) {
    error = "Please enter the M-Pesa confirmation code so it cannot be recorded twice.";
    return false;
  }
  if (!code.empty()) {
    auto dup = OpenQuery("SELECT receipt_no FROM receipts WHERE tx_ref = :ref;", {{":ref", code}});
    if (!dup->Eof()) {
      error = "DUPLICATE BLOCKED: Code \"" + code + "\" was already recorded on Receipt " +
              dup->Text("receipt_no") + "!";
      return false;
    }
  }

  std::string smsPhone;
  if (memberId >= 1) {
    auto m = OpenQuery(
        "SELECT m.member_code, m.full_name, m.phone_norm, d.name AS dist_name FROM members m "
        "JOIN districts d ON d.id = m.district_id WHERE m.id = " +
        std::to_string(memberId) + ";");
    if (m->Eof()) {
      error = "Selected member could not be found.";
      return false;
    }
    receipt.mcode = m->Text("member_code");
    receipt.giver_name = m->Text("full_name");
    receipt.dname = m->Text("dist_name");
    smsPhone = m->Text("phone_norm");
  } else {
    std::string visitor = Trim(visitorName);
    if (visitor.empty()) {
      error = "Please choose a registered member or type the Visitor's name.";
      return false;
    }
    receipt.mcode = "VISITOR";
    receipt.giver_name = visitor;
    receipt.dname = "Visitor";
  }

  ChurchSettings settings = LoadSettings();
  // Taken last before the writes: the number is read in the transaction that inserts the row.
  receipt.receipt_no = NextReceiptNo();
  receipt.payment_mode = paymentMode;
  receipt.tx_ref = code;
  receipt.total_kes = total;
  receipt.tithe_kes = funds[0];
  receipt.offering_kes = funds[1];
  receipt.harambee_kes = funds[2];
  receipt.welfare_kes = funds[3];
  receipt.thanksgiving_kes = funds[4];
  receipt.notes = Trim(notes);
  receipt.created_at = NowLocal("%Y-%m-%d %H:%M:%S");

  bool ok = WriteOperation(
      [&] {
        Execute("INSERT INTO receipts (receipt_no, member_id, giver_name, payment_mode, tx_ref,  total_kes, "
                "tithe_kes, offering_kes, harambee_kes, welfare_kes, thanksgiving_kes,  campaign_id, notes, "
                "created_at) VALUES (:rno, :mid, :gname, :pmode, :txref, :tot, :tithe, :off, :har, :wel, :thk,  "
                ":cid, :notes, :ts);",
                {{":rno", receipt.receipt_no},
                 {":mid", IdOrNull(memberId)},
                 {":gname", receipt.giver_name},
                 {":pmode", receipt.payment_mode},
                 {":txref", code.empty() ? sql::Value(nullptr) : sql::Value(code)},
                 {":tot", total},
                 {":tithe", funds[0]},
                 {":off", funds[1]},
                 {":har", funds[2]},
                 {":wel", funds[3]},
                 {":thk", funds[4]},
                 {":cid", IdOrNull(campaignId)},
                 {":notes", receipt.notes},
                 {":ts", receipt.created_at}});
        if (memberId >= 1 && campaignId >= 1 && funds[2] > 0) {
          Execute("UPDATE pledges SET paid_kes = paid_kes + :har WHERE campaign_id = :cid AND member_id = :mid;",
                  {{":har", funds[2]}, {":cid", campaignId}, {":mid", memberId}});
        }
        if (!smsPhone.empty()) {
          Execute("INSERT INTO sms_outbox (recipient_phone, message_body, category, status, created_at) "
                  "VALUES (:ph, :msg, 'RECEIPT', 'QUEUED', :ts);",
                  {{":ph", smsPhone}, {":msg", ThankYouSms(settings, receipt)}, {":ts", receipt.created_at}});
        }
        if (alsoWrite) alsoWrite(receipt);
      },
      error);
  if (!ok) receipt = ReceiptRecord{};
  return ok;
}

bool OrvelaDB::LoadReceipt(const std::string& receiptNo, ReceiptRecord& receipt) {
  receipt = ReceiptRecord{};
  auto q = OpenQuery(
      "SELECT r.*, COALESCE(m.member_code, 'VISITOR') AS mcode,  COALESCE(d.name, 'Visitor') AS dname "
      "FROM receipts r LEFT JOIN members m ON m.id = r.member_id LEFT JOIN districts d ON d.id = m.district_id "
      "WHERE r.receipt_no = :rno LIMIT 1;",
      {{":rno", Trim(receiptNo)}});
  if (q->Eof()) return false;
  receipt.id = static_cast<int32_t>(q->Int("id"));
  receipt.receipt_no = q->Text("receipt_no");
  receipt.mcode = q->Text("mcode");
  receipt.giver_name = q->Text("giver_name");
  receipt.dname = q->Text("dname");
  receipt.payment_mode = q->Text("payment_mode");
  receipt.tx_ref = q->Text("tx_ref");
  receipt.total_kes = q->Double("total_kes");
  receipt.tithe_kes = q->Double("tithe_kes");
  receipt.offering_kes = q->Double("offering_kes");
  receipt.harambee_kes = q->Double("harambee_kes");
  receipt.welfare_kes = q->Double("welfare_kes");
  receipt.thanksgiving_kes = q->Double("thanksgiving_kes");
  receipt.notes = q->Text("notes");
  receipt.created_at = q->Text("created_at");
  return true;
}

}  // namespace orvela
