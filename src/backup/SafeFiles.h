// Whole-file writes for backups (reads use base/Files.h): a writer that never leaves a
// half-written target behind (the target is always the old or the new content).
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "base/Reply.h"
#include "platform/Platform.h"

namespace orvela::backup {

// Creates the folder (with parents) when missing, then replaces the target atomically. Unless ok,
// the message says which folder or file could not be written.
[[nodiscard]] Result WriteFileSafely(const std::string& path, const std::string& bytes);

// The same for a file written in pieces: the target is replaced only by a Commit after every
// piece was written, and the first failure is kept for Commit to report.
class SafeFileWriter {
 public:
  explicit SafeFileWriter(const std::string& path);
  bool Append(std::string_view bytes);
  bool WriteAt(uint64_t offset, std::string_view bytes);
  // Unless ok, the message says which folder or file could not be written.
  [[nodiscard]] Result Commit();

 private:
  bool Failed();

  std::string path_;
  std::optional<platform::AtomicFileWriter> file_;  // none when the folder could not be made
  Result failure_ = Result::Ok();
};

// A name for a temporary work file: prefix + thread id + "_" + millisecond tick + suffix.
std::string WorkFileName(const std::string& prefix, const std::string& suffix);

}  // namespace orvela::backup
