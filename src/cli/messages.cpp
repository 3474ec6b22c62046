/*
 * Turns failures into text on stderr. Error puts the tool's name before the text and passes the
 * text through Shown. FileError maps each FileResult code to one line that starts with the file's
 * path, and it reads only the fields that code needs. For Ok it falls back to the bare path.
 */
#include "cli/messages.h"

#include <cerrno>
#include <cstring>
#include <iostream>

#include "cli/safe_text.h"
#include "core/link/device_records.h"
#include "core/presets/remote_file.h"

namespace cli {

// Whatever a message quotes, it reaches the terminal as text: control
// characters escaped, ill-formed bytes replaced.
void Error(const std::string& text) {
  std::cerr << "dsptunectl: " << Shown(text, 0) << "\n";
}

std::string FileError(const core::presets::FileResult& r) {
  using Code = core::presets::FileResult::Code;
  switch (r.code) {
    case Code::OpenFailed:
      // An open that failed on something other than a regular file says so instead of giving the
      // errno text. EISDIR adds "(a folder)".
      if (r.notRegularFile) {
        return r.path + ": not a regular file" + (r.error == EISDIR ? " (a folder)" : "") +
               "; only files are read";
      }
      return r.path + ": cannot open: " + std::strerror(r.error);
    case Code::WriteFailed:
      return r.path + ": cannot write (error " + std::to_string(r.error) + ": " +
             std::strerror(r.error) + "); is it write protected?";
    case Code::BadVersion:
      // Fewer than four bytes is reported by its size alone, not by r.version.
      if (r.size < 4) {
        return r.path + ": " + std::to_string(r.size) + " bytes, too short for a mode file";
      }
      return r.path + ": mode file version " + std::to_string(r.version) +
             " not supported (expected " + std::to_string(core::link::kProtocolVersion) + ")";
    case Code::WrongSize:
      // Example: size 100 against expected 200 reads "PATH: 100 bytes, shorter than a mode file
      // (200)". When expected equals kRemoteFileSize it names a remote data file instead.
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
