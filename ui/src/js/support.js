"use strict";
// Updates and support: the update the program found (with its release notes and "restart to
// update" once it is downloaded and checked), the support form with the requests sent so far
// (each waits on this computer until it is delivered), and the reporting of errors in this page
// to the support team, at most a few per page load so a broken screen cannot flood anyone.

const MAX_ERROR_REPORTS = 3;
let errorReportsSent = 0;

const UPDATE_STATES = {
  up_to_date: ["tag-ok", "Up to date"],
  checking: ["tag-warn", "Checking…"],
  downloading: ["tag-warn", "Downloading the new version…"],
  ready_to_restart: ["tag-ok", "Ready: restart to update"],
  offline: ["tag-warn", "The update service could not be reached"],
};

function reportPageError(message, stack) {
  if (errorReportsSent >= MAX_ERROR_REPORTS) return;
  errorReportsSent += 1;
  const body = {
    section: location.hash.replace(/^#/, "") || "dashboard",
    error_message: String(message || "Unexpected display issue").slice(0, 500),
    error_stack: String(stack || "").slice(0, 4000),
    url: location.pathname + location.hash,
    user_agent: navigator.userAgent,
  };
  // Sent directly (never through the sign-in prompt); a report that fails is not reported again.
  fetch("/api/zendri/error-report", {method: "POST", headers: {"Content-Type": "application/json"}, body: JSON.stringify(body)})
    .catch(() => {});
}

window.addEventListener("error", (event) => {
  reportPageError(event.message, event.error && event.error.stack);
});
window.addEventListener("unhandledrejection", (event) => {
  const reason = event.reason || {};
  reportPageError(reason.message || String(event.reason), reason.stack);
});

function renderUpdates(info) {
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
    const reply = await apiCall("/api/zendri/check-update", {});
    showUpdateMessage(reply.message);
    // The check runs in the background; look again once it has had time to answer.
    setTimeout(() => refreshSuiteInfo().catch(() => {}), 3000);
  } catch (e) {
    showUpdateMessage(e.message, true);
  }
}

async function restartToUpdate() {
  try {
    await apiCall("/api/zendri/restart-update", {});
    showUpdateMessage("OrvelaVinto is closing to install the update. Open it again in a moment.");
    $("#btn-update-restart").disabled = true;
  } catch (e) {
    showUpdateMessage(e.message, true);
  }
}

function setupSupport() {
  $("#btn-update-check").addEventListener("click", checkForUpdates);
  $("#btn-update-restart").addEventListener("click", restartToUpdate);
  const form = $("#form-support");
  onSubmit(form, async () => {
    const body = {};
    for (const name of ["name", "email", "phone", "subject", "message"]) body[name] = form.elements.namedItem(name).value;
    const reply = await apiCall("/api/zendri/support-ticket", body);
    resetFields(form, ["subject", "message"]);
    await refreshSuiteInfo();
    return reply.synced
      ? "Sent to the support team (reference " + reply.ticketRef + ")."
      : "Saved on this computer (reference " + reply.ticketRef + "); it will be sent when the internet is back.";
  });
}
