// The one way the page talks to the program.  A change is a POST of a JSON object, a read a GET;
// the reply is {"ok": true, ...} or {"ok": false, "error": "..."}, and every way a request can
// fail ends as one ApiError: the program's own refusal (with its HTTP status and reply), an HTTP
// error without a readable reply, no answer at all, or no answer in time.
//
// With staff access on, the sign-in token travels with every request where the program reads it:
// "_zndToken" in a JSON body, "_znd_tok" in the query of a GET.  A 401 from the permission gate
// asks someone to sign in, and the request is sent again once they have (so nothing typed is
// lost); a 403 is told with who is signed in.  The client knows nothing of the page: the token,
// the sign-in, the wording of a 403 and the saving of a file are handed to it, so tests drive it
// with a fake fetch.

export const UNREACHABLE = "The OrvelaVinto program could not be reached. Check that it is still running on the office computer.";
export const TOO_SLOW = "The program did not answer in time. It may still have done what was asked: look before trying again.";

// Most answers come in well under a second; a large ledger's report on a slow office computer
// takes longer.  Backups, restores and syncs ask for LONG_WAIT_MS themselves.
const DEFAULT_WAIT_MS = 120000;
export const LONG_WAIT_MS = 30 * 60000;

export class ApiError extends Error {
  // status: the HTTP status, 0 when nothing came back; reply: the JSON object the program sent
  // with its refusal or error, when it sent one; retryAfter: the seconds a 429 asks to wait;
  // timedOut: no answer in time.
  constructor(message, {status = 0, reply = null, retryAfter = 0, timedOut = false} = {}) {
    super(message);
    this.name = "ApiError";
    this.status = status;
    this.reply = reply;
    this.retryAfter = retryAfter;
    this.timedOut = timedOut;
  }
}

// options of createRequestClient:
//   fetch(url, init)        the browser's fetch, or a fake
//   token()                 the sign-in token now ("" when nobody is signed in)
//   signIn(reason)          asks someone to sign in; resolves true once they have
//   describeDenied(message) the text of a 403, with who is signed in
//   save(bytes, name, type) hands a downloaded file to the browser
//   waitMs                  how long a request may take unless it says otherwise
export function createRequestClient({fetch, token = () => "", signIn = async () => false,
  describeDenied = (message) => message, save = null, waitMs = DEFAULT_WAIT_MS}) {
  // One exchange with the program: its status and its reply parsed (null when unreadable).
  async function exchange(url, init, wait) {
    const controller = new AbortController();
    const timer = wait > 0 ? setTimeout(() => controller.abort(), wait) : null;
    try {
      let response;
      try {
        response = await fetch(url, {...init, cache: "no-store", signal: controller.signal});
      } catch (e) {
        throw controller.signal.aborted ? new ApiError(TOO_SLOW, {timedOut: true}) : new ApiError(UNREACHABLE);
      }
      let reply = null;
      try {
        reply = JSON.parse(await response.text());
      } catch (e) {
        if (controller.signal.aborted) throw new ApiError(TOO_SLOW, {status: response.status, timedOut: true});
        reply = null;
      }
      return {status: response.status, ok: response.ok, headers: response.headers, reply};
    } finally {
      clearTimeout(timer);
    }
  }

  function prepare(method, path, body, withToken) {
    const tok = withToken ? token() : "";
    if (method === "GET") {
      const url = tok ? path + (path.includes("?") ? "&" : "?") + "_znd_tok=" + encodeURIComponent(tok) : path;
      return [url, {method}];
    }
    const sent = tok ? {...(body || {}), _zndToken: tok} : (body || {});
    return [path, {method, headers: {"Content-Type": "application/json"}, body: JSON.stringify(sent)}];
  }

  function check({status, ok, headers, reply}) {
    const retryAfter = Number(headers && headers.get("Retry-After")) || 0;
    if (reply && reply.ok === false) {
      const message = reply.error || "The request was refused.";
      throw new ApiError(status === 403 && reply.rbacDenied ? describeDenied(message) : message, {status, reply, retryAfter});
    }
    const readable = reply !== null && typeof reply === "object";
    if (!ok) throw new ApiError("The program answered with an error (HTTP " + status + ").", {status, retryAfter, reply: readable ? reply : null});
    if (!readable) throw new ApiError("The program sent a reply that could not be read.", {status});
    return reply;
  }

  // options: {signIn: false} leaves a 401 as it is (the sign-in itself, error reports, polls);
  // {token: false} sends no token; {waitMs} sets how long to wait for the answer (0: no limit).
  async function request(method, path, body, options = {}) {
    const wait = options.waitMs === undefined ? waitMs : options.waitMs;
    for (;;) {
      const [url, init] = prepare(method, path, body, options.token !== false);
      const answer = await exchange(url, init, wait);
      const reply = answer.reply;
      if (answer.status === 401 && options.signIn !== false && reply && reply.rbacRequired && await signIn(reply.error)) continue;
      return check(answer);
    }
  }

  return {
    request,
    post: (path, body, options) => request("POST", path, body, options),
    get: (path, options) => request("GET", path, undefined, options),

    // A file the program sends as {"fileName", "dataBase64"}: read (GET, or POST when a body is
    // given), handed to the browser, and its reply returned.
    async download(path, {body, type, ...options} = {}) {
      const reply = body === undefined ? await request("GET", path, undefined, options) : await request("POST", path, body, options);
      if (typeof reply.dataBase64 !== "string") throw new ApiError("The program sent no file.");
      const bytes = Uint8Array.from(atob(reply.dataBase64), (c) => c.charCodeAt(0));
      save(bytes, reply.fileName, type || "application/octet-stream");
      return reply;
    },
  };
}
