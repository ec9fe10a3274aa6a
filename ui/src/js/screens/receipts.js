// Receipts: the newest receipts, a search over all of them (a page at a time), finding one by its
// number, showing and reprinting it (a reprint says "COPY n"), and voiding one with its reason.
import {$, dataTable, el, icon, replaceContent} from "../lib/dom.js";
import {amountText, kes} from "../lib/format.js";
import {ApiError} from "../lib/request.js";
import {api} from "../app/api.js";
import {clearFormMessages, onSubmit, runFormAction, textValue} from "../app/forms.js";
import {defineScreen} from "../app/registry.js";
import {store} from "../app/state.js";
import {ReceiptView} from "../parts/docview.js";
import {PagedSearch, searchKeys} from "../parts/search.js";

let receiptDoc, receiptSearch;

function setupReceipts() {
  receiptDoc = new ReceiptView($("#receipt-doc"));
  const find = $("#form-find-receipt");
  onSubmit(find, async () => {
    const receiptNo = textValue(find, "receiptNo");
    const reply = await api.post("/api/receipt-view", {receiptNo});
    showStoredReceipt(receiptNo, reply);
    return "";
  }, {then: null});

  const form = $("#form-search-receipts");
  receiptSearch = new PagedSearch({path: "/api/receipt-search", listName: "receipts", form,
    target: $("#receipts-table"), draw: (rows) => receiptTable(rows, "No receipt matches the search.")});
  onSubmit(form, async () => {
    const keys = searchKeys(form, ["number", "name", "phone", "from", "to", "fund", "mode"]);
    if (keys) receiptSearch.start(keys); else receiptSearch.clear();
    return "";
  }, {then: drawReceiptList});
  $("#sr-clear").addEventListener("click", () => {
    form.reset();
    receiptSearch.clear();
    clearFormMessages(form);
    drawReceiptList();
  });
}

// A stored receipt shown again is a reprint: its documents say "COPY n", and so does the caption.
function showStoredReceipt(receiptNo, reply) {
  $("#receipt-view-title").textContent = "Receipt " + receiptNo;
  const marks = [];
  if (reply.copyNumber) marks.push(" · COPY " + reply.copyNumber);
  if (reply.voided) marks.push(el("span", {class: "badge-void"}, " VOID"));
  receiptDoc.show({receiptNo, officialHTML: reply.officialHTML, thermal80mm: reply.thermal80mm,
    caption: el("span", {}, el("strong", {}, receiptNo), ...marks)});
}

// Voids a receipt after asking for the reason; the receipt stays in the register, marked.
async function voidReceipt(receipt) {
  const reason = window.prompt("Void receipt " + receipt.receiptNo + " (" + kes(receipt.totalKES) + " from " +
    receipt.giverName + ")? It stays in the register marked VOID and leaves every total.\n\nReason:");
  if (reason === null) return;
  const form = $("#form-find-receipt");
  await runFormAction(form, async () => {
    if (!reason.trim()) throw new ApiError("Please give the reason for voiding receipt " + receipt.receiptNo + ".");
    const reply = await api.post("/api/void-receipt", {receiptNo: receipt.receiptNo, reason: reason.trim()});
    showStoredReceipt(receipt.receiptNo, {...reply, voided: true});
    return "Receipt " + receipt.receiptNo + " voided. Its M-Pesa code can be recorded again for the right member.";
  });
}

// Opens a receipt on the Receipts screen (from any list that names one).
export async function openReceipt(receiptNo) {
  location.hash = "#receipts";
  const find = $("#form-find-receipt");
  find.elements.namedItem("receiptNo").value = receiptNo;
  await runFormAction(find, async () => {
    const reply = await api.post("/api/receipt-view", {receiptNo});
    showStoredReceipt(receiptNo, reply);
    return "";
  }, {then: null});
}

// Shows a receipt made elsewhere (a matched M-Pesa payment) on the Receipts screen.
export function showMadeReceipt(reply) {
  showStoredReceipt(reply.receiptNo, reply);
  location.hash = "#receipts";
}

