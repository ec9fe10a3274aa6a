// M-Pesa statements: import (pasted or chosen CSV), the blank template, and matching the
// payments that could not be tied to a member (the suspense list).
import {$, $$, dataTable, el, icon, navCount, replaceContent} from "../lib/dom.js";
import {amountText, countText, kes} from "../lib/format.js";
import {datedFileName, downloadText} from "../lib/download.js";
import {ApiError} from "../lib/request.js";
import {api} from "../app/api.js";
import {onSubmit, runFormAction, showFormError, showFormOk} from "../app/forms.js";
import {defineScreen} from "../app/registry.js";
import {store} from "../app/state.js";
import {MemberPicker} from "../parts/picker.js";
import {openReceipt, showMadeReceipt} from "./receipts.js";

let resolvePicker;
let resolveRowId = 0;

function setupMpesa() {
  const importForm = $("#form-import");
  $("#csvFile").addEventListener("change", async (e) => {
    const file = e.target.files && e.target.files[0];
    if (!file) return;
    try {
      $("#csvText").value = await file.text();
      showFormOk(importForm, file.name + " is loaded below. Check it, then press Import statement.");
    } catch (err) {
      showFormError(importForm, "The file " + file.name + " could not be read.");
    }
  });
  onSubmit(importForm, async () => {
    const csvText = $("#csvText").value;
    if (!csvText.trim()) throw new ApiError("Paste the statement or choose its CSV file first.");
    const reply = await api.post("/api/reconcile-csv", {csvText});
    $("#csvText").value = "";
    $("#csvFile").value = "";
    showImportCounts(reply);
    return "Statement imported: " + reply.matched + " matched to members and receipted, " + reply.suspense +
      " waiting to be matched, " + reply.dupes + " already recorded before, " + (reply.refused || 0) + " refused.";
  });
  $("#btn-template").addEventListener("click", () => runFormAction(importForm, async () => {
    const reply = await api.post("/api/csv-template", {});
    downloadText(reply.csvText, datedFileName("mpesa statement template", "csv"), "text/csv;charset=utf-8");
    return "A blank template is downloading to this browser (a copy is on the office computer: " + reply.csvPath + ").";
  }, {then: null}));
  store.subscribe(["kpis"], ({kpis}) => navCount("#nav-suspense", Number((kpis || {}).suspenseCount) || 0));

  resolvePicker = new MemberPicker($("#picker-resolve"));
  const resolveForm = $("#form-resolve");
  onSubmit(resolveForm, async () => {
    if (!resolveRowId) throw new ApiError("Please choose a payment from the list below first.");
    const memberID = resolvePicker.value;
    if (!memberID) throw new ApiError("Please choose the member from the list (type a name, member code or phone).");
    const reply = await api.post("/api/resolve-suspense", {suspenseID: resolveRowId, memberID,
      fundSlot: Number($("#resolveFund").value)});
    chooseSuspense(null);
    resolvePicker.clear();
    const message = el("span", {}, "Receipt " + reply.receiptNo + " issued to " + reply.giverName + ". ",
      el("button", {type: "button", class: "btn btn-small", onclick: () => showMadeReceipt(reply)}, icon("print"), " Show receipt"));
    return message;
  });
}

function chooseSuspense(row) {
  resolveRowId = row ? row.id : 0;
  const box = $("#resolve-row");
  $("#resolve-pick").hidden = !!row;
  box.hidden = !row;
  if (row) {
    replaceContent(box, el("strong", {class: "mono"}, row.txRef), " · ", kes(row.amountKES), " · ",
      row.sender || "", row.phone ? " (+" + row.phone + ")" : "", row.hint ? " · account: " + row.hint : "");
    $("#picker-resolve input").focus();
  }
  for (const tr of $$("#suspense-table tr[data-id]")) tr.classList.toggle("chosen", row !== null && tr.dataset.id === String(row.id));
}

// The four counts of the last import, and each refused line with its number and reason, so no
// line of the statement is lost from sight.
function showImportCounts(reply) {
  const counts = [["Matched", reply.matched], ["Waiting", reply.suspense], ["Already recorded", reply.dupes],
    ["Refused", reply.refused || 0]];
  const refused = reply.refusedLines || [];
  replaceContent($("#import-counts"),
    el("ul", {class: "import-counts"}, counts.map(([label, n]) => el("li", {}, el("strong", {}, countText(n)), " " + label))),
    refused.length ? el("ul", {class: "import-refused", "aria-label": "Refused lines"},
      refused.map((r) => el("li", {}, "Line " + r.line + ": " + r.reason))) : null);
}

function renderMpesa(state) {
  const rows = state.suspense || [];
  if (resolveRowId && !rows.some((r) => r.id === resolveRowId && r.status === "OPEN")) chooseSuspense(null);
  const table = dataTable([
    {head: "Code", cell: (r) => el("span", {class: "mono"}, r.txRef)},
    {head: "Time", cell: (r) => r.txTime},
    {head: "Sender", cell: (r) => [r.sender, r.phone ? el("div", {class: "small"}, "+" + r.phone) : null]},
    {head: "Account", cell: (r) => r.hint},
    {head: "Amount (KES)", num: true, cell: (r) => amountText(r.amountKES)},
    {head: "Status", cell: (r) => r.status === "OPEN" ? el("span", {class: "tag tag-warn"}, "Waiting")
      : el("span", {class: "tag tag-ok"}, "Matched " + (r.matchedReceipt || ""))},
    {head: "", cls: "cell-action", cell: (r) => r.status === "OPEN"
      ? el("button", {type: "button", class: "btn btn-small", "aria-label": "Match payment " + r.txRef,
        onclick: () => chooseSuspense(r)}, icon("link"), " Match")
      : el("button", {type: "button", class: "btn btn-small", "aria-label": "Show receipt " + r.matchedReceipt,
        onclick: () => openReceipt(r.matchedReceipt)}, icon("print"), " Receipt")},
  ], rows, "Nothing is waiting: every imported payment is matched.", "Payments waiting to be matched");
  replaceContent($("#suspense-table"), table);
  $$("#suspense-table tbody tr").forEach((tr, i) => {
    tr.dataset.id = String(rows[i].id);
    tr.classList.toggle("chosen", rows[i].id === resolveRowId);
  });
}

defineScreen({
  id: "mpesa",
  title: "M-Pesa statement",
  menu: {group: "church", order: 70, icon: "mobile", badge: {id: "nav-suspense"}},
  needs: {view: "mpesa"},
  markup: INLINE_MARKUP("js/screens/mpesa.html"),
  setup: setupMpesa,
  draws: ["suspense"],
  render: renderMpesa,
});
