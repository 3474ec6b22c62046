/*
 * Turns the processor's machine settings into names and values and back. SetMachineSetting parses
 * one name and value and writes it through the core::link accessors, holding each power-on volume
 * at or below its maximum. MachineSettingsText and MachineSettingsJson render the settings. Both
 * verbs first connect, identify and read the processor's current settings. The set verb then
 * validates the name and value on a local probe before connecting, applies the edit to the
 * session's working settings, sends them back and waits for the answer.
 */
#include "cli/machine_commands.h"

#include <algorithm>
#include <charconv>
#include <iostream>

#include "cli/connection.h"
#include "cli/messages.h"
#include "cli/safe_text.h"
#include "core/link/machine_settings.h"
#include "core/session.h"

namespace cli {

namespace ml = core::link;
using ml::MachineSettings;

// Shown as the footer of the settings verbs; these are exactly the names SetMachineSetting
// accepts.
const char* const kMachineSettingsHelp =
    "NAME and VALUE:\n"
    "  volume-save            power | mode   (master volume and music input kept across power\n"
    "                                         cycles, or with each mode)\n"
    "  mic-power-on-volume    off | 1..99    (at most max-mic-volume)\n"
    "  music-power-on-volume  off | 1..99    (at most max-music-volume)\n"
    "  max-mic-volume         1..99          (a power-on volume above it comes down)\n"
    "  max-music-volume       1..99\n"
    "  panel-lock             on | off\n"
    "  power-on-mode          auto | M1..M4\n"
    "  hdmi-mute              on | off\n"
    "  surround-route         sl-sr | sbl-sbr | both   (where DTS/AC3 surround goes)";

namespace {

// Each char is cast to unsigned char before tolower, because passing a negative char (a non-ASCII
// byte) to tolower is undefined.
std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

// The whole text must be one decimal integer within low..high: "40" passes, while "40x", " 40",
// "+40" and "" fail. On failure `out` is left as it was.
bool ParseInt(const std::string& text, int low, int high, int& out) {
  int value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || value < low || value > high) {
    return false;
  }
  out = value;
  return true;
}

// Comparison is case-insensitive, so "ON", "Yes" and "TRUE" all give true; any other word returns
// false and leaves `out` unchanged.
bool ParseSwitch(const std::string& text, bool& out) {
  const std::string t = Lower(text);
  if (t == "on" || t == "1" || t == "yes" || t == "true") {
    out = true;
    return true;
  }
  if (t == "off" || t == "0" || t == "no" || t == "false") {
    out = false;
    return true;
  }
  return false;
}

// A stored power-on volume of 0 means off and is printed as "off".
std::string Volume(int v) {
  return v == 0 ? "off" : std::to_string(v);
}

// An empty optional from SurroundRouteOf prints "unknown", and so does a value that matches no
// case of the switch.
const char* RouteName(const MachineSettings& s) {
  const auto route = ml::SurroundRouteOf(s);
  if (!route) return "unknown";
  switch (*route) {
    case ml::SurroundRoute::SideSurround:
      return "sl-sr";
    case ml::SurroundRoute::BackSurround:
      return "sbl-sbr";
    case ml::SurroundRoute::Both:
      return "both";
  }
  return "unknown";
}

// 0 is printed as "auto" and 3 as "M3".
std::string ModeName(int mode) {
  return mode == 0 ? "auto" : "M" + std::to_string(mode);
}

// A power-on volume (0 off) against its maximum.
bool SetPowerOn(MachineSettings& s, bool mic, const std::string& name, const std::string& text,
                std::string& error, std::string& note) {
  int v = 0;
  // "off" leaves v at 0. Because ParseInt also accepts 0, "0" means off too.
  if (Lower(text) != "off" && !ParseInt(text, 0, ml::machine::kMaxVolume, v)) {
    error = name + " takes off or 1..99, not '" + text + "'";
    return false;
  }
  // The limit is the maximum already held in `s`. For the zero-filled probe in SettingsSetCommand
  // that maximum is kMaxVolume, so no valid value is limited there.
  const int maximum = mic ? ml::MaxMicVolume(s) : ml::MaxMusicVolume(s);
  // For example, with max-mic-volume 60 and a text of 75, the note reads "… 75 is above the
  // maximum (60): set to 60" and 60 is stored.
  if (v > maximum) {
    note = name + " " + std::to_string(v) + " is above the maximum (" + std::to_string(maximum) +
           "): set to " + std::to_string(maximum);
    v = maximum;
  }
  mic ? ml::SetMicPowerOnVolume(s, v) : ml::SetMusicPowerOnVolume(s, v);
  return true;
}

bool SetMaximum(MachineSettings& s, bool mic, const std::string& name, const std::string& text,
                std::string& error, std::string& note) {
  int v = 0;
  // A maximum cannot be off: 0 is refused, unlike the power-on volumes.
  if (!ParseInt(text, 1, ml::machine::kMaxVolume, v)) {
    error = name + " takes 1..99, not '" + text + "'";
    return false;
  }
  mic ? ml::SetMaxMicVolume(s, v) : ml::SetMaxMusicVolume(s, v);
  // The power-on volume is read after the new maximum is stored. With a power-on volume of 50 and
  // a new maximum of 30, it comes down to 30 and `note` says so. A power-on volume of 0 (off)
  // never exceeds a maximum, so it stays off.
  const int powerOn = mic ? ml::MicPowerOnVolume(s) : ml::MusicPowerOnVolume(s);
  if (powerOn > v) {
    note = std::string(mic ? "mic" : "music") + "-power-on-volume " + std::to_string(powerOn) +
           " comes down to " + std::to_string(v);
    mic ? ml::SetMicPowerOnVolume(s, v) : ml::SetMusicPowerOnVolume(s, v);
  }
  return true;
}

}  // namespace

