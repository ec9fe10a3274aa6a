/*
 * Turns the dashboard's figures into a progress percentage, a stage title and a list of badges.
 * Gamification computes the percentage once and passes it to StageTitle, so the two cannot
 * disagree, while Badges works from the figures and the settings' words alone. Nothing is stored:
 * a badge locks again if its figure drops.
 */
#include "api/Gamification.h"

#include "base/Text.h"

namespace orvela::api {

double GoalPercentage(double raised, double target) {
  // Also keeps the division below from running with a zero target.
  if (target <= 0) return 0;
  double pct = raised / target * 100;
  return pct > 100 ? 100 : pct;
}

std::string StageTitle(double goalPct) {
  // Each bound belongs to the higher stage: KES 45,000 of 60,000 is 75 and gives "Nearing Goal",
  // as does an unrounded 99.9.
  if (goalPct < 25) return "Getting Started";
  if (goalPct < 50) return "Growing Steadily";
  if (goalPct < 75) return "Halfway Reached";
  if (goalPct < 100) return "Nearing Goal";
  return "Project Goal Reached!";
}

void AddBadge(nlohmann::ordered_json& badges, const std::string& id, const std::string& icon, const std::string& title,
              const std::string& desc, bool unlocked, const std::string& color) {
  nlohmann::ordered_json badge;
  badge["id"] = id;
  badge["icon"] = icon;
  badge["title"] = title;
  badge["desc"] = desc;
  badge["unlocked"] = unlocked;
  badge["color"] = color;
  badges.push_back(std::move(badge));
}

nlohmann::ordered_json Badges(const DashboardFigures& f, const ChurchSettings& s) {
  const std::string& project = s.projectTerm;
  const std::string& fund1 = s.fund1Label;
  // Lower case because the word ends a sentence in the "community" badge.
  std::string groups = AsciiLower(s.groupPlural);
  nlohmann::ordered_json badges = nlohmann::ordered_json::array();
  AddBadge(badges, "shield", "shield", "Duplicate Protection On",
           "Every M-Pesa code is checked so it cannot be recorded twice", true, "#0284c7");
  // Looks at the harambee fund's receipts, not at what the pledges have raised.
  AddBadge(badges, "builder50k", "trophy", "KES 50,000 " + project, "Reached KES 50,000 toward " + project,
           f.harambee >= 50000, "#d97706");
  AddBadge(badges, "tithe20k", "coins", "KES 20,000 " + fund1, "Surpassed KES 20,000 in " + fund1, f.tithe >= 20000,
           "#059669");
  // The minimum of four receipts keeps a new, empty ledger, which has no open suspense either,
  // from earning this.
  AddBadge(badges, "zerosusp", "check", "All Payments Matched", "No unmatched M-Pesa payments waiting for review",
           f.receiptCount >= 4 && f.openSuspense == 0, "#7c3aed");
  AddBadge(badges, "community", "users", "Growing Congregation", "5 or more active members registered in " + groups,
           f.memberCount >= 5, "#e11d48");
  return badges;
}

nlohmann::ordered_json Gamification(const DashboardFigures& f, const ChurchSettings& s) {
  double pct = GoalPercentage(f.raised, f.projectTarget);
  nlohmann::ordered_json g;
  g["goalPct"] = pct;
  g["stageTitle"] = StageTitle(pct);
  g["badges"] = Badges(f, s);
  return g;
}

}  // namespace orvela::api
