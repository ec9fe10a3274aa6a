// Backups: the last backup and the next one due at a glance, a backup now (also straight into
// this browser), the schedule and its folders, the backup password (set, never shown back),
// restore from an uploaded archive after saying what it replaces, and the online vault's copies.
// A failed or overdue backup also shows on the dashboard until a backup succeeds.

import {$, dataTable, el, glanceRow, icon, replaceContent} from "../lib/dom.js";
import {countText} from "../lib/format.js";
import {ApiError, LONG_WAIT_MS} from "../lib/request.js";
import {api} from "../app/api.js";
import {clearFormMessages, intValue, onSubmit, runFormAction, showFormError, showFormOk, textValue} from "../app/forms.js";
import {defineScreen} from "../app/registry.js";
import {loadStaffConfig, reloadState} from "../app/sources.js";
import {store} from "../app/state.js";

let restoreFile = null;

function backupStatus() { return store.get("backupStatus") || null; }

const INTERVAL_NAMES = {hourly: "every hour", "6hours": "every 6 hours", daily: "every day", weekly: "every week"};

export async function loadBackupStatus() {
  const status = await api.get("/api/zendri/backup/status");
  store.set({backupStatus: status});
  return status;
}

// The dashboard's warning, and the menu's mark: a failed, half-done or overdue backup.
function backupProblem() {
  const status = backupStatus();
  const c = status && status.config;
  if (!c) return null;
  if (c.lastBackupStatus === "error") return {tone: "bad", text: "The last backup failed (" + c.lastBackupAt + "): " + c.lastBackupMessage};
  if (c.lastBackupStatus === "warning") return {tone: "warn", text: "The last backup was only partly saved (" + c.lastBackupAt + "): " + c.lastBackupMessage};
  if (c.enabled && c.nextBackupAt && parseLocalTime(c.nextBackupAt) < Date.now() - 30 * 60000) {
    return {tone: "warn", text: "A backup has been due since " + c.nextBackupAt + " and has not run. Keep the program open or back up now."};
  }
  if (c.lastBackupStatus === "never") return {tone: "warn", text: "The church's records have never been backed up."};
  return null;
}

function parseLocalTime(text) {
  const m = /^(\d{4})-(\d{2})-(\d{2}) (\d{2}):(\d{2})(?::(\d{2}))?$/.exec(String(text || ""));
  return m ? new Date(+m[1], +m[2] - 1, +m[3], +m[4], +m[5], +(m[6] || 0)).getTime() : NaN;
}

function drawBackupAlert() {
  const problem = backupProblem();
  const mark = $("#nav-backup");
  mark.hidden = !problem;
  mark.textContent = problem ? "!" : "";
  mark.setAttribute("aria-label", problem ? "needs attention" : "");
  const box = $("#dash-alerts");
  const existing = $("[data-alert=backup]", box);
  if (existing) existing.remove();
  if (!problem) return;
  box.append(el("div", {class: "alert alert-" + problem.tone, role: "alert", dataset: {alert: "backup"}},
    icon(problem.tone === "bad" ? "exclamation-circle" : "exclamation-triangle"), " ", problem.text, " ",
    el("a", {href: "#backups"}, "Open backups")));
}

function statusTag(status) {
  const names = {ok: ["tag-ok", "Succeeded"], warning: ["tag-warn", "Partly saved"], error: ["tag-bad", "Failed"], never: ["tag-warn", "No backup yet"]};
  const [cls, text] = names[status] || names.never;
  return el("span", {class: "tag " + cls}, text);
}

function renderBackups() {
  const status = backupStatus();
  if (!status) return;
  const c = status.config || {};
  replaceContent($("#backup-glance"),
    glanceRow("Last backup", statusTag(c.lastBackupStatus), " ", c.lastBackupAt || ""),
    c.lastBackupMessage ? glanceRow("Result", c.lastBackupMessage) : null,
    c.lastBackupFile ? glanceRow("Saved as", el("span", {class: "mono"}, c.lastBackupFile)) : null,
    glanceRow("Next backup", c.enabled ? (c.nextBackupAt || "soon") + " (" + (INTERVAL_NAMES[c.interval] || c.interval) + ")" : "Automatic backups are off"),
    glanceRow("Saved to", el("span", {class: "mono"}, c.localFolder), c.networkFolder ? [el("br"), el("span", {class: "mono"}, c.networkFolder)] : null,
      c.remoteCloudEnabled ? [el("br"), "the online vault" + (c.cloudEmail ? " (" + c.cloudEmail + ")" : "")] : null),
    glanceRow("Password", c.passphraseConfigured ? "Set (never shown)" : el("strong", {class: "text-bad"}, "Not set: backups cannot run")));
  fillBackupForm(c);
  drawBackupList(status.backups || []);
  replaceContent($("#bk-drives"), (status.detectedDrives || []).map((d) => el("option", {value: d.path}, d.name)));
}

