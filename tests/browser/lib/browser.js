// Starts Debian's Chromium headless through playwright-core (no browser download) and
// gives the tests a page at a chosen window size, plus screenshots for a person to look at.
import fs from "node:fs";
import path from "node:path";
import {chromium} from "playwright-core";

export const DESKTOP = {width: 1320, height: 820};
export const PHONE = {width: 390, height: 844};

export const baseUrl = () => {
  const url = process.env.ORVELA_URL;
  if (!url) throw new Error("ORVELA_URL is not set: run the tests through tests/browser/run.sh");
  return url.replace(/\/$/, "");
};

const screenshotDir = path.resolve(path.dirname(new URL(import.meta.url).pathname), "..", "screenshots");

// Playwright gives every launch a fresh temporary profile of its own (it refuses a
// --user-data-dir argument), so no earlier run's cache or storage can leak in.
export async function launch() {
  const browser = await chromium.launch({
    executablePath: process.env.CHROMIUM || "/usr/bin/chromium",
    headless: true,
    args: ["--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
      "--disable-background-networking", "--disable-component-update", "--disable-sync"],
  });
  return {browser, close: () => browser.close()};
}

// A page that fails the test on any request leaving the office computer, and that keeps
// the browser's console errors so a test can assert there were none.  origin: the program the
// page talks to, when it is not the shared one.
export async function openPage(browser, viewport, origin = baseUrl()) {
  const context = await browser.newContext({viewport, deviceScaleFactor: 1});
  const page = await context.newPage();
  page.consoleErrors = [];
  page.outsideRequests = [];
  page.on("console", (msg) => { if (msg.type() === "error") page.consoleErrors.push(msg.text()); });
  page.on("pageerror", (err) => page.consoleErrors.push(String(err)));
  page.on("request", (req) => {
    const url = req.url();
    if (!url.startsWith(origin) && !url.startsWith("data:") && !url.startsWith("about:") && !url.startsWith("blob:")) page.outsideRequests.push(url);
  });
  return page;
}

export async function screenshot(page, name) {
  fs.mkdirSync(screenshotDir, {recursive: true});
  // Sticky bars would otherwise be painted wherever the page was last scrolled to.
  await page.evaluate(() => window.scrollTo(0, 0));
  await page.waitForTimeout(150);
  await page.screenshot({path: path.join(screenshotDir, name + ".png"), fullPage: true});
  // A long phone page shrinks to nothing when viewed whole; keep the first screenful too.
  if (page.viewportSize().width < 600) await page.screenshot({path: path.join(screenshotDir, name + "-top.png")});
}

// The console errors of a page, less the browser's own line for each refusal the program gave
// on purpose (a wrong PIN, a role's limit, a missing setting); those are shown in the page.
export function pageErrors(page) {
  return page.consoleErrors.filter((text) => !/^Failed to load resource: the server responded with a status of (401|403|422|429)\b/.test(text));
}
