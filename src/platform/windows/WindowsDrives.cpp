#include <windows.h>

#include <cwctype>
#include <string>

#include "platform/Drives.h"

namespace orvela::platform {

namespace {

// "C:" for the usual installation.
std::wstring SystemDriveName() {
  wchar_t folder[MAX_PATH] = {};
  UINT length = GetSystemWindowsDirectoryW(folder, MAX_PATH);
  if (length < 2 || length >= MAX_PATH || folder[1] != L':') return L"C:";
  return {static_cast<wchar_t>(std::towupper(folder[0])), L':'};
}

}  // namespace

bool IsOnAttachedDrive(const std::filesystem::path& canonical) {
  std::wstring name = canonical.root_name().wstring();
  // \\server\share: a network share. (\\?\ and \\.\ name devices and raw paths, not shares.)
  if (name.size() > 2 && (name[0] == L'\\' || name[0] == L'/') && (name[1] == L'\\' || name[1] == L'/'))
    return name[2] != L'?' && name[2] != L'.';
  if (name.size() != 2 || name[1] != L':' || !std::iswalpha(name[0])) return false;
  std::wstring drive = {static_cast<wchar_t>(std::towupper(name[0])), L':'};
  return drive != SystemDriveName() && canonical.has_relative_path();
}

}  // namespace orvela::platform
