// Form plumbing shared by every screen: the error of a request is shown inside the form that
// sent it (and read out by screen readers), the typed values stay, and after a change that
// succeeded what it changed is fetched again: the state document unless the form says otherwise.
import {$, icon} from "../lib/dom.js";
import {ApiError} from "../lib/request.js";
import {reloadState} from "./sources.js";

function formMessages(form) {
  return {error: $(".form-error", form), ok: $(".form-ok", form)};
}

export function showFormError(form, message) {
  const {error, ok} = formMessages(form);
  if (ok) ok.textContent = "";
  if (!error) return;
  error.replaceChildren(icon("exclamation-triangle"), " ", message);
  error.hidden = false;
}

export function showFormOk(form, message) {
  const {error, ok} = formMessages(form);
  if (error) { error.hidden = true; error.textContent = ""; }
  if (ok) ok.replaceChildren(...(message ? [icon("check-circle"), " ", message] : []));
}

export function clearFormMessages(form) {
  const {error, ok} = formMessages(form);
  if (error) { error.hidden = true; error.textContent = ""; }
  if (ok) ok.textContent = "";
}

// The message of a failure as the form shows it.
export function failureText(e) {
  return e instanceof ApiError ? e.message : "Something went wrong: " + e.message;
}

export function textValue(form, name) {
  const field = form.elements.namedItem(name);
  return field ? field.value.trim() : "";
}

export function fieldLabel(form, name) {
  const field = form.elements.namedItem(name);
  const label = field && field.id ? $("label[for='" + field.id + "']", form) : null;
  return label ? label.textContent.trim() : "This field";
}

// The trimmed values of the named fields, as one request object.
export function fieldValues(form, names) {
  const values = {};
  for (const name of names) values[name] = textValue(form, name);
  return values;
}

// Amount text read strictly, as the program reads it: digits with an optional point and at most
// two decimals, commas only between thousands ("1,500.50"). "1,5" or "1,00,000" is refused here
// rather than sent as another amount.  An empty field is left out so the route's default applies.
const amountPattern = /^(\d{1,3}(,\d{3})+|\d+)(\.\d{1,2})?$/;
export function numberValue(form, name) {
  const text = textValue(form, name);
  if (text === "") return undefined;
  if (!amountPattern.test(text)) {
    throw new ApiError(fieldLabel(form, name) + ": please type a number, for example 1500 or 1,500.50.");
  }
  return Number(text.replace(/,/g, ""));
}

// A head count: a whole number, not negative.  "2.5" or "-3" is refused here, not rounded.
export function countValue(form, name) {
  const text = textValue(form, name);
  if (text === "") return undefined;
  if (!/^(\d{1,3}(,\d{3})+|\d+)$/.test(text)) {
    throw new ApiError(fieldLabel(form, name) + ": please type a whole number of people, 0 or more.");
  }
  return Number(text.replace(/,/g, ""));
}

// An id chosen from a list: a whole number or nothing.
export function intValue(form, name) {
  const n = Number(textValue(form, name));
  return textValue(form, name) === "" || !Number.isInteger(n) ? undefined : n;
}

export function resetFields(form, names) {
  for (const name of names) {
    const field = form.elements.namedItem(name);
    if (field) field.value = field.defaultValue || "";
  }
}

// Runs `action` when the form is submitted: it returns the success text, or throws an
// ApiError whose message is shown in the form.  options.then: what is fetched again after a
// success (reloadState unless given; null when the action changed nothing the store holds or
// fetched it itself).
export function onSubmit(form, action, options) {
  form.addEventListener("submit", async (event) => {
    event.preventDefault();
    await runFormAction(form, action, options);
  });
}

// A second submit while the first is still with the program is ignored, so one click cannot
// record twice.  The form is free again once the answer is shown: the screens' reload after it
// may be slow, and a treasurer's next submit must not be dropped while it runs.
export async function runFormAction(form, action, {then = reloadState} = {}) {
  if (form.dataset.busy === "1") return;
  form.dataset.busy = "1";
  form.setAttribute("aria-busy", "true");
  clearFormMessages(form);
  let done = false;
  try {
    const message = await action();
    showFormOk(form, message || "");
    done = true;
  } catch (e) {
    showFormError(form, failureText(e));
  } finally {
    delete form.dataset.busy;
    form.removeAttribute("aria-busy");
  }
  if (done && then) await then();
}
