// Church settings: identity, logo, brand colour and the words of the church's tradition.
// A denomination preset is only a proposal: the server fills in its words, they are shown
// in the form for review, and nothing is stored until Save settings.
import {$, $$, el, icon, replaceContent} from "../lib/dom.js";
import {api} from "../app/api.js";
import {clearFormMessages, numberValue, onSubmit, showFormError, showFormOk} from "../app/forms.js";
import {redrawScreen} from "../app/navigation.js";
import {defineScreen} from "../app/registry.js";
import {reloadState} from "../app/sources.js";

const SETTINGS_KEYS = ["churchName", "denomination", "motto", "addressLine", "phoneEmail", "givingNote",
  "logoDataURI", "brandColor", "groupSingular", "groupPlural", "projectTerm", "fund1Label", "fund2Label",
  "fund3Label", "fund4Label", "fund5Label", "sign1Title", "sign2Title", "sign3Title"];
const VOCABULARY_KEYS = SETTINGS_KEYS.slice(8);
// The money limits: numbers, shown as plain amounts.
const LIMIT_KEYS = ["amountCapKES", "confirmAboveKES"];

let settingsDirty = false;
let storedSettings = {};

function settingsField(key) { return $("#form-settings").elements.namedItem(key); }

function setupSettings() {
  const form = $("#form-settings");
  form.addEventListener("input", (e) => {
    if (e.target.id === "s-logoFile") return;
    settingsDirty = true;
    if (e.target.matches("[data-vocab]")) e.target.classList.remove("proposed");
  });
  $("#s-brandColorPick").addEventListener("input", (e) => { settingsField("brandColor").value = e.target.value; });
  $("#s-brandColor").addEventListener("input", (e) => syncColourPicker(e.target.value));
  $("#s-logoFile").addEventListener("change", readLogo);
  $("#logo-remove").addEventListener("click", () => { settingsField("logoDataURI").value = ""; settingsDirty = true; drawLogoPreview(); });
  $("#btn-preset").addEventListener("click", previewPreset);
  $("#btn-settings-undo").addEventListener("click", () => {
    settingsDirty = false;
    fillSettingsForm(storedSettings);
    $("#preset-note").hidden = true;
    clearFormMessages(form);
    $("#preset-error").hidden = true;
  });
  onSubmit(form, async () => {
    const body = {};
    for (const key of SETTINGS_KEYS) body[key] = key === "logoDataURI" ? settingsField(key).value : settingsField(key).value.trim();
    for (const key of LIMIT_KEYS) {
      const amount = numberValue(form, key);
      if (amount !== undefined) body[key] = amount;
    }
    body.fiscalYearStartMonth = Number(settingsField("fiscalYearStartMonth").value) || 1;
    await api.post("/api/settings", body);
    settingsDirty = false;
    $("#preset-note").hidden = true;
    for (const input of $$("[data-vocab]", form)) input.classList.remove("proposed");
    return "Settings saved. Receipts, reports and screens now use them.";
  }, {then: () => reloadState().then(() => redrawScreen("settings"))});
}

function syncColourPicker(text) {
  if (/^#[0-9a-fA-F]{6}$/.test(text.trim())) $("#s-brandColorPick").value = text.trim().toLowerCase();
}

function ensureDenominationOption(value) {
  const select = $("#s-denomination");
  if (value && !$$("option", select).some((o) => o.value === value)) select.append(el("option", {value}, value));
}

function fillSettingsForm(s) {
  for (const key of SETTINGS_KEYS) {
    if (key === "denomination") ensureDenominationOption(s.denomination || "");
    const field = settingsField(key);
    if (field) field.value = s[key] || "";
  }
  for (const key of LIMIT_KEYS) if (settingsField(key)) settingsField(key).value = s[key] === undefined ? "" : String(s[key]);
  settingsField("fiscalYearStartMonth").value = String(s.fiscalYearStartMonth || 1);
  syncColourPicker(s.brandColor || "");
  drawLogoPreview();
  for (const input of $$("[data-vocab]")) input.classList.remove("proposed");
}

function drawLogoPreview() {
  const uri = settingsField("logoDataURI").value;
  const box = $("#logo-preview");
  box.replaceChildren(uri ? el("img", {src: uri, alt: "The church logo"}) : el("span", {class: "crest"}, icon("university"), el("span", {class: "visually-hidden"}, "No logo: documents show the built-in crest")));
  $("#logo-remove").hidden = !uri;
}

async function readLogo(e) {
  const file = e.target.files && e.target.files[0];
  const form = $("#form-settings");
  if (!file) return;
  if (!file.type.startsWith("image/")) { showFormError(form, "Please choose a picture file (PNG, JPEG, SVG or GIF)."); return; }
  if (file.size > 400 * 1024) { showFormError(form, "That picture is larger than 400 KB. Please choose a smaller logo so receipts stay quick to print."); return; }
  const uri = await new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => resolve(reader.result);
    reader.onerror = () => reject(reader.error);
    reader.readAsDataURL(file);
  });
  settingsField("logoDataURI").value = uri;
  settingsDirty = true;
  drawLogoPreview();
  showFormOk(form, "Logo loaded. Press Save settings to keep it.");
  e.target.value = "";
}

async function previewPreset() {
  const error = $("#preset-error");
  const note = $("#preset-note");
  error.hidden = true;
  const denomination = $("#s-denomination").value;
  try {
    const reply = await api.post("/api/preset", {denomination});
    const proposal = reply.settings || {};
    for (const key of VOCABULARY_KEYS) {
      const field = settingsField(key);
      const changed = field.value !== (proposal[key] || "");
      field.value = proposal[key] || "";
      field.classList.toggle("proposed", changed);
    }
    settingsDirty = true;
    const option = $("#s-denomination").selectedOptions[0];
    replaceContent(note,
      el("p", {class: "preset-head"}, icon("eye"), " Words proposed for ", el("strong", {}, option ? option.textContent : denomination),
        " — not saved yet. Change any of them, then press Save settings."),
      el("dl", {class: "preset-words"},
        el("dt", {}, "Groups"), el("dd", {}, proposal.groupSingular + " / " + proposal.groupPlural),
        el("dt", {}, "Project"), el("dd", {}, proposal.projectTerm),
        el("dt", {}, "Funds"), el("dd", {}, [proposal.fund1Label, proposal.fund2Label, proposal.fund3Label, proposal.fund4Label, proposal.fund5Label].join(" · ")),
        el("dt", {}, "Signatories"), el("dd", {}, [proposal.sign1Title, proposal.sign2Title, proposal.sign3Title].join(" · "))));
    note.hidden = false;
  } catch (e) {
    error.replaceChildren(icon("exclamation-triangle"), " ", e.message);
    error.hidden = false;
  }
}

function renderSettings(state) {
  storedSettings = state.settings || {};
  if (!settingsDirty) fillSettingsForm(storedSettings);
}

defineScreen({
  id: "settings",
  title: "Church settings",
  menu: {group: "church", order: 130, icon: "cog"},
  needs: {view: "settings", can: "canManageSettings"},
  markup: INLINE_MARKUP("js/screens/settings.html"),
  setup: setupSettings,
  draws: ["settings"],
  render: renderSettings,
});
