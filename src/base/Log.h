// The program's log: one small text file in the data folder ("orvela_vinto.log"), each line
// "yyyy-mm-dd hh:nn:ss LEVEL message". When it passes its size cap it is renamed to ".1" (the one
// before is dropped) and a new file starts, so it never grows without bound. Lines go to standard
// error too until a file is set, so nothing is lost at start-up or in tests.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace orvela::log {

enum class Level { Info, Warning, Error };

// Sends later lines to path (created when missing), rotated past maxBytes.
void OpenFile(const std::string& path, size_t maxBytes = 512 * 1024);
// Back to standard error only (the file is closed).
void CloseFile();

void Write(Level level, std::string_view message);
inline void Info(std::string_view message) { Write(Level::Info, message); }
inline void Warning(std::string_view message) { Write(Level::Warning, message); }
inline void Error(std::string_view message) { Write(Level::Error, message); }

}  // namespace orvela::log
