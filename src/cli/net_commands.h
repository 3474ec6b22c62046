#pragma once

#include <cstdint>
#include <string>

#include "cli/exit_code.h"

namespace cli {

// Where a command finds its processor: a TCP host, or USB.
struct HostPort {
  std::string host;
  std::uint16_t port = 0;
  bool usb = false;
};

// "HOST" or "HOST:PORT"; the port defaults to the processor's 30303.
bool ParseHostPort(const std::string& text, HostPort& out, std::string& error);

// Each returns an exit code and prints its errors on stderr.
Exit InfoCommand(const HostPort& host, bool json);
Exit ReadCommand(const HostPort& host, const std::string& path);

// Where `write` stores the settings after sending them: by default the
// device mode the file's name begins with (m1..m4), none for other names.
struct WriteOptions {
  int slot = 0;          // 1..4 (M1..M4) overrides the name; 0 keeps the name rule
  bool noStore = false;  // store into no device mode
  bool force = false;    // write a file saved from another model too
};
Exit WriteCommand(const HostPort& host, const std::string& path, const WriteOptions& options);
Exit SetCommand(const HostPort& host, int module, int param, const std::string& value);
Exit ModeCommand(const HostPort& host, const std::string& action, int slot);

// Lists the processors on USB; says why when none can be used.
Exit ScanCommand();
// Prints the udev rule that lets the logged-in user open the processor.
Exit UdevRulesCommand();

// The learnt remote-control keys: saved after a read-all into a remote data
// file, or sent from one (0x63). The file is the one named, extension or
// not ("keys.remo" is the usual name; the window adds it, this tool takes
// the name as given).
Exit RemoteReadCommand(const HostPort& host, const std::string& path);
Exit RemoteApplyCommand(const HostPort& host, const std::string& path);

}  // namespace cli
