// Programs started and left to run (desktop notices, the update installer): they get their
// arguments as given, run in a session of their own with the signals a new program has, and are
// reaped when they end, so none stays behind as a zombie.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <sstream>
#include <string>

#include "platform/Platform.h"
#include "support/Eventually.h"
#include "support/TempDir.h"

namespace orvela {
namespace {

TEST(DetachedStart, RunsTheProgramInASessionOfItsOwnAndReapsIt) {
  test::TempDir dir;
  std::string report = dir.Dir() + "report.txt";
  // The child writes its arguments, its process id, its session and the signals it ignores, and
  // then renames the report into place so it is read whole.
  std::string script =
      "printf '%s|' \"$@\" > \"$0.tmp\"; echo >> \"$0.tmp\"; echo $$ >> \"$0.tmp\"; "
      "awk '{print $6}' /proc/$$/stat >> \"$0.tmp\"; grep SigIgn /proc/$$/status >> \"$0.tmp\"; mv \"$0.tmp\" \"$0\"";
  // A program that ignores broken pipes must not pass that on.
  auto previous = std::signal(SIGPIPE, SIG_IGN);
  bool started = platform::StartDetached("/bin/sh", {"-c", script, report, "one", "two words", "it's"});
  std::signal(SIGPIPE, previous);
  ASSERT_TRUE(started);
  ASSERT_TRUE(test::Eventually([&] { return std::filesystem::exists(report); }));

  std::istringstream lines(test::ReadFile(report));
  std::string arguments, pid, session, ignored;
  std::getline(lines, arguments);
  std::getline(lines, pid);
  std::getline(lines, session);
  std::getline(lines, ignored);
  EXPECT_EQ(arguments, "one|two words|it's|");
  EXPECT_EQ(session, pid) << "the child leads a session of its own";
  unsigned long long mask = std::stoull(ignored.substr(ignored.find(':') + 1), nullptr, 16);
  EXPECT_EQ(mask & (1ull << (SIGPIPE - 1)), 0u) << ignored;
  EXPECT_TRUE(test::Eventually([&] { return !std::filesystem::exists("/proc/" + pid); }))
      << "the ended child is still in the process table (a zombie)";
}

TEST(DetachedStart, AProgramThatCannotBeRunIsReported) {
  EXPECT_FALSE(platform::StartDetached("orvela-no-such-program", {}));
  EXPECT_FALSE(platform::StartDetached("/nonexistent/folder/program", {"x"}));
}

}  // namespace
}  // namespace orvela
