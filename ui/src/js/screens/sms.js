// The SMS outbox: thank-you messages queued by receipts.  Sending delivers each through the
// SMS channel set up under Messaging; a message the channel did not take stays queued, and the
// reason is shown here.
import {$, dataTable, el, navCount, replaceContent} from "../lib/dom.js";
import {countText} from "../lib/format.js";
import {api} from "../app/api.js";
import {onSubmit} from "../app/forms.js";
import {defineScreen} from "../app/registry.js";

function setupSms() {
  const form = $("#form-dispatch");
  onSubmit(form, async () => {
    let reply;
    try {
      reply = await api.post("/api/dispatch-sms", {});
    } catch (e) {
      drawNotSent([]);
      throw e;
    }
    drawNotSent(reply.notSent || []);
    const n = Number(reply.dispatched) || 0;
    if (n === 0) return "There were no queued messages.";
    const left = (reply.notSent || []).length;
    return countText(n) + (n === 1 ? " message" : " messages") + " sent." + (left ? " " + countText(left) + " could not be sent and stay queued." : "");
  });
}

// Messages the channel refused on the last send, each with the channel's reason.
function drawNotSent(rows) {
  const box = $("#sms-not-sent");
  box.hidden = rows.length === 0;
  replaceContent(box, rows.length ? [el("h3", {class: "sub-h"}, "Still queued"),
    el("ul", {class: "plain-list"}, rows.map((r) => el("li", {}, el("strong", {}, "+" + r.phone), ": ", r.reason)))] : []);
}

function renderSms(state) {
  const queued = Number((state.kpis || {}).pendingSMSCount) || 0;
  navCount("#nav-sms", queued);
  $("#sms-queued").replaceChildren(el("strong", {}, countText(queued)), queued === 1 ? " message queued" : " messages queued");
  replaceContent($("#sms-table"), dataTable([
    {head: "Queued at", cell: (m) => m.createdAt},
    {head: "Phone", cell: (m) => "+" + m.phone},
    {head: "Status", cell: (m) => el("span", {class: "tag " + (m.status === "SENT" ? "tag-ok" : "tag-warn")}, m.status === "SENT" ? "Sent" : "Queued")},
    {head: "Message", cls: "cell-wide", cell: (m) => m.message},
  ], state.sms || [], "No messages yet. Each receipt for a member queues one.", "Messages"));
}

defineScreen({
  id: "sms",
  title: "SMS outbox",
  menu: {group: "church", order: 90, icon: "envelope", badge: {id: "nav-sms"}},
  needs: {view: "sms"},
  markup: INLINE_MARKUP("js/screens/sms.html"),
  setup: setupSms,
  draws: ["kpis", "sms"],
  render: renderSms,
});
