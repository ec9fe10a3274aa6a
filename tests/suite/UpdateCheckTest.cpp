// The update check against a fake maker's service on 127.0.0.1: a newer version is downloaded,
// verified and made ready; a wrong checksum, a hostile version text or a plain-http download
// installs nothing; the service being away reads as offline; a stop request ends a download.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <future>
#include <nlohmann/json.hpp>

#include "base/Codec.h"
#include "suite/UpdateCheck.h"
#include "support/FakeServer.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

namespace orvela::suite {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Serves a manifest and a small program from the fake service, runs CheckForUpdate, and judges the
// result by the UpdateState, the updates folder and the requests the fake recorded. In the
// fixture, Offer sets the next manifest and Check runs one pass on the calling thread. The state
// carries over from one pass to the next, and a version that is ready stops further checks, so a
// test that runs several offers has to reset it. The stop test runs its check on a second thread
// in order to interrupt it.
const std::string kNewProgram = "#!/bin/sh\necho new version\n";
const std::string kManifestPath = "/api/suite/orvela-vinto/update-manifest";

class UpdateCheckTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fake_.Http().Get(kManifestPath, [this](const httplib::Request&, httplib::Response& res) {
      // This handler runs on a server thread while Offer writes the manifest from the test thread,
      // so both take the lock.
      std::lock_guard<std::mutex> hold(mutex_);
      res.set_content(manifest_, "application/json");
    });
    fake_.Http().Get("/files/new.bin", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(kNewProgram, "application/octet-stream");
    });
    fake_.Start();
    context_ = std::make_unique<SuiteContext>("orvela-vinto", "OrvelaVinto", dir_.Dir(), 18945,
                                              OutsideHosts::AllAt(fake_.Base()));
  }
  void Offer(const json& manifest) {
    std::lock_guard<std::mutex> hold(mutex_);
    manifest_ = manifest.dump();
  }
  // A valid offer apart from the checksum, which the caller supplies. Tests spoil one field at a
  // time, so a refusal can be traced to that field.
  json NewerVersion(const std::string& sha) const {
    return {{"latest_version", "1.3.0"},
            {"release_notes", "Faster receipts"},
            {"binary_update_url", fake_.Base() + "/files/new.bin"},
            {"binary_sha256", sha}};
  }
  // The null stop flag means that this pass cannot be interrupted. Only the titles of notices are
  // kept.
  void Check() {
    CheckForUpdate(*context_, state_, nullptr, [this](const std::string& title, const std::string&) {
      notices_.push_back(title);
    });
  }
  // The offered version becomes part of the file name, so a version text holding path separators
  // could point outside the updates folder.
  std::string Downloaded() const { return dir_.Dir() + "updates/orvela-vinto_1.3.0_linux64.bin"; }
  bool AskedForFile() {
    for (const auto& seen : fake_.Seen())
      if (seen.path == "/files/new.bin") return true;
    return false;
  }

  test::ScopedEnv noOverride_{"ZENDRI_API_BASE", nullptr};
  test::TempDir dir_;
  test::FakeServer fake_;
  std::mutex mutex_;
  std::string manifest_ = "{}";
  std::unique_ptr<SuiteContext> context_;
  UpdateState state_;
  std::vector<std::string> notices_;
};

TEST_F(UpdateCheckTest, ANewerVerifiedVersionWaitsForTheRestart) {
  Offer(NewerVersion(Sha256Hex(kNewProgram)));
  Check();
  UpdateStatus status = state_.Current();
  EXPECT_EQ(status.status, "ready_to_restart");
  EXPECT_EQ(status.latestVersion, "1.3.0");
  EXPECT_EQ(status.releaseNotes, "Faster receipts");
  EXPECT_EQ(status.pendingFile, Downloaded());
  EXPECT_EQ(test::ReadFile(Downloaded()), kNewProgram);
  EXPECT_EQ(status.pendingUpdate, dir_.Dir() + "updates/apply_update.sh");
  EXPECT_TRUE(fs::exists(status.pendingUpdate));
  ASSERT_EQ(notices_.size(), 1u);
  EXPECT_EQ(notices_[0], "OrvelaVinto Update Ready (v1.3.0)");
  // The manifest was asked for with this program's identity.
  EXPECT_EQ(fake_.Seen()[0].target, kManifestPath + "?os=linux64&current=1.2.0");
  // While it waits, further checks do not even ask.
  size_t asked = fake_.Seen().size();
  // The state is still ready_to_restart, so this pass must end before it sends a request.
  Check();
  EXPECT_EQ(fake_.Seen().size(), asked);
}

