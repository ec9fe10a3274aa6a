// Staff and roles, for administrators: the staff access switches, the staff members with their
// roles and PINs, what each role may do, and the audit log.  Every change is one save of the
// staff document; a PIN is sent once and never shown back (the program keeps only its hash).
import {$, dataTable, el, icon, replaceContent} from "../lib/dom.js";
import {lower} from "../lib/format.js";
import {ApiError} from "../lib/request.js";
import {api} from "../app/api.js";
import {clearFormMessages, intValue, onSubmit, textValue} from "../app/forms.js";
import {defineScreen} from "../app/registry.js";
import {roleName, setToken, signInToken, staffConfig as shownConfig, takeConfig} from "../app/session.js";
import {loadStaffConfig} from "../app/sources.js";

const PERMISSION_NAMES = [
  ["canCreate", "Record"], ["canEdit", "Change"], ["canDelete", "Delete"], ["canExport", "Export"],
  ["canPrint", "Print"], ["canViewFinancials", "See finances"], ["canManageSettings", "Settings"],
  ["canManageUsers", "Staff"],
];

export const PIN_PATTERN = /^\d{4,8}$/;

function staffConfig() { return shownConfig() || {roles: [], users: [], auditLog: []}; }

// The users as the program keeps them, without what the reply added (it never holds PINs).
export function savedUsers() {
  return (staffConfig().users || []).map((u) => {
    const copy = Object.assign({}, u);
    delete copy.hasPin;
    return copy;
  });
}

export async function saveStaff(changes, auditNote) {
  const body = Object.assign({token: signInToken(), auditNote}, changes);
  const reply = await api.post("/api/zendri/rbac/save", body);
  // Whoever has just switched staff access on stays signed in with the token the program issued.
  if (reply.token && reply.token !== signInToken()) setToken(reply.token);
  takeConfig(reply);
  return reply;
}

function checkPin(pin, label) {
  if (pin && !PIN_PATTERN.test(pin)) throw new ApiError(label + " must be 4 to 8 digits.");
}

function setupStaff() {
  const access = $("#form-staff-access");
  onSubmit(access, async () => {
    const adminPin = textValue(access, "adminPin");
    checkPin(adminPin, "The administrator's PIN");
    const minutes = intValue(access, "autoLockMinutes") || 0;
    if (minutes < 0 || minutes > 240) throw new ApiError("Idle minutes: choose 0 (never) to 240.");
    const enabled = $("#st-enabled").checked;
    await saveStaff({adminPin, enabled, requireLoginOnStart: $("#st-requireLogin").checked, autoLockMinutes: minutes},
      enabled ? "Staff access switched on" : "Staff access switched off");
    access.elements.namedItem("adminPin").value = "";
    return enabled ? "Staff access is on. Each person now signs in with a PIN." : "Staff access is off. Anyone at this computer can use every screen.";
  }, {then: null});

  const form = $("#form-staff-user");
  onSubmit(form, saveStaffUser, {then: null});
  $("#btn-staff-user-new").addEventListener("click", () => fillStaffUser(null));

  onSubmit($("#form-staff-roles"), async () => {
    await saveStaff({roles: rolesFromTable()}, "Changed what roles may do");
    return "Roles saved.";
  }, {then: null});
}

async function saveStaffUser() {
  const form = $("#form-staff-user");
  const name = textValue(form, "name");
  const username = textValue(form, "username").toLowerCase();
  const pin = textValue(form, "pin");
  if (!name) throw new ApiError("Type the staff member's name.");
  if (!username) throw new ApiError("Type a user name (for example mary).");
  checkPin(pin, "The PIN");
  const id = textValue(form, "id");
  const users = savedUsers();
  if (users.some((u) => u.id !== id && lower(u.username) === username)) throw new ApiError("Another staff member already uses the user name " + username + ".");
  const user = users.find((u) => u.id === id) || {id: "", allowedViews: [], allowedSuiteTabs: [], useCustomPermissions: false,
    createdAt: new Date().toISOString().slice(0, 19).replace("T", " ")};
  Object.assign(user, {name, username, roleId: $("#su-role").value, active: $("#su-active").checked});
  if (pin) user.pin = pin;
  if (!users.includes(user)) users.push(user);
  await saveStaff({users}, (id ? "Changed staff member " : "Added staff member ") + name);
  fillStaffUser(null);
  return name + " is saved" + (pin ? " with a new PIN." : ".");
}

