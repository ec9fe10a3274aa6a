// Windows speaks UTF-16; the program speaks UTF-8. The conversions and owned handles every Windows
// file here needs.
#pragma once
#include <windows.h>

#include <memory>
#include <string>

namespace orvela::platform::windows {

std::wstring Wide(const std::string& text);
std::string Narrow(const std::wstring& text);
std::string Narrow(const wchar_t* text);
// The system's words for an error code (GetLastError), without the trailing line break.
std::string SystemMessage(DWORD code);

struct HandleCloser {
  void operator()(HANDLE handle) const {
    if (handle && handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
  }
};
using Handle = std::unique_ptr<void, HandleCloser>;
// Nullptr for both of the system's "no handle" values.
inline Handle Own(HANDLE handle) { return Handle(handle == INVALID_HANDLE_VALUE ? nullptr : handle); }

}  // namespace orvela::platform::windows
