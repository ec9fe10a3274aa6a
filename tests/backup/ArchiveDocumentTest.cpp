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

json Element(const std::string& name, const std::string& bytes, const std::string& kind = "json") {
  return {{"name", name}, {"kind", kind}, {"size", bytes.size()}, {"sha256", Sha256Hex(bytes)},
          {"dataBase64", Base64Encode(bytes)}};
}

json Document(json files, const std::string& slug = "orvela-vinto") {
  return {{"magic", "ZENDRI_BACKUP_ARCHIVE_V1"}, {"appSlug", slug}, {"appName", "Elsewhere"},
          {"version", "1.2.0"}, {"createdAt", "2025-03-14 18:30:05"}, {"machineId", "ZNM-0123456789AB"},
          {"files", std::move(files)}};
}

class ArchiveDocumentTest : public ::testing::Test {
 protected:
  test::TempDir dir;
  SuiteContext context{"Orvela-Vinto ", "OrvelaVinto", dir.Dir(), 18945};
  SettingsFiles suiteFiles;
  std::string Data(const std::string& name) { return context.DataFolder() + name; }
};

TEST_F(ArchiveDocumentTest, PacksDatabasesAndSettingsFilesOnly) {
  { OrvelaDB store(Data("orvela_vinto.sqlite3")); }
  test::WriteFile(Data("zendri_integrations.json"), R"({"a":1})");
  for (const char* skipped : {"zendri_backup_config.json", "ZENDRI_NOTIFICATIONS.json", "orvela_vinto.sqlite3-wal",
                              "x.sqlite3-shm", "old.db-journal", "orvela_vinto.sqlite3.pre_restore.bak", "notes.txt"})
    test::WriteFile(Data(skipped), "skip me");
  fs::create_directories(Data("sub.json"));
  test::WriteFile(Data("sub.json/inner.json"), "{}");

  PackedFiles packed = PackDataFolder(context.DataFolder());
  ASSERT_EQ(packed.count, 2);
  ASSERT_EQ(packed.files.size(), 2u);
  std::map<std::string, json> byName;
  for (const auto& f : packed.files) byName[f["name"]] = f;
  ASSERT_TRUE(byName.count("orvela_vinto.sqlite3"));
  ASSERT_TRUE(byName.count("zendri_integrations.json"));
  const json& settings = byName["zendri_integrations.json"];
  EXPECT_EQ(settings["kind"], "json");
  EXPECT_EQ(settings["size"], 7);
  EXPECT_EQ(settings["sha256"], Sha256Hex(R"({"a":1})"));
  EXPECT_EQ(Base64Decode(settings["dataBase64"].get<std::string>()).value_or(""), R"({"a":1})");
  const json& db = byName["orvela_vinto.sqlite3"];
  EXPECT_EQ(db["kind"], "sqlite");
  std::string bytes = Base64Decode(db["dataBase64"].get<std::string>()).value_or("");
  EXPECT_EQ(bytes.compare(0, 15, "SQLite format 3"), 0);
  EXPECT_EQ(db["size"], bytes.size());
  EXPECT_EQ(db["sha256"], Sha256Hex(bytes));
}

TEST_F(ArchiveDocumentTest, DataFolderWithOnlyTheDatabasePacksOneElement) {
  { OrvelaDB store(Data("orvela_vinto.sqlite3")); }
  ArchiveDocument built = BuildArchiveDocument(context);
  EXPECT_EQ(built.packedFiles, 1);
  EXPECT_EQ(built.document["magic"], "ZENDRI_BACKUP_ARCHIVE_V1");
  EXPECT_EQ(built.document["appSlug"], "orvela-vinto");
  EXPECT_EQ(built.document["version"], "1.2.0");
  EXPECT_EQ(built.document["machineId"], context.MachineId());
  EXPECT_EQ(built.document["createdAt"].get<std::string>().size(), 19u);
}

// The archive text is what the JSON writer gives, for plain Base64 and for every text that needs
// escaping or replacing (quotes, backslashes, control characters, non-ASCII, invalid UTF-8).
TEST_F(ArchiveDocumentTest, ArchiveTextIsTheDocumentAsJson) {
  const std::string names[] = {"plain.json", "quote\"d.json", "back\\slash.json", "tab\t\x01.json",
                               "Zaka-\xC3\x91yumba.json", "broken\xC3.json", "del\x7F.json", ""};
  json files = json::array();
  for (const std::string& name : names) files.push_back(Element(name, name + " bytes"));
  files.push_back(json::object());
  files.push_back({{"name", "n.json"}, {"size", 1.5}, {"nested", {{"list", {1, nullptr, true, "x"}}}}});
  ArchiveDocument built;
  built.document = Document(files);
  built.document["odd \"key\""] = json::array();
  EXPECT_EQ(ArchiveText(built), DumpJson(built.document));
}

TEST_F(ArchiveDocumentTest, RefusalsComeBeforeAnythingIsWritten) {
  const std::string good = R"({"restored":true})";
  json wrongShaLast = Element("zendri_rbac.json", "{}");
  wrongShaLast["sha256"] = std::string(64, '0');
  json badBase64 = Element("zendri_business.json", "{}");
  badBase64["dataBase64"] = "A";
  struct Case {
    std::string name;
    std::string plaintext;
    int status;
    std::string error;
  };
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
  RestoreOutcome out = RestoreArchiveDocument(context, suiteFiles, Document(files).dump());
  EXPECT_FALSE(out.result.ok);
  EXPECT_EQ(out.result.status, 500);
  EXPECT_EQ(out.result.message, "Could not restore your records (orvela_vinto.sqlite3): Backup copy appears incomplete.");
  EXPECT_TRUE(fs::exists(Data("zendri_integrations.json"))) << "files restored before it stay restored";
}

}  // namespace
}  // namespace orvela::backup
