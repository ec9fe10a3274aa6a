"use strict";
// The business screens the suite keeps beside the church's ledger: the organisation's profile
// (with its KRA PIN) and the customer book, searchable by name, phone or card tag. Their markup
// is business.html, added to the page here together with its navigation links, so the ledger's
// own screens stay as they are.

let customerBook = [];
const customerListeners = [];

// A request to the suite's routes: the parsed reply with its HTTP status, refusals included, so a
// caller can read what a refusal carries as well as its error.
async function suiteRequest(method, path, body) {
  let response;
  try {
    response = await fetch(path, {method, cache: "no-store",
      headers: body === undefined ? {} : {"Content-Type": "application/json"},
      body: body === undefined ? undefined : JSON.stringify(body)});
  } catch (e) {
    throw new ApiError("The OrvelaVinto program could not be reached. Check that it is still running on the office computer.");
  }
  let reply = null;
  try { reply = await response.json(); } catch (e) { reply = null; }
  if (!reply || typeof reply !== "object") throw new ApiError("The program answered with an error (HTTP " + response.status + ").");
  return {status: response.status, reply};
}

// The same, for callers that only want a successful reply: a refusal becomes an ApiError.
async function suiteCall(method, path, body) {
  const {status, reply} = await suiteRequest(method, path, body);
  if (reply.ok === false) throw new ApiError(reply.error || "The request was refused.");
  if (status >= 400) throw new ApiError("The program answered with an error (HTTP " + status + ").");
  return reply;
}

// The trimmed values of the named fields, as one request object.
function fieldValues(form, names) {
  const values = {};
  for (const name of names) values[name] = textValue(form, name);
  return values;
}

function navLink(screen, iconName, label) {
  return el("a", {href: "#" + screen, dataset: {nav: screen}}, icon(iconName), el("span", {}, label));
}

// The markup is the program's own (built in from business.html, no data in it); every value
// shown later goes in through textContent.
function addBusinessScreens() {
  $("#main").insertAdjacentHTML("beforeend", INLINE_TEXT("business.html"));
  $("[data-nav=settings]").before(navLink("business", "building", "Business & customers"),
    navLink("payments", "credit-card", "Take a payment"));
  SCREENS.push("business", "payments");
}

// ---- Profile ----

const PROFILE_FIELDS = ["businessName", "kraPin", "registrationNo", "phone", "email", "address"];

async function loadBusinessProfile() {
  const form = $("#form-business-profile");
  try {
    const reply = await suiteCall("GET", "/api/zendri/business-profile");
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
    const reply = await suiteCall("POST", "/api/zendri/business-profile", fieldValues(form, PROFILE_FIELDS));
    fillProfile(reply.profile || {});
    return reply.message || "Saved.";
  });
  loadBusinessProfile();
}

// ---- Customer book ----

const CUSTOMER_FIELDS = ["id", "name", "phone", "email", "kraPin", "nfcTag", "address", "notes"];

function customerMatches(customer, query) {
  const q = lower(query).trim();
  if (!q) return true;
  if (lower(customer.name).includes(q) || lower(customer.nfcTag).includes(q) || lower(customer.email).includes(q)) return true;
  let digits = phoneDigits(q);
  if (digits.length < 3) return false;
  if (digits.startsWith("0")) digits = digits.slice(1);
  return phoneDigits(customer.phone).includes(digits);
}

function setCustomerBook(customers) {
  customerBook = Array.isArray(customers) ? customers.filter((c) => c && typeof c === "object") : [];
  renderCustomerTable();
  customerListeners.forEach((fn) => fn(customerBook));
}

async function loadCustomerBook() {
  const error = $("#customers-error");
  try {
    const reply = await suiteCall("GET", "/api/zendri/customers");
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
    const reply = await suiteCall("POST", "/api/zendri/customers", {action: "delete", id: customer.id});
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
  const rows = customerBook.filter((c) => customerMatches(c, q));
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
  ], rows, customerBook.length ? "No customer matches the search." : "No customers saved yet.", "Customers"));
}

function setupCustomerBook() {
  const form = $("#form-customer");
  onSubmit(form, async () => {
    const reply = await suiteCall("POST", "/api/zendri/customers", fieldValues(form, CUSTOMER_FIELDS));
    stopEditingCustomer();
    setCustomerBook(reply.customers);
    return reply.message || "Saved.";
  });
  $("#btn-customer-new").addEventListener("click", () => { stopEditingCustomer(); clearFormMessages(form); });
  $("#customerFilter").addEventListener("input", renderCustomerTable);
  loadCustomerBook();
}

addBusinessScreens();
setupBusinessProfile();
setupCustomerBook();
showScreen();
