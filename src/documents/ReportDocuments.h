// The five report documents (receipts register, pledges statement, member giving statement,
// giving certificate, financial summary), each one A4 HTML fragment in the common frame: header,
// document number, title bar, body and sign-off grid with the seal. Rendered from values read
// beforehand (ledger/ReportReads.h); nothing here reads the ledger.
#pragma once
#include <string>

#include "ledger/ReportValues.h"

namespace orvela::receipt {

// The report of values.kind as one <div class="jr-paper">. Document numbers and dates use the
// clock at the moment of rendering.
std::string ReportHtml(const ReportValues& values);

}  // namespace orvela::receipt
