// Members and groups (the groups carry the church's own word: Jumuiya, Zone, Homecell...): the
// register with its search, registering, correcting, deactivating and merging members, and the
// groups with their leaders.
import {$, dataTable, el, icon, replaceContent} from "../lib/dom.js";
import {amountText, countText, lower} from "../lib/format.js";
import {ApiError} from "../lib/request.js";
import {api} from "../app/api.js";
import {clearFormMessages, intValue, onSubmit, resetFields, runFormAction, textValue} from "../app/forms.js";
import {defineScreen} from "../app/registry.js";
import {store} from "../app/state.js";
import {PagedSearch, searchKeys} from "../parts/search.js";
import {showMemberReport} from "./reports.js";

function members() { return store.get("members") || []; }

function setupPeople() {
  const memberForm = $("#form-member");
  onSubmit(memberForm, async () => {
    const body = {name: textValue(memberForm, "name"), phone: textValue(memberForm, "phone"),
      role: textValue(memberForm, "role")};
    const group = intValue(memberForm, "districtID");
    if (group !== undefined) body.districtID = group;
    let reply;
    try {
      reply = await api.post("/api/member", body);
    } catch (e) {
      // The same name and phone again: most often the same person; register only when confirmed.
      const existing = members().find((m) => e.message.includes(m.code + "."));
      if (!(e instanceof ApiError) || !existing || !window.confirm(e.message + "\n\nRegister " + body.name + " again anyway?")) throw e;
      reply = await api.post("/api/member", {...body, allowDuplicate: true});
    }
    const name = body.name;
    resetFields(memberForm, ["name", "phone"]);
    return name + " is registered as member " + reply.code + ".";
  });

  const groupForm = $("#form-group");
  onSubmit(groupForm, async () => {
    const name = textValue(groupForm, "name");
    await api.post("/api/group", {name, leader: textValue(groupForm, "leader")});
    resetFields(groupForm, ["name", "leader"]);
    return name + " added.";
  });

  setupMemberSearch();
  setupMemberEdit();
}

// The correction panel of one member: edit details, deactivate or reactivate, merge a duplicate.
function setupMemberEdit() {
  const form = $("#form-member-edit");
  const id = () => Number($("#editMemberId").value);
  onSubmit(form, async () => {
    const body = {memberID: id(), name: textValue(form, "name"), phone: textValue(form, "phone"),
      role: textValue(form, "role"), districtID: intValue(form, "districtID") || 0};
    await api.post("/api/member-update", body);
    return "Changes saved for " + body.name + ".";
  });
  $("#memberActiveToggle").addEventListener("click", () => runFormAction(form, async () => {
    const member = editedMember();
    const active = !(member && member.active !== false);
    await api.post("/api/member-active", {memberID: id(), active});
    return (member ? member.name : "The member") + (active ? " is active again." : " is deactivated; their history is kept.");
  }));
  $("#memberMerge").addEventListener("click", () => runFormAction(form, async () => {
    const keepID = intValue(form, "keepID");
    if (!keepID) throw new ApiError("Please choose the member this record duplicates.");
    const member = editedMember();
    const kept = members().find((m) => m.id === keepID);
    if (!window.confirm("Merge " + member.code + " " + member.name + " into " + kept.code + " " + kept.name +
      "? Its receipts and pledges move to " + kept.name + ".")) return "Nothing merged.";
    await api.post("/api/member-merge", {duplicateID: id(), keepID});
    form.hidden = true;
    return "";
  }));
  $("#memberEditClose").addEventListener("click", () => { form.hidden = true; });
}

function editedMember() {
  const id = Number($("#editMemberId").value);
  return members().find((m) => m.id === id);
}

function openMemberEdit(member) {
  const form = $("#form-member-edit");
  clearFormMessages(form);
  $("#editMemberId").value = String(member.id);
  $("#editMemberCode").textContent = member.code;
  $("#editMemberName").value = member.name;
  $("#editMemberPhone").value = "0" + String(member.phone).slice(3);
  $("#editMemberRole").value = member.role;
  fillMemberEdit({districts: store.get("districts"), members: members()});
  form.hidden = false;
  $("#editMemberName").focus();
}

// Keeps the panel's lists and the active button in step with the state.
function fillMemberEdit(state) {
  const member = editedMember();
  if (!member) return;
  const groups = $("#editMemberGroup");
  groups.replaceChildren(...(state.districts || []).map((d) => el("option", {value: String(d.id)}, d.name)));
  groups.value = String(member.districtID);
  $("#mergeInto").replaceChildren(el("option", {value: ""}, "Choose…"),
    ...(state.members || []).filter((m) => m.id !== member.id).map((m) => el("option", {value: String(m.id)}, m.code + " " + m.name)));
  $("#memberActiveToggle span").textContent = member.active === false ? "Reactivate" : "Deactivate";
}

