// COM ports. The class keeps the port's handle in its int: the system documents that kernel
// handles carry only 32 significant bits (so 32- and 64-bit programs can share them), and the
// sign-extending cast back gives the same handle.
#include <windows.h>

#include <algorithm>
#include <chrono>

#include "platform/SerialPort.h"
#include "platform/windows/WideText.h"

namespace orvela::platform {

namespace {

HANDLE AsHandle(int stored) { return reinterpret_cast<HANDLE>(static_cast<intptr_t>(stored)); }
int AsStored(HANDLE handle) { return static_cast<int>(reinterpret_cast<intptr_t>(handle)); }

// "COM3" and "\\.\COM3" both name the port; only the second form reaches COM10 and above.
std::wstring DevicePath(const std::string& device) {
  if (device.rfind("\\\\.\\", 0) == 0) return windows::Wide(device);
  return L"\\\\.\\" + windows::Wide(device);
}

bool Configure(HANDLE port, int baud) {
  DCB dcb{};
  dcb.DCBlength = sizeof dcb;
  if (!GetCommState(port, &dcb)) return false;
  dcb.BaudRate = static_cast<DWORD>(baud);
  dcb.ByteSize = 8;
  dcb.Parity = NOPARITY;
  dcb.StopBits = ONESTOPBIT;
  dcb.fBinary = TRUE;
  dcb.fParity = FALSE;
  dcb.fOutxCtsFlow = FALSE;
  dcb.fOutxDsrFlow = FALSE;
  dcb.fOutX = FALSE;
  dcb.fInX = FALSE;
  dcb.fDtrControl = DTR_CONTROL_ENABLE;
  dcb.fRtsControl = RTS_CONTROL_ENABLE;
  if (!SetCommState(port, &dcb)) return false;
  // Reads return at once with whatever has arrived; Collect does the waiting.
  COMMTIMEOUTS timeouts{};
  timeouts.ReadIntervalTimeout = MAXDWORD;
  return SetCommTimeouts(port, &timeouts) != 0;
}

}  // namespace

std::unique_ptr<SerialPort> SerialPort::Open(const std::string& device, int baud) {
  HANDLE port = CreateFileW(DevicePath(device).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  if (port == INVALID_HANDLE_VALUE) return nullptr;
  if (!Configure(port, baud)) {
    CloseHandle(port);
    return nullptr;
  }
  PurgeComm(port, PURGE_RXCLEAR | PURGE_TXCLEAR);
  return std::unique_ptr<SerialPort>(new SerialPort(AsStored(port)));
}

SerialPort::~SerialPort() { CloseHandle(AsHandle(fd_)); }

bool SerialPort::Write(const std::string& bytes, int timeoutMs) {
  HANDLE port = AsHandle(fd_);
  COMMTIMEOUTS timeouts{};
  GetCommTimeouts(port, &timeouts);
  timeouts.WriteTotalTimeoutConstant = static_cast<DWORD>(std::max(timeoutMs, 1));
  timeouts.WriteTotalTimeoutMultiplier = 0;
  SetCommTimeouts(port, &timeouts);
  DWORD written = 0;
  return WriteFile(port, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) && written == bytes.size();
}

std::string SerialPort::Collect(int milliseconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  std::string got;
  char buffer[4096];
  for (;;) {
    DWORD n = 0;
    while (ReadFile(AsHandle(fd_), buffer, sizeof buffer, &n, nullptr) && n > 0) got.append(buffer, n);
    if (std::chrono::steady_clock::now() >= deadline) break;
    Sleep(20);
  }
  return got;
}

// "COM3" (any case, with or without the "\\.\" prefix) when the system has such a port; else "".
std::string CanonicalCharDevice(const std::string& path) {
  std::string name = path.rfind("\\\\.\\", 0) == 0 ? path.substr(4) : path;
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  if (name.size() < 4 || name.rfind("COM", 0) != 0 ||
      !std::all_of(name.begin() + 3, name.end(), [](unsigned char c) { return std::isdigit(c); }))
    return {};
  wchar_t target[512];
  return QueryDosDeviceW(windows::Wide(name).c_str(), target, 512) ? name : std::string();
}

// The serial ports the system lists under HARDWARE\DEVICEMAP\SERIALCOMM, sorted by name.
std::vector<std::string> ListModemDevices() {
  std::vector<std::string> found;
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"HARDWARE\\DEVICEMAP\\SERIALCOMM", 0, KEY_READ, &key) != ERROR_SUCCESS)
    return found;
  for (DWORD index = 0;; ++index) {
    wchar_t name[256];
    DWORD nameLength = 256;
    wchar_t value[64];
    DWORD valueBytes = sizeof value - sizeof(wchar_t);
    DWORD type = 0;
    LONG r = RegEnumValueW(key, index, name, &nameLength, nullptr, &type, reinterpret_cast<BYTE*>(value), &valueBytes);
    if (r == ERROR_NO_MORE_ITEMS) break;
    if (r != ERROR_SUCCESS || type != REG_SZ) continue;
    value[valueBytes / sizeof(wchar_t)] = L'\0';
    found.push_back(windows::Narrow(value));
  }
  RegCloseKey(key);
  std::sort(found.begin(), found.end());
  return found;
}

}  // namespace orvela::platform
