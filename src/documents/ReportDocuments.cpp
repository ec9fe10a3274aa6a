// The report documents: dispatch by kind, the common A4 frame (header, document number, title
// bar, sign-off grid with seal) and the bodies of the receipts register, the pledges statement
// and the member giving statement.
#include <fmt/format.h>

#include "base/MoneyText.h"
#include "documents/ReceiptFormatter.h"
#include "documents/ReportBodies.h"
#include "base/Text.h"
#include "ledger/OrvelaDB.h"

namespace orvela {
namespace {

using F = TReceiptFormatter;

std::string Esc(const std::string& text) { return EscapeHtml(text); }
std::string Amount(double value) { return FormatAmount(value); }
std::string ReceiptDate(const std::string& createdAt) { return Esc(Utf8Prefix(createdAt, 16)); }

struct KindInfo {
  std::string title;
  std::string documentNo;
  std::string (*body)(const ReportContext&);
};

KindInfo DescribeKind(const std::string& kind, const ChurchSettings& s, int memberId) {
  std::string today = NowLocal("%Y%m%d");
  std::string year = NowLocal("%Y");
  if (kind == "register") return {"OFFICIAL RECEIPTS AUDIT REGISTER", "REG-" + today, RegisterBody};
  if (kind == "pledges")
    return {Esc(AsciiUpper(s.project_term)) + " PLEDGES & BALANCES STATEMENT", "PLG-" + today, PledgesBody};
  if (kind == "member")
    return {"INDIVIDUAL MEMBER GIVING STATEMENT", fmt::format("STM-{:04d}-{}", memberId, year), MemberStatementBody};
  if (kind == "certificate")
    return {"ANNUAL MEMBER GIVING & TITHE CERTIFICATE", fmt::format("CRT-{:04d}-{}", memberId, year), CertificateBody};
  return {"FINANCIAL SUMMARY & LEADERSHIP SIGN-OFF REPORT", "FIN-" + today, FinancialSummaryBody};
}

std::string FrameHeader(const ChurchSettings& s, const std::string& brand, const std::string& documentNo) {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return "<div class=\"jr-paper\" style=\"background:#ffffff;color:#0f172a;padding:36px 42px;border-radius:12px;"
         "border:1px solid #cbd5e1;font-family:sans-serif;width:100%;max-width:940px;box-sizing:border-box;"
         "overflow:hidden;margin:0 auto;box-shadow:0 14px 36px rgba(15,23,42,0.10)\">"
         "<div style=\"display:flex;flex-wrap:wrap;align-items:center;justify-content:space-between;gap:16px;"
         "padding-bottom:16px;border-bottom:3px double " + brand + "\">"
         "<div style=\"display:flex;align-items:center;gap:16px;min-width:0\">" + F::LogoHtml(s, 68) +
         "<div style=\"min-width:0\">"
         "<div style=\"font-size:20px;font-weight:900;letter-spacing:0.03em;color:" + brand +
         ";text-transform:uppercase\">" + Esc(s.church_name) + "</div>"
         "<div style=\"font-family:Georgia,serif;font-style:italic;font-size:12.5px;color:#475569;margin-top:2px\">" +
         Esc(s.motto) + "</div>"
         "<div style=\"font-size:11.5px;color:#64748b;margin-top:4px\">" + Esc(s.address_line) +
         " &nbsp;&middot;&nbsp; " + Esc(s.phone_email) + "</div></div></div>"
         "<div style=\"text-align:right;background:#f8fafc;border:1px solid #cbd5e1;border-radius:8px;padding:8px 14px;"
         "flex-shrink:0\">"
         "<div style=\"font-size:10px;font-weight:800;color:#64748b\">DOCUMENT NO</div>"
         "<div style=\"font-size:13px;font-weight:900;color:#0f172a\">" + Esc(documentNo) + "</div>"
         "<div style=\"font-size:10.5px;color:#475569;margin-top:2px\">" + ReportDateTime(local) + "</div></div></div>";
}

std::string TitleBar(const std::string& brand, const std::string& title) {
  return "<div style=\"background:#f1f5f9;border-left:5px solid " + brand +
         ";padding:10px 14px;margin:16px 0;font-size:14px;font-weight:900;letter-spacing:0.04em;color:#0f172a\">" +
         title + "</div>";
}

std::string Signer(const std::string& title, const char* role) {
  return "<div style=\"text-align:center\"><div style=\"border-bottom:1.5px solid #334155;height:40px;"
         "margin-bottom:6px\"></div><div style=\"font-size:12px;font-weight:800\">" + Esc(title) + "</div>"
         "<div style=\"font-size:10.5px;color:#64748b\">" + role + " &middot; Date: ________</div></div>";
}

// The treasurer prepares, the second title verifies, the minister approves.
std::string SignOff(const ChurchSettings& s) {
  return "<div style=\"display:grid;grid-template-columns:repeat(3,minmax(0,1fr)) auto;gap:18px;align-items:end;"
         "margin-top:34px;padding-top:18px;border-top:1.5px solid #cbd5e1\">" +
         Signer(s.sign3_title, "Prepared By") + Signer(s.sign2_title, "Verified By") +
         Signer(s.sign1_title, "Approved By") + "<div>" + F::SealSvg(s, NowLocal("%Y-%m-%d")) + "</div></div></div>";
}

std::string TableOpen(const char* tableStyle, const std::string& brand) {
  return fmt::format(
      "<div class=\"jr-table-wrap\" style=\"width:100%;max-width:100%;overflow-x:auto\"><table style=\"{}\">"
      "<thead><tr style=\"background:{};color:#ffffff\">",
      tableStyle, brand);
}

std::string EmptyRow(int columns, const char* text) {
  return fmt::format(
      "<tr><td colspan=\"{}\" style=\"padding:14px;border:1px solid #cbd5e1;text-align:center;color:#64748b;"
      "font-style:italic\">{}</td></tr>",
      columns, text);
}

std::string ActiveCampaignTitle(OrvelaDB& db) {
  auto q = db.OpenQuery("SELECT id, title FROM campaigns WHERE active = 1 ORDER BY id DESC LIMIT 1;");
  return q->Eof() ? "None" : q->Text("title");
}

}  // namespace

std::string ReportDateTime(const std::tm& when) {
  static const char* const kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  int month = when.tm_mon >= 0 && when.tm_mon < 12 ? when.tm_mon : 0;
  return fmt::format("{:02d} {} {:04d} {:02d}:{:02d}", when.tm_mday, kMonths[month], when.tm_year + 1900,
                     when.tm_hour, when.tm_min);
}

std::string ReferenceLine(const std::string& txRef) {
  if (IsBlank(txRef)) return "";
  return "<div style=\"font-size:10px;color:#475569;font-family:monospace\">" + Esc(txRef) + "</div>";
}

MemberIdentity LoadMemberIdentity(OrvelaDB& db, int memberId) {
  MemberIdentity who;
  auto q = db.OpenQuery(
      "SELECT m.member_code, m.full_name, m.phone_norm, d.name AS dname FROM members m "
      "JOIN districts d ON d.id=m.district_id WHERE m.id=:id;",
      {{":id", static_cast<int64_t>(memberId)}});
  if (!q->Eof()) {
    who.name = q->Text("full_name");
    who.code = q->Text("member_code");
    who.phone = q->Text("phone_norm");
    who.district = q->Text("dname");
  }
  return who;
}

std::string RegisterBody(const ReportContext& ctx) {
  const ChurchSettings& s = ctx.settings;
  std::string html = TableOpen("width:100%;border-collapse:collapse;font-size:11px;margin:14px 0", ctx.brand) +
                     "<th style=\"padding:7px 6px;text-align:left;color:#ffffff;white-space:nowrap\">Receipt #</th>"
                     "<th style=\"padding:7px 6px;text-align:left;color:#ffffff\">Date</th>"
                     "<th style=\"padding:7px 6px;text-align:left;color:#ffffff\">Member / Giver</th>"
                     "<th style=\"padding:7px 6px;text-align:left;color:#ffffff\">Method / Ref</th>";
  for (const std::string* label : {&s.fund1_label, &s.fund2_label, &s.fund3_label})
    html += "<th style=\"padding:7px 6px;text-align:right;color:#ffffff\">" + Esc(*label) + "</th>";
  html += "<th style=\"padding:7px 6px;text-align:right;color:#ffffff;white-space:nowrap\">Total (KES)</th></tr></thead>"
          "<tbody>";
  auto q = ctx.db.OpenQuery("SELECT * FROM receipts ORDER BY id ASC;");
  bool any = false;
  for (; !q->Eof(); q->Next()) {
    any = true;
    const char* cell = "<td style=\"padding:6px;border:1px solid #cbd5e1;text-align:right;font-family:monospace;"
                       "white-space:nowrap\">";
    html += "<tr><td style=\"padding:6px;border:1px solid #cbd5e1;font-weight:700;white-space:nowrap\">" +
            Esc(q->Text("receipt_no")) + "</td><td style=\"padding:6px;border:1px solid #cbd5e1\">" +
            ReceiptDate(q->Text("created_at")) + "</td><td style=\"padding:6px;border:1px solid #cbd5e1\">" +
            Esc(q->Text("giver_name")) + "</td><td style=\"padding:6px;border:1px solid #cbd5e1\"><div>" +
            Esc(q->Text("payment_mode")) + "</div>" + ReferenceLine(q->Text("tx_ref")) + "</td>" + cell +
            Amount(q->Double("tithe_kes")) + "</td>" + cell + Amount(q->Double("offering_kes")) + "</td>" + cell +
            Amount(q->Double("harambee_kes")) + "</td>" +
            "<td style=\"padding:6px;border:1px solid #cbd5e1;text-align:right;font-family:monospace;font-weight:800;"
            "white-space:nowrap\">" + Amount(q->Double("total_kes")) + "</td></tr>";
  }
  if (!any) html += EmptyRow(8, "No official receipts recorded yet.");
  const DashboardFigures& f = ctx.figures;
  const char* total = "<td style=\"padding:8px 6px;border:1px solid #94a3b8;text-align:right;font-family:monospace;"
                      "white-space:nowrap\">";
  html += fmt::format(
      "<tr style=\"background:#f1f5f9;font-weight:900\"><td colspan=\"4\" style=\"padding:8px 6px;border:1px solid "
      "#94a3b8\">GRAND TOTAL ({} Official Receipts)</td>{}{}</td>{}{}</td>{}{}</td>"
      "<td style=\"padding:8px 6px;border:1px solid #94a3b8;text-align:right;font-family:monospace;color:{};"
      "white-space:nowrap\">{}</td></tr></tbody></table></div>",
      f.receiptCount, total, Amount(f.tithe), total, Amount(f.offering), total, Amount(f.harambee), ctx.brand,
      Amount(f.total));
  return html;
}

std::string PledgesBody(const ReportContext& ctx) {
  std::string html =
      "<div style=\"padding:12px 16px;background:#f8fafc;border:1px solid #cbd5e1;border-radius:8px;margin:14px 0\">"
      "<b>Project / Campaign:</b> " + Esc(ActiveCampaignTitle(ctx.db)) + " &nbsp;&middot;&nbsp; <b>Target:</b> " +
      FormatKes(ctx.figures.projectTarget) + " &nbsp;&middot;&nbsp; <b>Total Paid:</b> " +
      FormatKes(ctx.figures.raised) + "</div>" +
      TableOpen("width:100%;border-collapse:collapse;font-size:12px;margin:12px 0", ctx.brand) +
      "<th style=\"padding:8px;text-align:left;color:#ffffff\">Member</th>"
      "<th style=\"padding:8px;text-align:left;color:#ffffff\">" + Esc(ctx.settings.group_singular) + "</th>"
      "<th style=\"padding:8px;text-align:right;color:#ffffff\">Amount Pledged</th>"
      "<th style=\"padding:8px;text-align:right;color:#ffffff\">Paid to Date</th>"
      "<th style=\"padding:8px;text-align:right;color:#ffffff\">Balance Due</th>"
      "<th style=\"padding:8px;text-align:right;color:#ffffff\">Completion</th></tr></thead><tbody>";
  auto q = ctx.db.OpenQuery(
      "SELECT m.member_code, m.full_name, d.name AS dname, p.pledged_kes, p.paid_kes FROM pledges p "
      "JOIN campaigns c ON c.id=p.campaign_id AND c.active=1 JOIN members m ON m.id=p.member_id "
      "JOIN districts d ON d.id=m.district_id ORDER BY p.paid_kes DESC;");
  bool any = false;
  for (; !q->Eof(); q->Next()) {
    any = true;
    double pledged = q->Double("pledged_kes");
    double paid = q->Double("paid_kes");
    double completion = pledged > 0 ? paid / pledged * 100 : 0;
    const char* money = "<td style=\"padding:8px;border:1px solid #cbd5e1;text-align:right;font-family:monospace;"
                        "white-space:nowrap\">";
    html += fmt::format(
        "<tr><td style=\"padding:8px;border:1px solid #cbd5e1;font-weight:700\">{} ({})</td>"
        "<td style=\"padding:8px;border:1px solid #cbd5e1\">{}</td>{}{}</td>{}{}</td>{}{}</td>"
        "<td style=\"padding:8px;border:1px solid #cbd5e1;text-align:right;font-weight:800;white-space:nowrap\">"
        "{:.1f}%</td></tr>",
        Esc(q->Text("full_name")), Esc(q->Text("member_code")), Esc(q->Text("dname")), money, Amount(pledged), money,
        Amount(paid), money, Amount(pledged - paid), completion);
  }
  if (!any) html += EmptyRow(6, "No member pledges recorded for this project yet.");
  return html + "</tbody></table></div>";
}

std::string MemberStatementBody(const ReportContext& ctx) {
  const ChurchSettings& s = ctx.settings;
  MemberIdentity who = LoadMemberIdentity(ctx.db, ctx.memberId);
  std::string html =
      "<div style=\"padding:14px 16px;background:#f8fafc;border:1px solid #cbd5e1;border-radius:8px;margin:14px 0;"
      "display:flex;flex-wrap:wrap;gap:12px;justify-content:space-between\"><div><div style=\"font-size:10.5px;"
      "color:#64748b;font-weight:800;text-transform:uppercase\">Prepared For</div><div style=\"font-size:15px;"
      "font-weight:900;color:#0f172a;margin-top:2px\">" + Esc(who.name) + " (" + Esc(who.code) + ")</div>"
      "<div style=\"font-size:12px;color:#334155;margin-top:2px\"><b>" + Esc(s.group_singular) + ":</b> " +
      Esc(who.district) + " &nbsp;&middot;&nbsp; <b>Phone:</b> +" + Esc(who.phone) + "</div></div>"
      "<div style=\"max-width:300px;font-size:11.5px;color:#475569;font-style:italic\">" + Esc(s.giving_note) +
      "</div></div>" +
      TableOpen("width:100%;border-collapse:collapse;font-size:11.5px;margin:12px 0", ctx.brand) +
      "<th style=\"padding:7px;text-align:left;color:#ffffff;white-space:nowrap\">Receipt No</th>"
      "<th style=\"padding:7px;text-align:left;color:#ffffff\">Date</th>"
      "<th style=\"padding:7px;text-align:left;color:#ffffff\">Payment / Ref</th>";
  for (const std::string* label : {&s.fund1_label, &s.fund2_label, &s.fund3_label})
    html += "<th style=\"padding:7px;text-align:right;color:#ffffff\">" + Esc(*label) + "</th>";
  html += "<th style=\"padding:7px;text-align:right;color:#ffffff;white-space:nowrap\">Total (KES)</th></tr></thead>"
          "<tbody>";

  auto q = ctx.db.OpenQuery("SELECT * FROM receipts WHERE member_id=:id ORDER BY id ASC;",
                            {{":id", static_cast<int64_t>(ctx.memberId)}});
  double tithe = 0, offering = 0, harambee = 0, total = 0;
  bool any = false;
  const char* money = "<td style=\"padding:7px;border:1px solid #cbd5e1;text-align:right;font-family:monospace;"
                      "white-space:nowrap\">";
  for (; !q->Eof(); q->Next()) {
    any = true;
    tithe += q->Double("tithe_kes");
    offering += q->Double("offering_kes");
    harambee += q->Double("harambee_kes");
    total += q->Double("total_kes");
    html += "<tr><td style=\"padding:7px;border:1px solid #cbd5e1;font-weight:700;white-space:nowrap\">" +
            Esc(q->Text("receipt_no")) + "</td><td style=\"padding:7px;border:1px solid #cbd5e1\">" +
            ReceiptDate(q->Text("created_at")) + "</td><td style=\"padding:7px;border:1px solid #cbd5e1\"><div>" +
            Esc(q->Text("payment_mode")) + "</div>" + ReferenceLine(q->Text("tx_ref")) + "</td>" + money +
            Amount(q->Double("tithe_kes")) + "</td>" + money + Amount(q->Double("offering_kes")) + "</td>" + money +
            Amount(q->Double("harambee_kes")) + "</td>" +
            "<td style=\"padding:7px;border:1px solid #cbd5e1;text-align:right;font-family:monospace;font-weight:800;"
            "white-space:nowrap\">" + Amount(q->Double("total_kes")) + "</td></tr>";
  }
  if (!any) html += EmptyRow(7, "No giving receipts recorded for this member yet.");
  const char* sum = "<td style=\"padding:8px 7px;border:1px solid #94a3b8;text-align:right;font-family:monospace;"
                    "white-space:nowrap\">";
  html += fmt::format(
      "<tr style=\"background:#f1f5f9;font-weight:900\"><td colspan=\"3\" style=\"padding:8px 7px;border:1px solid "
      "#94a3b8\">TOTAL MEMBER CONTRIBUTIONS</td>{}{}</td>{}{}</td>{}{}</td><td style=\"padding:8px 7px;border:1px "
      "solid #94a3b8;text-align:right;font-family:monospace;color:{};white-space:nowrap\">{}</td></tr></tbody>"
      "</table></div><div style=\"padding:9px 14px;background:#fefce8;border-left:4px solid #d97706;font-size:12px\">"
      "<b>Total in Words:</b> <i>{}</i></div>",
      sum, Amount(tithe), sum, Amount(offering), sum, Amount(harambee), ctx.brand, Amount(total),
      Esc(AmountInWords(total)));
  return html;
}

std::string TReceiptFormatter::ReportHtml(OrvelaDB& db, const std::string& kind, int memberId) {
  ChurchSettings settings = db.LoadSettings();
  DashboardFigures figures = db.LoadDashboardFigures();
  int member = memberId < 1 ? 1 : memberId;
  ReportContext ctx{db, settings, figures, BrandColor(settings), member};
  KindInfo info = DescribeKind(kind, settings, member);
  return FrameHeader(settings, ctx.brand, info.documentNo) + TitleBar(ctx.brand, info.title) + info.body(ctx) +
         SignOff(settings);
}

}  // namespace orvela
