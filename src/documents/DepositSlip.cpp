/*
 * Turns one batch summary and its receipts into the HTML of a bank deposit slip. The section
 * helpers each return a heading with a table, DepositSlipHtml joins them below a line about the
 * service, and FramedDocument puts the shared header, title bar and sign-off around the result.
 * The money totals are read from the batch as they stand; the receipts are listed but not added up
 * here. Plain text is escaped where it enters the markup, and finished fragments are then joined
 * without further escaping.
 */
#include "documents/DepositSlip.h"

#include <fmt/format.h>

#include "base/Codec.h"
#include "base/MoneyText.h"
#include "documents/ReportBodies.h"

namespace orvela::receipt {

namespace {

constexpr const char* kCell = "<td style=\"padding:6px 8px;border:1px solid #cbd5e1\">";
constexpr const char* kMoneyCell =
    "<td style=\"padding:6px 8px;border:1px solid #cbd5e1;text-align:right;font-family:monospace;white-space:nowrap\">";

std::string Esc(const std::string& text) { return EscapeHtml(text); }

std::string Section(const std::string& heading) {
  return "<div style=\"font-size:12.5px;font-weight:900;color:#0f172a;margin:16px 0 6px\">" + Esc(heading) + "</div>";
}

// Expects complete table rows as markup and inserts them unchanged.
std::string TableOf(const std::string& rows) {
  return "<table style=\"width:100%;border-collapse:collapse;font-size:12px\"><tbody>" + rows + "</tbody></table>";
}

// The label is plain text and is escaped here; the amount goes in as given, so the caller must
// pass text that is already fit for HTML.
std::string Row(const std::string& label, const std::string& amount, bool strong = false) {
  std::string open = strong ? "<tr style=\"background:#f1f5f9;font-weight:900\">" : "<tr>";
  return open + kCell + Esc(label) + "</td>" + kMoneyCell + amount + "</td></tr>";
}

std::string FundTotals(const ChurchSettings& s, const BatchSummary& b) {
  std::string rows;
  auto labels = s.FundLabels();
  // Labels and amounts are paired by index, so FundLabels() and the batch's funds must keep the
  // same fund order.
  for (int i = 0; i < FundAmounts::kCount; ++i) rows += Row(*labels[i], FormatAmount(b.funds[i]));
  rows += Row(fmt::format("Total ({} receipts)", b.receiptCount), FormatAmount(b.totalKes), true);
  return Section("By fund") + TableOf(rows);
}

std::string ModeTotals(const BatchSummary& b) {
  std::string rows;
  for (const auto& [mode, total] : b.byMode) rows += Row(mode, FormatAmount(total));
  // Without this row a batch with no payments would show a heading over an empty table.
  if (b.byMode.empty()) rows += Row("No gifts recorded", FormatAmount(0));
  return Section("By payment mode") + TableOf(rows);
}

// Differences within 0.004 either way count as zero, which absorbs floating-point residue yet
// still reports a single cent. So 0.003 gives "Balanced", 0.01 gives "Over by" and -250 gives
// "Short by" with 250, the sign being carried by the words.
std::string Difference(const BatchSummary& b) {
  double difference = b.Difference();
  if (difference > 0.004) return "Over by " + FormatKes(difference);
  if (difference < -0.004) return "Short by " + FormatKes(-difference);
  return "Balanced";
}

std::string CashCountTable(const BatchSummary& b) {
  std::string rows;
  for (const CashCountLine& line : b.count) {
    // The split is at 50 inclusive: a face value of 50 is called a note, 20 a coin.
    const char* kind = line.faceValue >= 50 ? "note" : "coin";
    rows += "<tr>" + std::string(kCell) + fmt::format("KES {} {}", line.faceValue, kind) + "</td>" + kMoneyCell +
            fmt::format("{} &times;", line.pieces) + "</td>" + kMoneyCell + FormatAmount(line.Value()) + "</td></tr>";
  }
  // The three closing rows have no piece count; their empty middle cell keeps the amounts in the
  // third column.
  rows += "<tr style=\"font-weight:900\">" + std::string(kCell) + "Cash counted</td>" + kCell + "</td>" + kMoneyCell +
          FormatAmount(b.cashCounted) + "</td></tr>";
  rows += "<tr>" + std::string(kCell) + "Cash recorded on receipts</td>" + kCell + "</td>" + kMoneyCell +
          FormatAmount(b.cashRecorded) + "</td></tr>";
  rows += "<tr class=\"jr-difference\" style=\"font-weight:900\">" + std::string(kCell) + "Difference</td>" + kCell +
          "</td>" + kMoneyCell + Esc(Difference(b)) + "</td></tr>";
  // The names and the time are escaped here because the finished sentence is inserted as markup
  // below.
  std::string counters = b.Counted() ? "Counted by " + Esc(b.counter1) + " and " + Esc(b.counter2) + " at " +
                                           Esc(b.countedAt)
                                     : "The cash has not been counted yet.";
  return Section("Cash count") + TableOf(rows) +
         "<div style=\"font-size:11.5px;color:#334155;margin-top:6px\">" + counters + "</div>";
}

std::string ReceiptList(const std::vector<ReceiptRecord>& receipts) {
  std::string rows;
  for (const ReceiptRecord& r : receipts) {
    // A voided receipt stays in the list with its amount struck through, so the run of receipt
    // numbers has no unexplained gap.
    std::string amount = r.Voided() ? "<s>" + FormatAmount(r.totalKes) + "</s> VOID" : FormatAmount(r.totalKes);
    rows += "<tr>" + std::string(kCell) + Esc(r.receiptNo) + "</td>" + kCell + Esc(r.giverName) + "</td>" + kCell +
            Esc(r.paymentMode) + "</td>" + kMoneyCell + amount + "</td></tr>";
  }
  if (receipts.empty()) rows = "<tr>" + std::string(kCell) + "No receipts in this batch.</td></tr>";
  return Section("Receipts") + TableOf(rows);
}

std::string Status(const BatchSummary& b) {
  return b.Closed() ? "Closed by " + Esc(b.closedBy) + " at " + Esc(b.closedAt) : "Open (not yet closed)";
}

}  // namespace

std::string DepositSlipHtml(const ChurchSettings& settings, const BatchSummary& batch,
                            const std::vector<ReceiptRecord>& receipts) {
  // The amount to deposit at the foot is the cash counted, not the cash recorded on receipts; the
  // two can differ by what the Difference row shows.
  std::string body =
      "<div style=\"padding:12px 16px;background:#f8fafc;border:1px solid #cbd5e1;border-radius:8px;margin:14px 0;"
      "font-size:12.5px\"><b>Service:</b> " + Esc(batch.serviceName) + " &nbsp;&middot;&nbsp; <b>Date:</b> " +
      Esc(batch.serviceDate) + " &nbsp;&middot;&nbsp; <b>Batch:</b> " + std::to_string(batch.id) +
      " &nbsp;&middot;&nbsp; " + Status(batch) + "</div>" + FundTotals(settings, batch) + ModeTotals(batch) +
      CashCountTable(batch) + ReceiptList(receipts) +
      "<div style=\"padding:9px 14px;background:#fefce8;border-left:4px solid #d97706;font-size:12px;margin-top:12px\">"
      "<b>Cash to deposit:</b> " + FormatKes(batch.cashCounted) + "</div>";
  // The number is padded to at least four digits: batch 7 becomes DEP-0007, while batch 12345
  // keeps all its digits.
  DocumentHeading heading{fmt::format("DEP-{:04d}", batch.id), "BANK DEPOSIT SLIP", batch.serviceDate};
  return FramedDocument(settings, heading, body);
}

}  // namespace orvela::receipt
