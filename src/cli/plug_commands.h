#pragma once

#include <string>

#include "cli/net_commands.h"

namespace cli {

// The smart plugs of a processor. Each returns an exit code (0 done,
// 1 failed) and prints its errors on stderr.
int PlugsListCommand(const HostPort& host, bool json);
int PlugsSetCommand(const HostPort& host, int node, int value);
int PlugsSceneShowCommand(const HostPort& host, int scene);  // 1..6
int PlugsSceneRunCommand(const HostPort& host, int scene);   // 1..6
int PlugsBackupCommand(const HostPort& host, const std::string& path);
int PlugsRestoreCommand(const HostPort& host, const std::string& path);

}  // namespace cli
