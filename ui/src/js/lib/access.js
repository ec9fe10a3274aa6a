// What the person at the desk may open, worked out from the staff document the program shows
// (rbac/config: whether staff access is on, the roles, the accounts) and the screen's declared
// needs.  The program stays the guard: this only spares a person a refusal, and says why a
// screen is closed to them.
//
// A screen's needs: {view} a ledger view the account's list must carry, {tab} a suite tab the
// account's list must carry, {can} a permission of the role or the account.  `who` is
// {config, user}: the staff document and the signed-in account, or null.

// The interface's names for the screen lists a role may carry.
const VIEW_PRESETS = {
  "__preset_frontdesk__": ["dashboard", "give", "receipts", "people", "services", "sms"],
  "__preset_finance__": ["dashboard", "receipts", "people", "project", "mpesa", "services", "reports"],
  "0": ["dashboard", "receipts", "reports"],
};

function lower(text) { return String(text || "").toLowerCase(); }

export function staffAccessOn({config}) { return Boolean(config && config.enabled); }

function roleOf(config, user) {
  const roles = (config && config.roles) || [];
  const id = lower(user && user.roleId);
  return roles.find((r) => lower(r.id) === id) || null;
}

export function roleName(config, user) {
  const role = roleOf(config, user);
  return role ? role.name : (user && user.roleId) || "staff";
}

function fullAccess(config, user) {
  const role = roleOf(config, user);
  return Boolean(role && role.fullAccess) || lower(user.roleId) === "admin";
}

function userCan({config, user}, permission) {
  if (!staffAccessOn({config})) return true;
  if (!user || user.active === false) return false;
  if (fullAccess(config, user)) return true;
  const role = roleOf(config, user);
  const actions = user.useCustomPermissions && user.actions ? user.actions : (role && role.actions) || {};
  return actions[permission] === true;
}

// The account's own list when it has custom permissions, else its role's; presets expanded.
function listedFor(config, user, member) {
  if (fullAccess(config, user)) return ["*"];
  const role = roleOf(config, user);
  const list = user.useCustomPermissions && Array.isArray(user[member]) ? user[member] : (role && role[member]) || [];
  return list.flatMap((entry) => VIEW_PRESETS[entry] || [entry]);
}

// Whether a screen with these needs is open to whoever is at the desk; nobody signed in sees every
// screen that needs no permission, and is asked to sign in for anything else.
export function screenAllowed(needs, who) {
  const {config, user} = who;
  if (!staffAccessOn(who)) return true;
  needs = needs || {};
  if (!user) return !needs.can && !needs.tab;
  if (needs.can && !userCan(who, needs.can)) return false;
  const views = listedFor(config, user, "allowedViews");
  if (needs.view && !views.includes("*") && !views.includes(needs.view)) return false;
  const tabs = listedFor(config, user, "allowedSuiteTabs");
  if (needs.tab && !tabs.includes("*") && !tabs.includes(needs.tab)) return false;
  return true;
}

// Whether a screen's entry stays in the menu: without a sign-in the screens that need one stay,
// and opening one asks for it.
export function shownInMenu(needs, who) {
  return screenAllowed(needs, who) || !who.user;
}

// Why a screen is closed, named as the page names it (`name`).
export function refusalText(name, {config, user}) {
  if (!user) return "Sign in to open " + name + ".";
  return user.name + " signs in as " + roleName(config, user) + ", and that role may not open " + name + ".";
}

// A refusal of the program's permission gate, with who is signed in.
export function deniedText(message, {config, user}) {
  if (!user) return message;
  return message + " (Signed in as " + user.name + ", " + roleName(config, user) + ".)";
}
