#include <windows.h>

#include "platform/Platform.h"
#include "platform/windows/WideText.h"

namespace orvela::platform {

// The file is opened without write sharing and a byte far past its text is locked: a second copy
// cannot get either, while anyone may still read the text. The handle is never closed on purpose:
// the system lets both go when the process ends, however it ends.
bool HoldInstanceLock(const std::string& path, const std::string& text) {
  HANDLE file = CreateFileW(windows::Wide(path).c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                            OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    // Held open by a running copy; any other failure means nowhere to keep a lock.
    return GetLastError() != ERROR_SHARING_VIOLATION;
  }
  OVERLAPPED beyondText{};
  beyondText.Offset = 0x7FFFFFFF;
  if (!LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &beyondText)) {
    CloseHandle(file);
    return false;
  }
  DWORD written = 0;
  // The text is a courtesy for a second copy; the lock is what counts.
  if (SetEndOfFile(file)) WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  return true;
}

}  // namespace orvela::platform
