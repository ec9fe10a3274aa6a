// The A4 page and print rules shared by every stand-alone printable page the program writes: an
// A4 sheet with 14 mm margins, and on paper no shadow, border or width cap on the .jr-paper
// document. The interface's print window (ui/src/js/docview.js) carries the same rules for the
// pages it opens itself.
#pragma once

namespace orvela::receipt {

// Split where the exported page breaks its <style> over two lines.
inline constexpr const char* kA4PageStyle = "@page{size:A4;margin:14mm}body{background:#f1f5f9;margin:0;padding:24px}";
inline constexpr const char* kA4PrintStyle =
    "@media print{body{background:#fff;padding:0}.jr-paper{box-shadow:none!important;border:none!important;"
    "max-width:100%!important}}";

}  // namespace orvela::receipt
