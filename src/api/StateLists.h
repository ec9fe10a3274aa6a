// The lists of the dashboard state document as JSON, shaped from the rows the ledger's state reads
// give (ledger/StateReads.h), one object per row in the rows' order, members in the order the
// interface reads them.
#pragma once
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "ledger/ChurchSettings.h"
#include "ledger/FundFlows.h"
#include "ledger/LedgerRows.h"
#include "ledger/ReceiptRecord.h"

namespace orvela::api {

nlohmann::ordered_json DistrictList(const std::vector<GroupRow>& groups);
nlohmann::ordered_json ReceiptList(const std::vector<ReceiptRecord>& receipts);
nlohmann::ordered_json MemberList(const std::vector<MemberRow>& members);
nlohmann::ordered_json PledgeList(const std::vector<PledgeRow>& pledges);
nlohmann::ordered_json SuspenseList(const std::vector<SuspenseRow>& suspense);
nlohmann::ordered_json SmsList(const std::vector<SmsRow>& messages);
nlohmann::ordered_json AttendanceList(const std::vector<AttendanceRow>& services);
nlohmann::ordered_json WelfareList(const std::vector<WelfareRow>& payouts);

nlohmann::ordered_json AuditList(const std::vector<AuditRow>& entries);

// Each of the five funds by its label: gifts in, money out and the balance.
nlohmann::ordered_json FundBalanceList(const FundBalances& balances, const ChurchSettings& settings);
// Giving per week or month: the period's first day, its receipts and their total.
nlohmann::ordered_json GivingList(const std::vector<GivingPeriod>& periods);

}  // namespace orvela::api
