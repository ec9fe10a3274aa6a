// The suite's JSON files in the data folder (staff accounts, integration settings, backup
// settings, SMS log, notifications...) are read and written by request threads and the backup
// thread at the same time. Every read and every load-modify-save runs inside WithFiles, which
// holds them for its duration, so no change is lost between a read and its write. The rule: held
// only for short reads and writes, never across a network call or a child process.
//
// The files can only be touched through the HeldFiles that WithFiles hands its function, so a
// signature taking a HeldFiles shows that its caller holds them.
#pragma once
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>

namespace orvela {

class SettingsFiles;

// The suite's files while a SettingsFiles holds them.
class HeldFiles {
 public:
  HeldFiles(const HeldFiles&) = delete;
  HeldFiles& operator=(const HeldFiles&) = delete;

  // The parsed file, or fallback when it is missing or does not parse.
  nlohmann::ordered_json Load(const std::string& path, const nlohmann::ordered_json& fallback) const;
  // Writes the whole document (two-space indent, CR LF, replaced atomically); false, with a line
  // in the log, when the file could not be written.
  [[nodiscard]] bool Save(const std::string& path, const nlohmann::ordered_json& document) const;

 private:
  friend class SettingsFiles;
  HeldFiles() = default;
};

class SettingsFiles {
 public:
  SettingsFiles() = default;
  SettingsFiles(const SettingsFiles&) = delete;
  SettingsFiles& operator=(const SettingsFiles&) = delete;

  // Runs fn(const HeldFiles&) while the files are held and returns what it returns. fn must not
  // call WithFiles again.
  template <class Fn>
  decltype(auto) WithFiles(Fn&& fn) {
    std::lock_guard<std::mutex> hold(mutex_);
    HeldFiles files;
    return fn(files);
  }

 private:
  std::mutex mutex_;
};

}  // namespace orvela
