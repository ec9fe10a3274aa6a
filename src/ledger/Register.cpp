// The congregation register: groups, members with their generated codes, the one active project
// goal and members' pledges toward it.
#include <cstdio>

#include "base/Log.h"
#include "base/MoneyText.h"
#include "base/Text.h"
#include "ledger/MoneyRules.h"
#include "ledger/OrvelaDB.h"

namespace orvela {

namespace {

// Keeps groups, members, the project goal and pledges, each change going through WriteOperation
// after its input is checked. A member added without a group falls back on the first one, which is
// created if there is none. Pledges hang on a campaign id, and the active campaign is what
// ActiveCampaign finds and SetCampaign edits or replaces. Each pledge change also writes a history
// row in the same transaction, so the two are kept or lost together.
constexpr const char* kFirstGroup = "SELECT id FROM districts ORDER BY id ASC LIMIT 1;";

// The precision pads to at least four digits without cutting longer numbers: 7 gives MBR-0007 and
// 12345 gives MBR-12345.
std::string MemberCodeFor(int64_t number) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "MBR-%.4lld", static_cast<long long>(number));
  return buffer;
}

}  // namespace

// A failed insert is turned into a refusal the treasurer can read, while the database's own
// message goes to the log. When investigating a failure, look there and not at the returned text.
Result OrvelaDB::AddGroup(const std::string& name, const std::string& leader) {
  std::string trimmedName = Trim(name);
  if (trimmedName.empty()) return Refusal("Please enter a name for the group.");
  Result written = WriteOperation([&] {
    Execute("INSERT INTO districts (name, leader_name) VALUES (:n, :l);", {{":n", trimmedName}, {":l", Trim(leader)}});
  });
  if (written) return written;
  // The unique name is the failure a treasurer can cause; one sentence covers every cause.
  log::Info("Adding the group \"" + trimmedName + "\" failed: " + written.message);
  return Refusal("That group name already exists.");
}

// Returns the group with the lowest id, creating one only when the table is empty, so repeated
// calls give the same group. If groupSingular is "Cell", the new one is named "General Cell". A
// result of 0 means there is still no group.
int64_t OrvelaDB::EnsureDefaultGroup() {
  {
    auto q = OpenQuery(kFirstGroup);
    if (!q->Eof()) return q->Int("id");
  }
  std::string word = Trim(LoadSettings().groupSingular);
  std::string name = word.empty() ? "General Congregation" : "General " + word;
  // A failure shows as no group found below; the group's text is in the log.
  if (Result added = AddGroup(name, ""); !added) log::Warning("No default group: " + added.message);
  // AddGroup reports success but no id, so the first group is looked up again.
  auto q = OpenQuery(kFirstGroup);
  return q->Eof() ? 0 : q->Int("id");
}

// The number follows the highest member id, not the count of members: a highest id of 41 gives
// MBR-0042, and an empty table gives MBR-0001.
std::string OrvelaDB::NextMemberCode() {
  auto q = OpenQuery("SELECT COALESCE(MAX(id), 0) + 1 AS nxt FROM members;");
  return MemberCodeFor(q->Int("nxt"));
}

Outcome<std::string> OrvelaDB::AddMember(const std::string& fullName, const std::string& phone, int64_t groupId,
                                         const std::string& role) {
  std::string name = Trim(fullName);
  if (name.empty()) return {Refusal("Please enter the member's full name."), {}};
  std::string phoneNorm = NormalizePhone(phone);
  // The length is tested on the normalised number, the form that is stored, so spaces typed
  // between digits do not help a short number pass.
  if (phoneNorm.size() < 9) return {Refusal("Please enter a valid phone number (for example 0712 345 678)."), {}};
  // Creating the default group is a write of its own, finished before the member is inserted. If
  // the member's insert then fails, the new group stays.
  if (groupId < 1) groupId = EnsureDefaultGroup();
  // The code is read in the transaction that inserts the row, so it cannot be taken in between.
  std::string memberCode = NextMemberCode();
  Result written = WriteOperation(
      [&] {
        Execute("INSERT INTO members (member_code, full_name, phone_norm, district_id, role, created_at) "
                "VALUES (:code, :name, :phone, :dist, :role, :ts);",
                {{":code", memberCode},
                 {":name", name},
                 {":phone", phoneNorm},
                 {":dist", groupId},
                 {":role", Trim(role)},
                 {":ts", NowLocal("%Y-%m-%d %H:%M")}});
      });
  // The code is filled in even when the write failed, so callers must test the result before
  // showing it.
  return {written, memberCode};
}

// With no active project the title is "None" and the id 0, which SetCampaign and AddPledge both
// treat as no project. Should several rows be active, the newest wins.
int64_t OrvelaDB::ActiveCampaign(std::string& title) {
  title = "None";
  auto q = OpenQuery("SELECT id, title FROM campaigns WHERE active = 1 ORDER BY id DESC LIMIT 1;");
  if (q->Eof()) return 0;
  title = q->Text("title");
  return q->Int("id");
}

int64_t OrvelaDB::ActiveCampaign() {
  std::string title;
  return ActiveCampaign(title);
}

