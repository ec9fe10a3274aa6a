import {baseUrl, openPage} from "./browser.js";

// What every treasurer walk-through does on the page: move between screens, find a form, read
// the message it shows, choose a member in a picker and read a document's text.  The page is
// passed as a getter, since the tests open it in their `before` step.
export function screenHelpers(currentPage) {
  const page = () => currentPage();
  const form = (id) => page().locator("#" + id);
  return {
    form,
    async go(screen) {
      await page().click(`nav [data-nav="${screen}"]`);
      await page().locator(`section[data-screen="${screen}"]`).waitFor({state: "visible"});
    },
    async okText(formId) {
      const ok = form(formId).locator(".form-ok");
      await ok.filter({hasText: /\S/}).waitFor();
      return (await ok.textContent()).trim();
    },
    async errorText(formId) {
      const error = form(formId).locator(".form-error");
      await error.waitFor({state: "visible"});
      return (await error.textContent()).trim();
    },
    async pickMember(pickerId, typed, name) {
      const input = page().locator(`#${pickerId} input[role="combobox"]`);
      await input.fill(typed);
      await page().locator(`#${pickerId} [role="option"]`).filter({hasText: name}).first().click();
      await page().locator(`#${pickerId} .picker-chosen`).filter({hasText: name}).waitFor();
    },
    async frameText(selector) {
      const body = page().frameLocator(selector).locator("body");
      await body.locator(".jr-paper").first().waitFor();
      return (await body.textContent()).replace(/\s+/g, " ");
    },
  };
}

// A page on the dashboard, once its figures are drawn.
export async function openDashboard(browser, viewport) {
  const page = await openPage(browser, viewport);
  await page.goto(baseUrl() + "/");
  await page.locator("#kpi-grid .kpi").first().waitFor();
  return page;
}
