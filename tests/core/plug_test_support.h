#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

#include "core/link/link_events.h"
#include "core/session.h"

namespace testsupport {

// Collects the plug events a session reports, from any thread.
class PlugEventLog final : public core::link::LinkEvents {
 public:
  void PlugProgress(const core::plugs::PlugEvent& e) override {
    {
      std::lock_guard lock(mutex_);
      events_.push_back(e);
    }
    cv_.notify_all();
  }
  std::vector<core::plugs::PlugEvent> Events() const {
    std::lock_guard lock(mutex_);
    return events_;
  }
  void Clear() {
    std::lock_guard lock(mutex_);
    events_.clear();
  }
  // Waits until `count` events have come.
  bool WaitFor(std::size_t count, std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    return cv_.wait_for(lock, timeout, [&] { return events_.size() >= count; });
  }

 private:
  mutable std::mutex mutex_;
  std::condition_variable cv_;
  std::vector<core::plugs::PlugEvent> events_;
};

// A controller frame as the processor tunnels it: 01, LEN, type, function,
// the fields, checksum.
inline std::vector<std::uint8_t> ControllerFrame(std::uint8_t type, std::uint8_t function,
                                                 std::vector<std::uint8_t> fields) {
  std::vector<std::uint8_t> f = {0x01, static_cast<std::uint8_t>(fields.size() + 3), type,
                                 function};
  f.insert(f.end(), fields.begin(), fields.end());
  std::uint8_t cs = 0xFF;
  for (std::size_t i = 1; i < f.size(); ++i) cs ^= f[i];
  f.push_back(cs);
  return f;
}

// The USB report that carries `frame` (command 0x12, a count, the frame).
inline std::vector<std::uint8_t> TunnelReport(const std::vector<std::uint8_t>& frame) {
  std::vector<std::uint8_t> r = {0x02, 0x12, static_cast<std::uint8_t>(frame.size())};
  r.insert(r.end(), frame.begin(), frame.end());
  r.resize(61, 0);
  return r;
}

}  // namespace testsupport