// Edits the active project in place unless there is none or startNew is set. With project 3
// active, an edit changes row 3 and returns 3, so pledges and receipts that refer to it stay
// attached. With startNew, row 3 is made inactive and a new row takes over without its pledges.
Outcome<int64_t> OrvelaDB::SetCampaign(const std::string& title, double target, bool startNew) {
  std::string trimmedTitle = Trim(title);
  if (trimmedTitle.empty()) return {Refusal("Please enter the project or harambee title."), 0};
  // Phrased as a negated comparison so that NaN is refused along with zero and negatives.
  if (!(target > 0)) return {Refusal("Please enter a target amount greater than KES 0."), 0};
  if (Result sane = CheckAmount(target, LoadSettings().amountCapKes, "The target"); !sane) return {sane, 0};
  int64_t active = ActiveCampaign();
  int64_t campaignId = 0;
  Result written = WriteOperation(
      [&] {
        if (active == 0 || startNew) {
          // The old project is switched off before the new one goes in. In the reverse order this
          // update would switch off the new row too.
          Execute("UPDATE campaigns SET active = 0 WHERE active = 1;");
          Execute("INSERT INTO campaigns (title, target_kes, active, created_at) VALUES (:t, :amt, 1, :ts);",
                  {{":t", trimmedTitle}, {":amt", target}, {":ts", NowLocal("%Y-%m-%d %H:%M")}});
        } else {
          Execute("UPDATE campaigns SET title = :t, target_kes = :amt WHERE id = :id;",
                  {{":t", trimmedTitle}, {":amt", target}, {":id", active}});
          campaignId = active;
        }
      });
  if (!written) return {written, 0};
  // Still 0 only when a new row was inserted, so its id is read back as the active project.
  if (campaignId == 0) campaignId = ActiveCampaign();
  return {written, campaignId};
}

std::optional<PledgeState> OrvelaDB::FindPledge(int64_t campaignId, int64_t memberId) {
  auto q = OpenQuery("SELECT id, pledged_kes, paid_kes, due_date FROM pledges WHERE campaign_id = :c AND member_id = :m;",
                     {{":c", campaignId}, {":m", memberId}});
  if (q->Eof()) return std::nullopt;
  return PledgeState{q->Int("id"), q->Double("pledged_kes"), q->Double("paid_kes"), q->Text("due_date")};
}

// Opens no transaction itself: call it inside the WriteOperation that changes the pledge, or the
// history could survive a change that was rolled back.
void OrvelaDB::NotePledgeChange(int64_t pledgeId, const std::string& actor, double oldKes, double newKes,
                                const std::string& oldDue, const std::string& newDue, const std::string& note) {
  Execute("INSERT INTO pledge_history (pledge_id, changed_at, changed_by, old_kes, new_kes, old_due, new_due, "
          "change_note) VALUES (:id, :at, :by, :old, :new, :olddue, :newdue, :note);",
          {{":id", pledgeId},
           {":at", NowLocal("%Y-%m-%d %H:%M:%S")},
           {":by", actor},
           {":old", oldKes},
           {":new", newKes},
           {":olddue", oldDue},
           {":newdue", newDue},
           {":note", note}});
}

// A second pledge by the same member to the same project replaces the first and is not added to
// it. With 5,000 pledged and 2,000 paid, a new pledge of 8,000 leaves 8,000 pledged and 2,000
// paid. The paid amount is left alone here because recording and voiding receipts maintain it.
Result OrvelaDB::AddPledge(int64_t campaignId, int64_t memberId, double amount, const std::string& dueDate,
                           const std::string& actor) {
  if (campaignId <= 0)
    return Refusal("Please create your Project / Harambee Goal first (using the Project Goal form), then record "
                   "pledges.");
  if (memberId <= 0) return Refusal("Please register a church member first on the Members screen.");
  if (!(amount > 0)) return Refusal("Please enter a pledge amount greater than KES 0.");
  if (Result sane = CheckAmount(amount, LoadSettings().amountCapKes, "The pledge"); !sane) return sane;
  // Must be read before the upsert, which overwrites the old amount and due date that the history
  // needs.
  std::optional<PledgeState> before = FindPledge(campaignId, memberId);
  std::string due = Trim(dueDate);
  return WriteOperation([&] {
    Execute("INSERT INTO pledges (campaign_id, member_id, pledged_kes, paid_kes, due_date) "
            "VALUES (:cid, :mid, :amt, 0, :due) "
            "ON CONFLICT(campaign_id, member_id) DO UPDATE SET pledged_kes = :amt, due_date = :due;",
            {{":cid", campaignId}, {":mid", memberId}, {":amt", amount}, {":due", due}});
    // An updated pledge inserts no row, so its id comes from the earlier read. For a new pledge
    // the id must be taken before NotePledgeChange inserts a row of its own.
    int64_t pledgeId = before ? before->id : LastInsertId();
    // A first pledge of 5,000 is noted as 0 to 5,000 with an empty old due date.
    NotePledgeChange(pledgeId, actor, before ? before->pledgedKes : 0, amount, before ? before->dueDate : "", due,
                     before ? "Changed" : "Pledged");
  });
}

}  // namespace orvela
