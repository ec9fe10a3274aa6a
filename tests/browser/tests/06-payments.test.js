// The business screens in the browser against the real program: the customer book (add, find,
// edit, delete), then a payment taken by M-Pesa prompt through a payment provider played on
// 127.0.0.1, watched live until it is paid, recorded as a gift in one step, and refused when
// the same reference is recorded a second time. Runs after the treasurer's day.
import {after, before, test} from "node:test";
import assert from "node:assert/strict";
import http from "node:http";
import {DESKTOP, PHONE, baseUrl, launch, openPage, screenshot} from "../lib/browser.js";

// ---- The payment provider, played here: the program reaches it through ORVELA_TEST_PROVIDER_BASE.

const provider = {charges: [], verifies: [], verdict: {status: "ongoing"}};

function startProvider() {
  const port = Number(process.env.ORVELA_FAKE_PROVIDER_PORT);
  if (!port) throw new Error("ORVELA_FAKE_PROVIDER_PORT is not set: run the tests through tests/browser/run.sh");
  const server = http.createServer((req, res) => {
    let body = "";
    req.on("data", (chunk) => { body += chunk; });
    req.on("end", () => {
      const reply = (status, value) => {
        res.writeHead(status, {"Content-Type": "application/json"});
        res.end(JSON.stringify(value));
      };
      if (req.method === "POST" && req.url === "/paystack/charge") {
        provider.charges.push({body: JSON.parse(body), authorization: req.headers.authorization});
        return reply(200, {status: true, data: {status: "send_otp"}});
      }
      const verify = req.url.match(/^\/paystack\/transaction\/verify\/(.+)$/);
      if (req.method === "GET" && verify) {
        provider.verifies.push(decodeURIComponent(verify[1]));
        return reply(200, {status: true, data: provider.verdict});
      }
      return reply(404, {status: false, message: "not here"});
    });
  });
  return new Promise((resolve, reject) => {
    server.once("error", reject);
    server.listen(port, "127.0.0.1", () => resolve(server));
  });
}

// ---- The page

let session;
let page;
let fake;

async function go(screen) {
  await page.click(`nav [data-nav="${screen}"]`);
  await page.locator(`section[data-screen="${screen}"]`).waitFor({state: "visible"});
}

async function okText(formId) {
  const ok = page.locator(`#${formId} .form-ok`).filter({hasText: /\S/});
  await ok.waitFor();
  return (await ok.textContent()).trim();
}

async function payState(state) {
  await page.locator(`#payment-status[data-state="${state}"]`).waitFor();
  return (await page.locator("#payment-status").textContent()).replace(/\s+/g, " ").trim();
}

async function postJson(path, body) {
  const response = await fetch(baseUrl() + path, {method: "POST", headers: {"Content-Type": "application/json"},
    body: JSON.stringify(body)});
  return response.json();
}

before(async () => {
  fake = await startProvider();
  const saved = await postJson("/api/zendri/integrations", {paystackSecretKey: "sk_test_browser", paystackCurrency: "KES"});
  assert.equal(saved.ok, true, JSON.stringify(saved));
  session = await launch();
  page = await openPage(session.browser, DESKTOP);
  page.on("dialog", (dialog) => dialog.accept());
  await page.goto(baseUrl() + "/");
  await page.locator("#kpi-grid .kpi").first().waitFor();
});

after(async () => {
  if (session) await session.close();
  if (fake) await new Promise((resolve) => fake.close(resolve));
});

test("the organisation profile is saved, and the customer book saves, finds, edits and deletes customers", async () => {
  await go("business");
  const profile = page.locator("#form-business-profile");
  await profile.getByLabel("Registered name").fill("St. Monica Parish Trust");
  await profile.getByLabel("KRA PIN").fill("  p051234567q ");
  await profile.getByRole("button", {name: "Save profile"}).click();
  assert.equal(await okText("form-business-profile"), "Business details & Tax PIN saved.");
  assert.equal(await profile.getByLabel("KRA PIN").inputValue(), "p051234567q");
  const info = await (await fetch(baseUrl() + "/api/zendri/info")).json();
  assert.equal(info.businessProfile.businessName, "St. Monica Parish Trust");

  const f = page.locator("#form-customer");
  for (const [label, value] of [["Name", "Grace Achieng"], ["Phone", "0733 444 555"], ["KRA PIN", "a001234567x"],
    ["Card or tag number", "04a2ff19"]]) await f.getByLabel(label, {exact: true}).fill(value);
  await f.getByRole("button", {name: "Save customer"}).click();
  assert.equal(await okText("form-customer"), "Customer saved for instant recall!");
  await f.getByLabel("Name", {exact: true}).fill("Daniel Mutua");
  await f.getByLabel("Phone", {exact: true}).fill("0722 000 111");
  await f.getByRole("button", {name: "Save customer"}).click();
  await page.locator("#customers-table tbody tr").nth(1).waitFor();

  const table = page.locator("#customers-table");
  await page.getByLabel("Search customers").fill("04A2");
  assert.deepEqual(await table.locator("tbody tr strong").allTextContents(), ["Grace Achieng"]);
  assert.match(await table.locator("tbody tr").first().textContent(), /A001234567X/);
  await page.getByLabel("Search customers").fill("0722000");
  assert.deepEqual(await table.locator("tbody tr strong").allTextContents(), ["Daniel Mutua"]);

  await table.getByRole("button", {name: "Edit Daniel Mutua"}).click();
  await f.getByLabel("Name", {exact: true}).fill("Daniel K. Mutua");
  await f.getByRole("button", {name: "Save customer"}).click();
  await page.getByLabel("Search customers").fill("");
  await table.locator("tbody tr strong").filter({hasText: "Daniel K. Mutua"}).waitFor();
  await table.getByRole("button", {name: "Delete Daniel K. Mutua"}).click();
  await table.locator("tbody tr strong").filter({hasText: "Mutua"}).waitFor({state: "detached"});
  assert.deepEqual(await table.locator("tbody tr strong").allTextContents(), ["Grace Achieng"]);

  const stored = await (await fetch(baseUrl() + "/api/zendri/customers")).json();
  assert.deepEqual(stored.customers.map((c) => [c.name, c.kraPin, c.nfcTag]), [["Grace Achieng", "A001234567X", "04A2FF19"]]);
  assert.deepEqual(page.consoleErrors, []);
});

