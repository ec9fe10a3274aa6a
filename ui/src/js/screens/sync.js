// Team sync: the cloud relay's code and password (the password is never shown back, only
// whether one is saved), the background switch, "Sync now" with the time of the last sync,
// and the actions a phone sent that this program did not accept, so none is lost unseen.

import {$, dataTable, el, glanceRow, navCount, replaceContent} from "../lib/dom.js";
import {ApiError, LONG_WAIT_MS} from "../lib/request.js";
import {api} from "../app/api.js";
import {onSubmit, textValue} from "../app/forms.js";
import {defineScreen} from "../app/registry.js";
import {reloadState, refreshSuiteInfo} from "../app/sources.js";
import {store} from "../app/state.js";

const SYNC_SOURCES = {relay: "Cloud relay", network: "Church network"};
const MIN_SYNC_CODE = 4;

// The settings come with the program's facts; the rejected actions have a route of their own.
async function loadTeamSync() {
  const [, kept] = await Promise.all([refreshSuiteInfo(), api.get("/api/zendri/sync/rejected")]);
  store.set({syncRejected: kept.rejected || []});
}

function renderTeamSync({suiteInfo, syncRejected}) {
  if (!suiteInfo || !syncRejected) return;
  const settings = suiteInfo.integrations || {};
  const form = $("#form-sync-settings");
  if (form.dataset.busy !== "1" && form.dataset.dirty !== "1") {
    $("#sy-room").value = settings.syncRoomCode || "";
    $("#sy-enabled").checked = settings.cloudSyncEnabled === true;
    $("#sy-passkey").value = "";
  }
  $("#sy-passkey-state").textContent = settings.syncPasskeyConfigured
    ? "A password is saved. Type a new one only to replace it." : "No password saved yet.";
  replaceContent($("#sync-facts"),
    glanceRow("Team sync code", settings.syncRoomCode || "Not set"),
    glanceRow("Background sync", settings.cloudSyncEnabled ? "On" : "Off"),
    glanceRow("Last sync", settings.lastCloudSyncAt || "Never"));
  renderRejectedActions(syncRejected);
}

function renderRejectedActions(rejected) {
  navCount("#nav-sync", rejected.length);
  replaceContent($("#sync-rejected"), dataTable([
    {head: "When", cell: (r) => r.at},
    {head: "From", cell: (r) => SYNC_SOURCES[r.source] || r.source},
    {head: "Action", cell: (r) => el("span", {class: "mono"}, (r.method || "") + " " + (r.path || ""))},
    {head: "What was sent", cls: "cell-wide", cell: (r) => el("span", {class: "mono"}, r.body || "")},
    {head: "Why it was refused", cls: "cell-wide", cell: (r) => r.error},
  ], rejected, "Nothing has been refused.", "Rejected actions"));
  $("#form-sync-rejected button[type=submit]").disabled = rejected.length === 0;
}

// The typed code and password, checked as the program checks them; an empty password keeps the saved one.
function typedSyncCodes(form) {
  const room = textValue(form, "syncRoomCode").toUpperCase();
  const passkey = textValue(form, "syncPasskey");
  if (room.length < MIN_SYNC_CODE) throw new ApiError("The team sync code needs at least 4 characters.");
  if (passkey && passkey.length < MIN_SYNC_CODE) throw new ApiError("The team sync password needs at least 4 characters.");
  return {room, passkey};
}

// Once the program has the password it leaves the form; the code shows as it was saved.
function clearTypedPasskey(form, room) {
  $("#sy-passkey").value = "";
  $("#sy-room").value = room;
  delete form.dataset.dirty;
}

async function saveTeamSync() {
  const form = $("#form-sync-settings");
  const {room, passkey} = typedSyncCodes(form);
  const on = $("#sy-enabled").checked;
  const saved = (store.get("suiteInfo") || {}).integrations || {};
  if (on && !passkey && !saved.syncPasskeyConfigured) throw new ApiError("Type the team sync password before switching background sync on.");
  const body = {syncRoomCode: room, cloudSyncEnabled: on};
  if (passkey) body.syncPasskey = passkey;
  await api.post("/api/zendri/integrations", body);
  clearTypedPasskey(form, room);
  await loadTeamSync();
  return on ? "Saved. This computer syncs with the relay every minute." : "Saved. Background sync is off; use Sync now.";
}

async function syncNow() {
  const settings = $("#form-sync-settings");
  const body = {syncRoomCode: textValue(settings, "syncRoomCode"), syncPasskey: textValue(settings, "syncPasskey")};
  const reply = await api.post("/api/zendri/sync/cloud-now", body, {waitMs: LONG_WAIT_MS});
  clearTypedPasskey(settings, reply.roomCode || body.syncRoomCode);
  await loadTeamSync();
  return reply.message || "Cloud Sync completed.";
}

async function clearRejectedActions() {
  const reply = await api.post("/api/zendri/sync/rejected", {action: "clear"});
  store.set({syncRejected: reply.rejected || []});
  return "The list is empty.";
}

function setupTeamSync() {
  const form = $("#form-sync-settings");
  form.addEventListener("input", () => { form.dataset.dirty = "1"; });
  onSubmit(form, saveTeamSync, {then: null});
  // What a phone sent may have reached the ledger.
  onSubmit($("#form-sync-now"), syncNow, {then: reloadState});
  onSubmit($("#form-sync-rejected"), clearRejectedActions, {then: null});
}

defineScreen({
  id: "sync",
  title: "Team sync",
  menu: {group: "office", order: 40, icon: "refresh", badge: {id: "nav-sync", alert: true}},
  needs: {tab: "integrations", can: "canManageSettings"},
  markup: INLINE_MARKUP("js/screens/sync.html"),
  setup: setupTeamSync,
  draws: ["suiteInfo", "syncRejected"],
  render: renderTeamSync,
  opened: loadTeamSync,
});
