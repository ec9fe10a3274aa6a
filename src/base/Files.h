// Reading whole files; writes that must survive a crash go through the platform's atomic
// replace instead.
#pragma once
#include <optional>
#include <string>

namespace orvela {

// True when the path ends in a folder separator: "/" everywhere, and the system's own one ("\\" on
// Windows) too.
bool EndsInSeparator(const std::string& path);

// The file's bytes; nullopt when it is not a regular file or cannot be read.
std::optional<std::string> ReadWholeFile(const std::string& path);

// Creates the folder (and any missing parents) and makes it private to the user (0700): it holds
// members' names and phones, the church's accounts and sealed keys. False when it cannot.
bool EnsurePrivateFolder(const std::string& folder);
// Makes an existing file private to the user (0600); false when it cannot.
bool MakeFilePrivate(const std::string& path);

}  // namespace orvela
