"use strict";
// Start-up, navigation between screens and drawing every screen from the state document.

const SCREENS = ["dashboard", "give", "batches", "receipts", "people", "project", "mpesa", "services", "sms", "reports",
  "settings", "welcome", "staff", "backups", "messaging", "sync", "printers", "notifications", "updates", "about"];
let currentState = null;

// refresh: false when only who may see it changed (the screen's data is not loaded again).
function showScreen(refresh = true) {
  const name = location.hash.replace(/^#/, "");
  const screen = SCREENS.includes(name) ? name : "dashboard";
  // The program refuses what the role may not do; the page says so before anything is typed.
  const allowed = screenAllowed(screen);
  if (!allowed) $("#denied-text").textContent = screenRefusal(screen);
  for (const section of $$(".screen")) section.hidden = section.dataset.screen !== (allowed ? screen : "denied");
  if (allowed && refresh) screenOpened(screen);
  for (const link of $$("[data-nav]")) {
    if (link.dataset.nav === screen) link.setAttribute("aria-current", "page");
    else link.removeAttribute("aria-current");
  }
  const active = $("[data-nav=" + screen + "]");
  if (active && active.scrollIntoView) active.scrollIntoView({block: "nearest", inline: "nearest"});
  fitAllPapers();
}

// The program's own first words (those of a new church record), shown until the church's
// settings have arrived, so no heading is ever left half empty.
const FIRST_WORDS = {churchName: "OrvelaVinto", motto: "", groupSingular: "Fellowship", groupPlural: "Fellowships",
  projectTerm: "Building & Harambee", fund1Label: "Tithe", fund2Label: "Sunday Offering", fund3Label: "Building / Harambee",
  fund4Label: "Welfare", fund5Label: "Thanksgiving", sign1Title: "Pastor in Charge", sign2Title: "Church Elder / Chair",
  sign3Title: "Church Treasurer"};

// Every word the church chose (group word, fund labels, project term...) wherever it appears.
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

function navCount(id, count) {
  const node = $(id);
  node.hidden = !(count > 0);
  node.textContent = count > 0 ? String(count) : "";
  node.setAttribute("aria-label", count + " waiting");
}

function renderAll(state) {
  currentState = state;
  const settings = state.settings || {};
  applyWords(settings);
  navCount("#nav-suspense", Number((state.kpis || {}).suspenseCount) || 0);
  navCount("#nav-sms", Number((state.kpis || {}).pendingSMSCount) || 0);
  const steps = [renderDashboard, renderBatches, renderReceipts, renderPeople, renderProject, renderMpesa, renderServices, renderSms, renderReports, renderSettings,
    renderWelcome];
  for (const step of steps) {
    try { step(state); } catch (e) { console.error(step.name, e); }
  }
}

// Reloads run one after another, so the screens always end on the newest state.
let reloadChain = Promise.resolve();

function reloadState() {
  reloadChain = reloadChain.then(loadStateOnce, loadStateOnce);
  return reloadChain;
}

async function loadStateOnce() {
  const status = $("#load-status");
  try {
    const state = await fetchState();
    $("#load-error").hidden = true;
    renderAll(state);
    status.textContent = "Up to date · " + new Date().toLocaleTimeString([], {hour: "2-digit", minute: "2-digit"});
  } catch (e) {
    $("#load-error-text").textContent = "The church's records could not be loaded. " + e.message;
    $("#load-error").hidden = false;
    status.textContent = "";
  }
}

function start() {
  setupSession();
  setupGiving();
  setupBatches();
  setupPeople();
  setupProject();
  setupMpesa();
  setupServices();
  setupSms();
  setupReports();
  setupSettings();
  setupStaff();
  setupBackups();
  setupWelcome();
  setupMessaging();
  setupPrinters();
  setupOffice();
  setupTeamSync();
  setupSupport();
  showGiverFields();
  showCodeLabel();
  applyWords(FIRST_WORDS);
  window.addEventListener("hashchange", () => {
    showScreen(true);
    window.scrollTo(0, 0);
    $("#main").focus({preventScroll: true});
  });
  $("#load-retry").addEventListener("click", reloadState);
  startSession().then(() => {
    showScreen();
    reloadState();
    loadOfficeFacts();
  });
}

// The backup warning for the dashboard and the notification count, read once at start by
// whoever may read them.
function loadOfficeFacts() {
  if (screenAllowed("backups") && (!staffAccessOn() || session.user)) loadBackupStatus().catch((e) => console.warn("Backup status:", e.message));
  refreshSuiteInfo().catch((e) => console.warn("Program facts:", e.message));
}

start();
