/*
 * Renders one receipt record and the church settings as a single HTML fragment.
 * OfficialReceiptHtml works out the brand colour once and joins the parts from top to bottom: copy
 * badge, void note, header, payer and payment details, fund table, amount in words and footer,
 * with the VOID overlay last. The helpers keep no state and read just their arguments. The ones
 * for copies and voids return an empty string when they do not apply, so the caller joins them all
 * without testing.
 */
#include "documents/OfficialReceipt.h"

#include <fmt/format.h>

#include "base/Codec.h"
#include "base/MoneyText.h"
#include "base/Text.h"
#include "documents/ReceiptGraphics.h"

namespace orvela::receipt {
namespace {

// The brand argument comes from BrandColor already escaped, so it is inserted directly, both as a
// text colour and as a border colour. The receipt's time is cut to 16 characters before escaping:
// "2026-03-08 10:15:22" prints as "2026-03-08 10:15", without the seconds.
std::string Header(const ChurchSettings& s, const ReceiptRecord& rec, const std::string& brand) {
  return "<div style=\"display:flex;align-items:center;justify-content:space-between;gap:16px;padding-bottom:14px;"
         "border-bottom:3px double " + brand + "\">"
         "<div style=\"display:flex;align-items:center;gap:14px\">" + LogoHtml(s, 64) + "<div>"
         "<div style=\"font-family:sans-serif;font-size:18px;font-weight:900;letter-spacing:0.03em;color:" + brand +
         ";text-transform:uppercase\">" + EscapeHtml(s.churchName) + "</div>"
         "<div style=\"font-style:italic;font-size:12px;color:#475569;margin-top:2px\">" + EscapeHtml(s.motto) +
         "</div>"
         "<div style=\"font-family:sans-serif;font-size:11px;color:#64748b;margin-top:3px\">" +
         EscapeHtml(s.addressLine) + "  &middot;  " + EscapeHtml(s.phoneEmail) + "</div>"
         "</div></div>"
         "<div style=\"text-align:right;font-family:sans-serif;border:1.5px solid " + brand +
         ";border-radius:8px;padding:8px 12px;background:#f8fafc\">"
         "<div style=\"font-size:10px;font-weight:800;letter-spacing:0.08em;color:" + brand + "\">OFFICIAL RECEIPT</div>"
         "<div style=\"font-size:15px;font-weight:900;color:#0f172a;margin-top:2px\">" + EscapeHtml(rec.receiptNo) +
         "</div>"
         "<div style=\"font-size:10.5px;color:#475569;margin-top:2px\">" +
         EscapeHtml(Utf8Prefix(rec.createdAt, 16)) + "</div>"
         "</div></div>";
}

std::string Parties(const ChurchSettings& s, const ReceiptRecord& rec) {
  // A blank reference is replaced by fixed wording, so the confirmation line is never left empty.
  // Both branches give text ready for markup; escaping it again below would show entity codes to
  // the reader.
  std::string code = IsBlank(rec.txRef) ? "Cash / Envelope" : EscapeHtml(rec.txRef);
  return "<div style=\"display:grid;grid-template-columns:1fr 1fr;gap:12px;margin:16px 0;padding:12px 16px;"
         "background:#f8fafc;border:1px solid #e2e8f0;border-radius:8px;font-family:sans-serif;font-size:12.5px\">"
         "<div>"
         "<div style=\"color:#64748b;font-size:10.5px;font-weight:700;text-transform:uppercase\">Received With Thanks "
         "From</div>"
         "<div style=\"font-size:14px;font-weight:800;color:#0f172a;margin-top:2px\">" + EscapeHtml(rec.giverName) +
         " <span style=\"color:#64748b;font-weight:600\">(" + EscapeHtml(rec.memberCode) + ")</span></div>"
         "<div style=\"color:#334155;margin-top:3px\"><b>" + EscapeHtml(s.groupSingular) + ":</b> " +
         EscapeHtml(rec.groupName) + "</div>"
         "</div>"
         "<div>"
         "<div style=\"color:#64748b;font-size:10.5px;font-weight:700;text-transform:uppercase\">Payment Details</div>"
         "<div style=\"color:#0f172a;font-weight:700;margin-top:2px\">Method: " + EscapeHtml(rec.paymentMode) +
         "</div>"
         "<div style=\"color:#334155;margin-top:3px\"><b>Confirmation Code:</b> " + code + "</div>"
         "</div>"
         "</div>";
}

std::string FundRows(const ChurchSettings& s, const ReceiptRecord& rec) {
  auto labels = s.FundLabels();
  std::string rows;
  // Counts printed rows, not funds. With amounts 500, 0 and 200 in the first three funds, the rows
  // are numbered 1 and 2 and the skipped fund leaves no gap.
  int number = 0;
  for (int i = 0; i < FundAmounts::kCount; ++i) {
    double amount = rec.funds[i];
    // Written as a negated comparison so that a NaN is skipped along with zero and negative
    // amounts; a plain test for amount <= 0 would let NaN through.
    if (!(amount > 0)) continue;
    rows += fmt::format(
        "<tr><td style=\"padding:8px 10px;border:1px solid #cbd5e1;width:38px;text-align:center;color:#64748b\">{}</td>"
        "<td style=\"padding:8px 10px;border:1px solid #cbd5e1;font-weight:700;color:#0f172a\">{}</td>"
        "<td style=\"padding:8px 10px;border:1px solid #cbd5e1;text-align:right;font-family:monospace;"
        "font-size:13.5px;font-weight:700;color:#0f172a;white-space:nowrap\">{}</td></tr>",
        ++number, EscapeHtml(*labels[i]), FormatAmount(amount));
  }
  return rows;
}

// The footer prints the record's own totalKes instead of adding up the rows above it. A receipt
// with no positive fund therefore has an empty table body but still shows its total. The two
// header cells before the amount are matched by the colspan of 2 in the footer, which must change
// if a column is added.
std::string FundTable(const ChurchSettings& s, const ReceiptRecord& rec, const std::string& brand) {
  return "<div class=\"jr-table-wrap\" style=\"width:100%;max-width:100%;overflow-x:auto\">"
         "<table style=\"width:100%;border-collapse:collapse;font-family:sans-serif;font-size:12.5px;margin:12px 0\">"
         "<thead><tr style=\"background:" + brand + ";color:#ffffff\">"
         "<th style=\"padding:8px 10px;text-align:center;width:38px;color:#ffffff\">#</th>"
         "<th style=\"padding:8px 10px;text-align:left;color:#ffffff\">Giving Purpose / Fund</th>"
         "<th style=\"padding:8px 10px;text-align:right;width:160px;color:#ffffff;white-space:nowrap\">Amount (KES)</th>"
         "</tr></thead>"
         "<tbody style=\"border:1px solid #cbd5e1\">" + FundRows(s, rec) + "</tbody>"
         "<tfoot><tr style=\"background:#f1f5f9;border:1.5px solid #94a3b8\">"
         "<td colspan=\"2\" style=\"padding:10px;font-weight:900;font-size:13px;color:#0f172a\">TOTAL AMOUNT RECEIVED</td>"
         "<td style=\"padding:10px;text-align:right;font-family:monospace;font-size:15px;font-weight:900;color:" +
         brand + ";white-space:nowrap\">" + FormatKes(rec.totalKes) + "</td>"
         "</tr></tfoot>"
         "</table></div>";
}

// The words are made from the same totalKes as the figure in the table footer, so the two describe
// one amount. The box's outer div stays open until the return, which lets the optional note sit
// inside the same box.
std::string WordsBox(const ReceiptRecord& rec) {
  std::string box =
      "<div style=\"padding:9px 14px;background:#fefce8;border-left:4px solid #d97706;font-family:sans-serif;"
      "font-size:12px;margin:12px 0\">"
      "<b>Amount in Words:</b> <i>" + EscapeHtml(AmountInWords(rec.totalKes)) + "</i>";
  // Notes that are blank add nothing, so no label is printed without a text after it.
  if (!IsBlank(rec.notes))
    box += "<div style=\"margin-top:4px;color:#475569\"><b>Service / Note:</b> " + EscapeHtml(rec.notes) + "</div>";
  return box + "</div>";
}

// The bar strip is drawn from the receipt number and the seal is dated from createdAt, not from
// the day of printing, so a reprint carries the same strip and seal date as the first print. The
// empty div with a bottom border is the line to sign on.
std::string Footer(const ChurchSettings& s, const ReceiptRecord& rec) {
  return "<div style=\"display:flex;align-items:flex-end;justify-content:space-between;gap:16px;margin-top:18px;"
         "padding-top:12px;border-top:1px dashed #cbd5e1;font-family:sans-serif\">"
         "<div>" + BarcodeSvg(rec.receiptNo) +
         "<div style=\"font-size:10px;color:#64748b;margin-top:4px;max-width:290px\">" + EscapeHtml(s.givingNote) +
         "</div></div>"
         "<div>" + SealSvg(s, rec.createdAt) + "</div>"
         "<div style=\"text-align:center;min-width:175px\">"
         "<div style=\"border-bottom:1.5px solid #334155;height:36px;margin-bottom:6px\"></div>"
         "<div style=\"font-size:11.5px;font-weight:800;color:#0f172a\">" + EscapeHtml(s.sign3Title) + "</div>"
         "<div style=\"font-size:10px;color:#64748b\">Authorized Signatory</div>"
         "</div>"
         "</div>";
}

// "COPY n" on a reprint, nothing on the original.
std::string CopyBadge(const ReceiptRecord& rec) {
  // A copyNumber of 0 or less means no badge; 2 prints "COPY 2".
  if (rec.copyNumber < 1) return "";
  return fmt::format(
      "<div class=\"jr-copy\" style=\"text-align:right;font-family:sans-serif;font-size:12px;font-weight:900;"
      "letter-spacing:0.2em;color:#b91c1c;margin-bottom:6px\">COPY {}</div>",
      rec.copyNumber);
}

// A voided receipt prints with VOID across the page and the void's reason, who and when.
std::string VoidMark(const ReceiptRecord& rec) {
  // The empty result matters to the layout: the overlay is positioned absolutely, and
  // OfficialReceiptHtml makes the paper its positioned ancestor under this same Voided() test. If
  // the two tests differed, the overlay could stretch over some outer element instead of the
  // receipt.
  if (!rec.Voided()) return "";
  // The colour is mostly transparent, so the figures under the word stay readable, and
  // pointer-events:none lets the text below still be selected on screen. The word is hidden from
  // screen readers because VoidNote already states the void in normal text.
  return "<div class=\"jr-void\" aria-hidden=\"true\" style=\"position:absolute;inset:0;display:flex;"
         "align-items:center;justify-content:center;pointer-events:none\"><div style=\"transform:rotate(-28deg);"
         "font-family:sans-serif;font-size:150px;font-weight:900;letter-spacing:0.12em;color:rgba(185,28,28,0.22);"
         "border:12px solid rgba(185,28,28,0.22);padding:0 36px;border-radius:24px\">VOID</div></div>";
}

std::string VoidNote(const ReceiptRecord& rec) {
  // Unlike VoidMark, this note takes up room in the page flow, pushing the header down instead of
  // covering it.
  if (!rec.Voided()) return "";
  return "<div style=\"padding:9px 14px;background:#fef2f2;border-left:4px solid #b91c1c;font-family:sans-serif;"
         "font-size:12.5px;margin:12px 0;color:#7f1d1d\"><b>VOID</b> &middot; voided " +
         EscapeHtml(rec.voidedAt) + " by " + EscapeHtml(rec.voidedBy) + " &middot; Reason: " +
         EscapeHtml(rec.voidReason) + "</div>";
}

}  // namespace

std::string OfficialReceiptHtml(const ReceiptRecord& rec, const ChurchSettings& settings) {
  std::string brand = BrandColor(settings);
  // Only a voided receipt needs the positioning its VOID overlay hangs from.
  std::string position = rec.Voided() ? "position:relative;" : "";
  // VoidMark comes last so that it is painted over the seal as well: the seal's opacity puts it in
  // the same painting layer as positioned elements, where later markup lies on top. The closing
  // div here ends the paper opened at the start of this expression.
  return "<div class=\"jr-paper\" style=\"" + position +
         "background:#ffffff;color:#0f172a;padding:28px 32px;border-radius:12px;border:1px solid #cbd5e1;"
         "font-family:Georgia,serif;max-width:760px;margin:0 auto;box-shadow:0 12px 32px rgba(15,23,42,0.10)\">" +
         CopyBadge(rec) + VoidNote(rec) + Header(settings, rec, brand) + Parties(settings, rec) + FundTable(settings, rec, brand) + WordsBox(rec) +
         Footer(settings, rec) + VoidMark(rec) + "</div>";
}

}  // namespace orvela::receipt
