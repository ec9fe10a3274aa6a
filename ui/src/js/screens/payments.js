// Taking a payment through the organisation's own merchant accounts: an M-Pesa prompt to the
// giver's phone or a checkout link (Paystack), or a card payment in US dollars (PayPal). The
// status is polled live until the provider reports it paid or failed, or the watch times out
// (then it can be checked again). A verified payment is recorded as a gift in one step: the gift
// form opens filled in, with the provider's reference as the transaction reference, so the
// ledger's duplicate-code rule keeps it from being recorded twice.

import {$, $$, el, icon} from "../lib/dom.js";
import {amountText, lower} from "../lib/format.js";
import {ApiError} from "../lib/request.js";
import {api} from "../app/api.js";
import {numberValue, onSubmit, textValue} from "../app/forms.js";
import {defineScreen} from "../app/registry.js";
import {customerBook} from "./business.js";
import {fillGiftForm} from "./give.js";

// How often and how long a payment is watched before the screen offers to check again (the
// browser tests shorten it), and how long one check may take before it counts as not answered.
export const PAYMENT_WATCH = {intervalMs: 3000, maxChecks: 100, checkWaitMs: 15000};
// Provider states that end a payment without money (anything else keeps the watch going).
const FAILED_PAYMENT_STATES = ["failed", "reversed", "voided"];

let paystackCurrency = "KES";
let activeWatch = null;

function payWay() { return $("input[name=payWay]:checked", $("#form-payment")).value; }

function showPayFields() {
  const way = payWay();
  for (const node of $$("[data-pay-needs]", $("#form-payment"))) {
    node.hidden = (node.dataset.payNeeds === "phone" && way !== "prompt") || (node.dataset.payNeeds === "email" && way === "paypal");
  }
  $("#pay-amount-label").textContent = way === "paypal" ? "Amount (US dollars)" : "Amount (" + paystackCurrency + ")";
}

function customerLabel(c) { return c.name + (c.phone ? " · " + c.phone : "") + (c.nfcTag ? " · " + c.nfcTag : ""); }

function fillPayCustomers(customers) {
  $("#pay-customer-list").replaceChildren(...customers.map((c) => el("option", {value: customerLabel(c)})));
}

// Picking a customer from the book fills in the giver's details.
function usePayCustomer() {
  const text = $("#pay-customer").value.trim();
  const book = customerBook();
  const found = book.find((c) => customerLabel(c) === text) ||
    (text ? book.find((c) => c.nfcTag && lower(c.nfcTag) === lower(text)) : null);
  if (!found) return;
  $("#pay-phone").value = found.phone || "";
  $("#pay-email").value = found.email || "";
  $("#pay-name").value = found.name || "";
}

// ---- Status panel ----

function showPaymentState(state, ...lines) {
  const panel = $("#payment-status");
  panel.dataset.state = state;
  panel.replaceChildren(...lines.filter(Boolean).map((line) => line instanceof Node && line.tagName === "P" ? line : el("p", {}, line)));
}

function setPaymentActions(...buttons) { $("#payment-actions").replaceChildren(...buttons); }

function paymentAmountText(payment, amount) {
  return (payment.provider === "paypal" ? "USD " : payment.currency + " ") + amountText(amount);
}

function referenceLine(payment) {
  return el("p", {}, "Reference ", el("span", {class: "mono", "data-pay-reference": ""}, payment.reference));
}

// A checkout link the giver opens; only web addresses are offered (the program checked it too).
function checkoutLine(payment) {
  if (!payment.link || !/^https?:\/{2}/i.test(payment.link)) return null;
  return el("p", {}, el("a", {href: payment.link, target: "_blank", rel: "noopener noreferrer", class: "btn btn-small"},
    icon("external-link"), " Open the checkout page"));
}

// ---- Watching ----

class PaymentWatch {
  constructor(payment) {
    this.payment = payment;
    this.checks = 0;
    this.stopped = false;
    this.timer = null;
  }

