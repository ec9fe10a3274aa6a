// The screen registry.  Every screen declares itself here, in its own module, once:
//
//   defineScreen({
//     id: "receipts",                   its address (#receipts) and its section's data-screen
//     title: "Receipts",                its menu entry
//     name: "Receipts",                 how a refusal names it (the title unless given)
//     menu: {group: "church", order: 40, icon: "file-text-o",
//            word: "projectTerm",       the church's own word for the label, when it has one
//            badge: {id: "nav-suspense", alert: false}},   a count beside the entry
//                                       (menu: null keeps it out of the menu)
//     needs: {view: "receipts"},        what the account needs to open it (lib/access.js)
//     markup: ...,                      its <section>, put into the page: the text of
//                                       js/screens/receipts.html, inlined by the build
//                                       (INLINE_MARKUP in scripts/build_ui.py)
//     setup() {...},                    once, when every screen's markup is in the page
//     draws: ["receipts", "settings"],  the store slices it shows
//     render({receipts, settings}) {},  drawn again whenever one of those slices changes
//     opened() {...},                   each time it is opened: fetch what it shows fresh
//   });
//
// The menu, the navigation, the screen shown to an account that may not open one and the
// names in refusals all follow from these declarations (app/navigation.js).
import {shownInMenu} from "../lib/access.js";

export const MENU_GROUPS = [
  {id: "church", title: ""},
  {id: "office", title: "Office"},
];

const screens = new Map();

export function defineScreen(screen) {
  if (!/^[a-z][a-z0-9-]*$/.test(screen.id || "")) throw new Error("A screen needs an id of small letters: " + screen.id);
  if (screens.has(screen.id) || screen.id === "denied") throw new Error("Two screens are called " + screen.id);
  if (screen.menu && !MENU_GROUPS.some((g) => g.id === screen.menu.group)) {
    throw new Error("The screen " + screen.id + " names an unknown menu group " + screen.menu.group);
  }
  if (screen.render && !(screen.draws && screen.draws.length)) throw new Error("The screen " + screen.id + " draws no slice");
  screens.set(screen.id, Object.freeze({name: screen.title, needs: {}, menu: null, ...screen}));
}

export function findScreen(id) { return screens.get(id) || null; }

function menuRank(screen) {
  if (!screen.menu) return [MENU_GROUPS.length, 0];
  return [MENU_GROUPS.findIndex((g) => g.id === screen.menu.group), screen.menu.order];
}

// Every screen: the menu's first, in menu order, then those outside the menu.
export function allScreens() {
  return Array.from(screens.values()).sort((a, b) => {
    const [ga, oa] = menuRank(a);
    const [gb, ob] = menuRank(b);
    return ga - gb || oa - ob || a.id.localeCompare(b.id);
  });
}

export function menuScreens() { return allScreens().filter((s) => s.menu); }

// The ids of the menu entries shown to `who` ({config, user}, lib/access.js).
export function menuFor(who) {
  return menuScreens().filter((s) => shownInMenu(s.needs, who)).map((s) => s.id);
}
