// The install script against a fake program file in a temporary folder: it swaps the new file in
// and starts it, and it keeps the old program whenever the swap cannot be completed.
#include <gtest/gtest.h>

#include <filesystem>

#include "suite/HttpRunner.h"
#include "suite/ApplyScript.h"
#include "suite/UpdateInstall.h"
#include "support/Eventually.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

namespace orvela::suite {
namespace {

namespace fs = std::filesystem;

class UpdateInstallTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(dir_.Path() / "updates");
    program_ = (dir_.Path() / "orvela-vinto").string();
    newFile_ = (dir_.Path() / "updates" / "orvela-vinto_1.3.0_linux64.bin").string();
    test::WriteFile(program_, "#!/bin/sh\necho old\n");
    // The new program leaves a mark when it is started.
    test::WriteFile(newFile_, "#!/bin/sh\necho started > \"$(dirname \"$0\")/started.txt\"\n");
    script_ = WriteApplyScript(dir_.Dir() + "updates/");
    ASSERT_FALSE(script_.empty());
  }
  ProcessResult RunScript(const std::string& newFile) {
    return RunProcess("/bin/sh", {script_, program_, newFile}, 30000);
  }

  test::TempDir dir_;
  std::string program_;
  std::string newFile_;
  std::string script_;
};

using test::Eventually;

TEST_F(UpdateInstallTest, ReplacesTheProgramKeepsTheOldOneAndStartsTheNew) {
  ProcessResult run = RunScript(newFile_);
  EXPECT_TRUE(run.ok) << run.output;
  EXPECT_NE(test::ReadFile(program_).find("started.txt"), std::string::npos);
  EXPECT_EQ(test::ReadFile(program_ + ".bak"), "#!/bin/sh\necho old\n");
  EXPECT_FALSE(fs::exists(newFile_));
  EXPECT_FALSE(fs::exists(script_));  // the script deletes itself
  EXPECT_TRUE(Eventually([&] { return fs::exists(dir_.Path() / "started.txt"); }));
  EXPECT_EQ(fs::status(program_).permissions() & fs::perms::owner_exec, fs::perms::owner_exec);
}

TEST_F(UpdateInstallTest, AMissingNewFileLeavesTheProgramUntouched) {
  ProcessResult run = RunScript(newFile_ + ".gone");
  EXPECT_FALSE(run.ok);
  EXPECT_EQ(test::ReadFile(program_), "#!/bin/sh\necho old\n");
  EXPECT_FALSE(fs::exists(program_ + ".bak"));
}

TEST_F(UpdateInstallTest, AFailedMovePutsTheOldProgramBack) {
  // An mv that refuses to move the downloaded file, as a full or read-only disk would.
  fs::path bin = dir_.Path() / "bin";
  fs::create_directories(bin);
  test::WriteFile(bin / "mv",
                  "#!/bin/sh\n[ \"$1\" = -f ] && shift\ncase \"$1\" in *.bin) exit 1;; esac\nexec /bin/mv -f \"$@\"\n");
  fs::permissions(bin / "mv", fs::perms::owner_all);
  test::ScopedEnv path("PATH", bin.string() + ":" + std::getenv("PATH"));
  ProcessResult run = RunScript(newFile_);
  EXPECT_FALSE(run.ok);
  EXPECT_EQ(test::ReadFile(program_), "#!/bin/sh\necho old\n");
  EXPECT_FALSE(fs::exists(program_ + ".bak"));
  EXPECT_TRUE(fs::exists(newFile_));
}

TEST_F(UpdateInstallTest, PathsTravelAsArgumentsNeverInTheScriptText) {
  EXPECT_EQ(test::ReadFile(script_), ApplyScriptText());
  EXPECT_EQ(ApplyScriptText().find(dir_.Dir()), std::string::npos);
}

TEST_F(UpdateInstallTest, APendingInstallIsTakenOnceAndStartsTheScript) {
  UpdateState state;
  EXPECT_FALSE(StartInstall(TakePendingInstall(state), program_, 0));  // nothing pending
  state.Change([&](UpdateStatus& s) {
    s.status = "ready_to_restart";
    s.pendingUpdate = script_;
    s.pendingFile = newFile_;
  });
  PendingInstall install = TakePendingInstall(state);
  EXPECT_TRUE(TakePendingInstall(state).script.empty());  // a second take finds nothing
  ASSERT_TRUE(StartInstall(install, program_, 0));
  EXPECT_TRUE(Eventually([&] { return fs::exists(dir_.Path() / "started.txt"); }));
  EXPECT_EQ(test::ReadFile(program_ + ".bak"), "#!/bin/sh\necho old\n");
}

}  // namespace
}  // namespace orvela::suite