  verifyPath() {
    const p = this.payment;
    return p.provider === "paypal"
      ? "/api/zendri/customer-paypal/verify?orderId=" + encodeURIComponent(p.reference)
      : "/api/zendri/customer-paystack/verify?reference=" + encodeURIComponent(p.reference);
  }

  start() {
    this.showWaiting();
    this.check();
  }

  stop() {
    this.stopped = true;
    clearTimeout(this.timer);
  }

  async check() {
    if (this.stopped) return;
    this.checks += 1;
    let reply;
    try {
      reply = await api.get(this.verifyPath(), {signIn: false, waitMs: PAYMENT_WATCH.checkWaitMs});
    } catch (e) {
      // The provider's refusal ends the watch; a program briefly away (or an unreadable answer) does not.
      reply = e.reply || {ok: true, paid: false, status: "pending"};
    }
    if (this.stopped) return;
    if (reply.ok === false) return this.end("error", reply.error || "The payment could not be checked.");
    if (reply.paid === true) return this.paid(reply);
    if (FAILED_PAYMENT_STATES.includes(lower(reply.status))) return this.failed(reply);
    if (this.checks >= PAYMENT_WATCH.maxChecks) return this.timedOut();
    this.showWaiting(reply.status);
    this.timer = setTimeout(() => this.check(), PAYMENT_WATCH.intervalMs);
  }

  showWaiting(status) {
    const p = this.payment;
    showPaymentState("waiting",
      el("p", {class: "pay-headline"}, el("i", {class: "fa fa-spinner fa-spin", "aria-hidden": "true"}), " Waiting for the payment…"),
      p.message || "", referenceLine(p), checkoutLine(p),
      el("p", {class: "muted"}, "Checked " + this.checks + " time" + (this.checks === 1 ? "" : "s") +
        (status && status !== "pending" ? " · provider says: " + status : "")));
    setPaymentActions(el("button", {type: "button", class: "btn", onclick: () => this.cancel()}, icon("times"), " Stop watching"));
  }

  end(state, ...lines) {
    this.stop();
    if (activeWatch === this) activeWatch = null;
    showPaymentState(state, ...lines);
  }

  paid(reply) {
    const p = this.payment;
    if (typeof reply.amount === "number" && reply.amount > 0) p.paidAmount = reply.amount;
    this.end("paid", el("p", {class: "pay-headline"}, icon("check-circle"), " Paid",
      p.paidAmount ? ": " + paymentAmountText(p, p.paidAmount) : ""), referenceLine(p));
    setPaymentActions(el("button", {type: "button", class: "btn btn-primary", id: "btn-pay-record",
      onclick: () => recordPaymentAsGift(p)}, icon("file-text-o"), " Record as gift"));
  }

  failed(reply) {
    this.end("failed", el("p", {class: "pay-headline"}, icon("exclamation-triangle"), " Payment failed"),
      reply.gateway_response ? "The provider says: " + reply.gateway_response : "The provider reports it as " + reply.status + ".",
      referenceLine(this.payment), "Nothing was paid. You may send a new request.");
    setPaymentActions();
  }

  timedOut() {
    this.end("timeout", el("p", {class: "pay-headline"}, icon("clock-o"), " Not confirmed yet"),
      "The provider has not confirmed this payment. If the giver says they have paid, check again before sending a new request, so nobody pays twice.",
      referenceLine(this.payment), checkoutLine(this.payment));
    setPaymentActions(el("button", {type: "button", class: "btn btn-primary", onclick: () => watchPayment(this.payment)},
      icon("refresh"), " Check again"));
  }

  cancel() {
    this.timedOut();
  }
}

function watchPayment(payment) {
  if (activeWatch) activeWatch.stop();
  activeWatch = new PaymentWatch(payment);
  activeWatch.start();
}

// ---- Starting ----

