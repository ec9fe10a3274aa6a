// Sunday batches: the gifts of one service gathered for counting and banking. A batch is opened
// for a service (its date and name); gifts recorded into it carry its id. The cash is counted by
// Kenyan notes and coins and set against the cash the batch's receipts record, with two counters
// named; closing the batch fixes its count and takes no more gifts. Voiding a receipt of a closed
// batch still works: its totals leave the voided receipt out.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ledger/FundAmounts.h"
#include "ledger/LedgerResult.h"
#include "ledger/ReceiptRecord.h"

namespace orvela {

class OrvelaDB;

// The notes (1000 to 50) and coins (20 to 1) counted, in shillings, largest first.
inline constexpr int kCashFaceValues[] = {1000, 500, 200, 100, 50, 20, 10, 5, 1};

struct CashCountLine {
  int faceValue = 0;
  int64_t pieces = 0;
  double Value() const { return static_cast<double>(faceValue) * static_cast<double>(pieces); }
};

struct CashCount {
  std::vector<CashCountLine> lines;  // a face value not listed counts as no pieces
  std::string counter1;
  std::string counter2;
};

struct BatchOpening {
  std::string serviceDate;  // "yyyy-mm-dd", not after today
  std::string serviceName;
  std::string actor;
};

// One batch with its totals over its live receipts.
struct BatchSummary {
  int64_t id = 0;
  std::string serviceDate;
  std::string serviceName;
  std::string openedAt;
  std::string openedBy;
  std::string closedAt;  // empty while open
  std::string closedBy;
  std::string counter1;
  std::string counter2;
  std::string countedAt;  // empty until counted

  int receiptCount = 0;  // live receipts
  int voidedCount = 0;
  FundAmounts funds;
  double totalKes = 0;
  std::vector<std::pair<std::string, double>> byMode;  // payment mode and its total, by mode name
  double cashRecorded = 0;                             // the cash receipts' total
  std::vector<CashCountLine> count;                    // one line per face value, largest first
  double cashCounted = 0;

  bool Closed() const { return !closedAt.empty(); }
  bool Counted() const { return !countedAt.empty(); }
  double Difference() const { return cashCounted - cashRecorded; }  // above 0: more cash than recorded
};

// The payment mode whose receipts are counted as cash.
inline constexpr const char* kCashMode = "Cash Envelope";

// Opens a batch; the value is its id. Refuses a day that is not a date or lies ahead, or no name.
Outcome<int64_t> OpenBatch(OrvelaDB& db, const BatchOpening& opening);

// Stores the count (replacing an earlier one) and its counters; refused once the batch is closed,
// for a negative number of pieces, and without two different counters named.
Result RecordCashCount(OrvelaDB& db, int64_t batchId, const CashCount& count);

// Closes the batch; refused before its cash is counted or when already closed.
Result CloseBatch(OrvelaDB& db, int64_t batchId, const std::string& actor);

// The service date of a batch that takes gifts, or a refusal (no such batch, or closed).
Outcome<std::string> BatchTakingGifts(OrvelaDB& db, int64_t batchId);

std::optional<BatchSummary> ReadBatch(OrvelaDB& db, int64_t batchId);
// Every batch, the latest service first.
std::vector<BatchSummary> ReadBatches(OrvelaDB& db);
// The batch's receipts, voided ones included, in the order they were made.
std::vector<ReceiptRecord> ReadBatchReceipts(OrvelaDB& db, int64_t batchId);

}  // namespace orvela
