/*
 * Opens, counts and closes service batches, and works out a batch's totals when it is read. Each
 * write function makes its checks first and answers a failed one with a refusal, then does its
 * changes inside one WriteOperation. The state lives in two texts of the batch row: an empty
 * closed_at means open, an empty counted_at means not yet counted. A batch therefore goes from
 * OpenBatch to RecordCashCount, which may be repeated, to CloseBatch. Summaries start from the
 * stored row, and WithTotals adds the sums over receipts and counted cash, so a later change to a
 * receipt shows at the next read.
 */
#include "ledger/ServiceBatch.h"

#include <map>

#include "base/Text.h"
#include "ledger/OrvelaDB.h"
#include "ledger/Period.h"
#include "ledger/RowReaders.h"

namespace orvela {

namespace {

sql::Params BatchParam(int64_t batchId) { return {{":bid", batchId}}; }

// Tells whether a value is one of the listed notes and coins: 200 is found, 40 runs through the
// list and gives false.
bool IsCashFaceValue(int faceValue) {
  for (int face : kCashFaceValues)
    if (face == faceValue) return true;
  return false;
}

// Fills the stored columns only. The totals keep their zero defaults until WithTotals adds to
// them.
BatchSummary BatchFromRow(const Query& q) {
  BatchSummary b;
  b.id = q.Int("id");
  b.serviceDate = q.Text("service_date");
  b.serviceName = q.Text("service_name");
  b.openedAt = q.Text("opened_at");
  b.openedBy = q.Text("opened_by");
  b.closedAt = q.Text("closed_at");
  b.closedBy = q.Text("closed_by");
  b.counter1 = q.Text("counter1");
  b.counter2 = q.Text("counter2");
  b.countedAt = q.Text("counted_at");
  return b;
}

// Funds, modes and cash over the batch's live receipts; voided ones are only counted.
void AddReceiptTotals(BatchSummary& b, const std::vector<ReceiptRecord>& receipts) {
  // The map sums per mode and keeps the modes sorted by name, which gives byMode its order.
  std::map<std::string, double> modes;
  for (const ReceiptRecord& r : receipts) {
    // A voided receipt must leave the loop here, before any sum is touched.
    if (r.Voided()) {
      ++b.voidedCount;
      continue;
    }
    ++b.receiptCount;
    b.funds += r.funds;
    b.totalKes += r.totalKes;
    modes[r.paymentMode] += r.totalKes;
    // Cash is part of the total, not beside it: a cash receipt of 500 and another mode's 300 give
    // totalKes 800 and cashRecorded 500.
    if (r.paymentMode == kCashMode) b.cashRecorded += r.totalKes;
  }
  b.byMode.assign(modes.begin(), modes.end());
}

// Walks the fixed face values rather than the stored rows, so the summary has a line for each face
// in list order. A face without a row gets 0 from the map. Three 1000 notes and two 50 notes give
// 3100 in cashCounted and seven lines with no pieces.
void AddCashCount(OrvelaDB& db, BatchSummary& b) {
  std::map<int, int64_t> pieces;
  for (auto q = db.OpenQuery("SELECT face_value, pieces FROM batch_cash_count WHERE batch_id = :bid;", BatchParam(b.id));
       !q->Eof(); q->Next())
    pieces[static_cast<int>(q->Int("face_value"))] = q->Int("pieces");
  for (int face : kCashFaceValues) {
    CashCountLine line{face, pieces[face]};
    b.cashCounted += line.Value();
    b.count.push_back(line);
  }
}

// Needs b.id set, as both reads look up by it. The sums are added to what b holds, so it must be
// given a summary without totals.
BatchSummary WithTotals(OrvelaDB& db, BatchSummary b) {
  AddReceiptTotals(b, ReadBatchReceipts(db, b.id));
  AddCashCount(db, b);
  return b;
}

// The batch's closing time, or a refusal when there is no such batch.
Outcome<std::string> ClosedAt(OrvelaDB& db, int64_t batchId) {
  auto q = db.OpenQuery("SELECT closed_at FROM service_batches WHERE id = :bid;", BatchParam(batchId));
  if (q->Eof()) return {Refusal("Please choose a service batch first."), {}};
  // An empty value here means the batch is open. Callers test the refusal first, then the value.
  return {Result::Ok(), q->Text("closed_at")};
}

// Trimming makes a name of blanks count as missing, and keeps stray blanks from making one person
// look like two.
std::string Counter(const std::string& name) { return Trim(name); }

}  // namespace

Outcome<int64_t> OpenBatch(OrvelaDB& db, const BatchOpening& opening) {
  std::string day = Trim(opening.serviceDate);
  std::string name = Trim(opening.serviceName);
  if (!IsIsoDay(day)) return {Refusal("Please enter the service date as a date such as 2026-03-01."), 0};
  // Dates in year-month-day form sort as text in calendar order, so a plain comparison is enough
  // once the check above has passed. Today itself is allowed.
  if (day > NowLocal("%Y-%m-%d")) return {Refusal("The service date " + day + " has not come yet."), 0};
  if (name.empty()) return {Refusal("Please name the service (for example Sunday Main Service)."), 0};
  int64_t id = 0;
  Result written = db.WriteOperation([&] {
    db.Execute("INSERT INTO service_batches (service_date, service_name, opened_at, opened_by) "
               "VALUES (:day, :name, :at, :by);",
               {{":day", day}, {":name", name}, {":at", NowLocal("%Y-%m-%d %H:%M:%S")}, {":by", Trim(opening.actor)}});
    // Read straight after the insert, since another insert on this connection would replace it.
    id = db.LastInsertId();
  });
  // The id may have been set before the write failed, so the value goes back to 0 unless the write
  // succeeded.
  return {written, written ? id : 0};
}

Result RecordCashCount(OrvelaDB& db, int64_t batchId, const CashCount& count) {
  auto closed = ClosedAt(db, batchId);
  if (!closed) return closed.result;
  if (!closed.value.empty()) return Refusal("This batch was closed on " + closed.value + "; its count is final.");
  // The lines are checked before anything is written, so one bad line leaves the earlier count as
  // it was.
  for (const CashCountLine& line : count.lines) {
    if (!IsCashFaceValue(line.faceValue))
      return Refusal("KES " + std::to_string(line.faceValue) + " is not a Kenyan note or coin.");
    if (line.pieces < 0) return Refusal("The number of KES " + std::to_string(line.faceValue) + " pieces cannot be negative.");
  }
  std::string first = Counter(count.counter1);
  std::string second = Counter(count.counter2);
  if (first.empty() || second.empty()) return Refusal("Please name both people who counted the cash.");
  if (SameTextAscii(first, second)) return Refusal("The cash must be counted by two different people.");
  return db.WriteOperation([&] {
    // The old rows go first; otherwise the upsert below would add the new pieces to the earlier
    // count.
    db.Execute("DELETE FROM batch_cash_count WHERE batch_id = :bid;", BatchParam(batchId));
    // Lines with no pieces are not stored, as AddCashCount reads a missing face as 0. A face
    // listed twice is summed: 2 and then 3 pieces of 1000 are stored as 5.
    for (const CashCountLine& line : count.lines)
      if (line.pieces > 0)
        db.Execute("INSERT INTO batch_cash_count (batch_id, face_value, pieces) VALUES (:bid, :face, :pieces) "
                   "ON CONFLICT(batch_id, face_value) DO UPDATE SET pieces = pieces + :pieces;",
                   {{":bid", batchId}, {":face", static_cast<int64_t>(line.faceValue)}, {":pieces", line.pieces}});
    // Setting counted_at is what makes the batch counted, so a count without any pieces still
    // allows closing.
    db.Execute("UPDATE service_batches SET counter1 = :c1, counter2 = :c2, counted_at = :at WHERE id = :bid;",
               {{":c1", first}, {":c2", second}, {":at", NowLocal("%Y-%m-%d %H:%M:%S")}, {":bid", batchId}});
  });
}

Result CloseBatch(OrvelaDB& db, int64_t batchId, const std::string& actor) {
  auto closed = ClosedAt(db, batchId);
  if (!closed) return closed.result;
  if (!closed.value.empty()) return Refusal("This batch was already closed on " + closed.value + ".");
  std::optional<BatchSummary> batch = ReadBatch(db, batchId);
  // Only the presence of a count matters; a difference between counted and recorded cash does not
  // stop the closing.
  if (!batch || !batch->Counted()) return Refusal("Please count the batch's cash before closing it.");
  std::string who = Trim(actor).empty() ? "Treasurer" : Trim(actor);
  return db.WriteOperation([&] {
    db.Execute("UPDATE service_batches SET closed_at = :at, closed_by = :by WHERE id = :bid;",
               {{":at", NowLocal("%Y-%m-%d %H:%M:%S")}, {":by", who}, {":bid", batchId}});
  });
}

Outcome<std::string> BatchTakingGifts(OrvelaDB& db, int64_t batchId) {
  auto q = db.OpenQuery("SELECT service_date, service_name, closed_at FROM service_batches WHERE id = :bid;",
                        BatchParam(batchId));
  if (q->Eof()) return {Refusal("That service batch could not be found."), {}};
  // The row is read whole in one query, so the refusal can name the service and its date.
  if (!q->Text("closed_at").empty())
    return {Refusal("The batch for " + q->Text("service_name") + " on " + q->Text("service_date") +
                    " is closed and takes no more gifts."),
            {}};
  return {Result::Ok(), q->Text("service_date")};
}

std::optional<BatchSummary> ReadBatch(OrvelaDB& db, int64_t batchId) {
  // The inner block ends the row's query before WithTotals opens its own.
  std::optional<BatchSummary> batch;
  {
    auto q = db.OpenQuery("SELECT * FROM service_batches WHERE id = :bid;", BatchParam(batchId));
    if (q->Eof()) return std::nullopt;
    batch = BatchFromRow(*q);
  }
  return WithTotals(db, std::move(*batch));
}

std::vector<BatchSummary> ReadBatches(OrvelaDB& db) {
  // The rows are read in full first, then each batch takes two more queries, for receipts and
  // cash: 10 batches need 21 queries.
  std::vector<BatchSummary> rows =
      ReadRows(db, "SELECT * FROM service_batches ORDER BY service_date DESC, id DESC;", BatchFromRow);
  std::vector<BatchSummary> batches;
  for (BatchSummary& row : rows) batches.push_back(WithTotals(db, std::move(row)));
  return batches;
}

// Voided receipts must stay in, because AddReceiptTotals counts them from this list.
std::vector<ReceiptRecord> ReadBatchReceipts(OrvelaDB& db, int64_t batchId) {
  return ReadRows(db, "SELECT * FROM receipts WHERE batch_id = :bid ORDER BY id ASC;", BatchParam(batchId),
                  ReceiptFromRow);
}

}  // namespace orvela
