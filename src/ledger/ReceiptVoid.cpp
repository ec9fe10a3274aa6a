// Voiding a receipt: the correction of a receipt that should not have been made (wrong member,
// wrong amount, a payment recorded twice). Nothing is deleted: the receipt keeps its number and
// lines, is marked with who voided it, when and why, and from then on counts in no total. Its
// pledge credit is taken back, its M-Pesa code is freed so the payment can be receipted again
// to the right member (a statement line it came from is reopened for that), and the ledger's
// audit trail records the void, all in one transaction.
#include "base/Text.h"
#include "ledger/OrvelaDB.h"

namespace orvela {

namespace {

Outcome<ReceiptRecord> Refused(std::string message) { return {Refusal(std::move(message)), {}}; }

struct VoidTarget {
  int64_t id = 0;
  int64_t memberId = 0;
  int64_t campaignId = 0;
  double harambee = 0;
  std::string voidedAt;
  std::string voidedBy;
};

std::optional<VoidTarget> ReadVoidTarget(OrvelaDB& db, const std::string& receiptNo) {
  auto q = db.OpenQuery(
      "SELECT id, COALESCE(member_id, 0) AS mid, COALESCE(campaign_id, 0) AS cid, harambee_kes, voided_at, voided_by "
      "FROM receipts WHERE receipt_no = :rno;",
      {{":rno", receiptNo}});
  if (q->Eof()) return std::nullopt;
  return VoidTarget{q->Int("id"), q->Int("mid"), q->Int("cid"), q->Double("harambee_kes"), q->Text("voided_at"),
                    q->Text("voided_by")};
}

}  // namespace

void OrvelaDB::NoteInAudit(const std::string& actor, const std::string& event) {
  Execute("INSERT INTO ledger_audit (happened_at, actor, event) VALUES (:at, :actor, :event);",
          {{":at", NowLocal("%Y-%m-%d %H:%M:%S")}, {":actor", actor}, {":event", event}});
}

Outcome<ReceiptRecord> OrvelaDB::VoidReceipt(const std::string& receiptNo, const std::string& reason,
                                             const std::string& actor) {
  std::string number = Trim(receiptNo);
  std::string why = Trim(reason);
  std::string who = Trim(actor).empty() ? "Treasurer" : Trim(actor);
  std::optional<VoidTarget> target = ReadVoidTarget(*this, number);
  if (!target) return Refused("Receipt not found.");
  if (!target->voidedAt.empty())
    return Refused("Receipt " + number + " was already voided on " + target->voidedAt + " by " + target->voidedBy + ".");
  if (why.empty()) return Refused("Please give the reason for voiding receipt " + number + ".");

  Result written = WriteOperation([&] {
    Execute("UPDATE receipts SET voided_at = :at, voided_by = :by, void_reason = :why, "
            "voided_tx_ref = COALESCE(tx_ref, ''), tx_ref = NULL WHERE id = :id;",
            {{":at", NowLocal("%Y-%m-%d %H:%M:%S")}, {":by", who}, {":why", why}, {":id", target->id}});
    if (target->memberId >= 1 && target->campaignId >= 1 && target->harambee > 0)
      Execute("UPDATE pledges SET paid_kes = paid_kes - :har WHERE campaign_id = :cid AND member_id = :mid;",
              {{":har", target->harambee}, {":cid", target->campaignId}, {":mid", target->memberId}});
    Execute("UPDATE mpesa_suspense SET status = 'OPEN', matched_receipt_no = '' WHERE matched_receipt_no = :rno;",
            {{":rno", number}});
    NoteInAudit(who, "Voided receipt " + number + ": " + why);
  });
  if (!written) return {written, {}};
  std::optional<ReceiptRecord> voided = LoadReceipt(number);
  if (!voided) return Refused("Receipt not found.");
  return {Result::Ok(), std::move(*voided)};
}

}  // namespace orvela
