// Any text (broken UTF-8 included) through the 80 mm line builders: no line may pass 42 columns,
// or the printer breaks it and the receipt no longer lines up.
#include <cmath>

#include "FuzzInput.h"
#include "base/Codec.h"
#include "documents/ThermalReceipt.h"
#include "base/Text.h"

namespace {

namespace thermal = orvela::receipt;

void RequireFits(const std::vector<std::string>& lines, const char* builder) {
  for (const std::string& line : lines)
    orvela::fuzz::Require(orvela::Utf8Length(line) <= thermal::kThermalWidth, builder, line);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  orvela::fuzz::FuzzInput in(data, size);
  int indent = in.Byte() % 30;
  int width = in.Byte() % 60;
  double amount = in.Double();
  std::string label = in.Text();
  std::string text = in.Rest();
  std::string padded = thermal::PadText(text, width);
  orvela::fuzz::Require(orvela::Utf8Length(padded) == static_cast<size_t>(width), "PadText gives the width asked",
                        padded);
  RequireFits(thermal::WrapText(text, indent), "WrapText");
  RequireFits(thermal::CentreText(text), "CentreText");
  RequireFits(thermal::LabelValue(label, text), "LabelValue");
  // An amount whose digits alone pass 42 columns cannot fit; below a million million million
  // shillings it always must.
  std::vector<std::string> amountLines = thermal::AmountLine(label, amount);
  if (std::fabs(amount) < 1e18) RequireFits(amountLines, "AmountLine");
  orvela::EscapeHtml(text);
  return 0;
}
