// Sunday batches: open one for a service, record gifts into it from the gift screen, count the
// cash by notes and coins against what the receipts recorded, close it, and print its deposit slip.
// The list of batches is the store's "batches" slice; it is fetched again after each batch
// action and whenever the figures change (a gift recorded or voided changes a batch's totals).
import {$, $$, dataTable, el, replaceContent} from "../lib/dom.js";
import {amountText, kes, todayText} from "../lib/format.js";
import {ApiError} from "../lib/request.js";
import {api} from "../app/api.js";
import {clearFormMessages, fieldLabel, onSubmit, runFormAction, textValue} from "../app/forms.js";
import {defineScreen} from "../app/registry.js";
import {store} from "../app/state.js";
import {ReportView} from "../parts/docview.js";
import {preferBatch} from "./give.js";

const CASH_FACES = [1000, 500, 200, 100, 50, 20, 10, 5, 1];
let chosenBatchId = 0;
let batchSlip;

function batchList() { return store.get("batches") || []; }

function setupBatches() {
  batchSlip = new ReportView($("#batch-slip-doc"));
  $("#batchServiceDate").value = todayText();
  const grid = $("#batch-count-grid");
  for (const face of CASH_FACES) {
    const id = "cash-" + face;
    grid.append(el("div", {class: "field"}, el("label", {for: id}, "KES " + face + (face >= 50 ? " notes" : " coins")),
      el("input", {id, name: "n" + face, inputmode: "numeric", autocomplete: "off", placeholder: "0"})));
  }
  onSubmit($("#form-batch-open"), openBatch, {then: loadBatches});
  const count = $("#form-batch-count");
  onSubmit(count, saveCashCount, {then: loadBatches});
  $("#btn-batch-close").addEventListener("click", () => runFormAction(count, closeChosenBatch, {then: loadBatches}));
  $("#btn-batch-slip").addEventListener("click", () => runFormAction(count, showDepositSlip, {then: null}));
  store.subscribe(["kpis"], () => loadBatches());
}

async function openBatch() {
  const form = $("#form-batch-open");
  const reply = await api.post("/api/batch-open", {serviceDate: textValue(form, "serviceDate"), serviceName: textValue(form, "serviceName")});
  chosenBatchId = reply.batch.id;
  // New gifts go into the batch just opened.
  preferBatch(reply.batch.id);
  return "Batch opened for " + reply.batch.serviceName + " on " + reply.batch.serviceDate + ". Gifts recorded now go into it.";
}

// The pieces typed for each face value; an empty box is none, and "2.5" notes is refused here.
function cashCounts(form) {
  const counts = {};
  for (const face of CASH_FACES) {
    const text = textValue(form, "n" + face);
    if (text === "") continue;
    if (!/^\d+$/.test(text)) throw new ApiError(fieldLabel(form, "n" + face) + ": please type a whole number of pieces, 0 or more.");
    counts[String(face)] = Number(text);
  }
  return counts;
}

async function saveCashCount() {
  const form = $("#form-batch-count");
  const reply = await api.post("/api/batch-count", {batchID: chosenBatchId, counts: cashCounts(form),
    counter1: textValue(form, "counter1"), counter2: textValue(form, "counter2")});
  return "Count saved: " + differenceText(reply.batch) + ".";
}

async function closeChosenBatch() {
  const batch = batchList().find((b) => b.id === chosenBatchId);
  if (!batch) throw new ApiError("Please choose a batch first.");
  if (!window.confirm("Close the batch for " + batch.serviceName + " on " + batch.serviceDate + "? It takes no more gifts and its count is final.")) return "";
  await api.post("/api/batch-close", {batchID: chosenBatchId});
  return "Batch closed: " + differenceText(batch) + ".";
}

async function showDepositSlip() {
  const reply = await api.post("/api/batch-slip-view", {batchID: chosenBatchId});
  batchSlip.show(reply.slipHTML, "Deposit slip");
  return "";
}

function differenceText(batch) {
  const d = Number(batch.differenceKES) || 0;
  const counted = "counted " + kes(batch.cashCountedKES) + " against " + kes(batch.cashRecordedKES) + " recorded";
  if (Math.abs(d) < 0.005) return counted + ", balanced";
  return counted + (d > 0 ? ", over by " : ", short by ") + kes(Math.abs(d));
}

