// Staff sign-in on this page.  While staff access is off nothing here shows.  While it is on, the
// sign-in screen opens when the program asks for a sign-in (a 401 of any request, which is sent
// again once someone has signed in), the page locks itself after the idle minutes the
// administrator chose, and the top bar says who is at the desk.
import {$, el, icon, replaceContent} from "../lib/dom.js";
import {ApiError} from "../lib/request.js";
import {api, useSignInPrompt} from "./api.js";
import {clearFormMessages, onSubmit} from "./forms.js";
import {showScreen} from "./navigation.js";
import {forgetUser, roleName, setToken, signInToken, signedInUser, staffAccessOn, staffConfig, takeConfig} from "./session.js";
import {loadStaffConfig, reloadState} from "./sources.js";
import {store} from "./state.js";

let signInWaiters = [];
let signInLocked = false;
let chosenUserId = "";
let lastActivity = Date.now();

function drawSessionBox() {
  const user = signedInUser();
  $("#session-box").hidden = !staffAccessOn();
  $("#session-who").textContent = user ? user.name + " · " + roleName(user) : "Not signed in";
  $("#btn-sign-out").hidden = !user;
  $("#btn-sign-in").hidden = Boolean(user);
  $("#btn-lock").hidden = !user;
}

// ---- The sign-in screen ----

function signInUsers() {
  return ((staffConfig() && staffConfig().users) || []).filter((u) => u.active !== false);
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
  if (!staffConfig()) await loadStaffConfig().catch(() => null);
  return new Promise((resolve) => {
    signInWaiters.push(resolve);
    if ($("#signin").hidden) openSignIn(reason || "Please sign in to do this.", false);
  });
}

async function submitSignIn() {
  const pin = $("#signin-pin").value.trim();
  if (!chosenUserId) throw new ApiError("Choose your name first.");
  let reply;
  try {
    reply = await api.post("/api/zendri/rbac/login", {userId: chosenUserId, pin}, {token: false, signIn: false});
  } catch (e) {
    if (e.status === 429) {
      $("#signin-pin").value = "";
      showSignInWait(e.retryAfter || 30, e.reply && e.reply.error);
      return "";
    }
    if (!e.status) throw e;
    throw new ApiError((e.reply && e.reply.error) || "Signing in failed (HTTP " + e.status + ").", {status: e.status, reply: e.reply});
  } finally {
    $("#signin-pin").value = "";
  }
  setToken(reply.token);
  lastActivity = Date.now();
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
  const token = signInToken();
  setToken("");
  forgetUser();
  if (token) await api.post("/api/zendri/rbac/logout", {token}).catch(() => null);
  await loadStaffConfig().catch(() => null);
  if (locked) openSignIn(reasonText, true);
  // With staff access on, the ledger is read with a sign-in only.
  reloadState();
}

function lockNow(reasonText) {
  return signOut(reasonText || "The page is locked. Sign in to carry on where you left off.", true);
}

// ---- Idle lock ----

function noteActivity() { lastActivity = Date.now(); }

function checkIdle() {
  if (!staffAccessOn() || !signedInUser() || !$("#signin").hidden) return;
  const minutes = Number(staffConfig().autoLockMinutes) || 0;
  if (minutes <= 0) return;
  if (Date.now() - lastActivity >= minutes * 60000) {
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

export function setupSignIn() {
  useSignInPrompt(askToSignIn);
  store.subscribe(["staff"], drawSessionBox);
  replaceContent($("#signin-pad"), pinPad());
  // With staff access on, the ledger is read with a sign-in only: it is loaded again after one.
  onSubmit($("#form-signin"), submitSignIn);
  $("#btn-signin-cancel").addEventListener("click", () => closeSignIn(false));
  $("#btn-sign-in").addEventListener("click", () => askToSignIn("Choose your name and type your PIN."));
  $("#btn-sign-out").addEventListener("click", () => signOut());
  $("#btn-lock").addEventListener("click", () => lockNow());
  $("#signin").addEventListener("keydown", (e) => { if (e.key === "Escape" && !signInLocked) closeSignIn(false); });
  $("#btn-denied-sign-in").addEventListener("click", async () => {
    if (signedInUser()) await signOut();
    if (await askToSignIn("Sign in with an account that may open this screen.")) showScreen();
  });
  for (const kind of ["pointerdown", "keydown", "input", "wheel"]) document.addEventListener(kind, noteActivity, {passive: true});
  setInterval(checkIdle, 5000);
}

// At start: learn whether staff access is on, who is signed in with the stored token, and
// whether the administrator wants everybody to sign in first.
export async function startSession() {
  try {
    const config = await loadStaffConfig();
    if (config.enabled && config.requireLoginOnStart && !signedInUser()) openSignIn("Sign in to start.", true);
  } catch (e) {
    console.warn("Staff access could not be read:", e.message);
  }
}
