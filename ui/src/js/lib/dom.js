// Small DOM helpers. Every text goes into the page through textContent or an attribute, never
// through innerHTML; only the server's own documents are shown as HTML, and those live in
// sandboxed frames (parts/docview.js), and only the program's own markup of a screen is parsed.

export function $(selector, root) { return (root || document).querySelector(selector); }
export function $$(selector, root) { return Array.from((root || document).querySelectorAll(selector)); }

// el("div", {class: "x", onclick: fn}, "text", child, ...)
export function el(tag, attrs, ...children) {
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

export function replaceContent(node, ...children) {
  node.replaceChildren();
  appendChildren(node, children);
}

export function icon(name) { return el("i", {class: "fa fa-" + name, "aria-hidden": "true"}); }

// A table built from column descriptions: {head, cell(row) -> text|Node, num?: true}.
export function dataTable(columns, rows, emptyText, caption) {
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

// One term and its value in a list of facts (<dl class="glance">).
export function glanceRow(term, ...value) { return [el("dt", {}, term), el("dd", {}, ...value)]; }

// The small count beside a menu entry or the bell; hidden at zero.
export function navCount(id, count) {
  const node = $(id);
  node.hidden = !(count > 0);
  node.textContent = count > 0 ? String(count) : "";
  node.setAttribute("aria-label", count + " waiting");
}
