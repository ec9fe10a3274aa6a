// A treasurer's first day, in the browser against the real program: set up the church with
// a preset, register people, record gifts, meet the duplicate-code guard, import an M-Pesa
// statement and match what is left, record a service and a welfare payout, find the SMS queue
// waiting for a channel and preview every report.  Each step checks what the treasurer sees on the screen.
// The steps share one fresh program folder, so they run in order.
import {after, before, test} from "node:test";
import assert from "node:assert/strict";
import {DESKTOP, launch, screenshot} from "../lib/browser.js";
import {openDashboard, screenHelpers} from "../lib/screens.js";

let session;
let page;

// A 1 x 1 PNG for the logo upload.
const LOGO_PNG = Buffer.from(
  "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==", "base64");

const STATEMENT = [
  "TxRef,CompletionTime,Phone,SenderLabel,AccountRef,AmountKES",
  "RKT1AAA111,2026-12-14 09:10,0712345678,JANE WANJIRU,TITHE,750",
  "RKT2BBB222,2026-12-14 09:30,0799000111,PETER OTIENO,BUILDING,1200",
  "",
].join("\r\n");

const RECEIPT_NO = /RCT-\d{4}-\d{4}/;

const {go, form, okText, errorText, pickMember, frameText} = screenHelpers(() => page);

before(async () => {
  session = await launch();
  page = await openDashboard(session.browser, DESKTOP);
});

after(async () => {
  if (session) await session.close();
});

test("a fresh program opens on the dashboard with empty figures and the shield badge", async () => {
  const kpis = (await page.locator("#kpi-grid").textContent()).replace(/\s+/g, " ");
  assert.match(kpis, /Total received\s*KES 0\.00/);
  assert.match(await page.locator("#goal-stage").textContent(), /Getting Started/);
  const unlocked = await page.locator("#badges .badge.unlocked .badge-title").allTextContents();
  assert.deepEqual(unlocked, ["Duplicate Protection On"]);
  assert.equal(await page.locator("#badges .badge").count(), 5);
  const iconFontLoaded = await page.evaluate(async () => {
    await document.fonts.ready;
    return document.fonts.check("16px FontAwesome");
  });
  assert.ok(iconFontLoaded, "the icon font comes from the program itself");
  await screenshot(page, "desktop-01-dashboard-empty");
});

test("settings: a denomination preset is previewed, not saved, until Save settings", async () => {
  await go("settings");
  const s = form("form-settings");
  await s.getByLabel("Church or parish name").fill("St. Monica Parish, Kitui");
  await s.getByLabel("Motto").fill("Faith, Hope & Love");
  await s.getByLabel("Postal address").fill("P.O. Box 12-90200, Kitui");
  await s.getByLabel("Phone and e-mail").fill("0712 000 111 | office@stmonica.or.ke");
  await page.setInputFiles("#s-logoFile", {name: "logo.png", mimeType: "image/png", buffer: LOGO_PNG});
  await page.locator("#logo-preview img").waitFor();
  await s.getByLabel("Brand colour code").fill("#7c2d12");
  await s.getByLabel("Denomination preset").selectOption("catholic");
  await page.click("#btn-preset");

  const note = page.locator("#preset-note");
  await note.waitFor({state: "visible"});
  assert.match(await note.textContent(), /not saved yet/);
  assert.match(await note.textContent(), /Zaka \(Tithe\)/);
  assert.equal(await s.getByLabel("Word for one group").inputValue(), "Jumuiya");
  assert.equal(await s.getByLabel("Fund 1 (tithe)").inputValue(), "Zaka (Tithe)");
  assert.equal(await s.getByLabel("Prepares and signs receipts").inputValue(), "Parish Treasurer");
  // Nothing is stored yet: the header still shows the church's stored name.
  assert.equal((await page.locator(".topbar .brand-name").textContent()).trim(), "Our Church / Parish");
  await screenshot(page, "desktop-02-settings-preset-preview");

  await page.click("#form-settings button[type=submit]");
  assert.match(await okText("form-settings"), /Settings saved/);
  await page.locator(".topbar .brand-name").filter({hasText: "St. Monica Parish, Kitui"}).waitFor();
  assert.equal((await page.locator("nav [data-nav=project]").textContent()).trim(), "Parish Development");
  assert.match(await page.locator("#h-people").textContent(), /Members & Jumuiyas/);
  assert.equal((await page.locator("label[for=amt-tithe]").textContent()).trim(), "Zaka (Tithe)");
});

