// The project (harambee) goal and the members' pledges toward it.
import {$, dataTable, el, replaceContent} from "../lib/dom.js";
import {amountText, kes, percentText} from "../lib/format.js";
import {ApiError} from "../lib/request.js";
import {api} from "../app/api.js";
import {numberValue, onSubmit, resetFields, textValue} from "../app/forms.js";
import {redrawScreen} from "../app/navigation.js";
import {defineScreen} from "../app/registry.js";
import {reloadState} from "../app/sources.js";
import {store} from "../app/state.js";
import {MemberPicker} from "../parts/picker.js";

let pledgePicker;

function setupProject() {
  const campaignForm = $("#form-campaign");
  onSubmit(campaignForm, async () => {
    const body = {title: textValue(campaignForm, "title"), startNew: $("#campaignNew").checked};
    const target = numberValue(campaignForm, "targetKES");
    if (target !== undefined) body.targetKES = target;
    await api.post("/api/campaign", body);
    $("#campaignNew").checked = false;
    releaseGoalFields();
    return "Goal saved: " + body.title + ".";
  }, {then: () => reloadState().then(() => redrawScreen("project"))});

  watchGoalFields();
  pledgePicker = new MemberPicker($("#picker-pledge"));
  const pledgeForm = $("#form-pledge");
  onSubmit(pledgeForm, async () => {
    const body = {memberID: pledgePicker.value};
    if (!body.memberID) throw new ApiError("Please choose the member from the list (type a name, member code or phone).");
    const amount = numberValue(pledgeForm, "amount");
    if (amount !== undefined) body.amount = amount;
    const due = textValue(pledgeForm, "dueDate");
    if (due) body.dueDate = due;
    const existing = existingPledge(pledgePicker.selected);
    if (existing && !window.confirm(existing.name + " already pledged " + kes(existing.pledgedKES) + " (paid " +
        kes(existing.paidKES) + ", due " + existing.dueDate + "). Change the pledge to " + kes(body.amount || 0) + "?")) {
      return "The pledge of " + existing.name + " was left as it was.";
    }
    await api.post("/api/pledge", body);
    const who = pledgePicker.selected ? pledgePicker.selected.name : "";
    resetFields(pledgeForm, ["amount"]);
    pledgePicker.clear();
    return "Pledge saved for " + who + ".";
  });
}

// The chosen member's pledge to the active goal, if they have one.
function existingPledge(member) {
  if (!member) return null;
  return (store.get("pledges") || []).find((p) => p.code === member.code) || null;
}

function renderProject(state) {
  const k = state.kpis || {};
  const s = state.settings || {};
  const hasGoal = Number(k.campaignID) > 0;
  $("#campaign-current").textContent = hasGoal
    ? "Current goal: " + k.campaignTitle + " · target " + kes(k.targetKES) + " · " + kes(k.raisedKES) + " paid on pledges."
    : "No goal is set yet. Give it a title and a target.";
  const title = $("#campaignTitle");
  if (hasGoal && !title.dataset.touched) title.value = k.campaignTitle;
  const target = $("#campaignTarget");
  if (hasGoal && !target.dataset.touched) target.value = String(k.targetKES);
  $("#pledges-title").textContent = hasGoal ? k.campaignTitle : (s.projectTerm || "the project");
  replaceContent($("#pledges-table"), dataTable([
    {head: "Member", cell: (p) => [el("strong", {}, p.name), " ", el("span", {class: "mono small"}, p.code)]},
    {head: s.groupSingular || "Group", cell: (p) => p.district},
    {head: "Pledged (KES)", num: true, cell: (p) => amountText(p.pledgedKES)},
    {head: "Paid (KES)", num: true, cell: (p) => amountText(p.paidKES)},
    {head: "Balance (KES)", num: true, cell: (p) => amountText(p.balanceKES)},
    {head: "Done", num: true, cell: (p) => el("span", {class: "pct"},
      el("span", {class: "pct-bar", "aria-hidden": "true"}, el("span", {style: "width:" + Math.min(100, Math.max(0, Number(p.pct) || 0)) + "%"})),
      percentText(p.pct))},
    {head: "Due", cell: (p) => p.dueDate},
  ], state.pledges || [], hasGoal ? "No pledges yet." : "Set the goal first, then record pledges.", "Pledges"));
}

// The goal fields follow the stored goal until the treasurer starts typing in them.
function watchGoalFields() {
  for (const id of ["#campaignTitle", "#campaignTarget"]) {
    $(id).addEventListener("input", (e) => { e.target.dataset.touched = "1"; });
  }
}

function releaseGoalFields() {
  for (const id of ["#campaignTitle", "#campaignTarget"]) delete $(id).dataset.touched;
}

defineScreen({
  id: "project",
  title: "Project",
  name: "the project goal",
  menu: {group: "church", order: 60, icon: "flag", word: "projectTerm"},
  needs: {view: "project"},
  markup: INLINE_MARKUP("js/screens/project.html"),
  setup: setupProject,
  draws: ["kpis", "settings", "pledges"],
  render: renderProject,
});
