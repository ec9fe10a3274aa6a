// Updates and support: the update the program found (with its release notes and "restart to
// update" once it is downloaded and checked), and the support form with the requests sent so far
// (each waits on this computer until it is delivered).  Errors in the page are reported by
// app/errors.js.
import {$, dataTable, el, glanceRow, navCount, replaceContent} from "../lib/dom.js";
import {api} from "../app/api.js";
import {onSubmit, resetFields} from "../app/forms.js";
import {defineScreen} from "../app/registry.js";
import {refreshSuiteInfo} from "../app/sources.js";

const UPDATE_STATES = {
  up_to_date: ["tag-ok", "Up to date"],
  checking: ["tag-warn", "Checking…"],
  downloading: ["tag-warn", "Downloading the new version…"],
  ready_to_restart: ["tag-ok", "Ready: restart to update"],
  offline: ["tag-warn", "The update service could not be reached"],
};

function renderUpdates({suiteInfo: info}) {
  const u = info.update || {};
  const [cls, text] = UPDATE_STATES[u.status] || UPDATE_STATES.up_to_date;
  replaceContent($("#update-facts"),
    glanceRow("This version", u.currentVersion || info.version || ""),
    glanceRow("Latest version", u.latestVersion || ""),
    glanceRow("Status", el("span", {class: "tag " + cls, id: "update-status"}, text)));
  replaceContent($("#update-notes"), u.releaseNotes
    ? [el("h3", {}, "What is new in " + u.latestVersion), el("p", {class: "release-notes"}, u.releaseNotes)] : null);
  $("#btn-update-restart").hidden = !u.readyToRestart;
  navCount("#nav-update", u.readyToRestart ? 1 : 0);
  drawTickets(info.tickets || []);
}

function drawTickets(tickets) {
  replaceContent($("#ticket-list"), dataTable([
    {head: "Sent", cell: (t) => t.createdAt},
    {head: "Reference", cell: (t) => el("span", {class: "mono"}, t.ticketRef)},
    {head: "Subject", cls: "cell-wide", cell: (t) => t.subject},
    {head: "Delivered", cell: (t) => t.synced ? el("span", {class: "tag tag-ok"}, "Delivered")
      : el("span", {class: "tag tag-warn"}, "Waiting to be sent")},
  ], tickets, "No support requests yet.", "Support requests"));
}

function showUpdateMessage(message, isError) {
  const ok = $("#update-message");
  const error = $("#update-error");
  ok.textContent = isError ? "" : message;
  error.textContent = isError ? message : "";
  error.hidden = !isError;
}

async function checkForUpdates() {
  try {
    const reply = await api.post("/api/zendri/check-update", {});
    showUpdateMessage(reply.message);
    // The check runs in the background; look again once it has had time to answer.
    setTimeout(() => refreshSuiteInfo().catch((e) => console.warn("Program facts:", e.message)), 3000);
  } catch (e) {
    showUpdateMessage(e.message, true);
  }
}

async function restartToUpdate() {
  try {
    await api.post("/api/zendri/restart-update", {});
    showUpdateMessage("OrvelaVinto is closing to install the update. Open it again in a moment.");
    $("#btn-update-restart").disabled = true;
  } catch (e) {
    showUpdateMessage(e.message, true);
  }
}

function setupUpdates() {
  $("#btn-update-check").addEventListener("click", checkForUpdates);
  $("#btn-update-restart").addEventListener("click", restartToUpdate);
  const form = $("#form-support");
  onSubmit(form, async () => {
    const body = {};
    for (const name of ["name", "email", "phone", "subject", "message"]) body[name] = form.elements.namedItem(name).value;
    const reply = await api.post("/api/zendri/support-ticket", body);
    resetFields(form, ["subject", "message"]);
    await refreshSuiteInfo();
    return reply.synced
      ? "Sent to the support team (reference " + reply.ticketRef + ")."
      : "Saved on this computer (reference " + reply.ticketRef + "); it will be sent when the internet is back.";
  }, {then: null});
}

defineScreen({
  id: "updates",
  title: "Updates & support",
  menu: {group: "office", order: 70, icon: "refresh", badge: {id: "nav-update"}},
  needs: {tab: "about"},
  markup: INLINE_MARKUP("js/screens/updates.html"),
  setup: setupUpdates,
  draws: ["suiteInfo"],
  render: renderUpdates,
  opened: refreshSuiteInfo,
});
