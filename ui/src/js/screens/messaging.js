// Messaging: the SMS channel (MSpace gateway or a USB GSM modem), every message provider's
// settings, a test message and the SMS log.  Keys come back from the program masked; a key is
// replaced by typing a new one and cleared with its Remove box, never shown in clear.

import {$, $$, dataTable, el, replaceContent} from "../lib/dom.js";
import {countText} from "../lib/format.js";
import {ApiError} from "../lib/request.js";
import {api} from "../app/api.js";
import {onSubmit, textValue} from "../app/forms.js";
import {defineScreen} from "../app/registry.js";
import {refreshSuiteInfo} from "../app/sources.js";

const SECRET_FIELDS = ["apiKey", "apiSecret", "authToken", "accessToken"];

const FIELD_LABELS = {username: "Username", apiKey: "API key", senderId: "Sender ID", accountSid: "Account SID",
  authToken: "Auth token", fromNumber: "From number", apiSecret: "API secret", fromEmail: "From e-mail",
  fromName: "From name", domain: "Mail domain", phoneNumberId: "Phone number ID", accessToken: "Access token",
  instanceUrl: "Instance address"};

// Per channel: the settings keys, the providers with their names and the fields each needs.
const PROVIDER_GROUPS = [
  {channel: "SMS", key: "smsProvider", config: "smsProviderConfig", providers: {
    mspace: ["MSpace (the gateway above)", []], africastalking: ["Africa's Talking", ["username", "apiKey", "senderId"]],
    twilio: ["Twilio", ["accountSid", "authToken", "fromNumber"]], vonage: ["Vonage", ["apiKey", "apiSecret", "senderId"]],
    clicksend: ["ClickSend", ["username", "apiKey"]]}},
  {channel: "E-mail", key: "emailProvider", config: "emailProviderConfig", providers: {
    resend: ["Resend", ["apiKey", "fromEmail", "fromName"]], sendgrid: ["SendGrid", ["apiKey", "fromEmail", "fromName"]],
    brevo: ["Brevo", ["apiKey", "fromEmail", "fromName"]], mailgun: ["Mailgun", ["apiKey", "fromEmail", "fromName", "domain"]],
    postmark: ["Postmark", ["apiKey", "fromEmail", "fromName"]]}},
  {channel: "WhatsApp", key: "waProvider", config: "waProviderConfig", providers: {
    direct_wa: ["WhatsApp on this device", []], meta_cloud: ["Meta WhatsApp Cloud", ["phoneNumberId", "accessToken"]],
    twilio_wa: ["Twilio WhatsApp", ["accountSid", "authToken", "fromNumber"]], ultramsg: ["UltraMsg", ["instanceUrl", "accessToken"]]}},
];

let integrations = {};

function setupMessaging() {
  const sms = $("#form-sms-gateway");
  $("#mg-channel").addEventListener("change", showChannelFields);
  sms.addEventListener("input", () => { sms.dataset.dirty = "1"; });
  onSubmit(sms, saveSmsSettings, {then: null});
  const providers = $("#form-providers");
  providers.addEventListener("input", () => { providers.dataset.dirty = "1"; });
  onSubmit(providers, saveProviders, {then: null});
  onSubmit($("#form-sms-test"), sendTestMessage, {then: null});
  for (const group of PROVIDER_GROUPS) $("#provider-groups").append(providerGroup(group));
}

function showChannelFields() {
  const channel = $("#mg-channel").value;
  for (const box of $$("[data-when-channel]")) box.hidden = box.dataset.whenChannel !== channel;
}

async function saveSmsSettings() {
  const form = $("#form-sms-gateway");
  const body = {defaultSmsChannel: $("#mg-channel").value, mspaceUsername: textValue(form, "mspaceUsername"),
    mspaceSenderId: textValue(form, "mspaceSenderId"), mspaceMethod: $("#mg-method").value,
    mspaceEndpoint: textValue(form, "mspaceEndpoint"), modemPort: textValue(form, "modemPort"),
    simNetwork: textValue(form, "simNetwork"), clearMspaceApiKey: $("#mg-key-clear").checked};
  const key = textValue(form, "mspaceApiKey");
  if (key) body.mspaceApiKey = key;
  await api.post("/api/zendri/integrations", body);
  delete form.dataset.dirty;
  form.elements.namedItem("mspaceApiKey").value = "";
  $("#mg-key-clear").checked = false;
  await refreshSuiteInfo();
  fillSmsForm(true);
  return "SMS settings saved.";
}

function providerGroup(group) {
  const id = "pv-" + group.key;
  const select = el("select", {id, name: group.key, onchange: () => drawProviderFields(group)},
    Object.entries(group.providers).map(([value, [name]]) => el("option", {value}, name)));
  return el("fieldset", {class: "sub-fields provider-group", dataset: {group: group.key}},
    el("legend", {}, group.channel),
    el("div", {class: "field"}, el("label", {for: id}, group.channel + " provider"), select),
    el("div", {class: "provider-fields"}));
}