// force: after a save, when the form shows what was just stored.
function fillBackupForm(c, force) {
  const form = $("#form-backup-config");
  if (!force && (form.dataset.dirty === "1" || form.dataset.busy === "1")) return;
  $("#bk-enabled").checked = Boolean(c.enabled);
  $("#bk-interval").value = c.interval || "daily";
  $("#bk-keep").value = String(c.keepCount || 30);
  $("#bk-local").value = c.localFolder || "";
  $("#bk-network").value = c.networkFolder || "";
  $("#bk-password").value = "";
  $("#bk-password").placeholder = c.passphraseConfigured ? c.passphraseMask + " (kept)" : "No password yet";
  $("#bk-cloud").checked = Boolean(c.remoteCloudEnabled);
  $("#bk-cloudEmail").value = c.cloudEmail || "";
}

function drawBackupList(rows) {
  replaceContent($("#backup-list"), dataTable([
    {head: "File", cell: (b) => el("span", {class: "mono"}, b.fileName)},
    {head: "Where", cell: (b) => b.location},
    {head: "Made", cell: (b) => b.modifiedAt},
    {head: "Size", num: true, cell: (b) => sizeText(b.sizeBytes)},
    {head: "", cell: (b) => el("button", {type: "button", class: "btn btn-small", onclick: () => downloadSavedBackup(b)},
      icon("download"), " Download", el("span", {class: "visually-hidden"}, " " + b.fileName))},
  ], rows, "No backups saved yet.", "Saved backups"));
}

function sizeText(bytes) {
  const n = Number(bytes) || 0;
  return n >= 1048576 ? (n / 1048576).toFixed(1) + " MB" : Math.max(1, Math.round(n / 1024)) + " KB";
}

async function downloadSavedBackup(b) {
  const form = $("#form-backup-run");
  await runFormAction(form, async () => {
    const source = b.location === "On This Device" ? "local" : "network";
    const reply = await api.download("/api/zendri/backup/download?source=" + source + "&file=" + encodeURIComponent(b.fileName),
      {waitMs: LONG_WAIT_MS});
    return reply.fileName + " is downloading.";
  }, {then: null});
}

function backupConfigBody() {
  const form = $("#form-backup-config");
  const keepCount = intValue(form, "keepCount");
  const passphrase = textValue(form, "passphrase");
  if (passphrase && passphrase.length < 4) throw new ApiError("The backup password needs at least 4 characters.");
  return {enabled: $("#bk-enabled").checked, interval: $("#bk-interval").value, keepCount: keepCount === undefined ? 30 : keepCount,
    localFolder: textValue(form, "localFolder"), networkFolder: textValue(form, "networkFolder"), passphrase,
    remoteCloudEnabled: $("#bk-cloud").checked, cloudEmail: textValue(form, "cloudEmail")};
}

// The folder dialog opens on the office computer's own desktop, so only a page shown there
// offers it; on a phone the path is typed.
function onOfficeComputer() { return ["127.0.0.1", "localhost", "[::1]"].includes(location.hostname); }

async function pickFolder(inputId) {
  const form = $("#form-backup-config");
  clearFormMessages(form);
  try {
    // The dialog waits for the person at the office computer.
    const reply = await api.post("/api/zendri/backup/pick-folder", {initialPath: $("#" + inputId).value}, {waitMs: LONG_WAIT_MS});
    $("#" + inputId).value = reply.path;
    form.dataset.dirty = "1";
    showFormOk(form, "Folder chosen. Press Save backup settings to keep it.");
  } catch (e) {
    showFormError(form, "No folder was chosen. Type the folder's full path instead.");
  }
}

function setupBackups() {
  const config = $("#form-backup-config");
  config.addEventListener("input", () => { config.dataset.dirty = "1"; });
  onSubmit(config, async () => {
    const status = await api.post("/api/zendri/backup/config", backupConfigBody());
    delete config.dataset.dirty;
    store.set({backupStatus: status});
    fillBackupForm(status.config, true);
    return "Backup settings saved.";
  }, {then: null});
  for (const id of ["btn-bk-pick", "btn-bk-pick-network"]) {
    const button = $("#" + id);
    button.hidden = !onOfficeComputer();
    button.addEventListener("click", () => pickFolder(button.dataset.for));
  }
  const run = $("#form-backup-run");
  onSubmit(run, async () => {
    const reply = await api.post("/api/zendri/backup/run-now", {}, {waitMs: LONG_WAIT_MS});
    await loadBackupStatus();
    return reply.message;
  }, {then: null});
  $("#btn-backup-download").addEventListener("click", () => runFormAction(run, async () => {
    const reply = await api.download("/api/zendri/backup/run-now", {body: {downloadBase64: true}, waitMs: LONG_WAIT_MS});
    await loadBackupStatus();
    return reply.message + " The archive is downloading to this browser.";
  }, {then: null}));
  setupRestore();
  onSubmit($("#form-backup-cloud"), listCloudBackups, {then: null});
  store.subscribe(["backupStatus"], drawBackupAlert);
}

