#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "platform/Platform.h"

namespace orvela::platform {

bool HoldInstanceLock(const std::string& path, const std::string& text) {
  int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return true;  // nowhere to keep a lock: nothing to say another copy runs
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    close(fd);
    return false;
  }
  // The descriptor stays open on purpose: closing it would let the lock go. The text is written
  // over the old one and the file cut to its length after, since emptying the file first costs
  // the file system a truncation at every start.
  ssize_t written = pwrite(fd, text.data(), text.size(), 0);
  if (written == static_cast<ssize_t>(text.size())) {
    int cut = ftruncate(fd, static_cast<off_t>(text.size()));
    (void)cut;  // the text is a courtesy for a second copy; the lock is what counts
  }
  return true;
}

}  // namespace orvela::platform
