// The business screens the suite keeps beside the church's ledger: the organisation's profile
// (with its KRA PIN) and the customer book, searchable by name, phone or card tag.  The customer
// book is the store's "customers" slice; the payments screen offers it too.
import {$, dataTable, el, icon, replaceContent} from "../lib/dom.js";
import {lower, phoneMatches} from "../lib/format.js";
import {api} from "../app/api.js";
import {clearFormMessages, fieldValues, onSubmit, resetFields, showFormError} from "../app/forms.js";
import {defineScreen} from "../app/registry.js";
import {store} from "../app/state.js";

// ---- Profile ----

const PROFILE_FIELDS = ["businessName", "kraPin", "registrationNo", "phone", "email", "address"];

async function loadBusinessProfile() {
  const form = $("#form-business-profile");
  try {
    const reply = await api.get("/api/zendri/business-profile");
    fillProfile(reply.profile || {});
  } catch (e) {
    showFormError(form, e.message);
  }
}

function fillProfile(profile) {
  const form = $("#form-business-profile");
  for (const name of PROFILE_FIELDS) form.elements.namedItem(name).value = profile[name] || "";
}

function setupBusinessProfile() {
  const form = $("#form-business-profile");
  onSubmit(form, async () => {
    const reply = await api.post("/api/zendri/business-profile", fieldValues(form, PROFILE_FIELDS));
    fillProfile(reply.profile || {});
    return reply.message || "Saved.";
  }, {then: null});
  loadBusinessProfile();
}

// ---- Customer book ----

const CUSTOMER_FIELDS = ["id", "name", "phone", "email", "kraPin", "nfcTag", "address", "notes"];

function customerMatches(customer, query) {
  const q = lower(query).trim();
  if (!q) return true;
  if (lower(customer.name).includes(q) || lower(customer.nfcTag).includes(q) || lower(customer.email).includes(q)) return true;
  return phoneMatches(customer.phone, q);
}

export function customerBook() { return store.get("customers") || []; }

function setCustomerBook(customers) {
  store.set({customers: Array.isArray(customers) ? customers.filter((c) => c && typeof c === "object") : []});
}

async function loadCustomerBook() {
  const error = $("#customers-error");
  try {
    const reply = await api.get("/api/zendri/customers");
    error.hidden = true;
    setCustomerBook(reply.customers);
  } catch (e) {
    error.replaceChildren(icon("exclamation-triangle"), " ", e.message);
    error.hidden = false;
  }
}

function editCustomer(customer) {
  const form = $("#form-customer");
  for (const name of CUSTOMER_FIELDS) form.elements.namedItem(name).value = customer[name] || "";
  $("#customer-form-title").textContent = "Edit " + customer.name;
  $("#btn-customer-new").hidden = false;
  clearFormMessages(form);
  form.scrollIntoView({block: "nearest", behavior: "smooth"});
  $("#cust-name").focus();
}

function stopEditingCustomer() {
  const form = $("#form-customer");
  resetFields(form, CUSTOMER_FIELDS);
  $("#customer-form-title").textContent = "Add a customer";
  $("#btn-customer-new").hidden = true;
}

async function deleteCustomer(customer) {
  if (!window.confirm("Delete " + customer.name + " from the customer book?")) return;
  const error = $("#customers-error");
  try {
    const reply = await api.post("/api/zendri/customers", {action: "delete", id: customer.id});
    error.hidden = true;
    if ($("#cust-id").value === customer.id) stopEditingCustomer();
    setCustomerBook(reply.customers);
  } catch (e) {
    error.replaceChildren(icon("exclamation-triangle"), " ", e.message);
    error.hidden = false;
  }
}

function renderCustomerTable() {
  const q = $("#customerFilter").value;
  const book = customerBook();
  const rows = book.filter((c) => customerMatches(c, q));
  replaceContent($("#customers-table"), dataTable([
    {head: "Name", cell: (c) => el("strong", {}, c.name)},
    {head: "Phone", cell: (c) => c.phone},
    {head: "E-mail", cell: (c) => c.email},
    {head: "KRA PIN", cell: (c) => el("span", {class: "mono"}, c.kraPin)},
    {head: "Card tag", cell: (c) => el("span", {class: "mono"}, c.nfcTag)},
    {head: "Saved", cell: (c) => c.updatedAt},
    {head: "", cls: "cell-action cell-actions", cell: (c) => [
      el("button", {type: "button", class: "btn btn-small", "aria-label": "Edit " + c.name, onclick: () => editCustomer(c)},
        icon("pencil"), " Edit"),
      el("button", {type: "button", class: "btn btn-small", "aria-label": "Delete " + c.name, onclick: () => deleteCustomer(c)},
        icon("trash"), " Delete")]},
  ], rows, book.length ? "No customer matches the search." : "No customers saved yet.", "Customers"));
}

function setupCustomerBook() {
  const form = $("#form-customer");
  onSubmit(form, async () => {
    const reply = await api.post("/api/zendri/customers", fieldValues(form, CUSTOMER_FIELDS));
    stopEditingCustomer();
    setCustomerBook(reply.customers);
    return reply.message || "Saved.";
  }, {then: null});
  $("#btn-customer-new").addEventListener("click", () => { stopEditingCustomer(); clearFormMessages(form); });
  $("#customerFilter").addEventListener("input", renderCustomerTable);
  loadCustomerBook();
}

function setupBusiness() {
  setupBusinessProfile();
  setupCustomerBook();
}

defineScreen({
  id: "business",
  title: "Business & customers",
  menu: {group: "church", order: 110, icon: "building"},
  markup: INLINE_MARKUP("js/screens/business.html"),
  setup: setupBusiness,
  draws: ["customers"],
  render: renderCustomerTable,
});
