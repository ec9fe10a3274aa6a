// The outside services the office screens reach, played on 127.0.0.1 at the address run.sh
// gave the program: the bulk-SMS gateway (it confirms every number but one), the backup
// vault (it keeps what it is sent, in memory), the team sync relay (one room; it hands out the
// actions queued for it once) and the maker's service (the update manifest and files a test sets
// on the returned object, support tickets, error reports). Every request is kept for the test to
// inspect.
import http from "node:http";

export const REFUSED_PHONE = "254700555111";

export function fakePort() {
  const port = Number(process.env.ORVELA_FAKE_PORT);
  if (!port) throw new Error("ORVELA_FAKE_PORT is not set: run the tests through tests/browser/run.sh");
  return port;
}

function readBody(req) {
  return new Promise((resolve) => {
    let text = "";
    req.on("data", (chunk) => { text += chunk; });
    req.on("end", () => resolve(text));
  });
}

function answerGateway(body) {
  const sent = JSON.parse(body || "{}");
  const status = sent.recipient === REFUSED_PHONE ? 402 : 111;
  return {message: [{recipient: sent.recipient, status}]};
}

function answerVault(url, body, vault) {
  const request = JSON.parse(body || "{}");
  if (url.endsWith("/cloud-backup/upload")) {
    const id = "vb-" + (vault.length + 1);
    vault.push({id, filename: request.filename, created_at: "2026-12-15 09:00:00", device_name: request.device_name,
      size_bytes: Buffer.from(request.backup_base64 || "", "base64").length, data: request.backup_base64});
    return {ok: true, id};
  }
  if (url.endsWith("/cloud-backup/status")) {
    return {ok: true, backups: vault.map(({data, ...shown}) => shown)};
  }
  const id = decodeURIComponent(url.split("/").pop());
  const index = vault.findIndex((b) => b.id === id);
  if (index < 0) return {ok: false, error: "No such backup."};
  if (url.includes("/cloud-backup/delete/")) {
    vault.splice(index, 1);
    return {ok: true};
  }
  return {ok: true, backup_base64: vault[index].data};
}

export const RELAY_ROOM = {code: "GRACE7", passkey: "harambee-2026"};

function answerRelay(body, relay) {
  const push = JSON.parse(body || "{}");
  relay.pushes.push(push);
  if (push.room_code !== RELAY_ROOM.code || push.passkey !== RELAY_ROOM.passkey) {
    return {ok: false, error: "Wrong team sync code or password."};
  }
  return push.consume_queue ? {ok: true, queued_actions: relay.queue.splice(0)} : {ok: true};
}

function answerMaker(url, fakes) {
  if (url.includes("/update-manifest")) return fakes.manifest;
  if (url === "/api/suite/support-ticket") {
    if (fakes.ticketsRefused) return {ok: false, error: "Tickets are closed today."};
    return {ok: true, ticket_ref: "TCK-" + (7780 + fakes.seen.filter((r) => r.url === url).length)};
  }
  if (url === "/api/suite/error-report") return {ok: true};
  return null;
}

export async function startFakes() {
  const seen = [];
  const vault = [];
  const relay = {queue: [], pushes: []};
  // manifest: the update manifest served; files: path -> bytes served as they are.
  const fakes = {seen, vault, relay, manifest: {}, files: {}, ticketsRefused: false};
  const server = http.createServer(async (req, res) => {
    const body = await readBody(req);
    seen.push({method: req.method, url: req.url, body, headers: req.headers});
    if (fakes.files[req.url] !== undefined) {
      res.writeHead(200, {"Content-Type": "application/octet-stream"});
      res.end(fakes.files[req.url]);
      return;
    }
    let reply = answerMaker(req.url.split("?")[0], fakes) || {ok: false, error: "Nothing is played at " + req.url};
    if (req.url.startsWith("/smsapi/v2/sendtext")) reply = answerGateway(body);
    else if (req.url.includes("/cloud-backup/")) reply = answerVault(req.url, body, vault);
    else if (req.url.endsWith("/cloud-sync/push")) reply = answerRelay(body, relay);
    res.writeHead(200, {"Content-Type": "application/json"});
    res.end(JSON.stringify(reply));
  });
  await new Promise((resolve, reject) => {
    server.once("error", reject);
    server.listen(fakePort(), "127.0.0.1", resolve);
  });
  fakes.close = () => new Promise((r) => server.close(r));
  return fakes;
}
