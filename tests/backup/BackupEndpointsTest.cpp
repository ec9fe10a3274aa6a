/*
 * Sends requests to the backup routes of a running test server: settings, running a backup,
 * restoring, downloading, listing and the cloud vault. A test starts a server with its own folder
 * and then checks the replies, the files on disk or, under the API lock, the ledger. Archives
 * either come from a run or are sealed in the test, so that a fault can be put inside one that
 * opens. For the cloud routes a fake vault answers, and what it received is checked too. Several
 * tests also search replies, files and vault requests for the password, which must not be there.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "backup/BackupArchive.h"
#include "backup/CloudVault.h"
#include "base/Codec.h"
#include "base/Text.h"
#include "platform/Platform.h"
#include "support/FakeServer.h"
#include "support/ScopedEnv.h"
#include "support/TestServer.h"

namespace orvela {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

const std::string kPassword = "Harambee2025";
// Where an attached drive, a USB stick and the system's own files are on each system.
#ifdef _WIN32
const char kAttachedShare[] = "D:\\share";
const char kUsbFolder[] = "E:\\Church";
const char kSystemFolder[] = "C:\\Windows\\System32\\Tasks";
#else
const char kAttachedShare[] = "/mnt/share";
const char kUsbFolder[] = "/media/usb/Church";
const char kSystemFolder[] = "/etc/cron.d";
#endif

// Records visitor receipts through the receipt endpoint, as the interface does; the numbers given.
std::vector<std::string> AddReceipts(test::TestServer& srv, const std::string& giver, int count) {
  std::vector<std::string> numbers;
  for (int i = 0; i < count; ++i) {
    auto reply = srv.Post("/api/receipt", {{"visitorName", giver}, {"paymentMode", "Cash Envelope"}, {"tithe", 500}});
    // EXPECT, because the ASSERT macros can only be used in functions that return void. A failed
    // request therefore does not stop the loop, and a receipt number missing from the reply is
    // stored as an empty string.
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.Json()["ok"], true) << reply.body;
    numbers.push_back(reply.Json().value("receiptNo", ""));
  }
  return numbers;
}

// The server works on the same store, so the API lock is held while reading. A std::mutex cannot
// be locked twice by one thread, so a caller must not hold it already. The query must name its
// result column n and give a row.
int64_t LedgerNumber(test::TestServer& srv, const std::string& sql) {
  std::lock_guard<std::mutex> hold(srv.Thread().ApiLock());
  return srv.Store().OpenQuery(sql)->Int("n");
}

// Every file under the program folder, as text, for checks that a secret never lies there.
std::string EverythingOnDisk(const test::TestServer& srv) {
  std::string all;
  // The files are read as raw bytes, databases and archives included, so a search finds text that
  // lies in them unencoded.
  for (const auto& entry : fs::recursive_directory_iterator(srv.Dir().Path()))
    if (entry.is_regular_file()) all += test::ReadFile(entry.path());
  return all;
}

TEST(BackupEndpoints, SettingsRules) {
  test::TestServer srv;
  // keepCount 10 differs from the default of 30, so the checks below would show it if part of the
  // refused request had been stored.
  auto refused = srv.Post("/api/zendri/backup/config", {{"enabled", true}, {"interval", "weekly"}, {"keepCount", 10}});
  EXPECT_EQ(refused.status, 422);
  EXPECT_EQ(refused.Json()["error"], "Set a backup password (at least 4 characters) before turning on automatic backups.");
  auto status = srv.Get("/api/zendri/backup/status").Json();
  EXPECT_EQ(status["config"]["enabled"], false);
  EXPECT_EQ(status["config"]["interval"], "daily") << "nothing of the refused request is stored";
  EXPECT_EQ(status["config"]["keepCount"], 30);
  EXPECT_EQ(status["config"]["passphraseConfigured"], false);
  EXPECT_EQ(status["config"]["passphraseMask"], "");
  EXPECT_EQ(status["config"]["localFolder"], srv.Dir().Dir() + "backups");
  EXPECT_EQ(status["config"]["lastBackupStatus"], "never");

  struct Case {
    json request;
    const char* member;
    json stored;
  };
  // The cases run in order on one server, so each starts from what the last one stored. "many"
  // follows 365 and gives 30, and "monthly" follows "6hours" and gives "daily": an unusable value
  // brings back the default and does not keep the earlier one. Numbers outside 3 to 365 go to the
  // nearer end, as 1 becomes 3 and 1000 becomes 365.
  const Case cases[] = {
      {{{"keepCount", 1}}, "keepCount", 3},
      {{{"keepCount", 1000}}, "keepCount", 365},
      {{{"keepCount", "many"}}, "keepCount", 30},
      {{{"keepCount", 45}}, "keepCount", 45},
      {{{"interval", "Hourly "}}, "interval", "hourly"},
      {{{"interval", "6HOURS"}}, "interval", "6hours"},
      {{{"interval", "monthly"}}, "interval", "daily"},
      {{{"cloudEmail", "  Treasurer@Church.ORG "}}, "cloudEmail", "treasurer@church.org"},
      {{{"localFolder", "   "}}, "localFolder", srv.Dir().Dir() + "backups"},
      {{{"networkFolder", " " + std::string(kAttachedShare) + " "}}, "networkFolder", kAttachedShare},
  };
  for (const Case& c : cases) {
    auto reply = srv.Post("/api/zendri/backup/config", c.request);
    ASSERT_EQ(reply.status, 200) << c.request.dump();
    EXPECT_EQ(reply.Json()["config"][c.member], c.stored) << c.request.dump();
  }

  // Password and switch come in one request, so the new password has to count before the rule on
  // automatic backups is applied.
  auto enabled = srv.Post("/api/zendri/backup/config", {{"passphrase", " " + kPassword + " "}, {"enabled", true}});
  ASSERT_EQ(enabled.status, 200);
  auto config = enabled.Json()["config"];
  EXPECT_EQ(config["enabled"], true);
  EXPECT_EQ(config["passphraseConfigured"], true);
  // Eight stars for a password of 12 characters: the mask does not give away the length.
  EXPECT_EQ(config["passphraseMask"], "********");
  EXPECT_EQ(config["nextBackupAt"].get<std::string>().size(), 19u);
  // A blank password keeps the stored one.
  auto blank = srv.Post("/api/zendri/backup/config", {{"passphrase", "  "}, {"enabled", true}});
  EXPECT_EQ(blank.status, 200);
  EXPECT_EQ(blank.Json()["config"]["passphraseConfigured"], true);
  auto off = srv.Post("/api/zendri/backup/config", {{"enabled", false}, {"notificationsEnabled", false}});
  EXPECT_EQ(off.Json()["config"]["nextBackupAt"], "");
  EXPECT_EQ(off.Json()["config"]["notificationsEnabled"], false);

  for (const auto& reply : {enabled, blank, off}) EXPECT_EQ(reply.body.find(kPassword), std::string::npos);
  EXPECT_EQ(EverythingOnDisk(srv).find(kPassword), std::string::npos);
}

TEST(BackupEndpoints, ArchiveFromAnotherInstallationRestoresWhileServing) {
  std::string archive;
  {
    // This server is destroyed before the second one starts; only the archive text leaves the
    // block.
    test::TestServer other;
    AddReceipts(other, "Elsewhere", 3);
    auto run = other.Post("/api/zendri/backup/run-now", {{"passphrase", kPassword}, {"downloadBase64", true}});
    ASSERT_EQ(run.status, 200) << run.body;
    EXPECT_EQ(run.Json()["status"], "ok");
    archive = run.Json()["dataBase64"];
    EXPECT_EQ(run.body.find(kPassword), std::string::npos);
    EXPECT_EQ(EverythingOnDisk(other).find(kPassword), std::string::npos);
  }

  test::TestServer srv;
  // Five receipts here against three in the archive, with another giver, so a replaced ledger can
  // be told from a kept or a merged one: 3 in all, not 5 or 8.
  AddReceipts(srv, "Here", 5);
  auto restored = srv.Post("/api/zendri/backup/restore", {{"passphrase", kPassword}, {"dataBase64", archive}});
  ASSERT_EQ(restored.status, 200) << restored.body;
  json body = restored.Json();
  EXPECT_EQ(body["ok"], true);
  EXPECT_GE(body["restoredFiles"], 1);
  EXPECT_EQ(body["backupVersion"], "1.2.0");
  EXPECT_EQ(body["message"], "Backup (" + body["backupCreatedAt"].get<std::string>() + ") restored safely!");

  // The running ledger sees the restored receipts, and the numbering continues after them.
  EXPECT_EQ(LedgerNumber(srv, "SELECT COUNT(*) AS n FROM receipts;"), 3);
  EXPECT_EQ(LedgerNumber(srv, "SELECT COUNT(*) AS n FROM receipts WHERE giver_name = 'Here';"), 0);
  std::vector<std::string> after = AddReceipts(srv, "After restore", 1);
  // The new receipt takes id 4, after the three restored ones; had the old ledger still been in
  // use it would be 6.
  EXPECT_EQ(LedgerNumber(srv, "SELECT id AS n FROM receipts WHERE giver_name = 'After restore';"), 4);
  ASSERT_EQ(after.size(), 1u);
  EXPECT_EQ(after[0], "RCT-" + NowLocal("%Y") + "-0004");
  // A copy under this name is left beside the database, and packing leaves such names out of later
  // archives.
  EXPECT_TRUE(fs::exists(srv.Dir().Dir() + "data/orvela_vinto.sqlite3.pre_restore.bak"));
}

TEST(BackupEndpoints, RestoreRefusals) {
  // A folder outside the program's own, so an archive in it exists and can be read but is in the
  // wrong place.
  test::TempDir scratch;
  test::TestServer srv;
  const std::string backups = srv.Dir().Dir() + "backups/";
  // Sealed with the right password, so that it opens and the refusal comes from the program name
  // inside.
  std::string otherProgram = backup::EncryptArchive(
      json{{"magic", "ZENDRI_BACKUP_ARCHIVE_V1"}, {"appSlug", "Kanisa-Books"}, {"files", json::array()}}.dump(), kPassword);
  json wrongSha = {{"name", "zendri_business.json"}, {"kind", "json"}, {"sha256", std::string(64, 'a')},
                   {"dataBase64", Base64Encode("{}")}};
  std::string damaged = backup::EncryptArchive(
      json{{"magic", "ZENDRI_BACKUP_ARCHIVE_V1"}, {"appSlug", "orvela-vinto"}, {"files", {wrongSha}}}.dump(), kPassword);
  test::WriteFile(backups + "saved.zndbkp", otherProgram);
  test::WriteFile(scratch.Path() / "elsewhere.zndbkp", otherProgram);
  const std::string onlySaved =
      "Only a backup saved in one of the program's backup folders can be restored from a path. Choose it from the "
      "list, or upload the file.";
  struct Case {
    const char* name;
    json request;
    int status;
    std::string error;
  };
  // The first case shows the order of the checks: "abc" has 3 characters, one short of the
  // minimum, and its path is outside the backup folders as well, yet the password is what is
  // reported. In "climbing out" the path begins with the backup folder's text and still leads out
  // of it, so comparing beginnings is not enough. In "bad Base64" the line break is skipped, QUJD
  // is a full group of four, and the single R left over cannot make a byte.
  const Case cases[] = {
      {"no usable password and none stored", {{"passphrase", "abc"}, {"filePath", "/nonexistent.zndbkp"}}, 422,
       "Enter your backup password to unlock and restore this backup."},
      {"nothing chosen", {{"passphrase", kPassword}}, 422,
       "Select a saved backup from the list or choose a backup file to restore."},
      {"unreadable file", {{"passphrase", kPassword}, {"filePath", backups + "missing.zndbkp"}}, 404,
       "Selected backup archive file could not be read from folder."},
      // Paths outside the backup folders are not read at all, so they cannot be probed.
      {"a system file", {{"passphrase", kPassword}, {"filePath", "/etc/passwd"}}, 403, onlySaved},
      {"an archive elsewhere", {{"passphrase", kPassword}, {"filePath", scratch.Dir() + "elsewhere.zndbkp"}}, 403,
       onlySaved},
      {"climbing out", {{"passphrase", kPassword}, {"filePath", backups + "../data/x.zndbkp"}}, 403, onlySaved},
      {"bad Base64", {{"passphrase", kPassword}, {"dataBase64", "QUJD\nR"}}, 422,
       "Uploaded backup file could not be decoded."},
      {"wrong password", {{"passphrase", "Harambee2024"}, {"dataBase64", Base64Encode(otherProgram)}}, 403,
       "Incorrect backup password or damaged backup file."},
      {"another program's archive", {{"passphrase", kPassword}, {"filePath", backups + "saved.zndbkp"}}, 422,
       "This backup belongs to 'kanisa-books' and cannot be restored into 'orvela-vinto'."},
      {"wrong sha256", {{"passphrase", kPassword}, {"dataBase64", Base64Encode(damaged)}}, 422,
       "Backup file appears damaged or incomplete (zendri_business.json)."},
  };
  for (const Case& c : cases) {
    auto reply = srv.Post("/api/zendri/backup/restore", c.request);
    EXPECT_EQ(reply.status, c.status) << c.name;
    EXPECT_EQ(reply.Json()["ok"], false) << c.name;
    EXPECT_EQ(reply.Json()["error"], c.error) << c.name;
  }
  EXPECT_FALSE(fs::exists(srv.Dir().Dir() + "data/zendri_business.json"));
}

TEST(BackupEndpoints, DownloadNamesAndSources) {
  test::TestServer srv;
  auto run = srv.Post("/api/zendri/backup/run-now", {{"passphrase", kPassword}});
  ASSERT_EQ(run.status, 200) << run.body;
  std::string fileName = run.Json()["fileName"];
  std::string onDisk = test::ReadFile(run.Json()["localPath"].get<std::string>());

  // %2F reaches the route as a slash, so the first name is "../" and a real file name. Two dots in
  // a row are refused wherever they stand, even in x..zndbkp, which has the right ending.
  for (const std::string& bad : {std::string("..%2F") + fileName, std::string("x..zndbkp"), std::string("notes.txt"),
                                 std::string(""), std::string("../data/orvela_vinto.sqlite3")}) {
    auto reply = srv.Get("/api/zendri/backup/download?file=" + bad);
    EXPECT_EQ(reply.status, 422) << bad;
    EXPECT_EQ(reply.Json()["error"], "Invalid backup filename.") << bad;
  }
  // A folder part is dropped; source "network" without a shared folder reads the local folder.
  for (const std::string& query : {"file=" + fileName, "file=/etc/" + fileName, "source=network&file=" + fileName}) {
    auto reply = srv.Get("/api/zendri/backup/download?" + query);
    ASSERT_EQ(reply.status, 200) << query;
    EXPECT_EQ(reply.Json()["fileName"], fileName);
    EXPECT_EQ(reply.Json()["sizeBytes"], onDisk.size());
    EXPECT_EQ(Base64Decode(reply.Json()["dataBase64"].get<std::string>()).value_or(""), onDisk);
  }
  // A well-formed name passes the name check, so what is missing is the file: 404 and not 422.
  auto missing = srv.Get("/api/zendri/backup/download?file=orvela-vinto_19990101_000000.zndbkp");
  EXPECT_EQ(missing.status, 404);
  EXPECT_EQ(missing.Json()["error"], "Backup archive file not found on disk.");
}

TEST(BackupEndpoints, StatusListsArchivesOnceAndMarksOtherPrograms) {
  test::TestServer srv;
  std::string local = srv.Dir().Dir() + "backups";
  test::WriteFile(local + "/orvela-vinto_20250101_080000.zndbkp", "a");
  test::WriteFile(local + "/orvela-vinto_20250102_080000.zndbkp", "bb");
  test::WriteFile(local + "/kanisa-books_20250103_080000.zndbkp", "ccc");
  test::WriteFile(local + "/readme.txt", "x");
  // The shared folder is the local folder written differently: each archive is listed once.
  ASSERT_EQ(srv.Post("/api/zendri/backup/config", {{"networkFolder", srv.Dir().Dir() + "data/../backups/"}}).status, 200);
  json backups = srv.Get("/api/zendri/backup/status").Json()["backups"];
  // Three archives, not six from reading the same folder under two spellings, and readme.txt is
  // not counted.
  ASSERT_EQ(backups.size(), 3u);
  // Newest first, with this program's archives ahead of others: kanisa-books has the latest date
  // in its name and still comes last.
  EXPECT_EQ(backups[0]["fileName"], "orvela-vinto_20250102_080000.zndbkp");
  EXPECT_EQ(backups[0]["matchesApp"], true);
  EXPECT_EQ(backups[0]["sizeBytes"], 2);
  EXPECT_EQ(backups[0]["location"], "On This Device");
  EXPECT_EQ(backups[0]["fullPath"], local + platform::PathSeparator() + "orvela-vinto_20250102_080000.zndbkp");
  EXPECT_EQ(backups[0]["modifiedAt"].get<std::string>().size(), 19u);
  EXPECT_EQ(backups[1]["fileName"], "orvela-vinto_20250101_080000.zndbkp");
  EXPECT_EQ(backups[2]["fileName"], "kanisa-books_20250103_080000.zndbkp");
  EXPECT_EQ(backups[2]["matchesApp"], false);
}

// A fake vault with one handler for each cloud route. The upload and download handlers read the
// fixture's members when a request arrives, so a test sets the reply before it sends one and can
// change it between requests. The address override is declared after the vault and is therefore
// destroyed before it.
class VaultTest : public ::testing::Test {
 protected:
  test::FakeServer vault;
  json uploadReply = {{"ok", true}};
  int uploadStatus = 200;
  std::string storedArchive;
  void SetUp() override {
    vault.Http().Post("/vault/api/suite/orvela-vinto/cloud-backup/upload", [this](const httplib::Request&, httplib::Response& res) {
      res.status = uploadStatus;
      res.set_content(uploadReply.dump(), "application/json");
    });
    vault.Http().Post("/vault/api/suite/orvela-vinto/cloud-backup/status", [](const httplib::Request&, httplib::Response& res) {
      res.status = 200;
      res.set_content(R"({"ok":true,"backups":[{"id":"b 1/x"}]})", "application/json");
    });
    vault.Http().Post(R"(/vault/api/suite/orvela-vinto/cloud-backup/download/(.+))",
                      [this](const httplib::Request& req, httplib::Response& res) {
                        auto body = json::parse(req.body);
                        // The proof is worked out again from the email in the request, so a test
                        // that restores from here has to set an email: without one the program
                        // proves its machine id instead.
                        if (!body.contains("vault_proof") || body["vault_proof"] != Proof(body["email"])) {
                          res.status = 401;
                          res.set_content(R"({"ok":false,"error":"Vault proof rejected."})", "application/json");
                          return;
                        }
                        res.set_content(json{{"ok", true}, {"backup_base64", Base64Encode(storedArchive)}}.dump(),
                                        "application/json");
                      });
    vault.Http().Post(R"(/vault/api/suite/orvela-vinto/cloud-backup/delete/(.+))", [](const httplib::Request&, httplib::Response& res) {
      res.status = 404;
      res.set_content(R"({"ok":false,"error":"No such backup."})", "application/json");
    });
    vault.Start();
    // The vault is reached through the one test seam for outside addresses.
    seam = std::make_unique<test::ScopedEnv>("ORVELA_TEST_PROVIDER_BASE", vault.Base() + "/");
  }
  std::unique_ptr<test::ScopedEnv> seam;

  // Worked out here from the proof's definition: label, slug, identity and password.
  static std::string Proof(const std::string& identity) {
    // Written out instead of calling the program's own function, so a change to the format there
    // makes these tests fail. The identity must be spelled exactly as the program sends it, since
    // a single capital letter would give another digest.
    return Sha256Hex("ZENDRI-VAULT-PROOF|orvela-vinto|" + identity + "|" + kPassword);
  }
};

TEST_F(VaultTest, UploadSendsProofNotPassword) {
  test::TestServer srv;
  ASSERT_EQ(srv.Post("/api/zendri/backup/config", {{"cloudEmail", "Treasurer@Church.org"}, {"remoteCloudEnabled", true}}).status, 200);
  auto run = srv.Post("/api/zendri/backup/run-now", {{"passphrase", kPassword}});
  ASSERT_EQ(run.status, 200) << run.body;
  json body = run.Json();
  std::string fileName = body["fileName"];
  EXPECT_EQ(body["cloudSaved"], true);
  EXPECT_EQ(body["message"], "Backup saved safely to Device & Remote Cloud (" + fileName + ").");
  auto seen = vault.Seen();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].Header("Content-Type"), "application/json");
  EXPECT_EQ(seen[0].body.find(kPassword), std::string::npos);
  json sent = json::parse(seen[0].body);
  // Stored in lower case by the settings; the proof is a digest, so it must be made from the same
  // spelling that is sent.
  EXPECT_EQ(sent["email"], "treasurer@church.org");
  EXPECT_EQ(sent["vault_proof"], Proof("treasurer@church.org"));
  EXPECT_EQ(sent["filename"], fileName);
  EXPECT_EQ(sent["app_version"], "1.2.0");
  EXPECT_EQ(Base64Decode(sent["backup_base64"].get<std::string>()).value_or(""),
            test::ReadFile(body["localPath"].get<std::string>()));
  EXPECT_EQ(srv.Get("/api/zendri/backup/status").Json()["config"]["lastCloudBackupAt"].get<std::string>().size(), 19u);
}

TEST_F(VaultTest, UploadWithoutEmailUsesMachineIdAndRefusalBecomesWarning) {
  test::TestServer srv;
  // The vault refuses, but the backup is saved on the device, so the run still answers 200 and
  // reports a warning.
  uploadStatus = 507;
  uploadReply = {{"ok", false}, {"error", " Vault quota is full. "}};
  auto run = srv.Post("/api/zendri/backup/run-now", {{"passphrase", kPassword}, {"uploadToCloud", true}});
  ASSERT_EQ(run.status, 200) << run.body;
  json body = run.Json();
  EXPECT_EQ(body["status"], "warning");
  EXPECT_EQ(body["cloudSaved"], false);
  EXPECT_EQ(body["cloudError"], "Vault quota is full.");
  EXPECT_EQ(body["message"], "Backup saved safely on this device (" + body["fileName"].get<std::string>() +
                                 "). Remote Cloud note: Vault quota is full.");
  json sent = json::parse(vault.Seen().at(0).body);
  EXPECT_EQ(sent["email"], "");
  std::string machineId = srv.Context().MachineId();
  EXPECT_EQ(sent["machine_id"], machineId);
  // With no email the machine id is the identity in the proof, while the email member is sent
  // empty.
  EXPECT_EQ(sent["vault_proof"], Proof(machineId));

  uploadStatus = 500;
  // An array has no error member to quote, so the message falls back to the status code.
  uploadReply = json::array();
  auto second = srv.Post("/api/zendri/backup/run-now", {{"passphrase", kPassword}, {"uploadToCloud", true}});
  EXPECT_EQ(second.Json()["cloudError"], "Remote Cloud upload did not complete (code 500).");
}

TEST_F(VaultTest, StatusRestoreAndDeleteThroughTheVault) {
  test::TestServer srv;
  ASSERT_EQ(srv.Post("/api/zendri/backup/config", {{"cloudEmail", "treasurer@church.org"}, {"passphrase", kPassword}}).status, 200);
  auto status = srv.Post("/api/zendri/backup/cloud/status", json::object());
  EXPECT_EQ(status.status, 200);
  EXPECT_EQ(status.Json()["backups"][0]["id"], "b 1/x");
  json sent = json::parse(vault.Seen().back().body);
  EXPECT_EQ(sent["vault_proof"], Proof("treasurer@church.org"));

  auto run = srv.Post("/api/zendri/backup/run-now", {{"downloadBase64", true}});
  // The upload handler keeps nothing, so the archive is handed to the fake vault here.
  storedArchive = *Base64Decode(run.Json()["dataBase64"].get<std::string>());
  auto restored = srv.Post("/api/zendri/backup/cloud/restore", {{"backupId", "b 1/x"}});
  ASSERT_EQ(restored.status, 200) << restored.body;
  EXPECT_EQ(restored.Json()["ok"], true);
  // The id travels percent-encoded and arrives whole (the fake server decodes the path).
  EXPECT_EQ(vault.Seen().back().path, "/vault/api/suite/orvela-vinto/cloud-backup/download/b 1/x");

  // Another account's proof is refused by the vault: its status and body come back unchanged.
  auto refused = srv.Post("/api/zendri/backup/cloud/restore",
                          {{"backupId", "b1"}, {"passphrase", "Other-Password"}});
  // The email is the same, but the proof was made with Other-Password, so it does not match the
  // one worked out from kPassword.
  EXPECT_EQ(refused.status, 401);
  EXPECT_EQ(refused.body, R"({"ok":false,"error":"Vault proof rejected."})");

  EXPECT_EQ(srv.Post("/api/zendri/backup/cloud/restore", json::object()).Json()["error"],
            "Select a Remote Cloud backup to restore.");
  auto deleted = srv.Post("/api/zendri/backup/cloud/delete", {{"backupId", "gone"}});
  EXPECT_EQ(deleted.status, 404);
  EXPECT_EQ(deleted.body, R"({"ok":false,"error":"No such backup."})");
  EXPECT_EQ(srv.Post("/api/zendri/backup/cloud/delete", {{"backupId", " "}}).Json()["error"], "Missing backup ID.");
  // Covers every request the vault received in this test, the refused ones included.
  for (const auto& request : vault.Seen()) EXPECT_EQ(request.body.find(kPassword), std::string::npos);
}

TEST(BackupEndpoints, VaultOutOfReachGives503) {
  // The test server's outside addresses are on a closed local port unless a test starts a fake.
  test::ScopedEnv noSeam("ORVELA_TEST_PROVIDER_BASE", nullptr);
  test::TestServer srv;
  auto status = srv.Post("/api/zendri/backup/cloud/status", {{"cloudEmail", "a@b.c"}});
  EXPECT_EQ(status.status, 503);
  EXPECT_EQ(status.Json()["error"], "Could not connect to Remote Cloud right now. Check your internet connection.");
  // The restore is given an id and a password so that it gets past its own checks and fails at the
  // connection.
  auto restore = srv.Post("/api/zendri/backup/cloud/restore", {{"backupId", "x"}, {"passphrase", kPassword}});
  EXPECT_EQ(restore.status, 503);
  EXPECT_EQ(restore.Json()["error"], "Could not download backup from Remote Cloud. Check your internet connection.");
}

}  // namespace
}  // namespace orvela

namespace orvela {
namespace {

TEST(BackupEndpoints, BackupFoldersAreOnlyWhereAUserWouldKeepThem) {
  test::TestServer srv;
  const std::string refused =
      "Choose a backup folder inside your home folder, the program's folder or a drive (the Browse button finds one).";
  struct Case {
    const char* route;
    json request;
  };
  // Both routes that take a folder must apply the rule, since a run can name one for itself. The
  // third case begins with the program's folder and then climbs out of it, so the path has to be
  // resolved before it is judged.
  const Case cases[] = {
      {"/api/zendri/backup/config", {{"localFolder", kSystemFolder}}},
      {"/api/zendri/backup/config", {{"networkFolder", "relative/folder"}}},
      {"/api/zendri/backup/config", {{"localFolder", srv.Dir().Dir() + "../../../../etc"}}},
      {"/api/zendri/backup/run-now", {{"passphrase", "Harambee2025"}, {"networkFolder", "/usr/lib"}}},
      {"/api/zendri/backup/run-now", {{"passphrase", "Harambee2025"}, {"localFolder", "/proc/self"}}},
  };
  for (const Case& c : cases) {
    auto reply = srv.Post(c.route, c.request);
    EXPECT_EQ(reply.status, 422) << c.request;
    EXPECT_EQ(reply.Json()["error"], refused) << c.request;
  }
  EXPECT_FALSE(fs::exists(std::string(kSystemFolder) + "/orvela"));
  EXPECT_EQ(srv.Get("/api/zendri/backup/status").Json()["config"]["localFolder"], srv.Dir().Dir() + "backups");
  // Nothing in this test makes the USB folder; it is accepted for where it is.
  EXPECT_EQ(srv.Post("/api/zendri/backup/config", {{"networkFolder", kUsbFolder}}).status, 200);
}

}  // namespace
}  // namespace orvela
