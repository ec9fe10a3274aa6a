// The deposit slip of one service batch: what goes to the bank and how it was counted. One A4
// document in the reports' frame.
#pragma once
#include <string>
#include <vector>

#include "ledger/ChurchSettings.h"
#include "ledger/ReceiptRecord.h"
#include "ledger/ServiceBatch.h"

namespace orvela::receipt {

// The slip: the service, its totals by fund and by payment mode, the cash count note by note
// against the cash recorded (with the difference), the two counters, and the batch's receipts
// (voided ones marked and left out of the totals).
std::string DepositSlipHtml(const ChurchSettings& settings, const BatchSummary& batch,
                            const std::vector<ReceiptRecord>& receipts);

}  // namespace orvela::receipt
