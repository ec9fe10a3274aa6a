/*
 * Builds each entry as one stamped line and appends it to the file named by OpenFile, or sends it
 * to standard error while no path is set. A single mutex-guarded state serves all threads, and the
 * file is opened anew for each entry, so no handle outlives a write.
 */
#include "base/Log.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>

#include "base/Text.h"

namespace orvela::log {

namespace {

struct LogState {
  std::mutex mutex;
  std::string path;
  size_t maxBytes = 0;
};

LogState& State() {
  static LogState state;
  return state;
}

const char* LevelName(Level level) {
  switch (level) {
    case Level::Info: return "INFO";
    case Level::Warning: return "WARN";
    case Level::Error: return "ERROR";
  }
  return "INFO";
}

// One line per entry: line breaks inside a message would let it pose as several entries.
std::string OneLine(std::string_view message) {
  std::string out(message);
  for (char& c : out)
    if (c == '\n' || c == '\r') c = ' ';
  return out;
}

// The caller holds the mutex. The size is tested before the append, so a file one byte under
// maxBytes still takes a whole line and is renamed at the next write.
void RotateIfFull(const LogState& state) {
  std::error_code ec;
  auto size = std::filesystem::file_size(state.path, ec);
  // A file not created yet sets ec, leaving nothing to rename.
  if (ec || size < state.maxBytes) return;
  std::filesystem::rename(state.path, state.path + ".1", ec);
}

}  // namespace

void OpenFile(const std::string& path, size_t maxBytes) {
  LogState& state = State();
  std::lock_guard<std::mutex> hold(state.mutex);
  state.path = path;
  state.maxBytes = maxBytes;
}

void CloseFile() {
  LogState& state = State();
  std::lock_guard<std::mutex> hold(state.mutex);
  state.path.clear();
}

void Write(Level level, std::string_view message) {
  std::string line = NowLocal("%Y-%m-%d %H:%M:%S") + " " + LevelName(level) + " " + OneLine(message) + "\n";
  LogState& state = State();
  std::lock_guard<std::mutex> hold(state.mutex);
  if (state.path.empty()) {
    std::fputs(line.c_str(), stderr);
    return;
  }
  RotateIfFull(state);
  std::ofstream out(state.path, std::ios::binary | std::ios::app);
  if (out) out << line;
  if (!out) std::fputs(line.c_str(), stderr);  // the data folder is unwritable: keep the line
}

}  // namespace orvela::log
