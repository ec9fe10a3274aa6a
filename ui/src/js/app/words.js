// The church's own words (group word, fund labels, project term...) wherever the page shows them
// (every element marked data-word), its name in the window title, its colour and its logo.
import {$, $$, el, icon} from "../lib/dom.js";
import {safeColour} from "../lib/format.js";
import {store} from "./state.js";

// The program's own first words (those of a new church record), shown until the church's
// settings have arrived, so no heading is ever left half empty.
const FIRST_WORDS = {churchName: "OrvelaVinto", motto: "", groupSingular: "Fellowship", groupPlural: "Fellowships",
  projectTerm: "Building & Harambee", fund1Label: "Tithe", fund2Label: "Sunday Offering", fund3Label: "Building / Harambee",
  fund4Label: "Welfare", fund5Label: "Thanksgiving", sign1Title: "Pastor in Charge", sign2Title: "Church Elder / Chair",
  sign3Title: "Church Treasurer"};

function applyWords(settings) {
  for (const node of $$("[data-word]")) {
    const word = settings[node.dataset.word];
    if (word !== undefined && word !== null) node.textContent = word;
  }
  document.title = (settings.churchName || "OrvelaVinto") + " — Giving & Harambee";
  const colour = safeColour(settings.brandColor, "#1e3a8a");
  document.documentElement.style.setProperty("--brand", colour);
  const logo = $("#brand-logo");
  logo.replaceChildren(settings.logoDataURI ? el("img", {src: settings.logoDataURI, alt: ""}) : icon("university"));
}

// The first words now, the church's as soon as they arrive and whenever they change.
export function showChurchWords() {
  applyWords(FIRST_WORDS);
  store.subscribe(["settings"], ({settings}) => applyWords(settings || {}));
}