bool SetMachineSetting(MachineSettings& s, const std::string& name, const std::string& text,
                       std::string& error, std::string& note) {
  // The lowered copy is used for comparisons, while the error messages quote the text as the user
  // typed it.
  const std::string t = Lower(text);
  bool on = false;
  if (name == "volume-save") {
    if (t != "power" && t != "mode") {
      error = "volume-save takes power or mode, not '" + text + "'";
      return false;
    }
    ml::SetVolumeSaveMode(s,
                          t == "power" ? ml::VolumeSaveMode::ByPower : ml::VolumeSaveMode::ByMode);
    return true;
  }
  if (name == "mic-power-on-volume") return SetPowerOn(s, true, name, text, error, note);
  if (name == "music-power-on-volume") return SetPowerOn(s, false, name, text, error, note);
  if (name == "max-mic-volume") return SetMaximum(s, true, name, text, error, note);
  if (name == "max-music-volume") return SetMaximum(s, false, name, text, error, note);
  if (name == "panel-lock" || name == "hdmi-mute") {
    if (!ParseSwitch(text, on)) {
      error = name + " takes on or off, not '" + text + "'";
      return false;
    }
    name == "panel-lock" ? ml::SetPanelLocked(s, on) : ml::SetHdmiMute(s, on);
    return true;
  }
  if (name == "power-on-mode") {
    int mode = -1;
    if (t == "auto") mode = 0;
    // Only "m1" to "m4" after lowering are taken: "M3" gives 3, while "M5" and "m10" stay -1 and
    // are refused.
    if (t.size() == 2 && t[0] == 'm' && t[1] >= '1' && t[1] <= '4') mode = t[1] - '0';
    if (mode < 0) {
      error = "power-on-mode takes auto or M1..M4, not '" + text + "'";
      return false;
    }
    ml::SetPowerOnMode(s, mode);
    return true;
  }
  if (name == "surround-route") {
    if (t == "sl-sr") {
      ml::SetSurroundRoute(s, ml::SurroundRoute::SideSurround);
    } else if (t == "sbl-sbr") {
      ml::SetSurroundRoute(s, ml::SurroundRoute::BackSurround);
    } else if (t == "both") {
      ml::SetSurroundRoute(s, ml::SurroundRoute::Both);
    } else {
      error = "surround-route takes sl-sr, sbl-sbr or both, not '" + text + "'";
      return false;
    }
    return true;
  }
  error = "no machine setting named '" + name + "' (see dsptunectl settings set --help)";
  return false;
}