function renderPeople(state) {
  const s = state.settings || {};
  const select = $("#memberGroup");
  const chosen = select.value;
  const groups = state.districts || [];
  select.replaceChildren(
    el("option", {value: "0"}, groups.length ? "Choose…" : "General " + (s.groupSingular || "group") + " (made for you)"),
    ...groups.map((d) => el("option", {value: String(d.id)}, d.name)));
  if (groups.some((d) => String(d.id) === chosen)) select.value = chosen;
  else if (groups.length === 1) select.value = String(groups[0].id);

  replaceContent($("#groups-table"), dataTable([
    {head: "Name", cell: (d) => el("strong", {}, d.name)},
    {head: "Leader", cell: (d) => d.leader},
    {head: "Members", num: true, cell: (d) => countText(d.memberCount)},
    {head: "Given (KES)", num: true, cell: (d) => amountText(d.totalKES)},
    {head: "", cls: "cell-action", cell: (d) => [
      d.active === false ? el("div", {class: "small muted"}, "Set aside") : null,
      el("button", {type: "button", class: "btn btn-small", "aria-label": "Rename " + d.name,
        onclick: () => changeGroup(d, {rename: true})}, icon("pencil"), " Rename"),
      el("button", {type: "button", class: "btn btn-small", "aria-label": (d.active === false ? "Bring back " : "Set aside ") + d.name,
        onclick: () => changeGroup(d, {toggle: true})}, d.active === false ? "Bring back" : "Set aside")]},
  ], groups, "No " + lower(s.groupPlural || "groups") + " yet. Add the first one above.", s.groupPlural));
  renderMembersTable(state);
  if (!$("#form-member-edit").hidden) fillMemberEdit(state);
}

// Renames a group, or sets it aside (its members and history stay) and brings it back.
async function changeGroup(group, {rename, toggle}) {
  const name = rename ? window.prompt("New name for " + group.name + ":", group.name) : group.name;
  if (name === null) return;
  const active = toggle ? group.active === false : group.active !== false;
  await runFormAction($("#form-group"), async () => {
    await api.post("/api/group-update", {groupID: group.id, name: name.trim(), leader: group.leader, active});
    return rename ? group.name + " is now " + name.trim() + "." : name + (active ? " is back in use." : " is set aside; its members keep their history.");
  });
}

let memberSearch;

// Any key typed or chosen searches the whole register on the program, a page at a time; with
// none the table lists every member.
function setupMemberSearch() {
  const form = $("#form-search-members");
  memberSearch = new PagedSearch({path: "/api/member-search", listName: "members", form, target: $("#members-table"),
    draw: (rows) => memberTable(rows, "No member matches the search.")});
  const run = () => {
    clearFormMessages(form);
    const keys = searchKeys(form, ["text", "groupID", "status"]);
    if (keys) memberSearch.start(keys); else memberSearch.clear();
    if (store.has("members")) renderMembersTable({members: members(), districts: store.get("districts"), settings: store.get("settings")});
  };
  form.addEventListener("input", run);
  form.addEventListener("submit", (event) => { event.preventDefault(); run(); });
}

function fillGroupFilter(state) {
  const select = $("#memberFilterGroup");
  const chosen = select.value;
  replaceContent(select, el("option", {value: ""}, "All " + lower((state.settings || {}).groupPlural || "groups")),
    (state.districts || []).map((d) => el("option", {value: String(d.id)}, d.name)));
  select.value = chosen;
}

function renderMembersTable(state) {
  fillGroupFilter(state);
  if (memberSearch.active) memberSearch.refresh();
  else replaceContent($("#members-table"), memberTable(state.members || [], "No members registered yet."));
}

function memberTable(rows, emptyText) {
  const s = store.get("settings") || {};
  return dataTable([
    {head: "Code", cell: (m) => el("span", {class: "mono"}, m.code)},
    {head: "Name", cell: (m) => [el("strong", {}, m.name), m.active === false ? el("div", {class: "small muted"}, "Deactivated") : null]},
    {head: "Phone", cell: (m) => "+" + m.phone},
    {head: s.groupSingular || "Group", cell: (m) => m.district},
    {head: "Role", cell: (m) => m.role},
    {head: "Given (KES)", num: true, cell: (m) => amountText(m.lifetimeKES)},
    {head: "", cls: "cell-action", cell: (m) => [el("button", {type: "button", class: "btn btn-small",
      "aria-label": "Giving statement of " + m.name, onclick: () => showMemberReport(m, "member")}, icon("file-text-o"), " Statement"),
      el("button", {type: "button", class: "btn btn-small", "aria-label": "Correct " + m.name,
        onclick: () => openMemberEdit(m)}, icon("pencil"), " Edit")]},
  ], rows, emptyText, "Members");
}

defineScreen({
  id: "people",
  title: "Members",
  menu: {group: "church", order: 50, icon: "users"},
  needs: {view: "people"},
  markup: INLINE_MARKUP("js/screens/people.html"),
  setup: setupPeople,
  draws: ["members", "districts", "settings"],
  render: renderPeople,
});
