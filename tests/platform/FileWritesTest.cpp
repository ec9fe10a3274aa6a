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

TEST(AtomicFileWriter, PiecesAndALateOverwriteReplaceTheTargetOnlyOnCommit) {
  TempDir dir;
  fs::path target = dir.Path() / "backups" / "archive.zndbkp";
  WriteFile(target, "the old archive");
  {
    platform::AtomicFileWriter file(target.string());
    ASSERT_TRUE(file.Append("HEAD|0000|"));
    ASSERT_TRUE(file.Append(std::string(300000, 'x')));
    ASSERT_TRUE(file.WriteAt(5, "1234"));
    ASSERT_TRUE(file.Append("|tail"));
    EXPECT_EQ(ReadFile(target), "the old archive");  // nothing shows before the commit
    ASSERT_TRUE(file.Commit());
  }
  EXPECT_EQ(ReadFile(target), "HEAD|1234|" + std::string(300000, 'x') + "|tail");
  EXPECT_TRUE(Leftovers(target.parent_path(), {"archive.zndbkp"}).empty());
}

TEST(AtomicFileWriter, AWriterLetGoOfOrRefusedLeavesTheTargetAndNoTemporaries) {
  TempDir dir;
  fs::path target = dir.Path() / "archive.zndbkp";
  WriteFile(target, "keep");
  {
    platform::AtomicFileWriter file(target.string());
    ASSERT_TRUE(file.Append("half an archive"));
  }  // no commit: a backup that failed part-way
  EXPECT_EQ(ReadFile(target), "keep");
  EXPECT_TRUE(Leftovers(dir.Path(), {"archive.zndbkp"}).empty());

  // A folder where the file should be: the rename at the commit cannot replace it.
  fs::path blocked = dir.Path() / "blocked";
  fs::create_directories(blocked / "inside");
  platform::AtomicFileWriter file(blocked.string());
  ASSERT_TRUE(file.Append("new"));
  EXPECT_FALSE(file.Commit());
  EXPECT_FALSE(file.Append("more"));  // a spent writer refuses everything
  EXPECT_TRUE(fs::is_directory(blocked / "inside"));
  EXPECT_TRUE(Leftovers(dir.Path(), {"archive.zndbkp", "blocked"}).empty());

  // A regular file where the folder should be: nothing can be opened, and nothing is written.
  platform::AtomicFileWriter nowhere((target / "x.zndbkp").string());
  EXPECT_FALSE(nowhere.IsOpen());
  EXPECT_FALSE(nowhere.Append("x"));
  EXPECT_FALSE(nowhere.Commit());
  EXPECT_EQ(ReadFile(target), "keep");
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
