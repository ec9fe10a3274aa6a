"use strict";
// Recording a gift as an official receipt, and finding or reprinting earlier receipts.

let givePicker, giveDoc, receiptDoc;

function setupGiving() {
  const form = $("#form-receipt");
  givePicker = new MemberPicker($("#picker-give"));
  giveDoc = new ReceiptView($("#give-doc"));
  receiptDoc = new ReceiptView($("#receipt-doc"));

  for (const radio of $$("input[name=giverType]", form)) radio.addEventListener("change", showGiverFields);
  $("#paymentMode").addEventListener("change", showCodeLabel);
  $("#txRef").addEventListener("input", (e) => {
    const field = e.target, at = field.selectionStart;
    field.value = field.value.toUpperCase();
    field.setSelectionRange(at, at);
  });
  onSubmit(form, recordReceipt);

  setupReceiptSearch();

  const find = $("#form-find-receipt");
  onSubmit(find, async () => {
    const receiptNo = textValue(find, "receiptNo");
    const reply = await apiCall("/api/receipt-view", {receiptNo});
    showStoredReceipt(receiptNo, reply);
    return "";
  });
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
  for (const fund of ["tithe", "offering", "harambee", "welfare", "thanksgiving"]) {
    const amount = numberValue(form, fund);
    if (amount !== undefined) body[fund] = amount;
    total += amount || 0;
  }
  if (!confirmLargeAmount(total)) return "Nothing recorded: check the amounts and record again.";
  const reply = await apiCall("/api/receipt", body);
  giveDoc.show({receiptNo: reply.receiptNo, officialHTML: reply.officialHTML, thermal80mm: reply.thermal80mm,
    caption: el("span", {}, el("strong", {}, reply.receiptNo), " · ", reply.totalFormatted)});
  if (printEachReceipt()) printOnReceiptPrinter(giveDoc);
  // On a phone the receipt sits below the form: bring it into sight.
  $("#give-doc").scrollIntoView({block: "nearest", behavior: "smooth"});
  resetFields(form, ["txRef", "notes", "visitorName", "paidOn", "tithe", "offering", "harambee", "welfare", "thanksgiving"]);
  givePicker.clear();
  return "Receipt " + reply.receiptNo + " recorded: " + reply.totalFormatted + ".";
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
    const reply = await apiCall("/api/void-receipt", {receiptNo: receipt.receiptNo, reason: reason.trim()});
    showStoredReceipt(receipt.receiptNo, {...reply, voided: true});
    return "Receipt " + receipt.receiptNo + " voided. Its M-Pesa code can be recorded again for the right member.";
  });
}

// Opens a receipt on the Receipts screen (from any list that names one).
async function openReceipt(receiptNo) {
  location.hash = "#receipts";
  const find = $("#form-find-receipt");
  find.elements.namedItem("receiptNo").value = receiptNo;
  await runFormAction(find, async () => {
    const reply = await apiCall("/api/receipt-view", {receiptNo});
    showStoredReceipt(receiptNo, reply);
    return "";
  });
}

// Shows a receipt made elsewhere (a matched M-Pesa payment) on the Receipts screen.
function showMadeReceipt(reply) {
  showStoredReceipt(reply.receiptNo, reply);
  location.hash = "#receipts";
}

let receiptSearch, receiptSettings = {};

function setupReceiptSearch() {
  const form = $("#form-search-receipts");
  receiptSearch = new PagedSearch({path: "/api/receipt-search", listName: "receipts", form,
    target: $("#receipts-table"), draw: (rows) => receiptTable(rows, "No receipt matches the search.")});
  onSubmit(form, async () => {
    const keys = searchKeys(form, ["number", "name", "phone", "from", "to", "fund", "mode"]);
    if (keys) receiptSearch.start(keys); else receiptSearch.clear();
    return "";
  });
  $("#sr-clear").addEventListener("click", () => {
    form.reset();
    receiptSearch.clear();
    clearFormMessages(form);
    if (lastState) renderReceipts(lastState);
  });
}

// The fund choices carry the church's own fund names.
function fillFundChoices(settings) {
  const select = $("#sr-fund");
  const chosen = select.value;
  replaceContent(select, el("option", {value: ""}, "Any fund"),
    [1, 2, 3, 4, 5].map((n) => el("option", {value: String(n)}, settings["fund" + n + "Label"] || "Fund " + n)));
  select.value = chosen;
}

function renderReceipts(state) {
  setPickerMembers(state.members || []);
  receiptSettings = state.settings || {};
  fillFundChoices(receiptSettings);
  $("#receipts-table-title").textContent = receiptSearch.active ? "Search results" : "Recent receipts";
  if (receiptSearch.active) receiptSearch.refresh();
  else replaceContent($("#receipts-table"), receiptTable(state.receipts || [], "No receipts recorded yet."));
  showLatestReceipt(state);
}

function receiptTable(rows, emptyText) {
  const s = receiptSettings;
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

function showLatestReceipt(state) {
  const rows = state.receipts || [];
  if ((!receiptDoc.receipt || receiptDoc.receipt.fromState) && state.latestReceiptHTML) {
    $("#receipt-view-title").textContent = "Latest receipt";
    receiptDoc.show({receiptNo: rows.length ? rows[0].receiptNo : "Receipt", officialHTML: state.latestReceiptHTML,
      thermal80mm: state.latestThermal, caption: rows.length ? el("strong", {}, rows[0].receiptNo) : ""});
    receiptDoc.receipt.fromState = true;
  }
}
