/*
 * Puts whole files on disk by filling a temporary file beside the target and giving it the final
 * name only once its data is flushed. AtomicFileWriter takes Append and WriteAt calls, then one
 * Commit, which renames over an existing target; a failed write, or destruction without Commit,
 * removes the temporary file. CreatePrivateFile works in a similar way but refuses a target that
 * exists.
 */
#include <fcntl.h>
#include <unistd.h>

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <utility>

#include "platform/Platform.h"

namespace orvela::platform {

namespace {
// write may take fewer bytes than offered: after 4096 of 10000, the next call offers the remaining
// 5904.
bool WriteAll(int fd, std::string_view bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

// pwrite leaves the file position alone, so after an 8-byte Append and a WriteAt at 0, the next
// Append still lands at byte 8.
bool WriteAllAt(int fd, uint64_t offset, std::string_view bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(offset + done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

// Flushes the folder, so a rename into it is on the disk too.
void SyncFolderOf(const std::filesystem::path& target) {
  std::string folder = target.has_parent_path() ? target.parent_path().string() : ".";
  int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    fsync(dir);
    close(dir);
  }
}
}  // namespace

AtomicFileWriter::AtomicFileWriter(const std::string& path) : path_(path) {
  std::filesystem::path target(path);
  std::error_code ec;
  if (target.has_parent_path()) std::filesystem::create_directories(target.parent_path(), ec);
  std::random_device rd;
  // Same folder as the target, because rename cannot cross file systems.
  temp_ = path + ".tmp" + std::to_string(rd());
  handle_ = open(temp_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
}

AtomicFileWriter::~AtomicFileWriter() { Abandon(); }

void AtomicFileWriter::Abandon() {
  if (!IsOpen()) return;
  int saved = errno;  // what made the write fail, not what the clean-up did
  close(static_cast<int>(handle_));
  unlink(temp_.c_str());
  handle_ = kClosed;
  errno = saved;
}

bool AtomicFileWriter::Append(std::string_view bytes) {
  if (IsOpen() && WriteAll(static_cast<int>(handle_), bytes)) return true;
  // Dropping the file here makes later writes and Commit fail too, so a file with a gap is not
  // renamed into place.
  Abandon();
  return false;
}

bool AtomicFileWriter::WriteAt(uint64_t offset, std::string_view bytes) {
  if (IsOpen() && WriteAllAt(static_cast<int>(handle_), offset, bytes)) return true;
  Abandon();
  return false;
}

bool AtomicFileWriter::Commit() {
  if (!IsOpen()) return false;
  // Giving up the handle first leaves the destructor nothing to close or unlink.
  int fd = static_cast<int>(std::exchange(handle_, kClosed));
  // Flushed before the rename, or a crash could leave the final name on incomplete data.
  bool ok = fsync(fd) == 0;
  ok = (close(fd) == 0) && ok;
  if (ok) ok = rename(temp_.c_str(), path_.c_str()) == 0;
  if (!ok) {
    int saved = errno;
    unlink(temp_.c_str());
    errno = saved;
    return false;
  }
  SyncFolderOf(std::filesystem::path(path_));
  return true;
}

bool WriteFileAtomic(const std::string& path, const std::string& bytes) {
  AtomicFileWriter file(path);
  return file.Append(bytes) && file.Commit();
}

}  // namespace orvela::platform

namespace orvela::platform {

std::string UserConfigFolder() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  if (xdg && xdg[0] == '/') return xdg;
  return HomeFolder() + "/.config";
}

bool CreatePrivateFile(const std::string& path, const std::string& bytes) {
  namespace fs = std::filesystem;
  fs::path target(path);
  if (target.has_parent_path()) {
    std::error_code ec;
    // create_directories returns true only when it made a folder, so an existing folder keeps its
    // permissions.
    if (fs::create_directories(target.parent_path(), ec)) chmod(target.parent_path().c_str(), 0700);
  }
  // Written in full under a temporary name, then linked into place: link() refuses an existing
  // target, so a reader never sees a half-written key and a racing creator never replaces one.
  std::random_device rd;
  std::string temp = path + ".new" + std::to_string(rd());
  int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  bool ok = WriteAll(fd, bytes) && fsync(fd) == 0;
  ok = (close(fd) == 0) && ok;
  if (ok) ok = link(temp.c_str(), path.c_str()) == 0;
  // After a successful link the file has two names; removing the temporary one leaves path.
  unlink(temp.c_str());
  return ok;
}

}  // namespace orvela::platform
