// The rows of the ledger's lists as plain values: what the dashboard lists and the reports show
// of groups, members, pledges, the suspense list, the SMS outbox and the two small registers.
// Filled by the read functions (StateReads, ReportReads); nothing here touches the store.
#pragma once
#include <cstdint>
#include <string>

#include "ledger/RecordEntries.h"

namespace orvela {

// A group with what its members gave. The report's read leaves id and memberCount at 0.
struct GroupRow {
  int64_t id = 0;
  std::string name;
  std::string leader;
  int64_t memberCount = 0;
  double totalKes = 0;
  bool active = true;  // a group set aside keeps its members and history
};

struct MemberRow {
  int64_t id = 0;
  std::string code;
  std::string fullName;
  std::string phone;
  std::string groupName;
  std::string role;
  double lifetimeKes = 0;
  bool active = true;    // a deactivated member keeps their history and can be reactivated
  int64_t groupId = 0;
};

// A member's pledge to the active campaign. The report's read leaves dueDate empty.
struct PledgeRow {
  std::string memberCode;
  std::string fullName;
  std::string groupName;
  double pledgedKes = 0;
  double paidKes = 0;
  std::string dueDate;
};

// Who a member statement or certificate is for.
struct MemberIdentity {
  std::string fullName;
  std::string code;
  std::string phone;
  std::string groupName;
};

struct SuspenseRow {
  int64_t id = 0;
  std::string txRef;
  std::string senderPhone;
  std::string senderLabel;
  std::string accountHint;
  double amountKes = 0;
  std::string txTime;
  std::string status;  // "OPEN" or "MATCHED"
  std::string matchedReceiptNo;
};

struct SmsRow {
  std::string phone;
  std::string status;
  std::string createdAt;  // as stored, "yyyy-mm-dd hh:nn:ss"
  std::string message;
};

// One service as stored; the counts are read whole (a restored ledger may hold any size).
struct AttendanceRow {
  int64_t id = 0;
  std::string serviceDate;
  std::string serviceName;
  int64_t men = 0;
  int64_t women = 0;
  int64_t youth = 0;
  int64_t children = 0;
  int64_t visitors = 0;
  std::string firstVisitorName;
  std::string firstVisitorPhone;
  std::string invitedBy;
  std::string followupStatus;
  std::string notes;

  int64_t Total() const { return men + women + youth + children + visitors; }
};

// One line of the ledger's audit trail (voids, merges).
struct AuditRow {
  std::string happenedAt;  // "yyyy-mm-dd hh:nn:ss"
  std::string actor;
  std::string event;
};

// One payout as stored, in the shape it was entered.
struct WelfareRow {
  int64_t id = 0;
  WelfareEntry payout;
};

}  // namespace orvela
