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

Result WriteFileSafely(const std::string& path, const std::string& bytes) {
  namespace fs = std::filesystem;
  fs::path folder = fs::path(path).parent_path();
  std::error_code ec;
  if (!folder.empty() && !fs::is_directory(folder, ec)) {
    fs::create_directories(folder, ec);
    if (!fs::is_directory(folder, ec)) return Result::Refused(500, "Could not create directory: " + folder.string());
  }
  errno = 0;
  if (!platform::WriteFileAtomic(path, bytes)) {
    int code = errno;
    std::string cause = code ? std::string(": ") + std::strerror(code) : std::string();
    return Result::Refused(500, "Could not write " + path + cause);
  }
  return Result::Ok();
}

std::string WorkFileName(const std::string& prefix, const std::string& suffix) {
  auto tick = std::chrono::duration_cast<std::chrono::milliseconds>(
                  std::chrono::steady_clock::now().time_since_epoch())
                  .count();
  size_t thread = std::hash<std::thread::id>{}(std::this_thread::get_id());
  return prefix + std::to_string(thread) + "_" + std::to_string(tick) + suffix;
}

}  // namespace orvela::backup