test("settings: a blank church name is refused next to the form, and the typing stays", async () => {
  const s = form("form-settings");
  await s.getByLabel("Church or parish name").fill("   ");
  await s.getByLabel("Motto").fill("A motto typed but not saved");
  await page.click("#form-settings button[type=submit]");
  assert.match(await errorText("form-settings"), /Please enter the Church or Parish name\./);
  assert.equal(await s.getByLabel("Motto").inputValue(), "A motto typed but not saved");
  await screenshot(page, "desktop-03-settings-error");
  await page.click("#btn-settings-undo");
  assert.equal(await s.getByLabel("Church or parish name").inputValue(), "St. Monica Parish, Kitui");
  assert.equal(await s.getByLabel("Motto").inputValue(), "Faith, Hope & Love");
});

test("members: a Jumuiya and a member are registered and listed", async () => {
  await go("people");
  const g = form("form-group");
  await g.getByLabel("Jumuiya name").fill("St. Peter");
  await g.getByLabel("Leader").fill("Mary Mutua");
  await g.locator("button[type=submit]").click();
  assert.match(await okText("form-group"), /St\. Peter added/);
  await page.locator("#groups-table").getByText("St. Peter").waitFor();

  const m = form("form-member");
  await m.getByLabel("Full name", {exact: true}).fill("Jane Wanjiru");
  await m.getByLabel("Phone").fill("0712 345 678");
  await m.getByLabel("Jumuiya").selectOption({label: "St. Peter"});
  await m.locator("button[type=submit]").click();
  assert.equal(await okText("form-member"), "Jane Wanjiru is registered as member MBR-0001.");
  const row = page.locator("#members-table tr").filter({hasText: "Jane Wanjiru"});
  await row.waitFor();
  const rowText = await row.textContent();
  assert.match(rowText, /MBR-0001/);
  assert.match(rowText, /\+254712345678/);
  assert.match(rowText, /St\. Peter/);

  await m.getByLabel("Full name", {exact: true}).fill("Tom Short");
  await m.getByLabel("Phone").fill("12345");
  await m.locator("button[type=submit]").click();
  assert.match(await errorText("form-member"), /Please enter a valid phone number/);
  assert.equal(await m.getByLabel("Full name", {exact: true}).inputValue(), "Tom Short");
  await m.getByLabel("Full name", {exact: true}).fill("");
  await m.getByLabel("Phone").fill("");
});

test("project: the goal is set and a pledge recorded", async () => {
  await go("project");
  const c = form("form-campaign");
  await c.getByLabel("Title").fill("Church Roof Harambee");
  await c.getByLabel("Target amount (KES)").fill("100000");
  await c.locator("button[type=submit]").click();
  assert.match(await okText("form-campaign"), /Goal saved/);

  await pickMember("picker-pledge", "Jane", "Jane Wanjiru");
  await form("form-pledge").getByLabel("Pledged amount (KES)").fill("10000");
  await form("form-pledge").locator("button[type=submit]").click();
  assert.match(await okText("form-pledge"), /Pledge saved for Jane Wanjiru/);
  const row = page.locator("#pledges-table tr").filter({hasText: "Jane Wanjiru"});
  await row.waitFor();
  assert.match(await row.textContent(), /10,000\.00/);
});

