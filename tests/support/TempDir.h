// A fresh folder under the system's temp folder, removed with everything in it at the end.
#pragma once
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace orvela::test {

class TempDir {
 public:
  TempDir() {
    std::random_device rd;
    path_ = std::filesystem::temp_directory_path() / ("orvela-test-" + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(path_);
  }
  ~TempDir() { RemoveTree(path_); }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  // The folder as text, ending in "/" (the shape AppDir has).
  std::string Dir() const { return path_.string() + "/"; }

 private:
  // Removes what it can and leaves what it cannot. Not std::filesystem::remove_all: under Wine,
  // libstdc++'s version retried a folder still in use (a program a test started was running in
  // it) for ever, and the Windows tests hung until their time-out.
  static void RemoveTree(const std::filesystem::path& path) {
    std::error_code ec;
    if (std::filesystem::is_directory(std::filesystem::symlink_status(path, ec))) {
      std::vector<std::filesystem::path> entries;
      for (std::filesystem::directory_iterator it(path, ec), end; !ec && it != end; it.increment(ec))
        entries.push_back(it->path());
      for (const auto& entry : entries) RemoveTree(entry);
    }
    std::filesystem::remove(path, ec);
  }

  std::filesystem::path path_;
};

inline std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

inline void WriteFile(const std::filesystem::path& path, const std::string& text) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out << text;
}

}  // namespace orvela::test
