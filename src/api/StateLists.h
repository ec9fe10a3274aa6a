// The lists of the dashboard state document, each read by one query in the order the interface
// shows it. Lists that grow with the ledger's age are capped (newest 40 receipts and messages,
// newest 60 services and payouts); groups, members, active pledges and the suspense list are whole.
#pragma once
#include <nlohmann/json.hpp>
#include <string>

#include "ledger/OrvelaDB.h"

namespace orvela::api {

nlohmann::ordered_json DistrictList(OrvelaDB& store);
// newestReceiptNo receives the first row's number (empty when there are no receipts).
nlohmann::ordered_json ReceiptList(OrvelaDB& store, std::string& newestReceiptNo);
nlohmann::ordered_json MemberList(OrvelaDB& store);
nlohmann::ordered_json PledgeList(OrvelaDB& store);
nlohmann::ordered_json SuspenseList(OrvelaDB& store);
nlohmann::ordered_json SmsList(OrvelaDB& store);
nlohmann::ordered_json AttendanceList(OrvelaDB& store);
nlohmann::ordered_json WelfareList(OrvelaDB& store);

}  // namespace orvela::api
