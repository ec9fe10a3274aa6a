// The five funds every gift is split over, in their fixed order: tithe, offering, development
// (harambee), welfare, thanksgiving. The settings name them (fund1Label .. fund5Label); the
// receipts table keeps one column each. Slot i of the indexed access is fund i + 1.
#pragma once
#include <cstddef>

namespace orvela {

struct FundAmounts {
  static constexpr int kCount = 5;

  double tithe = 0;
  double offering = 0;
  double harambee = 0;  // development / harambee: the fund pledges are paid into
  double welfare = 0;
  double thanksgiving = 0;

  // Added in fund order, so the same five amounts always give the same total to the last bit.
  double Total() const { return tithe + offering + harambee + welfare + thanksgiving; }

  // Slots outside 0..4 fall back to the tithe rather than reach past the record.
  double& operator[](int slot) { return this->*kSlots[Clamped(slot)]; }
  double operator[](int slot) const { return this->*kSlots[Clamped(slot)]; }

  FundAmounts& operator+=(const FundAmounts& other) {
    for (int i = 0; i < kCount; ++i) (*this)[i] += other[i];
    return *this;
  }

 private:
  static double FundAmounts::*const kSlots[kCount];
  static int Clamped(int slot) { return slot >= 0 && slot < kCount ? slot : 0; }
};

inline double FundAmounts::*const FundAmounts::kSlots[FundAmounts::kCount] = {
    &FundAmounts::tithe, &FundAmounts::offering, &FundAmounts::harambee, &FundAmounts::welfare,
    &FundAmounts::thanksgiving};

}  // namespace orvela
