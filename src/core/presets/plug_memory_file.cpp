#include "core/presets/plug_memory_file.h"

#include <algorithm>
#include <array>

namespace core::presets {

PlugMemoryFileResult LoadPlugMemoryFile(const std::string& path, plugs::PlugMemory& memory) {
  PlugMemoryFileResult result;
  // One byte more than a backup, to tell a longer file; read in one go, so
  // that a file changing between a size check and the read cannot pass.
  std::array<std::uint8_t, kPlugMemoryFileSize + 1> bytes{};
  result.file = ReadFilePrefix(path, bytes);
  if (!result.file) {
    result.code = PlugMemoryFileResult::Code::ReadFailed;
    result.error = result.file.error;
    return result;
  }
  if (result.file.size != kPlugMemoryFileSize) {
    result.code = PlugMemoryFileResult::Code::WrongSize;
    return result;
  }
  std::copy_n(bytes.begin(), kPlugMemoryFileSize, memory.begin());
  return result;
}

}  // namespace core::presets
