// The request client every screen sends through: where the sign-in token travels, the sign-in
// asked for after a 401 and the request sent again, every failure turned into one ApiError, the
// time limit, and a file handed to the browser.
import {test} from "node:test";
import assert from "node:assert/strict";
import {ApiError, TOO_SLOW, UNREACHABLE, createRequestClient} from "../../ui/src/js/lib/request.js";

// A fetch that answers from a list of replies ({status, body, headers} or a function of the
// request) and keeps every request it was sent.
function fakeFetch(...answers) {
  const sent = [];
  const fetch = async (url, init) => {
    sent.push({url, init, body: init.body === undefined ? undefined : JSON.parse(init.body)});
    let answer = answers.length > 1 ? answers.shift() : answers[0];
    if (typeof answer === "function") answer = await answer(url, init);
    const text = typeof answer.body === "string" ? answer.body : JSON.stringify(answer.body);
    return new Response(text, {status: answer.status || 200, headers: answer.headers || {}});
  };
  return {fetch, sent};
}

async function refusal(promise) {
  try {
    await promise;
  } catch (e) {
    assert.ok(e instanceof ApiError, "a failure is an ApiError: " + e);
    return e;
  }
  assert.fail("the request was expected to fail");
}

test("the sign-in token travels in a JSON body and in the query of a GET, and only when there is one", async () => {
  let token = "tok 1";
  const {fetch, sent} = fakeFetch({body: {ok: true}});
  const api = createRequestClient({fetch, token: () => token});
  await api.post("/api/receipt", {tithe: 100});
  await api.get("/api/state");
  await api.get("/api/zendri/backup/download?source=local&file=a.zndbkp");
  await api.post("/api/zendri/rbac/login", {userId: "u1", pin: "1234"}, {token: false});
  token = "";
  await api.post("/api/member", {name: "Jane"});
  await api.get("/api/state");

  assert.deepEqual(sent.map((s) => [s.init.method, s.url, s.body]), [
    ["POST", "/api/receipt", {tithe: 100, _zndToken: "tok 1"}],
    ["GET", "/api/state?_znd_tok=tok%201", undefined],
    ["GET", "/api/zendri/backup/download?source=local&file=a.zndbkp&_znd_tok=tok%201", undefined],
    ["POST", "/api/zendri/rbac/login", {userId: "u1", pin: "1234"}],
    ["POST", "/api/member", {name: "Jane"}],
    ["GET", "/api/state", undefined],
  ]);
  assert.equal(sent[0].init.headers["Content-Type"], "application/json");
  assert.ok(sent.every((s) => s.init.cache === "no-store"));
});

test("a 401 asks for a sign-in and sends the request again with the new token", async () => {
  let token = "";
  const reasons = [];
  const {fetch, sent} = fakeFetch(
    {status: 401, body: {ok: false, rbacRequired: true, error: "Please sign in with your staff account to perform this action."}},
    {body: {ok: true, receiptNo: "RCT-2026-0001"}});
  const api = createRequestClient({fetch, token: () => token,
    signIn: async (reason) => { reasons.push(reason); token = "fresh"; return true; }});

  const reply = await api.post("/api/receipt", {offering: 500});
  assert.equal(reply.receiptNo, "RCT-2026-0001");
  assert.deepEqual(reasons, ["Please sign in with your staff account to perform this action."]);
  assert.deepEqual(sent.map((s) => s.body), [{offering: 500}, {offering: 500, _zndToken: "fresh"}]);
});

test("a 401 stays a refusal when the sign-in is cancelled, when the request asks for none, or when it is no sign-in request", async () => {
  const required = {status: 401, body: {ok: false, rbacRequired: true, error: "Please sign in."}};
  const cases = [
    {name: "cancelled", answer: required, signIn: async () => false, options: undefined, prompts: 1},
    {name: "not asked for", answer: required, signIn: async () => true, options: {signIn: false}, prompts: 0},
    {name: "a wrong PIN", answer: {status: 401, body: {ok: false, error: "Incorrect PIN. Please try again."}}, signIn: async () => true,
      options: undefined, prompts: 0},
  ];
  for (const c of cases) {
    let prompts = 0;
    const {fetch, sent} = fakeFetch(c.answer);
    const api = createRequestClient({fetch, signIn: async () => { prompts += 1; return c.signIn(); }});
    const e = await refusal(api.post("/api/group", {name: "Zone A"}, c.options));
    assert.equal(e.status, 401, c.name);
    assert.equal(e.message, c.answer.body.error, c.name);
    assert.equal(prompts, c.prompts, c.name);
    assert.equal(sent.length, 1, c.name + ": sent once");
  }
});

