"use strict";
// Talking to the program: every change is one POST of a JSON object to its route; the reply
// is {"ok": true, ...} or {"ok": false, "error": "..."}.  After a change the whole state
// document is loaded again and every screen is drawn from it.
//
// With staff access on, every request carries the sign-in token (session.js): "_zndToken" in a
// JSON body, "_znd_tok" in a query string.  A 401 from the permission gate opens the sign-in
// screen and the request is sent again once someone has signed in, so nothing typed is lost;
// a 403 says what the signed-in role may not do.

class ApiError extends Error {
  constructor(message, status) {
    super(message);
    this.status = status || 0;
  }
}

const UNREACHABLE = "The OrvelaVinto program could not be reached. Check that it is still running on the office computer.";

async function sendRequest(path, init) {
  try {
    return await fetch(path, Object.assign({cache: "no-store"}, init));
  } catch (e) {
    throw new ApiError(UNREACHABLE);
  }
}

// Sends a request built by `make` (called again for a retry, so it carries the newest token).
async function guardedRequest(make) {
  for (;;) {
    const [path, init] = make();
    const response = await sendRequest(path, init);
    if (response.status === 401) {
      const reply = await response.clone().json().catch(() => null);
      if (reply && reply.rbacRequired && await askToSignIn(reply.error)) continue;
    }
    return readReply(response);
  }
}

async function apiCall(path, body) {
  return guardedRequest(() => [path, {
    method: "POST",
    headers: {"Content-Type": "application/json"},
    body: JSON.stringify(withToken(body || {})),
  }]);
}

async function apiGet(path) {
  return guardedRequest(() => [withTokenQuery(path), {method: "GET"}]);
}

async function readReply(response) {
  let reply = null;
  try { reply = await response.json(); } catch (e) { reply = null; }
  if (reply && reply.ok === false) {
    const message = reply.error || "The request was refused.";
    throw new ApiError(response.status === 403 && reply.rbacDenied ? deniedText(message) : message, response.status);
  }
  if (!response.ok) throw new ApiError("The program answered with an error (HTTP " + response.status + ").", response.status);
  if (!reply || typeof reply !== "object") throw new ApiError("The program sent a reply that could not be read.", response.status);
  return reply;
}

async function fetchState() {
  return readReply(await sendRequest(withTokenQuery("/api/state"), {}));
}
