// Report previews, printing and export.  The financial summary in the state document is
// shown until another report is asked for.
import {$, $$} from "../lib/dom.js";
import {datedFileName, downloadText} from "../lib/download.js";
import {ApiError, LONG_WAIT_MS} from "../lib/request.js";
import {api} from "../app/api.js";
import {onSubmit, runFormAction, textValue} from "../app/forms.js";
import {defineScreen} from "../app/registry.js";
import {a4Page, ReportView} from "../parts/docview.js";
import {MemberPicker} from "../parts/picker.js";

let reportPicker, reportView;
let reportChosen = false;

function reportNeedsMember(kind) { return kind === "member" || kind === "certificate"; }

// The period chosen: a month, a calendar or fiscal year, a date range, or every date.
function reportPeriod(form, body) {
  const period = $("#reportPeriod").value;
  if (!period) return;
  body.period = period;
  if (period === "month") body.month = textValue(form, "month");
  if (period === "range") { body.from = textValue(form, "from"); body.to = textValue(form, "to"); }
  if (period === "year" || period === "fiscal") {
    const year = textValue(form, "year");
    if (!/^\d{4}$/.test(year)) throw new ApiError("Please type the year as four digits, such as 2026.");
    body.year = Number(year);
  }
}

function showPeriodFields() {
  const period = $("#reportPeriod").value;
  for (const node of $$("[data-when-period]")) node.hidden = !node.dataset.whenPeriod.split(" ").includes(period);
}

function reportRequest() {
  const kind = $("#reportKind").value;
  const body = {kind};
  reportPeriod($("#form-report"), body);
  if (reportNeedsMember(kind)) {
    if (!reportPicker.value) throw new ApiError("Please choose the member for this report (type a name, member code or phone).");
    body.memberID = reportPicker.value;
  }
  return body;
}

function reportTitle() {
  const option = $("#reportKind").selectedOptions[0];
  const who = reportNeedsMember($("#reportKind").value) && reportPicker.selected ? " — " + reportPicker.selected.name : "";
  return option.textContent + who;
}

function setupReports() {
  reportPicker = new MemberPicker($("#picker-report"));
  reportView = new ReportView($("#report-doc"));
  const form = $("#form-report");
  $("#reportKind").addEventListener("change", () => {
    const kind = $("#reportKind").value;
    $("#report-member-field").hidden = !reportNeedsMember(kind);
    // The annual statements and the certificate are for a calendar year.
    if (kind === "statements" || kind === "certificate") { $("#reportPeriod").value = "year"; showPeriodFields(); }
  });
  $("#reportPeriod").addEventListener("change", showPeriodFields);
  $("#reportYear").value = String(new Date().getFullYear());
  $("#reportMonth").value = new Date().toISOString().slice(0, 7);
  onSubmit(form, previewReport, {then: null});
  $("#btn-report-print").addEventListener("click", () => runFormAction(form, async () => {
    await previewReport();
    reportView.print();
    return "";
  }, {then: null}));
  $("#btn-report-export").addEventListener("click", () => runFormAction(form, async () => {
    const body = reportRequest();
    const [reply, preview] = await Promise.all([api.post("/api/export-reports", body, {waitMs: LONG_WAIT_MS}),
      api.post("/api/report-preview", body, {waitMs: LONG_WAIT_MS})]);
    // The browser gets its own copies, named after the report and the day, so a phone has them too.
    const title = reportTitle();
    downloadText(a4Page(preview.reportHTML, title), datedFileName(title, "html"), "text/html;charset=utf-8");
    downloadText(reply.registerCSV, datedFileName("receipts register", "csv"), "text/csv;charset=utf-8");
    return "Downloaded to this browser, and saved on the office computer: " + reply.htmlPath + " and " + reply.csvPath;
  }, {then: null}));
}

async function previewReport() {
  const body = reportRequest();
  const reply = await api.post("/api/report-preview", body);
  reportChosen = true;
  const title = reportTitle();
  $("#report-view-title").textContent = title;
  reportView.show(reply.reportHTML, title);
  return "";
}

function renderReports(state) {
  const s = state.settings || {};
  $("#report-pledges-option").textContent = (s.projectTerm || "Project") + " pledges & balances";
  if (!reportChosen && state.defaultReportHTML) reportView.show(state.defaultReportHTML, "Financial summary");
}

// Opens a member's statement (or certificate) from another screen.
export function showMemberReport(member, kind) {
  location.hash = "#reports";
  $("#reportKind").value = kind;
  $("#report-member-field").hidden = false;
  reportPicker.pick(member);
  runFormAction($("#form-report"), previewReport, {then: null});
}

defineScreen({
  id: "reports",
  title: "Reports",
  menu: {group: "church", order: 100, icon: "bar-chart"},
  needs: {view: "reports"},
  markup: INLINE_MARKUP("js/screens/reports.html"),
  setup: setupReports,
  draws: ["settings", "defaultReportHTML"],
  render: renderReports,
});
