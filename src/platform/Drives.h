// Where the system puts drives and network shares, so a folder the user chooses for backups can be
// told apart from the system's own folders.
#pragma once
#include <filesystem>

namespace orvela::platform {

// True when the absolute, canonical path lies on a drive or share the user attached: under /media,
// /mnt, /run/media, /srv or /net here; on Windows, on any drive but the system's, or on a network
// share (\\server\share).
bool IsOnAttachedDrive(const std::filesystem::path& canonical);

}  // namespace orvela::platform
