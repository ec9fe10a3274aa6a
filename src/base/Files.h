// Reading whole files; writes that must survive a crash go through the platform's atomic
// replace instead.
#pragma once
#include <optional>
#include <string>

namespace orvela {

// The file's bytes; nullopt when it is not a regular file or cannot be read.
std::optional<std::string> ReadWholeFile(const std::string& path);

}  // namespace orvela