function modesText(batch) {
  return Object.entries(batch.byMode || {}).map(([mode, total]) => mode + " " + amountText(total)).join(" · ") || "—";
}

// The batches and the one chosen, fetched again.
async function loadBatches() {
  try {
    const reply = await api.post("/api/batch-list-view", {});
    store.set({batches: reply.batches || []});
    if (chosenBatchId) await showBatch(chosenBatchId);
  } catch (e) {
    console.warn("Batches:", e.message);
  }
}

function drawBatchTable({batches, settings}) {
  const s = settings || {};
  replaceContent($("#batches-table"), dataTable([
    {head: "Service", cell: (b) => [el("strong", {}, b.serviceDate), el("div", {}, b.serviceName)]},
    {head: "Status", cell: (b) => b.closed ? "Closed" : "Open"},
    {head: s.fund1Label || "Fund 1", num: true, cell: (b) => amountText(b.byFund.titheKES)},
    {head: s.fund2Label || "Fund 2", num: true, cell: (b) => amountText(b.byFund.offeringKES)},
    {head: s.fund3Label || "Fund 3", num: true, cell: (b) => amountText(b.byFund.harambeeKES)},
    {head: s.fund4Label || "Fund 4", num: true, cell: (b) => amountText(b.byFund.welfareKES)},
    {head: s.fund5Label || "Fund 5", num: true, cell: (b) => amountText(b.byFund.thanksgivingKES)},
    {head: "By payment mode", cell: modesText},
    {head: "Total (KES)", num: true, cell: (b) => el("strong", {}, amountText(b.totalKES))},
    {head: "", cls: "cell-action", cell: (b) => el("button", {type: "button", class: "btn btn-small",
      "aria-label": "Open the batch for " + b.serviceName + " on " + b.serviceDate, onclick: () => chooseBatch(b.id)}, "Open")},
  ], batches || [], "No batches opened yet.", "Batches"));
}

async function chooseBatch(id) {
  chosenBatchId = id;
  clearFormMessages($("#form-batch-count"));
  await showBatch(id);
}

async function showBatch(id) {
  const reply = await api.post("/api/batch-list-view", {batch: id});
  const batch = reply.batch;
  const form = $("#form-batch-count");
  form.hidden = false;
  $("#batch-count-title").textContent = batch.serviceName + ", " + batch.serviceDate + (batch.closed ? " (closed)" : "");
  if (form.dataset.shown !== String(batch.id) + (batch.closed ? "c" : "")) {
    form.dataset.shown = String(batch.id) + (batch.closed ? "c" : "");
    for (const line of batch.cashCount) form.elements.namedItem("n" + line.faceValue).value = line.pieces ? String(line.pieces) : "";
    form.elements.namedItem("counter1").value = batch.counter1;
    form.elements.namedItem("counter2").value = batch.counter2;
  }
  for (const field of $$("input", form)) field.disabled = batch.closed;
  $("#btn-batch-count").disabled = batch.closed;
  $("#btn-batch-close").disabled = batch.closed;
  const difference = $("#batch-difference");
  difference.textContent = batch.counted ? "Cash " + differenceText(batch) + "." : "Not counted yet: " + kes(batch.cashRecordedKES) + " recorded in cash.";
  difference.classList.toggle("is-off", batch.counted && Math.abs(batch.differenceKES) >= 0.005);
  $("#batch-view-title").textContent = "Batch " + batch.serviceDate + " · " + batch.serviceName;
  replaceContent($("#batch-receipts"), dataTable([
    {head: "Receipt", cell: (r) => [el("strong", {}, r.receiptNo), r.voided ? el("div", {class: "badge-void"}, "VOID: " + r.voidReason) : null]},
    {head: "From", cell: (r) => r.giverName},
    {head: "Paid by", cell: (r) => r.paymentMode},
    {head: "Total (KES)", num: true, cell: (r) => r.voided ? el("s", {}, amountText(r.totalKES)) : amountText(r.totalKES)},
  ], reply.receipts || [], "No gifts recorded in this batch yet.", "Receipts in the batch"));
}

defineScreen({
  id: "batches",
  title: "Sunday batches",
  menu: {group: "church", order: 30, icon: "archive"},
  needs: {view: "give"},
  markup: INLINE_MARKUP("js/screens/batches.html"),
  setup: setupBatches,
  draws: ["batches", "settings"],
  render: drawBatchTable,
});
