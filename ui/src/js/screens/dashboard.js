// The dashboard: headline figures, the project goal with its stage and milestones, and the
// pictures of where the giving came from.  Its alerts (#dash-alerts) come from the screens they
// concern: the welcome screen and backups.
import {$, dataTable, el, icon, replaceContent} from "../lib/dom.js";
import {amountText, countText, kes, lower, percentText, safeColour} from "../lib/format.js";
import {defineScreen} from "../app/registry.js";
import {barChart, splitBar} from "../parts/charts.js";
import {openReceipt} from "./receipts.js";

// The badge icon names of the state document, in this program's icon font.
const BADGE_ICONS = {shield: "shield", trophy: "trophy", coins: "money", check: "check-circle", users: "users"};

function kpiCard(iconName, caption, value, note, tone, href) {
  return el(href ? "a" : "div", {class: "kpi" + (tone ? " kpi-" + tone : ""), href},
    el("div", {class: "kpi-icon", "aria-hidden": "true"}, icon(iconName)),
    el("div", {class: "kpi-text"},
      el("div", {class: "kpi-caption"}, caption),
      el("div", {class: "kpi-value"}, value),
      note ? el("div", {class: "kpi-note"}, note) : null));
}

function renderDashboard(state) {
  const k = state.kpis || {};
  const s = state.settings || {};
  replaceContent($("#kpi-grid"),
    kpiCard("money", "Total received", kes(k.totalKES), countText(k.receiptCount) + " official receipts", "brand"),
    kpiCard("users", "Members", countText(k.memberCount), "in " + countText((state.districts || []).length) + " " + (s.groupPlural || "groups"), null, "#people"),
    kpiCard("mobile", "M-Pesa waiting to match", countText(k.suspenseCount), "payments not yet receipted", k.suspenseCount > 0 ? "warn" : null, "#mpesa"),
    kpiCard("envelope", "Thank-you SMS queued", countText(k.pendingSMSCount), "to be sent", null, "#sms"),
    kpiCard("calendar-check-o", "Last service attendance", countText(k.lastAttendanceTotal), "people", null, "#services"),
    kpiCard("user-plus", "Visitor follow-ups open", countText(k.openVisitorsCount), "first-time visitors", null, "#services"),
    kpiCard("heart", "Welfare paid out", kes(k.totalWelfarePaidKES), "support given"),
    kpiCard("mobile", "Received by M-Pesa", kes(k.mpesaTotalKES), "cash " + kes(k.cashTotalKES)));
  renderGoal(state);
  replaceContent($("#chart-funds"), barChart([
    {label: s.fund1Label, value: k.titheKES}, {label: s.fund2Label, value: k.offeringKES},
    {label: s.fund3Label, value: k.harambeeKES}, {label: s.fund4Label, value: k.welfareKES},
    {label: s.fund5Label, value: k.thanksgivingKES}], "No gifts recorded yet."));
  replaceContent($("#chart-modes"), splitBar([
    {label: "M-Pesa", value: k.mpesaTotalKES}, {label: "Cash envelopes", value: k.cashTotalKES},
    {label: "Bank / cheques / other", value: k.bankTotalKES}], "Nothing received yet."));
  replaceContent($("#chart-groups"), barChart((state.districts || []).map((d) => ({
    label: d.name, value: d.totalKES, note: countText(d.memberCount) + (d.memberCount === 1 ? " member" : " members") + (d.leader ? " · leader " + d.leader : "")})),
    "No " + lower(s.groupPlural || "groups") + " with giving yet."));
  renderRecentReceipts(state);
  renderFundFlows(state);
}

// Money out, what each fund holds, and giving week by week and month by month.
function renderFundFlows(state) {
  $("#dash-money-out").textContent = "Money out (welfare payouts): " + kes(state.moneyOutKES);
  replaceContent($("#dash-balances"), dataTable([
    {head: "Fund", cell: (f) => el("strong", {}, f.fund)},
    {head: "Gifts in (KES)", num: true, cell: (f) => amountText(f.inKES)},
    {head: "Money out (KES)", num: true, cell: (f) => amountText(f.outKES)},
    {head: "Balance (KES)", num: true, cell: (f) => el("strong", {class: f.balanceKES < 0 ? "negative" : null}, amountText(f.balanceKES))},
  ], state.fundBalances || [], "No funds yet.", "Fund balances"));
  const periods = (rows) => (rows || []).map((p) => ({label: p.firstDay, value: p.totalKES,
    note: countText(p.receiptCount) + (p.receiptCount === 1 ? " receipt" : " receipts")}));
  replaceContent($("#chart-months"), barChart(periods(state.givingByMonth), "No gifts recorded yet."));
  replaceContent($("#chart-weeks"), barChart(periods(state.givingByWeek), "No gifts recorded yet."));
}

function renderGoal(state) {
  const k = state.kpis || {};
  const g = state.gamification || {};
  const hasGoal = Number(k.campaignID) > 0;
  $("#goal-title").textContent = hasGoal ? k.campaignTitle : "No project goal set yet";
  $("#goal-stage").replaceChildren(icon("star"), " ", g.stageTitle || "");
  const pct = Math.max(0, Math.min(100, Number(g.goalPct) || 0));
  $("#goal-fill").style.width = pct + "%";
  const bar = $("#goal-bar");
  bar.setAttribute("aria-valuenow", String(pct));
  bar.setAttribute("aria-valuetext", percentText(g.goalPct) + " of the goal raised");
  replaceContent($("#goal-figures"),
    el("span", {class: "goal-pct"}, percentText(g.goalPct)),
    el("span", {}, kes(k.raisedKES), " raised of ", kes(k.targetKES)),
    hasGoal ? null : el("a", {href: "#project"}, "Set the goal"));
  replaceContent($("#badges"), (g.badges || []).map((b) => {
    const colour = safeColour(b.color, "#475569");
    return el("li", {class: "badge" + (b.unlocked ? " unlocked" : " locked"), dataset: {badge: b.id}},
      el("span", {class: "badge-icon", style: b.unlocked ? "background:" + colour : null, "aria-hidden": "true"},
        icon(b.unlocked ? (BADGE_ICONS[b.icon] || "star") : "lock")),
      el("span", {class: "badge-text"},
        el("span", {class: "badge-title"}, b.title),
        el("span", {class: "badge-desc"}, b.desc),
        el("span", {class: "badge-state"}, b.unlocked ? "Unlocked" : "Not yet")));
  }));
}

function renderRecentReceipts(state) {
  const rows = (state.receipts || []).slice(0, 6);
  replaceContent($("#dash-recent"), dataTable([
    {head: "Receipt", cell: (r) => el("a", {href: "#receipts", onclick: () => openReceipt(r.receiptNo)}, r.receiptNo)},
    {head: "From", cell: (r) => r.giverName},
    {head: "Paid by", cell: (r) => r.paymentMode},
    {head: "Total (KES)", num: true, cell: (r) => amountText(r.totalKES)},
  ], rows, "No receipts yet. Record the first gift.", "Latest receipts"));
}

defineScreen({
  id: "dashboard",
  title: "Dashboard",
  menu: {group: "church", order: 10, icon: "tachometer"},
  markup: INLINE_MARKUP("js/screens/dashboard.html"),
  draws: ["kpis", "settings", "districts", "gamification", "receipts", "fundBalances", "moneyOutKES", "givingByMonth", "givingByWeek"],
  render: renderDashboard,
});
