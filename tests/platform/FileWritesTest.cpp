// The two file writes every stored file relies on: the atomic replace (settings files, exports,
// backup archives) and the private create (the secret key).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/Platform.h"
#include "support/TempDir.h"

namespace orvela {
namespace {

using test::ReadFile;
using test::TempDir;
using test::WriteFile;
namespace fs = std::filesystem;

int ModeOf(const fs::path& path) {
  struct stat st {};
  stat(path.c_str(), &st);
  return st.st_mode & 0777;
}

// Everything in the folder other than the names given: temporary files must not be left behind.
std::vector<std::string> Leftovers(const fs::path& folder, const std::vector<std::string>& expected) {
  std::vector<std::string> extra;
  for (const auto& entry : fs::directory_iterator(folder)) {
    std::string name = entry.path().filename().string();
    if (std::find(expected.begin(), expected.end(), name) == expected.end()) extra.push_back(name);
  }
  return extra;
}

TEST(WriteFileAtomic, CreatesFoldersAndReplacesTheWholeFileLeavingNoTemporaries) {
  TempDir dir;
  fs::path target = dir.Path() / "data" / "nested" / "settings.json";
  ASSERT_TRUE(platform::WriteFileAtomic(target.string(), std::string(10000, 'a')));
  ASSERT_TRUE(platform::WriteFileAtomic(target.string(), "short"));
  EXPECT_EQ(ReadFile(target), "short");
  EXPECT_TRUE(Leftovers(target.parent_path(), {"settings.json"}).empty());
}

TEST(WriteFileAtomic, FailureKeepsTheOldFileAndCleansUp) {
  TempDir dir;
  // A folder where the file should be: the rename cannot replace it.
  fs::path blocked = dir.Path() / "blocked";
  fs::create_directories(blocked / "inside");
  EXPECT_FALSE(platform::WriteFileAtomic(blocked.string(), "new"));
  EXPECT_TRUE(fs::is_directory(blocked / "inside"));
  EXPECT_TRUE(Leftovers(dir.Path(), {"blocked"}).empty());

  // A regular file where a parent folder should be: nothing can be created below it.
  WriteFile(dir.Path() / "plain", "keep");
  EXPECT_FALSE(platform::WriteFileAtomic((dir.Path() / "plain" / "x.json").string(), "new"));
  EXPECT_EQ(ReadFile(dir.Path() / "plain"), "keep");
}

TEST(WriteFileAtomic, ReadersSeeTheOldOrTheNewFileNeverAMixture) {
  TempDir dir;
  fs::path target = dir.Path() / "ledger-export.csv";
  const std::string first(256 * 1024, 'A');
  const std::string second(128 * 1024, 'B');
  ASSERT_TRUE(platform::WriteFileAtomic(target.string(), first));
  std::atomic<bool> done{false};
  std::atomic<int> torn{0};
  std::thread reader([&] {
    while (!done) {
      std::string seen = ReadFile(target);
      if (seen != first && seen != second) ++torn;
    }
  });
  for (int i = 0; i < 60; ++i) ASSERT_TRUE(platform::WriteFileAtomic(target.string(), i % 2 ? first : second));
  done = true;
  reader.join();
  EXPECT_EQ(torn.load(), 0);
}

TEST(CreatePrivateFile, OwnerOnlyModesAndNeverReplacesAnExistingFile) {
  TempDir dir;
  fs::path key = dir.Path() / "config" / "orvela-vinto" / "secret.key";
  ASSERT_TRUE(platform::CreatePrivateFile(key.string(), "first-key"));
  EXPECT_EQ(ModeOf(key), 0600);
  EXPECT_EQ(ModeOf(key.parent_path()), 0700);
  EXPECT_FALSE(platform::CreatePrivateFile(key.string(), "second-key"));
  EXPECT_EQ(ReadFile(key), "first-key");
  EXPECT_TRUE(Leftovers(key.parent_path(), {"secret.key"}).empty());
}

TEST(CreatePrivateFile, RacingCreatorsLeaveExactlyOneWholeWinner) {
  TempDir dir;
  fs::path key = dir.Path() / "secret.key";
  constexpr int kCreators = 8;
  std::atomic<int> winners{0};
  std::vector<std::thread> creators;
  for (int i = 0; i < kCreators; ++i)
    creators.emplace_back([&, i] {
      if (platform::CreatePrivateFile(key.string(), std::string(4096, static_cast<char>('a' + i)))) ++winners;
    });
  for (auto& t : creators) t.join();
  EXPECT_EQ(winners.load(), 1);
  std::string content = ReadFile(key);
  ASSERT_EQ(content.size(), 4096u);
  EXPECT_EQ(content, std::string(4096, content[0]));
}

}  // namespace
}  // namespace orvela
