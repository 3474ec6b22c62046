#pragma once

#include <algorithm>
#include <array>
#include <optional>

#include "core/params/named_params.h"
#include "core/params/param_ranges.h"

namespace ui {

// One master control of the ribbon, present in both categories.
struct MasterControl {
  const char* key;  // for tests and traces
  int labelIn, sliderIn, muteIn;
  int labelOut, sliderOut, muteOut;  // mute -1: none
  int minimum, maximum, width;
  core::params::ParamName value;                // what the slider sends; pitch: a block word
  std::optional<core::params::ParamName> mute;  // 100 on, 0 muted
  const char* prefixZh;
  const char* prefixEn;
};

// The master volumes' and the noise gate's ranges (param_ranges.h).
inline constexpr int kVolumeMin = core::params::kMasterVolumeRange.MinimumPosition();
inline constexpr int kVolumeMax = core::params::kMasterVolumeRange.MaximumPosition();
inline constexpr int kGateMin = core::params::kNoiseGateRange.MinimumPosition();
inline constexpr int kGateMax = core::params::kNoiseGateRange.MaximumPosition();

enum MasterIndex { kMic = 0, kEffect, kReverb, kEcho, kMusic, kNoiseGate, kPitch, kMasterCount };

inline constexpr std::array<MasterControl, kMasterCount> kMasterControls{{
    MasterControl{"mic", 32832, 32829, 32847, 32857, 32858, 32859, kVolumeMin, kVolumeMax, 90,
                  core::params::kMicMasterVolume, core::params::kMicOn,
                  "话筒音量:", "Mic    Vol: "},
    MasterControl{"effect", 32833, 32830, 32939, 32860, 32861, 32940, kVolumeMin, kVolumeMax, 90,
                  core::params::kEffectMasterVolume, core::params::kEffectOn,
                  "效果总音量:", "Effect    Vol:"},
    MasterControl{"reverb", 32920, 32918, 32848, 32921, 32919, 32862, kVolumeMin, kVolumeMax, 90,
                  core::params::kReverbMasterVolume, core::params::kReverbOn,
                  "混响音量:  ", "Reverb Vol:"},
    MasterControl{"echo", 32837, 32806, 32849, 32863, 32864, 32865, kVolumeMin, kVolumeMax, 90,
                  core::params::kEchoMasterVolume, core::params::kEchoOn, "回声音量:", "Echo Vol:"},
    MasterControl{"music", 32834, 32831, 32850, 32866, 32867, 32868, kVolumeMin, kVolumeMax, 90,
                  core::params::kMusicMasterVolume, core::params::kMusicOn,
                  "音乐音量:", "Music Vol:"},
    MasterControl{"noisegate", 32842, 32846, -1, 32878, 32879, -1, kGateMin, kGateMax, 100,
                  core::params::kMusicNoiseGate, std::nullopt, "音乐噪声门:", "Noisegate:"},
    MasterControl{"pitch", -1, 32841, -1, -1, 32880, -1,
                  core::params::kMusicPitchRange.MinimumPosition(),
                  core::params::kMusicPitchRange.MaximumPosition(), 100, core::params::kMusicPitch,
                  std::nullopt, "音乐变调:", "Music Pitch:"},
}};

// What a master control shows of a value decoded from the processor: the
// value clamped into the slider's range, never an extreme the processor
// (or a damaged image) holds.
constexpr int ShownValue(int master, int value) {
  const MasterControl& c = kMasterControls[static_cast<std::size_t>(master)];
  return std::clamp(value, c.minimum, c.maximum);
}

// The panel that holds the pitch and noise-gate sliders, and its caption
// words (built and re-texted without the colon).
inline constexpr int kPitchPanel = 5;

}  // namespace ui
