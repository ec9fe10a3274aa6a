// The brand colour and the generated graphics the documents carry: the church's logo (or a shield
// crest when none is stored), the round treasury seal and the decorative bar strip. Every text
// placed into the markup is escaped.
#pragma once
#include <string>

#include "ledger/ChurchSettings.h"

namespace orvela::receipt {

// The trimmed brandColor, or "#1e3a8a" when blank, escaped for markup.
std::string BrandColor(const ChurchSettings& settings);
// An <img> of the stored logo (size x size pixels), or the generated shield crest when no logo.
std::string LogoHtml(const ChurchSettings& settings, int size);
// The round treasury seal: church name along the rim, "TREASURY * " and the first ten
// characters of date along the bottom.
std::string SealSvg(const ChurchSettings& settings, const std::string& date);
// A decorative bar strip, two bars per byte of text.
std::string BarcodeSvg(const std::string& text);

}  // namespace orvela::receipt
