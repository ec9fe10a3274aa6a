"use strict";
// Small DOM and text helpers. Every text goes into the page through textContent or an
// attribute, never through innerHTML; only the server's own documents are shown as HTML,
// and those live in sandboxed frames (docview.js).

function $(selector, root) { return (root || document).querySelector(selector); }
function $$(selector, root) { return Array.from((root || document).querySelectorAll(selector)); }

// el("div", {class: "x", onclick: fn}, "text", child, ...)
function el(tag, attrs, ...children) {
  const node = document.createElement(tag);
  for (const [key, value] of Object.entries(attrs || {})) {
    if (value === undefined || value === null || value === false) continue;
    if (key.startsWith("on") && typeof value === "function") node.addEventListener(key.slice(2), value);
    else if (key === "class") node.className = value;
    else if (key === "dataset") Object.assign(node.dataset, value);
    else node.setAttribute(key, value === true ? "" : String(value));
  }
  appendChildren(node, children);
  return node;
}

function appendChildren(node, children) {
  for (const child of children.flat()) {
    if (child === undefined || child === null || child === false) continue;
    node.append(child instanceof Node ? child : document.createTextNode(String(child)));
  }
}

function icon(name) { return el("i", {class: "fa fa-" + name, "aria-hidden": "true"}); }

// The server keeps amounts unrounded; the screen shows them with the pattern its documents
// use (#,##0.00), so a figure on the dashboard reads exactly like the one on the receipt.
const moneyFormat = new Intl.NumberFormat("en-US", {minimumFractionDigits: 2, maximumFractionDigits: 2});
function amountText(value) { return moneyFormat.format(Number(value) || 0); }
function kes(value) { return "KES " + amountText(value); }
function countText(value) { return new Intl.NumberFormat("en-US").format(Number(value) || 0); }
function percentText(value) {
  const n = Number(value) || 0;
  return (Number.isInteger(n) ? String(n) : n.toFixed(1)) + "%";
}

function todayText() {
  const d = new Date();
  const pad = (n) => String(n).padStart(2, "0");
  return d.getFullYear() + "-" + pad(d.getMonth() + 1) + "-" + pad(d.getDate());
}

function lower(text) { return String(text || "").toLowerCase(); }

// A table built from column descriptions: {head, cell(row) -> text|Node, num?: true}.
function dataTable(columns, rows, emptyText, caption) {
  if (!rows || rows.length === 0) return el("p", {class: "empty"}, emptyText);
  const head = el("tr", {}, columns.map((c) => el("th", {scope: "col", class: c.num ? "num" : null}, c.head)));
  const body = rows.map((row) => el("tr", {}, columns.map((c) => {
    const value = c.cell(row);
    // One wrapper per cell, so a cell of several parts stays together when a phone stacks it.
    return el("td", {class: c.num ? "num" : c.cls || null, "data-label": c.head}, el("span", {class: "cell"}, value));
  })));
  return el("div", {class: "table-wrap"},
    el("table", {class: "data"}, caption ? el("caption", {class: "visually-hidden"}, caption) : null,
      el("thead", {}, head), el("tbody", {}, body)));
}

function replaceContent(node, ...children) {
  node.replaceChildren();
  appendChildren(node, children);
}
