// Recording a gift as an official receipt: a member or a visitor, the way it was paid with its
// confirmation code, the amounts per fund, the Sunday batch it belongs to, and the receipt shown
// (and printed on the receipt printer when this browser asks for that) as soon as it is recorded.
import {$, $$, el} from "../lib/dom.js";
import {kes, phoneDigits} from "../lib/format.js";
import {ApiError} from "../lib/request.js";
import {api} from "../app/api.js";
import {clearFormMessages, intValue, numberValue, onSubmit, resetFields, textValue} from "../app/forms.js";
import {defineScreen} from "../app/registry.js";
import {store} from "../app/state.js";
import {ReceiptView} from "../parts/docview.js";
import {MemberPicker} from "../parts/picker.js";
import {printEachReceipt, printOnReceiptPrinter} from "../parts/receipt-printer.js";

const FUNDS = ["tithe", "offering", "harambee", "welfare", "thanksgiving"];

let givePicker, giveDoc;

function setupGive() {
  const form = $("#form-receipt");
  givePicker = new MemberPicker($("#picker-give"));
  giveDoc = new ReceiptView($("#give-doc"));
  for (const radio of $$("input[name=giverType]", form)) radio.addEventListener("change", showGiverFields);
  $("#paymentMode").addEventListener("change", showCodeLabel);
  $("#txRef").addEventListener("input", (e) => {
    const field = e.target, at = field.selectionStart;
    field.value = field.value.toUpperCase();
    field.setSelectionRange(at, at);
  });
  onSubmit(form, recordReceipt);
  store.subscribe(["batches"], ({batches}) => fillGiftBatchChoice(batches || []));
  showGiverFields();
  showCodeLabel();
}

function giverType() { return $("input[name=giverType]:checked", $("#form-receipt")).value; }

function showGiverFields() {
  const type = giverType();
  for (const node of $$("[data-when-giver]")) node.hidden = node.dataset.whenGiver !== type;
}

function showCodeLabel() {
  const mpesa = $("#paymentMode").value === "M-Pesa";
  $("#txRef-label").textContent = mpesa ? "M-Pesa confirmation code" : "Reference (optional)";
  $("#txRef-hint").hidden = !mpesa;
}

// Asks before sending a gift above the church's confirmation threshold (Church Settings).
function confirmLargeAmount(total) {
  const limit = Number((store.get("settings") || {}).confirmAboveKES) || 0;
  if (limit <= 0 || total <= limit) return true;
  return window.confirm("This gift totals " + kes(total) + ", which is above " + kes(limit) + ". Is the amount right?");
}

async function recordReceipt() {
  const form = $("#form-receipt");
  const body = {
    paymentMode: $("#paymentMode").value,
    txRef: textValue(form, "txRef"),
    notes: textValue(form, "notes"),
  };
  const batchID = intValue(form, "batchID");
  if (batchID) body.batchID = batchID;
  const paidOn = textValue(form, "paidOn");
  if (paidOn) body.paidOn = paidOn;
  if (giverType() === "member") {
    body.memberID = givePicker.value;
    if (!body.memberID) throw new ApiError("Please choose the member from the list (type a name, member code or phone), or choose A visitor.");
  } else {
    body.memberID = 0;
    body.visitorName = textValue(form, "visitorName");
  }
  let total = 0;
  for (const fund of FUNDS) {
    const amount = numberValue(form, fund);
    if (amount !== undefined) body[fund] = amount;
    total += amount || 0;
  }
  if (!confirmLargeAmount(total)) return "Nothing recorded: check the amounts and record again.";
  const reply = await api.post("/api/receipt", body);
  giveDoc.show({receiptNo: reply.receiptNo, officialHTML: reply.officialHTML, thermal80mm: reply.thermal80mm,
    caption: el("span", {}, el("strong", {}, reply.receiptNo), " · ", reply.totalFormatted)});
  if (printEachReceipt()) printOnReceiptPrinter(giveDoc);
  // On a phone the receipt sits below the form: bring it into sight.
  $("#give-doc").scrollIntoView({block: "nearest", behavior: "smooth"});
  resetFields(form, ["txRef", "notes", "visitorName", "paidOn", ...FUNDS]);
  givePicker.clear();
  return "Receipt " + reply.receiptNo + " recorded: " + reply.totalFormatted + ".";
}

// ---- The Sunday batch a gift goes into ----

// The batch just opened is chosen the next time the choices are drawn.
export function preferBatch(id) { $("#giftBatch").dataset.pick = String(id); }

// The open batches, the one just opened chosen.
function fillGiftBatchChoice(batches) {
  const select = $("#giftBatch");
  const keep = select.dataset.pick || select.value;
  delete select.dataset.pick;
  const open = batches.filter((b) => !b.closed);
  select.replaceChildren(el("option", {value: ""}, "No batch"),
    ...open.map((b) => el("option", {value: String(b.id)}, b.serviceDate + " · " + b.serviceName)));
  select.value = open.some((b) => String(b.id) === keep) ? keep : "";
}

// ---- A payment taken on the payments screen, recorded as a gift ----

function phone254(text) {
  let digits = phoneDigits(text);
  if (digits.startsWith("0")) digits = "254" + digits.slice(1);
  else if (digits.length === 9) digits = "254" + digits;
  return digits;
}

function memberForPhone(phone) {
  const wanted = phone254(phone);
  if (wanted.length < 12) return null;
  return (store.get("members") || []).find((m) => phoneDigits(m.phone) === wanted) || null;
}

function choosePaymentMode(mode) {
  const select = $("#paymentMode");
  if (!Array.from(select.options).some((o) => o.value === mode)) select.append(el("option", {value: mode}, mode));
  select.value = mode;
  showCodeLabel();
}

function chooseGiver(phone, giverName) {
  const form = $("#form-receipt");
  const member = memberForPhone(phone);
  const type = member ? "member" : "visitor";
  for (const radio of $$("input[name=giverType]", form)) radio.checked = radio.value === type;
  showGiverFields();
  if (member) givePicker.pick(member);
  else form.elements.namedItem("visitorName").value = giverName || "";
}

// Opens the gift form filled in from a verified payment: its way of paying, the provider's
// reference as the code (so the ledger's duplicate-code rule keeps it from being recorded twice),
// the amount under its fund when it is in shillings, and the giver (a member found by phone, or a
// visitor by name).  gift: {mode, reference, fund, amountKES (or null), note, phone, giverName}.
export function fillGiftForm(gift) {
  const form = $("#form-receipt");
  clearFormMessages(form);
  choosePaymentMode(gift.mode);
  form.elements.namedItem("txRef").value = gift.reference.toUpperCase();
  resetFields(form, FUNDS);
  if (gift.amountKES) form.elements.namedItem(gift.fund).value = gift.amountKES.toFixed(2);
  form.elements.namedItem("notes").value = gift.note;
  chooseGiver(gift.phone, gift.giverName);
  location.hash = "#give";
}

defineScreen({
  id: "give",
  title: "Record gift",
  menu: {group: "church", order: 20, icon: "money"},
  needs: {view: "give"},
  markup: INLINE_MARKUP("js/screens/give.html"),
  setup: setupGive,
});
