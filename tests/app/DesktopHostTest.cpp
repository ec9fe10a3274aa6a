#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "TestPaths.h"
#include "platform/Platform.h"

namespace orvela {
namespace {

// The host library honours its contract when there is nothing to show on: it returns, and not 1.
TEST(WebViewHost, ReturnsFailureWithoutADisplay) {
  const std::string path = (std::filesystem::path(ORVELA_BINARY_DIR) / "libzendri_webview.so").string();
  if (!std::filesystem::exists(path)) GTEST_SKIP() << "desktop host library not built in this configuration";
  auto library = platform::SharedLibrary::Load(path);
  ASSERT_NE(library, nullptr);
  using RunFn = int (*)(const char*, const char*, int, int, const char*, const char*);
  auto run = reinterpret_cast<RunFn>(library->Symbol("zendri_run_webview2"));
  ASSERT_NE(run, nullptr);
  std::string display = getenv("DISPLAY") ? getenv("DISPLAY") : "";
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  EXPECT_NE(run("OrvelaVinto", "http://127.0.0.1:1/", 1320, 820, "", ""), 1);
  if (!display.empty()) setenv("DISPLAY", display.c_str(), 1);
}

// The window module honours its contract when there is nothing to show on: 0, and no window loop.
TEST(ControllerWindow, ModuleReportsNoWindowWithoutADisplay) {
  const std::string path = (std::filesystem::path(ORVELA_BINARY_DIR) / "liborvela_controller_window.so").string();
  if (!std::filesystem::exists(path)) GTEST_SKIP() << "controller window module not built in this configuration";
  auto module = platform::SharedLibrary::Load(path);
  ASSERT_NE(module, nullptr);
  auto run = reinterpret_cast<platform::ControllerWindowEntry>(module->Symbol("orvela_run_controller_window"));
  ASSERT_NE(run, nullptr);
  std::string display = getenv("DISPLAY") ? getenv("DISPLAY") : "";
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  platform::ControllerWindowSpec spec;
  spec.caption = "x";
  EXPECT_EQ(run(&spec), 0);
  EXPECT_EQ(run(nullptr), 0);
  if (!display.empty()) setenv("DISPLAY", display.c_str(), 1);
}

// The tests' own folder holds no window module: the ordinary headless fallback.
TEST(ControllerWindow, WithoutTheModuleBesideTheProgramReportsNoWindow) {
  platform::ControllerWindowSpec spec;
  spec.caption = "x";
  EXPECT_FALSE(platform::RunControllerWindowLoop(spec));
}

}  // namespace
}  // namespace orvela
