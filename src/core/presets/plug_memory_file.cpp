#include "core/presets/plug_memory_file.h"

#include <filesystem>
#include <system_error>

#include "core/presets/file_io.h"

namespace core::presets {

PlugMemoryFileResult LoadPlugMemoryFile(const std::string& path, plugs::PlugMemory& memory) {
  PlugMemoryFileResult result;
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  if (ec || size != kPlugMemoryFileSize) {
    result.code = PlugMemoryFileResult::Code::WrongSize;
    return result;
  }
  const FileResult r = ReadFilePrefix(path, memory);
  if (!r) {
    result.code = PlugMemoryFileResult::Code::ReadFailed;
    result.error = r.error;
  }
  return result;
}

}  // namespace core::presets
