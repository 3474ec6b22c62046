#include "cli/messages.h"

#include <cstring>
#include <iostream>

#include "core/link/device_records.h"
#include "core/presets/remote_file.h"

namespace cli {

void Error(const std::string& text) { std::cerr << "dsptunectl: " << text << "\n"; }

std::string FileError(const core::presets::FileResult& r) {
  using Code = core::presets::FileResult::Code;
  switch (r.code) {
    case Code::OpenFailed: return r.path + ": cannot open: " + std::strerror(r.error);
    case Code::WriteFailed:
      return r.path + ": cannot write (error " + std::to_string(r.error) + ": " +
             std::strerror(r.error) + "); is it write protected?";
    case Code::BadVersion:
      if (r.size < 4) {
        return r.path + ": " + std::to_string(r.size) + " bytes, too short for a mode file";
      }
      return r.path + ": mode file version " + std::to_string(r.version) +
             " not supported (expected " + std::to_string(core::link::kProtocolVersion) + ")";
    case Code::WrongSize:
      return r.path + ": " + std::to_string(r.size) + " bytes, " +
             (r.size < r.expected ? "shorter" : "longer") + " than a " +
             (r.expected == core::presets::kRemoteFileSize ? "remote data file" : "mode file") +
             " (" + std::to_string(r.expected) + ")";
    case Code::BadImage:
      return r.path + ": holds a value no control can set: " + r.detail;
    case Code::Ok: break;
  }
  return r.path;
}

}  // namespace cli
