// Updates and support against a fresh copy of the program and a fake maker's service on
// 127.0.0.1: an offered version is found, downloaded and checked in the background and offered
// as "restart to update" with its release notes; restarting closes the program and puts the new
// file in place (the fake's new program is a script that only exits); a support ticket is sent, or
// kept on this computer while the service refuses it; errors in the page are reported, a few at most.
import {after, before, test} from "node:test";
import assert from "node:assert/strict";
import crypto from "node:crypto";
import fs from "node:fs";
import path from "node:path";
import {DESKTOP, launch, openPage, screenshot} from "../lib/browser.js";
import {fakePort, startFakes} from "../lib/fakes.js";
import {startProgram} from "../lib/program.js";
import {go as openScreen, okText as formOk} from "../lib/screens.js";

const NEW_PROGRAM = "#!/bin/sh\nexit 0\n";

let session;
let fakes;
let program;
let page;

before(async () => {
  fakes = await startFakes();
  program = await startProgram();
  session = await launch();
  page = await openPage(session.browser, DESKTOP, program.url);
  await page.goto(program.url + "/#updates");
  await page.locator("section[data-screen=updates]").waitFor({state: "visible"});
});

after(async () => {
  if (session) await session.close();
  if (program) await program.stop();
  if (fakes) await fakes.close();
});

const go = (screen) => openScreen(page, screen);

async function reportsSeen() {
  return fakes.seen.filter((r) => r.url === "/api/suite/error-report").map((r) => JSON.parse(r.body));
}

test("a newer version is found, checked and offered with its notes", async () => {
  fakes.files["/files/orvela-vinto-1.3.0.bin"] = NEW_PROGRAM;
  fakes.manifest = {
    latest_version: "1.3.0",
    release_notes: "Pledge reminders by SMS.",
    binary_update_url: "http://127.0.0.1:" + fakePort() + "/files/orvela-vinto-1.3.0.bin",
    binary_sha256: crypto.createHash("sha256").update(NEW_PROGRAM).digest("hex"),
  };
  await go("updates");
  await page.click("#btn-update-check");
  await page.locator("#update-message").filter({hasText: "for latest updates in background"}).waitFor();
  const restart = page.locator("#btn-update-restart");
  await restart.waitFor({state: "visible", timeout: 30000});
  assert.equal((await page.locator("#update-status").textContent()).trim(), "Ready: restart to update");
  assert.match(await page.locator("#update-notes").textContent(), /What is new in 1\.3\.0\s*Pledge reminders by SMS\./);
  const downloaded = path.join(program.dir, "updates", "orvela-vinto_1.3.0_linux64.bin");
  assert.equal(fs.readFileSync(downloaded, "utf8"), NEW_PROGRAM);
  await screenshot(page, "updates-desktop-01-ready");
});

test("a ticket is sent, and kept on this computer while the service refuses it", async () => {
  const f = page.locator("#form-support");
  await f.getByLabel("Your name").fill("Grace Achieng");
  await f.getByLabel("WhatsApp phone").fill("0722 000 111");
  await f.getByLabel("Subject").fill("Receipt numbering");
  await f.getByLabel("How can we help?").fill("Receipts skipped a number after the power cut.");
  await f.locator("button[type=submit]").click();
  const sent = await formOk(page, "form-support");
  assert.match(sent, /^Sent to the support team \(reference TCK-\d+\)\.$/);
  const delivered = fakes.seen.filter((r) => r.url === "/api/suite/support-ticket").map((r) => JSON.parse(r.body));
  assert.equal(delivered.length, 1);
  assert.equal(delivered[0].name, "Grace Achieng");
  assert.equal(delivered[0].subject, "Receipt numbering");

  fakes.ticketsRefused = true;
  await f.getByLabel("How can we help?").fill("The printer prints blank receipts.");
  await f.locator("button[type=submit]").click();
  await page.locator("#form-support .form-ok").filter({hasText: "Saved on this computer"}).waitFor();
  const rows = page.locator("#ticket-list tbody tr");
  await rows.nth(1).waitFor();
  assert.match(await rows.nth(0).textContent(), /Waiting to be sent/);
  assert.match(await rows.nth(1).textContent(), /Receipt numbering.*Delivered/);
  await screenshot(page, "updates-desktop-02-tickets");
});

test("errors in the page are reported, at most three per page load", async () => {
  const before = (await reportsSeen()).length;
  await page.evaluate(() => {
    for (let i = 1; i <= 5; i++) setTimeout(() => { throw new Error("drawing failed " + i); }, 0);
  });
  for (let i = 0; i < 100 && (await reportsSeen()).length < before + 3; i++) await page.waitForTimeout(50);
  await page.waitForTimeout(500);
  const reports = (await reportsSeen()).slice(before);
  // The first three errors are reported; they may reach the service in any order.
  assert.deepEqual(reports.map((r) => r.error_message.replace(/^.*(drawing failed \d).*$/, "$1")).sort(),
    ["drawing failed 1", "drawing failed 2", "drawing failed 3"]);
  assert.ok(reports.every((r) => r.section === "updates"));
});

test("restart to update closes the program and puts the new file in place", async () => {
  await page.click("#btn-update-restart");
  await page.locator("#update-message").filter({hasText: "closing to install the update"}).waitFor();
  const programFile = path.join(program.dir, "orvela-vinto");
  // Between its two moves the script leaves no file at the program's path for a moment.
  const readProgram = () => { try { return fs.readFileSync(programFile, "utf8"); } catch (e) { return ""; } };
  let installed = false;
  for (let i = 0; i < 300 && !installed; i++) {
    installed = fs.existsSync(programFile + ".bak") && readProgram() === NEW_PROGRAM;
    if (!installed) await new Promise((r) => setTimeout(r, 100));
  }
  assert.ok(installed, "the new program file replaced the old one, which was kept as .bak");
});