TEST_F(UpdateCheckTest, NothingIsInstalledFromABadOffer) {
  // The downloads member says whether the program file is requested before the offer is refused,
  // and shownVersion is the latest version reported afterwards.
  struct Case {
    const char* what;
    json manifest;
    bool downloads;
    const char* shownVersion;
  };
  const std::string good = Sha256Hex(kNewProgram);
  // A wrong or absent checksum is found only after the download, while the version and address are
  // checked before it. The plain http case still shows 1.3.0 because its version text is valid;
  // the hostile versions leave the running 1.2.0 in place.
  const Case cases[] = {
      {"wrong checksum", NewerVersion(std::string(64, 'a')), true, "1.3.0"},
      {"no checksum", NewerVersion(""), true, "1.3.0"},
      {"hostile version", [&] { json m = NewerVersion(good); m["latest_version"] = "../../../bin/sh"; return m; }(),
       false, "1.2.0"},
      {"version with a path", [&] { json m = NewerVersion(good); m["latest_version"] = "1.3.0/../../x"; return m; }(),
       false, "1.2.0"},
      {"plain http elsewhere",
       [&] { json m = NewerVersion(good); m["binary_update_url"] = "http://updates.example.invalid/new.bin"; return m; }(),
       false, "1.3.0"},
      {"same version", [&] { json m = NewerVersion(good); m["latest_version"] = "1.2.0"; return m; }(), false, "1.2.0"},
  };
  for (const Case& c : cases) {
    // Start each case from an empty state and folder: a leftover ready state would end the check
    // early, and a leftover file would fail the emptiness test.
    state_.Set({});
    fs::remove_all(dir_.Path() / "updates");
    fs::create_directories(dir_.Path() / "updates");
    size_t before = fake_.Seen().size();
    Offer(c.manifest);
    Check();
    UpdateStatus status = state_.Current();
    // A refused offer has no status of its own and reads as up to date.
    EXPECT_EQ(status.status, "up_to_date") << c.what;
    EXPECT_TRUE(status.pendingUpdate.empty()) << c.what;
    // Covers the downloaded cases too: a file that fails its checksum must be removed, not left
    // behind.
    EXPECT_TRUE(fs::is_empty(dir_.Path() / "updates")) << c.what;
    // One request is the manifest itself, so only a count above before + 1 means that the program
    // was fetched as well.
    bool downloaded = fake_.Seen().size() > before + 1;
    EXPECT_EQ(downloaded, c.downloads) << c.what;
    // A hostile version text is not shown as the latest version either.
    EXPECT_EQ(status.latestVersion, c.shownVersion) << c.what;
  }
  EXPECT_TRUE(notices_.empty());
}

TEST_F(UpdateCheckTest, ServiceAwayIsOfflineAndNoDownloadUrlKeepsChecking) {
  Offer(NewerVersion(""));
  {
    // Port 9 on this machine is expected to have no listener, so the request for the manifest
    // fails.
    test::ScopedEnv away("ZENDRI_API_BASE", "http://127.0.0.1:9");
    Check();
  }
  EXPECT_EQ(state_.Current().status, "offline");
  json noUrl = NewerVersion(Sha256Hex(kNewProgram));
  // An address of spaces alone counts as none. The status then stays at checking, although the
  // version is newer and the checksum is right.
  noUrl["binary_update_url"] = " ";
  Offer(noUrl);
  Check();
  EXPECT_EQ(state_.Current().status, "checking");
  EXPECT_FALSE(AskedForFile());
}

