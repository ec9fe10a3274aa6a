"use strict";
// Form plumbing shared by every screen: the error of a request is shown inside the form that
// sent it (and read out by screen readers), the typed values stay, and the whole page is
// redrawn from a fresh state document after every change that succeeded.

function formMessages(form) {
  return {error: $(".form-error", form), ok: $(".form-ok", form)};
}

function showFormError(form, message) {
  const {error, ok} = formMessages(form);
  if (ok) ok.textContent = "";
  if (!error) return;
  error.replaceChildren(icon("exclamation-triangle"), " ", message);
  error.hidden = false;
}

function showFormOk(form, message) {
  const {error, ok} = formMessages(form);
  if (error) { error.hidden = true; error.textContent = ""; }
  if (ok) ok.replaceChildren(...(message ? [icon("check-circle"), " ", message] : []));
}

function clearFormMessages(form) {
  const {error, ok} = formMessages(form);
  if (error) { error.hidden = true; error.textContent = ""; }
  if (ok) ok.textContent = "";
}

function textValue(form, name) {
  const field = form.elements.namedItem(name);
  return field ? field.value.trim() : "";
}

// A number field read as a JSON number; an empty field is left out so the route's default
// applies.  Amounts may be typed with thousands separators (1,500.50); anything else that is
// not a number is refused here, rather than being sent as nothing.
function numberValue(form, name) {
  const field = form.elements.namedItem(name);
  const text = textValue(form, name).replace(/[\s,]/g, "");
  if (text === "") return undefined;
  const n = Number(text);
  if (!/^[-+]?(\d+\.?\d*|\.\d+)$/.test(text) || !Number.isFinite(n)) {
    const label = field && field.id ? $("label[for='" + field.id + "']", form) : null;
    throw new ApiError((label ? label.textContent.trim() : "This field") + ": please type a number, for example 1500 or 1,500.50.");
  }
  return n;
}

function intValue(form, name) {
  const n = numberValue(form, name);
  return n === undefined ? undefined : Math.trunc(n);
}

// Runs `action` when the form is submitted: it returns the success text, or throws an
// ApiError whose message is shown in the form.  The state reload follows every success.
function onSubmit(form, action) {
  form.addEventListener("submit", async (event) => {
    event.preventDefault();
    await runFormAction(form, action);
  });
}

async function runFormAction(form, action) {
  if (form.dataset.busy === "1") return;
  form.dataset.busy = "1";
  form.setAttribute("aria-busy", "true");
  clearFormMessages(form);
  try {
    const message = await action();
    showFormOk(form, message || "");
    await reloadState();
  } catch (e) {
    showFormError(form, e instanceof ApiError ? e.message : "Something went wrong: " + e.message);
  } finally {
    delete form.dataset.busy;
    form.removeAttribute("aria-busy");
  }
}

function resetFields(form, names) {
  for (const name of names) {
    const field = form.elements.namedItem(name);
    if (field) field.value = field.defaultValue || "";
  }
}
