// The 18 headline totals and counts of the ledger, computed fresh on every read.
#pragma once
#include <cstdint>

namespace orvela {

struct DashboardFigures {
  double total = 0;
  double tithe = 0;
  double offering = 0;
  double harambee = 0;
  double welfare = 0;
  double thanksgiving = 0;
  double mpesa = 0;
  double cash = 0;
  double bankOther = 0;
  double projectTarget = 0;
  double raised = 0;
  int32_t memberCount = 0;
  int32_t receiptCount = 0;
  int32_t openSuspense = 0;
  int32_t queuedSms = 0;
  int32_t lastAttendance = 0;
  int32_t openFollowups = 0;
  double welfarePaid = 0;
};

}  // namespace orvela
