// The folder dialog through the desktop's helper program: a stand-in zenity on PATH records its
// arguments and answers as the real one does (toolkit warnings first, the choice on the last line).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "platform/Desktop.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

namespace orvela {
namespace {

class FolderDialog : public ::testing::Test {
 protected:
  // The stand-in prints a warning and then the given answer, and exits with the given code.
  void UseDialog(const std::string& answer, int exitCode) {
    std::string script = "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + Calls() +
                         "'\necho 'Gtk-Message: 10:00:00: GtkDialog mapped without a transient parent.' >&2\n"
                         "printf '%s\\n' '" + answer + "'\nexit " + std::to_string(exitCode) + "\n";
    test::WriteFile(bin_.Path() / "zenity", script);
    chmod((bin_.Path() / "zenity").c_str(), 0755);
  }
  std::string Calls() const { return (bin_.Path() / "calls.txt").string(); }

  test::TempDir bin_;
  test::ScopedEnv path_{"PATH", bin_.Dir() + ":" + std::string(std::getenv("PATH") ? std::getenv("PATH") : "")};
};

TEST_F(FolderDialog, GivesTheChosenFolderAndOpensWhereAsked) {
  test::TempDir start;
  UseDialog("/media/usb/Church Backups", 0);
  auto chosen = platform::PickFolder("Choose Backup Folder", start.Path().string(), 5000);
  ASSERT_TRUE(chosen.has_value());
  EXPECT_EQ(*chosen, "/media/usb/Church Backups");
  EXPECT_EQ(test::ReadFile(Calls()), "--file-selection\n--directory\n--title=Choose Backup Folder\n--filename=" +
                                         start.Path().string() + "/\n");
}

TEST_F(FolderDialog, CancelledMissingOrSilentReadsAsNoChoice) {
  UseDialog("", 1);  // the user pressed Cancel
  EXPECT_FALSE(platform::PickFolder("Choose", "", 5000).has_value());
  EXPECT_EQ(test::ReadFile(Calls()), "--file-selection\n--directory\n--title=Choose\n");
  UseDialog("", 0);
  EXPECT_FALSE(platform::PickFolder("Choose", "", 5000).has_value());
  test::ScopedEnv noTools("PATH", bin_.Dir() + "/nowhere");
  EXPECT_FALSE(platform::PickFolder("Choose", "", 5000).has_value());
}

}  // namespace
}  // namespace orvela
