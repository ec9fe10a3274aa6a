#include <windows.h>
#include <sddl.h>

#include <filesystem>
#include <random>
#include <utility>

#include "platform/Platform.h"
#include "platform/windows/WideText.h"

namespace orvela::platform {

namespace {

using windows::Handle;
using windows::Own;
using windows::Wide;

bool WriteAll(HANDLE file, std::string_view bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1u << 30));
    DWORD written = 0;
    if (!WriteFile(file, bytes.data() + done, chunk, &written, nullptr) || written == 0) return false;
    done += written;
  }
  return true;
}

// A security descriptor that lets the file's owner alone in (protected: nothing inherited).
struct OwnerOnly {
  OwnerOnly() {
    ConvertStringSecurityDescriptorToSecurityDescriptorW(L"D:P(A;;FA;;;OW)", SDDL_REVISION_1, &descriptor, nullptr);
    attributes.nLength = sizeof attributes;
    attributes.lpSecurityDescriptor = descriptor;
  }
  ~OwnerOnly() { LocalFree(descriptor); }
  OwnerOnly(const OwnerOnly&) = delete;
  OwnerOnly& operator=(const OwnerOnly&) = delete;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  SECURITY_ATTRIBUTES attributes{};
};

// Writes bytes to a new file at path and flushes them to the disk; false (and no file) on failure.
bool WriteNewFile(const std::wstring& path, const std::string& bytes, SECURITY_ATTRIBUTES* security) {
  Handle file = Own(CreateFileW(path.c_str(), GENERIC_WRITE, 0, security, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return false;
  bool ok = WriteAll(file.get(), bytes) && FlushFileBuffers(file.get());
  file.reset();
  if (!ok) DeleteFileW(path.c_str());
  return ok;
}

std::wstring TempBeside(const std::string& path, const char* tag) {
  std::random_device rd;
  return Wide(path + tag + std::to_string(rd()));
}

void CreateParentFolders(const std::string& path) {
  std::filesystem::path target = std::filesystem::u8path(path);
  std::error_code ec;
  if (target.has_parent_path()) std::filesystem::create_directories(target.parent_path(), ec);
}

}  // namespace

bool WriteFileAtomic(const std::string& path, const std::string& bytes) {
  AtomicFileWriter file(path);
  return file.Append(bytes) && file.Commit();
}

AtomicFileWriter::AtomicFileWriter(const std::string& path) : path_(path) {
  CreateParentFolders(path);
  std::random_device rd;
  temp_ = path + ".tmp" + std::to_string(rd());
  HANDLE file = CreateFileW(Wide(temp_).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file != INVALID_HANDLE_VALUE) handle_ = reinterpret_cast<intptr_t>(file);
}

AtomicFileWriter::~AtomicFileWriter() { Abandon(); }

void AtomicFileWriter::Abandon() {
  if (!IsOpen()) return;
  CloseHandle(reinterpret_cast<HANDLE>(handle_));
  DeleteFileW(Wide(temp_).c_str());
  handle_ = kClosed;
}

bool AtomicFileWriter::Append(std::string_view bytes) {
  if (IsOpen() && WriteAll(reinterpret_cast<HANDLE>(handle_), bytes)) return true;
  Abandon();
  return false;
}

// An offset write on this (synchronous) handle moves the file pointer; it goes back to the end so
// that what is appended next still follows what was appended before.
bool AtomicFileWriter::WriteAt(uint64_t offset, std::string_view bytes) {
  HANDLE file = reinterpret_cast<HANDLE>(handle_);
  LARGE_INTEGER at;
  at.QuadPart = static_cast<LONGLONG>(offset);
  LARGE_INTEGER end{};
  if (IsOpen() && SetFilePointerEx(file, at, nullptr, FILE_BEGIN) && WriteAll(file, bytes) &&
      SetFilePointerEx(file, end, nullptr, FILE_END))
    return true;
  Abandon();
  return false;
}

// Flushed under the temporary name, then moved over the target in one step with write-through, so
// the move itself is on the disk before we return: after a power cut the target is either the old
// file or the new one.
bool AtomicFileWriter::Commit() {
  if (!IsOpen()) return false;
  Handle file = Own(reinterpret_cast<HANDLE>(std::exchange(handle_, kClosed)));
  bool ok = FlushFileBuffers(file.get());
  file.reset();
  std::wstring temp = Wide(temp_);
  if (ok && MoveFileExW(temp.c_str(), Wide(path_).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return true;
  DeleteFileW(temp.c_str());
  return false;
}

std::string UserConfigFolder() {
  if (auto appData = GetEnvNoCase("APPDATA"); appData && !appData->empty()) return *appData;
  return HomeFolder() + "\\AppData\\Roaming";
}

// The move without MOVEFILE_REPLACE_EXISTING refuses an existing target, so a reader never sees a
// half-written key and a racing creator never replaces one.
bool CreatePrivateFile(const std::string& path, const std::string& bytes) {
  CreateParentFolders(path);
  // An existing file is never replaced: refuse before writing anything beside it.
  if (GetFileAttributesW(Wide(path).c_str()) != INVALID_FILE_ATTRIBUTES) return false;
  OwnerOnly security;
  const std::wstring temp = TempBeside(path, ".new");
  if (!WriteNewFile(temp, bytes, security.descriptor ? &security.attributes : nullptr)) return false;
  if (MoveFileExW(temp.c_str(), Wide(path).c_str(), MOVEFILE_WRITE_THROUGH)) return true;
  DeleteFileW(temp.c_str());
  return false;
}

}  // namespace orvela::platform