TEST(UpdateCheckAddress, OnlyHttpsOrThisMachine) {
  EXPECT_TRUE(IsHttpsOrLoopback("https://updates.example.com/x.bin"));
  // The scheme is compared without regard to case, and a port after the host is allowed.
  EXPECT_TRUE(IsHttpsOrLoopback("HTTP://127.0.0.1:8080/x.bin"));
  EXPECT_TRUE(IsHttpsOrLoopback("http://localhost/x.bin"));
  EXPECT_FALSE(IsHttpsOrLoopback("http://updates.example.com/x.bin"));
  // The host has to match as a whole; a test of its first characters alone would accept this name.
  EXPECT_FALSE(IsHttpsOrLoopback("http://127.0.0.1.example.com/x.bin"));
  // Loopback excuses only plain http, not other schemes.
  EXPECT_FALSE(IsHttpsOrLoopback("ftp://127.0.0.1/x.bin"));
}

TEST(UpdateCheckDigest, FileSha256Hex) {
  test::TempDir dir;
  test::WriteFile(dir.Path() / "f", "abc");
  EXPECT_EQ(FileSha256Hex(dir.Dir() + "f"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  // A missing file gives an empty string, not an exception, so callers need to rule out an empty
  // result before comparing it.
  EXPECT_EQ(FileSha256Hex(dir.Dir() + "missing"), "");
}

// A download that never ends by itself: the stop flag must end it, or the guard below fails.
TEST(UpdateCheckStop, AStopRequestEndsADownloadInProgress) {
  test::ScopedEnv noOverride("ZENDRI_API_BASE", nullptr);
  test::TempDir dir;
  test::FakeServer fake;
  // Both flags are shared between the test thread and the server thread, so they are atomic.
  std::atomic<bool> released{false};
  std::atomic<bool> streaming{false};
  fake.Http().Get(kManifestPath, [&](const httplib::Request&, httplib::Response& res) {
    res.set_content(json{{"latest_version", "1.3.0"},
                         {"binary_update_url", fake.Base() + "/files/slow.bin"},
                         {"binary_sha256", std::string(64, 'a')}}
                        .dump(),
                    "application/json");
  });
  fake.Http().Get("/files/slow.bin", [&](const httplib::Request&, httplib::Response& res) {
    // A chunked reply announces no length, and the provider is called again until it returns
    // false. One byte every 20 ms keeps the download alive without finishing it.
    res.set_chunked_content_provider("application/octet-stream", [&](size_t, httplib::DataSink& sink) {
      streaming = true;
      // Lets the server thread leave the stream once the test is done with it.
      if (released) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      return sink.write("x", 1);
    });
  });
  fake.Start();
  SuiteContext context("orvela-vinto", "OrvelaVinto", dir.Dir(), 18945, OutsideHosts::AllAt(fake.Base()));
  UpdateState state;
  std::atomic<bool> stop{false};
  auto check = std::async(std::launch::async, [&] { CheckForUpdate(context, state, &stop, nullptr); });
  // Waits up to about a minute, 12000 rounds of 5 ms, and leaves as soon as the first chunk is
  // asked for. Raising the stop flag earlier could end the check before the download began, which
  // would prove nothing.
  for (int i = 0; i < 12000 && !streaming; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_TRUE(streaming);
  stop = true;
  // The download's own time-out is two minutes; only the stop flag ends it sooner.
  bool ended = check.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
  // Must come before the assertion: a failed ASSERT returns at once, and the future from
  // std::async waits for its task when destroyed, so the test would hang on a stream that nobody
  // ends.
  released = true;
  ASSERT_TRUE(ended);
  // A stopped download ends in the same status as a refused offer, and no file is left under the
  // final name.
  EXPECT_EQ(state.Current().status, "up_to_date");
  EXPECT_FALSE(fs::exists(dir.Path() / "updates" / "orvela-vinto_1.3.0_linux64.bin"));
}

}  // namespace
}  // namespace orvela::suite