test("a cash gift for a member is receipted, in the church's fund words, on A4 and 80 mm", async () => {
  await go("give");
  await pickMember("picker-give", "wanj", "Jane Wanjiru");
  const f = form("form-receipt");
  await f.getByLabel("Paid by").selectOption("Cash Envelope");
  await f.getByLabel("Zaka (Tithe)").fill("1,000");
  await f.getByLabel("Sadaka (Sunday Offering)").fill("500");
  await f.getByLabel("Parish Development / Harambee").fill("2000");
  await f.getByLabel("Service or note (optional)").fill("Sunday 1st Mass");
  await f.locator("button[type=submit]").click();

  const ok = await okText("form-receipt");
  assert.match(ok, /^Receipt RCT-\d{4}-0001 recorded: KES 3,500\.00\.$/);
  const receiptNo = ok.match(RECEIPT_NO)[0];
  const a4 = await frameText("#give-doc iframe.paper-frame");
  assert.ok(a4.includes(receiptNo));
  assert.ok(a4.includes("Jane Wanjiru"));
  assert.ok(a4.includes("Zaka (Tithe)"));
  assert.ok(a4.includes("KES 3,500.00"));
  assert.ok(a4.includes("Parish Treasurer"));
  await screenshot(page, "desktop-04-give-cash-receipt");

  await page.locator("#give-doc").getByRole("tab", {name: "80 mm thermal"}).click();
  const thermal = await page.locator("#give-doc pre.thermal").textContent();
  assert.ok(thermal.includes("ST. MONICA PARISH, KITUI"));
  assert.ok(thermal.includes("TOTAL RECEIVED (KES)"));
  assert.ok(thermal.includes("3,500.00"));
  const widest = Math.max(...thermal.split(/\r?\n/).map((line) => line.length));
  assert.ok(widest <= 42, "thermal lines fit 42 columns, widest " + widest);
  await screenshot(page, "desktop-05-give-thermal");

  // Printing goes through a page of its own: 80 mm paper in monospace, the text unchanged.
  await page.locator("#give-doc").getByRole("button", {name: "Print 80 mm"}).click();
  const slip = page.frameLocator("iframe.print-frame").last();
  await slip.locator("pre").waitFor({state: "attached"});
  assert.equal(await slip.locator("pre").textContent(), thermal.replace(/\r\n/g, "\n").replace(/\r/g, "\n"));
  assert.match(await slip.locator("style").textContent(), /@page\{size:80mm auto/);
  const fits = await slip.locator("pre").evaluate((pre) => ({
    family: getComputedStyle(pre).fontFamily, scroll: pre.scrollWidth, width: pre.clientWidth}));
  assert.match(fits.family, /Mono|monospace/);
  assert.ok(fits.scroll <= fits.width, `42 columns fit the 72 mm print width (${fits.scroll} > ${fits.width})`);
  await page.locator("#give-doc").getByRole("button", {name: "Print A4"}).click();
  const sheet = page.frameLocator("iframe.print-frame").last();
  await sheet.locator(".jr-paper").waitFor({state: "attached"});
  assert.match(await sheet.locator("style").textContent(), /@page\{size:A4;margin:14mm\}/);
  assert.ok((await sheet.locator("body").textContent()).includes(receiptNo));
  await page.locator("#give-doc").getByRole("tab", {name: "A4 receipt"}).click();
});

test("an M-Pesa gift from a visitor is receipted with its code in capitals", async () => {
  const f = form("form-receipt");
  await f.getByLabel("A visitor").check();
  await f.getByLabel("Visitor's name").fill("John Kamau");
  await f.getByLabel("Paid by").selectOption("M-Pesa");
  await f.getByLabel("M-Pesa confirmation code").fill("qab1c2d3e4");
  await f.getByLabel("Sadaka (Sunday Offering)").fill("200");
  await f.locator("button[type=submit]").click();
  const ok = await okText("form-receipt");
  assert.match(ok, /^Receipt RCT-\d{4}-0002 recorded: KES 200\.00\.$/);
  const a4 = await frameText("#give-doc iframe.paper-frame");
  assert.ok(a4.includes("QAB1C2D3E4"));
  assert.ok(a4.includes("John Kamau"));
});

test("reusing an M-Pesa code is refused next to the receipt form, keeping what was typed", async () => {
  const f = form("form-receipt");
  await f.getByLabel("Visitor's name").fill("John Kamau");
  await f.getByLabel("M-Pesa confirmation code").fill("QAB1C2D3E4");
  await f.getByLabel("Sadaka (Sunday Offering)").fill("300");
  await f.locator("button[type=submit]").click();
  const error = await errorText("form-receipt");
  assert.match(error, /^DUPLICATE BLOCKED: Code "QAB1C2D3E4" was already recorded on Receipt RCT-\d{4}-0002!$/);
  assert.equal(await f.getByLabel("Visitor's name").inputValue(), "John Kamau");
  assert.equal(await f.getByLabel("M-Pesa confirmation code").inputValue(), "QAB1C2D3E4");
  assert.equal(await f.getByLabel("Sadaka (Sunday Offering)").inputValue(), "300");
  await screenshot(page, "desktop-06-give-duplicate-error");
  await f.getByLabel("M-Pesa confirmation code").fill("");
  await f.getByLabel("Sadaka (Sunday Offering)").fill("");
  await f.getByLabel("Visitor's name").fill("");
  await f.getByLabel("A registered member").check();
});

test("an M-Pesa statement file is imported and its unknown payment matched by hand", async () => {
  await go("mpesa");
  await page.setInputFiles("#csvFile", {name: "statement.csv", mimeType: "text/csv", buffer: Buffer.from(STATEMENT)});
  await page.waitForFunction(() => document.querySelector("#csvText").value.includes("RKT2BBB222"));
  assert.match(await okText("form-import"), /statement\.csv is loaded below/);
  await form("form-import").locator("button[type=submit]").click();
  assert.equal(await okText("form-import"),
    "Statement imported: 1 matched to members and receipted, 1 waiting to be matched, 0 already recorded before, 0 refused.");
  const waiting = page.locator("#suspense-table tr").filter({hasText: "RKT2BBB222"});
  await waiting.waitFor();
  assert.match(await waiting.textContent(), /PETER OTIENO/);
  assert.match(await waiting.textContent(), /1,200\.00/);
  assert.match(await waiting.textContent(), /Waiting/);
  assert.equal((await page.locator("#nav-suspense").textContent()).trim(), "1");
  await screenshot(page, "desktop-07-mpesa-suspense");

  await waiting.getByRole("button", {name: "Match payment RKT2BBB222"}).click();
  await pickMember("picker-resolve", "0712 345", "Jane Wanjiru");
  await form("form-resolve").getByLabel("Fund").selectOption({label: "Parish Development / Harambee"});
  await form("form-resolve").locator("button[type=submit]").click();
  assert.match(await okText("form-resolve"), /^Receipt RCT-\d{4}-0004 issued to Jane Wanjiru\./);
  await page.locator("#suspense-table tr").filter({hasText: "RKT2BBB222"}).filter({hasText: /Matched RCT-\d{4}-0004/}).waitFor();
  assert.equal(await page.locator("#nav-suspense").isHidden(), true);

  await form("form-import").locator("textarea").fill(STATEMENT);
  await form("form-import").locator("button[type=submit]").click();
  assert.equal(await okText("form-import"),
    "Statement imported: 0 matched to members and receipted, 0 waiting to be matched, 2 already recorded before, 0 refused.");
});

test("a service with a visitor and a welfare payout are recorded and listed", async () => {
  await go("services");
  const a = form("form-attendance");
  await a.getByLabel("Men", {exact: true}).fill("40");
  await a.getByLabel("Women").fill("55");
  await a.getByLabel("Youth").fill("20");
  await a.getByLabel("Children").fill("30");
  await a.getByLabel("Visitors", {exact: true}).fill("2");
  await a.getByLabel("First-time visitor").fill("Grace Atieno");
  await a.getByLabel("Visitor's phone").fill("0722 111 222");
  await a.getByLabel("Invited by").fill("Jane Wanjiru");
  await a.locator("button[type=submit]").click();
  assert.match(await okText("form-attendance"), /Attendance saved for Sunday Main Service/);
  const service = page.locator("#attendance-table tbody tr").first();
  await service.filter({hasText: "Grace Atieno"}).waitFor();
  assert.match(await service.textContent(), /147/);
  assert.match(await service.textContent(), /Open/);

  await a.getByLabel("Men", {exact: true}).fill("0");
  await a.locator("button[type=submit]").click();
  assert.match(await errorText("form-attendance"), /Please enter attendance counts greater than 0/);
  await a.getByLabel("Men", {exact: true}).fill("");

  const w = form("form-welfare");
  await w.getByLabel("Beneficiary's full name").fill("Mama Esther Mwende");
  await w.getByLabel("Category").fill("Medical");
  await w.getByLabel("Amount (KES)").fill("five thousand");
  await w.getByLabel("Approved by").fill("Parish Priest");
  await w.locator("button[type=submit]").click();
  assert.equal(await errorText("form-welfare"), "Amount (KES): please type a number, for example 1500 or 1,500.50.");
  assert.equal(await w.getByLabel("Beneficiary's full name").inputValue(), "Mama Esther Mwende");
  await w.getByLabel("Amount (KES)").fill("5000");
  await w.locator("button[type=submit]").click();
  assert.match(await okText("form-welfare"), /Payout to Mama Esther Mwende saved/);
  const payout = page.locator("#welfare-table tr").filter({hasText: "Mama Esther Mwende"});
  await payout.waitFor();
  assert.match(await payout.textContent(), /5,000\.00/);
  assert.match(await payout.textContent(), /Medical/);
  await screenshot(page, "desktop-08-services");
});

test("the dashboard shows the ledger's figures, goal stage, badges and giving by Jumuiya", async () => {
  await go("dashboard");
  const kpis = (await page.locator("#kpi-grid").textContent()).replace(/\s+/g, " ");
  // 3,500 cash + 200 visitor + 750 imported + 1,200 matched.
  assert.match(kpis, /Total received\s*KES 5,650\.00\s*4 official receipts/);
  assert.match(kpis, /Last service attendance\s*147/);
  assert.match(kpis, /Welfare paid out\s*KES 5,000\.00/);
  assert.match(kpis, /Visitor follow-ups open\s*1/);
  // The pledge was paid 2,000 by the cash gift and 1,200 by the matched payment.
  assert.match(await page.locator("#goal-figures").textContent(), /KES 3,200\.00 raised of KES 100,000\.00/);
  assert.match(await page.locator("#goal-title").textContent(), /Church Roof Harambee/);
  assert.match(await page.locator("#goal-stage").textContent(), /Getting Started/);
  const unlocked = await page.locator("#badges .badge.unlocked .badge-title").allTextContents();
  assert.deepEqual(unlocked, ["Duplicate Protection On", "All Payments Matched"]);
  const funds = (await page.locator("#chart-funds").textContent()).replace(/\s+/g, " ");
  assert.match(funds, /Zaka \(Tithe\)\s*KES 1,750\.00/);
  assert.match(funds, /Parish Development \/ Harambee\s*KES 3,200\.00/);
  const groups = (await page.locator("#chart-groups").textContent()).replace(/\s+/g, " ");
  assert.match(groups, /St\. Peter\s*KES 5,450\.00/);
  assert.match(await page.locator("#h-groups-chart").textContent(), /Giving by Jumuiya/);
  await screenshot(page, "desktop-09-dashboard");
});

test("any recent receipt can be shown again for reprinting", async () => {
  await go("receipts");
  const row = page.locator("#receipts-table tr").filter({hasText: /RCT-\d{4}-0001/});
  await row.getByRole("button", {name: /Show and reprint receipt/}).click();
  await page.locator("#receipt-view-title").filter({hasText: /Receipt RCT-\d{4}-0001/}).waitFor();
  const a4 = await frameText("#receipt-doc iframe.paper-frame");
  assert.match(a4, /RCT-\d{4}-0001/);
  assert.ok(a4.includes("Sunday 1st Mass"));
  await screenshot(page, "desktop-10-receipts");

  await form("form-find-receipt").getByLabel("Receipt number").fill("RCT-1999-9999");
  await form("form-find-receipt").locator("button[type=submit]").click();
  assert.equal(await errorText("form-find-receipt"), "Receipt not found.");
});

test("queued thank-you messages stay queued while no SMS channel is set up", async () => {
  await go("sms");
  assert.match(await page.locator("#sms-queued").textContent(), /3 messages queued/);
  assert.match(await page.locator("#sms-table").textContent(), /God bless you Jane Wanjiru/);
  await form("form-dispatch").locator("button[type=submit]").click();
  assert.match(await errorText("form-dispatch"), /No SMS channel is set up/);
  await page.reload();
  await page.locator("#sms-queued").filter({hasText: "3 messages queued"}).waitFor();
  assert.equal(await page.locator("#sms-table .tag-ok").count(), 0, "nothing is shown as sent");
  await screenshot(page, "desktop-11-sms");
});

test("every report is previewed, with the church's own words", async () => {
  await go("reports");
  assert.equal((await page.locator("#form-report .signers").textContent()).replace(/\s+/g, " ").trim(),
    "Signed off by Parish Treasurer (prepares), Finance Council Chair (verifies) and Parish Priest (approves).");
  const cases = [
    {kind: "summary", title: "FINANCIAL SUMMARY & LEADERSHIP SIGN-OFF REPORT", also: "Contributions by Jumuiya"},
    {kind: "register", title: "OFFICIAL RECEIPTS AUDIT REGISTER", also: "QAB1C2D3E4"},
    {kind: "pledges", title: "PARISH DEVELOPMENT PLEDGES & BALANCES STATEMENT", also: "Jane Wanjiru"},
    {kind: "member", title: "INDIVIDUAL MEMBER GIVING STATEMENT", also: "MBR-0001", member: true},
    {kind: "certificate", title: "ANNUAL MEMBER GIVING & TITHE CERTIFICATE", also: "Jane Wanjiru", member: true},
  ];
  for (const c of cases) {
    await form("form-report").getByLabel("Report", {exact: true}).selectOption(c.kind);
    if (c.member && !(await page.locator("#picker-report").evaluate((n) => n.classList.contains("picked")))) {
      await pickMember("picker-report", "MBR-0001", "Jane Wanjiru");
    }
    await form("form-report").getByRole("button", {name: "Preview"}).click();
    await page.frameLocator("#report-doc iframe.paper-frame").locator("body").filter({hasText: c.title}).waitFor();
    const text = await frameText("#report-doc iframe.paper-frame");
    assert.ok(text.includes(c.also), `${c.kind} shows ${c.also}`);
    assert.ok(text.includes("Parish Treasurer"), `${c.kind} carries the treasurer's title`);
    await screenshot(page, "desktop-12-report-" + c.kind);
  }
  await go("people");
  await page.getByRole("button", {name: "Giving statement of Jane Wanjiru"}).click();
  await page.locator('section[data-screen="reports"]').waitFor({state: "visible"});
  await page.frameLocator("#report-doc iframe.paper-frame").locator("body")
    .filter({hasText: "INDIVIDUAL MEMBER GIVING STATEMENT"}).filter({hasText: "Jane Wanjiru"}).waitFor();
  await form("form-report").getByLabel("Report", {exact: true}).selectOption("certificate");
  await form("form-report").getByRole("button", {name: "Export to the computer"}).click();
  const ok = await okText("form-report");
  assert.match(ok, /official_report_certificate\.html/);
  assert.match(ok, /church_giving_register\.csv/);
});

test("nothing was fetched from outside the office computer and the page logged no errors", async () => {
  assert.deepEqual(page.outsideRequests, []);
  assert.deepEqual(page.consoleErrors, []);
});
