#pragma once

#include <cstdint>

namespace core::plugs {

// The callback id a set-node-value request carries, which its Transmit
// event reports: 0x44 for the infra-red values 128..254, else 0x43.
inline constexpr std::uint8_t kValueCallback = 0x43;
inline constexpr std::uint8_t kInfraRedCallback = 0x44;
constexpr std::uint8_t NodeValueCallbackId(std::uint8_t value) {
  return value >= 128 && value <= 254 ? kInfraRedCallback : kValueCallback;
}

}  // namespace core::plugs
