// Every call into the operating system goes through here, so another implementation can sit
// beside the POSIX one without touching the subsystems.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvela::platform {

// Absolute path of the running executable.
std::string ExecutablePath();
// The native path separator ('/' here).
char PathSeparator();
// An environment variable matched without regard to case; nullopt when missing.
std::optional<std::string> GetEnvNoCase(const std::string& name);
// Connects to 127.0.0.1:port over IPv4 TCP and closes again; true when the connect succeeded.
bool IsLocalPortOpen(uint16_t port);
// Closes a socket this process opened (a listening socket never served, say).
void CloseSocket(int socket);
void SleepMs(unsigned milliseconds);
bool SetCurrentDirectory(const std::string& folder);
// Opens a URL with the desktop's default handler without waiting (argument vector, no shell).
bool OpenUrl(const std::string& url);
// Starts program (looked up on PATH when it holds no "/") with the arguments and does not wait
// for it; it runs in a session of its own and may outlive the program. False when it could not
// be started.
bool StartDetached(const std::string& program, const std::vector<std::string>& arguments);
std::string HostName();
std::string HomeFolder();

// Blocks until the process is asked to stop (SIGTERM or SIGINT here) and returns the signal's
// number. The handlers are put in place by the first call to PrepareStopSignals (or this), so a
// stop asked for between the two is not lost.
void PrepareStopSignals();
int WaitForStopSignal();
// Asks this process to stop from inside, as SIGTERM would: WaitForStopSignal returns.
void RequestStop();
// This process's id.
long ProcessId();

// Puts the calling thread behind the process's other threads for this object's life, so work that
// may wait (a dashboard read) gives way on a busy machine to work that must not (a receipt). Where
// the system does not let a thread take its priority back (Linux, without CAP_SYS_NICE), the
// thread stays behind until it ends: use it on a thread whose work ends with the scope.
class BackgroundPriority {
 public:
  BackgroundPriority();
  ~BackgroundPriority();
  BackgroundPriority(const BackgroundPriority&) = delete;
  BackgroundPriority& operator=(const BackgroundPriority&) = delete;
  // False when the system refused; the thread then runs as before.
  bool Lowered() const { return lowered_; }

 private:
  int saved_ = 0;
  bool lowered_ = false;
};

// Takes the lock on path (created when missing, owner-only) for the rest of the process's life
// and writes text into it; false when another running process holds it. The system lets the lock
// go when the process ends, however it ends.
bool HoldInstanceLock(const std::string& path, const std::string& text);

// The file name this system gives a shared library: "lib<stem>.so" here, "<stem>.dll" on Windows.
std::string SharedLibraryFileName(const std::string& stem);

// A loaded shared library, by path or by a system library's file name ("libcurl.so.4"). Libraries
// that only some work needs are loaded on first use, so a program that never does that work never
// maps them (nor what they bring with them). One loaded with Load stays mapped for the life of the
// process even after this object goes: a library such as a web view starts threads of its own that
// may still run when its entry point has returned, and unmapping their code under them crashes the
// program. One loaded with LoadReleasable is unmapped when this object goes, with what it brought:
// only for a library none of whose code can still run by then.
class SharedLibrary {
 public:
  static std::unique_ptr<SharedLibrary> Load(const std::string& path) { return Open(path, false); }
  static std::unique_ptr<SharedLibrary> LoadReleasable(const std::string& path) { return Open(path, true); }
  ~SharedLibrary();
  SharedLibrary(const SharedLibrary&) = delete;
  SharedLibrary& operator=(const SharedLibrary&) = delete;
  void* Symbol(const char* name) const;
  // Sets function to the named function of the library; false when the library has none.
  template <class Function>
  bool Find(const char* name, Function& function) const {
    function = reinterpret_cast<Function>(Symbol(name));
    return function != nullptr;
  }

 private:
  static std::unique_ptr<SharedLibrary> Open(const std::string& path, bool releasable);
  SharedLibrary(void* handle, bool releasable) : handle_(handle), releasable_(releasable) {}
  void* handle_;
  bool releasable_;
};

}  // namespace orvela::platform

namespace orvela::platform {

// Writes the bytes to a temporary file beside the target, flushes it to disk, renames it over the
// target in one step and flushes the folder: the target is always either the old or the new file.
bool WriteFileAtomic(const std::string& path, const std::string& bytes);

// The same for a file written in pieces, so a large one need never be held whole: the pieces go to
// a temporary file beside the target, which replaces the target only on Commit. A writer let go of
// without a Commit removes its temporary file. After a failure, errno tells why where the system
// sets it; every later call fails too.
class AtomicFileWriter {
 public:
  explicit AtomicFileWriter(const std::string& path);
  ~AtomicFileWriter();
  AtomicFileWriter(const AtomicFileWriter&) = delete;
  AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

  bool IsOpen() const { return handle_ != kClosed; }
  bool Append(std::string_view bytes);
  // Writes over bytes already appended (a length or a checksum known only at the end).
  bool WriteAt(uint64_t offset, std::string_view bytes);
  // Flushes the file to disk and moves it over the target; false leaves the target as it was.
  bool Commit();

 private:
  static constexpr intptr_t kClosed = -1;
  void Abandon();

  std::string path_;
  std::string temp_;
  intptr_t handle_ = kClosed;  // the descriptor or handle of the temporary file
};

}  // namespace orvela::platform

#include <functional>

namespace orvela::platform {

// The small native window that keeps the program alive beside the browser.
struct ControllerWindowSpec {
  std::string caption;
  std::string text;
  std::string openLabel;
  std::string quitLabel;
  std::string iconPath;  // may be empty
  int left = 180;
  int top = 180;
  int width = 480;
  int height = 190;
  std::function<void()> onOpen;  // the open button
};

// Shows the window and runs its loop until it is closed (close box or quit button); false when
// no window system is available: the window's module is not beside the executable (a build
// without a desktop), cannot be loaded, or finds no display.
bool RunControllerWindowLoop(const ControllerWindowSpec& spec);
// The window module's entry point, exported by that name: 1 once the window has been shown and
// closed, 0 when no display could be opened.
using ControllerWindowEntry = int (*)(const ControllerWindowSpec* spec);

// A stop request (a stop signal or RequestStop) must also end a window's event loop, or the program
// stays open behind its window. Arranges that for the next loop the window toolkit runs, ours or
// the web-view library's (it shares the process's toolkit); nothing without the window module.
void EndWindowLoopOnStop();

}  // namespace orvela::platform

namespace orvela::platform {

// The user's configuration folder: $XDG_CONFIG_HOME when set and absolute, else $HOME/.config.
std::string UserConfigFolder();
// Creates path (and its missing folders, mode 0700) holding bytes, readable by the owner only
// (mode 0600). Never replaces an existing file: false when path exists or cannot be written, so two
// processes racing to create it keep one winner.
bool CreatePrivateFile(const std::string& path, const std::string& bytes);

}  // namespace orvela::platform

namespace orvela::platform {

// The first IPv4 address of this machine's interfaces that begins "192.168.", "10." or "172."
// (the address phones on the same network use); "" when there is none.
std::string FirstLanIPv4();

}  // namespace orvela::platform
