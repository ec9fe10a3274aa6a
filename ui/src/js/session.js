"use strict";
// Staff sign-in on this page.  While staff access is off nothing here shows and every screen is
// open.  While it is on, the token of the person at the desk travels with every request
// (api.js), the sign-in screen opens when the program asks for a sign-in, the page locks itself
// after the idle minutes the administrator chose, and the menus follow the role.  The program
// stays the guard: hiding a screen only spares the person a refusal.

const TOKEN_KEY = "orvela.signInToken";

const session = {
  token: sessionStorage.getItem(TOKEN_KEY) || "",
  config: null,  // the staff document as the program shows it (no PINs)
  user: null,    // the signed-in staff account, or null
  lastActivity: Date.now(),
};

function withToken(body) {
  return session.token ? Object.assign({}, body, {_zndToken: session.token}) : body;
}

function withTokenQuery(path) {
  if (!session.token) return path;
  return path + (path.includes("?") ? "&" : "?") + "_znd_tok=" + encodeURIComponent(session.token);
}

function staffAccessOn() { return Boolean(session.config && session.config.enabled); }

function setToken(token) {
  session.token = token || "";
  if (session.token) sessionStorage.setItem(TOKEN_KEY, session.token);
  else sessionStorage.removeItem(TOKEN_KEY);
}

// ---- Roles: what the signed-in account may see and do ----

// The interface's names for the screen lists a role may carry.
const VIEW_PRESETS = {
  "__preset_frontdesk__": ["dashboard", "give", "receipts", "people", "services", "sms"],
  "__preset_finance__": ["dashboard", "receipts", "people", "project", "mpesa", "services", "reports"],
  "0": ["dashboard", "receipts", "reports"],
};

// What each screen asks of the account: a ledger view, a suite tab and/or a permission.
const SCREEN_NEEDS = {
  dashboard: {}, notifications: {},
  give: {view: "give"}, batches: {view: "give"}, receipts: {view: "receipts"}, people: {view: "people"}, project: {view: "project"},
  mpesa: {view: "mpesa"}, services: {view: "services"}, sms: {view: "sms"}, reports: {view: "reports"},
  settings: {view: "settings", can: "canManageSettings"},
  staff: {can: "canManageUsers"},
  backups: {tab: "backups"},
  messaging: {tab: "integrations", can: "canManageSettings"},
  sync: {tab: "integrations", can: "canManageSettings"},
  printers: {tab: "hardware"},
  about: {tab: "about"}, updates: {tab: "about"},
};

const SCREEN_NAMES = {staff: "Staff & roles", backups: "Backups", messaging: "Messaging", sync: "Team sync", printers: "Printers",
  settings: "Church settings", give: "Record gift", batches: "Sunday batches", reports: "Reports", mpesa: "M-Pesa statement",
  project: "the project goal", people: "Members", services: "Services & welfare", sms: "SMS outbox",
  receipts: "Receipts", about: "About", updates: "Updates & support"};

function roleOf(user) {
  const roles = (session.config && session.config.roles) || [];
  const id = lower(user && user.roleId);
  return roles.find((r) => lower(r.id) === id) || null;
}

function roleName(user) {
  const role = roleOf(user);
  return role ? role.name : (user && user.roleId) || "staff";
}

function userCan(permission) {
  if (!staffAccessOn()) return true;
  const user = session.user;
  if (!user || user.active === false) return false;
  const role = roleOf(user);
  if ((role && role.fullAccess) || lower(user.roleId) === "admin") return true;
  const actions = user.useCustomPermissions && user.actions ? user.actions : (role && role.actions) || {};
  return actions[permission] === true;
}

function listedFor(user, member) {
  const role = roleOf(user);
  if ((role && role.fullAccess) || lower(user.roleId) === "admin") return ["*"];
  const list = user.useCustomPermissions && Array.isArray(user[member]) ? user[member] : (role && role[member]) || [];
  return list.flatMap((entry) => VIEW_PRESETS[entry] || [entry]);
}

