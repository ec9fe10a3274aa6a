// The gateway's route table for "/api/zendri/" paths, in matching order. A row whose handler is
// still null answers 404 "Requested action is not available." like an unknown path.
#pragma once
#include <string>
#include <vector>

#include "suite/SuiteRoute.h"

namespace orvela {

enum class SuiteInput { None, Query, Object };

struct SuiteRouteRow {
  const char* method;   // "GET", "POST", "DELETE", or "GET|POST"
  const char* path;
  SuiteInput input;
  SuiteHandler handler;
};

const std::vector<SuiteRouteRow>& SuiteRouteTable();

}  // namespace orvela
