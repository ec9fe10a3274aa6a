// The maker's name and web address printed on the printer test page. (The addresses the program
// reaches are suite::OutsideAddresses'.)
#pragma once

namespace orvela::messaging {

inline constexpr const char* kMakerName = "Zendri Technologies";
inline constexpr const char* kMakerWebAddress = "https://www.zendri.co.ke";

}  // namespace orvela::messaging
