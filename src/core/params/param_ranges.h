#pragma once

#include <array>
#include <optional>

#include "core/params/named_params.h"

// The values each scalar parameter takes, in its user unit: what the
// window's controls can send. The pages' control tables and the command
// line's checks both read them from here.

namespace core::params {

// minimum..maximum; with a step, only minimum + k x step (a switch sent as
// 0 or 100, the phase as -100 or 100). Whole numbers for the int kinds.
struct ParamRange {
  double minimum = 0;
  double maximum = 0;
  double step = 0;  // 0: any value between the ends

  // The ends as slider positions of `scale` positions per unit.
  constexpr int MinimumPosition(int scale = 1) const { return Position(minimum, scale); }
  constexpr int MaximumPosition(int scale = 1) const { return Position(maximum, scale); }

 private:
  static constexpr int Position(double v, int scale) {
    const double p = v * scale;
    return static_cast<int>(p < 0 ? p - 0.5 : p + 0.5);
  }
};

// ---- The ranges of the pages' controls.
// The ribbon's master volumes (mic, effect, reverb, echo, music).
inline constexpr ParamRange kMasterVolumeRange{0, 99};
// Percent levels: mic inputs, output and record mixes, the record level,
// the music inputs, the harmonic generator, the sub level.
inline constexpr ParamRange kLevelRange{0, 100};
// Noise gates of the mic inputs and of the music.
inline constexpr ParamRange kNoiseGateRange{0, 100};
// The music pitch, in steps.
inline constexpr ParamRange kMusicPitchRange{-5, 5};
// A channel's sound-field level.
inline constexpr ParamRange kFieldLevelRange{0, 500};
// A channel's delay, ms (the output page's slider in tenths).
inline constexpr ParamRange kOutputDelayRange{1.4, 100};
// Mutes and mic routing: 100 on (routed), 0 muted.
inline constexpr ParamRange kOnOffPercentRange{0, 100, 100};
// A channel's phase: 100 normal, -100 inverted.
inline constexpr ParamRange kPhaseRange{-100, 100, 200};
// Switches, bypasses and the echo type: 0 or 1.
inline constexpr ParamRange kSwitchRange{0, 1};
// A channel's speaker position in the output page's list.
inline constexpr ParamRange kSpeakerPositionRange{0, 7};
// The music input source.
inline constexpr ParamRange kMusicSourceRange{0, 13};
// The effect list of the mic and music page.
inline constexpr ParamRange kEffectLevelRange{0, 100};
inline constexpr ParamRange kEffectPredelayRange{2, 200};  // ms
inline constexpr ParamRange kReverbTimeRange{0, 100};      // position: x 49.6 + 40 ms
inline constexpr ParamRange kEchoTimeRange{160, 260};      // ms
inline constexpr ParamRange kEchoStartVolumeRange{40, 100};
inline constexpr ParamRange kEchoVolumeDecayRange{20, 90};
// The frequency shift's delay, ms: what shift frequencies 8..2 Hz send
// (1000 / (4 x f) - 25).
inline constexpr ParamRange kShiftDelayRange{6.25, 100};
// The features dialog.
inline constexpr ParamRange kExciterLowFrequencyRange{70, 450};       // Hz
inline constexpr ParamRange kExciterMidFrequencyRange{800, 5000};     // Hz
inline constexpr ParamRange kExciterHighFrequencyRange{3200, 18000};  // Hz
inline constexpr ParamRange kExciterGainRange{0, 12};                 // dB
inline constexpr ParamRange kMusicBassDelayRange{0, 20};              // ms
inline constexpr ParamRange kMusicBassGainRange{0, 300};              // %

namespace detail {

constexpr std::array<std::optional<ParamRange>, kParamCount> BuildParamRanges() {
  std::array<std::optional<ParamRange>, kParamCount> r{};
  auto set = [&](ParamName name, ParamRange range) { r[name.Row()] = range; };
  for (int i = 0; i < 4; ++i) {
    set(kMicVolume[i], kLevelRange);
    set(kMicNoiseGate[i], kNoiseGateRange);
    set(kMicToChannelA[i], kOnOffPercentRange);
    set(kMicToChannelB[i], kOnOffPercentRange);
  }
  set(kAutoSubOn, kSwitchRange);
  set(kAutoSubLevel, kLevelRange);
  set(kMicMasterVolume, kMasterVolumeRange);
  set(kMicOn, kOnOffPercentRange);
  set(kEffectMasterVolume, kMasterVolumeRange);
  set(kEffectOn, kOnOffPercentRange);
  for (ParamName n : {kMicAEqBypass, kMicBEqBypass, kMicAShiftOff, kMicBShiftOff, kMicAMaxBassOff,
                      kMicBMaxBassOff}) {
    set(n, kSwitchRange);
  }
  set(kMicAShiftDelay, kShiftDelayRange);
  set(kMicBShiftDelay, kShiftDelayRange);

  for (ParamName n : {kEchoAEqBypass, kEchoAType, kEchoBEqBypass, kEchoBType, kReverbAEqBypass,
                      kReverbBEqBypass}) {
    set(n, kSwitchRange);
  }
  for (ParamName n : {kEchoALevel, kEchoBLevel, kReverbALevel, kReverbBLevel}) {
    set(n, kEffectLevelRange);
  }
  for (ParamName n : {kEchoAPredelay, kEchoBPredelay, kReverbAPredelay, kReverbBPredelay}) {
    set(n, kEffectPredelayRange);
  }
  for (ParamName n : {kReverbATime, kReverbATime2, kReverbBTime, kReverbBTime2}) {
    set(n, kReverbTimeRange);
  }
  set(kEchoATime, kEchoTimeRange);
  set(kEchoBTime, kEchoTimeRange);
  set(kEchoAStartVolume, kEchoStartVolumeRange);
  set(kEchoBStartVolume, kEchoStartVolumeRange);
  set(kEchoAVolumeDecay, kEchoVolumeDecayRange);
  set(kEchoBVolumeDecay, kEchoVolumeDecayRange);
  set(kEchoMasterVolume, kMasterVolumeRange);
  set(kEchoOn, kOnOffPercentRange);
  set(kReverbMasterVolume, kMasterVolumeRange);
  set(kReverbOn, kOnOffPercentRange);

  set(kMusicEqBypass, kSwitchRange);
  set(kMusicMasterVolume, kMasterVolumeRange);
  set(kMusicOn, kOnOffPercentRange);
  set(kAutoMusicLevelOff, kSwitchRange);
  set(kMusicNoiseGate, kNoiseGateRange);
  set(kMusicSource, kMusicSourceRange);
  for (ParamName n : kMusicSourceLevels) set(n, kLevelRange);
  set(kMusicBassDelay, kMusicBassDelayRange);
  set(kMusicBassGain, kMusicBassGainRange);

  for (int c = 0; c < kOutputCount; ++c) {
    for (ParamName n : {OutputEqBypass(c), OutputDelayOff(c), OutputCompressorSwitch(c)}) {
      set(n, kSwitchRange);
    }
    set(OutputChannelType(c), kSpeakerPositionRange);
    set(OutputDelay(c), kOutputDelayRange);
    for (ParamName n :
         {OutputMixDirect(c), OutputMixReverb(c), OutputMixEcho(c), OutputMixMusic(c)}) {
      set(n, kLevelRange);
    }
    set(OutputFieldLevel(c), kFieldLevelRange);
    set(OutputPhase(c), kPhaseRange);
    set(OutputOn(c), kOnOffPercentRange);
  }

  set(kRecordEqBypass, kSwitchRange);
  set(kRecordCompressorSwitch, kSwitchRange);
  for (ParamName n :
       {kRecordMixDirect, kRecordMixReverb, kRecordMixEcho, kRecordMixMusic, kRecordLevel}) {
    set(n, kLevelRange);
  }

  set(kExciterLowFrequency, kExciterLowFrequencyRange);
  set(kExciterMidFrequency, kExciterMidFrequencyRange);
  set(kExciterHighFrequency, kExciterHighFrequencyRange);
  for (ParamName n : {kExciterLowGain, kExciterMidGain, kExciterHighGain}) {
    set(n, kExciterGainRange);
  }
  for (ParamName n : {kHarmonicGain, kHarmonicOrder, kHarmonicMix, kHarmonicLevel}) {
    set(n, kLevelRange);
  }
  set(kExciterEqOn, kSwitchRange);
  set(kExciterOn, kSwitchRange);
  return r;
}

// True when every scalar row, and only those, has a range.
constexpr bool EveryScalarRowHasARange(
    const std::array<std::optional<ParamRange>, kParamCount>& ranges) {
  for (std::size_t i = 0; i < kParamCount; ++i) {
    const bool scalar = kParamTable[i].HasMirror() && kParamTable[i].HasSlot();
    if (scalar != ranges[i].has_value()) return false;
  }
  return true;
}

}  // namespace detail

// By table row.
inline constexpr std::array<std::optional<ParamRange>, kParamCount> kParamRanges =
    detail::BuildParamRanges();
static_assert(detail::EveryScalarRowHasARange(kParamRanges),
              "every scalar parameter has a range, and no block one");

// The range of (module, param); nothing for a pair that is not a scalar
// row of the table.
constexpr std::optional<ParamRange> RangeOf(int module, int param) {
  const auto row = FindParamRow(module, param);
  return row ? kParamRanges[*row] : std::nullopt;
}
constexpr std::optional<ParamRange> RangeOf(ParamName name) {
  return name.Valid() ? kParamRanges[name.Row()] : std::nullopt;
}

// A value in the parameter's user unit against its range: inside the ends
// and on a step. Float kinds are compared as the single-precision value
// the model keeps ("1.4" ms is the single nearest 1.4).
constexpr bool RangeHolds(const ParamRange& range, ValueKind kind, ParamValue value) {
  if (kind == ValueKind::Float || kind == ValueKind::Milliseconds) {
    const float v = value.AsFloat();
    if (!(v >= static_cast<float>(range.minimum) && v <= static_cast<float>(range.maximum))) {
      return false;
    }
    return true;
  }
  const long long v = value.AsInt();
  const long long low = static_cast<long long>(range.minimum);
  const long long high = static_cast<long long>(range.maximum);
  if (v < low || v > high) return false;
  const long long step = static_cast<long long>(range.step);
  return step == 0 || (v - low) % step == 0;
}

}  // namespace core::params
