/*
 * Builds the JSON replies that describe this installation. HandleSuiteInfo gathers the manager's
 * state and the stored JSON files into one object while it holds the manager's lock, and writes
 * the reply after releasing it. HandleSyncPing gives mainly the identity part and takes no lock
 * itself.
 */
#include "suite/SuiteInfo.h"

#include "messaging/IntegrationSettings.h"
#include "suite/HttpRunner.h"
#include "suite/JsonStore.h"
#include "suite/ZendriManager.h"

namespace orvela::suite {

namespace {

using nlohmann::ordered_json;

std::string LanPhoneUrl(const TZendriManager& m) {
  return "http://" + m.LanAddress() + ":" + std::to_string(m.Port()) + "/";
}

// A stored list, or [] when the file is missing or holds something else.
ordered_json StoredArray(const std::string& path) {
  ordered_json value = LoadJsonFile(path, ordered_json::array());
  return value.is_array() ? value : ordered_json::array();
}

// The type is checked after loading, so a file holding a list or a bare number gives {} and the
// reply keeps its shape.
ordered_json StoredObject(const std::string& path) {
  ordered_json value = LoadJsonFile(path, ordered_json::object());
  return value.is_object() ? value : ordered_json::object();
}

}  // namespace

void HandleSuiteInfo(TZendriManager& manager, const SuiteRequest&, ApiReply& reply) {
  ordered_json info;
  {
    // The hold ends with this block, before the reply is written; update is bound by reference, so
    // its reads must stay inside.
    std::lock_guard<std::mutex> lock(manager.Lock());
    const TZendriManager::UpdateState& update = manager.Update();
    info["ok"] = true;
    info["appSlug"] = manager.Slug();
    info["appName"] = manager.AppName();
    info["version"] = kSuiteVersion;
    info["platform"] = kOsTag;
    info["machineId"] = manager.MachineId();
    info["lanPhoneURL"] = LanPhoneUrl(manager);
    info["productPageURL"] = manager.ApiBaseUrl() + "/apps/" + manager.Slug();
    ordered_json u;
    u["status"] = update.status;
    u["currentVersion"] = kSuiteVersion;
    u["latestVersion"] = update.latestVersion;
    u["releaseNotes"] = update.releaseNotes;
    // Both conditions count: status "ready_to_restart" with an empty pendingUpdate still gives
    // false.
    u["readyToRestart"] = update.status == "ready_to_restart" && !update.pendingUpdate.empty();
    info["update"] = u;
    info["integrations"] = messaging::MaskedIntegrations(manager, messaging::LoadIntegrations(manager));
    info["businessProfile"] = StoredObject(manager.BusinessFile());
    info["notifications"] = StoredArray(manager.NotificationsFile());
    // The false argument makes a parse failure give a discarded value instead of an exception;
    // then, or when the cache is not an object, "hardware" is left out of the reply.
    ordered_json hardware = ordered_json::parse(manager.HardwareCache(), nullptr, false);
    if (!hardware.is_discarded() && hardware.is_object()) info["hardware"] = hardware;
    info["smsLogs"] = StoredArray(manager.SmsLogFile());
    info["tickets"] = StoredArray(manager.TicketsFile());
  }
  JsonReply(reply, info);
}

void HandleSyncPing(TZendriManager& manager, const SuiteRequest&, ApiReply& reply) {
  ordered_json ping;
  ping["ok"] = true;
  ping["appSlug"] = manager.Slug();
  ping["appName"] = manager.AppName();
  ping["version"] = kSuiteVersion;
  ping["machineId"] = manager.MachineId();
  ping["port"] = manager.Port();
  ping["lanPhoneURL"] = LanPhoneUrl(manager);
  JsonReply(reply, ping);
}

}  // namespace orvela::suite
