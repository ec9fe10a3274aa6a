"use strict";
// Printers and devices: a scan for printers and GSM modems, the receipt printer, the 80 mm
// receipt printed straight to it (from any receipt, or right after each gift), a test page and
// the cash drawer.  The printer is the program's setting; printing after each gift is this
// browser's choice, so a phone at the door can leave it off.

const AUTO_PRINT_KEY = "orvela.printEachReceipt";

function printEachReceipt() { return localStorage.getItem(AUTO_PRINT_KEY) === "1"; }

// Prints the receipt shown in a receipt view on the receipt printer; says how it went there.
async function printOnReceiptPrinter(view) {
  const receipt = view.receipt;
  const note = el("span", {class: "print-note"}, " · printing…");
  view.heading.append(note);
  try {
    const reply = await apiCall("/api/zendri/hardware/print", {title: receipt.receiptNo, content: receipt.thermal80mm});
    note.replaceChildren(" · ", icon("check"), " ", reply.message);
  } catch (e) {
    note.replaceChildren(" · ", icon("exclamation-triangle"), " Not printed: ", e.message);
    note.classList.add("text-bad");
  }
}

function setupPrinters() {
  const form = $("#form-printer");
  $("#pr-auto").checked = printEachReceipt();
  onSubmit(form, async () => {
    await apiCall("/api/zendri/integrations", {defaultPrinter: $("#pr-name").value});
    localStorage.setItem(AUTO_PRINT_KEY, $("#pr-auto").checked ? "1" : "0");
    await refreshSuiteInfo();
    const name = $("#pr-name").value || "the computer's default printer";
    return "Receipts print on " + name + ($("#pr-auto").checked ? ", right after each gift." : ".");
  });
  $("#btn-print-test").addEventListener("click", () => runFormAction(form, async () => {
    const reply = await apiCall("/api/zendri/hardware/print", {printerName: $("#pr-name").value});
    return reply.message;
  }));
  $("#btn-cash-drawer").addEventListener("click", () => runFormAction(form, async () => {
    const reply = await apiCall("/api/zendri/hardware/cash-drawer", {printerName: $("#pr-name").value});
    return "Cash drawer: " + reply.message;
  }));
  onSubmit($("#form-scan"), async () => {
    const scan = await apiCall("/api/zendri/hardware/scan", {});
    await refreshSuiteInfo();
    const printers = (scan.printers || []).length;
    const modems = (scan.modems || []).length;
    return "Found " + countText(printers) + (printers === 1 ? " printer" : " printers") + " and " + countText(modems) + (modems === 1 ? " modem." : " modems.");
  });
}

function renderPrinters(info) {
  const hardware = info.hardware || {};
  const printers = hardware.printers || [];
  const chosen = (info.integrations || {}).defaultPrinter || "";
  const select = $("#pr-name");
  const names = printers.map((p) => p.name);
  if (chosen && !names.includes(chosen)) names.push(chosen);
  replaceContent(select, el("option", {value: ""}, "The computer's default printer"),
    names.map((name) => el("option", {value: name}, name)));
  if ($("#form-printer").dataset.busy !== "1") select.value = chosen;
  $("#scan-when").textContent = hardware.scannedAt ? "Last scan: " + hardware.scannedAt : "Not scanned yet since the program started.";
  replaceContent($("#scan-printers"), dataTable([
    {head: "Printer", cell: (p) => [el("strong", {}, p.name), p.isDefault ? el("span", {class: "tag tag-ok"}, " default") : null]},
    {head: "Port", cell: (p) => p.port},
    {head: "Status", cell: (p) => p.status},
  ], printers, "No printers found yet. Press Scan.", "Printers"));
  replaceContent($("#scan-modems"), dataTable([
    {head: "Modem", cell: (m) => m.model},
    {head: "Port", cell: (m) => m.port},
    {head: "IMEI", cell: (m) => m.imei || "—"},
  ], hardware.modems || [], "No GSM modems found.", "Modems"));
}