std::string MachineSettingsText(const MachineSettings& s) {
  std::string out;
  // Each value is padded to column 23: "volume-save" (11 characters) gets 12 spaces. A name of 23
  // or more characters still gets one space.
  auto line = [&out](const char* name, const std::string& value) {
    const std::size_t n = std::char_traits<char>::length(name);
    out += name;
    out.append(n < 23 ? 23 - n : 1, ' ');
    out += value + "\n";
  };
  line("volume-save", ml::VolumeSaveModeOf(s) == ml::VolumeSaveMode::ByPower ? "power" : "mode");
  line("mic-power-on-volume", Volume(ml::MicPowerOnVolume(s)));
  line("music-power-on-volume", Volume(ml::MusicPowerOnVolume(s)));
  line("max-mic-volume", std::to_string(ml::MaxMicVolume(s)));
  line("max-music-volume", std::to_string(ml::MaxMusicVolume(s)));
  line("panel-lock", ml::PanelLocked(s) ? "on" : "off");
  line("power-on-mode", ModeName(ml::PowerOnMode(s)));
  line("hdmi-mute", ml::HdmiMute(s) ? "on" : "off");
  line("surround-route", RouteName(s));
  // Read only: kept as the processor gave them.
  line("volume-lock", ml::VolumeLocked(s) ? "on (read only)" : "off (read only)");
  line("mode-lock", ml::ModeLocked(s) ? "on (read only)" : "off (read only)");
  return out;
}

nlohmann::json MachineSettingsJson(const MachineSettings& s) {
  // An off power-on volume becomes JSON null rather than 0. The raw settings are added under
  // "bytes" in whatever form nlohmann serialises MachineSettings.
  auto volume = [](int v) { return v == 0 ? nlohmann::json(nullptr) : nlohmann::json(v); };
  return {{"volumeSave", ml::VolumeSaveModeOf(s) == ml::VolumeSaveMode::ByPower ? "power" : "mode"},
          {"micPowerOnVolume", volume(ml::MicPowerOnVolume(s))},
          {"musicPowerOnVolume", volume(ml::MusicPowerOnVolume(s))},
          {"maxMicVolume", ml::MaxMicVolume(s)},
          {"maxMusicVolume", ml::MaxMusicVolume(s)},
          {"panelLock", ml::PanelLocked(s)},
          {"powerOnMode", ModeName(ml::PowerOnMode(s))},
          {"hdmiMute", ml::HdmiMute(s)},
          {"surroundRoute", RouteName(s)},
          {"volumeLock", ml::VolumeLocked(s)},
          {"modeLock", ml::ModeLocked(s)},
          {"bytes", s}};
}

namespace {

// Connects, checks the protocol and asks for the settings; false (with the
// reason printed) when any of it failed.
bool ReadSettings(Connection& c) {
  if (!c.Connect()) return false;
  if (!c.Identify()) return false;
  // The settings that go back are these with one changed: they must be the
  // answer to this very request.
  if (const core::link::SyncResult r = c.session().ReadMachineSettings(); !r) {
    c.ExplainFailure(r);
    return false;
  }
  return true;
}

}  // namespace

Exit SettingsShowCommand(const HostPort& host, bool json) {
  Connection c(host);
  if (!ReadSettings(c)) return kFailed;
  // DeviceSettings holds what the processor returned for the read that ReadSettings just made.
  const MachineSettings s = c.session().Records().DeviceSettings();
  if (json) {
    std::cout << JsonText(MachineSettingsJson(s)) << "\n";
  } else {
    std::cout << MachineSettingsText(s);
  }
  return std::cout.good() ? kDone : kFailed;
}

Exit SettingsSetCommand(const HostPort& host, const std::string& name, const std::string& value) {
  // Bad names and values are refused before anything is connected.
  {
    // The probe is zero-filled with both maxima at kMaxVolume, so the check depends only on the
    // name and value and not on any processor. Its note is thrown away.
    MachineSettings probe{};
    probe[ml::machine::kMaxMicVolume] = probe[ml::machine::kMaxMusicVolume] =
        ml::machine::kMaxVolume;
    std::string error, note;
    if (!SetMachineSetting(probe, name, value, error, note)) {
      Error(error);
      return kBadUsage;
    }
  }
  Connection c(host);
  if (!ReadSettings(c)) return kFailed;
  std::string error, note;
  // The edit goes into the working copy filled by ReadSettings. The return value is not checked
  // here, because the probe already accepted the same name and value. `note` now reflects the
  // processor's real maxima.
  c.session().Records().UpdateWorkingSettings(
      [&](MachineSettings& w) { SetMachineSetting(w, name, value, error, note); });
  if (!note.empty()) std::cerr << "dsptunectl: " << note << "\n";
  // What is printed is the block actually sent, not a fresh read.
  const MachineSettings sent = c.session().ApplyMachineSettings();
  // The session may have closed while sending. Otherwise success needs the processor's answer
  // within kAnswerWait.
  if (!c.session().IsOpen() || !c.session().AwaitLastAnswer(kAnswerWait)) {
    return c.Failed("applying the machine settings");
  }
  std::cout << MachineSettingsText(sent);
  return std::cout.good() ? kDone : kFailed;
}

}  // namespace cli
