/*
 * Turns the row a query stands on into one plain value, finding each column by name, so a SELECT
 * must use these names or aliases but may order them freely. Nothing here steps the query or
 * checks for its end; ReadRows does both around each call.
 */
#include "ledger/RowReaders.h"

namespace orvela {

ReceiptRecord ReceiptFromRow(const Query& q) {
  ReceiptRecord receipt;
  receipt.id = static_cast<int32_t>(q.Int("id"));
  receipt.receiptNo = q.Text("receipt_no");
  receipt.giverName = q.Text("giver_name");
  receipt.paymentMode = q.Text("payment_mode");
  receipt.voidedAt = q.Text("voided_at");
  receipt.voidedBy = q.Text("voided_by");
  receipt.voidReason = q.Text("void_reason");
  // A void moves the payment code to voided_tx_ref, so the code is read from there for a voided
  // receipt. The void fields are filled before Voided() is asked.
  receipt.txRef = receipt.Voided() ? q.Text("voided_tx_ref") : q.Text("tx_ref");
  receipt.totalKes = q.Double("total_kes");
  receipt.funds.tithe = q.Double("tithe_kes");
  receipt.funds.offering = q.Double("offering_kes");
  receipt.funds.harambee = q.Double("harambee_kes");
  receipt.funds.welfare = q.Double("welfare_kes");
  receipt.funds.thanksgiving = q.Double("thanksgiving_kes");
  receipt.notes = q.Text("notes");
  receipt.createdAt = q.Text("created_at");
  receipt.paidAt = q.Text("paid_at");
  receipt.batchId = q.Int("batch_id");
  receipt.settingsSnapshot = q.Text("settings_json");
  receipt.printCount = static_cast<int>(q.Int("print_count"));
  return receipt;
}

MemberRow MemberFromRow(const Query& q) {
  // These values fill MemberRow by position, so their order must follow its fields.
  return {q.Int("id"),       q.Text("member_code"), q.Text("full_name"), q.Text("phone_norm"),
          q.Text("dist_name"), q.Text("role"),      q.Double("life_kes"), q.Int("active") != 0,
          q.Int("district_id")};
}

PledgeRow PledgeFromRow(const Query& q, const char* groupColumn) {
  PledgeRow row;
  row.memberCode = q.Text("member_code");
  row.fullName = q.Text("full_name");
  row.groupName = q.Text(groupColumn);
  row.pledgedKes = q.Double("pledged_kes");
  row.paidKes = q.Double("paid_kes");
  return row;
}

}  // namespace orvela
