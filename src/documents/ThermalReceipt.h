// The official receipt as text for 80 mm thermal printers, and the line builders it is made of.
// Widths count characters (UTF-8 code points), so names with accents keep the columns straight;
// no line ever passes 42 columns, or the printer would break it.
#pragma once
#include <string>
#include <vector>

#include "ledger/ChurchSettings.h"
#include "ledger/ReceiptRecord.h"

namespace orvela::receipt {

inline constexpr int kThermalWidth = 42;

// The printout: lines of at most 42 characters, each ending in CR LF.
std::string ThermalReceiptText(const ReceiptRecord& rec, const ChurchSettings& settings);

// ---- Line builders (lines carry no line end) ----

// Cut to width, or padded with blanks on the right; empty for width <= 0.
std::string PadText(const std::string& text, int width);
// Word wrap to 42 columns; lines after the first start with indent blanks. Words longer than
// a line are cut into pieces that fill whole lines. Blank text gives no lines.
std::vector<std::string> WrapText(const std::string& text, int indent);
// Wrapped and centred lines.
std::vector<std::string> CentreText(const std::string& text);
// "Label            : value", the value wrapped in the 23 columns after the colon.
std::vector<std::string> LabelValue(const std::string& label, const std::string& value);
// "  Label .... 1,234.00" with the amount ending in column 42; long labels wrap above it.
std::vector<std::string> AmountLine(const std::string& label, double amount);

}  // namespace orvela::receipt
