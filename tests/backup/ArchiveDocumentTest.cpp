/*
 * Follows a backup in both directions: a data folder is packed into file entries and written with
 * a header as JSON text, and such text is checked and restored into a data folder. Two helpers
 * build documents by hand, with digests that match until a test changes them, so restoring can be
 * tested without packing first. Refusal tests compare the status and the whole message and then
 * look at the disk, because what was written matters as much as what was answered.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "backup/ArchiveDocument.h"
#include "base/Codec.h"
#include "base/Json.h"
#include "backup/SafeFiles.h"
#include "ledger/OrvelaDB.h"
#include "ledger/Sqlite.h"
#include "suite/SettingsFiles.h"
#include "suite/SuiteContext.h"
#include "support/TempDir.h"

namespace orvela::backup {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Size, digest and Base64 text all come from the same bytes, so an element passes the checks as
// built. A test that needs a damaged one overwrites a single member afterwards.
json Element(const std::string& name, const std::string& bytes, const std::string& kind = "json") {
  return {{"name", name}, {"kind", kind}, {"size", bytes.size()}, {"sha256", Sha256Hex(bytes)},
          {"dataBase64", Base64Encode(bytes)}};
}

json Document(json files, const std::string& slug = "orvela-vinto") {
  return {{"magic", "ZENDRI_BACKUP_ARCHIVE_V1"}, {"appSlug", slug}, {"appName", "Elsewhere"},
          {"version", "1.2.0"}, {"createdAt", "2025-03-14 18:30:05"}, {"machineId", "ZNM-0123456789AB"},
          {"files", std::move(files)}};
}

// GoogleTest makes a new fixture object for each test, so no files carry over from one test to the
// next. The folder is declared before the context because members are built in that order and the
// context takes its path.
class ArchiveDocumentTest : public ::testing::Test {
 protected:
  test::TempDir dir;
  // The capitals and the trailing blank must be gone from the slug later: the tests expect
  // 'orvela-vinto'.
  SuiteContext context{"Orvela-Vinto ", "OrvelaVinto", dir.Dir(), 18945};
  SettingsFiles suiteFiles;
  std::string Data(const std::string& name) { return context.DataFolder() + name; }
};

TEST_F(ArchiveDocumentTest, PacksDatabasesAndSettingsFilesOnly) {
  { OrvelaDB store(Data("orvela_vinto.sqlite3")); }
  test::WriteFile(Data("zendri_integrations.json"), R"({"a":1})");
  // None of these may be packed: backup settings, notifications (in capitals, so the comparison
  // must ignore case), SQLite's side files, the copy left by a restore, and a file of another
  // type.
  for (const char* skipped : {"zendri_backup_config.json", "ZENDRI_NOTIFICATIONS.json", "orvela_vinto.sqlite3-wal",
                              "x.sqlite3-shm", "old.db-journal", "orvela_vinto.sqlite3.pre_restore.bak", "notes.txt"})
    test::WriteFile(Data(skipped), "skip me");
  // A folder whose name ends in .json must not be taken for a file, and the file inside it must
  // not be found by descending.
  fs::create_directories(Data("sub.json"));
  test::WriteFile(Data("sub.json/inner.json"), "{}");

  std::vector<PackedFile> packed = PackDataFolder(context.DataFolder());
  ASSERT_EQ(packed.size(), 2u);
  std::map<std::string, PackedFile> byName;
  for (const auto& f : packed) byName[f.name] = f;
  ASSERT_TRUE(byName.count("orvela_vinto.sqlite3"));
  ASSERT_TRUE(byName.count("zendri_integrations.json"));
  EXPECT_EQ(byName["zendri_integrations.json"].kind, "json");
  EXPECT_EQ(byName["zendri_integrations.json"].bytes, R"({"a":1})");
  EXPECT_EQ(byName["orvela_vinto.sqlite3"].kind, "sqlite");
  EXPECT_EQ(byName["orvela_vinto.sqlite3"].bytes.compare(0, 15, "SQLite format 3"), 0);
}

TEST_F(ArchiveDocumentTest, DataFolderWithOnlyTheDatabasePacksOneElement) {
  { OrvelaDB store(Data("orvela_vinto.sqlite3")); }
  ArchiveDocument built = BuildArchiveDocument(context);
  ASSERT_EQ(built.files.size(), 1u);
  EXPECT_EQ(built.files[0].name, "orvela_vinto.sqlite3");
  EXPECT_EQ(built.document["magic"], "ZENDRI_BACKUP_ARCHIVE_V1");
  EXPECT_EQ(built.document["appSlug"], "orvela-vinto");
  EXPECT_EQ(built.document["version"], "1.2.0");
  EXPECT_EQ(built.document["machineId"], context.MachineId());
  EXPECT_EQ(built.document["createdAt"].get<std::string>().size(), 19u);
}

// The archive text is what the JSON writer gives for the whole document, for names that need
// escaping or replacing (quotes, backslashes, control characters, non-ASCII, invalid UTF-8), for
// bytes of every value, and for a file large enough to be digested beside its text.
TEST_F(ArchiveDocumentTest, ArchiveTextIsTheDocumentAsJson) {
  const std::string names[] = {"plain.json", "quote\"d.json", "back\\slash.json", "tab\t\x01.json",
                               "Zaka-\xC3\x91yumba.json", "broken\xC3.json", "del\x7F.json", ""};
  std::string everyByte;
  for (int i = 0; i < 256; ++i) everyByte += static_cast<char>(i);
  ArchiveDocument built;
  built.document = Document(json::array());
  // ArchiveText takes the entries from built.files, so the header goes without a files member of
  // its own; the expected text gets it last.
  built.document.erase("files");
  built.document["odd \"key\""] = json::array();
  json files = json::array();
  auto add = [&](const std::string& name, const std::string& bytes, const std::string& kind) {
    built.files.push_back({name, kind, bytes});
    files.push_back(Element(name, bytes, kind));
  };
  for (const std::string& name : names) add(name, name + " bytes", "json");
  add("empty.json", "", "json");
  // The length is 15 + 256 + 3145728 + 256 = 3146255 bytes, which leaves 2 over when divided by 3,
  // so the Base64 text ends in padding. Bytes of every value stand on both sides of the long run.
  add("ledger.sqlite3", std::string("SQLite format 3") + everyByte + std::string(3 << 20, 'x') + everyByte, "sqlite");
  nlohmann::ordered_json whole = built.document;
  whole["files"] = files;
  EXPECT_EQ(ArchiveText(built), DumpJson(whole));

  built.files.clear();
  whole["files"] = json::array();
  EXPECT_EQ(ArchiveText(built), DumpJson(whole));
}

TEST_F(ArchiveDocumentTest, RefusalsComeBeforeAnythingIsWritten) {
  const std::string good = R"({"restored":true})";
  json wrongShaLast = Element("zendri_rbac.json", "{}");
  wrongShaLast["sha256"] = std::string(64, '0');
  json badBase64 = Element("zendri_business.json", "{}");
  // One Base64 symbol carries 6 bits, too few for a byte, so decoding fails.
  badBase64["dataBase64"] = "A";
  struct Case {
    std::string name;
    std::string plaintext;
    int status;
    std::string error;
  };
  // In the last two cases a good element stands before the bad one. Restoring element by element
  // would have written it by the time the bad one was reached, so its absence shows that the whole
  // document is checked first.
  const Case cases[] = {
      {"not json", "not json at all", 422, "This file is not a valid Zendri backup copy."},
      {"array", "[1,2]", 422, "This file is not a valid Zendri backup copy."},
      {"magic", json{{"magic", "ZENDRI_BACKUP_ARCHIVE_V2"}, {"files", json::array()}}.dump(), 422,
       "Unsupported backup archive version."},
      {"other program", Document(json::array(), " Kanisa-Books ").dump(), 422,
       "This backup belongs to 'kanisa-books' and cannot be restored into 'orvela-vinto'."},
      {"no files", json{{"magic", "ZENDRI_BACKUP_ARCHIVE_V1"}, {"files", "x"}}.dump(), 422,
       "Backup archive contains no restorable files."},
      {"wrong sha256 on the last element",
       Document({Element("zendri_integrations.json", good), wrongShaLast}).dump(), 422,
       "Backup file appears damaged or incomplete (zendri_rbac.json)."},
      {"data that does not decode", Document({Element("zendri_integrations.json", good), badBase64}).dump(), 422,
       "This backup file appears damaged (zendri_business.json)."},
  };
  for (const Case& c : cases) {
    RestoreOutcome out = RestoreArchiveDocument(context, suiteFiles, c.plaintext);
    EXPECT_FALSE(out.result.ok) << c.name;
    EXPECT_EQ(out.result.status, c.status) << c.name;
    EXPECT_EQ(out.result.message, c.error) << c.name;
    EXPECT_FALSE(fs::exists(Data("zendri_integrations.json"))) << c.name;
  }
}

TEST_F(ArchiveDocumentTest, NamesAreReducedToBareNamesAndDotsAreIgnored) {
  test::WriteFile(Data("zendri_backup_config.json"), R"({"keepCount":7})");
  json noSha = Element("zendri_customers.json", "[]");
  // An empty digest is accepted, and the data is restored without a comparison.
  noSha["sha256"] = "";
  json files = {
      Element("../../etc/zendri_rbac.json", "{}"),           // ".." anywhere: ignored
      Element("x..json", "{}"),                             // two dots in a row: ignored
      Element("nested/folder/zendri_business.json", "{}"),  // restored under its bare name
      Element("C:\\Users\\me\\zendri_sms_log.json", "[]"),
      Element("zendri_backup_config.json", R"({"keepCount":3})"),  // never restored
      Element("readme.txt", "ignored"),
      noSha,
  };
  RestoreOutcome out = RestoreArchiveDocument(context, suiteFiles, Document(files).dump());
  ASSERT_TRUE(out.result.ok) << out.result.message;
  // Three of the seven elements remain: zendri_business.json, zendri_sms_log.json and
  // zendri_customers.json. The others are passed over without making the restore fail.
  EXPECT_EQ(out.restoredFiles, 3);
  EXPECT_EQ(out.createdAt, "2025-03-14 18:30:05");
  EXPECT_EQ(out.version, "1.2.0");
  EXPECT_TRUE(fs::exists(Data("zendri_business.json")));
  EXPECT_TRUE(fs::exists(Data("zendri_sms_log.json")));
  EXPECT_EQ(test::ReadFile(Data("zendri_customers.json")), "[]");
  EXPECT_FALSE(fs::exists(Data("zendri_rbac.json")));
  EXPECT_FALSE(fs::exists(dir.Path() / "etc"));
  EXPECT_FALSE(fs::exists(Data("x..json")));
  EXPECT_FALSE(fs::exists(Data("readme.txt")));
  EXPECT_EQ(test::ReadFile(Data("zendri_backup_config.json")), R"({"keepCount":7})");
}

TEST_F(ArchiveDocumentTest, DatabaseFailureStopsWithItsMessage) {
  { OrvelaDB store(Data("orvela_vinto.sqlite3")); }
  json files = {Element("zendri_integrations.json", "{}"),
                Element("orvela_vinto.sqlite3", "not a database image", "sqlite")};
  // The digest was worked out from these same bytes, so the early checks pass and the failure
  // comes while restoring the database: 500 instead of 422. The JSON element stands first, so it
  // is already written by then.
  RestoreOutcome out = RestoreArchiveDocument(context, suiteFiles, Document(files).dump());
  EXPECT_FALSE(out.result.ok);
  EXPECT_EQ(out.result.status, 500);
  EXPECT_EQ(out.result.message, "Could not restore your records (orvela_vinto.sqlite3): Backup copy appears incomplete.");
  EXPECT_TRUE(fs::exists(Data("zendri_integrations.json"))) << "files restored before it stay restored";
}

}  // namespace
}  // namespace orvela::backup