test("every way a request fails ends as one ApiError with the program's words", async () => {
  const cases = [
    {name: "a ledger refusal", answer: {body: {ok: false, error: "Amount must be above 0."}},
      message: "Amount must be above 0.", status: 200, reply: true},
    {name: "a refusal without words", answer: {status: 422, body: {ok: false}},
      message: "The request was refused.", status: 422, reply: true},
    {name: "a role's limit", answer: {status: 403, body: {ok: false, rbacDenied: true, error: "This action is restricted by your administrator."}},
      message: "This action is restricted by your administrator. (Signed in as Peter.)", status: 403, reply: true},
    {name: "a 429 with its wait", answer: {status: 429, headers: {"Retry-After": "30"}, body: {ok: false, error: "Too many wrong PINs."}},
      message: "Too many wrong PINs.", status: 429, reply: true, retryAfter: 30},
    {name: "a server error without JSON", answer: {status: 500, body: "<html>boom</html>"},
      message: "The program answered with an error (HTTP 500).", status: 500, reply: false},
    {name: "an error with JSON but no envelope", answer: {status: 502, body: {reference: "ref-9"}},
      message: "The program answered with an error (HTTP 502).", status: 502, reply: true},
    {name: "a reply that is not JSON", answer: {body: "not json"},
      message: "The program sent a reply that could not be read.", status: 200, reply: false},
    {name: "a reply that is not an object", answer: {body: "42"},
      message: "The program sent a reply that could not be read.", status: 200, reply: false},
  ];
  for (const c of cases) {
    const {fetch} = fakeFetch(c.answer);
    const api = createRequestClient({fetch, describeDenied: (message) => message + " (Signed in as Peter.)"});
    const e = await refusal(api.post("/api/x", {}));
    assert.equal(e.message, c.message, c.name);
    assert.equal(e.status, c.status, c.name);
    assert.equal(e.reply !== null, c.reply, c.name + ": the reply is kept when readable");
    assert.equal(e.retryAfter, c.retryAfter || 0, c.name);
  }

  const api = createRequestClient({fetch: async () => { throw new TypeError("Failed to fetch"); }});
  const e = await refusal(api.get("/api/state"));
  assert.deepEqual([e.message, e.status, e.timedOut], [UNREACHABLE, 0, false]);
});

// A fetch that never answers on its own, only ends when the request is aborted.
function silentFetch() {
  return (url, init) => new Promise((resolve, reject) => {
    init.signal.addEventListener("abort", () => reject(new DOMException("aborted", "AbortError")));
  });
}

test("a request that is not answered in time ends with a time-out, whether nothing came or the body stalled", async () => {
  const api = createRequestClient({fetch: silentFetch(), waitMs: 30});
  const started = Date.now();
  const e = await refusal(api.post("/api/receipt", {tithe: 1}));
  assert.deepEqual([e.message, e.timedOut], [TOO_SLOW, true]);
  assert.ok(Date.now() - started < 5000);

  const stalled = async (url, init) => new Response(new ReadableStream({
    start(controller) {
      controller.enqueue(new TextEncoder().encode("{\"ok\": tr"));
      init.signal.addEventListener("abort", () => controller.error(new DOMException("aborted", "AbortError")));
    },
  }));
  const slowBody = await refusal(createRequestClient({fetch: stalled}).get("/api/state", {waitMs: 30}));
  assert.deepEqual([slowBody.message, slowBody.timedOut], [TOO_SLOW, true]);

  // A request's own limit wins over the client's.
  const {fetch} = fakeFetch(() => new Promise((resolve) => setTimeout(() => resolve({body: {ok: true, done: 1}}), 60)));
  const patient = createRequestClient({fetch, waitMs: 10});
  assert.equal((await patient.post("/api/zendri/backup/run-now", {}, {waitMs: 5000})).done, 1);
});

test("a download hands the file's bytes and name to the browser and returns the reply", async () => {
  const saved = [];
  const {fetch, sent} = fakeFetch({body: {ok: true, fileName: "backup.zndbkp", dataBase64: Buffer.from([90, 78, 68, 0, 255]).toString("base64"),
    message: "Backup saved."}});
  const api = createRequestClient({fetch, token: () => "t", save: (bytes, name, type) => saved.push({bytes: Array.from(bytes), name, type})});

  const reply = await api.download("/api/zendri/backup/run-now", {body: {downloadBase64: true}});
  assert.equal(reply.message, "Backup saved.");
  assert.deepEqual(sent[0].body, {downloadBase64: true, _zndToken: "t"});
  assert.deepEqual(saved, [{bytes: [90, 78, 68, 0, 255], name: "backup.zndbkp", type: "application/octet-stream"}]);

  const bare = createRequestClient({fetch: fakeFetch({body: {ok: true}}).fetch, save: () => assert.fail("nothing to save")});
  assert.equal((await refusal(bare.download("/api/zendri/backup/download?file=x"))).message, "The program sent no file.");
});
