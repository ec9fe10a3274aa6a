// OrvelaVinto: open the log and the ledger, build the suite's services and their gateway, start
// the API server, show the interface, shut down in order.
#include <string>
#include <vector>

#include "api/ApiServer.h"
#include "api/ListeningPort.h"
#include "app/Startup.h"
#include "app/SuiteServices.h"
#include "base/Files.h"
#include "base/Log.h"
#include "ledger/OrvelaDB.h"
#include "platform/Platform.h"
#include "suite/UpdateInstall.h"

int main(int argc, char** argv) {
  using namespace orvela;
  std::vector<std::string> args(argv + 1, argv + argc);

  std::string appDir = app::AppDir();
  platform::SetCurrentDirectory(appDir);
  uint16_t port = app::PortFromArgs(args);
  // A stop asked for while the ledger opens still closes it in order.
  platform::PrepareStopSignals();
  // One copy per program folder: a second one hands over to the first before touching the ledger.
  EnsurePrivateFolder(app::DataFolderFor(appDir));
  if (!platform::HoldInstanceLock(app::InstanceLockPathFor(appDir), std::to_string(port)))
    return app::HandOverToRunningCopy(args, appDir);
  log::OpenFile(app::DataFolderFor(appDir) + "orvela_vinto.log");
  // The port is taken and accepting before the ledger opens, so the first browser to connect has
  // its request read meanwhile and answered once the server starts, instead of being refused. A
  // port already taken is reported once the server starts.
  auto listening = std::make_unique<api::ListeningPort>(port);
  if (listening->Listen()) listening->StartAccepting();

  auto store = std::make_unique<OrvelaDB>(app::DbPathFor(appDir));
  auto suite = std::make_unique<app::SuiteServices>(appDir, port);
  auto server = std::make_unique<ApiServer>(*store, appDir, std::move(listening));
  server->SetGateway(app::AssembleGateway(*suite, *server));
  // Restart to update: the request is answered, then the program ends the way a stop signal ends it.
  suite->SetQuitRequest(platform::RequestStop);
  server->Start();
  int exitCode = 0;
  if (server->WaitUntilListening()) {
    suite->StartBackgroundCheck();
    std::string baseUrl = "http://127.0.0.1:" + std::to_string(server->Port()) + "/";
    app::RunUserInterface(args, app::kWindowTitle, baseUrl, app::kWindowWidth, app::kWindowHeight);
  } else {
    exitCode = app::ReportPortTaken(port);
  }

  // The server goes first (its gateway refers to the suite), the suite's background work next,
  // the ledger last (its destructor writes the journal back into the ledger file). A verified
  // update is installed only once all of that is closed.
  server->StopServer();
  server->WaitFor();
  server.reset();
  suite->StopBackgroundWork();
  suite::PendingInstall install = suite->TakePendingInstall();
  suite.reset();
  store.reset();
  suite::StartInstall(install, platform::ExecutablePath(), platform::ProcessId());
  return exitCode;
}
