#include "app/QrMatrix.h"

#include <qrencode.h>

#include <memory>

#include "base/Log.h"

namespace orvela::app {

std::vector<std::string> QrRows(const std::string& text) {
  std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
      QRcode_encodeString8bit(text.c_str(), 0, QR_ECLEVEL_M), &QRcode_free);
  if (!code) {
    log::Error("The QR code of " + text + " could not be made.");
    return {};
  }
  std::vector<std::string> rows;
  const int width = code->width;
  for (int y = 0; y < width; ++y) {
    std::string row(static_cast<size_t>(width), '0');
    // Bit 0 of each byte says whether the module is dark; the other bits are libqrencode's own.
    for (int x = 0; x < width; ++x)
      if (code->data[y * width + x] & 1) row[static_cast<size_t>(x)] = '1';
    rows.push_back(std::move(row));
  }
  return rows;
}

}  // namespace orvela::app
