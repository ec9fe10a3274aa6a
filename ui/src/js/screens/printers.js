// Printers and devices: a scan for printers and GSM modems, the receipt printer, the 80 mm
// receipt printed straight to it (from any receipt, or right after each gift: parts/
// receipt-printer.js), a test page and the cash drawer.  The printer is the program's setting;
// printing after each gift is this browser's choice, so a phone at the door can leave it off.
import {$, dataTable, el, replaceContent} from "../lib/dom.js";
import {countText} from "../lib/format.js";
import {api} from "../app/api.js";
import {onSubmit, runFormAction} from "../app/forms.js";
import {defineScreen} from "../app/registry.js";
import {refreshSuiteInfo} from "../app/sources.js";
import {choosePrintEachReceipt, printEachReceipt} from "../parts/receipt-printer.js";

function setupPrinters() {
  const form = $("#form-printer");
  $("#pr-auto").checked = printEachReceipt();
  onSubmit(form, async () => {
    await api.post("/api/zendri/integrations", {defaultPrinter: $("#pr-name").value});
    choosePrintEachReceipt($("#pr-auto").checked);
    await refreshSuiteInfo();
    const name = $("#pr-name").value || "the computer's default printer";
    return "Receipts print on " + name + ($("#pr-auto").checked ? ", right after each gift." : ".");
  }, {then: null});
  $("#btn-print-test").addEventListener("click", () => runFormAction(form, async () => {
    const reply = await api.post("/api/zendri/hardware/print", {printerName: $("#pr-name").value});
    return reply.message;
  }, {then: null}));
  $("#btn-cash-drawer").addEventListener("click", () => runFormAction(form, async () => {
    const reply = await api.post("/api/zendri/hardware/cash-drawer", {printerName: $("#pr-name").value});
    return "Cash drawer: " + reply.message;
  }, {then: null}));
  onSubmit($("#form-scan"), async () => {
    const scan = await api.post("/api/zendri/hardware/scan", {});
    await refreshSuiteInfo();
    const printers = (scan.printers || []).length;
    const modems = (scan.modems || []).length;
    return "Found " + countText(printers) + (printers === 1 ? " printer" : " printers") + " and " + countText(modems) + (modems === 1 ? " modem." : " modems.");
  }, {then: null});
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

defineScreen({
  id: "printers",
  title: "Printers & devices",
  name: "Printers",
  menu: {group: "office", order: 50, icon: "print"},
  needs: {tab: "hardware"},
  markup: INLINE_MARKUP("js/screens/printers.html"),
  setup: setupPrinters,
  draws: ["suiteInfo"],
  render: ({suiteInfo}) => renderPrinters(suiteInfo),
  opened: refreshSuiteInfo,
});
