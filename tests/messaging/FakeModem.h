// A GSM modem played on a pseudo-terminal: the code under test opens the slave side by its
// /dev/pts path, and a thread on the master side answers AT commands the way a SIM800-class modem
// does, recording every number and message it was given.
#pragma once
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace orvela::test {

// The modem thread alone touches pending_, number_ and inMessage_, so those need no lock. The
// transcript and the messages are also read by the test, so they are guarded by mutex_ and handed
// out as copies.
class FakeModem {
 public:
  struct Sms {
    std::string number;
    std::string text;
  };

  // refuseMessages: answer ERROR after each message instead of +CMGS and OK.
  explicit FakeModem(bool refuseMessages = false) : refuse_(refuseMessages) {
    char name[256] = {};
    // On failure the path stays empty and no thread starts; the destructor allows for both.
    if (openpty(&master_, &slave_, name, nullptr, nullptr) != 0) return;
    path_ = name;
    termios tio{};
    tcgetattr(slave_, &tio);
    // Raw mode stops the terminal from echoing replies back to the modem and from translating CR
    // or acting on control bytes such as 0x1A.
    cfmakeraw(&tio);
    tcsetattr(slave_, TCSANOW, &tio);
    thread_ = std::thread([this] { Run(); });
  }
  ~FakeModem() {
    stop_ = true;
    // The thread is joined before the descriptors are closed, so it can't poll or read a closed
    // one.
    if (thread_.joinable()) thread_.join();
    if (slave_ >= 0) close(slave_);
    if (master_ >= 0) close(master_);
  }
  FakeModem(const FakeModem&) = delete;
  FakeModem& operator=(const FakeModem&) = delete;

  const std::string& Path() const { return path_; }
  std::vector<Sms> Messages() {
    std::lock_guard<std::mutex> hold(mutex_);
    return messages_;
  }
  // Every byte the modem received, in order.
  std::string Transcript() {
    std::lock_guard<std::mutex> hold(mutex_);
    return transcript_;
  }

 private:
  void Reply(const std::string& text) {
    ssize_t ignored = write(master_, text.data(), text.size());
    (void)ignored;
  }

  // Takes every complete unit out of pending_: a command up to CR, or message text up to 0x1A. An
  // incomplete rest stays for the next read, since one read may hold half a command or several.
  void Handle() {
    for (;;) {
      if (inMessage_) {
        size_t end = pending_.find('\x1A');
        if (end == std::string::npos) return;
        {
          std::lock_guard<std::mutex> hold(mutex_);
          messages_.push_back({number_, pending_.substr(0, end)});
        }
        pending_.erase(0, end + 1);
        inMessage_ = false;
        Reply(refuse_ ? "\r\nERROR\r\n" : "\r\n+CMGS: 17\r\n\r\nOK\r\n");
        continue;
      }
      size_t end = pending_.find('\r');
      if (end == std::string::npos) return;
      // With CR LF endings the LF is left in pending_ and turns up at the head of the next line,
      // where it is stripped.
      std::string line = pending_.substr(0, end);
      pending_.erase(0, end + 1);
      while (!line.empty() && line.front() == '\n') line.erase(0, 1);
      if (line.empty()) continue;
      if (line.rfind("AT+CMGS=\"", 0) == 0 && line.size() > 10 && line.back() == '"') {
        // The opening part is 9 characters and the closing quote 1: AT+CMGS="+254" has 14, so 14 -
        // 10 = 4 characters are taken from index 9, giving +254.
        number_ = line.substr(9, line.size() - 10);
        inMessage_ = true;
        Reply("\r\n> ");
      } else if (line == "AT+GMM") {
        Reply("\r\nSIM800 R14.18\r\n\r\nOK\r\n");
      } else if (line == "AT+CGSN") {
        Reply("\r\n867856030123456\r\n\r\nOK\r\n");
      } else {
        Reply("\r\nOK\r\n");
      }
    }
  }

  void Run() {
    char buffer[1024];
    while (!stop_) {
      // The 50 ms limit lets the loop notice stop_ even when nothing arrives.
      pollfd p{master_, POLLIN, 0};
      if (poll(&p, 1, 50) <= 0 || !(p.revents & POLLIN)) continue;
      ssize_t n = read(master_, buffer, sizeof buffer);
      if (n <= 0) continue;
      {
        // Released before Handle, which locks the same non-recursive mutex to store a message.
        std::lock_guard<std::mutex> hold(mutex_);
        transcript_.append(buffer, static_cast<size_t>(n));
      }
      pending_.append(buffer, static_cast<size_t>(n));
      Handle();
    }
  }

  bool refuse_;
  int master_ = -1;
  int slave_ = -1;
  std::string path_;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::string transcript_;
  std::vector<Sms> messages_;
  std::string pending_;
  std::string number_;
  bool inMessage_ = false;
};

}  // namespace orvela::test