function setupRestore() {
  const form = $("#form-backup-restore");
  $("#rs-file").addEventListener("change", (e) => {
    restoreFile = e.target.files && e.target.files[0] || null;
    $("#restore-confirm").hidden = true;
  });
  onSubmit(form, async () => {
    if (!restoreFile) throw new ApiError("Choose the backup file (.zndbkp) to restore.");
    const status = backupStatus();
    if (textValue(form, "passphrase").length < 4 && !(status && status.config.passphraseConfigured)) {
      throw new ApiError("Type the password the backup was made with.");
    }
    $("#restore-confirm-text").replaceChildren(icon("exclamation-triangle"), " Restoring ", el("strong", {}, restoreFile.name),
      " replaces everything on this computer: every receipt, member, pledge and payment, the church's settings, the staff accounts and the messaging settings. " +
      "Whatever was recorded after that backup was made is lost (a safety copy of today's ledger is kept beside it).");
    $("#restore-confirm").hidden = false;
    $("#btn-restore-yes").focus();
    return "";
  }, {then: null});
  $("#btn-restore-no").addEventListener("click", () => { $("#restore-confirm").hidden = true; });
  $("#btn-restore-yes").addEventListener("click", () => runFormAction(form, async () => {
    $("#restore-confirm").hidden = true;
    const dataBase64 = await fileBase64(restoreFile);
    const reply = await api.post("/api/zendri/backup/restore", {dataBase64, passphrase: textValue(form, "passphrase")},
      {waitMs: LONG_WAIT_MS});
    form.elements.namedItem("passphrase").value = "";
    $("#rs-file").value = "";
    restoreFile = null;
    await loadStaffConfig().catch(() => null);
    await loadBackupStatus();
    return reply.message + " " + countText(reply.restoredFiles) + " files were put back.";
  }));
}

function fileBase64(file) {
  return new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => resolve(String(reader.result).replace(/^data:[^,]*,/, ""));
    reader.onerror = () => reject(new ApiError("The file " + file.name + " could not be read."));
    reader.readAsDataURL(file);
  });
}

// The vault's own list; each entry is read by the few names the vault may use.
function cloudEntries(reply) {
  const list = reply.backups || reply.items || reply.data || [];
  return Array.isArray(list) ? list : [];
}

function cloudId(b) { return String(b.id || b.backupId || b.backup_id || ""); }

async function listCloudBackups() {
  const reply = await api.post("/api/zendri/backup/cloud/status", {}, {waitMs: LONG_WAIT_MS});
  drawCloudList(cloudEntries(reply));
  return cloudEntries(reply).length ? "" : "The vault holds no backups for this account yet.";
}

function drawCloudList(rows) {
  replaceContent($("#cloud-list"), dataTable([
    {head: "File", cell: (b) => el("span", {class: "mono"}, b.filename || b.fileName || cloudId(b))},
    {head: "Made", cell: (b) => b.created_at || b.createdAt || ""},
    {head: "From", cell: (b) => b.device_name || b.deviceName || ""},
    {head: "Size", num: true, cell: (b) => sizeText(b.size_bytes || b.sizeBytes)},
    {head: "", cell: (b) => [
      el("button", {type: "button", class: "btn btn-small", onclick: () => cloudAction(b, "restore")}, icon("undo"), " Restore"),
      " ",
      el("button", {type: "button", class: "btn btn-small", onclick: () => cloudAction(b, "delete")}, icon("trash"), " Delete")]},
  ], rows, "Press List vault backups to see them.", "Vault backups"));
}

async function cloudAction(b, action) {
  if ($("#form-backup-cloud").dataset.busy === "1") return;
  const name = b.filename || b.fileName || cloudId(b);
  const question = action === "restore"
    ? "Restore " + name + "? It replaces every receipt, member and setting on this computer with the vault's copy."
    : "Delete " + name + " from the vault? This cannot be undone.";
  if (!window.confirm(question)) return;
  await runFormAction($("#form-backup-cloud"), async () => {
    const reply = await api.post("/api/zendri/backup/cloud/" + action, {backupId: cloudId(b)}, {waitMs: LONG_WAIT_MS});
    if (action === "restore") {
      await loadBackupStatus();
      return reply.message || "Restored.";
    }
    await listCloudBackups();
    return name + " was deleted from the vault.";
  }, {then: action === "restore" ? reloadState : null});
}

defineScreen({
  id: "backups",
  title: "Backups",
  menu: {group: "office", order: 20, icon: "shield", badge: {id: "nav-backup", alert: true}},
  needs: {tab: "backups"},
  markup: INLINE_MARKUP("js/screens/backups.html"),
  setup: setupBackups,
  draws: ["backupStatus"],
  render: renderBackups,
  opened: loadBackupStatus,
});
