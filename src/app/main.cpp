// OrvelaVinto: open the ledger, start the API server, show the interface, shut down in order.
#include <string>
#include <vector>

#include "api/ApiServer.h"
#include "app/Startup.h"
#include "ledger/OrvelaDB.h"
#include "platform/Platform.h"
#ifdef ORVELA_HAVE_GTK
#include "platform/posix/gtk/GtkControllerWindow.h"
#endif

int main(int argc, char** argv) {
  using namespace orvela;
  std::vector<std::string> args(argv + 1, argv + argc);

#ifdef ORVELA_HAVE_GTK
  platform::SetControllerWindowRunner(&platform::gtk::RunControllerWindow);
#endif
  std::string appDir = app::AppDir();
  platform::SetCurrentDirectory(appDir);
  uint16_t port = app::PortFromArgs(args);

  auto store = std::make_unique<OrvelaDB>(app::DbPathFor(appDir));
  auto server = std::make_unique<ApiServer>(*store, appDir, port);
  server->Start();
  platform::SleepMs(80);

  std::string baseUrl = "http://127.0.0.1:" + std::to_string(server->Port()) + "/";
  app::RunUserInterface(args, app::kWindowTitle, baseUrl, app::kWindowWidth, app::kWindowHeight);

  server->StopServer();
  server->WaitFor();
  server.reset();
  store.reset();
  return 0;
}
