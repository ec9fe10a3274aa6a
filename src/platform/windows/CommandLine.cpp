/*
 * Joins a program and its arguments into one quoted UTF-16 command line, and starts such a line as
 * a detached process.
 */
#include "platform/windows/CommandLine.h"

#include "platform/windows/WideText.h"

namespace orvela::platform::windows {

std::wstring QuoteArgument(const std::wstring& argument) {
  if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) return argument;
  std::wstring out = L"\"";
  size_t backslashes = 0;
  for (wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    // Backslashes count only before a quote: there each must be doubled, and the quote escaped.
    out.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    out.push_back(c);
  }
  // Before the closing quote too.
  out.append(backslashes * 2, L'\\');
  out.push_back(L'"');
  return out;
}

std::wstring CommandLine(const std::string& program, const std::vector<std::string>& arguments) {
  std::wstring line = QuoteArgument(Wide(program));
  for (const std::string& argument : arguments) line.append(L" ").append(QuoteArgument(Wide(argument)));
  return line;
}

// The line is taken by value because CreateProcessW may write into the buffer it is given.
bool StartDetachedLine(const wchar_t* application, std::wstring line) {
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  if (!CreateProcessW(application, line.data(), nullptr, nullptr, FALSE, DETACHED_PROCESS | CREATE_NEW_PROCESS_GROUP,
                      nullptr, nullptr, &startup, &info))
    return false;
  // Closing these handles does not end the new process; keeping them would leak.
  CloseHandle(info.hThread);
  CloseHandle(info.hProcess);
  return true;
}

}  // namespace orvela::platform::windows
