// Searching the whole ledger from the receipts and members screens: the keys typed and chosen go
// to the program, which answers a page at a time with the count over all pages.
import {el, replaceContent} from "../lib/dom.js";
import {countText} from "../lib/format.js";
import {api} from "../app/api.js";
import {failureText, showFormError, textValue} from "../app/forms.js";

const SEARCH_PAGE_SIZE = 40;

export class PagedSearch {
  // path: the search route; listName: the reply's list; form: where errors show; target: where
  // the results go; draw(rows): the table of one page.
  constructor({path, listName, form, target, draw}) {
    Object.assign(this, {path, listName, form, target, draw});
    this.keys = null;
    this.page = 1;
  }

  get active() { return this.keys !== null; }
  start(keys) { this.keys = keys; this.page = 1; }
  clear() { this.keys = null; this.page = 1; }

  // Draws the current page; a refusal (a bad date, say) shows in the search form.
  async refresh() {
    if (!this.active) return;
    const keys = this.keys;
    try {
      const reply = await api.post(this.path, {...keys, page: this.page, pageSize: SEARCH_PAGE_SIZE});
      if (keys !== this.keys) return;  // a newer search has started meanwhile
      replaceContent(this.target, this.pager(reply), this.draw(reply[this.listName] || []));
    } catch (e) {
      showFormError(this.form, failureText(e));
    }
  }

  pager(reply) {
    const pages = Math.max(1, Number(reply.pages) || 1);
    const turn = (page) => { this.page = page; this.refresh(); };
    return el("nav", {class: "pager", "aria-label": "Search result pages"},
      el("span", {class: "pager-count", role: "status"},
        countText(reply.total) + " found" + (pages > 1 ? " · page " + reply.page + " of " + pages : "")),
      pages > 1 ? el("button", {type: "button", class: "btn btn-small", disabled: reply.page <= 1,
        onclick: () => turn(reply.page - 1)}, "Previous") : null,
      pages > 1 ? el("button", {type: "button", class: "btn btn-small", disabled: reply.page >= pages,
        onclick: () => turn(reply.page + 1)}, "Next") : null);
  }
}

// The form's filled fields as search keys (blank ones left out); null when every one is blank.
export function searchKeys(form, names) {
  const keys = {};
  for (const name of names) {
    const value = textValue(form, name);
    if (value) keys[name] = name === "fund" || name === "groupID" ? Number(value) : value;
  }
  return Object.keys(keys).length ? keys : null;
}
