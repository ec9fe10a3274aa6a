"use strict";
// Members and groups (the groups carry the church's own word: Jumuiya, Zone, Homecell...).

let lastState = null;

function setupPeople() {
  const memberForm = $("#form-member");
  onSubmit(memberForm, async () => {
    const body = {name: textValue(memberForm, "name"), phone: textValue(memberForm, "phone"),
      role: textValue(memberForm, "role")};
    const group = intValue(memberForm, "districtID");
    if (group !== undefined) body.districtID = group;
    const reply = await apiCall("/api/member", body);
    const name = body.name;
    resetFields(memberForm, ["name", "phone"]);
    return name + " is registered as member " + reply.code + ".";
  });

  const groupForm = $("#form-group");
  onSubmit(groupForm, async () => {
    const name = textValue(groupForm, "name");
    await apiCall("/api/group", {name, leader: textValue(groupForm, "leader")});
    resetFields(groupForm, ["name", "leader"]);
    return name + " added.";
  });

  $("#memberFilter").addEventListener("input", () => lastState && renderMembersTable(lastState));
}

function renderPeople(state) {
  lastState = state;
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
  ], groups, "No " + lower(s.groupPlural || "groups") + " yet. Add the first one above.", s.groupPlural));
  renderMembersTable(state);
}

function renderMembersTable(state) {
  const s = state.settings || {};
  const q = $("#memberFilter").value;
  const rows = (state.members || []).filter((m) => !q.trim() || memberMatches(m, q));
  replaceContent($("#members-table"), dataTable([
    {head: "Code", cell: (m) => el("span", {class: "mono"}, m.code)},
    {head: "Name", cell: (m) => el("strong", {}, m.name)},
    {head: "Phone", cell: (m) => "+" + m.phone},
    {head: s.groupSingular || "Group", cell: (m) => m.district},
    {head: "Role", cell: (m) => m.role},
    {head: "Given (KES)", num: true, cell: (m) => amountText(m.lifetimeKES)},
    {head: "", cls: "cell-action", cell: (m) => el("button", {type: "button", class: "btn btn-small",
      "aria-label": "Giving statement of " + m.name, onclick: () => showMemberReport(m, "member")}, icon("file-text-o"), " Statement")},
  ], rows, (state.members || []).length ? "No member matches the search." : "No members registered yet.", "Members"));
}
