// Church settings: the denomination presets and the single settings row.
#include <array>

#include "base/Text.h"
#include "ledger/MoneyRules.h"
#include "ledger/OrvelaDB.h"

namespace orvela {

namespace {

// Stands in on load when the stored brand_color fails IsHexColour. SaveSettings doesn't fall back
// to it: there a bad colour is refused.
constexpr const char* kDefaultBrandColour = "#1e3a8a";

// One denomination's wording. The words are bound to settings fields by position alone, so their
// order has to match the pointer list in ApplyPreset. A null key marks the fallback row.
struct Preset {
  const char* key;
  std::array<const char*, 11> words;  // group singular .. sign3 title, in record order
};

// The last row answers every key not listed before it ("general" included).
constexpr Preset kPresets[] = {
    {"catholic",
     {"Jumuiya", "Jumuiyas", "Parish Development", "Zaka (Tithe)", "Sadaka (Sunday Offering)",
      "Parish Development / Harambee", "Caritas / Needy", "Shukrani (Thanksgiving)", "Parish Priest",
      "Finance Council Chair", "Parish Treasurer"}},
    {"pcea",
     {"District", "Districts", "Development & Harambee", "Tithe", "Sunday Offering", "Development / Harambee",
      "Welfare / Benevolence", "Thanksgiving", "Parish Minister", "Session Clerk", "Parish Treasurer"}},
    {"ack",
     {"Zone", "Zones", "Parish Projects", "Tithe", "Offertory", "Vicarage / Development", "Welfare & Outreach",
      "Harvest / Thanksgiving", "Vicar", "People's Warden", "Church Treasurer"}},
    {"pentecostal",
     {"Homecell", "Homecells", "Building & Kingdom Projects", "Tithe", "Worship Offering",
      "Sanctuary Building Fund", "Benevolence / Care", "Thanksgiving / Seed", "Senior Pastor",
      "Church Administrator", "Head of Finance"}},
    {"sda",
     {"Sabbath Class", "Sabbath Classes", "Church Development", "Tithe", "Combined Offering",
      "Local Church Development", "Dorcas / Welfare", "Camp Meeting / Thanksgiving", "Church Pastor",
      "First Elder", "Church Treasurer"}},
    {nullptr,
     {"Fellowship", "Fellowships", "Building & Harambee", "Tithe", "Sunday Offering", "Building / Harambee",
      "Welfare", "Thanksgiving", "Pastor in Charge", "Church Elder / Chair", "Church Treasurer"}},
};

}  // namespace

// Fills in the denomination and the eleven wording fields of s, overwriting what they held, and
// leaves the other settings alone. It changes the struct in memory; nothing is stored until
// SaveSettings runs. For example " PCEA " becomes the key "pcea" and gives "District", "Districts"
// and so on.
void OrvelaDB::ApplyPreset(const std::string& denomination, ChurchSettings& s) {
  std::string key = AsciiLower(Trim(denomination));
  // The cleaned key is kept even when no preset matches, so an unlisted denomination keeps its own
  // name while taking the fallback wording.
  s.denomination = key;
  // Starting from the last row means a search without a match needs no further handling. The
  // fallback row must therefore stay last in kPresets.
  const Preset* chosen = &kPresets[std::size(kPresets) - 1];
  for (const Preset& p : kPresets) {
    // The null test has to come first, because comparing a std::string with a null pointer is
    // undefined and the loop does reach the fallback row.
    if (p.key && key == p.key) {
      chosen = &p;
      break;
    }
  }
  // Same order as Preset::words: entry i here receives word i. A word added, removed or moved in
  // one list needs the same change in the other, since the loop below runs to the size of words
  // and indexes this array with it.
  std::string* fields[] = {&s.groupSingular, &s.groupPlural, &s.projectTerm, &s.fund1Label,
                           &s.fund2Label,    &s.fund3Label,  &s.fund4Label,  &s.fund5Label,
                           &s.sign1Title,    &s.sign2Title,  &s.sign3Title};
  for (size_t i = 0; i < chosen->words.size(); ++i) *fields[i] = chosen->words[i];
}

// Copies the row with id 1 into a ChurchSettings column by column. Texts are taken as stored,
// apart from the brand colour, which is checked again here.
ChurchSettings OrvelaDB::LoadSettings() {
  ChurchSettings s;
  auto q = OpenQuery("SELECT * FROM church_settings WHERE id = 1;");
  // Before the first save there is no row, and the caller gets the defaults that ChurchSettings
  // itself declares.
  if (q->Eof()) return s;
  s.churchName = q->Text("church_name");
  s.denomination = q->Text("denomination");
  s.motto = q->Text("motto");
  s.addressLine = q->Text("address_line");
  s.phoneEmail = q->Text("phone_email");
  s.givingNote = q->Text("giving_note");
  s.logoDataUri = q->Text("logo_data_uri");
  // Earlier releases stored any text here; only a colour may reach a page's style.
  s.brandColor = IsHexColour(q->Text("brand_color")) ? Trim(q->Text("brand_color")) : kDefaultBrandColour;
  s.groupSingular = q->Text("group_singular");
  s.groupPlural = q->Text("group_plural");
  s.projectTerm = q->Text("project_term");
  s.fund1Label = q->Text("fund1_label");
  s.fund2Label = q->Text("fund2_label");
  s.fund3Label = q->Text("fund3_label");
  s.fund4Label = q->Text("fund4_label");
  s.fund5Label = q->Text("fund5_label");
  s.sign1Title = q->Text("sign1_title");
  s.sign2Title = q->Text("sign2_title");
  s.sign3Title = q->Text("sign3_title");
  s.amountCapKes = q->Double("amount_cap_kes");
  s.confirmAboveKes = q->Double("confirm_above_kes");
  s.fiscalYearStartMonth = static_cast<int>(q->Int("fiscal_year_start_month"));
  return s;
}

// Checks first, then writes. The first failed check returns its refusal and nothing is stored, so
// the order of the checks decides which message the treasurer sees when several fields are wrong.
Result OrvelaDB::SaveSettings(const ChurchSettings& s) {
  if (IsBlank(s.churchName)) return Refusal("Please enter the Church or Parish name.");
  if (!IsHexColour(s.brandColor)) return Refusal("Please choose the brand colour as a colour such as #1e3a8a.");
  // CheckMoneyLimits words its own refusal, which is passed on unchanged.
  if (Result limits = CheckMoneyLimits(s); !limits) return limits;
  if (s.fiscalYearStartMonth < 1 || s.fiscalYearStartMonth > 12)
    return Refusal("Please choose the fiscal year's first month as 1 (January) to 12 (December).");
  // The id is fixed at 1, so the first save inserts the row and later ones hit the conflict and
  // update it. A new setting has to be added in four places: the column list, the VALUES list, the
  // UPDATE list and the parameters below.
  static const std::string kUpsert =
      "INSERT INTO church_settings ( id, church_name, denomination, motto, address_line, phone_email, "
      "giving_note,  logo_data_uri, brand_color, group_singular, group_plural, project_term,  fund1_label, "
      "fund2_label, fund3_label, fund4_label, fund5_label,  sign1_title, sign2_title, sign3_title, amount_cap_kes, confirm_above_kes, fiscal_year_start_month) VALUES ( 1, "
      ":cname, :denom, :motto, :addr, :pe, :gnote, :logo, :bcol, :gsing, :gplur, :pterm,  :f1, :f2, :f3, :f4, "
      ":f5, :s1, :s2, :s3, :cap, :confirm, :fiscal) ON CONFLICT(id) DO UPDATE SET  church_name=:cname, denomination=:denom, "
      "motto=:motto, address_line=:addr,  phone_email=:pe, giving_note=:gnote, logo_data_uri=:logo, "
      "brand_color=:bcol,  group_singular=:gsing, group_plural=:gplur, project_term=:pterm,  fund1_label=:f1, "
      "fund2_label=:f2, fund3_label=:f3, fund4_label=:f4, fund5_label=:f5,  sign1_title=:s1, sign2_title=:s2, "
      "sign3_title=:s3, amount_cap_kes=:cap, confirm_above_kes=:confirm, fiscal_year_start_month=:fiscal;";
  // Each name is bound once although the statement uses it twice, in the insert and in the update.
  // Texts are trimmed here, except the logo's data URI, which is stored exactly as given.
  sql::Params params = {
      {":cname", Trim(s.churchName)}, {":denom", Trim(s.denomination)},   {":motto", Trim(s.motto)},
      {":addr", Trim(s.addressLine)}, {":pe", Trim(s.phoneEmail)},       {":gnote", Trim(s.givingNote)},
      {":logo", s.logoDataUri},      {":bcol", Trim(s.brandColor)},     {":gsing", Trim(s.groupSingular)},
      {":gplur", Trim(s.groupPlural)}, {":pterm", Trim(s.projectTerm)},  {":f1", Trim(s.fund1Label)},
      {":f2", Trim(s.fund2Label)},    {":f3", Trim(s.fund3Label)},       {":f4", Trim(s.fund4Label)},
      {":f5", Trim(s.fund5Label)},    {":s1", Trim(s.sign1Title)},       {":s2", Trim(s.sign2Title)},
      {":s3", Trim(s.sign3Title)},
      {":cap", s.amountCapKes},       {":confirm", s.confirmAboveKes},
      {":fiscal", static_cast<int64_t>(s.fiscalYearStartMonth)},
  };
  return WriteOperation([&] { Execute(kUpsert, params); });
}

}  // namespace orvela
