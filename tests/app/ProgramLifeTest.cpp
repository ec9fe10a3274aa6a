// The whole program as a treasurer starts and stops it: with no display it keeps serving, a stop
// signal closes it in order, and a second copy never runs against another copy's port.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <fstream>

#include "support/Eventually.h"
#include "support/FakeServer.h"
#include "support/ProgramProcess.h"
#include "support/ScopedEnv.h"
#include "support/TestServer.h"
#include "support/XvfbDisplay.h"

namespace orvela::app {
namespace {

namespace fs = std::filesystem;
using test::ProgramFolder;
using test::ProgramProcess;

const std::vector<std::string> kNoDisplay = {"DISPLAY", "WAYLAND_DISPLAY", "ZENDRI_HEADLESS"};

std::vector<std::string> Headless(uint16_t port) { return {"--headless", "--port", std::to_string(port)}; }

TEST(ProgramLife, WithoutADisplayItKeepsServingUntilStopped) {
  ProgramFolder folder;
  uint16_t port = test::FreePort();
  // Started as the README says, with no switch: the window host finds no display.
  ProgramProcess program(folder, {"--port", std::to_string(port)}, kNoDisplay);
  ASSERT_TRUE(test::WaitUntilServing(port, 20000)) << program.Output();
  // The web-view library used to be unloaded here while its threads ran; give them time to bite.
  std::this_thread::sleep_for(std::chrono::seconds(3));
  EXPECT_TRUE(program.Running()) << program.Output();
  EXPECT_EQ(test::StateStatus(port), 200);
  EXPECT_NE(program.Output().find("No desktop display could be opened"), std::string::npos) << program.Output();
  program.Signal(SIGTERM);
  EXPECT_EQ(program.WaitForExit(20000), 0) << program.Output();
}

// The update check's status as the program reports it.
std::string UpdateCheckStatus(uint16_t port) {
  httplib::Client client("127.0.0.1", port);
  auto res = client.Get("/api/zendri/info");
  if (!res) return "";
  nlohmann::json info = nlohmann::json::parse(res->body, nullptr, false);
  return info.is_object() ? info["update"].value("status", "") : "";
}

// The desktop libraries are loaded only when a window is shown, and the printing and web transfer
// libraries (with the TLS, Kerberos and service-discovery libraries they bring) on first use: a
// headless program maps none of them until it prints or reaches the network.
TEST(ProgramLife, HeadlessItLoadsNoDesktopLibrary) {
  ProgramFolder folder;
  uint16_t port = test::FreePort();
  ProgramProcess program(folder, Headless(port));
  ASSERT_TRUE(test::WaitUntilServing(port, 20000)) << program.Output();
  std::string maps = program.MappedFiles();
  ASSERT_NE(maps.find("libsqlite3"), std::string::npos) << maps;
  for (const char* library : {"libgtk-3", "libgdk-3", "libwebkit2gtk", "liborvela_controller_window", "libcups",
                              "libavahi"})
    EXPECT_EQ(maps.find(library), std::string::npos) << library;
  // The first transfer is the update check, a moment after start. While its status is still the
  // initial one (asked after the libraries were read), nothing had reached for the network.
  if (UpdateCheckStatus(port) == "up_to_date") {
    for (const char* library : {"libcurl", "libgnutls", "libkrb5", "libgssapi"})
      EXPECT_EQ(maps.find(library), std::string::npos) << library;
  }
  program.Signal(SIGTERM);
  EXPECT_EQ(program.WaitForExit(20000), 0) << program.Output();
}

TEST(ProgramLife, StopSignalsCloseServerAndLedgerInOrder) {
  for (int signal : {SIGTERM, SIGINT}) {
    ProgramFolder folder;
    uint16_t port = test::FreePort();
    ProgramProcess program(folder, Headless(port));
    ASSERT_TRUE(test::WaitUntilServing(port, 20000)) << program.Output();
    program.Signal(signal);
    ASSERT_EQ(program.WaitForExit(20000), 0) << "signal " << signal << ": " << program.Output();
    EXPECT_NE(program.Output().find("Stop requested (signal " + std::to_string(signal) + ")"), std::string::npos)
        << program.Output();
    // The ledger was closed: its journal was written back and emptied.
    fs::path wal = fs::path(folder.Dir()) / "data" / "orvela_vinto.sqlite3-wal";
    EXPECT_TRUE(!fs::exists(wal) || fs::file_size(wal) == 0) << "signal " << signal;
    EXPECT_EQ(test::StateStatus(port), 0);
  }
}

TEST(ProgramLife, RestartToUpdateAnswersThenClosesInOrder) {
  ProgramFolder folder;
  uint16_t port = test::FreePort();
  ProgramProcess program(folder, Headless(port));
  ASSERT_TRUE(test::WaitUntilServing(port, 20000)) << program.Output();
  httplib::Client client("127.0.0.1", port);
  auto res = client.Post("/api/zendri/restart-update", "{}", "application/json");
  ASSERT_TRUE(res) << "the request got no answer";
  EXPECT_EQ(nlohmann::json::parse(res->body), (nlohmann::json{{"ok", true}, {"restarting", true}}));
  ASSERT_EQ(program.WaitForExit(20000), 0) << program.Output();
  fs::path wal = fs::path(folder.Dir()) / "data" / "orvela_vinto.sqlite3-wal";
  EXPECT_TRUE(!fs::exists(wal) || fs::file_size(wal) == 0);
  // No update was waiting, so the program file is the one that ran.
  EXPECT_FALSE(fs::exists(folder.Program() + ".bak"));
}

// With its window showing, a stop signal or "Restart to update" must still end the program in
// order: the window's own event loop used to keep it open.
TEST(ProgramLife, StopEndsTheWindowLoopToo) {
  test::XvfbDisplay display;
  if (!display.Available()) GTEST_SKIP() << "no Xvfb to show the window on";
  test::TempDir tools;
  fs::path opened = tools.Path() / "opened.txt";
  // The window opens the page in the browser: a stand-in records it instead.
  {
    std::ofstream opener(tools.Path() / "xdg-open");
    opener << "#!/bin/sh\necho \"$@\" >> '" << opened.string() << "'\n";
  }
  fs::permissions(tools.Path() / "xdg-open", fs::perms::owner_all);
  test::ScopedEnv displayEnv("DISPLAY", display.Name());
  test::ScopedEnv path("PATH", tools.Dir() + ":" + std::getenv("PATH"));
  // Under the sanitizers the leak check at exit would report the desktop libraries' own caches (and
  // its tracer crashes among WebKit's threads); the headless tests check the program's own leaks.
  std::string asan = std::getenv("ASAN_OPTIONS") ? std::getenv("ASAN_OPTIONS") : "";
  test::ScopedEnv noLeakCheck("ASAN_OPTIONS", asan + (asan.empty() ? "" : ":") + "detect_leaks=0");

  enum class Stop { kSignal, kRestartRequest };
  using WebView = ProgramFolder::WebView;
  bool webViewBuilt = fs::exists(fs::path(ORVELA_BINARY_DIR) / "libzendri_webview.so");
  for (WebView webView : {WebView::kLeftOut, WebView::kWhenBuilt}) {
    for (Stop stop : {Stop::kSignal, Stop::kRestartRequest}) {
      if (webView == WebView::kWhenBuilt && !webViewBuilt) continue;
      SCOPED_TRACE(std::string(webView == WebView::kLeftOut ? "controller window, " : "web-view window, ") +
                   (stop == Stop::kSignal ? "SIGTERM" : "restart-update"));
      ProgramFolder folder(webView);
      uint16_t port = test::FreePort();
      std::string url = "http://127.0.0.1:" + std::to_string(port) + "/";
      fs::remove(opened);
      ProgramProcess program(folder, {"--port", std::to_string(port)}, {"WAYLAND_DISPLAY", "ZENDRI_HEADLESS"});
      ASSERT_TRUE(test::WaitUntilServing(port, 20000)) << program.Output();
      // The controller window opens the page in the browser as it shows; the web-view shows it itself.
      if (webView == WebView::kLeftOut) {
        ASSERT_TRUE(test::Eventually([&] { return test::ReadFile(opened).find(url) != std::string::npos; }))
            << program.Output();
      }
      EXPECT_EQ(program.Output().find("No desktop display"), std::string::npos) << program.Output();
      if (stop == Stop::kSignal) {
        program.Signal(SIGTERM);
      } else {
        httplib::Client client("127.0.0.1", port);
        auto res = client.Post("/api/zendri/restart-update", "{}", "application/json");
        ASSERT_TRUE(res) << "the request got no answer";
        EXPECT_EQ(res->status, 200);
      }
      ASSERT_EQ(program.WaitForExit(20000), 0) << program.Output();
      fs::path wal = fs::path(folder.Dir()) / "data" / "orvela_vinto.sqlite3-wal";
      EXPECT_TRUE(!fs::exists(wal) || fs::file_size(wal) == 0);
    }
  }
}

TEST(ProgramLife, SecondCopyInTheSameFolderHandsOverAndEnds) {
  ProgramFolder folder;
  uint16_t port = test::FreePort();
  ProgramProcess first(folder, Headless(port));
  ASSERT_TRUE(test::WaitUntilServing(port, 20000)) << first.Output();
  ProgramProcess second(folder, Headless(test::FreePort()));
  ASSERT_EQ(second.WaitForExit(20000), 0) << second.Output();
  EXPECT_NE(second.Output().find("already running from this folder at http://127.0.0.1:" + std::to_string(port)),
            std::string::npos)
      << second.Output();
  EXPECT_TRUE(first.Running());
  EXPECT_EQ(test::StateStatus(port), 200);
}

TEST(ProgramLife, SecondCopyOnATakenPortSaysSoAndEnds) {
  test::FakeServer other;  // another copy (or program) already holds the port
  other.Start();
  ProgramFolder folder;
  ProgramProcess program(folder, Headless(other.Port()));
  ASSERT_EQ(program.WaitForExit(20000), 2) << program.Output();
  EXPECT_NE(program.Output().find("Port " + std::to_string(other.Port()) + " is already taken"), std::string::npos)
      << program.Output();
  EXPECT_EQ(program.Output().find("listening"), std::string::npos) << program.Output();
}

}  // namespace
}  // namespace orvela::app