function fillStaffUser(user) {
  const form = $("#form-staff-user");
  $("#staff-user-title").textContent = user ? "Change " + user.name : "Add a staff member";
  $("#su-id").value = user ? user.id : "";
  $("#su-name").value = user ? user.name || "" : "";
  $("#su-username").value = user ? user.username || "" : "";
  $("#su-role").value = user ? user.roleId : "cashier";
  $("#su-pin").value = "";
  $("#su-pin-hint").textContent = user && user.hasPin ? "A PIN is set and is never shown. Leave blank to keep it." : "No PIN yet: type one so this person can sign in.";
  $("#su-active").checked = !user || user.active !== false;
  clearFormMessages(form);
  if (user) $("#su-name").focus();
}

function rolesFromTable() {
  return (staffConfig().roles || []).map((role) => {
    const copy = JSON.parse(JSON.stringify(role));
    copy.actions = copy.actions || {};
    for (const [key] of PERMISSION_NAMES) {
      const box = $(`#form-staff-roles input[data-role="${CSS.escape(role.id)}"][data-permission="${key}"]`);
      if (box && !box.disabled) copy.actions[key] = box.checked;
    }
    return copy;
  });
}

function renderStaff() {
  const config = staffConfig();
  const on = Boolean(config.enabled);
  $("#staff-access-status").replaceChildren(el("span", {class: "tag " + (on ? "tag-ok" : "tag-warn")}, on ? "Staff access is on" : "Staff access is off"),
    " ", on ? "People sign in with their PIN." : "Anyone who can open this page can change every record.");
  const access = $("#form-staff-access");
  if (access.dataset.busy !== "1") {
    $("#st-enabled").checked = on;
    $("#st-requireLogin").checked = Boolean(config.requireLoginOnStart);
    $("#st-autoLock").value = String(Number(config.autoLockMinutes) || 0);
  }
  const select = $("#su-role");
  const chosen = select.value;
  replaceContent(select, (config.roles || []).map((r) => el("option", {value: r.id}, r.name)));
  // A new staff member is most often someone at the desk.
  select.value = chosen || "cashier";
  drawStaffUsers(config);
  drawStaffRoles(config);
  replaceContent($("#staff-audit-table"), dataTable([
    {head: "When", cell: (a) => a.ts},
    {head: "Who", cell: (a) => a.actor},
    {head: "What", cls: "cell-wide", cell: (a) => a.event},
  ], (config.auditLog || []).slice(0, 40), "Nothing logged yet.", "Audit log"));
}

function drawStaffUsers(config) {
  replaceContent($("#staff-users-table"), dataTable([
    {head: "Name", cell: (u) => el("strong", {}, u.name)},
    {head: "User name", cell: (u) => u.username},
    {head: "Role", cell: (u) => roleName(u)},
    {head: "PIN", cell: (u) => el("span", {class: "tag " + (u.hasPin ? "tag-ok" : "tag-warn")}, u.hasPin ? "Set" : "None")},
    {head: "Status", cell: (u) => u.active === false ? "Suspended" : "Active"},
    {head: "", cell: (u) => el("button", {type: "button", class: "btn btn-small", onclick: () => fillStaffUser(u)}, icon("pencil"), " Change ", el("span", {class: "visually-hidden"}, u.name))},
  ], config.users || [], "No staff members yet.", "Staff members"));
}

function drawStaffRoles(config) {
  const form = $("#form-staff-roles");
  if (form.dataset.busy === "1") return;
  replaceContent($("#staff-roles-table"), dataTable([
    {head: "Role", cell: (r) => [el("strong", {}, r.name), el("div", {class: "small"}, r.description)]},
    ...PERMISSION_NAMES.map(([key, label]) => ({head: label, cell: (r) => {
      const full = r.fullAccess || lower(r.id) === "admin";
      return el("input", {type: "checkbox", dataset: {role: r.id, permission: key}, checked: full || Boolean(r.actions && r.actions[key]),
        disabled: full, "aria-label": label + " — " + r.name});
    }})),
  ], config.roles || [], "No roles.", "Roles and their rights"));
}

defineScreen({
  id: "staff",
  title: "Staff & roles",
  menu: {group: "office", order: 10, icon: "id-badge"},
  needs: {can: "canManageUsers"},
  markup: INLINE_MARKUP("js/screens/staff.html"),
  setup: setupStaff,
  draws: ["staff"],
  render: renderStaff,
  opened: loadStaffConfig,
});
