// The first run: until the church has a name of its own the dashboard and the gift screen say
// so, and the welcome screen leads the treasurer through the church's details, a PIN for the
// administrator (recommended, may be skipped) and the backup password and folder, so the first
// receipt never prints the program's placeholder name.

import {$, $$, el, icon, replaceContent} from "../lib/dom.js";
import {lower} from "../lib/format.js";
import {ApiError} from "../lib/request.js";
import {api} from "../app/api.js";
import {onSubmit, textValue} from "../app/forms.js";
import {defineScreen} from "../app/registry.js";
import {loadStaffConfig} from "../app/sources.js";
import {store} from "../app/state.js";
import {PIN_PATTERN, saveStaff, savedUsers} from "./staff.js";

const PLACEHOLDER_CHURCH = "Our Church / Parish";
const WELCOME_STEP_KEY = "orvela.welcomeStep";

function churchNeedsSetup(state) {
  const name = ((state && state.settings) || {}).churchName || "";
  return name.trim() === "" || name.trim() === PLACEHOLDER_CHURCH;
}

function welcomeStep() { return Number(sessionStorage.getItem(WELCOME_STEP_KEY)) || 1; }

function showWelcomeStep(step) {
  sessionStorage.setItem(WELCOME_STEP_KEY, String(step));
  for (const form of $$("section[data-screen=welcome] form[data-step]")) form.hidden = Number(form.dataset.step) !== step;
  for (const item of $$("#welcome-steps li")) {
    const n = Number(item.dataset.step);
    item.classList.toggle("done", n < step);
    if (n === step) item.setAttribute("aria-current", "step");
    else item.removeAttribute("aria-current");
  }
  const form = $(`section[data-screen=welcome] form[data-step="${step}"]`);
  const first = form && $("input, select", form);
  if (first && !$("section[data-screen=welcome]").hidden) first.focus();
}

function setupWelcome() {
  // The same traditions as Church settings offers.
  replaceContent($("#w-denomination"), $$("#s-denomination option").map((option) => option.cloneNode(true)));
  const church = $("#form-welcome-church");
  onSubmit(church, async () => {
    const churchName = textValue(church, "churchName");
    if (!churchName) throw new ApiError("Type the church's or parish's name.");
    const denomination = $("#w-denomination").value;
    const preset = await api.post("/api/preset", {denomination});
    const body = Object.assign({}, preset.settings || {}, {churchName, denomination, motto: textValue(church, "motto"),
      addressLine: textValue(church, "addressLine"), phoneEmail: textValue(church, "phoneEmail")});
    delete body.logoDataURI;
    delete body.brandColor;
    await api.post("/api/settings", body);
    showWelcomeStep(2);
    return "";
  });

  const admin = $("#form-welcome-admin");
  onSubmit(admin, async () => {
    const pin = textValue(admin, "adminPin");
    if (!PIN_PATTERN.test(pin)) throw new ApiError("The PIN must be 4 to 8 digits.");
    await loadStaffConfig();
    const users = savedUsers();
    const owner = users.find((u) => lower(u.roleId) === "admin" && u.active !== false);
    if (!owner) throw new ApiError("No administrator account was found. Open Staff & roles to add one.");
    const name = textValue(admin, "adminName");
    if (name) owner.name = name;
    owner.pin = pin;
    await saveStaff({users, enabled: $("#w-enableStaff").checked}, "Administrator's PIN set at first run");
    admin.elements.namedItem("adminPin").value = "";
    showWelcomeStep(3);
    return "";
  }, {then: null});
  $("#btn-welcome-skip-admin").addEventListener("click", () => showWelcomeStep(3));

  const backup = $("#form-welcome-backup");
  onSubmit(backup, async () => {
    const passphrase = textValue(backup, "passphrase");
    if (passphrase.length < 4) throw new ApiError("The backup password needs at least 4 characters.");
    const status = await api.post("/api/zendri/backup/config", {enabled: true, interval: "daily", keepCount: 30,
      passphrase, localFolder: textValue(backup, "localFolder")});
    backup.elements.namedItem("passphrase").value = "";
    sessionStorage.removeItem(WELCOME_STEP_KEY);
    store.set({backupStatus: status});
    location.hash = "#dashboard";
    return "";
  }, {then: null});
  showWelcomeStep(welcomeStep());
}

function welcomeNotice(where) {
  return el("div", {class: "alert alert-info", role: "status", dataset: {alert: "welcome"}},
    icon("star"), " ", el("strong", {}, "Welcome! "),
    where === "give" ? "Receipts would still print the placeholder name \u201c" + PLACEHOLDER_CHURCH + "\u201d. "
      : "The church is not set up yet. ",
    el("a", {class: "btn btn-small btn-primary", href: "#welcome"}, "Set up the church"));
}

function renderWelcome(state) {
  if (!state.settings) return;
  const needed = churchNeedsSetup(state);
  for (const [box, where] of [[$("#dash-alerts"), "dashboard"], [$("#give-alerts"), "give"]]) {
    const existing = $("[data-alert=welcome]", box);
    if (existing) existing.remove();
    if (needed) box.prepend(welcomeNotice(where));
  }
  const s = state.settings || {};
  const church = $("#form-welcome-church");
  if (church.dataset.busy !== "1" && !church.dataset.filled) {
    $("#w-churchName").value = needed ? "" : s.churchName || "";
    if (s.denomination) $("#w-denomination").value = s.denomination;
    church.dataset.filled = "1";
  }
  const folder = $("#w-backupFolder");
  if (!folder.value && state.backupStatus) folder.value = state.backupStatus.config.localFolder || "";
}

defineScreen({
  id: "welcome",
  title: "Welcome",
  markup: INLINE_MARKUP("js/screens/welcome.html"),
  setup: setupWelcome,
  draws: ["settings", "backupStatus"],
  render: renderWelcome,
});
