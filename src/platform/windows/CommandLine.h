// A Windows program receives one command-line string and splits it itself (the C runtime's rules):
// the argument vector is quoted here so each argument arrives exactly as given, spaces, quotes and
// trailing backslashes included.
#pragma once
#include <string>
#include <vector>

namespace orvela::platform::windows {

std::wstring QuoteArgument(const std::wstring& argument);
std::wstring CommandLine(const std::string& program, const std::vector<std::string>& arguments);

// Starts the command line with no console and no inherited handles, not waiting for it, so it may
// outlive the program; application names the program file (null: the line's first word).
bool StartDetachedLine(const wchar_t* application, std::wstring line);

}  // namespace orvela::platform::windows
