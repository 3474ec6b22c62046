#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "cli/net_commands.h"
#include "core/link/device_records.h"

namespace cli {

// The machine settings by name, as `settings show` prints them and
// `settings set` takes them.
//   volume-save            power | mode  (how master volume and input are kept)
//   mic-power-on-volume    off | 1..99
//   music-power-on-volume  off | 1..99
//   max-mic-volume         1..99
//   max-music-volume       1..99
//   panel-lock             on | off
//   power-on-mode          auto | M1..M4
//   hdmi-mute              on | off
//   surround-route         sl-sr | sbl-sbr | both
extern const char* const kMachineSettingsHelp;

// Sets `name` to `text` in `settings`; false with the reason in `error`
// for an unknown name or a value it cannot take. A maximum below its
// power-on volume brings the power-on volume down with it; a power-on
// volume above its maximum is limited to it (`note` says so).
bool SetMachineSetting(core::link::MachineSettings& settings, const std::string& name,
                       const std::string& text, std::string& error, std::string& note);

std::string MachineSettingsText(const core::link::MachineSettings& settings);
nlohmann::json MachineSettingsJson(const core::link::MachineSettings& settings);

// Exit codes as the other verbs: 0 done, 1 failed, 2 bad usage.
Exit SettingsShowCommand(const HostPort& host, bool json);
Exit SettingsSetCommand(const HostPort& host, const std::string& name, const std::string& value);

}  // namespace cli
