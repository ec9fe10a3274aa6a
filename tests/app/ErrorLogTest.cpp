// Failures nobody is watching for still leave a line in the program's log: a 500 from the gateway
// and an automatic backup that could not be saved.
#include <gtest/gtest.h>

#include <filesystem>

#include "backup/BackupConfig.h"
#include "backup/BackupRun.h"
#include "base/Log.h"
#include "support/TempDir.h"
#include "support/TestServer.h"

namespace orvela::app {
namespace {

namespace fs = std::filesystem;

// Sends the log to a file of the test's own for its lifetime.
class LogFile {
 public:
  LogFile() { log::OpenFile(Path()); }
  ~LogFile() { log::CloseFile(); }
  std::string Path() const { return dir_.Dir() + "orvela_vinto.log"; }
  std::string Text() const { return test::ReadFile(Path()); }

 private:
  test::TempDir dir_;
};

TEST(ErrorLog, GatewayServerErrorLeavesALine) {
  LogFile log;
  test::TestServer server;
  // A folder where the settings file belongs: the save cannot replace it.
  fs::create_directories(server.Dir().Path() / "data" / "zendri_integrations.json");
  auto reply = server.Post("/api/zendri/integrations", {{"modemPort", "/dev/ttyUSB0"}});
  ASSERT_EQ(reply.status, 500) << reply.body;
  EXPECT_EQ(reply.Json()["error"], "The integration settings could not be saved.");
  const std::string line = "ERROR 500 for POST /api/zendri/integrations: The integration settings could not be saved.";
  EXPECT_NE(log.Text().find(line), std::string::npos) << log.Text();
}

TEST(ErrorLog, FailedScheduledBackupLeavesALine) {
  LogFile log;
  test::TestServer server;
  const SuiteContext& context = server.Context();
  SettingsFiles& files = server.State().files;
  test::WriteFile(server.Dir().Path() / "blocker", "a file where the backup folder should be");
  bool saved = files.WithFiles([&](const HeldFiles& held) {
    auto config = backup::LoadBackupConfig(context, held);
    config["enabled"] = true;
    config["passphrase"] = "Harambee2025";
    config["localFolder"] = server.Dir().Dir() + "blocker/backups";
    config["nextBackupEpoch"] = 0;
    return backup::SaveBackupConfig(context, held, config);
  });
  ASSERT_TRUE(saved);
  backup::ScheduledBackupTick(context, files, 1'700'000'000);
  EXPECT_NE(log.Text().find("ERROR The scheduled backup failed: Could not save backup to " + server.Dir().Dir() +
                            "blocker/backups (Could not create directory: " + server.Dir().Dir() +
                            "blocker/backups)."),
            std::string::npos)
      << log.Text();
}

}  // namespace
}  // namespace orvela::app
