// How the ledger's operations report: a Result (base/Reply.h) for a refusal the treasurer can
// cause, and Outcome when the operation also hands back a value (the new receipt, the new row's
// id). The ledger routes answer a refusal with status 200 and "ok": false, so that is the status
// a ledger refusal carries.
#pragma once
#include <string>
#include <utility>

#include "base/Reply.h"

namespace orvela {

inline Result Refusal(std::string message) { return Result::Refused(200, std::move(message)); }

template <class Value>
struct [[nodiscard]] Outcome {
  Result result;
  Value value{};

  explicit operator bool() const { return result.ok; }
  const std::string& Message() const { return result.message; }
};

}  // namespace orvela
