// Service attendance with first-time visitors, and welfare payouts.
import {$, dataTable, el, icon, replaceContent} from "../lib/dom.js";
import {amountText, countText, todayText} from "../lib/format.js";
import {api} from "../app/api.js";
import {countValue, numberValue, onSubmit, resetFields, runFormAction, textValue} from "../app/forms.js";
import {defineScreen} from "../app/registry.js";

function setupServices() {
  const att = $("#form-attendance");
  $("#attDate").value = todayText();
  onSubmit(att, async () => {
    const body = {};
    for (const name of ["serviceDate", "serviceName", "firstVisitorName", "firstVisitorPhone", "invitedBy", "followupStatus", "notes"]) {
      body[name] = textValue(att, name);
    }
    for (const name of ["menCount", "womenCount", "youthCount", "childrenCount", "visitorsCount"]) {
      const n = countValue(att, name);
      if (n !== undefined) body[name] = n;
    }
    await api.post("/api/attendance", body);
    resetFields(att, ["menCount", "womenCount", "youthCount", "childrenCount", "visitorsCount",
      "firstVisitorName", "firstVisitorPhone", "invitedBy", "followupStatus", "notes"]);
    return "Attendance saved for " + (body.serviceName || "the service") + " on " + (body.serviceDate || todayText()) + ".";
  });

  const wel = $("#form-welfare");
  $("#welDate").value = todayText();
  onSubmit(wel, async () => {
    const body = {};
    for (const name of ["payoutDate", "beneficiaryName", "beneficiaryPhone", "category", "approvedBy", "referenceNote"]) {
      body[name] = textValue(wel, name);
    }
    const amount = numberValue(wel, "amountKES");
    if (amount !== undefined) body.amountKES = amount;
    await api.post("/api/welfare", body);
    resetFields(wel, ["beneficiaryName", "beneficiaryPhone", "amountKES", "referenceNote"]);
    return "Payout to " + body.beneficiaryName + " saved.";
  });
}

const finishedFollowups = ["COMPLETED", "JOINED", "JOINED FELLOWSHIP", "CLOSED", "DONE", "NO VISITORS"];
function followupOpen(a) {
  return (a.visitorsCount > 0 || String(a.firstVisitorName || "").trim() !== "") &&
    !finishedFollowups.includes(String(a.followupStatus || "").trim().toUpperCase());
}

async function closeFollowup(a) {
  await runFormAction($("#form-attendance"), async () => {
    await api.post("/api/attendance-followup", {id: a.id, followupStatus: "Completed"});
    return "Follow-up closed for the service of " + a.serviceDate + ".";
  });
}

function renderServices(state) {
  replaceContent($("#attendance-table"), dataTable([
    {head: "Date", cell: (a) => a.serviceDate},
    {head: "Service", cell: (a) => el("strong", {}, a.serviceName)},
    {head: "Men", num: true, cell: (a) => countText(a.menCount)},
    {head: "Women", num: true, cell: (a) => countText(a.womenCount)},
    {head: "Youth", num: true, cell: (a) => countText(a.youthCount)},
    {head: "Children", num: true, cell: (a) => countText(a.childrenCount)},
    {head: "Visitors", num: true, cell: (a) => countText(a.visitorsCount)},
    {head: "Total", num: true, cell: (a) => el("strong", {}, countText(a.totalCount))},
    {head: "First visitor", cell: (a) => a.firstVisitorName ? [a.firstVisitorName, a.firstVisitorPhone ? el("div", {class: "small"}, "+" + a.firstVisitorPhone) : null,
      a.invitedBy ? el("div", {class: "small"}, "invited by " + a.invitedBy) : null] : "—"},
    {head: "Follow-up", cell: (a) => [a.followupStatus, followupOpen(a) ? el("button", {type: "button", class: "btn btn-small",
      "aria-label": "Close the follow-up of " + (a.firstVisitorName || "the visitors of " + a.serviceDate),
      onclick: () => closeFollowup(a)}, icon("check"), " Close") : null]},
  ], state.attendance || [], "No services recorded yet.", "Services"));
  replaceContent($("#welfare-table"), dataTable([
    {head: "Date", cell: (w) => w.payoutDate},
    {head: "Beneficiary", cell: (w) => [el("strong", {}, w.beneficiaryName), w.beneficiaryPhone ? el("div", {class: "small"}, "+" + w.beneficiaryPhone) : null]},
    {head: "Category", cell: (w) => w.category},
    {head: "Amount (KES)", num: true, cell: (w) => amountText(w.amountKES)},
    {head: "Approved by", cell: (w) => w.approvedBy},
    {head: "Reference", cell: (w) => w.referenceNote},
  ], state.welfarePayouts || [], "No welfare payouts recorded yet.", "Welfare payouts"));
}

defineScreen({
  id: "services",
  title: "Services & welfare",
  menu: {group: "church", order: 80, icon: "calendar"},
  needs: {view: "services"},
  markup: INLINE_MARKUP("js/screens/services.html"),
  setup: setupServices,
  draws: ["attendance", "welfarePayouts"],
  render: renderServices,
});
