// The congregation register: groups, members with their generated codes, the one active project
// goal and members' pledges toward it.
#include <cstdio>

#include "base/MoneyText.h"
#include "base/Text.h"
#include "ledger/OrvelaDB.h"

namespace orvela {

namespace {

constexpr const char* kFirstGroup = "SELECT id FROM districts ORDER BY id ASC LIMIT 1;";

std::string MemberCodeFor(int64_t number) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "MBR-%.4lld", static_cast<long long>(number));
  return buffer;
}

}  // namespace

bool OrvelaDB::AddGroup(const std::string& name, const std::string& leader, std::string& error) {
  error.clear();
  std::string trimmedName = Trim(name);
  if (trimmedName.empty()) {
    error = "Please enter a name for the group.";
    return false;
  }
  std::string dbError;
  bool ok = WriteOperation(
      [&] {
        Execute("INSERT INTO districts (name, leader_name) VALUES (:n, :l);",
                {{":n", trimmedName}, {":l", Trim(leader)}});
      },
      dbError);
  // The unique name is the failure a treasurer can cause; one sentence covers every cause.
  if (!ok) error = "That group name already exists.";
  return ok;
}

int64_t OrvelaDB::EnsureDefaultGroup() {
  {
    auto q = OpenQuery(kFirstGroup);
    if (!q->Eof()) return q->Int("id");
  }
  std::string word = Trim(LoadSettings().group_singular);
  std::string name = word.empty() ? "General Congregation" : "General " + word;
  std::string ignored;
  AddGroup(name, "", ignored);
  auto q = OpenQuery(kFirstGroup);
  return q->Eof() ? 0 : q->Int("id");
}

std::string OrvelaDB::NextMemberCode() {
  auto q = OpenQuery("SELECT COALESCE(MAX(id), 0) + 1 AS nxt FROM members;");
  return MemberCodeFor(q->Int("nxt"));
}

bool OrvelaDB::AddMember(const std::string& fullName, const std::string& phone, int64_t groupId,
                          const std::string& role, std::string& memberCode, std::string& error) {
  error.clear();
  memberCode.clear();
  std::string name = Trim(fullName);
  if (name.empty()) {
    error = "Please enter the member's full name.";
    return false;
  }
  std::string phoneNorm = NormalizePhone(phone);
  if (phoneNorm.size() < 9) {
    error = "Please enter a valid phone number (for example 0712 345 678).";
    return false;
  }
  if (groupId < 1) groupId = EnsureDefaultGroup();
  // The code is read in the transaction that inserts the row, so it cannot be taken in between.
  memberCode = NextMemberCode();
  return WriteOperation(
      [&] {
        Execute("INSERT INTO members (member_code, full_name, phone_norm, district_id, role, created_at) "
                "VALUES (:code, :name, :phone, :dist, :role, :ts);",
                {{":code", memberCode},
                 {":name", name},
                 {":phone", phoneNorm},
                 {":dist", groupId},
                 {":role", Trim(role)},
                 {":ts", NowLocal("%Y-%m-%d %H:%M")}});
      },
      error);
}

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

bool OrvelaDB::SetCampaign(const std::string& title, double target, bool startNew, int64_t& campaignId,
                            std::string& error) {
  error.clear();
  campaignId = 0;
  std::string trimmedTitle = Trim(title);
  if (trimmedTitle.empty()) {
    error = "Please enter the project or harambee title.";
    return false;
  }
  if (!(target > 0)) {
    error = "Please enter a target amount greater than KES 0.";
    return false;
  }
  int64_t active = ActiveCampaign();
  bool ok = WriteOperation(
      [&] {
        if (active == 0 || startNew) {
          Execute("UPDATE campaigns SET active = 0 WHERE active = 1;");
          Execute("INSERT INTO campaigns (title, target_kes, active, created_at) VALUES (:t, :amt, 1, :ts);",
                  {{":t", trimmedTitle}, {":amt", target}, {":ts", NowLocal("%Y-%m-%d %H:%M")}});
        } else {
          Execute("UPDATE campaigns SET title = :t, target_kes = :amt WHERE id = :id;",
                  {{":t", trimmedTitle}, {":amt", target}, {":id", active}});
          campaignId = active;
        }
      },
      error);
  if (!ok) {
    campaignId = 0;
    return false;
  }
  if (campaignId == 0) campaignId = ActiveCampaign();
  return true;
}

bool OrvelaDB::AddPledge(int64_t campaignId, int64_t memberId, double amount, const std::string& dueDate,
                          std::string& error) {
  error.clear();
  if (campaignId <= 0) {
    error = "Please create your Project / Harambee Goal first (using the Project Goal form), then record pledges.";
    return false;
  }
  if (memberId <= 0) {
    error = "Please register a church member first on the Members screen.";
    return false;
  }
  if (!(amount > 0)) {
    error = "Please enter a pledge amount greater than KES 0.";
    return false;
  }
  return WriteOperation(
      [&] {
        Execute("INSERT INTO pledges (campaign_id, member_id, pledged_kes, paid_kes, due_date) "
                "VALUES (:cid, :mid, :amt, 0, :due) "
                "ON CONFLICT(campaign_id, member_id) DO UPDATE SET pledged_kes = :amt, due_date = :due;",
                {{":cid", campaignId}, {":mid", memberId}, {":amt", amount}, {":due", Trim(dueDate)}});
      },
      error);
}

}  // namespace orvela