// Whether the screen is open to whoever is at the desk; nobody signed in sees every screen that
// needs no permission, and is asked to sign in for anything else.
function screenAllowed(screen) {
  if (!staffAccessOn()) return true;
  const needs = SCREEN_NEEDS[screen] || {};
  if (!session.user) return !needs.can && !needs.tab;
  if (needs.can && !userCan(needs.can)) return false;
  const views = listedFor(session.user, "allowedViews");
  if (needs.view && !views.includes("*") && !views.includes(needs.view)) return false;
  const tabs = listedFor(session.user, "allowedSuiteTabs");
  if (needs.tab && !tabs.includes("*") && !tabs.includes(needs.tab)) return false;
  return true;
}

function screenRefusal(screen) {
  const name = SCREEN_NAMES[screen] || screen;
  if (!session.user) return "Sign in to open " + name + ".";
  return session.user.name + " signs in as " + roleName(session.user) + ", and that role may not open " + name + ".";
}

function deniedText(message) {
  if (!session.user) return message;
  return message + " (Signed in as " + session.user.name + ", " + roleName(session.user) + ".)";
}

function applyAccess() {
  for (const link of $$("[data-nav]")) {
    const screen = link.dataset.nav;
    const allowed = screenAllowed(screen);
    // Without a sign-in the screens that need one stay in the menu: opening one asks for it.
    link.hidden = !allowed && Boolean(session.user);
  }
  const box = $("#session-box");
  box.hidden = !staffAccessOn();
  $("#session-who").textContent = session.user ? session.user.name + " · " + roleName(session.user) : "Not signed in";
  $("#btn-sign-out").hidden = !session.user;
  $("#btn-sign-in").hidden = Boolean(session.user);
  $("#btn-lock").hidden = !session.user;
}

// ---- Talking to the staff routes ----

function takeConfig(config) {
  session.config = config;
  // A token the program no longer knows (it was restarted, or the account was suspended) is dropped.
  if (config.enabled && session.token && !config.currentUser) setToken("");
  session.user = config.currentUser || null;
  applyAccess();
  renderStaff();
  showScreen(false);
}

async function loadStaffConfig() {
  const config = await apiGet("/api/zendri/rbac/config");
  takeConfig(config);
  return config;
}

// ---- The sign-in screen ----

let signInWaiters = [];
let signInLocked = false;
let chosenUserId = "";

function signInUsers() {
  return ((session.config && session.config.users) || []).filter((u) => u.active !== false);
}

function drawSignInUsers() {
  const users = signInUsers();
  if (!users.some((u) => u.id === chosenUserId)) chosenUserId = users.length ? users[0].id : "";
  replaceContent($("#signin-users"), users.map((u) => el("label", {class: "signin-user"},
    el("input", {type: "radio", name: "signinUser", value: u.id, checked: u.id === chosenUserId,
      onchange: () => { chosenUserId = u.id; $("#signin-pin").focus(); }}),
    el("span", {class: "signin-name"}, u.name || u.username),
    el("span", {class: "signin-role"}, roleName(u)))));
}

function openSignIn(message, locked) {
  signInLocked = signInLocked || Boolean(locked);
  const overlay = $("#signin");
  $("#signin-reason").textContent = message || "Choose your name and type your PIN.";
  $("#btn-signin-cancel").hidden = signInLocked;
  $("#signin-wait").hidden = true;
  clearFormMessages($("#form-signin"));
  drawSignInUsers();
  $("#signin-pin").value = "";
  overlay.hidden = false;
  document.body.classList.add("signin-open");
  $("#signin-pin").focus();
}

function closeSignIn(signedIn) {
  $("#signin").hidden = true;
  document.body.classList.remove("signin-open");
  signInLocked = false;
  const waiters = signInWaiters;
  signInWaiters = [];
  for (const resolve of waiters) resolve(signedIn);
}

// Opens the sign-in screen for a request the program refused without a sign-in; resolves true
// once someone has signed in (the request is then sent again), false when it was cancelled.
async function askToSignIn(reason) {
  if (!session.config) await loadStaffConfig().catch(() => null);
  return new Promise((resolve) => {
    signInWaiters.push(resolve);
    if ($("#signin").hidden) openSignIn(reason || "Please sign in to do this.", false);
  });
}

