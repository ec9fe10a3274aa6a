// Moving between screens, all of it from the registry: the menu is built from the screens'
// declarations, the address (#receipts) names the screen shown, a screen the account may not open
// shows why instead (the "denied" section of index.html), and each screen's markup, setup and
// drawing are put in place once at start.
import {$, $$, el, icon} from "../lib/dom.js";
import {refusalText, screenAllowed, shownInMenu} from "../lib/access.js";
import {MENU_GROUPS, allScreens, findScreen, menuScreens} from "./registry.js";
import {who} from "./session.js";
import {store} from "./state.js";

const HOME = "dashboard";
const shownHooks = [];

// fn() runs whenever a screen has been shown (a preview laid out in a hidden screen fits itself).
export function afterScreenShown(fn) { shownHooks.push(fn); }

function menuEntry(screen) {
  const {icon: iconName, word, badge} = screen.menu;
  return el("a", {href: "#" + screen.id, dataset: {nav: screen.id}}, icon(iconName),
    el("span", {dataset: word ? {word} : null}, screen.title),
    badge ? el("span", {class: "nav-count" + (badge.alert ? " nav-alert" : ""), id: badge.id, hidden: true}) : null);
}

function menu() {
  const entries = [];
  for (const group of MENU_GROUPS) {
    const members = menuScreens().filter((s) => s.menu.group === group.id);
    if (members.length && group.title) entries.push(el("div", {class: "nav-group", "aria-hidden": "true"}, group.title));
    entries.push(...members.map(menuEntry));
  }
  return entries;
}

// Puts every screen's markup into the page, before the denied section, and its entry into the menu.
export function placeScreens() {
  const denied = $("section[data-screen=denied]");
  for (const screen of allScreens()) {
    if (screen.markup) denied.insertAdjacentHTML("beforebegin", screen.markup);
  }
  $("nav.sidenav").replaceChildren(...menu());
}

// Sets every screen up, draws it whenever the slices it draws change, and follows the address.
export function startScreens() {
  for (const screen of allScreens()) {
    if (screen.setup) screen.setup();
    if (screen.render) store.subscribe(screen.draws, screen.render);
  }
  store.subscribe(["staff"], () => {
    applyMenuAccess();
    showScreen(false);
  });
  window.addEventListener("hashchange", () => {
    showScreen(true);
    window.scrollTo(0, 0);
    $("#main").focus({preventScroll: true});
  });
  // The skip link moves the focus to the screen shown, not to another screen's address.
  $(".skip-link").addEventListener("click", (event) => {
    event.preventDefault();
    $("#main").focus();
  });
}

// Draws a screen again from what the store holds, for a form that was just saved: what it shows
// is then what the program keeps, even where the store found nothing changed (a value typed as
// "1,000" and kept as 1000).
export function redrawScreen(id) {
  const screen = findScreen(id);
  const values = {};
  for (const key of screen.draws) values[key] = store.get(key);
  screen.render(values);
}

// The menu follows the account: a signed-in account sees the screens its role may open.
function applyMenuAccess() {
  const now = who();
  for (const link of $$("[data-nav]")) {
    const screen = findScreen(link.dataset.nav);
    link.hidden = !shownInMenu(screen.needs, now);
  }
}

function currentScreenId() {
  const screen = findScreen(location.hash.replace(/^#/, ""));
  return screen ? screen.id : HOME;
}

export function screenShown(id) {
  const section = $(`section[data-screen="${id}"]`);
  return Boolean(section && !section.hidden);
}

// refresh: false when only who may see it changed (the screen's data is not loaded again).
export function showScreen(refresh = true) {
  const screen = findScreen(currentScreenId());
  // The program refuses what the role may not do; the page says so before anything is typed.
  const allowed = screenAllowed(screen.needs, who());
  if (!allowed) $("#denied-text").textContent = refusalText(screen.name, who());
  for (const section of $$(".screen")) section.hidden = section.dataset.screen !== (allowed ? screen.id : "denied");
  if (allowed && refresh && screen.opened) {
    Promise.resolve().then(screen.opened)
      .catch((e) => console.warn("The " + screen.id + " screen could not be refreshed:", e.message));
  }
  for (const link of $$("[data-nav]")) {
    if (link.dataset.nav === screen.id) link.setAttribute("aria-current", "page");
    else link.removeAttribute("aria-current");
  }
  const active = $("[data-nav=" + screen.id + "]");
  if (active && active.scrollIntoView) active.scrollIntoView({block: "nearest", inline: "nearest"});
  for (const fn of shownHooks) fn();
}