function paymentRequest(form) {
  const amount = numberValue(form, "amount");
  if (amount === undefined || !(amount > 0)) throw new ApiError("Enter the amount to be paid.");
  const way = payWay();
  const phone = textValue(form, "phone");
  if (way === "prompt" && !phone) throw new ApiError("Enter the giver's phone number for the M-Pesa prompt.");
  return {way, amount, phone, email: textValue(form, "email"), description: textValue(form, "description"),
    giverName: textValue(form, "giverName"), fund: $("#pay-fund").value};
}

async function startPaystack(request) {
  const body = {amount: request.amount, email: request.email, description: request.description,
    hostedOnly: request.way === "checkout"};
  if (request.way === "prompt") body.phone = request.phone;
  const payment = {...request, provider: "paystack", currency: paystackCurrency};
  let reply;
  try {
    reply = await api.post("/api/zendri/customer-paystack/charge", body);
  } catch (e) {
    const refused = e.reply || {};
    // The request may have reached the giver's phone although its answer was lost: look it up
    // before anyone tries again.
    if (e.status === 502 && refused.reference) {
      payment.reference = refused.reference;
      payment.mode = request.way === "prompt" ? "M-Pesa" : "Card";
      payment.message = (refused.error || "The provider did not confirm the request.") +
        " Checking whether it reached the giver before you try again…";
      return payment;
    }
    if (!e.reply) throw e;
    throw new ApiError(refused.error || "The payment request was refused (HTTP " + e.status + ").", {status: e.status, reply: e.reply});
  }
  payment.reference = reply.reference || "";
  payment.mode = reply.fallback_checkout ? "Card" : "M-Pesa";
  payment.link = reply.authorization_url || "";
  payment.message = reply.message || "";
  return payment;
}

async function startPayPal(request) {
  const reply = await api.post("/api/zendri/customer-paypal/create",
    {amountUsd: request.amount, description: request.description, openBrowser: false});
  return {...request, provider: "paypal", currency: "USD", mode: "Card", reference: reply.orderId,
    link: reply.approve_url || "", message: reply.message || ""};
}

async function startPayment() {
  const form = $("#form-payment");
  const request = paymentRequest(form);
  const payment = request.way === "paypal" ? await startPayPal(request) : await startPaystack(request);
  watchPayment(payment);
  return "Payment request sent.";
}

// ---- Recording ----

// The gift form filled in from the payment; only shillings go into the ledger's funds, another
// currency is left for the treasurer, with what was paid in the note.
function recordPaymentAsGift(payment) {
  const inShillings = payment.currency === "KES" && payment.paidAmount;
  const note = payment.description || (payment.provider === "paypal" ? "PayPal" : "Paystack") + " payment";
  const paid = paymentAmountText(payment, payment.paidAmount || payment.amount);
  fillGiftForm({mode: payment.mode, reference: payment.reference, fund: payment.fund,
    amountKES: inShillings ? payment.paidAmount : null, note: inShillings ? note : note + " (paid " + paid + ")",
    phone: payment.phone, giverName: payment.giverName});
}

function setupPayments() {
  const form = $("#form-payment");
  for (const radio of $$("input[name=payWay]", form)) radio.addEventListener("change", showPayFields);
  $("#pay-customer").addEventListener("change", usePayCustomer);
  $("#pay-customer").addEventListener("input", usePayCustomer);
  onSubmit(form, startPayment, {then: null});
  showPayFields();
}

// The customers offered, and the currency Paystack charges in (from the integration settings).
function renderPayments({customers, suiteInfo}) {
  fillPayCustomers(customers || []);
  const currency = (((suiteInfo || {}).integrations || {}).paystackCurrency || "").trim().toUpperCase();
  if (currency) paystackCurrency = currency;
  showPayFields();
}

defineScreen({
  id: "payments",
  title: "Take a payment",
  menu: {group: "church", order: 120, icon: "credit-card"},
  markup: INLINE_MARKUP("js/screens/payments.html"),
  setup: setupPayments,
  draws: ["customers", "suiteInfo"],
  render: renderPayments,
});
