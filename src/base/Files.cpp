/*
 * Reports filesystem failures as nullopt or false, since the calls here take an error_code instead
 * of throwing; the functions share no state.
 */
#include "base/Files.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/Platform.h"

namespace orvela {

bool EndsInSeparator(const std::string& path) {
  return !path.empty() && (path.back() == '/' || path.back() == platform::PathSeparator());
}

std::optional<std::string> ReadWholeFile(const std::string& path) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream out;
  // An empty file sets failbit on out, not badbit on in, so it still gives an empty string.
  out << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return out.str();
}

bool EnsurePrivateFolder(const std::string& folder) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::create_directories(folder, ec);
  // The outcome is checked here because create_directories also returns false for a folder that
  // already exists.
  if (!fs::is_directory(folder, ec)) return false;
  fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace, ec);
  return !ec;
}

bool MakeFilePrivate(const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace, ec);
  return !ec;
}

}  // namespace orvela