// The fund choices carry the church's own fund names.
function fillFundChoices(settings) {
  const select = $("#sr-fund");
  const chosen = select.value;
  replaceContent(select, el("option", {value: ""}, "Any fund"),
    [1, 2, 3, 4, 5].map((n) => el("option", {value: String(n)}, settings["fund" + n + "Label"] || "Fund " + n)));
  select.value = chosen;
}

// The newest receipts, or the page of search results while a search is on.
async function drawReceiptList() {
  $("#receipts-table-title").textContent = receiptSearch.active ? "Search results" : "Recent receipts";
  if (receiptSearch.active) await receiptSearch.refresh();
  else replaceContent($("#receipts-table"), receiptTable(store.get("receipts") || [], "No receipts recorded yet."));
}

function renderReceipts(state) {
  fillFundChoices(state.settings || {});
  drawReceiptList();
  showLatestReceipt(state);
}

function receiptTable(rows, emptyText) {
  const s = store.get("settings") || {};
  return dataTable([
    {head: "Receipt", cell: (r) => [el("strong", {}, r.receiptNo),
      r.voided ? el("div", {class: "badge-void", title: "Voided " + r.voidedAt + " by " + r.voidedBy}, "VOID: " + r.voidReason) : null]},
    {head: "Date", cell: (r) => r.createdAt},
    {head: "From", cell: (r) => r.giverName},
    {head: "Paid by", cell: (r) => [r.paymentMode, r.txRef ? el("div", {class: "mono small"}, r.txRef) : null]},
    {head: s.fund1Label || "Fund 1", num: true, cell: (r) => amountText(r.titheKES)},
    {head: s.fund2Label || "Fund 2", num: true, cell: (r) => amountText(r.offeringKES)},
    {head: s.fund3Label || "Fund 3", num: true, cell: (r) => amountText(r.harambeeKES)},
    {head: s.fund4Label || "Fund 4", num: true, cell: (r) => amountText(r.welfareKES)},
    {head: s.fund5Label || "Fund 5", num: true, cell: (r) => amountText(r.thanksgivingKES)},
    {head: "Total (KES)", num: true, cell: (r) => r.voided ? el("s", {}, amountText(r.totalKES)) : el("strong", {}, amountText(r.totalKES))},
    {head: "", cls: "cell-action", cell: (r) => [el("button", {type: "button", class: "btn btn-small",
      "aria-label": "Show and reprint receipt " + r.receiptNo, onclick: () => openReceipt(r.receiptNo)}, icon("print"), " Reprint"),
      r.voided ? null : el("button", {type: "button", class: "btn btn-small btn-danger",
        "aria-label": "Void receipt " + r.receiptNo, onclick: () => voidReceipt(r)}, icon("ban"), " Void")]},
  ], rows, emptyText, receiptSearch && receiptSearch.active ? "Receipts found" : "Recent receipts");
}

// Until a receipt is chosen, the newest one is shown.
function showLatestReceipt(state) {
  const rows = state.receipts || [];
  if ((!receiptDoc.receipt || receiptDoc.receipt.fromState) && state.latestReceiptHTML) {
    $("#receipt-view-title").textContent = "Latest receipt";
    receiptDoc.show({receiptNo: rows.length ? rows[0].receiptNo : "Receipt", officialHTML: state.latestReceiptHTML,
      thermal80mm: state.latestThermal, caption: rows.length ? el("strong", {}, rows[0].receiptNo) : ""});
    receiptDoc.receipt.fromState = true;
  }
}

defineScreen({
  id: "receipts",
  title: "Receipts",
  menu: {group: "church", order: 40, icon: "file-text-o"},
  needs: {view: "receipts"},
  markup: INLINE_MARKUP("js/screens/receipts.html"),
  setup: setupReceipts,
  // The figures change with every gift or void, also of a receipt older than the newest shown.
  draws: ["receipts", "settings", "latestReceiptHTML", "latestThermal", "kpis"],
  render: renderReceipts,
});
