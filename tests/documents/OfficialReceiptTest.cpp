/*
 * Checks the HTML of the official receipt by building the expected markup from string pieces and
 * comparing it with what OfficialReceiptHtml returns for fixture data. One test compares the whole
 * fragment; the others search for the parts that depend on a special case, such as a cash gift,
 * zero funds or markup inside stored text. Row and Parties write the blocks that several tests
 * expect, so a change of style there is followed in one place. Each test works on its own copies
 * of the fixtures and needs no other test to run first.
 */
#include <gtest/gtest.h>

#include "documents/DocumentFixtures.h"
#include "documents/OfficialReceipt.h"
#include "documents/ReceiptGraphics.h"

namespace orvela {
namespace {

namespace F = receipt;

// The fixed markup around the three cells of a fund row: number, label, amount. Each later piece
// first closes the cell before it, so they fit together in this order only.
const char* kRowStart = "<tr><td style=\"padding:8px 10px;border:1px solid #cbd5e1;width:38px;text-align:center;color:#64748b\">";
const char* kRowLabel = "</td><td style=\"padding:8px 10px;border:1px solid #cbd5e1;font-weight:700;color:#0f172a\">";
const char* kRowAmount =
    "</td><td style=\"padding:8px 10px;border:1px solid #cbd5e1;text-align:right;font-family:monospace;font-size:13.5px;"
    "font-weight:700;color:#0f172a;white-space:nowrap\">";

// n is the row's place among the printed funds, not the fund's own number: Harambee is the third
// fund but gets row 2 in the member receipt, because no offering was given. The amount comes ready
// formatted.
std::string Row(const std::string& n, const std::string& label, const std::string& amount) {
  return kRowStart + n + kRowLabel + label + kRowAmount + amount + "</td></tr>";
}

// Arguments go into the markup as they are, so text with special characters must be passed already
// escaped. group is the church's word for a group, such as Jumuiya, and dname is the name of the
// giver's own group.
std::string Parties(const std::string& giver, const std::string& code, const std::string& group,
                    const std::string& dname, const std::string& method, const std::string& confirmation) {
  return "<div style=\"display:grid;grid-template-columns:1fr 1fr;gap:12px;margin:16px 0;padding:12px 16px;"
         "background:#f8fafc;border:1px solid #e2e8f0;border-radius:8px;font-family:sans-serif;font-size:12.5px\">"
         "<div><div style=\"color:#64748b;font-size:10.5px;font-weight:700;text-transform:uppercase\">Received With "
         "Thanks From</div><div style=\"font-size:14px;font-weight:800;color:#0f172a;margin-top:2px\">" + giver +
         " <span style=\"color:#64748b;font-weight:600\">(" + code + ")</span></div><div style=\"color:#334155;"
         "margin-top:3px\"><b>" + group + ":</b> " + dname + "</div></div><div><div style=\"color:#64748b;"
         "font-size:10.5px;font-weight:700;text-transform:uppercase\">Payment Details</div><div style=\"color:#0f172a;"
         "font-weight:700;margin-top:2px\">Method: " + method + "</div><div style=\"color:#334155;margin-top:3px\">"
         "<b>Confirmation Code:</b> " + confirmation + "</div></div></div>";
}

// The whole fragment for a member's receipt, piece by piece as the document is laid out; the
// three graphics have tests of their own and are taken from their builders.
TEST(OfficialReceipt, MemberReceiptFragment) {
  ChurchSettings s = test::ParishSettings();
  ReceiptRecord r = test::MemberReceipt();
  // The header shows createdAt cut to the minute, 2026-03-08 10:15, while SealSvg is handed the
  // value with its seconds.
  std::string expected =
      "<div class=\"jr-paper\" style=\"background:#ffffff;color:#0f172a;padding:28px 32px;border-radius:12px;"
      "border:1px solid #cbd5e1;font-family:Georgia,serif;max-width:760px;margin:0 auto;box-shadow:0 12px 32px "
      "rgba(15,23,42,0.10)\"><div style=\"display:flex;align-items:center;justify-content:space-between;gap:16px;"
      "padding-bottom:14px;border-bottom:3px double #7c2d12\">"
      "<div style=\"display:flex;align-items:center;gap:14px\">" + F::LogoHtml(s, 64) + "<div>"
      "<div style=\"font-family:sans-serif;font-size:18px;font-weight:900;letter-spacing:0.03em;color:#7c2d12;"
      "text-transform:uppercase\">St. Paul's Parish</div>"
      "<div style=\"font-style:italic;font-size:12px;color:#475569;margin-top:2px\">Faith &amp; Works</div>"
      "<div style=\"font-family:sans-serif;font-size:11px;color:#64748b;margin-top:3px\">P.O. Box 12, Nyeri  &middot;  "
      "0722 000 111 | info@stpaul.org</div></div></div>"
      "<div style=\"text-align:right;font-family:sans-serif;border:1.5px solid #7c2d12;border-radius:8px;padding:8px 12px;"
      "background:#f8fafc\"><div style=\"font-size:10px;font-weight:800;letter-spacing:0.08em;color:#7c2d12\">OFFICIAL "
      "RECEIPT</div><div style=\"font-size:15px;font-weight:900;color:#0f172a;margin-top:2px\">RCT-2026-0007</div>"
      "<div style=\"font-size:10.5px;color:#475569;margin-top:2px\">2026-03-08 10:15</div></div></div>" +
      Parties("Mary Wanjiru Kamau", "M-0003", "Jumuiya", "St. Anne", "M-Pesa", "QJK12AB34C") +
      "<div class=\"jr-table-wrap\" style=\"width:100%;max-width:100%;overflow-x:auto\"><table style=\"width:100%;"
      "border-collapse:collapse;font-family:sans-serif;font-size:12.5px;margin:12px 0\"><thead><tr style=\"background:"
      "#7c2d12;color:#ffffff\"><th style=\"padding:8px 10px;text-align:center;width:38px;color:#ffffff\">#</th>"
      "<th style=\"padding:8px 10px;text-align:left;color:#ffffff\">Giving Purpose / Fund</th><th style=\"padding:8px "
      "10px;text-align:right;width:160px;color:#ffffff;white-space:nowrap\">Amount (KES)</th></tr></thead>"
      "<tbody style=\"border:1px solid #cbd5e1\">" +
      Row("1", "Zaka (Tithe)", "1,000.00") + Row("2", "Parish Development / Harambee", "150,000.00") +
      Row("3", "Shukrani", "200.00") +
      "</tbody><tfoot><tr style=\"background:#f1f5f9;border:1.5px solid #94a3b8\"><td colspan=\"2\" style=\"padding:10px;"
      "font-weight:900;font-size:13px;color:#0f172a\">TOTAL AMOUNT RECEIVED</td><td style=\"padding:10px;"
      "text-align:right;font-family:monospace;font-size:15px;font-weight:900;color:#7c2d12;white-space:nowrap\">"
      "KES 151,200.00</td></tr></tfoot></table></div>"
      "<div style=\"padding:9px 14px;background:#fefce8;border-left:4px solid #d97706;font-family:sans-serif;"
      "font-size:12px;margin:12px 0\"><b>Amount in Words:</b> <i>Kenya Shillings One Hundred Fifty-One Thousand Two "
      "Hundred Only</i><div style=\"margin-top:4px;color:#475569\"><b>Service / Note:</b> Sunday 2nd service</div></div>"
      "<div style=\"display:flex;align-items:flex-end;justify-content:space-between;gap:16px;margin-top:18px;"
      "padding-top:12px;border-top:1px dashed #cbd5e1;font-family:sans-serif\"><div>" + F::BarcodeSvg("RCT-2026-0007") +
      "<div style=\"font-size:10px;color:#64748b;margin-top:4px;max-width:290px\">Thank you for your faithful giving. "
      "May the Lord bless the work of your hands.</div></div><div>" + F::SealSvg(s, "2026-03-08 10:15:42") +
      "</div><div style=\"text-align:center;min-width:175px\"><div style=\"border-bottom:1.5px solid #334155;"
      "height:36px;margin-bottom:6px\"></div><div style=\"font-size:11.5px;font-weight:800;color:#0f172a\">Parish "
      "Treasurer</div><div style=\"font-size:10px;color:#64748b\">Authorized Signatory</div></div></div></div>";
  // The match is exact, so a moved space or a reordered style fails here even where a browser
  // would draw the same page.
  EXPECT_EQ(F::OfficialReceiptHtml(r, s), expected);
}

TEST(OfficialReceipt, VisitorCashReceiptShowsVisitorAndCashEnvelope) {
  std::string html = F::OfficialReceiptHtml(test::VisitorCashReceipt(), test::ParishSettings());
  // The method prints the mode as stored, but the confirmation code has a slash. The two texts
  // differ and must not be merged.
  EXPECT_NE(html.find(Parties("John Otieno", "VISITOR", "Jumuiya", "Visitor", "Cash Envelope", "Cash / Envelope")),
            std::string::npos);
  // Both tbody tags are part of the search, which proves that welfare is the sole row and is
  // numbered 1, although Caritas is the fourth label.
  EXPECT_NE(html.find("<tbody style=\"border:1px solid #cbd5e1\">" + Row("1", "Caritas", "500.00") + "</tbody>"),
            std::string::npos);
  EXPECT_NE(html.find("<i>Kenya Shillings Five Hundred Only</i></div>"), std::string::npos);  // no note box
  EXPECT_EQ(html.find("Service / Note"), std::string::npos);
}

TEST(OfficialReceipt, AllZeroFundsLeaveAnEmptyBodyButKeepTheStoredTotal) {
  ReceiptRecord r = test::VisitorCashReceipt();
  // Welfare is the one fund the visitor's receipt sets. Clearing it leaves no amount to print, and
  // the builder must write no row for a zero fund.
  r.funds.welfare = 0;
  // 75 cannot be the sum of zero funds, so finding it below proves that the footer prints totalKes
  // and does not add up the rows.
  r.totalKes = 75;
  std::string html = F::OfficialReceiptHtml(r, test::ParishSettings());
  EXPECT_NE(html.find("<tbody style=\"border:1px solid #cbd5e1\"></tbody>"), std::string::npos);
  EXPECT_NE(html.find(">KES 75.00</td>"), std::string::npos);
}

// Every text that comes from the database or the settings is escaped exactly once.
TEST(OfficialReceipt, DatabaseAndSettingsTextsRenderAsText) {
  // Holds the four characters that need replacing: both angle brackets, the ampersand and the
  // double quote. shown is the same text after a single pass.
  const std::string evil = "<script>alert(1)</script> & \"Co\"";
  const std::string shown = "&lt;script&gt;alert(1)&lt;/script&gt; &amp; &quot;Co&quot;";
  ChurchSettings s = test::ParishSettings();
  // Pointers let one loop overwrite the fields in place. sign1Title and sign2Title are left out,
  // as the receipt carries the treasurer's signature alone.
  for (std::string* field : {&s.churchName, &s.motto, &s.addressLine, &s.phoneEmail, &s.givingNote,
                             &s.brandColor, &s.groupSingular, &s.fund1Label, &s.fund2Label, &s.fund3Label,
                             &s.fund4Label, &s.fund5Label, &s.sign3Title, &s.logoDataUri})
    *field = evil;
  ReceiptRecord r = test::MemberReceipt();
  // The member receipt has no offering or welfare. A gift of 1 in each brings out those two rows,
  // so all five fund labels are printed.
  r.funds.offering = r.funds.welfare = 1;
  for (std::string* field : {&r.receiptNo, &r.memberCode, &r.giverName, &r.groupName, &r.paymentMode, &r.txRef, &r.notes,
                             &r.createdAt})
    *field = evil;
  std::string html = F::OfficialReceiptHtml(r, s);
  EXPECT_EQ(html.find("<script"), std::string::npos);
  // A second pass would turn the ampersand of &lt; into &amp; and give &amp;lt;. These three
  // searches look for that trace.
  EXPECT_EQ(html.find("&amp;lt;"), std::string::npos);
  EXPECT_EQ(html.find("&amp;amp;"), std::string::npos);
  EXPECT_EQ(html.find("&amp;quot;"), std::string::npos);
  // The absence of a raw tag is not enough, since dropped text would pass too. This search and the
  // next show that the escaped text stands in its place.
  EXPECT_NE(html.find("<div style=\"font-size:14px;font-weight:800;color:#0f172a;margin-top:2px\">" + shown +
                      " <span style=\"color:#64748b;font-weight:600\">(" + shown + ")</span>"),
            std::string::npos);
  EXPECT_NE(html.find("<b>Service / Note:</b> " + shown + "</div>"), std::string::npos);
  // The brand colour is no text: anything but a colour gives the default one.
  EXPECT_NE(html.find("border-bottom:3px double #1e3a8a\">"), std::string::npos);
  // The logo value sits inside a quoted attribute, so its own quotes must arrive as &quot; or the
  // attribute would end early.
  EXPECT_NE(html.find("<img src=\"" + shown + "\""), std::string::npos);
}

}  // namespace
}  // namespace orvela
