// About: the program's own facts, and the address phones open on the church network with its QR
// code, drawn here from the program's own rows of modules.
import {$, el, glanceRow, replaceContent} from "../lib/dom.js";
import {defineScreen} from "../app/registry.js";
import {refreshSuiteInfo} from "../app/sources.js";

const SVG_NS = "http://www.w3.org/2000/svg";

// The QR code as one SVG path, a square per dark module, with the quiet zone a reader needs.
function qrPicture(rows, label) {
  const quiet = 4;
  const size = rows.length + quiet * 2;
  const svg = document.createElementNS(SVG_NS, "svg");
  svg.setAttribute("viewBox", "0 0 " + size + " " + size);
  svg.setAttribute("role", "img");
  svg.setAttribute("aria-label", label);
  svg.setAttribute("shape-rendering", "crispEdges");
  const ground = document.createElementNS(SVG_NS, "rect");
  for (const [k, v] of [["width", size], ["height", size], ["fill", "#fff"]]) ground.setAttribute(k, String(v));
  let d = "";
  rows.forEach((row, y) => {
    for (let x = 0; x < row.length; x++) if (row[x] === "1") d += "M" + (x + quiet) + " " + (y + quiet) + "h1v1h-1z";
  });
  const path = document.createElementNS(SVG_NS, "path");
  path.setAttribute("d", d);
  path.setAttribute("fill", "#000");
  svg.append(ground, path);
  return svg;
}

function renderAbout({suiteInfo: info}) {
  replaceContent($("#about-facts"),
    glanceRow("Program", info.appName || "OrvelaVinto"),
    glanceRow("Version", info.version || ""),
    glanceRow("Machine ID", el("span", {class: "mono"}, info.machineId || "")),
    glanceRow("System", info.platform || ""));
  $("#about-address").textContent = info.lanPhoneURL || "";
  const rows = Array.isArray(info.lanPhoneQR) ? info.lanPhoneQR : [];
  replaceContent($("#about-qr"), rows.length ? qrPicture(rows, "QR code of " + info.lanPhoneURL) : el("p", {class: "empty"}, "No QR code could be made."));
}

defineScreen({
  id: "about",
  title: "About",
  menu: {group: "office", order: 80, icon: "info-circle"},
  needs: {tab: "about"},
  markup: INLINE_MARKUP("js/screens/about.html"),
  draws: ["suiteInfo"],
  render: renderAbout,
  opened: refreshSuiteInfo,
});
