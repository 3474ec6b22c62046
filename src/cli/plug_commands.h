#pragma once

#include <string>

#include "cli/net_commands.h"

namespace cli {

// The smart plugs of a processor. Each identifies the processor first
// (refusing another protocol version), returns an exit code (done, or
// failed) and prints its errors on stderr.
Exit PlugsListCommand(const HostPort& host, bool json);
Exit PlugsSetCommand(const HostPort& host, int node, int value);
Exit PlugsSceneShowCommand(const HostPort& host, int scene);  // 1..6
Exit PlugsSceneRunCommand(const HostPort& host, int scene);   // 1..6
Exit PlugsBackupCommand(const HostPort& host, const std::string& path);
Exit PlugsRestoreCommand(const HostPort& host, const std::string& path);

}  // namespace cli
