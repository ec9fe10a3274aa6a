// Corrections to the register without deleting anyone: a member's details edited, a member set
// aside and brought back, a duplicate record merged into the member it doubles (its receipts
// and pledges move with it), a group renamed or set aside. Every change to a member leaves a
// line in the member's history, and a merge a line in the ledger's audit trail.
#include <vector>

#include "base/Log.h"
#include "base/MoneyText.h"
#include "base/Text.h"
#include "ledger/OrvelaDB.h"

namespace orvela {

// One pledge of a member as a merge reads it.
struct PledgeNow {
  int64_t id = 0;
  int64_t campaignId = 0;
  double pledged = 0;
  double paid = 0;
  std::string due;
};

namespace {

// The member's row as it stood before a change, so that the old values can go into the history
// line. A mergedInto of 0 means the record was never merged, because ReadMember turns a NULL
// merged_into into 0.
struct MemberNow {
  std::string code;
  std::string name;
  std::string phone;
  int64_t groupId = 0;
  std::string role;
  bool active = true;
  int64_t mergedInto = 0;
};

// Gives nullopt when no row has this id. Records that were merged away are returned like the rest,
// so each caller has to test mergedInto itself.
std::optional<MemberNow> ReadMember(OrvelaDB& db, int64_t memberId) {
  auto q = db.OpenQuery(
      "SELECT member_code, full_name, phone_norm, district_id, role, active, COALESCE(merged_into, 0) AS merged "
      "FROM members WHERE id = :id;",
      {{":id", memberId}});
  if (q->Eof()) return std::nullopt;
  return MemberNow{q->Text("member_code"), q->Text("full_name"), q->Text("phone_norm"), q->Int("district_id"),
                   q->Text("role"),        q->Int("active") != 0, q->Int("merged")};
}

// Adds nothing when the two values are equal, so a note that is still empty after all the calls
// means nothing changed. A new name and then a new role read "Name: A -> B; Role: Member ->
// Elder".
void AddChange(std::string& note, const char* what, const std::string& before, const std::string& after) {
  if (before == after) return;
  if (!note.empty()) note += "; ";
  note += std::string(what) + ": " + before + " -> " + after;
}

// The rows are copied out, so this query has ended before the caller looks up a matching pledge
// for each of them.
std::vector<PledgeNow> PledgesOf(OrvelaDB& db, int64_t memberId) {
  std::vector<PledgeNow> pledges;
  for (auto q = db.OpenQuery("SELECT id, campaign_id, pledged_kes, paid_kes, due_date FROM pledges "
                             "WHERE member_id = :id ORDER BY id;",
                             {{":id", memberId}});
       !q->Eof(); q->Next())
    pledges.push_back({q->Int("id"), q->Int("campaign_id"), q->Double("pledged_kes"), q->Double("paid_kes"),
                       q->Text("due_date")});
  return pledges;
}

}  // namespace

// The callers here run this inside the same WriteOperation as the change it describes, so the
// history line and the change are saved or undone together.
void OrvelaDB::NoteMemberChange(int64_t memberId, const std::string& actor, const std::string& note) {
  Execute("INSERT INTO member_history (member_id, changed_at, changed_by, change_note) VALUES (:id, :at, :by, :note);",
          {{":id", memberId}, {":at", NowLocal("%Y-%m-%d %H:%M:%S")}, {":by", actor}, {":note", note}});
}

// Phone and name must both match, since members may share one phone number. The phone is compared
// in its normalized form and the name without outer spaces or regard to case. With several matches
// the lowest id, the earliest entry, is returned.
std::optional<std::string> OrvelaDB::FindRegisteredMember(const std::string& fullName, const std::string& phone) {
  auto q = OpenQuery(
      "SELECT member_code FROM members WHERE merged_into IS NULL AND phone_norm = :ph AND "
      "LOWER(TRIM(full_name)) = LOWER(:name) ORDER BY id LIMIT 1;",
      {{":ph", NormalizePhone(phone)}, {":name", Trim(fullName)}});
  if (q->Eof()) return std::nullopt;
  return q->Text("member_code");
}

// All checks come before the write, and blank input is not treated alike: name and phone are
// required, while a group id below 1 or a blank role keeps the stored value.
Result OrvelaDB::UpdateMember(const MemberEdit& edit, const std::string& actor) {
  std::optional<MemberNow> now = ReadMember(*this, edit.memberId);
  if (!now) return Refusal("Selected member could not be found.");
  if (now->mergedInto != 0) return Refusal("This member record was merged into another and can no longer be edited.");
  std::string name = Trim(edit.fullName);
  if (name.empty()) return Refusal("Please enter the member's full name.");
  std::string phone = NormalizePhone(edit.phone);
  // The length is tested on the normalized number, which is also the form stored and compared with
  // the old one.
  if (phone.size() < 9) return Refusal("Please enter a valid phone number (for example 0712 345 678).");
  int64_t groupId = edit.groupId >= 1 ? edit.groupId : now->groupId;
  std::string role = Trim(edit.role).empty() ? now->role : Trim(edit.role);
  std::string note;
  AddChange(note, "Name", now->name, name);
  AddChange(note, "Phone", now->phone, phone);
  AddChange(note, "Group", std::to_string(now->groupId), std::to_string(groupId));
  AddChange(note, "Role", now->role, role);
  // Saving the form unchanged succeeds without a write and leaves no line in the history.
  if (note.empty()) return Result::Ok();
  Result written = WriteOperation([&] {
    Execute("UPDATE members SET full_name = :name, phone_norm = :ph, district_id = :dist, role = :role WHERE id = :id;",
            {{":name", name}, {":ph", phone}, {":dist", groupId}, {":role", role}, {":id", edit.memberId}});
    NoteMemberChange(edit.memberId, actor, note);
  });
  // A group id that does not exist is the one failure a request can cause here.
  if (!written) return Refusal("That " + LoadSettings().groupSingular + " could not be found.");
  return written;
}

Result OrvelaDB::SetMemberActive(int64_t memberId, bool active, const std::string& actor) {
  std::optional<MemberNow> now = ReadMember(*this, memberId);
  if (!now) return Refusal("Selected member could not be found.");
  if (now->mergedInto != 0) return Refusal("This member record was merged into another and can no longer be changed.");
  // A member already in the wanted state counts as success, so repeating the request adds no
  // second history line.
  if (now->active == active) return Result::Ok();
  return WriteOperation([&] {
    Execute("UPDATE members SET active = :a WHERE id = :id;", {{":a", int64_t{active ? 1 : 0}}, {":id", memberId}});
    NoteMemberChange(memberId, actor, active ? "Reactivated" : "Deactivated");
  });
}

// How one pledge of the duplicate moves: to the kept member when they have none in that
// campaign, else added into the kept member's pledge (the duplicate's is emptied).
struct PledgeMove {
  PledgeNow from;
  std::optional<PledgeState> kept;
};

// The schema allows one pledge per campaign and member, so no two moves can point at the same kept
// pledge. The figures read here therefore still hold for a later move after the earlier ones are
// applied.
std::vector<PledgeMove> OrvelaDB::PlanPledgeMoves(int64_t fromId, int64_t intoId) {
  std::vector<PledgeMove> moves;
  for (const PledgeNow& p : PledgesOf(*this, fromId)) moves.push_back({p, FindPledge(p.campaignId, intoId)});
  return moves;
}

// Writes only: every read was made by PlanPledgeMoves, so the merge stays one transaction.
void OrvelaDB::ApplyPledgeMoves(const std::vector<PledgeMove>& moves, int64_t intoId, const std::string& actor) {
  for (const PledgeMove& move : moves) {
    const PledgeNow& p = move.from;
    if (!move.kept) {
      // Only the owner changes. This is possible because the kept member has no pledge in the
      // campaign; otherwise UNIQUE(campaign_id, member_id) would refuse it.
      Execute("UPDATE pledges SET member_id = :m WHERE id = :id;", {{":m", intoId}, {":id", p.id}});
      continue;
    }
    const PledgeState& kept = *move.kept;
    // With 5000 pledged and 2000 paid on the kept pledge, and 3000 and 1000 on the duplicate's,
    // the kept pledge ends at 8000 and 3000. Its due date stays as it was.
    Execute("UPDATE pledges SET pledged_kes = pledged_kes + :p, paid_kes = paid_kes + :q WHERE id = :id;",
            {{":p", p.pledged}, {":q", p.paid}, {":id", kept.id}});
    // The row stays with the duplicate member at zero, so its amounts are not counted twice and
    // the change noted under its id still has a pledge to refer to.
    Execute("UPDATE pledges SET pledged_kes = 0, paid_kes = 0 WHERE id = :id;", {{":id", p.id}});
    NotePledgeChange(kept.id, actor, kept.pledgedKes, kept.pledgedKes + p.pledged, kept.dueDate, kept.dueDate,
                     "Merged duplicate pledge");
    NotePledgeChange(p.id, actor, p.pledged, 0, p.due, p.due, "Merged into the kept member's pledge");
  }
}

// Plans the pledge moves first, then in one operation moves the receipts and pledges, closes the
// duplicate and writes the history and audit lines. If a step fails, none of it is kept.
Result OrvelaDB::MergeMember(int64_t duplicateId, int64_t keptId, const std::string& actor) {
  if (duplicateId == keptId) return Refusal("Please choose two different members to merge.");
  std::optional<MemberNow> dup = ReadMember(*this, duplicateId);
  std::optional<MemberNow> kept = ReadMember(*this, keptId);
  if (!dup || !kept) return Refusal("Selected member could not be found.");
  // Both sides are tested: a kept record that was itself merged away would receive receipts and
  // pledges on a record no longer in use.
  if (dup->mergedInto != 0 || kept->mergedInto != 0)
    return Refusal("A member record that was already merged cannot be merged again.");
  std::vector<PledgeMove> moves = PlanPledgeMoves(duplicateId, keptId);
  return WriteOperation([&] {
    // Only the link to the member moves; the giver_name stored on each receipt stays as it was.
    Execute("UPDATE receipts SET member_id = :kept WHERE member_id = :dup;", {{":kept", keptId}, {":dup", duplicateId}});
    ApplyPledgeMoves(moves, keptId, actor);
    // The merged_into value is what makes later edits and merges refuse this record and
    // FindRegisteredMember pass over it.
    Execute("UPDATE members SET active = 0, merged_into = :kept WHERE id = :dup;",
            {{":kept", keptId}, {":dup", duplicateId}});
    NoteMemberChange(duplicateId, actor, "Merged into " + kept->code);
    NoteMemberChange(keptId, actor, "Took over the receipts and pledges of " + dup->code + " (" + dup->name + ")");
    NoteInAudit(actor, "Merged member " + dup->code + " (" + dup->name + ") into " + kept->code);
  });
}

// Name, leader and active flag are all overwritten, so an empty leader clears the stored one.
Result OrvelaDB::UpdateGroup(int64_t groupId, const std::string& name, const std::string& leader, bool active) {
  std::string trimmedName = Trim(name);
  if (trimmedName.empty()) return Refusal("Please enter a name for the group.");
  {
    // An UPDATE that matches no row is not an error in SQLite, so an unknown id has to be caught
    // here. The block closes the query before the write begins.
    auto q = OpenQuery("SELECT id FROM districts WHERE id = :id;", {{":id", groupId}});
    if (q->Eof()) return Refusal("That group could not be found.");
  }
  Result written = WriteOperation([&] {
    Execute("UPDATE districts SET name = :n, leader_name = :l, active = :a WHERE id = :id;",
            {{":n", trimmedName}, {":l", Trim(leader)}, {":a", int64_t{active ? 1 : 0}}, {":id", groupId}});
  });
  if (written) return written;
  // The underlying message goes to the log because the refusal returned below replaces it.
  log::Info("Changing the group \"" + trimmedName + "\" failed: " + written.message);
  return Refusal("That group name already exists.");
}

}  // namespace orvela
