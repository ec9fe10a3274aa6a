// The files the export request writes into the exports folder: the chosen report as a printable
// A4 page and the whole receipts register as CSV. The texts are built here from values; each file
// is written whole through the platform's atomic replace, so a failure never leaves half a file.
#pragma once
#include <string>

#include "ledger/ReportValues.h"

namespace orvela::receipt {

// The stand-alone printable A4 page around a report fragment (ReportHtml), lines ending CR LF.
std::string ReportPageHtml(const std::string& reportHtml);
// Every receipt as CSV with a header of the fund labels, in the order given, lines ending CR LF.
std::string RegisterCsv(const RegisterExport& values);

// Write the page or the CSV to path, creating missing folders; return true. Throw on file errors.
bool ExportReportHtml(const std::string& reportHtml, const std::string& path);
bool ExportRegisterCsv(const RegisterExport& values, const std::string& path);

// "exports/official_report_<kind>.html" with every character of kind other than an ASCII
// letter, digit, "-" or "_" turned into "_", so the file stays inside the exports folder.
std::string ExportReportFileName(const std::string& kind);
// "exports/church_giving_register.csv".
std::string ExportRegisterFileName();

}  // namespace orvela::receipt
