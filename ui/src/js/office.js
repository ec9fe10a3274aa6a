"use strict";
// The office screens' shared data and the two small ones: the program's own facts (from the
// info reply) feed messaging, printers, notifications and About; the notification list with
// its unread count and the desktop switch; and About with the address phones open on the
// church network, its QR code drawn here from the program's own rows of modules.

const SEEN_NOTICE_KEY = "orvela.noticesSeenUpTo";
let suiteInfo = null;

async function refreshSuiteInfo() {
  suiteInfo = await apiGet("/api/zendri/info");
  for (const draw of [renderMessaging, renderPrinters, renderNotifications, renderUpdates, renderAbout]) {
    try { draw(suiteInfo); } catch (e) { console.error(draw.name, e); }
  }
  return suiteInfo;
}

// What a screen needs fresh each time it is opened.
function screenOpened(screen) {
  const loads = {
    backups: () => loadBackupStatus(),
    staff: () => loadStaffConfig(),
    messaging: refreshSuiteInfo, printers: refreshSuiteInfo, about: refreshSuiteInfo, sync: loadTeamSync,
    updates: refreshSuiteInfo,
    notifications: () => refreshSuiteInfo().then(markNoticesSeen),
  };
  const load = loads[screen];
  if (load) load().catch((e) => console.warn("The " + screen + " screen could not be refreshed:", e.message));
}

// ---- Notifications ----

function unreadNotices(info) {
  const seen = localStorage.getItem(SEEN_NOTICE_KEY) || "";
  return ((info && info.notifications) || []).filter((n) => String(n.createdAt) > seen);
}

function markNoticesSeen() {
  const newest = ((suiteInfo && suiteInfo.notifications) || [])[0];
  if (newest) localStorage.setItem(SEEN_NOTICE_KEY, newest.createdAt);
  drawNoticeCount(suiteInfo);
}

function drawNoticeCount(info) {
  const count = unreadNotices(info).length;
  for (const id of ["#nav-notify", "#bell-count"]) navCount(id, count);
  $(".topbar-bell").setAttribute("aria-label", count ? "Notifications, " + count + " unread" : "Notifications");
}

function renderNotifications(info) {
  const unread = new Set(unreadNotices(info));
  replaceContent($("#notify-list"), dataTable([
    {head: "When", cell: (n) => [n.createdAt, unread.has(n) ? el("span", {class: "tag tag-warn"}, " new") : null]},
    {head: "Title", cell: (n) => el("strong", {}, n.title)},
    {head: "Message", cls: "cell-wide", cell: (n) => n.body},
  ], info.notifications || [], "No notifications yet.", "Notifications"));
  const form = $("#form-notify-switch");
  if (form.dataset.busy !== "1") $("#nt-enabled").checked = (info.integrations || {}).notificationsEnabled !== false;
  drawNoticeCount(info);
  if (!$("section[data-screen=notifications]").hidden) markNoticesSeen();
}

// ---- About ----

const SVG_NS = "http://www.w3.org/2000/svg";

// The QR code as one SVG path, a square per dark module, with the quiet zone a reader needs.
function qrPicture(rows, label) {
  const quiet = 4;
  const size = rows.length + quiet * 2;
  const svg = document.createElementNS(SVG_NS, "svg");
  svg.setAttribute("viewBox", "0 0 " + size + " " + size);
  svg.setAttribute("role", "img");
  svg.setAttribute("aria-label", label);
  svg.setAttribute("shape-rendering", "crispEdges");
  const ground = document.createElementNS(SVG_NS, "rect");
  for (const [k, v] of [["width", size], ["height", size], ["fill", "#fff"]]) ground.setAttribute(k, String(v));
  let d = "";
  rows.forEach((row, y) => {
    for (let x = 0; x < row.length; x++) if (row[x] === "1") d += "M" + (x + quiet) + " " + (y + quiet) + "h1v1h-1z";
  });
  const path = document.createElementNS(SVG_NS, "path");
  path.setAttribute("d", d);
  path.setAttribute("fill", "#000");
  svg.append(ground, path);
  return svg;
}

function renderAbout(info) {
  replaceContent($("#about-facts"),
    glanceRow("Program", info.appName || "OrvelaVinto"),
    glanceRow("Version", info.version || ""),
    glanceRow("Machine ID", el("span", {class: "mono"}, info.machineId || "")),
    glanceRow("System", info.platform || ""));
  $("#about-address").textContent = info.lanPhoneURL || "";
  const rows = Array.isArray(info.lanPhoneQR) ? info.lanPhoneQR : [];
  replaceContent($("#about-qr"), rows.length ? qrPicture(rows, "QR code of " + info.lanPhoneURL) : el("p", {class: "empty"}, "No QR code could be made."));
}

function setupOffice() {
  onSubmit($("#form-notify-switch"), async () => {
    const on = $("#nt-enabled").checked;
    await apiCall("/api/zendri/integrations", {notificationsEnabled: on});
    await refreshSuiteInfo();
    return on ? "Desktop notifications are on." : "Desktop notifications are off; they still appear in this list.";
  });
  $("#btn-denied-sign-in").addEventListener("click", async () => {
    if (session.user) await signOut();
    if (await askToSignIn("Sign in with an account that may open this screen.")) showScreen();
  });
}
