// The Windows build has no QR encoder (libqrencode has no Windows package to build from): the
// interface gets no matrix and shows the address as text, as it does for any text that cannot be
// encoded.
#include "app/QrMatrix.h"
#include "base/Log.h"

namespace orvela::app {

std::vector<std::string> QrRows(const std::string&) {
  // Said once: the interface asks on every refresh.
  static const bool said = [] {
    log::Error("QR codes are not available in this build.");
    return true;
  }();
  (void)said;
  return {};
}

}  // namespace orvela::app
