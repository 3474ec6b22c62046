#pragma once

// What every body the simulated plug controller emits must look like, for
// the simulator's fuzz targets: 12, the frame's length, then either an
// acknowledgement (06) or a Serial API frame (01, length, ..., checksum).
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "core/link/frames.h"

namespace fuzzcheck {

inline void Check(bool ok) {
  if (!ok) __builtin_trap();
}

inline void CheckTunnelledFrame(const std::vector<std::uint8_t>& body) {
  Check(body.size() >= 3 && body.size() <= core::link::kUsbMaxBody);
  Check(body[0] == 0x12 && body[1] + 2u == body.size());
  const std::span<const std::uint8_t> frame(body.data() + 2, body.size() - 2);
  if (frame.size() == 1) {
    Check(frame[0] == 0x06);
    return;
  }
  Check(frame.size() >= 5 && frame[0] == 0x01 && frame[1] + 2u == frame.size());
  std::uint8_t x = 0xFF;
  for (std::size_t i = 1; i + 1 < frame.size(); ++i) x ^= frame[i];
  Check(x == frame.back());
}

}  // namespace fuzzcheck
