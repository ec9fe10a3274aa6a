// The bodies of the annual giving certificate and the financial summary with leadership sign-off.
#include <fmt/format.h>

#include <initializer_list>

#include "base/Codec.h"
#include "base/MoneyText.h"
#include "base/Text.h"
#include "documents/ReportBodies.h"

namespace orvela::receipt {
namespace {

std::string Esc(const std::string& text) { return EscapeHtml(text); }

// total is added up from the receipts' own totals and not from funds, so the fund rows come to the
// printed total only if the receipts' funds do.
struct FundSums {
  int receipts = 0;
  double total = 0;
  FundAmounts funds;
};

// The member's live receipts of the chosen year (every receipt on record when none was chosen).
FundSums SumReceipts(const std::vector<ReceiptRecord>& receipts) {
  // Nothing is filtered here, so the list has to arrive already narrowed to the right member and
  // year. An empty list leaves the count and the total at zero.
  FundSums sums;
  for (const ReceiptRecord& r : receipts) {
    ++sums.receipts;
    sums.total += r.totalKes;
    sums.funds += r.funds;
  }
  return sums;
}

// The colour marks the card's top edge. The caption goes into the markup unescaped, which suits
// the fixed captions passed in; text from a record would need Esc first.
std::string FigureCard(const std::string& colour, const char* caption, double value) {
  return fmt::format(
      "<div style=\"padding:10px 12px;background:#f8fafc;border:1px solid #cbd5e1;border-top:3px solid {};"
      "border-radius:6px\"><div style=\"font-size:10px;color:#64748b;font-weight:800\">{}</div>"
      "<div style=\"font-size:14.5px;font-weight:900;margin-top:3px\">{}</div></div>",
      colour, caption, FormatKes(value));
}

// Opens a div and a table and closes neither: the caller has to finish with the closing tbody,
// table and div tags. The wrapper scrolls sideways, so a wide table does not stretch the page.
std::string TableWrapOpen(const char* tableStyle) {
  return fmt::format(
      "<div class=\"jr-table-wrap\" style=\"width:100%;max-width:100%;overflow-x:auto\"><table style=\"{}\">",
      tableStyle);
}

std::string SummaryFundTable(const ReportContext& ctx) {
  const DashboardFigures& f = ctx.figures;
  // Listed by hand in the order of FundLabels, since the loop pairs amount and label by index
  // alone. If kCount grew without a new entry here, the language would fill the gap with zero and
  // the row would show nothing given.
  const double amounts[FundAmounts::kCount] = {f.tithe, f.offering, f.harambee, f.welfare, f.thanksgiving};
  auto labels = ctx.settings.FundLabels();
  std::string html = TableWrapOpen("width:100%;border-collapse:collapse;font-size:12.5px") +
                     "<thead><tr style=\"background:" + ctx.brand + ";color:#ffffff\">"
                     "<th style=\"padding:8px 10px;text-align:left;color:#ffffff\">Fund / Purpose</th>"
                     "<th style=\"padding:8px 10px;text-align:right;color:#ffffff\">Amount (KES)</th>"
                     "<th style=\"padding:8px 10px;text-align:right;color:#ffffff\">Share</th></tr></thead><tbody>";
  for (int i = 0; i < FundAmounts::kCount; ++i) {
    // A total of zero would mean dividing by zero, so the share is then 0. With 2,500 out of
    // 10,000 it is 25.0%; three equal funds print 33.3% each and so add up to 99.9%, not 100%.
    double share = f.total > 0 ? amounts[i] / f.total * 100 : 0;
    html += fmt::format(
        "<tr><td style=\"padding:8px 10px;border:1px solid #cbd5e1;font-weight:700\">{}</td>"
        "<td style=\"padding:8px 10px;border:1px solid #cbd5e1;text-align:right;font-family:monospace\">{}</td>"
        "<td style=\"padding:8px 10px;border:1px solid #cbd5e1;text-align:right;width:90px\">{:.1f}%</td></tr>",
        Esc(*labels[i]), FormatAmount(amounts[i]), share);
  }
  // The footer takes the total from the figures and does not add up the rows above, and its share
  // is fixed text rather than the sum of the rounded shares.
  html += fmt::format(
      "<tr style=\"background:#f1f5f9;font-weight:900\"><td style=\"padding:9px 10px;border:1px solid #94a3b8\">GRAND "
      "TOTAL</td><td style=\"padding:9px 10px;border:1px solid #94a3b8;text-align:right;font-family:monospace;"
      "color:{};white-space:nowrap\">{}</td><td style=\"padding:9px 10px;border:1px solid #94a3b8;text-align:right;"
      "white-space:nowrap\">{}</td></tr></tbody></table></div>",
      ctx.brand, FormatKes(f.total), f.total > 0 ? "100.0%" : "0.0%");
  return html;
}

std::string DistrictTable(const ReportContext& ctx) {
  const ChurchSettings& s = ctx.settings;
  std::string html = TableWrapOpen("width:100%;border-collapse:collapse;font-size:12.5px") +
                     "<thead><tr style=\"background:#334155;color:#ffffff\">"
                     "<th style=\"padding:8px 10px;text-align:center;width:42px;color:#ffffff\">#</th>"
                     "<th style=\"padding:8px 10px;text-align:left;color:#ffffff\">" + Esc(s.groupSingular) +
                     " Name</th>"
                     "<th style=\"padding:8px 10px;text-align:left;color:#ffffff\">Leader</th>"
                     "<th style=\"padding:8px 10px;text-align:right;color:#ffffff\">Total Given (KES)</th></tr></thead>"
                     "<tbody>";
  // Counts the rows and, if still zero after the loop, shows that there were no groups. It is
  // raised before printing, so the first row is 1.
  int number = 0;
  for (const GroupRow& group : ctx.values.groups) {
    html += fmt::format(
        "<tr><td style=\"padding:8px 10px;border:1px solid #cbd5e1;text-align:center\">{}</td>"
        "<td style=\"padding:8px 10px;border:1px solid #cbd5e1;font-weight:700\">{}</td>"
        "<td style=\"padding:8px 10px;border:1px solid #cbd5e1\">{}</td>"
        "<td style=\"padding:8px 10px;border:1px solid #cbd5e1;text-align:right;font-family:monospace;font-weight:700;"
        "white-space:nowrap\">{}</td></tr>",
        ++number, Esc(group.name), Esc(group.leader), FormatAmount(group.totalKes));
  }
  if (number == 0)
    html += "<tr><td colspan=\"4\" style=\"padding:14px;border:1px solid #cbd5e1;text-align:center;color:#64748b;"
            "font-style:italic\">No " + Esc(AsciiLower(s.groupPlural)) + " registered yet.</td></tr>";
  return html + "</tbody></table></div>";
}

// The text is inserted as markup, so a caller adding a name from the settings escapes it first, as
// section 2 of the summary does. margin is a CSS value such as 16px 0 8px.
std::string Heading(const std::string& brand, const char* margin, const std::string& text) {
  return "<h3 style=\"font-size:13px;color:" + brand + ";margin:" + margin +
         ";text-transform:uppercase;letter-spacing:0.05em\">" + text + "</h3>";
}

// Neither style ends in a semicolon, so that a row can add its own rule after it, as the bold
// cells do with ;font-weight:700.
constexpr const char* kCell = "padding:7px 10px;border:1px solid #cbd5e1";
constexpr const char* kNumberCell =
    "padding:7px 10px;border:1px solid #cbd5e1;text-align:right;font-family:monospace;white-space:nowrap";

// Closes the head and opens the body, so rows can follow directly. The first caption is aligned
// left over the names or dates and the others right over the figures.
std::string HeaderRow(const std::string& background, std::initializer_list<const char*> captions) {
  std::string html = "<thead><tr style=\"background:" + background + ";color:#ffffff\">";
  bool first = true;
  for (const char* caption : captions) {
    html += fmt::format("<th style=\"padding:8px 10px;text-align:{};color:#ffffff\">{}</th>", first ? "left" : "right",
                        caption);
    first = false;
  }
  return html + "</tr></thead><tbody>";
}

// Each fund's gifts in, money out charged to it and what remains.
std::string FundBalanceTable(const ReportContext& ctx) {
  const FundBalances& b = ctx.values.balances;
  const FundAmounts balance = b.Balance();
  auto labels = ctx.settings.FundLabels();
  std::string html = TableWrapOpen("width:100%;border-collapse:collapse;font-size:12.5px") +
                     HeaderRow(ctx.brand, {"Fund / Purpose", "Gifts In (KES)", "Money Out (KES)", "Balance (KES)"});
  for (int i = 0; i < FundAmounts::kCount; ++i)
    html += fmt::format("<tr><td style=\"{};font-weight:700\">{}</td><td style=\"{}\">{}</td><td style=\"{}\">{}</td>"
                        "<td style=\"{};font-weight:700\">{}</td></tr>",
                        kCell, Esc(*labels[static_cast<size_t>(i)]), kNumberCell, FormatAmount(b.in[i]), kNumberCell,
                        FormatAmount(b.out[i]), kNumberCell, FormatAmount(balance[i]));
  // The money out here and in the summary's card both come from MoneyOut, and the two overall
  // balances from Balance().Total(), so card and row agree.
  html += fmt::format("<tr style=\"background:#f1f5f9;font-weight:900\"><td style=\"{}\">ALL FUNDS</td>"
                      "<td style=\"{}\">{}</td><td style=\"{}\">{}</td><td style=\"{}\">{}</td></tr>",
                      kCell, kNumberCell, FormatAmount(b.in.Total()), kNumberCell, FormatAmount(b.MoneyOut()),
                      kNumberCell, FormatAmount(balance.Total()));
  return html + "</tbody></table></div>";
}

// One row per period: its first day, its receipts and what they came to.
std::string GivingTable(const std::vector<GivingPeriod>& periods, const char* periodCaption, const char* empty) {
  std::string html = TableWrapOpen("width:100%;border-collapse:collapse;font-size:12px;margin-bottom:10px") +
                     HeaderRow("#334155", {periodCaption, "Receipts", "Given (KES)"});
  for (const GivingPeriod& p : periods)
    html += fmt::format("<tr><td style=\"{}\">{}</td><td style=\"{}\">{}</td><td style=\"{}\">{}</td></tr>", kCell,
                        Esc(p.firstDay), kNumberCell, p.receipts, kNumberCell, FormatAmount(p.totalKes));
  // empty is the sentence shown when there are no periods. Its cell spans 3 columns, so a change
  // to the number of captions has to be matched there.
  if (periods.empty())
    html += fmt::format("<tr><td colspan=\"3\" style=\"{};text-align:center;color:#64748b;font-style:italic\">{}</td></tr>",
                        kCell, empty);
  return html + "</tbody></table></div>";
}

// The latest weeks only: a ledger's whole history week by week would run to pages.
constexpr size_t kSummaryWeeks = 13;

// Takes the tail of the list, so it counts on the weeks running from oldest to newest. With 20
// weeks, 7 are skipped and the last 13 kept. The size is compared first because these are
// unsigned: 5 minus 13 would wrap round to a huge number instead of going below zero. The heading
// of section 5 names the 13 in its text and has to change with kSummaryWeeks.
std::vector<GivingPeriod> LatestWeeks(const std::vector<GivingPeriod>& weeks) {
  size_t skip = weeks.size() > kSummaryWeeks ? weeks.size() - kSummaryWeeks : 0;
  return {weeks.begin() + static_cast<std::ptrdiff_t>(skip), weeks.end()};
}

}  // namespace

// Builds the page in one pass: the member's details, a row per fund, the total, the sum in words
// and the giving note. The bordered div opened at the start stays open through these and is closed
// by the last tag added, so a new part has to go in before it.
std::string CertificateBody(const ReportContext& ctx) {
  const ChurchSettings& s = ctx.settings;
  MemberIdentity who = ShownMember(ctx.values);
  // The fund rows, the total in figures and the total in words draw on this one sum, so they speak
  // of the same receipts.
  FundSums sums = SumReceipts(ctx.values.receipts);
  std::string html =
      "<div style=\"border:3px double " + ctx.brand + ";border-radius:12px;padding:24px 28px;margin:14px 0;"
      "background:linear-gradient(180deg,#ffffff 0%,#f8fafc 100%)\">"
      "<div style=\"text-align:center;margin-bottom:18px\">"
      "<div style=\"font-size:11px;font-weight:800;letter-spacing:0.16em;text-transform:uppercase;color:#64748b\">"
      "Certificate of Faithful Stewardship &middot; Year " + Esc(ReportYear(ctx.values)) + "</div>"
      "<div style=\"font-family:Georgia,serif;font-size:14px;font-style:italic;color:#475569;margin-top:8px\">This is "
      "to gratefully certify and acknowledge the faithful tithes, offerings, and kingdom contributions of</div>"
      "<div style=\"font-family:Georgia,serif;font-size:24px;font-weight:900;color:" + ctx.brand +
      ";margin-top:8px;padding-bottom:6px;border-bottom:1.5px solid #cbd5e1;display:inline-block;min-width:60%\">" +
      Esc(who.fullName) + "</div>"
      "<div style=\"font-size:12px;color:#334155;margin-top:8px\"><b>Member Code:</b> " + Esc(who.code) +
      " &nbsp;&middot;&nbsp; <b>" + Esc(s.groupSingular) + ":</b> " + Esc(who.groupName) +
      " &nbsp;&middot;&nbsp; <b>Phone:</b> +" + Esc(who.phone) + "</div>"
      "</div>" +
      TableWrapOpen("width:100%;border-collapse:collapse;font-size:12.5px;margin:14px 0") +
      "<thead><tr style=\"background:" + ctx.brand + ";color:#ffffff\">"
      "<th style=\"padding:8px 12px;text-align:left;color:#ffffff\">Giving Fund / Ministry Purpose</th>"
      "<th style=\"padding:8px 12px;text-align:right;color:#ffffff;width:190px;white-space:nowrap\">Certified Total "
      "(KES)</th></tr></thead><tbody>";
  auto labels = s.FundLabels();
  // Funds with nothing given are listed too, so the number of rows does not depend on what was
  // given.
  for (int i = 0; i < FundAmounts::kCount; ++i) {
    html += fmt::format(
        "<tr><td style=\"padding:8px 12px;border:1px solid #cbd5e1;font-weight:700\">{}</td>"
        "<td style=\"padding:8px 12px;border:1px solid #cbd5e1;text-align:right;font-family:monospace;font-weight:700;"
        "white-space:nowrap\">{}</td></tr>",
        Esc(*labels[i]), FormatAmount(sums.funds[i]));
  }
  html += fmt::format(
      "<tr style=\"background:#f1f5f9;font-weight:900\"><td style=\"padding:10px 12px;border:1.5px solid #94a3b8\">"
      "TOTAL CERTIFIED ANNUAL GIVING ({} Official Receipts)</td><td style=\"padding:10px 12px;border:1.5px solid "
      "#94a3b8;text-align:right;font-family:monospace;font-size:15px;color:{};white-space:nowrap\">{}</td></tr>"
      "</tbody></table></div>",
      sums.receipts, ctx.brand, FormatKes(sums.total));
  html += "<div style=\"padding:10px 14px;background:#fefce8;border-left:4px solid #d97706;font-size:12px;"
          "margin-top:10px\"><b>Certified Sum in Words:</b> <i>" + Esc(AmountInWords(sums.total)) + "</i></div>"
          "<div style=\"text-align:center;font-family:Georgia,serif;font-style:italic;font-size:12.5px;color:#475569;"
          "margin-top:14px\">" + Esc(s.givingNote) + "</div></div>";
  return html;
}

// Lays out the page as one expression, so the order of the terms is the order on the page, and the
// section numbers are typed into the headings: moving a section means renumbering. The top cards
// and section 1 take their figures from ctx.figures, while sections 2 to 5 take theirs from
// ctx.values, so the two sets agree only if whoever fills the context draws them from the same
// receipts.
std::string FinancialSummaryBody(const ReportContext& ctx) {
  const DashboardFigures& f = ctx.figures;
  const std::string& brand = ctx.brand;
  return "<div style=\"display:grid;grid-template-columns:repeat(auto-fit,minmax(155px,1fr));gap:10px;margin:16px 0\">" +
         FigureCard(brand, "GRAND TOTAL", f.total) + FigureCard("#059669", "M-PESA RECEIVED", f.mpesa) +
         FigureCard("#d97706", "CASH ENVELOPES", f.cash) + FigureCard("#7c3aed", "BANK / CHEQUES", f.bankOther) +
         "</div>" + Heading(brand, "16px 0 8px", "1. Collection Breakdown by Fund") + SummaryFundTable(ctx) +
         Heading(brand, "20px 0 8px", "2. Contributions by " + Esc(ctx.settings.groupSingular)) + DistrictTable(ctx) +
         Heading(brand, "20px 0 8px", "3. Money Out and Fund Balances") +
         "<div style=\"display:grid;grid-template-columns:repeat(auto-fit,minmax(155px,1fr));gap:10px;margin:0 0 10px\">" +
         FigureCard("#dc2626", "MONEY OUT (WELFARE PAYOUTS)", ctx.values.balances.MoneyOut()) +
         FigureCard("#059669", "BALANCE OF ALL FUNDS", ctx.values.balances.Balance().Total()) + "</div>" +
         FundBalanceTable(ctx) + Heading(brand, "20px 0 8px", "4. Giving Month by Month") +
         GivingTable(ctx.values.givingByMonth, "Month from", "No gifts recorded yet.") +
         Heading(brand, "20px 0 8px", "5. Giving Week by Week (latest 13 weeks)") +
         GivingTable(LatestWeeks(ctx.values.givingByWeek), "Week from (Monday)", "No gifts recorded yet.");
}

}  // namespace orvela::receipt
