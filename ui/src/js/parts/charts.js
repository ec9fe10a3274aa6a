// Pictures for the dashboard, drawn from the figures exactly as the state document gives
// them: bar lengths are the only thing worked out here, every number shown is the server's.
import {el} from "../lib/dom.js";
import {kes} from "../lib/format.js";

const CHART_COLOURS = ["#1e3a8a", "#059669", "#d97706", "#e11d48", "#7c3aed", "#0284c7", "#475569", "#0d9488"];

// rows: [{label, value, note?}]
export function barChart(rows, emptyText) {
  const max = Math.max(0, ...rows.map((r) => Number(r.value) || 0));
  if (!rows.length || max <= 0) return el("p", {class: "empty"}, emptyText);
  return el("ul", {class: "bars"}, rows.map((r, i) => {
    const share = Math.max(0, (Number(r.value) || 0) / max);
    return el("li", {class: "bar-row"},
      el("div", {class: "bar-label"}, el("span", {class: "bar-name"}, r.label),
        el("span", {class: "bar-value"}, kes(r.value))),
      el("div", {class: "bar-track", "aria-hidden": "true"},
        el("div", {class: "bar-fill", style: "width:" + (share * 100).toFixed(2) + "%;background:" + CHART_COLOURS[i % CHART_COLOURS.length]})),
      r.note ? el("div", {class: "bar-note"}, r.note) : null);
  }));
}

// One bar split into parts, with a legend carrying the figures.
export function splitBar(rows, emptyText) {
  const total = rows.reduce((sum, r) => sum + Math.max(0, Number(r.value) || 0), 0);
  if (total <= 0) return el("p", {class: "empty"}, emptyText);
  const bar = el("div", {class: "split-bar", "aria-hidden": "true"}, rows.map((r, i) =>
    el("div", {class: "split-part", style: "flex-grow:" + Math.max(0, Number(r.value) || 0) + ";background:" + CHART_COLOURS[(i + 1) % CHART_COLOURS.length]})));
  const legend = el("ul", {class: "legend"}, rows.map((r, i) => el("li", {},
    el("span", {class: "swatch", style: "background:" + CHART_COLOURS[(i + 1) % CHART_COLOURS.length], "aria-hidden": "true"}),
    el("span", {class: "legend-name"}, r.label), el("span", {class: "legend-value"}, kes(r.value)))));
  return el("div", {}, bar, legend);
}
