/*
 * Reads the dashboard's lists, each function handing ReadRows one statement and a function that
 * turns a row into a struct. Columns are looked up by name, so an alias in the SQL and the name in
 * its row function must change together. Group and member figures come from member_gift_totals
 * instead of summing receipts. Members with merged_into set are left out of the groups, members
 * and pledges.
 */
#include "ledger/StateReads.h"

#include "ledger/OrvelaDB.h"
#include "ledger/RowReaders.h"
#include "ledger/RunningTotals.h"

namespace orvela {
namespace {

GroupRow GroupFromRow(const Query& q) {
  // The values fill GroupRow by position, so their order must follow its fields. mem_cnt and
  // tot_kes are aliases made in ReadGroupList.
  return {q.Int("id"), q.Text("name"), q.Text("leader_name"), q.Int("mem_cnt"), q.Double("tot_kes"),
          q.Int("active") != 0};
}

SuspenseRow SuspenseFromRow(const Query& q) {
  // Also filled by position. Most values are text, so two swapped ones would still compile and
  // show up under the wrong heading.
  return {q.Int("id"),           q.Text("tx_ref"),           q.Text("sender_phone"),
          q.Text("sender_label"), q.Text("account_hint"),    q.Double("amount_kes"),
          q.Text("tx_time"),      q.Text("status"),          q.Text("matched_receipt_no")};
}

SmsRow SmsFromRow(const Query& q) {
  return {q.Text("recipient_phone"), q.Text("status"), q.Text("created_at"), q.Text("message_body")};
}

AttendanceRow AttendanceFromRow(const Query& q) {
  AttendanceRow row;
  row.id = q.Int("id");
  row.serviceDate = q.Text("service_date");
  row.serviceName = q.Text("service_name");
  row.men = q.Int("men_count");
  row.women = q.Int("women_count");
  row.youth = q.Int("youth_count");
  row.children = q.Int("children_count");
  row.visitors = q.Int("visitors_count");
  row.firstVisitorName = q.Text("first_visitor_name");
  row.firstVisitorPhone = q.Text("first_visitor_phone");
  row.invitedBy = q.Text("invited_by");
  row.followupStatus = q.Text("followup_status");
  row.notes = q.Text("notes");
  return row;
}

// The id goes on the row itself, while the other columns go into its nested payout.
WelfareRow WelfareFromRow(const Query& q) {
  WelfareRow row;
  row.id = q.Int("id");
  row.payout.payoutDate = q.Text("payout_date");
  row.payout.beneficiaryName = q.Text("beneficiary_name");
  row.payout.beneficiaryPhone = q.Text("beneficiary_phone");
  row.payout.category = q.Text("category");
  row.payout.amount = q.Double("amount_kes");
  row.payout.approvedBy = q.Text("approved_by");
  row.payout.referenceNote = q.Text("reference_note");
  return row;
}

}  // namespace

std::vector<AuditRow> ReadAuditList(OrvelaDB& db) {
  return ReadRows(db, "SELECT happened_at, actor, event FROM ledger_audit ORDER BY id DESC LIMIT 40;",
                  [](const Query& q) { return AuditRow{q.Text("happened_at"), q.Text("actor"), q.Text("event")}; });
}

// The LEFT JOINs keep groups without members, and COUNT(m.id) gives them 0 as it skips NULL. The
// merged_into test belongs in the join: in a WHERE it would drop a group whose members have all
// been merged. The count is right only while member_gift_totals holds at most one row per member.
std::vector<GroupRow> ReadGroupList(OrvelaDB& db) {
  return ReadRows(db,
                  "SELECT d.id, d.name, d.leader_name, d.active, COUNT(m.id) AS mem_cnt, " +
                      KesSums({{"t.total_cents", "tot_kes"}}) +
                      " FROM districts d LEFT JOIN members m ON m.district_id = d.id AND m.merged_into IS NULL "
                      "LEFT JOIN member_gift_totals t ON t.member_id = m.id "
                      "GROUP BY d.id, d.name, d.leader_name, d.active ORDER BY tot_kes DESC, d.id ASC;",
                  GroupFromRow);
}

// Nothing is filtered, so voided receipts take up places among the 40.
std::vector<ReceiptRecord> ReadRecentReceipts(OrvelaDB& db) {
  return ReadRows(db, "SELECT * FROM receipts ORDER BY id DESC LIMIT 40;", ReceiptFromRow);
}

// A member with no row in member_gift_totals stays in the list, and COALESCE makes the total 0
// rather than NULL. The join to districts is an inner one, so a member whose district_id matches
// no district does not appear.
std::vector<MemberRow> ReadMemberList(OrvelaDB& db) {
  return ReadRows(db,
                  "SELECT m.id, m.member_code, m.full_name, m.phone_norm, m.role,  d.name AS dist_name, m.active, "
                  "m.district_id, " + KesFromCents("COALESCE(t.total_cents, 0)") + " AS life_kes FROM members m "
                  "JOIN districts d ON d.id = m.district_id "
                  "LEFT JOIN member_gift_totals t ON t.member_id = m.id WHERE m.merged_into IS NULL "
                  "ORDER BY life_kes DESC, m.id ASC;",
                  MemberFromRow);
}

// The inner joins do the filtering: a pledge appears only if its campaign is active, its member is
// not merged and the member's district exists.
std::vector<PledgeRow> ReadPledgeList(OrvelaDB& db) {
  return ReadRows(db,
                  "SELECT m.member_code, m.full_name, d.name AS dist_name, p.pledged_kes, p.paid_kes, p.due_date "
                  "FROM pledges p JOIN campaigns c ON c.id = p.campaign_id AND c.active = 1 "
                  "JOIN members m ON m.id = p.member_id AND m.merged_into IS NULL "
                  "JOIN districts d ON d.id = m.district_id "
                  "ORDER BY p.paid_kes DESC;",
                  [](const Query& q) {
                    // The second argument names the column alias given to d.name above. The due
                    // date is set here, separately from the shared row function.
                    PledgeRow row = PledgeFromRow(q, "dist_name");
                    row.dueDate = q.Text("due_date");
                    return row;
                  });
}

std::vector<SuspenseRow> ReadSuspenseList(OrvelaDB& db) {
  // Descending status puts 'OPEN' rows before 'MATCHED' ones.
  return ReadRows(db, "SELECT * FROM mpesa_suspense ORDER BY status DESC, id DESC;", SuspenseFromRow);
}

// Lists messages of every status, not just those still waiting to be sent.
std::vector<SmsRow> ReadSmsList(OrvelaDB& db) {
  return ReadRows(db, "SELECT * FROM sms_outbox ORDER BY id DESC LIMIT 40;", SmsFromRow);
}

// Sorted by the day of the service, not the order of entry, so an old service entered late takes
// its place by date and may fall outside the 60. The id puts the later entry first when two share
// a day.
std::vector<AttendanceRow> ReadAttendanceList(OrvelaDB& db) {
  return ReadRows(db, "SELECT * FROM service_attendance ORDER BY service_date DESC, id DESC LIMIT 60;",
                  AttendanceFromRow);
}

// Here too the payout date decides which rows fit under the cap, and the id settles equal dates.
std::vector<WelfareRow> ReadWelfareList(OrvelaDB& db) {
  return ReadRows(db, "SELECT * FROM welfare_payouts ORDER BY payout_date DESC, id DESC LIMIT 60;",
                  WelfareFromRow);
}

}  // namespace orvela
