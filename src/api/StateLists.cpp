/*
 * Turns ledger rows into the JSON arrays the interface reads. Most lists hand their rows to one
 * shared template together with a small function that copies a row's fields into a fresh object;
 * the fund balances loop over fund slots instead, because their figures lie in parallel sets
 * rather than in rows. The ordered JSON type keeps keys as they are inserted, so the order of the
 * assignments is the order on the wire. Nothing is sorted, filtered or cut to a length here;
 * callers do that first.
 */
#include "api/StateLists.h"

namespace orvela::api {

namespace {

using nlohmann::ordered_json;

// Date, blank, hours and minutes of a stored "yyyy-mm-dd hh:nn:ss".
std::string Minutes(const std::string& stamp) { return stamp.substr(0, 16); }

// One object per row, each filled by fill.
template <class Row, class Fill>
ordered_json Objects(const std::vector<Row>& rows, Fill&& fill) {
  // Made an array explicitly, so no rows gives [] and not null, and the client can loop over it
  // without a check.
  ordered_json list = ordered_json::array();
  for (const Row& row : rows) {
    // A new object for each row, because the previous one was moved into the list.
    ordered_json object;
    fill(row, object);
    list.push_back(std::move(object));
  }
  return list;
}

}  // namespace

ordered_json DistrictList(const std::vector<GroupRow>& groups) {
  return Objects(groups, [](const GroupRow& g, ordered_json& row) {
    row["id"] = g.id;
    row["name"] = g.name;
    row["leader"] = g.leader;
    row["memberCount"] = g.memberCount;
    row["totalKES"] = g.totalKes;
    row["active"] = g.active;
  });
}

// Serves both the dashboard state and the receipt search, so a renamed key changes both replies.
ordered_json ReceiptList(const std::vector<ReceiptRecord>& receipts) {
  return Objects(receipts, [](const ReceiptRecord& r, ordered_json& row) {
    row["receiptNo"] = r.receiptNo;
    // Cut to the minute: "2025-03-09 14:05:27" becomes "2025-03-09 14:05", and an empty stamp
    // stays empty. The payment and void times below go out as stored.
    row["createdAt"] = Minutes(r.createdAt);
    row["giverName"] = r.giverName;
    row["paymentMode"] = r.paymentMode;
    row["txRef"] = r.txRef;
    row["titheKES"] = r.funds.tithe;
    row["offeringKES"] = r.funds.offering;
    row["harambeeKES"] = r.funds.harambee;
    row["welfareKES"] = r.funds.welfare;
    row["thanksgivingKES"] = r.funds.thanksgiving;
    row["totalKES"] = r.totalKes;
    row["paidAt"] = r.paidAt;
    row["batchId"] = r.batchId;
    row["printCount"] = r.printCount;
    // Worked out by the record rather than read from a field, so clients need not infer it from
    // the void details.
    row["voided"] = r.Voided();
    row["voidedAt"] = r.voidedAt;
    row["voidedBy"] = r.voidedBy;
    row["voidReason"] = r.voidReason;
  });
}

// Shared by the dashboard state and the member search.
ordered_json MemberList(const std::vector<MemberRow>& members) {
  return Objects(members, [](const MemberRow& m, ordered_json& row) {
    row["id"] = m.id;
    row["code"] = m.code;
    row["name"] = m.fullName;
    row["phone"] = m.phone;
    row["district"] = m.groupName;
    row["role"] = m.role;
    row["lifetimeKES"] = m.lifetimeKes;
    row["active"] = m.active;
    // The group's id beside its name in "district"; the member routes read the group under this
    // same key, so a client can send it back unchanged.
    row["districtID"] = m.groupId;
  });
}

ordered_json PledgeList(const std::vector<PledgeRow>& pledges) {
  return Objects(pledges, [](const PledgeRow& p, ordered_json& row) {
    row["code"] = p.memberCode;
    row["name"] = p.fullName;
    row["district"] = p.groupName;
    row["pledgedKES"] = p.pledgedKes;
    row["paidKES"] = p.paidKes;
    // Overpayment shows as a negative balance and a percentage above 100.
    row["balanceKES"] = p.pledgedKes - p.paidKes;
    // The test avoids dividing by zero: a pledge of 0 shows 0 percent whatever was paid. With
    // 1,000 pledged and 1,250 paid, the balance is -250 and this is 125.
    row["pct"] = p.pledgedKes > 0 ? p.paidKes / p.pledgedKes * 100 : 0.0;
    row["dueDate"] = p.dueDate;
  });
}

ordered_json SuspenseList(const std::vector<SuspenseRow>& suspense) {
  return Objects(suspense, [](const SuspenseRow& s, ordered_json& row) {
    row["id"] = s.id;
    row["txRef"] = s.txRef;
    row["phone"] = s.senderPhone;
    row["sender"] = s.senderLabel;
    row["hint"] = s.accountHint;
    row["amountKES"] = s.amountKes;
    row["txTime"] = s.txTime;
    row["status"] = s.status;
    row["matchedReceipt"] = s.matchedReceiptNo;
  });
}

ordered_json SmsList(const std::vector<SmsRow>& messages) {
  return Objects(messages, [](const SmsRow& m, ordered_json& row) {
    row["phone"] = m.phone;
    row["status"] = m.status;
    // The same cut to the minute as in the receipt list.
    row["createdAt"] = Minutes(m.createdAt);
    row["message"] = m.message;
  });
}

ordered_json AttendanceList(const std::vector<AttendanceRow>& services) {
  return Objects(services, [](const AttendanceRow& a, ordered_json& row) {
    row["id"] = a.id;
    row["serviceDate"] = a.serviceDate;
    row["serviceName"] = a.serviceName;
    row["menCount"] = a.men;
    row["womenCount"] = a.women;
    row["youthCount"] = a.youth;
    row["childrenCount"] = a.children;
    row["visitorsCount"] = a.visitors;
    // Taken from the row's own Total(), so the rule for what counts towards it stays in one place.
    row["totalCount"] = a.Total();
    row["firstVisitorName"] = a.firstVisitorName;
    row["firstVisitorPhone"] = a.firstVisitorPhone;
    row["invitedBy"] = a.invitedBy;
    row["followupStatus"] = a.followupStatus;
    row["notes"] = a.notes;
  });
}

ordered_json WelfareList(const std::vector<WelfareRow>& payouts) {
  // The id belongs to the row, while the other values sit in the payout nested inside it.
  return Objects(payouts, [](const WelfareRow& w, ordered_json& row) {
    row["id"] = w.id;
    row["payoutDate"] = w.payout.payoutDate;
    row["beneficiaryName"] = w.payout.beneficiaryName;
    row["beneficiaryPhone"] = w.payout.beneficiaryPhone;
    row["category"] = w.payout.category;
    row["amountKES"] = w.payout.amount;
    row["approvedBy"] = w.payout.approvedBy;
    row["referenceNote"] = w.payout.referenceNote;
  });
}

ordered_json AuditList(const std::vector<AuditRow>& entries) {
  return Objects(entries, [](const AuditRow& a, ordered_json& row) {
    row["at"] = a.happenedAt;
    row["actor"] = a.actor;
    row["event"] = a.event;
  });
}

ordered_json FundBalanceList(const FundBalances& balances, const ChurchSettings& settings) {
  ordered_json list = ordered_json::array();
  // Worked out once before the loop, then read by slot.
  const FundAmounts balance = balances.Balance();
  auto labels = settings.FundLabels();
  // One slot number indexes the labels, the money in, the money out and the balance, so all four
  // must keep the same fund order; otherwise amounts would appear under another fund's name.
  for (int slot = 0; slot < FundAmounts::kCount; ++slot) {
    ordered_json row;
    // The labels are held as pointers, and the text is copied into the row here.
    row["fund"] = *labels[static_cast<size_t>(slot)];
    row["inKES"] = balances.in[slot];
    row["outKES"] = balances.out[slot];
    row["balanceKES"] = balance[slot];
    list.push_back(std::move(row));
  }
  return list;
}

// Lists every period it is given; the state document trims to the latest twelve before calling.
ordered_json GivingList(const std::vector<GivingPeriod>& periods) {
  return Objects(periods, [](const GivingPeriod& p, ordered_json& row) {
    row["firstDay"] = p.firstDay;
    row["receiptCount"] = p.receipts;
    row["totalKES"] = p.totalKes;
  });
}

}  // namespace orvela::api
