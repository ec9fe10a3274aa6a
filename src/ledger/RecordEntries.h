// What the treasurer enters for the two small registers beside the money: one church service's
// head count with its first-time visitor, and one welfare payout; and an outbox message waiting to
// be sent. Plain values, filled by the API from a request and handed whole to the store, which
// trims, defaults and checks them.
#pragma once
#include <cstdint>
#include <string>

namespace orvela {

struct AttendanceEntry {
  std::string serviceDate;  // "yyyy-mm-dd"; empty means today
  std::string serviceName;  // empty means "Sunday Main Service"
  int32_t men = 0;
  int32_t women = 0;
  int32_t youth = 0;
  int32_t children = 0;
  int32_t visitors = 0;
  std::string firstVisitorName;
  std::string firstVisitorPhone;
  std::string invitedBy;
  std::string followupStatus;  // empty: "Open" when there was a visitor, else "Completed"
  std::string notes;
};

// A member's details as corrected; a group id below 1 or an empty role keeps the stored one.
struct MemberEdit {
  int64_t memberId = 0;
  std::string fullName;
  std::string phone;
  int64_t groupId = 0;
  std::string role;
};

struct WelfareEntry {
  std::string payoutDate;  // "yyyy-mm-dd"; empty means today
  std::string beneficiaryName;
  std::string beneficiaryPhone;
  std::string category;  // empty means "Emergency"
  double amount = 0;     // KES
  std::string approvedBy;
  std::string referenceNote;
};

// One outbox message waiting for delivery.
struct QueuedSms {
  int64_t id = 0;
  std::string phone;  // as stored: digits in 254 form
  std::string message;
};

}  // namespace orvela
