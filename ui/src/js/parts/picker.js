// Member picker: one text box that finds a member by name, member code or phone and offers
// the matches as a list (an ARIA combobox, usable from the keyboard: arrows, Enter, Escape).
// The picked member's id is what the forms send.  Every picker follows the register in the
// store's "members" slice.
import {el, icon} from "../lib/dom.js";
import {lower, phoneMatches} from "../lib/format.js";
import {store} from "../app/state.js";

let pickerSerial = 0;

function memberMatches(member, query) {
  const q = lower(query).trim();
  if (!q) return false;
  if (lower(member.name).includes(q) || lower(member.code).includes(q)) return true;
  return phoneMatches(member.phone, q);
}

function memberLine(member) {
  return member.name + " · " + member.code + (member.district ? " · " + member.district : "");
}

export class MemberPicker {
  constructor(host) {
    const n = ++pickerSerial;
    this.host = host;
    this.members = [];
    this.matches = [];
    this.active = -1;
    this.selected = null;
    this.listeners = [];
    const inputId = "picker-input-" + n;
    this.input = el("input", {id: inputId, type: "text", role: "combobox", autocomplete: "off", spellcheck: "false",
      "aria-autocomplete": "list", "aria-expanded": "false", "aria-controls": "picker-list-" + n,
      "aria-describedby": "picker-chosen-" + n, placeholder: "Start typing…"});
    this.list = el("ul", {id: "picker-list-" + n, role: "listbox", class: "picker-list", hidden: true,
      "aria-label": "Matching members"});
    this.chosen = el("div", {id: "picker-chosen-" + n, class: "picker-chosen", "aria-live": "polite"});
    host.append(el("label", {for: inputId}, host.dataset.label || "Member"), el("div", {class: "picker-box"}, this.input, this.list), this.chosen);
    this.input.addEventListener("input", () => { this.select(null, false); this.search(); });
    this.input.addEventListener("keydown", (e) => this.onKey(e));
    this.input.addEventListener("focus", () => { if (!this.selected) this.search(); });
    this.input.addEventListener("blur", () => setTimeout(() => this.close(), 150));
    store.subscribe(["members"], ({members}) => this.setMembers(members));
  }

  get value() { return this.selected ? this.selected.id : 0; }

  onChange(fn) { this.listeners.push(fn); }

  setMembers(members) {
    this.members = members || [];
    if (this.selected) {
      const still = this.members.find((m) => m.id === this.selected.id);
      this.select(still || null, false);
      if (still) this.input.value = still.name;
    }
  }

  search() {
    const q = this.input.value;
    this.matches = q.trim() ? this.members.filter((m) => memberMatches(m, q)).slice(0, 8) : [];
    this.active = this.matches.length ? 0 : -1;
    this.drawList(q.trim() !== "");
  }

  drawList(searched) {
    this.list.replaceChildren();
    if (!searched) { this.close(); return; }
    if (this.matches.length === 0) {
      this.list.append(el("li", {class: "picker-none", role: "option", "aria-disabled": "true"},
        this.members.length ? "No member matches." : "No members registered yet."));
    }
    this.matches.forEach((m, i) => {
      const li = el("li", {id: this.list.id + "-" + i, role: "option", "aria-selected": i === this.active ? "true" : "false",
        class: i === this.active ? "active" : null},
        el("span", {class: "picker-name"}, m.name), el("span", {class: "picker-meta"}, m.code + " · +" + m.phone + (m.district ? " · " + m.district : "")));
      li.addEventListener("mousedown", (e) => { e.preventDefault(); this.pick(m); });
      this.list.append(li);
    });
    this.list.hidden = false;
    this.input.setAttribute("aria-expanded", "true");
    this.input.setAttribute("aria-activedescendant", this.active >= 0 ? this.list.id + "-" + this.active : "");
  }

  onKey(e) {
    if (e.key === "ArrowDown" || e.key === "ArrowUp") {
      if (this.list.hidden) this.search();
      if (!this.matches.length) return;
      e.preventDefault();
      const step = e.key === "ArrowDown" ? 1 : -1;
      this.active = (this.active + step + this.matches.length) % this.matches.length;
      this.drawList(true);
    } else if (e.key === "Enter") {
      if (!this.list.hidden && this.active >= 0) { e.preventDefault(); this.pick(this.matches[this.active]); }
    } else if (e.key === "Escape") {
      this.close();
    }
  }

  pick(member) {
    this.input.value = member.name;
    this.select(member, true);
    this.close();
  }

  select(member, announce) {
    const changed = (this.selected && this.selected.id) !== (member && member.id);
    this.selected = member;
    this.chosen.replaceChildren(member ? el("span", {}, icon("check"), " ", memberLine(member)) : "");
    this.host.classList.toggle("picked", !!member);
    if (changed || announce) this.listeners.forEach((fn) => fn(member));
  }

  clear() {
    this.input.value = "";
    this.select(null, false);
    this.close();
  }

  close() {
    this.list.hidden = true;
    this.input.setAttribute("aria-expanded", "false");
    this.input.removeAttribute("aria-activedescendant");
  }
}
