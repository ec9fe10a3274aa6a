// TReceiptFormatter: every printable document the finance office produces, built as text.
//
// The official receipt as an A4 HTML fragment and as 42-column thermal text; the five report
// documents (register, pledges, member statement, certificate, financial summary) as A4 HTML
// fragments; the printable report page and the register CSV written to files; and the graphics
// those documents carry (logo or crest, treasury seal, bar strip). All members are static and
// hold no state. Every database or settings text placed into HTML goes through EscapeHtml once;
// money is written with FormatKes/FormatAmount, never through the process locale.
#pragma once
#include <string>
#include <vector>

#include "base/Codec.h"
#include "ledger/ChurchSettings.h"
#include "ledger/ReceiptRecord.h"

namespace orvela {

class OrvelaDB;

class TReceiptFormatter {
 public:
  // ---- Escaping and graphics ----

  // The trimmed brand_color, or "#1e3a8a" when blank, escaped for markup.
  static std::string BrandColor(const ChurchSettings& settings);
  // An <img> of the stored logo (size x size pixels), or the generated shield crest when no logo.
  static std::string LogoHtml(const ChurchSettings& settings, int size);
  // The round treasury seal: church name along the rim, "TREASURY * " and the first ten
  // characters of date along the bottom.
  static std::string SealSvg(const ChurchSettings& settings, const std::string& date);
  // A decorative bar strip, two bars per byte of text.
  static std::string BarcodeSvg(const std::string& text);

  // ---- Official receipt ----

  // The A4 receipt: one <div class="jr-paper">, styled inline.
  static std::string OfficialReceiptHtml(const ReceiptRecord& rec, const ChurchSettings& settings);
  // The 80 mm printout: lines of at most 42 characters, each ending in CR LF.
  static std::string ThermalReceiptText(const ReceiptRecord& rec, const ChurchSettings& settings);

  // ---- Thermal line builders (widths in characters; lines carry no line end) ----

  static constexpr int kThermalWidth = 42;
  // Cut to width, or padded with blanks on the right; empty for width <= 0.
  static std::string PadText(const std::string& text, int width);
  // Word wrap to 42 columns; lines after the first start with indent blanks. Words longer than
  // a line are cut into pieces that fill whole lines. Blank text gives no lines.
  static std::vector<std::string> WrapText(const std::string& text, int indent);
  // Wrapped and centred lines.
  static std::vector<std::string> CentreText(const std::string& text);
  // "Label            : value", the value wrapped in the 23 columns after the colon.
  static std::vector<std::string> LabelValue(const std::string& label, const std::string& value);
  // "  Label .... 1,234.00" with the amount ending in column 42; long labels wrap above it.
  static std::vector<std::string> AmountLine(const std::string& label, double amount);

  // ---- Report documents ----

  // The report of kind "register", "pledges", "member", "certificate" or anything else (the
  // financial summary) as one <div class="jr-paper">. memberId below 1 means member 1. Reads the
  // settings, the dashboard figures and the kind's rows; writes nothing. Query failures throw.
  static std::string ReportHtml(OrvelaDB& db, const std::string& kind, int memberId);

  // ---- Exports (each writes its file whole, creating missing folders; returns true) ----

  // A stand-alone printable A4 page around ReportHtml(db, kind, memberId). Throws on file errors.
  static bool ExportReportHtml(OrvelaDB& db, const std::string& kind, const std::string& path, int memberId);
  // All receipts, newest first, as CSV with a header of the fund labels. Throws on file errors.
  static bool ExportRegisterCsv(OrvelaDB& db, const std::string& path);
  // "exports/official_report_<kind>.html" with every character of kind other than an ASCII
  // letter, digit, "-" or "_" turned into "_", so the file stays inside the exports folder.
  static std::string ExportReportFileName(const std::string& kind);
  // "exports/church_giving_register.csv".
  static std::string ExportRegisterFileName();
};

}  // namespace orvela