async function submitSignIn() {
  const pin = $("#signin-pin").value.trim();
  if (!chosenUserId) throw new ApiError("Choose your name first.");
  const response = await sendRequest("/api/zendri/rbac/login", {method: "POST",
    headers: {"Content-Type": "application/json"}, body: JSON.stringify({userId: chosenUserId, pin})});
  const reply = await response.json().catch(() => null);
  $("#signin-pin").value = "";
  if (response.status === 429) {
    showSignInWait(Number(response.headers.get("Retry-After")) || 30, reply && reply.error);
    return "";
  }
  if (!reply || !reply.ok) throw new ApiError((reply && reply.error) || "Signing in failed (HTTP " + response.status + ").");
  setToken(reply.token);
  session.lastActivity = Date.now();
  takeConfig(reply.config);
  closeSignIn(true);
  return "";
}

// Too many wrong PINs: the account may not be tried until the wait is over.
function showSignInWait(seconds, message) {
  const wait = $("#signin-wait");
  const submit = $("#form-signin button[type=submit]");
  let left = seconds;
  const tick = () => {
    wait.replaceChildren(icon("clock-o"), " ", left > 0 ? "Too many wrong PINs. Wait " + left + (left === 1 ? " second" : " seconds") +
      " before trying this account again." : "You may try again now.");
    submit.disabled = left > 0;
    if (left-- > 0) setTimeout(tick, 1000);
  };
  wait.hidden = false;
  wait.title = message || "";
  tick();
}

async function signOut(reasonText, locked) {
  const token = session.token;
  setToken("");
  session.user = null;
  if (token) await apiCall("/api/zendri/rbac/logout", {token}).catch(() => null);
  await loadStaffConfig().catch(() => null);
  if (locked) openSignIn(reasonText, true);
  reloadState();
}

function lockNow(reasonText) {
  return signOut(reasonText || "The page is locked. Sign in to carry on where you left off.", true);
}

// ---- Idle lock ----

function noteActivity() { session.lastActivity = Date.now(); }

function checkIdle() {
  if (!staffAccessOn() || !session.user || !$("#signin").hidden) return;
  const minutes = Number(session.config.autoLockMinutes) || 0;
  if (minutes <= 0) return;
  if (Date.now() - session.lastActivity >= minutes * 60000) {
    lockNow("Locked after " + minutes + (minutes === 1 ? " idle minute" : " idle minutes") + ". Sign in to carry on where you left off.");
  }
}

function pinPad() {
  const keys = ["1", "2", "3", "4", "5", "6", "7", "8", "9", "clear", "0", "back"];
  return keys.map((key) => {
    const label = key === "clear" ? "Clear" : key === "back" ? "⌫" : key;
    return el("button", {type: "button", class: "pin-key", "aria-label": key === "back" ? "Delete the last digit" : key === "clear" ? "Clear the PIN" : null,
      onclick: () => {
        const input = $("#signin-pin");
        if (key === "clear") input.value = "";
        else if (key === "back") input.value = input.value.slice(0, -1);
        else if (input.value.length < 8) input.value += key;
        input.focus();
      }}, label);
  });
}

function setupSession() {
  replaceContent($("#signin-pad"), pinPad());
  onSubmit($("#form-signin"), submitSignIn);
  $("#btn-signin-cancel").addEventListener("click", () => closeSignIn(false));
  $("#btn-sign-in").addEventListener("click", () => askToSignIn("Choose your name and type your PIN."));
  $("#btn-sign-out").addEventListener("click", () => signOut());
  $("#btn-lock").addEventListener("click", () => lockNow());
  $("#signin").addEventListener("keydown", (e) => { if (e.key === "Escape" && !signInLocked) closeSignIn(false); });
  for (const kind of ["pointerdown", "keydown", "input", "wheel"]) document.addEventListener(kind, noteActivity, {passive: true});
  setInterval(checkIdle, 5000);
}

// At start: learn whether staff access is on, who is signed in with the stored token, and
// whether the administrator wants everybody to sign in first.
async function startSession() {
  try {
    const config = await loadStaffConfig();
    if (config.enabled && config.requireLoginOnStart && !session.user) openSignIn("Sign in to start.", true);
  } catch (e) {
    console.warn("Staff access could not be read:", e.message);
  }
}
