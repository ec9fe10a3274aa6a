#include <winsock2.h>
#include <ws2tcpip.h>
#include <shellapi.h>
#include <windows.h>

#include <thread>

// windows.h renames SetCurrentDirectory to its wide form; ours keeps its own name.
#undef SetCurrentDirectory

#include "platform/Platform.h"
#include "platform/windows/CommandLine.h"
#include "platform/windows/WideText.h"

namespace orvela::platform {

using windows::Narrow;
using windows::Wide;

std::string ExecutablePath() {
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n == 0) return {};
    if (n < buffer.size()) return Narrow(buffer.substr(0, n));
    buffer.resize(buffer.size() * 2);  // a long path was cut: ask again with more room
  }
}

char PathSeparator() { return '\\'; }

// The system's own look-up already ignores case.
std::optional<std::string> GetEnvNoCase(const std::string& name) {
  const std::wstring key = Wide(name);
  DWORD needed = GetEnvironmentVariableW(key.c_str(), nullptr, 0);
  if (needed == 0) {
    if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
    return std::string();
  }
  std::wstring value(needed, L'\0');
  DWORD n = GetEnvironmentVariableW(key.c_str(), value.data(), needed);
  value.resize(n);
  return Narrow(value);
}

namespace {
// Winsock must be started in every process that uses sockets; once is enough.
void EnsureWinsock() {
  static const bool ready = [] {
    WSADATA data;
    return WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }();
  (void)ready;
}
}  // namespace

bool IsLocalPortOpen(uint16_t port) {
  EnsureWinsock();
  SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (s == INVALID_SOCKET) return false;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(port);
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bool open = connect(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  closesocket(s);
  return open;
}

// Socket handles carry 32 significant bits, so they keep in an int.
void CloseSocket(int socket) { closesocket(static_cast<SOCKET>(socket)); }

void SleepMs(unsigned milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

bool SetCurrentDirectory(const std::string& folder) { return SetCurrentDirectoryW(Wide(folder).c_str()) != 0; }

bool StartDetached(const std::string& program, const std::vector<std::string>& arguments) {
  return windows::StartDetachedLine(nullptr, windows::CommandLine(program, arguments));
}

// The shell's "open" verb: the user's default browser for a web address.
bool OpenUrl(const std::string& url) {
  auto result = reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, L"open", Wide(url).c_str(), nullptr, nullptr, SW_SHOWNORMAL));
  return result > 32;
}

std::string HostName() {
  if (auto name = GetEnvNoCase("COMPUTERNAME"); name && !name->empty()) return *name;
  wchar_t buffer[MAX_COMPUTERNAME_LENGTH + 1] = {};
  DWORD size = MAX_COMPUTERNAME_LENGTH + 1;
  return GetComputerNameW(buffer, &size) ? Narrow(std::wstring(buffer, size)) : std::string();
}

std::string HomeFolder() { return GetEnvNoCase("USERPROFILE").value_or(""); }

BackgroundPriority::BackgroundPriority() {
  saved_ = GetThreadPriority(GetCurrentThread());
  if (saved_ == THREAD_PRIORITY_ERROR_RETURN) return;
  lowered_ = SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_BELOW_NORMAL) != 0;
}

BackgroundPriority::~BackgroundPriority() {
  if (lowered_) SetThreadPriority(GetCurrentThread(), saved_);
}

std::string SharedLibraryFileName(const std::string& stem) { return stem + ".dll"; }

std::unique_ptr<SharedLibrary> SharedLibrary::Open(const std::string& path, bool releasable) {
  HMODULE module = LoadLibraryExW(Wide(path).c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  if (!module) return nullptr;
  return std::unique_ptr<SharedLibrary>(new SharedLibrary(module, releasable));
}

// Freed only when released on purpose: the library's own threads may still run its code (see
// Platform.h).
SharedLibrary::~SharedLibrary() {
  if (releasable_ && handle_) FreeLibrary(static_cast<HMODULE>(handle_));
}

void* SharedLibrary::Symbol(const char* name) const {
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle_), name));
}

}  // namespace orvela::platform
