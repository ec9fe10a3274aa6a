// Errors in this page are reported to the support team, at most a few per page load so a broken
// screen cannot flood anyone.
import {api} from "./api.js";

const MAX_ERROR_REPORTS = 3;
let errorReportsSent = 0;

function reportPageError(message, stack) {
  if (errorReportsSent >= MAX_ERROR_REPORTS) return;
  errorReportsSent += 1;
  const body = {
    section: location.hash.replace(/^#/, "") || "dashboard",
    error_message: String(message || "Unexpected display issue").slice(0, 500),
    error_stack: String(stack || "").slice(0, 4000),
    url: location.pathname + location.hash,
    user_agent: navigator.userAgent,
  };
  // Sent as it is (no token, never through the sign-in prompt); a report that fails is not
  // reported again.
  api.post("/api/zendri/error-report", body, {token: false, signIn: false})
    .catch((e) => console.warn("The error report could not be sent:", e.message));
}

export function reportPageErrors() {
  window.addEventListener("error", (event) => {
    reportPageError(event.message, event.error && event.error.stack);
  });
  window.addEventListener("unhandledrejection", (event) => {
    const reason = event.reason || {};
    reportPageError(reason.message || String(event.reason), reason.stack);
  });
}
