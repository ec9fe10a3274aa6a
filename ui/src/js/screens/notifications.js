// Notifications: what happened (backups, updates and other news) with an unread count on the bell
// and in the menu until the list has been seen in this browser, and the switch that shows them as
// desktop notifications too.
import {$, dataTable, el, navCount, replaceContent} from "../lib/dom.js";
import {api} from "../app/api.js";
import {onSubmit} from "../app/forms.js";
import {screenShown} from "../app/navigation.js";
import {defineScreen} from "../app/registry.js";
import {refreshSuiteInfo} from "../app/sources.js";
import {store} from "../app/state.js";

const SEEN_NOTICE_KEY = "orvela.noticesSeenUpTo";

function unreadNotices(info) {
  const seen = localStorage.getItem(SEEN_NOTICE_KEY) || "";
  return ((info && info.notifications) || []).filter((n) => String(n.createdAt) > seen);
}

function markNoticesSeen() {
  const info = store.get("suiteInfo");
  const newest = ((info && info.notifications) || [])[0];
  if (newest) localStorage.setItem(SEEN_NOTICE_KEY, newest.createdAt);
  drawNoticeCount(info);
}

function drawNoticeCount(info) {
  const count = unreadNotices(info).length;
  for (const id of ["#nav-notify", "#bell-count"]) navCount(id, count);
  $(".topbar-bell").setAttribute("aria-label", count ? "Notifications, " + count + " unread" : "Notifications");
}

function renderNotifications({suiteInfo: info}) {
  const unread = new Set(unreadNotices(info));
  replaceContent($("#notify-list"), dataTable([
    {head: "When", cell: (n) => [n.createdAt, unread.has(n) ? el("span", {class: "tag tag-warn"}, " new") : null]},
    {head: "Title", cell: (n) => el("strong", {}, n.title)},
    {head: "Message", cls: "cell-wide", cell: (n) => n.body},
  ], info.notifications || [], "No notifications yet.", "Notifications"));
  const form = $("#form-notify-switch");
  if (form.dataset.busy !== "1") $("#nt-enabled").checked = (info.integrations || {}).notificationsEnabled !== false;
  drawNoticeCount(info);
  if (screenShown("notifications")) markNoticesSeen();
}

function setupNotifications() {
  onSubmit($("#form-notify-switch"), async () => {
    const on = $("#nt-enabled").checked;
    await api.post("/api/zendri/integrations", {notificationsEnabled: on});
    await refreshSuiteInfo();
    return on ? "Desktop notifications are on." : "Desktop notifications are off; they still appear in this list.";
  }, {then: null});
}

defineScreen({
  id: "notifications",
  title: "Notifications",
  menu: {group: "office", order: 60, icon: "bell", badge: {id: "nav-notify"}},
  markup: INLINE_MARKUP("js/screens/notifications.html"),
  setup: setupNotifications,
  draws: ["suiteInfo"],
  render: renderNotifications,
  opened: () => refreshSuiteInfo().then(markNoticesSeen),
});
