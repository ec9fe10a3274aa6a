/*
 * Talks to a GSM modem over a serial port with AT commands. Sending a message and probing a port
 * both pass the port through IsAcceptedModemPort before opening it, then alternate writes with
 * timed collects of the answer. Failures come back as false or as empty probe fields.
 */
#include "messaging/GsmModem.h"

#include <algorithm>
#include <chrono>

#include "base/Text.h"
#include "platform/SerialPort.h"

namespace orvela::messaging {

namespace {
constexpr int kBaud = 115200;
constexpr int kSendTimeoutMs = 3000;
constexpr int kProbeTimeoutMs = 500;
constexpr int kWholeSendMs = 9000;


std::string RemoveAll(std::string text, const std::string& what) {
  // The search resumes at the cut, so one pass is enough; what must not be empty, as an empty
  // match would repeat forever.
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at)) text.erase(at, what.size());
  return text;
}

std::string FirstImei(const std::string& answer) {
  size_t run = 0;
  for (size_t i = 0; i < answer.size(); ++i) {
    if (answer[i] >= '0' && answer[i] <= '9') {
      // With the 15th digit at index 16, the result starts at index 2. A longer run gives its
      // first 15 digits.
      if (++run == 15) return answer.substr(i - 14, 15);
    } else {
      run = 0;
    }
  }
  return {};
}
}  // namespace

bool IsAcceptedModemPort(const std::string& port) {
  if (!StartsWith(port, "/dev/") || port.find("..") != std::string::npos) return false;
  // The prefixes are tested on this result, not on the text given, and something must follow them:
  // "/dev/ttyUSB" alone is refused.
  std::string device = platform::CanonicalCharDevice(port);
  for (const char* prefix : {"/dev/ttyUSB", "/dev/ttyACM", "/dev/ttyS", "/dev/ttyAMA", "/dev/rfcomm", "/dev/pts/"})
    if (StartsWith(device, prefix) && device.size() > std::string(prefix).size()) return true;
  return false;
}

bool SendModemSms(const std::string& port, const std::string& number, const std::string& message) {
  if (!IsAcceptedModemPort(port)) return false;
  auto modem = platform::SerialPort::Open(port, kBaud);
  if (!modem) return false;
  // One number may take at most 9 s in all, however slowly the device takes our bytes.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWholeSendMs);
  auto write = [&](const std::string& bytes) {
    // Each write gets 3000 ms or what is left of the 9000 ms, whichever is less: with 2000 ms left
    // it gets 2000.
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    return left.count() > 0 && modem->Write(bytes, std::min<int>(kSendTimeoutMs, static_cast<int>(left.count())));
  };
  std::string answers;
  if (!write("AT+CMGF=1\r")) return false;
  answers += modem->Collect(300);
  if (!write("AT+CMGS=\"" + number + "\"\r")) return false;
  answers += modem->Collect(350);
  if (!write(message + '\x1A')) return false;
  answers += modem->Collect(1500);
  return answers.find("ERROR") == std::string::npos;
}

ModemProbe ProbeModem(const std::string& port) {
  ModemProbe probe;
  if (!IsAcceptedModemPort(port)) return probe;
  auto modem = platform::SerialPort::Open(port, kBaud);
  if (!modem) return probe;
  probe.opened = true;
  std::string model;
  if (modem->Write("AT+GMM\r\n", kProbeTimeoutMs)) model = modem->Collect(180);
  std::string serial;
  if (modem->Write("AT+CGSN\r\n", kProbeTimeoutMs)) serial = modem->Collect(220);
  probe.imei = FirstImei(serial);
  if (!model.empty() && model.find("ERROR") == std::string::npos) {
    // An answer of "AT+GMM", line breaks, "ABC 1", line breaks and "OK" leaves "ABC 1".
    for (const char* noise : {"AT+GMM", "OK", "\r", "\n"}) model = RemoveAll(model, noise);
    probe.model = Trim(model);
  }
  return probe;
}

}  // namespace orvela::messaging
