// The 80 mm receipt printed straight to the receipt printer chosen under Printers & devices, from
// any receipt shown or right after each gift.  Printing after each gift is this browser's choice,
// so a phone at the door can leave it off.
import {el, icon} from "../lib/dom.js";
import {api} from "../app/api.js";

const AUTO_PRINT_KEY = "orvela.printEachReceipt";

export function printEachReceipt() { return localStorage.getItem(AUTO_PRINT_KEY) === "1"; }
export function choosePrintEachReceipt(on) { localStorage.setItem(AUTO_PRINT_KEY, on ? "1" : "0"); }

// Prints the receipt shown in a receipt view on the receipt printer; says how it went there.
export async function printOnReceiptPrinter(view) {
  const receipt = view.receipt;
  const note = el("span", {class: "print-note"}, " · printing…");
  view.heading.append(note);
  try {
    const reply = await api.post("/api/zendri/hardware/print", {title: receipt.receiptNo, content: receipt.thermal80mm});
    note.replaceChildren(" · ", icon("check"), " ", reply.message);
  } catch (e) {
    note.replaceChildren(" · ", icon("exclamation-triangle"), " Not printed: ", e.message);
    note.classList.add("text-bad");
  }
}
