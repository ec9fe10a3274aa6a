"use strict";
// The SMS outbox: thank-you messages queued by receipts, marked as sent by the treasurer.

function setupSms() {
  const form = $("#form-dispatch");
  onSubmit(form, async () => {
    const reply = await apiCall("/api/dispatch-sms", {});
    const n = Number(reply.dispatched) || 0;
    return n === 0 ? "There were no queued messages." : countText(n) + (n === 1 ? " message" : " messages") + " marked as sent.";
  });
}

function renderSms(state) {
  const queued = Number((state.kpis || {}).pendingSMSCount) || 0;
  $("#sms-queued").replaceChildren(el("strong", {}, countText(queued)), queued === 1 ? " message queued" : " messages queued");
  replaceContent($("#sms-table"), dataTable([
    {head: "Queued at", cell: (m) => m.createdAt},
    {head: "Phone", cell: (m) => "+" + m.phone},
    {head: "Status", cell: (m) => el("span", {class: "tag " + (m.status === "SENT" ? "tag-ok" : "tag-warn")}, m.status === "SENT" ? "Sent" : "Queued")},
    {head: "Message", cls: "cell-wide", cell: (m) => m.message},
  ], state.sms || [], "No messages yet. Each receipt for a member queues one.", "Messages"));
}
