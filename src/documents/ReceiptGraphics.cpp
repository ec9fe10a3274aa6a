/*
 * Produces the brand colour and inline graphics as markup strings for the documents to embed. The
 * seal is the involved one: each text is split into characters, a step angle is chosen from their
 * number, and every visible character becomes its own SVG text element rotated about the centre
 * (75, 75). SealSvg keeps the last rim and bottom line between calls and wraps them in rings and
 * fixed wording coloured by BrandColor. The logo and the bar strip are built afresh on each call.
 */
#include "documents/ReceiptGraphics.h"

#include <vector>

#include <fmt/format.h>

#include "base/Codec.h"
#include "base/LastResult.h"
#include "base/Text.h"

namespace orvela::receipt {
namespace {

constexpr const char* kDefaultBrand = "#1e3a8a";
// Starts with a blank because it is appended straight after the closing quote of the style
// attribute.
constexpr const char* kSvgNamespace = " xmlns=\"http://www.w3.org/2000/svg\"";

// Angles always with a point and two decimals; a rounded-away minus sign is dropped.
std::string Angle(double degrees) {
  // fmt formats without the process locale unless asked to, which matters here: SVG would read a
  // decimal comma as a separator between two numbers.
  std::string text = fmt::format("{:.2f}", degrees);
  return text == "-0.00" ? "0.00" : text;
}

// Splits UTF-8 text into its characters (code points) so a multi-byte letter stays whole.
std::vector<std::string> Characters(const std::string& text) {
  std::vector<std::string> out;
  for (char c : text) {
    // UTF-8 continuation bytes have the form 10xxxxxx, so masking with 0xC0 gives 0x80. For the
    // bytes C3 A9, C3 starts a new entry and A9 joins it. A stray continuation byte at the very
    // start has nothing to join and becomes an entry of its own.
    if ((static_cast<unsigned char>(c) & 0xC0) == 0x80 && !out.empty())
      out.back() += c;
    else
      out.emplace_back(1, c);
  }
  return out;
}

// Spread over at most `span` degrees, never wider apart than `maxStep`.
double Step(size_t count, double span, double maxStep) {
  // One character has no gap to spread over, and dividing by count - 1 would divide by zero; for
  // an empty text the unsigned subtraction would wrap around.
  if (count <= 1) return 0;
  // With a span of 196 and a limit of 7.2, 34 characters get 196/33, about 5.94 degrees, while 20
  // would get 10.3 and are held to 7.2.
  double step = span / static_cast<double>(count - 1);
  return step > maxStep ? maxStep : step;
}

std::string RimText(const ChurchSettings& settings) {
  std::string rim = AsciiUpper(Trim(settings.churchName));
  // The second trim removes a blank left at the cut. It would still take up a position and pull
  // the visible letters off centre.
  if (Utf8Length(rim) > 34) rim = Trim(Utf8Prefix(rim, 34));
  return rim;
}

std::string RimElements(const std::string& rim) {
  std::vector<std::string> chars = Characters(rim);
  size_t n = chars.size();
  double step = Step(n, 196, 7.2);
  std::string out;
  for (size_t i = 0; i < n; ++i) {
    std::string escaped = EscapeHtml(chars[i]);
    // A blank draws nothing, but its index still counts towards the angle, so the gap between
    // words remains.
    if (escaped == " ") continue;
    // Centres the text on the top of the seal: three characters at 7.2 degrees get -7.2, 0 and
    // 7.2.
    double angle = static_cast<double>(i) * step - static_cast<double>(n - 1) * step / 2;
    out += "<text x=\"75\" y=\"26.2\" text-anchor=\"middle\" transform=\"rotate(" + Angle(angle) + " 75 75)\">" +
           escaped + "</text>";
  }
  return out;
}

std::string BottomElements(const std::string& bottom) {
  std::vector<std::string> chars = Characters(bottom);
  size_t m = chars.size();
  double step = Step(m, 118, 5.8);
  std::string out;
  for (size_t i = 0; i < m; ++i) {
    if (chars[i] == " ") continue;
    // The bullet is already an entity, so it bypasses EscapeHtml, which would turn its ampersand
    // into visible text.
    std::string shown = chars[i] == "*" ? "&#8226;" : EscapeHtml(chars[i]);
    // The sign is the reverse of the rim's, because a positive, clockwise turn moves a letter at
    // the bottom to the left. "TREASURY * 2026-03-08" has 21 characters; 118/20 is 5.9, held to
    // 5.8, so they run from 58 to -58 degrees and read from left to right.
    double angle = static_cast<double>(m - 1) * step / 2 - static_cast<double>(i) * step;
    out += "<text x=\"75\" y=\"130.2\" text-anchor=\"middle\" font-size=\"7.4\" transform=\"rotate(" + Angle(angle) +
           " 75 75)\">" + shown + "</text>";
  }
  return out;
}

}  // namespace

std::string BrandColor(const ChurchSettings& settings) {
  // The fallback covers more than a blank setting: whatever IsHexColour rejects is replaced by the
  // default.
  std::string colour = Trim(settings.brandColor);
  return EscapeHtml(IsHexColour(colour) ? colour : kDefaultBrand);
}

std::string LogoHtml(const ChurchSettings& settings, int size) {
  if (!IsBlank(settings.logoDataUri)) {
    // Escaped as well: a data URI has none of the escaped characters, so it renders unchanged,
    // while a stored value with a quote cannot leave the attribute.
    return fmt::format(
        "<img src=\"{}\" alt=\"Church Logo\" style=\"width:{}px;height:{}px;object-fit:contain;border-radius:10px;"
        "display:block\">",
        EscapeHtml(settings.logoDataUri), size, size);
  }
  std::string brand = BrandColor(settings);
  return fmt::format("<svg width=\"{0}\" height=\"{0}\" viewBox=\"0 0 72 72\" style=\"display:block\"{1}>", size,
                     kSvgNamespace) +
         "<defs><linearGradient id=\"crestG\" x1=\"0\" y1=\"0\" x2=\"1\" y2=\"1\">"
         "<stop offset=\"0%\" stop-color=\"" + brand + "\"/><stop offset=\"100%\" stop-color=\"#0f766e\"/>"
         "</linearGradient></defs>"
         "<path d=\"M36 4 L64 14 V34 C64 51 51 63 36 68 C21 63 8 51 8 34 V14 Z\" fill=\"url(#crestG)\"/>"
         "<path d=\"M36 9 L59 17.5 V34 C59 48 48 58.5 36 63 C24 58.5 13 48 13 34 V17.5 Z\" fill=\"none\" "
         "stroke=\"rgba(255,255,255,0.55)\" stroke-width=\"1.5\"/>"
         "<rect x=\"33.5\" y=\"17\" width=\"5\" height=\"34\" rx=\"1.5\" fill=\"#ffffff\"/>"
         "<rect x=\"23\" y=\"26\" width=\"26\" height=\"5\" rx=\"1.5\" fill=\"#ffffff\"/>"
         "</svg>";
}

std::string SealSvg(const ChurchSettings& settings, const std::string& date) {
  std::string bottom = "TREASURY * " + Utf8Prefix(Trim(date), 10);
  // The rim depends only on the church's name and the bottom line only on the day: some 35 and 20
  // letters, each placed at its own angle, laid out once for a run of receipts.
  static LastResult<std::string, std::string> rim;
  // Reuse is sound because RimElements and BottomElements depend on their one argument alone.
  // Anything else they came to read would have to become part of the key. The colour is left out
  // of them for that reason and is set on the group around them.
  static LastResult<std::string, std::string> bottomLine;
  std::string texts = rim.Get(RimText(settings), RimElements);
  texts += bottomLine.Get(bottom, BottomElements);
  // The stars sit at 112 degrees either side of the top, between the rim text, which reaches at
  // most 98, and the bottom line, which begins no nearer than 121.
  texts +=
      "<text x=\"75\" y=\"27\" text-anchor=\"middle\" font-size=\"8.5\" transform=\"rotate(-112 75 75)\">&#9733;</text>"
      "<text x=\"75\" y=\"27\" text-anchor=\"middle\" font-size=\"8.5\" transform=\"rotate(112 75 75)\">&#9733;</text>";
  // The letters are passed as an argument, not joined to the format string, so a brace in the
  // church's name is not read as a placeholder.
  return fmt::format(
      "<svg width=\"146\" height=\"146\" viewBox=\"0 0 150 150\" style=\"display:block;opacity:0.88\"{1}>"
      "<g transform=\"rotate(-8 75 75)\">"
      "<circle cx=\"75\" cy=\"75\" r=\"68\" fill=\"none\" stroke=\"{0}\" stroke-width=\"3\"/>"
      "<circle cx=\"75\" cy=\"75\" r=\"63\" fill=\"none\" stroke=\"{0}\" stroke-width=\"1\" stroke-dasharray=\"3,2\"/>"
      "<circle cx=\"75\" cy=\"75\" r=\"40\" fill=\"none\" stroke=\"{0}\" stroke-width=\"1.6\"/>"
      "<g font-family=\"sans-serif\" font-size=\"7.8\" font-weight=\"800\" fill=\"{0}\">{2}</g>"
      "<line x1=\"45\" y1=\"63\" x2=\"105\" y2=\"63\" stroke=\"{0}\" stroke-width=\"0.9\" stroke-opacity=\"0.5\"/>"
      "<text x=\"75\" y=\"74\" text-anchor=\"middle\" font-family=\"sans-serif\" font-size=\"10.5\" "
      "font-weight=\"900\" letter-spacing=\"0.6\" fill=\"{0}\">OFFICIAL</text>"
      "<text x=\"75\" y=\"86\" text-anchor=\"middle\" font-family=\"sans-serif\" font-size=\"8.5\" "
      "font-weight=\"800\" letter-spacing=\"0.6\" fill=\"{0}\">RECEIVED</text>"
      "<line x1=\"45\" y1=\"91\" x2=\"105\" y2=\"91\" stroke=\"{0}\" stroke-width=\"0.9\" stroke-opacity=\"0.5\"/>"
      "</g></svg>",
      BrandColor(settings), kSvgNamespace, texts);
}

// For "A", byte 65, the bars are 65 % 3 + 1 = 3 and (65 / 4) % 2 + 1 = 1 wide, placed at x = 4 and
// x = 9. The picture's width follows the final x, so it grows with the text; an empty text gives a
// strip 8 wide without bars.
std::string BarcodeSvg(const std::string& text) {
  int x = 4;
  std::string bars;
  auto bar = [&](int width) {
    bars += fmt::format("<rect x=\"{}\" y=\"2\" width=\"{}\" height=\"26\" fill=\"#0f172a\"/>", x, width);
    x += width + 2;
  };
  for (char c : text) {
    // Going through unsigned char keeps bytes above 127 positive; a negative remainder could give
    // a bar of zero or negative width.
    int b = static_cast<unsigned char>(c);
    bar(b % 3 + 1);
    bar((b / 4) % 2 + 1);
  }
  return fmt::format("<svg width=\"{0}\" height=\"30\" viewBox=\"0 0 {0} 30\" style=\"display:block\"{1}>", x + 4,
                     kSvgNamespace) +
         bars + "</svg>";
}

}  // namespace orvela::receipt
