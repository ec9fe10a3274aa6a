// The update's install step on Windows: the batch file swaps the new program in, keeps the old one
// beside it and starts the new one, and the launcher refuses what cmd.exe would not read as text.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/Process.h"
#include "suite/ApplyScript.h"
#include "suite/UpdateInstall.h"
#include "support/Eventually.h"
#include "support/TempDir.h"

namespace orvela::suite {
namespace {

namespace fs = std::filesystem;

TEST(WindowsUpdate, TheBatchFileSwapsTheNewProgramInAndStartsIt) {
  test::TempDir dir;
  fs::create_directories(dir.Path() / "updates");
  // A batch file stands in for the program, so "starting" it leaves a mark.
  const std::string program = dir.Dir() + "Church Books\\orvela-vinto.cmd";
  fs::create_directories(dir.Path() / "Church Books");
  const std::string newFile = dir.Dir() + "updates\\orvela-vinto_1.3.0_win64.bin";
  test::WriteFile(fs::u8path(program), "old");
  test::WriteFile(fs::u8path(newFile), "@echo started> \"%~dp0started.txt\"\r\n");
  PendingInstall install{WriteApplyScript(dir.Dir() + "updates\\"), newFile};
  ASSERT_FALSE(install.script.empty());
  EXPECT_EQ(fs::u8path(install.script).filename(), "apply_update.cmd");

  ASSERT_TRUE(StartInstall(install, program, 0));
  EXPECT_TRUE(test::Eventually([&] { return fs::exists(dir.Path() / "Church Books" / "started.txt"); }));
  EXPECT_EQ(test::ReadFile(fs::u8path(program + ".bak")), "old");
  EXPECT_FALSE(fs::exists(fs::u8path(newFile)));
}

TEST(WindowsUpdate, ALineCmdWouldExpandIsNeverStarted) {
  test::TempDir dir;
  std::string script = WriteApplyScript(dir.Dir());
  ASSERT_FALSE(script.empty());
  for (const char* unsafe : {"C:\\%PATH%\\x.exe", "C:\\a\" & calc & \"b.exe", "C:\\a!b!.exe", "C:\\a\r\nb.exe"})
    EXPECT_FALSE(platform::StartScriptDetached(script, {unsafe, "new.bin"})) << unsafe;
}

}  // namespace
}  // namespace orvela::suite
