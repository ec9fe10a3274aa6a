// Serial devices (USB GSM modems): opening a terminal device raw at a given speed with 8 data bits,
// no parity and one stop bit, writing with a time-out and collecting what the device answers.
#pragma once
#include <memory>
#include <string>
#include <vector>

namespace orvela::platform {

class SerialPort {
 public:
  // Nullptr when the path does not open as a terminal device.
  static std::unique_ptr<SerialPort> Open(const std::string& device, int baud);
  ~SerialPort();
  SerialPort(const SerialPort&) = delete;
  SerialPort& operator=(const SerialPort&) = delete;

  // Writes every byte; false when the device did not take them within timeoutMs.
  bool Write(const std::string& bytes, int timeoutMs);
  // Waits the given time, keeping whatever arrives meanwhile; returns it.
  std::string Collect(int milliseconds);

 private:
  explicit SerialPort(int fd) : fd_(fd) {}
  int fd_;
};

// The canonical path of an existing character device, or "" when the path names anything else.
std::string CanonicalCharDevice(const std::string& path);
// Serial devices where USB modems appear (/dev/ttyUSB*, /dev/ttyACM*), sorted by name.
std::vector<std::string> ListModemDevices();

}  // namespace orvela::platform
