#pragma once

#include <string>

#include "core/presets/file_io.h"

namespace cli {

// "dsptunectl: TEXT" on stderr, TEXT shown safely (see safe_text.h); a
// text from outside that it quotes is cut by its caller.
void Error(const std::string& text);

// A file operation's failure as one line naming the file.
std::string FileError(const core::presets::FileResult& r);

}  // namespace cli
