#include "api/StateLists.h"

namespace orvela::api {

namespace {

using nlohmann::ordered_json;

// Date, blank, hours and minutes of a stored "yyyy-mm-dd hh:nn:ss".
std::string Minutes(const std::string& stamp) { return stamp.substr(0, 16); }

// Runs the query and turns each row into one object with fill.
template <class Fill>
ordered_json Rows(OrvelaDB& store, const char* sql, Fill&& fill) {
  ordered_json list = ordered_json::array();
  for (auto q = store.OpenQuery(sql); !q->Eof(); q->Next()) {
    ordered_json row;
    fill(*q, row);
    list.push_back(std::move(row));
  }
  return list;
}

}  // namespace

ordered_json DistrictList(OrvelaDB& store) {
  return Rows(store,
              "SELECT d.id, d.name, d.leader_name,  COUNT(DISTINCT m.id) AS mem_cnt,  "
              "COALESCE(SUM(r.total_kes), 0) AS tot_kes FROM districts d "
              "LEFT JOIN members m ON m.district_id = d.id LEFT JOIN receipts r ON r.member_id = m.id "
              "GROUP BY d.id, d.name, d.leader_name ORDER BY tot_kes DESC, d.id ASC;",
              [](const Query& q, ordered_json& row) {
                row["id"] = q.Int("id");
                row["name"] = q.Text("name");
                row["leader"] = q.Text("leader_name");
                row["memberCount"] = q.Int("mem_cnt");
                row["totalKES"] = q.Double("tot_kes");
              });
}

ordered_json ReceiptList(OrvelaDB& store, std::string& newestReceiptNo) {
  newestReceiptNo.clear();
  return Rows(store, "SELECT * FROM receipts ORDER BY id DESC LIMIT 40;", [&](const Query& q, ordered_json& row) {
    std::string no = q.Text("receipt_no");
    if (newestReceiptNo.empty()) newestReceiptNo = no;
    row["receiptNo"] = no;
    row["createdAt"] = Minutes(q.Text("created_at"));
    row["giverName"] = q.Text("giver_name");
    row["paymentMode"] = q.Text("payment_mode");
    row["txRef"] = q.Text("tx_ref");
    row["titheKES"] = q.Double("tithe_kes");
    row["offeringKES"] = q.Double("offering_kes");
    row["harambeeKES"] = q.Double("harambee_kes");
    row["welfareKES"] = q.Double("welfare_kes");
    row["thanksgivingKES"] = q.Double("thanksgiving_kes");
    row["totalKES"] = q.Double("total_kes");
  });
}

ordered_json MemberList(OrvelaDB& store) {
  return Rows(store,
              "SELECT m.id, m.member_code, m.full_name, m.phone_norm, m.role,  d.name AS dist_name, "
              "COALESCE(SUM(r.total_kes), 0) AS life_kes FROM members m JOIN districts d ON d.id = m.district_id "
              "LEFT JOIN receipts r ON r.member_id = m.id "
              "GROUP BY m.id, m.member_code, m.full_name, m.phone_norm, m.role, d.name "
              "ORDER BY life_kes DESC, m.id ASC;",
              [](const Query& q, ordered_json& row) {
                row["id"] = q.Int("id");
                row["code"] = q.Text("member_code");
                row["name"] = q.Text("full_name");
                row["phone"] = q.Text("phone_norm");
                row["district"] = q.Text("dist_name");
                row["role"] = q.Text("role");
                row["lifetimeKES"] = q.Double("life_kes");
              });
}

ordered_json PledgeList(OrvelaDB& store) {
  return Rows(store,
              "SELECT m.member_code, m.full_name, d.name AS dist_name, p.pledged_kes, p.paid_kes, p.due_date "
              "FROM pledges p JOIN campaigns c ON c.id = p.campaign_id AND c.active = 1 "
              "JOIN members m ON m.id = p.member_id JOIN districts d ON d.id = m.district_id "
              "ORDER BY p.paid_kes DESC;",
              [](const Query& q, ordered_json& row) {
                double pledged = q.Double("pledged_kes");
                double paid = q.Double("paid_kes");
                row["code"] = q.Text("member_code");
                row["name"] = q.Text("full_name");
                row["district"] = q.Text("dist_name");
                row["pledgedKES"] = pledged;
                row["paidKES"] = paid;
                // Overpayment shows as a negative balance and a percentage above 100.
                row["balanceKES"] = pledged - paid;
                row["pct"] = pledged > 0 ? paid / pledged * 100 : 0.0;
                row["dueDate"] = q.Text("due_date");
              });
}

ordered_json SuspenseList(OrvelaDB& store) {
  // Descending status puts 'OPEN' rows before 'MATCHED' ones.
  return Rows(store, "SELECT * FROM mpesa_suspense ORDER BY status DESC, id DESC;",
              [](const Query& q, ordered_json& row) {
                row["id"] = q.Int("id");
                row["txRef"] = q.Text("tx_ref");
                row["phone"] = q.Text("sender_phone");
                row["sender"] = q.Text("sender_label");
                row["hint"] = q.Text("account_hint");
                row["amountKES"] = q.Double("amount_kes");
                row["txTime"] = q.Text("tx_time");
                row["status"] = q.Text("status");
                row["matchedReceipt"] = q.Text("matched_receipt_no");
              });
}

ordered_json SmsList(OrvelaDB& store) {
  return Rows(store, "SELECT * FROM sms_outbox ORDER BY id DESC LIMIT 40;", [](const Query& q, ordered_json& row) {
    row["phone"] = q.Text("recipient_phone");
    row["status"] = q.Text("status");
    row["createdAt"] = Minutes(q.Text("created_at"));
    row["message"] = q.Text("message_body");
  });
}

ordered_json AttendanceList(OrvelaDB& store) {
  return Rows(store, "SELECT * FROM service_attendance ORDER BY service_date DESC, id DESC LIMIT 60;",
              [](const Query& q, ordered_json& row) {
                int64_t men = q.Int("men_count");
                int64_t women = q.Int("women_count");
                int64_t youth = q.Int("youth_count");
                int64_t children = q.Int("children_count");
                int64_t visitors = q.Int("visitors_count");
                row["id"] = q.Int("id");
                row["serviceDate"] = q.Text("service_date");
                row["serviceName"] = q.Text("service_name");
                row["menCount"] = men;
                row["womenCount"] = women;
                row["youthCount"] = youth;
                row["childrenCount"] = children;
                row["visitorsCount"] = visitors;
                row["totalCount"] = men + women + youth + children + visitors;
                row["firstVisitorName"] = q.Text("first_visitor_name");
                row["firstVisitorPhone"] = q.Text("first_visitor_phone");
                row["invitedBy"] = q.Text("invited_by");
                row["followupStatus"] = q.Text("followup_status");
                row["notes"] = q.Text("notes");
              });
}

ordered_json WelfareList(OrvelaDB& store) {
  return Rows(store, "SELECT * FROM welfare_payouts ORDER BY payout_date DESC, id DESC LIMIT 60;",
              [](const Query& q, ordered_json& row) {
                row["id"] = q.Int("id");
                row["payoutDate"] = q.Text("payout_date");
                row["beneficiaryName"] = q.Text("beneficiary_name");
                row["beneficiaryPhone"] = q.Text("beneficiary_phone");
                row["category"] = q.Text("category");
                row["amountKES"] = q.Double("amount_kes");
                row["approvedBy"] = q.Text("approved_by");
                row["referenceNote"] = q.Text("reference_note");
              });
}

}  // namespace orvela::api
