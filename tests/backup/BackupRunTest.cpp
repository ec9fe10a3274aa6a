/*
 * Checks how backups are configured, run, pruned and scheduled, using real files in a temporary
 * folder. The fixture joins an application context, its settings files and an open ledger, so a
 * test writes settings, starts a manual run or a scheduled tick, and then looks at the reply, the
 * saved settings and the folders. Those settings are shared state: a run takes its password and
 * folders from them and writes its outcome back. The remaining tests need no ledger and cover
 * pruning by file name, interval lengths, the folder picker's start folder and the search for sync
 * folders.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "backup/BackupArchive.h"
#include "backup/BackupConfig.h"
#include "backup/BackupLocations.h"
#include "backup/BackupRun.h"
#include "base/Codec.h"
#include "backup/SafeFiles.h"
#include "base/Files.h"
#include "ledger/OrvelaDB.h"
#include "platform/Platform.h"
#include "suite/SettingsFiles.h"
#include "suite/SuiteContext.h"
#include "support/TempDir.h"

namespace orvela::backup {
namespace {

namespace fs = std::filesystem;
using nlohmann::ordered_json;

// Directory iteration has no guaranteed order, so the names are sorted before tests compare them
// with a fixed list. The sort goes by character code, which puts "ORVELA-VINTO_..." ahead of the
// lower-case names.
std::vector<std::string> Names(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(PruneBackups, KeepsNewestOfThisProgramAndLeavesOthersAlone) {
  test::TempDir dir;
  for (const char* name : {"orvela-vinto_20250101_080000.zndbkp", "orvela-vinto_20250102_080000.zndbkp",
                           "ORVELA-VINTO_20250103_080000.zndbkp", "orvela-vinto_20250104_080000.zndbkp",
                           "orvela-vinto_20250105_080000.zndbkp", "kanisa-books_20240101_080000.zndbkp",
                           "kanisa-books_20240102_080000.zndbkp", "orvela-vinto_notes.txt"})
    test::WriteFile(dir.Path() / name, "x");
  // Five archives match the program name when case is ignored. Keeping three removes those of 1
  // and 2 January, so six of the eight files remain. The other program's older archives and the
  // .txt file do not count towards the limit.
  PruneBackups("orvela-vinto", dir.Dir(), 3);
  EXPECT_EQ(Names(dir.Path()), (std::vector<std::string>{
                                   "ORVELA-VINTO_20250103_080000.zndbkp", "kanisa-books_20240101_080000.zndbkp",
                                   "kanisa-books_20240102_080000.zndbkp", "orvela-vinto_20250104_080000.zndbkp",
                                   "orvela-vinto_20250105_080000.zndbkp", "orvela-vinto_notes.txt"}));
  PruneBackups("orvela-vinto", dir.Dir(), 1);  // below 2: nothing happens
  EXPECT_EQ(Names(dir.Path()).size(), 6u);
}

// The text is matched without regard to case or surrounding spaces. An unknown name such as
// "monthly" and an empty text both fall back to one day, 86400 seconds.
TEST(IntervalSeconds, NamedIntervalsAndDaily) {
  const std::pair<const char*, int64_t> cases[] = {
      {"hourly", 3600}, {" HOURLY ", 3600}, {"6hours", 21600}, {"weekly", 604800}, {"daily", 86400}, {"monthly", 86400}, {"", 86400}};
  for (const auto& [text, seconds] : cases) EXPECT_EQ(IntervalSeconds(text), seconds) << text;
}

// Member order matters: the context and the store take their paths from dir, so dir must be built
// first. Destruction runs in reverse, which closes the ledger before the temporary folder goes.
class BackupRunTest : public ::testing::Test {
 protected:
  test::TempDir dir;
  SuiteContext context{"orvela-vinto", "OrvelaVinto", dir.Dir(), 18945};
  SettingsFiles files;
  // Opening the store puts a ledger database at the path the context reports, so a run has
  // something to back up.
  std::unique_ptr<OrvelaDB> store = std::make_unique<OrvelaDB>(context.LedgerDbPath());

  // Loads, changes and saves the settings inside one WithFiles call, so the whole edit happens
  // while the same files are held. A failed save ends this helper with a fatal failure but does
  // not by itself stop the calling test.
  void Configure(const std::function<void(ordered_json&)>& change) {
    bool saved = files.WithFiles([&](const HeldFiles& held) {
      ordered_json config = LoadBackupConfig(context, held);
      change(config);
      return SaveBackupConfig(context, held, config);
    });
    ASSERT_TRUE(saved);
  }
  ordered_json Config() {
    return files.WithFiles([&](const HeldFiles& held) { return LoadBackupConfig(context, held); });
  }
};

TEST_F(BackupRunTest, PasswordIsSealedAtRestAndAPlainOldValueStillReads) {
  // The password is in plain text and there is no interval, so the load has to accept an unsealed
  // value and fill in "daily" itself.
  test::WriteFile(context.BackupConfigFile(), R"({"passphrase":"Harambee2025","keepCount":12})");
  EXPECT_EQ(Config()["passphrase"], "Harambee2025");
  EXPECT_EQ(Config()["keepCount"], 12);
  EXPECT_EQ(Config()["interval"], "daily");
  // The change is empty on purpose: loading and saving alone must replace the plain password on
  // disk with a sealed one.
  Configure([](ordered_json&) {});
  std::string onDisk = test::ReadFile(context.BackupConfigFile());
  EXPECT_EQ(onDisk.find("Harambee2025"), std::string::npos) << onDisk;
  EXPECT_EQ(Config()["passphrase"], "Harambee2025");
}

TEST_F(BackupRunTest, ArchiveOpensWithThePasswordAndHoldsTheLedger) {
  Configure([](ordered_json& c) { c["passphrase"] = "Harambee2025"; });
  // The request is left at its defaults, so the password has to come from the saved settings.
  BackupReply reply = RunBackup(context, files, RunBackupRequest{});
  ASSERT_TRUE(reply.result.ok) << reply.result.message;
  EXPECT_EQ(reply.body["status"], "ok");
  std::string fileName = reply.body["fileName"];
  EXPECT_EQ(reply.body["message"], "Backup saved safely on this device (" + fileName + ").");
  EXPECT_EQ(reply.body["localPath"], context.AppDir() + "backups" + platform::PathSeparator() + fileName);
  EXPECT_FALSE(reply.body.contains("dataBase64"));
  auto archive = ReadWholeFile(reply.body["localPath"]);
  ASSERT_TRUE(archive.has_value());
  // The size is compared with the archive read back from disk, so it must be the length of the
  // packed file and not that of its contents.
  EXPECT_EQ(reply.body["sizeBytes"], archive->size());
  OpenedArchive opened = OpenArchive(*archive, "Harambee2025");
  ASSERT_TRUE(opened.result.ok) << opened.result.message;
  auto doc = nlohmann::json::parse(opened.plaintext);
  EXPECT_EQ(doc["appSlug"], "orvela-vinto");
  // The backup settings (with the sealed password) never travel inside an archive.
  for (const auto& f : doc["files"]) EXPECT_NE(f["name"], "zendri_backup_config.json");
  EXPECT_EQ(reply.body["packedFiles"], doc["files"].size());
  ordered_json config = Config();
  EXPECT_EQ(config["lastBackupStatus"], "ok");
  EXPECT_EQ(config["lastBackupFile"], reply.body["localPath"]);
}

TEST_F(BackupRunTest, ShortPasswordIsRefusedBeforeAnythingHappens) {
  RunBackupRequest request;
  // Five characters as typed but three once trimmed, which is below the minimum of four.
  request.passphrase = " abc ";
  BackupReply reply = RunBackup(context, files, request);
  EXPECT_EQ(reply.result.status, 422);
  EXPECT_EQ(reply.result.message, "Enter a backup password of at least 4 characters.");
  // is_empty throws for a path that does not exist, so the backups folder must be present as well
  // as empty.
  EXPECT_TRUE(fs::is_empty(context.BackupsFolder()));
}

TEST_F(BackupRunTest, UnreachableSharedFolderGivesWarningAndLocalCopy) {
  // A regular file stands where a parent folder is needed, so creating the shared folder fails
  // without relying on permissions or a real drive.
  test::WriteFile(dir.Path() / "unplugged", "a file where the drive should be");
  RunBackupRequest request;
  request.passphrase = "Harambee2025";
  request.networkFolder = dir.Dir() + "unplugged/Zendri Backups";
  BackupReply reply = RunBackup(context, files, request);
  // Losing the shared copy does not fail the run: the result stays ok while the body's status
  // drops to "warning".
  ASSERT_TRUE(reply.result.ok) << reply.result.message;
  EXPECT_EQ(reply.body["status"], "warning");
  EXPECT_EQ(reply.body["networkSaved"], false);
  EXPECT_EQ(reply.body["networkPath"], "");
  std::string fileName = reply.body["fileName"];
  EXPECT_EQ(reply.body["message"], "Saved on this device (" + fileName +
                                       "), but your Drive / shared folder was unreachable: Could not create directory: " +
                                       dir.Dir() + "unplugged/Zendri Backups");
  EXPECT_TRUE(fs::exists(context.BackupsFolder() + fileName));
  // Values typed for a manual run are remembered.
  EXPECT_EQ(Config()["networkFolder"], dir.Dir() + "unplugged/Zendri Backups");
  EXPECT_EQ(Config()["passphrase"], "Harambee2025");
  EXPECT_EQ(Config()["lastBackupStatus"], "warning");
}

TEST_F(BackupRunTest, SharedFolderCopyIsPruned) {
  std::string shared = dir.Dir() + "Dropbox/Zendri Backups/orvela-vinto";
  // The dates lie in 2020 so that the archive made by this run is the newest of the five.
  for (int day = 1; day <= 4; ++day)
    test::WriteFile(shared + "/orvela-vinto_2020010" + std::to_string(day) + "_080000.zndbkp", "old");
  Configure([&](ordered_json& c) {
    c["passphrase"] = "Harambee2025";
    c["networkFolder"] = shared;
    c["keepCount"] = 3;
  });
  BackupReply reply = RunBackup(context, files, RunBackupRequest{});
  ASSERT_TRUE(reply.result.ok) << reply.result.message;
  std::string fileName = reply.body["fileName"];
  EXPECT_EQ(reply.body["status"], "ok");
  EXPECT_EQ(reply.body["networkSaved"], true);
  EXPECT_EQ(reply.body["networkPath"], shared + platform::PathSeparator() + fileName);
  EXPECT_EQ(reply.body["message"], "Backup saved safely to Device & Your Drive folder (" + fileName + ").");
  // The shared copy is the archive saved on this device, byte for byte.
  std::string local = test::ReadFile(reply.body["localPath"].get<std::string>());
  EXPECT_EQ(reply.body["sizeBytes"], local.size());
  EXPECT_EQ(test::ReadFile(reply.body["networkPath"].get<std::string>()), local);
  // Four old archives plus the new one make five. With keepCount 3, those of 1 and 2 January are
  // removed, and the new name sorts last because its date is later.
  EXPECT_EQ(Names(shared), (std::vector<std::string>{"orvela-vinto_20200103_080000.zndbkp",
                                                     "orvela-vinto_20200104_080000.zndbkp", fileName}));
}

TEST_F(BackupRunTest, ScheduledRunIntoAFolderThatCannotBeCreatedRecordsError) {
  test::WriteFile(dir.Path() / "blocker", "x");
  std::string local = dir.Dir() + "blocker/backups";
  // No interval is set, so the default of daily decides the next due time. An epoch of 0 makes the
  // run due at once.
  Configure([&](ordered_json& c) {
    c["passphrase"] = "Harambee2025";
    c["enabled"] = true;
    c["localFolder"] = local;
    c["nextBackupEpoch"] = 0;
  });
  ScheduledBackupTick(context, files, 1'700'000'000);
  ordered_json config = Config();
  EXPECT_EQ(config["lastBackupStatus"], "error");
  EXPECT_EQ(config["lastBackupMessage"], "Local folder write failed: Could not create directory: " + local);
  // The due time moves on by a day, to 1700086400, even though the run failed, so a broken folder
  // is not tried again on each tick.
  EXPECT_EQ(config["nextBackupEpoch"], 1'700'000'000 + 86400);
}

TEST_F(BackupRunTest, TickRunsOnlyWhenEnabledWithPasswordAndDue) {
  struct Case {
    bool enabled;
    std::string passphrase;
    int64_t next;
    bool runs;
  };
  const int64_t now = 1'700'000'000;
  // The first three cases each break one condition: switched off, a password that is too short,
  // and due one second from now. The fourth shows that a due time equal to now counts as due, and
  // the last that 0 does too.
  const Case cases[] = {
      {false, "Harambee2025", 0, false}, {true, "abc", 0, false},        {true, "Harambee2025", now + 1, false},
      {true, "Harambee2025", now, true}, {true, "Harambee2025", 0, true},
  };
  for (const Case& c : cases) {
    // Clears archives left by the previous case, so that a non-empty folder afterwards can only
    // come from this tick.
    for (const auto& entry : fs::directory_iterator(context.BackupsFolder())) fs::remove(entry.path());
    Configure([&](ordered_json& config) {
      config["enabled"] = c.enabled;
      config["passphrase"] = c.passphrase;
      config["interval"] = "hourly";
      config["nextBackupEpoch"] = c.next;
    });
    ScheduledBackupTick(context, files, now);
    EXPECT_EQ(!fs::is_empty(context.BackupsFolder()), c.runs) << c.enabled << c.passphrase << c.next;
    if (c.runs) {
      // After a run the due time must lie in the future, or the next tick would back up again.
      EXPECT_GT(Config()["nextBackupEpoch"].get<int64_t>(), now);
    }
  }
}

}  // namespace
}  // namespace orvela::backup

namespace orvela::backup {
namespace {

// A folder that does not exist, or an empty text, gives an empty start folder. Spaces around an
// existing path are trimmed before it is looked up.
TEST(FolderPicker, OpensAtAnExistingInitialFolderOnly) {
  test::TempDir dir;
  EXPECT_EQ(PickerStartFolder(dir.Dir() + "missing"), "");
  EXPECT_EQ(PickerStartFolder(""), "");
  EXPECT_EQ(PickerStartFolder(" " + dir.Path().string() + " "), dir.Path().string());
}

TEST(DetectSyncFolders, FindsServiceFoldersUnderHomeOnce) {
  test::TempDir home;
  // "Nextcloud/sub" also creates its parent Nextcloud, which is the folder expected in the result.
  for (const char* folder : {"Dropbox", "Google Drive", "Nextcloud/sub"}) fs::create_directories(home.Path() / folder);
  test::WriteFile(home.Path() / "OneDrive", "a file, not a folder");
  auto found = DetectSyncFolders("orvela-vinto", home.Dir());
  // Three entries, because OneDrive is a regular file here and is passed over. The assertion is
  // fatal since the lines below index into the list.
  ASSERT_EQ(found.size(), 3u) << found.dump();
  // Google Drive comes before Dropbox, which is neither the order of creation nor alphabetical, so
  // callers see the detector's own order.
  EXPECT_EQ(found[0]["name"], "Google Drive");
  EXPECT_EQ(found[0]["root"], home.Dir() + "Google Drive");
  const std::string sep(1, platform::PathSeparator());
  EXPECT_EQ(found[0]["path"], home.Dir() + "Google Drive" + sep + "Zendri Backups" + sep + "orvela-vinto");
  EXPECT_EQ(found[1]["name"], "Dropbox");
  EXPECT_EQ(found[2]["name"], "Nextcloud");
  // With no home folder the search returns an empty list and does not look relative to the current
  // directory.
  EXPECT_EQ(DetectSyncFolders("orvela-vinto", "").size(), 0u);
}

}  // namespace
}  // namespace orvela::backup
