#pragma once

namespace cli {

// What a verb tells the shell. A type of its own, so that a bool (false is
// 0, "done") or a stray int cannot be returned where an exit code belongs;
// main turns it into the process's exit status in one place.
enum class Exit { Done = 0, Failed = 1, BadUsage = 2 };

inline constexpr Exit kDone = Exit::Done;
inline constexpr Exit kFailed = Exit::Failed;
inline constexpr Exit kBadUsage = Exit::BadUsage;

constexpr int ExitStatus(Exit e) {
  return static_cast<int>(e);
}

}  // namespace cli
