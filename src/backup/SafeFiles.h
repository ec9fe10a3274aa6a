// Whole-file writes for backups (reads use base/Files.h): a writer that never leaves a
// half-written target behind (the target is always the old or the new content).
#pragma once
#include <optional>
#include <string>

#include "base/Reply.h"

namespace orvela::backup {

// Creates the folder (with parents) when missing, then replaces the target atomically. Unless ok,
// the message says which folder or file could not be written.
[[nodiscard]] Result WriteFileSafely(const std::string& path, const std::string& bytes);

// A name for a temporary work file: prefix + thread id + "_" + millisecond tick + suffix.
std::string WorkFileName(const std::string& prefix, const std::string& suffix);

}  // namespace orvela::backup
