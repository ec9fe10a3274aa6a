// The official receipt as an A4 HTML fragment: one <div class="jr-paper">, styled inline so it
// renders without a style sheet. Every settings or receipt text goes through EscapeHtml once;
// money is written with FormatKes/FormatAmount, never through the process locale.
#pragma once
#include <string>

#include "ledger/ChurchSettings.h"
#include "ledger/ReceiptRecord.h"

namespace orvela::receipt {

std::string OfficialReceiptHtml(const ReceiptRecord& rec, const ChurchSettings& settings);

}  // namespace orvela::receipt
