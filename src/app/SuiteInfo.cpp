/*
 * Builds two JSON replies about this installation: a full one for the interface and a short ping
 * that identifies the program without touching the suite's files. The full reply joins values from
 * the context, a copy of the update status and members read from the files inside one WithFiles
 * call. Members appear in the order they are assigned, because ordered_json keeps insertion order.
 */
#include "app/SuiteInfo.h"

#include "app/QrMatrix.h"
#include "business/BusinessProfile.h"
#include "access/PermissionGate.h"
#include "messaging/IntegrationSettings.h"
#include "messaging/JsonList.h"
#include "messaging/Notifications.h"
#include "messaging/SmsDispatch.h"
#include "suite/HttpRunner.h"

namespace orvela::app {

namespace {

using nlohmann::ordered_json;

// Both replies and the QR code take the address from here, so a scanned code leads to the same
// place as the printed link.
std::string LanPhoneUrl(const SuiteContext& context) {
  return "http://" + context.LanAddress() + ":" + std::to_string(context.Port()) + "/";
}

ordered_json UpdateJson(const SuiteContext& context, const suite::UpdateStatus& update) {
  ordered_json u;
  u["status"] = update.status;
  u["currentVersion"] = context.Version();
  u["latestVersion"] = update.latestVersion;
  u["releaseNotes"] = update.releaseNotes;
  // The status text alone isn't enough: without a pending update recorded, the interface isn't
  // told that a restart is ready.
  u["readyToRestart"] = update.status == "ready_to_restart" && !update.pendingUpdate.empty();
  return u;
}

// The members read from the suite's files, in the order the reply lists them around "hardware".
void AddStoredMembers(const SuiteContext& context, const HeldFiles& held, const messaging::HardwareCache& hardware,
                      ordered_json& info) {
  // The settings are masked before they enter the reply, so even the local interface receives only
  // the masked form.
  info["integrations"] =
      messaging::MaskedIntegrations(context, messaging::LoadIntegrations(context, held));
  info["businessProfile"] = business::LoadBusinessProfile(context, held);
  info["notifications"] = messaging::LoadNotifications(context, held);
  // Parsing with exceptions off turns bad text into a discarded value. The "hardware" member is
  // then left out, as it is for valid JSON that isn't an object, and the rest of the reply is
  // unaffected.
  ordered_json cache = ordered_json::parse(hardware.Text(), nullptr, false);
  if (!cache.is_discarded() && cache.is_object()) info["hardware"] = cache;
  info["smsLogs"] = messaging::LoadSmsLog(context, held);
  info["tickets"] = messaging::LoadJsonList(held, context.TicketsFile());
}

}  // namespace

void HandleSuiteInfo(const SuiteContext& context, SettingsFiles& files, const suite::UpdateState& update,
                     const messaging::HardwareCache& hardware, const SuiteRequest& request, ApiReply& reply) {
  ordered_json info;
  info["ok"] = true;
  info["appSlug"] = context.Slug();
  info["appName"] = context.AppName();
  info["version"] = context.Version();
  info["platform"] = suite::kOsTag;
  info["machineId"] = context.MachineId();
  info["lanPhoneURL"] = LanPhoneUrl(context);
  info["productPageURL"] = context.Addresses().ApiBaseUrl() + "/apps/" + context.Slug();
  info["update"] = UpdateJson(context, update.Current());
  // The lambda fills info by reference while the files are held; the QR code is made after the
  // call, as it needs none of them.
  files.WithFiles([&](const HeldFiles& held) { AddStoredMembers(context, held, hardware, info); });
  // The interface draws the phone address's QR code from these rows, without any outside service.
  info["lanPhoneQR"] = QrRows(LanPhoneUrl(context));
  // The integration settings (even masked) are read on this machine only; phones get the rest.
  if (!IsThisMachine(request.http.remoteAddress)) info.erase("integrations");
  JsonReply(reply, info);
}

// Ignores the request entirely, so the answer is the same for this machine and for a phone.
void HandleSyncPing(const SuiteContext& context, const SuiteRequest&, ApiReply& reply) {
  ordered_json ping;
  ping["ok"] = true;
  ping["appSlug"] = context.Slug();
  ping["appName"] = context.AppName();
  ping["version"] = context.Version();
  ping["machineId"] = context.MachineId();
  ping["port"] = context.Port();
  ping["lanPhoneURL"] = LanPhoneUrl(context);
  JsonReply(reply, ping);
}

}  // namespace orvela::app
