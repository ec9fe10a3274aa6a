"use strict";
// Talking to the program: every change is one POST of a JSON object to its route; the reply
// is {"ok": true, ...} or {"ok": false, "error": "..."}.  After a change the whole state
// document is loaded again and every screen is drawn from it.

class ApiError extends Error {}

async function apiCall(path, body) {
  let response;
  try {
    response = await fetch(path, {
      method: "POST",
      headers: {"Content-Type": "application/json"},
      body: JSON.stringify(body || {}),
      cache: "no-store",
    });
  } catch (e) {
    throw new ApiError("The OrvelaVinto program could not be reached. Check that it is still running on the office computer.");
  }
  return readReply(response);
}

async function readReply(response) {
  let reply = null;
  try { reply = await response.json(); } catch (e) { reply = null; }
  if (reply && reply.ok === false) throw new ApiError(reply.error || "The request was refused.");
  if (!response.ok) throw new ApiError("The program answered with an error (HTTP " + response.status + ").");
  if (!reply || typeof reply !== "object") throw new ApiError("The program sent a reply that could not be read.");
  return reply;
}

async function fetchState() {
  let response;
  try {
    response = await fetch("/api/state", {cache: "no-store"});
  } catch (e) {
    throw new ApiError("The OrvelaVinto program could not be reached. Check that it is still running on the office computer.");
  }
  return readReply(response);
}
