#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/plugs/plug_store.h"
#include "core/presets/file_io.h"

namespace core::presets {

// A plug memory backup: exactly the 6860 bytes of the processor's plug
// memory (the node records, then the scenes), with no header.
inline constexpr std::size_t kPlugMemoryFileSize = plugs::kPlugMemorySize;

struct PlugMemoryFileResult {
  enum class Code {
    Ok,
    WrongSize,   // not a file of exactly 6860 bytes
    ReadFailed,  // it could not be read (or is no regular file: file.notRegularFile)
  };
  Code code = Code::Ok;
  int error = 0;     // errno of a read failure
  FileResult file;   // the read itself, for its message

  explicit operator bool() const { return code == Code::Ok; }
};

// Reads the backup at `path` into `memory`. `memory` is written only when
// the file has the right size.
PlugMemoryFileResult LoadPlugMemoryFile(const std::string& path, plugs::PlugMemory& memory);

}  // namespace core::presets