test("a prompt payment is watched until paid, recorded as a gift, and its reference refused a second time", async () => {
  await go("payments");
  // A short watch, so the time-out and the check after it happen quickly.
  await page.evaluate(() => { orvela.PAYMENT_WATCH.intervalMs = 50; orvela.PAYMENT_WATCH.maxChecks = 3; });
  const f = page.locator("#form-payment");
  await f.getByLabel("Customer from the book (optional)").fill("Grace Achieng · 0733 444 555 · 04A2FF19");
  assert.equal(await f.getByLabel("Giver's phone").inputValue(), "0733 444 555");
  assert.equal(await f.getByLabel("Giver's name").inputValue(), "Grace Achieng");
  await f.getByLabel("Amount (KES)").fill("1,000");
  await f.getByLabel("Record under").selectOption("offering");
  await f.getByRole("button", {name: "Send payment request"}).click();

  // The provider keeps saying "ongoing": the watch ends on its own and offers to check again.
  let status = await payState("timeout");
  assert.match(status, /Not confirmed yet/);
  assert.equal(provider.charges.length, 1);
  const charge = provider.charges[0];
  assert.equal(charge.authorization, "Bearer sk_test_browser");
  assert.equal(charge.body.amount, 100000);
  assert.deepEqual(charge.body.mobile_money, {phone: "+254733444555", provider: "mpesa"});
  const reference = charge.body.reference;
  assert.match(reference, /^MERCH_\d{14}_\d{3}$/);
  assert.equal(provider.verifies.length, 3);
  assert.ok(provider.verifies.every((r) => r === reference));

  provider.verdict = {status: "success", amount: 100000, gateway_response: "Approved"};
  await page.locator("#payment-actions").getByRole("button", {name: "Check again"}).click();
  status = await payState("paid");
  assert.match(status, /Paid: KES 1,000\.00/);
  assert.match(status, new RegExp(reference));
  await screenshot(page, "payments-paid");

  await page.getByRole("button", {name: "Record as gift"}).click();
  await page.locator('section[data-screen="give"]').waitFor({state: "visible"});
  const give = page.locator("#form-receipt");
  assert.equal(await page.locator("#paymentMode").inputValue(), "M-Pesa");
  assert.equal(await page.locator("#txRef").inputValue(), reference);
  assert.equal(await page.locator("#amt-offering").inputValue(), "1000.00");
  assert.equal(await page.locator("#visitorName").inputValue(), "Grace Achieng");
  await give.getByRole("button", {name: "Record gift and issue receipt"}).click();
  assert.match(await okText("form-receipt"), /Receipt RCT-\d{4}-\d{4} recorded: KES 1,000\.00\./);

  // The same payment once more: the ledger's duplicate guard refuses it.
  await go("payments");
  await page.getByRole("button", {name: "Record as gift"}).click();
  await page.locator('section[data-screen="give"]').waitFor({state: "visible"});
  await give.getByRole("button", {name: "Record gift and issue receipt"}).click();
  const error = give.locator(".form-error");
  await error.waitFor({state: "visible"});
  assert.match(await error.textContent(), new RegExp(`DUPLICATE BLOCKED: Code "${reference}" was already recorded on Receipt RCT-\\d{4}-\\d{4}!`));
  assert.deepEqual(page.consoleErrors, []);
  assert.deepEqual(page.outsideRequests, []);
});

test("a refused payment ends the watch, and the business screens fit a phone", async () => {
  await go("payments");
  provider.verdict = {status: "failed", amount: 50000, gateway_response: "Insufficient funds"};
  const f = page.locator("#form-payment");
  await f.getByLabel("Amount (KES)").fill("500");
  await f.getByRole("button", {name: "Send payment request"}).click();
  const status = await payState("failed");
  assert.match(status, /Payment failed/);
  assert.match(status, /Insufficient funds/);
  assert.equal(await page.locator("#payment-actions button").count(), 0);

  const phone = await openPage(session.browser, PHONE);
  for (const screen of ["business", "payments"]) {
    await phone.goto(baseUrl() + "/#" + screen);
    await phone.locator(`section[data-screen="${screen}"]`).waitFor({state: "visible"});
    const width = await phone.evaluate(() => document.documentElement.scrollWidth);
    assert.ok(width <= PHONE.width, `${screen} is ${width}px wide on a phone`);
    await screenshot(phone, "phone-" + screen);
  }
  await phone.context().close();
});
