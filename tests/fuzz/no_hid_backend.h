#pragma once

// A USB backend that finds no processor, for fuzz targets whose session
// must never reach hidapi (TCP or a recording transport only).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/link/hid_backend.h"

namespace fuzzcheck {

class NoHid final : public core::link::HidBackend {
 public:
  std::vector<core::link::HidDeviceEntry> Enumerate(std::uint16_t, std::uint16_t) override {
    return {};
  }
  std::unique_ptr<core::link::HidDevice> Open(const std::string&,
                                              core::link::HidOpenError& error) override {
    error = core::link::HidOpenError::NotFound;
    return nullptr;
  }
};

}  // namespace fuzzcheck
