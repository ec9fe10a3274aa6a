/*
 * Works out what identifies an installation and prepares its folders. The constructor normalises
 * the names, takes the identity text and LAN address once and asks for the folders to be created;
 * MachineId turns that text into the id on first request.
 */
#include "suite/SuiteContext.h"

#include "base/Files.h"

#include <filesystem>

#include "base/Codec.h"
#include "base/Text.h"
#include "platform/Platform.h"

namespace orvela {

namespace {

// Part of the identity hash of MachineId; never changes, or every installation's id would.
constexpr const char* kHardwareIdentityLabel = "OrvelaVinto/ZendriSuite hardware identity v1|";

// The identity text: computer name, host name, user names and the program folder.
std::string MachineIdentity(const std::string& appDir) {
  auto env = [](const char* name) { return platform::GetEnvNoCase(name).value_or(std::string()); };
  return env("COMPUTERNAME") + "|" + platform::HostName() + "|" + env("USER") + "|" + env("USERNAME") + "|" + appDir;
}

std::string WithSlash(std::string folder) {
  if (!EndsInSeparator(folder)) folder += '/';
  return folder;
}

}  // namespace

// machineIdentity_ is built from appDir_ with its slash already added, so appDir_ must stay
// declared before it: members are initialised in declaration order.
SuiteContext::SuiteContext(const std::string& slug, const std::string& appName, const std::string& appDir,
                           uint16_t port, suite::OutsideHosts hosts)
    : slug_(AsciiLower(Trim(slug))),
      appName_(Trim(appName)),
      appDir_(WithSlash(appDir)),
      port_(port),
      machineIdentity_(MachineIdentity(appDir_)),
      addresses_(std::move(hosts)) {
  std::string lan = platform::FirstLanIPv4();
  if (!lan.empty()) lanAddress_ = lan;
  for (const std::string& folder : {DataFolder(), UpdatesFolder(), BackupsFolder()}) (void)EnsurePrivateFolder(folder);
}

const std::string& SuiteContext::MachineId() const {
  // Several threads may ask at the same time: one hashes, the others wait and then read the
  // finished id.
  std::call_once(machineIdOnce_, [this] {
    machineId_ = "ZNM-" + AsciiUpper(Sha256Hex(kHardwareIdentityLabel + machineIdentity_).substr(0, 12));
  });
  return machineId_;
}

}  // namespace orvela
