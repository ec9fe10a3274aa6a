// The reads behind the lists of the dashboard state document, each one query in the order the
// interface shows its rows. Lists that grow with the ledger's age are capped (newest 40 receipts
// and messages, newest 60 services and payouts); groups, members, active pledges and the suspense
// list are whole. Query failures throw sql::Error.
#pragma once
#include <vector>

#include "ledger/LedgerRows.h"
#include "ledger/ReceiptRecord.h"

namespace orvela {

class OrvelaDB;

// Most given first; equal totals in the order the groups were made.
std::vector<GroupRow> ReadGroupList(OrvelaDB& db);
// The newest 40, newest first.
std::vector<ReceiptRecord> ReadRecentReceipts(OrvelaDB& db);
// Most given first; equal totals in the order the members joined.
std::vector<MemberRow> ReadMemberList(OrvelaDB& db);
// The active campaign's pledges, most paid first.
std::vector<PledgeRow> ReadPledgeList(OrvelaDB& db);
// Open lines before matched ones, newest first within each.
std::vector<SuspenseRow> ReadSuspenseList(OrvelaDB& db);
// The newest 40 outbox messages.
std::vector<SmsRow> ReadSmsList(OrvelaDB& db);
// The 60 latest services by date.
std::vector<AttendanceRow> ReadAttendanceList(OrvelaDB& db);
// The 60 latest payouts by date.
std::vector<WelfareRow> ReadWelfareList(OrvelaDB& db);
// The newest 40 lines of the ledger's audit trail.
std::vector<AuditRow> ReadAuditList(OrvelaDB& db);

}  // namespace orvela
