/*
 * Opens a tty as a raw, 8-bit, no-parity byte stream, moves bytes through it within time limits,
 * and finds devices that may be such ports. The descriptor is non-blocking: read and write return
 * at once, and poll does the waiting against a steady-clock deadline set when the call starts.
 * Open hands out a SerialPort only after each setup step has succeeded; from then on the object
 * owns the descriptor.
 */
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <filesystem>

#include "platform/SerialPort.h"

namespace orvela::platform {

namespace {
// A rate outside the list is not refused: 4800 gives B115200.
speed_t SpeedFor(int baud) {
  switch (baud) {
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    default: return B115200;
  }
}

// Rounds down, so 0.6 ms left counts as 0, which callers take as time up. Never negative, since
// poll would then wait without limit.
int RemainingMs(std::chrono::steady_clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}
}  // namespace

std::unique_ptr<SerialPort> SerialPort::Open(const std::string& device, int baud) {
  int fd = open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return nullptr;
  termios tio{};
  if (!isatty(fd) || tcgetattr(fd, &tio) != 0) {
    close(fd);
    return nullptr;
  }
  cfmakeraw(&tio);
  tio.c_cflag &= ~(PARENB | CSTOPB | CSIZE | CRTSCTS);
  // CLOCAL ignores the modem control lines, so a missing carrier does not block or hang up the
  // port.
  tio.c_cflag |= CS8 | CLOCAL | CREAD;
  tio.c_cc[VMIN] = 0;
  tio.c_cc[VTIME] = 0;
  cfsetispeed(&tio, SpeedFor(baud));
  cfsetospeed(&tio, SpeedFor(baud));
  if (tcsetattr(fd, TCSANOW, &tio) != 0) {
    close(fd);
    return nullptr;
  }
  return std::unique_ptr<SerialPort>(new SerialPort(fd));
}

SerialPort::~SerialPort() { close(fd_); }

bool SerialPort::Write(const std::string& bytes, int timeoutMs) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  size_t done = 0;
  while (done < bytes.size()) {
    // A write may take only part: if 6 of 10 bytes go, the next one starts at offset 6 with 4
    // left. False can therefore mean that some bytes were sent.
    ssize_t n = write(fd_, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return false;
    int left = RemainingMs(deadline);
    if (left == 0) return false;
    pollfd p{fd_, POLLOUT, 0};
    if (poll(&p, 1, left) < 0 && errno != EINTR) return false;
  }
  return true;
}

// Gathers for the whole time, even if data comes early. It reads before checking the clock, so 0
// ms still returns what is already waiting.
std::string SerialPort::Collect(int milliseconds) {
  std::string got;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  char buffer[4096];
  for (;;) {
    for (;;) {
      ssize_t n = read(fd_, buffer, sizeof buffer);
      if (n > 0) {
        got.append(buffer, static_cast<size_t>(n));
        continue;
      }
      break;
    }
    int left = RemainingMs(deadline);
    if (left == 0) break;
    pollfd p{fd_, POLLIN, 0};
    int r = poll(&p, 1, left);
    // A hung-up or failed device has nothing more to give; wait out the pause all the same.
    if (r > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL)) && !(p.revents & POLLIN)) {
      usleep(static_cast<useconds_t>(RemainingMs(deadline)) * 1000);
      break;
    }
  }
  return got;
}

std::string CanonicalCharDevice(const std::string& path) {
  char resolved[PATH_MAX];
  if (!realpath(path.c_str(), resolved)) return {};
  struct stat st{};
  if (stat(resolved, &st) != 0 || !S_ISCHR(st.st_mode)) return {};
  return resolved;
}

std::vector<std::string> ListModemDevices() {
  std::vector<std::string> found;
  std::error_code ec;
  // With ec, a /dev that cannot be opened gives an empty list, not an exception.
  for (const auto& entry : std::filesystem::directory_iterator("/dev", ec)) {
    std::string name = entry.path().filename().string();
    if (name.rfind("ttyUSB", 0) == 0 || name.rfind("ttyACM", 0) == 0) found.push_back(entry.path().string());
  }
  // Text order: ttyUSB10 comes before ttyUSB2.
  std::sort(found.begin(), found.end());
  return found;
}

}  // namespace orvela::platform
