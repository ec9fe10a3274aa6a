// The M-Pesa organisation portal's own statement export: its header row names the columns (in
// any order and letter case, with extra columns beside them), preamble lines may come before it,
// and it lists every movement of the account. Only completed paid-in lines are gifts.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "ledger/StatementCsv.h"

namespace orvela::statement {

// Where each column the import reads sits in the line; -1 when the export has no such column.
struct PortalColumns {
  int receipt = -1;     // "Receipt No."
  int time = -1;        // "Completion Time"
  int details = -1;     // "Details"
  int status = -1;      // "Transaction Status"
  int paidIn = -1;      // "Paid In"
  int withdrawn = -1;   // "Withdrawn"
  int otherParty = -1;  // "Other Party Info": "254712345678 - JANE WANJIKU"
  int account = -1;     // "A/C No.": the account reference the payer typed
  size_t width = 0;     // columns in the header row
};

// The columns of a portal header row; nothing when the row is not one (it needs at least the
// receipt number, the completion time and the paid-in amount).
std::optional<PortalColumns> ReadPortalHeader(const std::vector<std::string>& fields);

// Reads one line below the header into the payment it records. The value is empty for a
// completed payment in; otherwise it is why the line is no gift ("withdrawal", "not completed").
std::string ReadPortalLine(const PortalColumns& columns, const std::vector<std::string>& fields, StatementLine& line);

}  // namespace orvela::statement
