// The report documents: dispatch by kind, the common A4 frame (header, document number, title
// bar, sign-off grid with seal) and the bodies of the receipts register, the pledges statement
// and the member giving statement.
#include "documents/ReportDocuments.h"

#include <fmt/format.h>

#include "base/Codec.h"
#include "base/MoneyText.h"
#include "base/Text.h"
#include "documents/ReceiptGraphics.h"
#include "documents/ReportBodies.h"

namespace orvela::receipt {
namespace {

std::string Esc(const std::string& text) { return EscapeHtml(text); }
std::string Amount(double value) { return FormatAmount(value); }
// Cuts before escaping; the other way round, the cut could fall inside an entity and the 16 would
// count its characters.
std::string ReceiptDate(const std::string& createdAt) { return Esc(Utf8Prefix(createdAt, 16)); }

// What sets one kind of report apart from another. The title is markup that TitleBar inserts as it
// is, so variable text in it must be escaped beforehand, while documentNo is plain text that
// FrameHeader escapes. The body is a plain function pointer, called once by ReportHtml with the
// shared context.
struct KindInfo {
  std::string title;
  std::string documentNo;
  std::string (*body)(const ReportContext&);
};

// Register, pledges and summary are numbered by today's date, such as REG-20260308, so two printed
// on one day share a number. Statements and certificates are numbered by member and year: member 7
// in 2026 gives STM-0007-2026, whatever the day of printing.
KindInfo DescribeKind(const ReportValues& values) {
  const ChurchSettings& s = values.settings;
  int memberId = values.memberId;
  std::string today = NowLocal("%Y%m%d");
  std::string year = ReportYear(values);
  switch (values.kind) {
    case ReportKind::Register:
      return {"OFFICIAL RECEIPTS AUDIT REGISTER", "REG-" + today, RegisterBody};
    case ReportKind::Pledges:
      // The term is put in upper case first and escaped second, so the entities that escaping adds
      // keep their spelling.
      return {Esc(AsciiUpper(s.projectTerm)) + " PLEDGES & BALANCES STATEMENT", "PLG-" + today, PledgesBody};
    case ReportKind::MemberStatement:
      return {"INDIVIDUAL MEMBER GIVING STATEMENT", fmt::format("STM-{:04d}-{}", memberId, year),
              MemberStatementBody};
    case ReportKind::Certificate:
      return {"ANNUAL MEMBER GIVING & TITHE CERTIFICATE", fmt::format("CRT-{:04d}-{}", memberId, year),
              CertificateBody};
    // The summary leaves the switch and uses the return below, which also serves a value outside
    // the listed ones. With no default label, a compiler that checks switches over enums can
    // report a kind added later but not handled here.
    case ReportKind::Summary:
      break;
  }
  return {"FINANCIAL SUMMARY & LEADERSHIP SIGN-OFF REPORT", "FIN-" + today, FinancialSummaryBody};
}

// The church's header, with the document number, the time of printing and the days it covers.
std::string FrameHeader(const ChurchSettings& s, const std::string& brand, const std::string& documentNo,
                        const std::string& periodLine) {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  // The _r form fills the caller's own struct, where localtime would return a buffer shared by the
  // whole process.
  localtime_r(&now, &local);
  // The jr-paper div opened here is not closed in this function: the title bar and the body go
  // inside it, and the last closing tag of SignOff ends it. Header and sign-off must therefore be
  // used as a pair.
  return "<div class=\"jr-paper\" style=\"background:#ffffff;color:#0f172a;padding:36px 42px;border-radius:12px;"
         "border:1px solid #cbd5e1;font-family:sans-serif;width:100%;max-width:940px;box-sizing:border-box;"
         "overflow:hidden;margin:0 auto;box-shadow:0 14px 36px rgba(15,23,42,0.10)\">"
         "<div style=\"display:flex;flex-wrap:wrap;align-items:center;justify-content:space-between;gap:16px;"
         "padding-bottom:16px;border-bottom:3px double " + brand + "\">"
         "<div style=\"display:flex;align-items:center;gap:16px;min-width:0\">" + LogoHtml(s, 68) +
         "<div style=\"min-width:0\">"
         "<div style=\"font-size:20px;font-weight:900;letter-spacing:0.03em;color:" + brand +
         ";text-transform:uppercase\">" + Esc(s.churchName) + "</div>"
         "<div style=\"font-family:Georgia,serif;font-style:italic;font-size:12.5px;color:#475569;margin-top:2px\">" +
         Esc(s.motto) + "</div>"
         "<div style=\"font-size:11.5px;color:#64748b;margin-top:4px\">" + Esc(s.addressLine) +
         " &nbsp;&middot;&nbsp; " + Esc(s.phoneEmail) + "</div></div></div>"
         "<div style=\"text-align:right;background:#f8fafc;border:1px solid #cbd5e1;border-radius:8px;padding:8px 14px;"
         "flex-shrink:0\">"
         "<div style=\"font-size:10px;font-weight:800;color:#64748b\">DOCUMENT NO</div>"
         "<div style=\"font-size:13px;font-weight:900;color:#0f172a\">" + Esc(documentNo) + "</div>"
         "<div style=\"font-size:10.5px;color:#475569;margin-top:2px\">" + ReportDateTime(local) + "</div>"
         "<div class=\"jr-period\" style=\"font-size:11.5px;font-weight:800;color:#0f172a;margin-top:4px\">Period: " +
         Esc(periodLine) + "</div></div></div>";
}

// The title goes in unescaped, as DocumentHeading requires; escaping it here would escape the
// project term of the pledges title twice.
std::string TitleBar(const std::string& brand, const std::string& title) {
  return "<div style=\"background:#f1f5f9;border-left:5px solid " + brand +
         ";padding:10px 14px;margin:16px 0;font-size:14px;font-weight:900;letter-spacing:0.04em;color:#0f172a\">" +
         title + "</div>";
}

// A pledge stands for its whole campaign; its balances are always those of today.
std::string PeriodLine(const ReportValues& values) {
  if (values.kind == ReportKind::Pledges) return values.period.label + " (pledge balances as at today)";
  // An empty label means no limit was chosen, and the header says so in words instead of leaving
  // "Period:" bare.
  return values.period.label.empty() ? "All dates" : values.period.label;
}

// The title comes from the settings and is escaped; role is inserted directly and must be fixed
// wording without markup characters.
std::string Signer(const std::string& title, const char* role) {
  return "<div style=\"text-align:center\"><div style=\"border-bottom:1.5px solid #334155;height:40px;"
         "margin-bottom:6px\"></div><div style=\"font-size:12px;font-weight:800\">" + Esc(title) + "</div>"
         "<div style=\"font-size:10.5px;color:#64748b\">" + role + " &middot; Date: ________</div></div>";
}

// The treasurer prepares, the second title verifies, the minister approves.
std::string SignOff(const ChurchSettings& s) {
  // The settings number the signers in the reverse of the printed order, so the third title stands
  // first. The seal carries today's date, unlike the one on a receipt, which carries the receipt's
  // own. Of the three closing tags at the end, the first two end the seal's cell and the grid, and
  // the last ends the paper opened by FrameHeader.
  return "<div style=\"display:grid;grid-template-columns:repeat(3,minmax(0,1fr)) auto;gap:18px;align-items:end;"
         "margin-top:34px;padding-top:18px;border-top:1.5px solid #cbd5e1\">" +
         Signer(s.sign3Title, "Prepared By") + Signer(s.sign2Title, "Verified By") +
         Signer(s.sign1Title, "Approved By") + "<div>" + SealSvg(s, NowLocal("%Y-%m-%d")) + "</div></div></div>";
}

// Leaves the wrapper, table, thead and heading row open. The caller adds its th cells, closes the
// row and thead, opens tbody, and at the end closes tbody, table and wrapper in that order.
std::string TableOpen(const char* tableStyle, const std::string& brand) {
  return fmt::format(
      "<div class=\"jr-table-wrap\" style=\"width:100%;max-width:100%;overflow-x:auto\"><table style=\"{}\">"
      "<thead><tr style=\"background:{};color:#ffffff\">",
      tableStyle, brand);
}

// The column count must equal the number of heading cells in the caller's table, or the message
// will not span its full width. The text is inserted unescaped, so callers pass fixed wording.
std::string EmptyRow(int columns, const char* text) {
  return fmt::format(
      "<tr><td colspan=\"{}\" style=\"padding:14px;border:1px solid #cbd5e1;text-align:center;color:#64748b;"
      "font-style:italic\">{}</td></tr>",
      columns, text);
}

}  // namespace

std::string ReportDateTime(const std::tm& when) {
  // The names are spelled out here because strftime would take them from the process locale.
  static const char* const kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  // An out-of-range month is shown as January so that the array is never read outside its twelve
  // entries.
  int month = when.tm_mon >= 0 && when.tm_mon < 12 ? when.tm_mon : 0;
  // tm_year counts from 1900, so 126 prints as 2026; tm_mon counts from 0 and needs no shift to
  // index the names.
  return fmt::format("{:02d} {} {:04d} {:02d}:{:02d}", when.tm_mday, kMonths[month], when.tm_year + 1900,
                     when.tm_hour, when.tm_min);
}

std::string ReferenceLine(const std::string& txRef) {
  if (IsBlank(txRef)) return "";
  return "<div style=\"font-size:10px;color:#475569;font-family:monospace\">" + Esc(txRef) + "</div>";
}

std::string ReportYear(const ReportValues& values) {
  // A period across two years is named after its start: from 2025-07-01 the year is 2025, even if
  // it ends in 2026. substr from position 0 does not throw on a short date; it returns what is
  // there.
  return values.period.AllDates() ? NowLocal("%Y") : values.period.from.substr(0, 4);
}

MemberIdentity ShownMember(const ReportValues& values) {
  // Hands out a copy, so the caller may keep it independently of values. The fields are plain text
  // in both cases and still have to be escaped by whoever prints them.
  if (values.member) return *values.member;
  // Spelled as UTF-8 bytes, so the result does not depend on how the compiler reads the source
  // file's encoding.
  const char* dash = "\xE2\x80\x94";  // em dash
  return {"No Member Registered Yet", dash, dash, dash};
}

namespace {

// One header cell per fund, in fund order: every fund shows, so the columns add up to the total.
std::string FundHeads(const ChurchSettings& s, const char* padding) {
  std::string html;
  for (const std::string* label : s.FundLabels())
    html += fmt::format("<th style=\"padding:{};text-align:right;color:#ffffff\">{}</th>", padding, Esc(*label));
  return html;
}

// One amount cell per fund; a voided receipt's amounts are struck through (they count nowhere).
std::string FundCells(const FundAmounts& funds, const char* cell, bool voided) {
  // The cell argument is an opening td tag with its style, and the closing tag is added here. This
  // lets one function serve both ordinary rows and total rows, each in its own padding and border.
  std::string html;
  for (int i = 0; i < FundAmounts::kCount; ++i)
    html += cell + (voided ? "<s>" + Amount(funds[i]) + "</s>" : Amount(funds[i])) + "</td>";
  return html;
}

// The receipt number, with VOID and its reason under it for a voided receipt.
std::string NumberCell(const ReceiptRecord& r) {
  std::string html = Esc(r.receiptNo);
  // The reason sets white-space:normal because the register's number column forbids wrapping, and
  // a long reason would otherwise widen the whole table.
  if (r.Voided())
    html += "<div style=\"color:#b91c1c;font-weight:900\">VOID</div><div style=\"font-size:9.5px;color:#7f1d1d;"
            "font-weight:400;white-space:normal\">" + Esc(r.voidReason) + " (" + Esc(r.voidedBy) + ", " +
            Esc(Utf8Prefix(r.voidedAt, 16)) + ")</div>";
  return html;
}

}  // namespace

// The rows come from values.receipts, but the grand total comes from the dashboard figures and is
// not added up from the rows. Voided receipts can therefore be listed, struck through, without
// this function having to leave them out of a sum. Both sources must cover the same period for the
// table to agree with its last line.
std::string RegisterBody(const ReportContext& ctx) {
  const ChurchSettings& s = ctx.settings;
  std::string html = TableOpen("width:100%;border-collapse:collapse;font-size:11px;margin:14px 0", ctx.brand) +
                     "<th style=\"padding:7px 6px;text-align:left;color:#ffffff;white-space:nowrap\">Receipt #</th>"
                     "<th style=\"padding:7px 6px;text-align:left;color:#ffffff\">Date</th>"
                     "<th style=\"padding:7px 6px;text-align:left;color:#ffffff\">Member / Giver</th>"
                     "<th style=\"padding:7px 6px;text-align:left;color:#ffffff\">Method / Ref</th>" +
                     FundHeads(s, "7px 6px");
  html += "<th style=\"padding:7px 6px;text-align:right;color:#ffffff;white-space:nowrap\">Total (KES)</th></tr></thead>"
          "<tbody>";
  const char* cell = "<td style=\"padding:6px;border:1px solid #cbd5e1;text-align:right;font-family:monospace;"
                     "white-space:nowrap\">";
  for (const ReceiptRecord& r : ctx.values.receipts) {
    // The std::string around the choice is needed: both branches are character pointers, and two
    // pointers cannot be joined with +.
    html += std::string(r.Voided() ? "<tr style=\"background:#fef2f2;color:#7f1d1d\">" : "<tr>") +
            "<td style=\"padding:6px;border:1px solid #cbd5e1;font-weight:700;white-space:nowrap\">" +
            NumberCell(r) + "</td><td style=\"padding:6px;border:1px solid #cbd5e1\">" +
            ReceiptDate(r.createdAt) + "</td><td style=\"padding:6px;border:1px solid #cbd5e1\">" +
            Esc(r.giverName) + "</td><td style=\"padding:6px;border:1px solid #cbd5e1\"><div>" +
            Esc(r.paymentMode) + "</div>" + ReferenceLine(r.txRef) + "</td>" + FundCells(r.funds, cell, r.Voided()) +
            "<td style=\"padding:6px;border:1px solid #cbd5e1;text-align:right;font-family:monospace;font-weight:800;"
            "white-space:nowrap\">" + (r.Voided() ? "<s>" + Amount(r.totalKes) + "</s>" : Amount(r.totalKes)) +
            "</td></tr>";
  }
  // The 10 is four leading columns, five funds and the total, so it has to follow any change in
  // the number of funds.
  if (ctx.values.receipts.empty()) html += EmptyRow(10, "No official receipts recorded yet.");
  const DashboardFigures& f = ctx.figures;
  const char* total = "<td style=\"padding:8px 6px;border:1px solid #94a3b8;text-align:right;font-family:monospace;"
                      "white-space:nowrap\">";
  // The values are taken by position, so they must stand in the order in which FundLabels() names
  // the funds; a swap would compile and put totals under the wrong headings.
  FundAmounts sums{f.tithe, f.offering, f.harambee, f.welfare, f.thanksgiving};
  // The remark about voided receipts appears when fewer receipts were counted than listed: 12 rows
  // with a count of 10 print "10 Official Receipts, voided ones left out". With equal numbers it
  // is omitted. The size is cast to a signed type so that both sides of the comparison have the
  // same signedness.
  html += fmt::format(
      "<tr style=\"background:#f1f5f9;font-weight:900\"><td colspan=\"4\" style=\"padding:8px 6px;border:1px solid "
      "#94a3b8\">GRAND TOTAL ({} Official Receipts{})</td>{}"
      "<td style=\"padding:8px 6px;border:1px solid #94a3b8;text-align:right;font-family:monospace;color:{};"
      "white-space:nowrap\">{}</td></tr></tbody></table></div>",
      f.receiptCount, f.receiptCount < static_cast<int64_t>(ctx.values.receipts.size()) ? ", voided ones left out" : "",
      FundCells(sums, total, false), ctx.brand, Amount(f.total));
  return html;
}

// Target and total paid in the box come from the dashboard figures, while the table shows one row
// for each pledge with its own amounts. The table has no total row, so nothing here compares the
// two.
std::string PledgesBody(const ReportContext& ctx) {
  std::string html =
      "<div style=\"padding:12px 16px;background:#f8fafc;border:1px solid #cbd5e1;border-radius:8px;margin:14px 0\">"
      "<b>Project / Campaign:</b> " + Esc(ctx.values.campaignTitle) + " &nbsp;&middot;&nbsp; <b>Target:</b> " +
      FormatKes(ctx.figures.projectTarget) + " &nbsp;&middot;&nbsp; <b>Total Paid:</b> " +
      FormatKes(ctx.figures.raised) + "</div>" +
      TableOpen("width:100%;border-collapse:collapse;font-size:12px;margin:12px 0", ctx.brand) +
      "<th style=\"padding:8px;text-align:left;color:#ffffff\">Member</th>"
      "<th style=\"padding:8px;text-align:left;color:#ffffff\">" + Esc(ctx.settings.groupSingular) + "</th>"
      "<th style=\"padding:8px;text-align:right;color:#ffffff\">Amount Pledged</th>"
      "<th style=\"padding:8px;text-align:right;color:#ffffff\">Paid to Date</th>"
      "<th style=\"padding:8px;text-align:right;color:#ffffff\">Balance Due</th>"
      "<th style=\"padding:8px;text-align:right;color:#ffffff\">Completion</th></tr></thead><tbody>";
  for (const PledgeRow& p : ctx.values.pledges) {
    double pledged = p.pledgedKes;
    double paid = p.paidKes;
    // A pledge of zero gives 0 percent instead of a division by zero. Paying 15,000 of 20,000
    // gives 75.0. There is no upper limit: 25,000 of 20,000 gives 125.0, and the balance column
    // then shows -5,000.
    double completion = pledged > 0 ? paid / pledged * 100 : 0;
    const char* money = "<td style=\"padding:8px;border:1px solid #cbd5e1;text-align:right;font-family:monospace;"
                        "white-space:nowrap\">";
    // Each money column uses two placeholders, the opening td tag and the amount, followed by a
    // literal closing tag; the arguments must keep that alternation.
    html += fmt::format(
        "<tr><td style=\"padding:8px;border:1px solid #cbd5e1;font-weight:700\">{} ({})</td>"
        "<td style=\"padding:8px;border:1px solid #cbd5e1\">{}</td>{}{}</td>{}{}</td>{}{}</td>"
        "<td style=\"padding:8px;border:1px solid #cbd5e1;text-align:right;font-weight:800;white-space:nowrap\">"
        "{:.1f}%</td></tr>",
        Esc(p.fullName), Esc(p.memberCode), Esc(p.groupName), money, Amount(pledged), money, Amount(paid), money,
        Amount(pledged - paid), completion);
  }
  if (ctx.values.pledges.empty()) html += EmptyRow(6, "No member pledges recorded for this project yet.");
  return html + "</tbody></table></div>";
}

// Differs from the register in where its totals come from: they are added up here from the rows as
// they are printed, so the last line always matches the receipts listed above it.
std::string MemberStatementBody(const ReportContext& ctx) {
  const ChurchSettings& s = ctx.settings;
  // With no such member the page is still produced, headed by placeholder text, instead of
  // failing.
  MemberIdentity who = ShownMember(ctx.values);
  std::string html =
      "<div style=\"padding:14px 16px;background:#f8fafc;border:1px solid #cbd5e1;border-radius:8px;margin:14px 0;"
      "display:flex;flex-wrap:wrap;gap:12px;justify-content:space-between\"><div><div style=\"font-size:10.5px;"
      "color:#64748b;font-weight:800;text-transform:uppercase\">Prepared For</div><div style=\"font-size:15px;"
      "font-weight:900;color:#0f172a;margin-top:2px\">" + Esc(who.fullName) + " (" + Esc(who.code) + ")</div>"
      "<div style=\"font-size:12px;color:#334155;margin-top:2px\"><b>" + Esc(s.groupSingular) + ":</b> " +
      Esc(who.groupName) + " &nbsp;&middot;&nbsp; <b>Phone:</b> +" + Esc(who.phone) + "</div></div>"
      "<div style=\"max-width:300px;font-size:11.5px;color:#475569;font-style:italic\">" + Esc(s.givingNote) +
      "</div></div>" +
      TableOpen("width:100%;border-collapse:collapse;font-size:11.5px;margin:12px 0", ctx.brand) +
      "<th style=\"padding:7px;text-align:left;color:#ffffff;white-space:nowrap\">Receipt No</th>"
      "<th style=\"padding:7px;text-align:left;color:#ffffff\">Date</th>"
      "<th style=\"padding:7px;text-align:left;color:#ffffff\">Payment / Ref</th>" + FundHeads(s, "7px");
  html += "<th style=\"padding:7px;text-align:right;color:#ffffff;white-space:nowrap\">Total (KES)</th></tr></thead>"
          "<tbody>";

  FundAmounts sums;
  double total = 0;
  const char* money = "<td style=\"padding:7px;border:1px solid #cbd5e1;text-align:right;font-family:monospace;"
                      "white-space:nowrap\">";
  for (const ReceiptRecord& r : ctx.values.receipts) {
    // The fund columns and the overall total are added separately, from funds and from totalKes,
    // so the total repeats what the receipts state and is not worked out from the fund sums.
    sums += r.funds;
    total += r.totalKes;
    html += "<tr><td style=\"padding:7px;border:1px solid #cbd5e1;font-weight:700;white-space:nowrap\">" +
            Esc(r.receiptNo) + "</td><td style=\"padding:7px;border:1px solid #cbd5e1\">" + ReceiptDate(r.createdAt) +
            "</td><td style=\"padding:7px;border:1px solid #cbd5e1\"><div>" + Esc(r.paymentMode) + "</div>" +
            ReferenceLine(r.txRef) + "</td>" + FundCells(r.funds, money, false) +
            "<td style=\"padding:7px;border:1px solid #cbd5e1;text-align:right;font-family:monospace;font-weight:800;"
            "white-space:nowrap\">" + Amount(r.totalKes) + "</td></tr>";
  }
  // One less than the register's 10, because a statement about a single member has no giver
  // column.
  if (ctx.values.receipts.empty()) html += EmptyRow(9, "No giving receipts recorded for this member yet.");
  const char* sum = "<td style=\"padding:8px 7px;border:1px solid #94a3b8;text-align:right;font-family:monospace;"
                    "white-space:nowrap\">";
  // The figure and the words are both made from total, so they state the same amount. The fragment
  // ends by closing the table's wrapper before the box with the words, which keeps that box
  // outside the scrolling area on narrow screens.
  html += fmt::format(
      "<tr style=\"background:#f1f5f9;font-weight:900\"><td colspan=\"3\" style=\"padding:8px 7px;border:1px solid "
      "#94a3b8\">TOTAL MEMBER CONTRIBUTIONS</td>{}<td style=\"padding:8px 7px;border:1px "
      "solid #94a3b8;text-align:right;font-family:monospace;color:{};white-space:nowrap\">{}</td></tr></tbody>"
      "</table></div><div style=\"padding:9px 14px;background:#fefce8;border-left:4px solid #d97706;font-size:12px\">"
      "<b>Total in Words:</b> <i>{}</i></div>",
      FundCells(sums, sum, false), ctx.brand, Amount(total),
      Esc(AmountInWords(total)));
  return html;
}

// The order is fixed, since the header opens the paper and the sign-off closes it. The body is
// inserted as it is, so it must be escaped already and must close every tag it opens; one stray
// closing div would end the paper early. The deposit slip uses this frame too, and so needs just a
// heading and a body.
std::string FramedDocument(const ChurchSettings& settings, const DocumentHeading& heading, const std::string& body) {
  std::string brand = BrandColor(settings);
  return FrameHeader(settings, brand, heading.documentNo, heading.periodLine) + TitleBar(brand, heading.title) + body +
         SignOff(settings);
}

std::string ReportHtml(const ReportValues& values) {
  const ChurchSettings& settings = values.settings;
  // The context holds references to values and to parts of it, not copies, so it is valid only
  // while values lives. The bodies run before this function returns, which keeps that true.
  ReportContext ctx{values, settings, values.figures, BrandColor(settings)};
  KindInfo info = DescribeKind(values);
  // The heading takes the number first and the title second, while KindInfo holds them the other
  // way round. Both are strings, so exchanging them would compile, and the title would then be
  // escaped and the number would not.
  return FramedDocument(settings, {info.documentNo, info.title, PeriodLine(values)}, info.body(ctx));
}

}  // namespace orvela::receipt
