// Showing and printing the documents the server makes.  The A4 receipt and the reports come
// as ready HTML; they are shown inside sandboxed frames (no scripts run there) wrapped in the
// same page and print rules as the exported report files, so they print on A4.  The thermal
// receipt is plain text, printed in a monospace 80 mm layout.
import {el, icon, replaceContent} from "../lib/dom.js";
import {afterScreenShown} from "../app/navigation.js";
import {printOnReceiptPrinter} from "./receipt-printer.js";

function escapeHtml(text) {
  return String(text).replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;").replace(/"/g, "&quot;");
}

// The print rules of the exported report page, from the one file both share (inlined by the build).
const A4_PAGE_STYLE = INLINE_TEXT("a4-print.css");

export function a4Page(fragment, title) {
  return "<!doctype html><html><head><meta charset=\"utf-8\"><title>" + escapeHtml(title) + "</title><style>" +
    A4_PAGE_STYLE + "</style></head><body>" + fragment + "</body></html>";
}

// 42 columns in 72 mm of printable width (80 mm paper less the printer's own margins):
// a monospace glyph is about 0.6 em wide, so 8 pt gives 42 x 0.6 x 8 pt = 71 mm.
function thermalPage(text, title) {
  return "<!doctype html><html><head><meta charset=\"utf-8\"><title>" + escapeHtml(title) + "</title><style>" +
    "@page{size:80mm auto;margin:3mm 4mm}html,body{margin:0;padding:0;background:#fff}" +
    "pre{font-family:'DejaVu Sans Mono','Liberation Mono',Consolas,monospace;font-size:8pt;line-height:1.25;" +
    "width:72mm;margin:0;white-space:pre;color:#000}</style></head><body><pre>" + escapeHtml(text) + "</pre></body></html>";
}

// Prints a page through a hidden frame so the screen itself never prints.
function printPage(html) {
  const frame = el("iframe", {class: "print-frame", title: "Printing", "aria-hidden": "true", tabindex: "-1",
    sandbox: "allow-same-origin allow-modals"});
  frame.addEventListener("load", () => {
    try {
      frame.contentWindow.focus();
      frame.contentWindow.print();
    } finally {
      setTimeout(() => frame.remove(), 60000);
    }
  }, {once: true});
  frame.srcdoc = html;
  document.body.append(frame);
}

// A paper preview: the document is laid out at its real width and scaled down to fit the
// card, so a phone shows the same page the printer will get.  A preview in a hidden screen has no
// width, so every preview fits itself again when a screen is shown.
const paperFrames = [];
afterScreenShown(() => paperFrames.forEach((p) => p.fit()));

class PaperFrame {
  constructor(host, paperWidth, title) {
    paperFrames.push(this);
    this.paperWidth = paperWidth;
    this.frame = el("iframe", {class: "paper-frame", title, sandbox: "allow-same-origin allow-modals"});
    this.box = el("div", {class: "paper-box"}, this.frame);
    host.append(this.box);
    this.frame.addEventListener("load", () => this.fit());
    window.addEventListener("resize", () => this.fit());
  }

  // An unchanged document is left alone so it does not flicker.
  show(pageHtml) {
    if (this.frame.srcdoc !== pageHtml) this.frame.srcdoc = pageHtml;
  }

  fit() {
    const doc = this.frame.contentDocument;
    if (!doc || !doc.documentElement || !this.box.clientWidth) return;
    const scale = Math.min(1, this.box.clientWidth / this.paperWidth);
    this.frame.style.width = this.paperWidth + "px";
    this.frame.style.height = "200px";
    const height = doc.documentElement.scrollHeight;
    this.frame.style.height = height + "px";
    this.frame.style.transform = "scale(" + scale + ")";
    this.box.style.height = Math.ceil(height * scale) + "px";
  }
}

// The receipt panel: A4 and thermal views side by side as tabs, each with its print button.
let receiptViewSerial = 0;

export class ReceiptView {
  constructor(host) {
    const n = ++receiptViewSerial;
    this.host = host;
    this.receipt = null;
    this.empty = el("p", {class: "empty"}, host.dataset.empty || "");
    this.heading = el("div", {class: "doc-heading", role: "status", "aria-live": "polite"});
    const tabA4 = el("button", {type: "button", role: "tab", "aria-selected": "true", class: "tab", "aria-controls": "receipt-a4-" + n}, icon("file-o"), " A4 receipt");
    const tabThermal = el("button", {type: "button", role: "tab", "aria-selected": "false", class: "tab", "aria-controls": "receipt-thermal-" + n}, icon("print"), " 80 mm thermal");
    this.tabs = el("div", {role: "tablist", class: "tabs", "aria-label": "Receipt form"}, tabA4, tabThermal);
    const printA4 = el("button", {type: "button", class: "btn"}, icon("print"), " Print A4");
    const printThermal = el("button", {type: "button", class: "btn"}, icon("print"), " Print 80 mm");
    const printDirect = el("button", {type: "button", class: "btn"}, icon("print"), " Receipt printer");
    this.a4Panel = el("div", {role: "tabpanel", class: "doc-panel", id: "receipt-a4-" + n, "aria-label": "A4 receipt"});
    this.thermalText = el("pre", {class: "thermal", "aria-label": "80 mm thermal receipt text"});
    this.thermalPanel = el("div", {role: "tabpanel", class: "doc-panel", hidden: true, id: "receipt-thermal-" + n, "aria-label": "80 mm thermal receipt"}, this.thermalText);
    this.body = el("div", {class: "doc-body", hidden: true}, this.heading,
      el("div", {class: "doc-toolbar"}, this.tabs, el("div", {class: "doc-buttons"}, printA4, printThermal, printDirect)),
      this.a4Panel, this.thermalPanel);
    host.append(this.empty, this.body);
    this.paper = new PaperFrame(this.a4Panel, 820, "Official A4 receipt");
    const choose = (thermal) => {
      tabA4.setAttribute("aria-selected", String(!thermal));
      tabThermal.setAttribute("aria-selected", String(thermal));
      this.a4Panel.hidden = thermal;
      this.thermalPanel.hidden = !thermal;
      if (!thermal) this.paper.fit();
    };
    tabA4.addEventListener("click", () => choose(false));
    tabThermal.addEventListener("click", () => choose(true));
    printA4.addEventListener("click", () => this.receipt && printPage(a4Page(this.receipt.officialHTML, this.receipt.receiptNo)));
    printThermal.addEventListener("click", () => this.receipt && printPage(thermalPage(this.receipt.thermal80mm, this.receipt.receiptNo)));
    printDirect.addEventListener("click", () => this.receipt && printOnReceiptPrinter(this));
  }

  // receipt: {receiptNo, officialHTML, thermal80mm, caption}
  show(receipt) {
    this.receipt = receipt;
    this.empty.hidden = true;
    this.body.hidden = false;
    replaceContent(this.heading, receipt.caption || "");
    this.paper.show(a4Page(receipt.officialHTML, receipt.receiptNo || "Receipt"));
    this.thermalText.textContent = receipt.thermal80mm || "";
  }
}

export class ReportView {
  constructor(host) {
    this.empty = el("p", {class: "empty"}, host.dataset.empty || "");
    this.panel = el("div", {class: "doc-panel", hidden: true});
    host.append(this.empty, this.panel);
    this.paper = new PaperFrame(this.panel, 1000, "Report preview");
    this.html = "";
  }

  show(fragment, title) {
    this.html = a4Page(fragment, title);
    this.empty.hidden = true;
    this.panel.hidden = false;
    this.paper.show(this.html);
  }

  print() { if (this.html) printPage(this.html); }
}
