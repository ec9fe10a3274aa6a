/*
 * Tells whether an already canonical path lies at or below one of the usual mount folders.
 */
#include <algorithm>
#include <string>

#include "platform/Drives.h"

namespace orvela::platform {

bool IsOnAttachedDrive(const std::filesystem::path& canonical) {
  for (const char* root : {"/media", "/mnt", "/run/media", "/srv", "/net"}) {
    std::error_code ec;
    std::filesystem::path base = std::filesystem::weakly_canonical(root, ec);
    if (ec) continue;
    // Whole path components are compared, so /mnt/usb matches /mnt but /mnt2 does not.
    auto [mismatch, rest] = std::mismatch(base.begin(), base.end(), canonical.begin(), canonical.end());
    if (mismatch == base.end()) return true;
  }
  return false;
}

}  // namespace orvela::platform