function drawProviderFields(group) {
  const box = $(`[data-group="${group.key}"]`);
  const provider = $("#pv-" + group.key).value;
  const stored = integrations[group.key] === provider ? integrations[group.config] || {} : {};
  const fields = group.providers[provider] ? group.providers[provider][1] : [];
  replaceContent($(".provider-fields", box), fields.map((field) => providerField(group, field, stored)));
}

function providerField(group, field, stored) {
  const id = "pv-" + group.key + "-" + field;
  const secret = SECRET_FIELDS.includes(field);
  const value = stored[field] || "";
  const input = el("input", {id, dataset: {field}, type: secret ? "password" : "text", autocomplete: "off", spellcheck: "false",
    value: secret ? "" : value, placeholder: secret && value ? value + " (kept)" : null});
  return el("div", {class: "field"}, el("label", {for: id}, FIELD_LABELS[field] || field), input,
    secret && value ? el("label", {class: "check-inline"}, el("input", {type: "checkbox", dataset: {clear: field}}), " Remove this key") : null);
}

// The provider's object as it is saved: a typed key replaces the stored one, an empty one keeps
// it (the program keeps a secret sent empty), and a removed one is left out.
function providerConfig(group) {
  const box = $(`[data-group="${group.key}"]`);
  const config = {};
  for (const input of $$("input[data-field]", box)) {
    const field = input.dataset.field;
    const clear = $(`input[data-clear="${field}"]`, box);
    if (clear && clear.checked) continue;
    config[field] = input.value.trim();
  }
  return config;
}

async function saveProviders() {
  const body = {};
  for (const group of PROVIDER_GROUPS) {
    body[group.key] = $("#pv-" + group.key).value;
    body[group.config] = providerConfig(group);
  }
  await api.post("/api/zendri/integrations", body);
  delete $("#form-providers").dataset.dirty;
  await refreshSuiteInfo();
  fillProviderForm(true);
  return "Provider settings saved.";
}

async function sendTestMessage() {
  const form = $("#form-sms-test");
  const channel = $("#mt-channel").value;
  const recipient = textValue(form, "recipient");
  const message = textValue(form, "message");
  if (!recipient || !message) throw new ApiError("Type who the test goes to and the message.");
  const reply = channel === "sms" && (integrations.smsProvider || "mspace") === "mspace"
    ? await api.post("/api/zendri/sms/send", {recipient, message})
    : await api.post("/api/zendri/messaging/send", {channel, recipient, message});
  await refreshSuiteInfo();
  return reply.message || "Test message sent.";
}

function renderMessaging(info) {
  integrations = info.integrations || {};
  fillSmsForm(false);
  replaceContent($("#mg-ports"), ((info.hardware || {}).modems || []).map((m) => el("option", {value: m.port}, m.model)));
  fillProviderForm(false);
  replaceContent($("#sms-log-table"), dataTable([
    {head: "When", cell: (e) => e.createdAt},
    {head: "Channel", cell: (e) => e.channel},
    {head: "To", num: true, cell: (e) => countText(e.recipients)},
    {head: "Result", cell: (e) => el("span", {class: "tag " + (/^(Sent|Dispatched)/.test(e.status) ? "tag-ok" : "tag-bad")}, e.status)},
    {head: "Detail", cls: "cell-wide", cell: (e) => e.summary},
  ], info.smsLogs || [], "No SMS has been sent yet.", "SMS log"));
}

// force: after a save, when the form shows what was just stored; otherwise typing is left alone.
function fillSmsForm(force) {
  const sms = $("#form-sms-gateway");
  if (force || (sms.dataset.dirty !== "1" && sms.dataset.busy !== "1")) {
    $("#mg-channel").value = integrations.defaultSmsChannel || "mspace";
    $("#mg-user").value = integrations.mspaceUsername || "";
    $("#mg-sender").value = integrations.mspaceSenderId || "";
    $("#mg-method").value = integrations.mspaceMethod || "POST_JSON";
    $("#mg-endpoint").value = integrations.mspaceEndpoint || "";
    $("#mg-port").value = integrations.modemPort || "";
    $("#mg-network").value = integrations.simNetwork || "";
    $("#mg-key").placeholder = integrations.mspaceApiKeyConfigured ? integrations.mspaceApiKeyMask + " (kept)" : "";
    $("#mg-key-state").textContent = integrations.mspaceApiKeyConfigured ? "A key is stored (" + integrations.mspaceApiKeyMask + "). Type a new one to replace it." : "No key stored yet.";
    showChannelFields();
  }
}

function fillProviderForm(force) {
  const providers = $("#form-providers");
  if (!force && (providers.dataset.dirty === "1" || providers.dataset.busy === "1")) return;
  for (const group of PROVIDER_GROUPS) {
    $("#pv-" + group.key).value = integrations[group.key] || Object.keys(group.providers)[0];
    drawProviderFields(group);
  }
}

defineScreen({
  id: "messaging",
  title: "Messaging",
  menu: {group: "office", order: 30, icon: "plug"},
  needs: {tab: "integrations", can: "canManageSettings"},
  markup: INLINE_MARKUP("js/screens/messaging.html"),
  setup: setupMessaging,
  draws: ["suiteInfo"],
  render: ({suiteInfo}) => renderMessaging(suiteInfo),
  opened: refreshSuiteInfo,
});
