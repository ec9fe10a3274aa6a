/*
 * Writes files through a platform writer that replaces the target only on commit, after making the
 * target's folder. The first failure is stored as a Result, later steps then do nothing, and
 * Commit returns it. WriteFileSafely runs that whole sequence for one block of bytes.
 */
#include "backup/SafeFiles.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include "platform/Platform.h"

namespace orvela::backup {

namespace {
// Makes the target's folder when it is missing; the refusal when it cannot be made.
Result MakeFolderFor(const std::string& path) {
  namespace fs = std::filesystem;
  fs::path folder = fs::path(path).parent_path();
  std::error_code ec;
  if (!folder.empty() && !fs::is_directory(folder, ec)) {
    fs::create_directories(folder, ec);
    // Judged by whether the folder exists now, not by the error code, so a folder that someone
    // else made in the meantime counts as success.
    if (!fs::is_directory(folder, ec)) return Result::Refused(500, "Could not create directory: " + folder.string());
  }
  return Result::Ok();
}
}  // namespace

SafeFileWriter::SafeFileWriter(const std::string& path) : path_(path), failure_(MakeFolderFor(path)) {
  // Cleared so that an old error code is not given as the cause of a failure in this writer.
  errno = 0;
  if (failure_) file_.emplace(path);
}

bool SafeFileWriter::Failed() {
  if (failure_) {
    // Read first, because building the message can itself change errno.
    int code = errno;
    std::string cause = code ? std::string(": ") + std::strerror(code) : std::string();
    failure_ = Result::Refused(500, "Could not write " + path_ + cause);
  }
  return false;
}

bool SafeFileWriter::Append(std::string_view bytes) {
  if (failure_ && file_->Append(bytes)) return true;
  return Failed();
}

bool SafeFileWriter::WriteAt(uint64_t offset, std::string_view bytes) {
  if (failure_ && file_->WriteAt(offset, bytes)) return true;
  return Failed();
}

Result SafeFileWriter::Commit() {
  if (failure_ && !file_->Commit()) Failed();
  return failure_;
}

Result WriteFileSafely(const std::string& path, const std::string& bytes) {
  SafeFileWriter file(path);
  // The result can be ignored: a failed Append is remembered and Commit returns it.
  file.Append(bytes);
  return file.Commit();
}

std::string WorkFileName(const std::string& prefix, const std::string& suffix) {
  auto tick = std::chrono::duration_cast<std::chrono::milliseconds>(
                  std::chrono::steady_clock::now().time_since_epoch())
                  .count();
  size_t thread = std::hash<std::thread::id>{}(std::this_thread::get_id());
  return prefix + std::to_string(thread) + "_" + std::to_string(tick) + suffix;
}

}  // namespace orvela::backup
