// The Windows seams that a treasurer's files and the program's start-up rest on, run under Wine.
#include <gtest/gtest.h>
#include <windows.h>
#include <shellapi.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <filesystem>

#include "platform/Platform.h"
#include "platform/Printers.h"
#include "platform/Process.h"
#include "platform/SerialPort.h"
#include "platform/windows/CommandLine.h"
#include "platform/windows/WideText.h"
#include "suite/SecretProtection.h"
#include "support/Eventually.h"
#include "support/TempDir.h"

namespace orvela {
namespace {

namespace fs = std::filesystem;

// Round trip: CommandLine joins the arguments into one string and CommandLineToArgvW splits it by
// the Windows quoting rules. The list holds the awkward cases. "ends in space\" needs quotes
// because of its spaces, so its last backslash must be doubled or it would escape the closing
// quote and swallow the next argument.
TEST(WindowsCommandLine, EveryArgumentArrivesAsGiven) {
  const std::vector<std::string> arguments = {
      "plain", "two words", "", "say \"hi\"", "ends\\", "ends in space\\", "a\\\\\"b", "tab\there", "Kanisa Kuu – Ksh 1,000"};
  std::wstring line = platform::windows::CommandLine("prog.exe", arguments);
  int count = 0;
  // CommandLineToArgvW returns one block that LocalFree must release; the deleter does so even
  // when an ASSERT returns early.
  std::unique_ptr<LPWSTR, decltype(&LocalFree)> parsed(CommandLineToArgvW(line.c_str(), &count), &LocalFree);
  ASSERT_TRUE(parsed);
  // The program's name comes first, so nine arguments parse to a count of ten and argument i sits
  // at index i + 1.
  ASSERT_EQ(count, static_cast<int>(arguments.size()) + 1) << platform::windows::Narrow(line);
  EXPECT_EQ(platform::windows::Narrow(parsed.get()[0]), "prog.exe");
  for (size_t i = 0; i < arguments.size(); ++i)
    EXPECT_EQ(platform::windows::Narrow(parsed.get()[i + 1]), arguments[i]) << platform::windows::Narrow(line);
}

TEST(WindowsFiles, AtomicWriteReplacesTheWholeFileAndLeavesNothingBeside) {
  test::TempDir dir;
  // Nothing here makes the settings folder, so the write has to create it.
  const std::string path = dir.Dir() + "settings\\church.json";
  ASSERT_TRUE(platform::WriteFileAtomic(path, "first"));
  // The length is given because a plain literal would end at the zero byte: 6 + 1 + 11 = 18 bytes
  // must all reach the file.
  ASSERT_TRUE(platform::WriteFileAtomic(path, std::string("second\0with a zero", 18)));
  EXPECT_EQ(test::ReadFile(fs::u8path(path)), std::string("second\0with a zero", 18));
  // One entry means that no temporary file was left next to the target.
  EXPECT_EQ(std::distance(fs::directory_iterator(fs::u8path(dir.Dir() + "settings")), fs::directory_iterator()), 1);
}

// A write at an offset moves this handle's file pointer; what is appended after it must still
// follow the end.
TEST(WindowsFiles, PiecewiseWriteKeepsAppendingAfterAnOverwriteAndAbandonsCleanly) {
  test::TempDir dir;
  const std::string path = dir.Dir() + "backups\\archive.zndbkp";
  {
    platform::AtomicFileWriter file(path);
    ASSERT_TRUE(file.Append("HEAD|0000|body"));
    // Offset 5 is just past "HEAD|", so "1234" replaces "0000" and leaves the pointer at 9. An
    // append that wrote there would cover "|body" and give "HEAD|1234|tail".
    ASSERT_TRUE(file.WriteAt(5, "1234"));
    ASSERT_TRUE(file.Append("|tail"));
    ASSERT_TRUE(file.Commit());
  }
  EXPECT_EQ(test::ReadFile(fs::u8path(path)), "HEAD|1234|body|tail");
  {
    // The writer goes out of scope without Commit, so its "half" must vanish and the earlier
    // archive stay as it was.
    platform::AtomicFileWriter abandoned(path);
    ASSERT_TRUE(abandoned.Append("half"));
  }
  EXPECT_EQ(test::ReadFile(fs::u8path(path)), "HEAD|1234|body|tail");
  EXPECT_EQ(std::distance(fs::directory_iterator(fs::u8path(dir.Dir() + "backups")), fs::directory_iterator()), 1);
}

TEST(WindowsFiles, PrivateFileIsCreatedOnceAndNeverReplaced) {
  test::TempDir dir;
  const std::string path = dir.Dir() + "keys\\secret.key";
  ASSERT_TRUE(platform::CreatePrivateFile(path, "one"));
  // The refusal alone is not enough: the read below shows that the first content survived the
  // second call.
  EXPECT_FALSE(platform::CreatePrivateFile(path, "two"));
  EXPECT_EQ(test::ReadFile(fs::u8path(path)), "one");
  EXPECT_EQ(std::distance(fs::directory_iterator(fs::u8path(dir.Dir() + "keys")), fs::directory_iterator()), 1);
}

TEST(WindowsInstance, SecondHoldOfTheLockIsRefusedWhileItsTextStaysReadable) {
  test::TempDir dir;
  const std::string path = dir.Dir() + "orvela_vinto.lock";
  ASSERT_TRUE(platform::HoldInstanceLock(path, "18945"));
  // The first hold is still in force, and even the same process must not get a second one. The
  // refused call must also leave the first text alone, and the lock must let another handle read
  // it.
  EXPECT_FALSE(platform::HoldInstanceLock(path, "18946"));
  EXPECT_EQ(test::ReadFile(fs::u8path(path)), "18945");
}

TEST(WindowsProgram, KnowsItsOwnPathAndTheUsersFolders) {
  const std::string self = platform::ExecutablePath();
  EXPECT_TRUE(fs::exists(fs::u8path(self))) << self;
  EXPECT_EQ(fs::u8path(self).extension(), ".exe");
  EXPECT_EQ(platform::PathSeparator(), '\\');
  EXPECT_FALSE(platform::HostName().empty());
  EXPECT_EQ(platform::GetEnvNoCase("userprofile").value_or("<none>"), platform::HomeFolder());
  EXPECT_FALSE(platform::GetEnvNoCase("ORVELA_SURELY_NOT_SET").has_value());
}

TEST(WindowsProcess, OutputAndExitCodeComeBackAndAMissingProgramIsNotStarted) {
  platform::SpawnOutcome echoed = platform::SpawnProcess("cmd.exe", {"/c", "echo", "Sadaka"}, 60000);
  EXPECT_TRUE(echoed.started);
  EXPECT_FALSE(echoed.timedOut);
  EXPECT_EQ(echoed.exitCode, 0);
  // A search rather than an equality, since echo adds a line end to the word.
  EXPECT_NE(echoed.output.find("Sadaka"), std::string::npos) << echoed.output;
  platform::SpawnOutcome failed = platform::SpawnProcess("cmd.exe", {"/c", "exit", "3"}, 60000);
  EXPECT_EQ(failed.exitCode, 3);
  platform::SpawnOutcome missing = platform::SpawnProcess("no-such-program-here.exe", {}, 60000);
  EXPECT_FALSE(missing.started);
  // An exit code of -1 goes with started being false; no program ran to give one.
  EXPECT_EQ(missing.exitCode, -1);
}

TEST(WindowsProcess, OutputLargerThanThePipeArrivesWhole) {
  test::TempDir dir;
  std::string report;
  // At least 307,200 bytes, so the output must be drained while the program runs. If the caller
  // waited for the exit first, type would block on a full pipe until the time-out.
  for (int line = 0; report.size() < 300 * 1024; ++line) report += "RCT-2026-" + std::to_string(line) + " KES 1,000.00\r\n";
  test::WriteFile(dir.Path() / "report.txt", report);
  platform::SpawnOutcome typed = platform::SpawnProcess("cmd.exe", {"/c", "type", (dir.Path() / "report.txt").string()}, 60000);
  EXPECT_FALSE(typed.timedOut);
  EXPECT_EQ(typed.exitCode, 0);
  EXPECT_EQ(typed.output, report);
}

TEST(WindowsProcess, TimeOutEndsTheProgram) {
  // ping waits a second between its tries: thirty of them outlast the time-out many times over.
  platform::SpawnOutcome outcome = platform::SpawnProcess("cmd.exe", {"/c", "ping", "-n", "30", "127.0.0.1"}, 1500);
  EXPECT_TRUE(outcome.started);
  EXPECT_TRUE(outcome.timedOut);
  // A program may also return 1 by itself, so timedOut is what tells the two apart.
  EXPECT_EQ(outcome.exitCode, 1);
}

TEST(WindowsSecrets, SealedPerUserPlainValuesReadAndForeignSealsReadEmpty) {
  std::optional<std::string> sealed = suite::ProtectSecret("sk_live_church_key");
  ASSERT_TRUE(sealed);
  EXPECT_TRUE(suite::IsProtectedSecret(*sealed));
  EXPECT_EQ(sealed->find("sk_live"), std::string::npos);
  EXPECT_EQ(suite::UnprotectSecret(*sealed), "sk_live_church_key");
  EXPECT_EQ(suite::ProtectSecret("").value_or("<none>"), "");
  struct Case {
    std::string stored;
    std::string reads;
  };
  // Text without a seal is returned as it stands, while a seal that cannot be opened reads as
  // empty, so the sealed text is never taken for the secret itself. The last row cuts eight
  // characters off a good seal.
  const Case cases[] = {
      {"an older plain password", "an older plain password"},
      {"zndsec:v1:AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA", ""},  // sealed by the Linux build
      {std::string(suite::kProtectedSecretPrefix) + "bm10NOYzUlusGy==", ""},  // damaged
      {sealed->substr(0, sealed->size() - 8), ""},
  };
  for (const Case& c : cases) EXPECT_EQ(suite::UnprotectSecret(c.stored), c.reads) << c.stored;
}

TEST(WindowsDevices, AbsentPortsAndPrintersAnswerPlainly) {
  EXPECT_EQ(platform::SerialPort::Open("COM97", 115200), nullptr);
  EXPECT_EQ(platform::SerialPort::Open("not a port", 115200), nullptr);
  // An ordinary file that exists is still not a character device, so the answer is empty.
  EXPECT_EQ(platform::CanonicalCharDevice("C:\\windows\\win.ini"), "");
  // rfind with position 0 tests only the start of the name. This loop and the one over printers
  // pass on a machine that lists none.
  for (const std::string& device : platform::ListModemDevices()) EXPECT_EQ(device.rfind("COM", 0), 0u) << device;
  EXPECT_FALSE(platform::PrintDocument("No Such Printer 42", "Receipt", "text", platform::PrintFormat::Text).ok);
  for (const platform::PrinterInfo& printer : platform::ListPrinters()) EXPECT_FALSE(printer.name.empty());
}

TEST(WindowsNetwork, TheLanAddressIsAnIPv4AddressOrNothing) {
  std::string address = platform::FirstLanIPv4();
  if (address.empty()) return;  // a machine with no network card but loopback
  EXPECT_EQ(std::count(address.begin(), address.end(), '.'), 3) << address;
  // A loopback address would be of no use to other machines on the network.
  EXPECT_NE(address.rfind("127.", 0), 0u) << address;
}

// The stop request (the console's Ctrl+C or the restart after an update) ends the window's loop,
// even when it comes before the loop has started.
TEST(WindowsControllerWindow, AStopRequestEndsItsLoop) {
  platform::ControllerWindowSpec spec;
  spec.caption = "OrvelaVinto \u2014 Engine Running";
  spec.text = "Keep this window open.";
  spec.openLabel = "Open Application Window";
  spec.quitLabel = "Save & Quit";
  // Sent before the loop runs, so the request must be remembered until the loop can act on it.
  platform::RequestStop();
  // Should the stop not reach the loop, this ends it after a minute and the test fails, not hangs.
  std::atomic<bool> rescued = false;
  std::atomic<bool> done = false;
  // Taken on the test's own thread, which runs the loop; inside the guard the call would give the
  // guard's id and WM_QUIT would miss the loop.
  DWORD loopThread = GetCurrentThreadId();
  std::thread guard([&] {
    if (test::Eventually([&] { return done.load(); })) return;
    rescued = true;
    PostThreadMessageW(loopThread, WM_QUIT, 0, 0);
  });
  bool shown = platform::RunControllerWindowLoop(spec);
  // Set before the join, or the guard would wait out its full limit and count as a rescue.
  done = true;
  guard.join();
  // GTEST_SKIP returns from the test, so it must follow the join: destroying a thread that is
  // still joinable ends the whole process.
  if (!shown) GTEST_SKIP() << "no window station in this Wine session";
  EXPECT_FALSE(rescued);
}

}  // namespace
}  // namespace orvela
