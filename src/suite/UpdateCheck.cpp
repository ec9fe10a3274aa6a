/*
 * Takes one update check from manifest to prepared install script, with UpdateState as the only
 * result. CheckForUpdate wraps RunCheck, which claims the check, fetches and validates the
 * manifest, compares versions and hands a newer one to DownloadAndVerify. The version text must
 * pass IsVersionText before DownloadPath builds a file name from it, and the checksum must match
 * before the script is written. Status changes go through UpdateState::Change in short steps, so
 * no lock is held during network or file work.
 */
#include "suite/UpdateCheck.h"

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "base/Codec.h"
#include "base/Log.h"
#include "base/Text.h"
#include "suite/OutsideAddresses.h"
#include "suite/OutsideServices.h"
#include "suite/UpdateInstall.h"
#include "suite/VersionText.h"

namespace orvela::suite {

namespace {

using nlohmann::json;

// A missing member, or one that is not a string (a number, null), gives the fallback instead of a
// JSON type exception.
std::string TextMember(const json& object, const char* name, const std::string& fallback = "") {
  auto it = object.find(name);
  return it != object.end() && it->is_string() ? it->get<std::string>() : fallback;
}

void SetStatus(UpdateState& state, const char* status) {
  state.Change([status](UpdateStatus& s) { s.status = status; });
}

// Step 1: false when a verified update already waits; otherwise the status becomes "checking".
bool BeginCheck(UpdateState& state) {
  // Test and change share one lock hold. Both conditions count: TakePendingInstall empties
  // pendingUpdate but leaves the status, and a new check may then run.
  return state.Change([](UpdateStatus& s) {
    if (s.status == "ready_to_restart" && !s.pendingUpdate.empty()) return false;
    s.status = "checking";
    return true;
  });
}

// The manifest object, or null when the request failed (status "offline") or the reply is not an
// object (the status stays "checking").
json FetchManifest(const SuiteContext& context, UpdateState& state, AbortFlag abort) {
  std::string url = UpdateManifestUrl(context.Addresses().ApiBaseUrl(), context.Slug());
  if (!IsHttpsOrLoopback(url)) {
    log::Error("The update check needs an https address for the maker's service; it was skipped.");
    SetStatus(state, "up_to_date");
    return nullptr;
  }
  HttpResult reply = HttpJson("GET", url, "", abort);
  if (!reply.ok) {
    // Only "checking" becomes "offline"; a status set by another thread during the request is
    // kept.
    state.Change([](UpdateStatus& s) {
      if (s.status == "checking") s.status = "offline";
    });
    return nullptr;
  }
  // With exceptions off, malformed text parses to a discarded value, which is not an object and so
  // also ends as null.
  json manifest = json::parse(reply.body, nullptr, false);
  return manifest.is_object() ? manifest : json(nullptr);
}

std::string DownloadPath(const SuiteContext& context, const std::string& version) {
  return context.UpdatesFolder() + context.Slug() + "_" + version + "_" + kOsTag + ".bin";
}

// Steps 6 to 8: download, verify, prepare the script. The status is "up_to_date" after any failure.
void DownloadAndVerify(const SuiteContext& context, UpdateState& state, const json& manifest,
                       const std::string& version, AbortFlag abort, const UpdateReadyNotice& notice) {
  std::string url = Trim(TextMember(manifest, "binary_update_url"));
  std::string expected = AsciiLower(Trim(TextMember(manifest, "binary_sha256")));
  if (url.empty()) return;
  if (!IsHttpsOrLoopback(url)) {
    log::Error("An update offered over plain http was refused.");
    return SetStatus(state, "up_to_date");
  }
  SetStatus(state, "downloading");
  std::string file = DownloadPath(context, version);
  if (!DownloadFile(url, file, abort)) return SetStatus(state, "up_to_date");
  std::error_code ec;
  // The empty test comes first because FileSha256Hex returns "" for an unreadable file, which
  // would otherwise equal a missing checksum.
  if (expected.empty() || FileSha256Hex(file) != expected) {
    log::Error("A downloaded update did not match its checksum and was deleted.");
    std::filesystem::remove(file, ec);
    return SetStatus(state, "up_to_date");
  }
  std::string script = WriteApplyScript(context.UpdatesFolder());
  if (script.empty()) return SetStatus(state, "up_to_date");
  // All three fields change together, so no reader sees "ready_to_restart" without its script and
  // file.
  state.Change([&](UpdateStatus& s) {
    s.pendingUpdate = script;
    s.pendingFile = file;
    s.status = "ready_to_restart";
  });
  // Called after the lock is released, so the notice may read the state itself; an empty function
  // would throw if called.
  if (notice)
    notice(context.AppName() + " Update Ready (v" + version + ")",
           "Verified update downloaded in background. Restart anytime to apply.");
}

void RunCheck(const SuiteContext& context, UpdateState& state, AbortFlag abort, const UpdateReadyNotice& notice) {
  if (!BeginCheck(state)) return;
  json manifest = FetchManifest(context, state, abort);
  if (manifest.is_null()) return;
  // Without "latest_version" the running version stands in, compares as equal and ends the check
  // as "up_to_date".
  std::string version = Trim(TextMember(manifest, "latest_version", kProgramVersion));
  std::string notes = TextMember(manifest, "release_notes");
  if (!IsVersionText(version)) {
    log::Error("The update manifest named a version that is not a version; it was ignored.");
    return SetStatus(state, "up_to_date");
  }
  state.Change([&](UpdateStatus& s) {
    s.latestVersion = version;
    s.releaseNotes = notes;
  });
  // Parts compare as numbers: "1.10.0" against "1.9.3" gives 1, since 10 > 9.
  if (CompareVersions(version, kProgramVersion) < 1) return SetStatus(state, "up_to_date");
  DownloadAndVerify(context, state, manifest, version, abort, notice);
}

}  // namespace

std::string FileSha256Hex(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  Sha256Stream digest;
  char buffer[65536];
  // The last, short read fails but still delivers bytes: 70000 bytes arrive as 65536, then 4464
  // counted by gcount.
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0)
    digest.Add(std::string_view(buffer, static_cast<size_t>(in.gcount())));
  return HexLower(digest.Finish());
}

void CheckForUpdate(const SuiteContext& context, UpdateState& state, AbortFlag abort,
                    const UpdateReadyNotice& notice) {
  // An exception caught here would otherwise leave the status at "checking" or "downloading".
  try {
    RunCheck(context, state, abort, notice);
  } catch (const std::exception& e) {
    log::Error(std::string("The update check failed: ") + e.what());
    SetStatus(state, "up_to_date");
  }
}

}  // namespace orvela::suite
