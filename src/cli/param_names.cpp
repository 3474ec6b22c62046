/*
 * Builds the names that `set` and `params` use from one static table. Each row is either a fixed
 * parameter, or an output-channel suffix with a function that gives the parameter for a channel.
 * Build expands each suffix row into one name per output channel, then orders every name by its
 * parameter's table row. NamedParams builds the list once on first use and keeps it.
 * FindNamedParam searches that list in order for an exact name.
 */
#include "cli/param_names.h"

#include <algorithm>
#include <string>

namespace cli {
namespace {

namespace cp = core::params;
using cp::ParamName;

// The names, in one table. An output channel's parameters are named once
// here with their suffix and listed for CH1..CH8 as "ch1-SUFFIX"...
struct Entry {
  // The name for a fixed row, or the suffix for an output row that gets "chN-" put in front of it.
  const char* name;
  // Empty for output rows. Build dereferences it only when output is null, so every fixed row must
  // set it.
  std::optional<ParamName> param;
  // For suffix rows, this maps a zero-based channel index to that channel's parameter. It is null
  // for fixed rows.
  ParamName (*output)(int channel) = nullptr;
};
// clang-format off
const Entry kNames[] = {
    {"mic1-volume", cp::kMic1Volume}, {"mic2-volume", cp::kMic2Volume},
    {"mic3-volume", cp::kMic3Volume}, {"mic4-volume", cp::kMic4Volume},
    {"mic1-noise-gate", cp::kMicNoiseGate[0]}, {"mic2-noise-gate", cp::kMicNoiseGate[1]},
    {"mic3-noise-gate", cp::kMicNoiseGate[2]}, {"mic4-noise-gate", cp::kMicNoiseGate[3]},
    {"auto-sub-on", cp::kAutoSubOn}, {"auto-sub-level", cp::kAutoSubLevel},
    {"mic-volume", cp::kMicMasterVolume}, {"mic-on", cp::kMicOn},
    {"effect-volume", cp::kEffectMasterVolume}, {"effect-on", cp::kEffectOn},
    {"mic-a-eq-bypass", cp::kMicAEqBypass},
    {"mic1-to-a", cp::kMicToChannelA[0]}, {"mic2-to-a", cp::kMicToChannelA[1]},
    {"mic3-to-a", cp::kMicToChannelA[2]}, {"mic4-to-a", cp::kMicToChannelA[3]},
    {"mic-a-shift-delay", cp::kMicAShiftDelay}, {"mic-a-shift-off", cp::kMicAShiftOff},
    {"mic-a-max-bass-off", cp::kMicAMaxBassOff},
    {"mic-b-eq-bypass", cp::kMicBEqBypass},
    {"mic1-to-b", cp::kMicToChannelB[0]}, {"mic2-to-b", cp::kMicToChannelB[1]},
    {"mic3-to-b", cp::kMicToChannelB[2]}, {"mic4-to-b", cp::kMicToChannelB[3]},
    {"mic-b-shift-delay", cp::kMicBShiftDelay}, {"mic-b-shift-off", cp::kMicBShiftOff},
    {"mic-b-max-bass-off", cp::kMicBMaxBassOff},

    {"echo-a-eq-bypass", cp::kEchoAEqBypass}, {"echo-a-type", cp::kEchoAType},
    {"echo-a-level", cp::kEchoALevel}, {"echo-a-predelay", cp::kEchoAPredelay},
    {"echo-a-time", cp::kEchoATime}, {"echo-a-start-volume", cp::kEchoAStartVolume},
    {"echo-a-volume-decay", cp::kEchoAVolumeDecay},
    {"echo-b-eq-bypass", cp::kEchoBEqBypass}, {"echo-b-type", cp::kEchoBType},
    {"echo-b-level", cp::kEchoBLevel}, {"echo-b-predelay", cp::kEchoBPredelay},
    {"echo-b-time", cp::kEchoBTime}, {"echo-b-start-volume", cp::kEchoBStartVolume},
    {"echo-b-volume-decay", cp::kEchoBVolumeDecay},
    {"echo-volume", cp::kEchoMasterVolume}, {"echo-on", cp::kEchoOn},

    {"reverb-a-eq-bypass", cp::kReverbAEqBypass}, {"reverb-a-level", cp::kReverbALevel},
    {"reverb-a-predelay", cp::kReverbAPredelay}, {"reverb-a-time", cp::kReverbATime},
    {"reverb-a-time-2", cp::kReverbATime2},
    {"reverb-b-eq-bypass", cp::kReverbBEqBypass}, {"reverb-b-level", cp::kReverbBLevel},
    {"reverb-b-predelay", cp::kReverbBPredelay}, {"reverb-b-time", cp::kReverbBTime},
    {"reverb-b-time-2", cp::kReverbBTime2},
    {"reverb-volume", cp::kReverbMasterVolume}, {"reverb-on", cp::kReverbOn},

    {"music-eq-bypass", cp::kMusicEqBypass}, {"music-volume", cp::kMusicMasterVolume},
    {"music-on", cp::kMusicOn}, {"auto-music-level-off", cp::kAutoMusicLevelOff},
    {"music-noise-gate", cp::kMusicNoiseGate}, {"music-source", cp::kMusicSource},
    {"music-input0-level", cp::kMusicSourceLevels[0]},
    {"music-input1-level", cp::kMusicSourceLevels[1]},
    {"music-input2-level", cp::kMusicSourceLevels[2]},
    {"music-input3-level", cp::kMusicSourceLevels[3]},
    {"music-input4-level", cp::kMusicSourceLevels[4]},
    {"music-input5-level", cp::kMusicSourceLevels[5]},
    {"music-input6-level", cp::kMusicSourceLevels[6]},
    {"music-input7-level", cp::kMusicSourceLevels[7]},
    {"music-input8-level", cp::kMusicSourceLevels[8]},
    {"music-input9-level", cp::kMusicSourceLevels[9]},
    {"music-input10-level", cp::kMusicSourceLevels[10]},
    {"music-input11-level", cp::kMusicSourceLevels[11]},
    {"music-input12-level", cp::kMusicSourceLevels[12]},
    {"music-input13-level", cp::kMusicSourceLevels[13]},
    {"music-bass-delay", cp::kMusicBassDelay}, {"music-bass-gain", cp::kMusicBassGain},

    // Output channels: "ch1-" .. "ch8-" and these, with OutputParam of the channel.
    {"eq-bypass", {}, &cp::OutputEqBypass}, {"type", {}, &cp::OutputChannelType},
    {"delay", {}, &cp::OutputDelay}, {"delay-off", {}, &cp::OutputDelayOff},
    {"mix-direct", {}, &cp::OutputMixDirect}, {"mix-reverb", {}, &cp::OutputMixReverb},
    {"mix-echo", {}, &cp::OutputMixEcho}, {"mix-music", {}, &cp::OutputMixMusic},
    {"field-level", {}, &cp::OutputFieldLevel}, {"phase", {}, &cp::OutputPhase},
    {"on", {}, &cp::OutputOn}, {"compressor-off", {}, &cp::OutputCompressorSwitch},

    {"record-eq-bypass", cp::kRecordEqBypass}, {"record-mix-direct", cp::kRecordMixDirect},
    {"record-mix-reverb", cp::kRecordMixReverb}, {"record-mix-echo", cp::kRecordMixEcho},
    {"record-mix-music", cp::kRecordMixMusic},
    {"record-compressor-off", cp::kRecordCompressorSwitch}, {"record-level", cp::kRecordLevel},

    {"exciter-low-frequency", cp::kExciterLowFrequency}, {"exciter-low-gain", cp::kExciterLowGain},
    {"exciter-mid-frequency", cp::kExciterMidFrequency}, {"exciter-mid-gain", cp::kExciterMidGain},
    {"exciter-high-frequency", cp::kExciterHighFrequency},
    {"exciter-high-gain", cp::kExciterHighGain},
    {"harmonic-gain", cp::kHarmonicGain}, {"harmonic-order", cp::kHarmonicOrder},
    {"harmonic-mix", cp::kHarmonicMix}, {"harmonic-level", cp::kHarmonicLevel},
    {"exciter-eq-on", cp::kExciterEqOn}, {"exciter-on", cp::kExciterOn},
};
// clang-format on

std::vector<NamedParam> Build() {
  std::vector<NamedParam> out;
  for (const Entry& e : kNames) {
    // A suffix row yields kOutputCount names. For the suffix "delay" and index 2, the name is
    // "ch3-delay" with OutputDelay(2).
    if (e.output != nullptr) {
      for (int c = 0; c < cp::kOutputCount; ++c) {
        out.push_back({"ch" + std::to_string(c + 1) + "-" + e.name, e.output(c)});
      }
    } else {
      out.push_back({e.name, *e.param});
    }
  }
  // Table order: by row.
  std::stable_sort(out.begin(), out.end(), [](const NamedParam& a, const NamedParam& b) {
    return a.param.Row() < b.param.Row();
  });
  return out;
}

}  // namespace

const std::vector<NamedParam>& NamedParams() {
  // A function-local static is initialised exactly once, on the first call, even when first calls
  // race. Every later call returns that same vector.
  static const std::vector<NamedParam> names = Build();
  return names;
}

std::optional<core::params::ParamName> FindNamedParam(std::string_view name) {
  // The match is exact and case-sensitive, and the first entry with the name wins. The cost is
  // linear in the number of names.
  for (const NamedParam& n : NamedParams()) {
    if (n.name == name) return n.param;
  }
  return std::nullopt;
}

}  // namespace cli
