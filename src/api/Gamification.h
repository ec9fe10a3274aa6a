// Project-goal progress and the five achievement badges shown on the dashboard. Pure functions of
// the headline figures and the settings' words, so the thresholds can be checked without a server.
#pragma once
#include <nlohmann/json.hpp>
#include <string>

#include "ledger/ChurchSettings.h"
#include "ledger/DashboardFigures.h"

namespace orvela::api {

// Raised as a percentage of the target, capped at 100 and not rounded; 0 without a target.
double GoalPercentage(double raised, double target);
// "Getting Started" below 25, then every 25 points, up to "Project Goal Reached!".
std::string StageTitle(double goalPct);

void AddBadge(nlohmann::ordered_json& badges, const std::string& id, const std::string& icon, const std::string& title,
              const std::string& desc, bool unlocked, const std::string& color);
// Always five badges, in display order.
nlohmann::ordered_json Badges(const DashboardFigures& figures, const ChurchSettings& settings);

// {"goalPct", "stageTitle", "badges"}.
nlohmann::ordered_json Gamification(const DashboardFigures& figures, const ChurchSettings& settings);

}  // namespace orvela::api
