#pragma once

namespace core::params {

// The ranges of the window's controls, in the user's units, for the values
// whose controls live only in the window's tables: the pages and the ribbon
// build their sliders from them, and the image check (image_check.h) takes
// them as what a control can set. Ranges that core operations clamp to are
// next to those operations (output_channels.h, mic_channels.h,
// loudness_features.h, eq_kinds.h, eq_bank.h).
struct ControlRange {
  int minimum;
  int maximum;
};

// Mix levels of the outputs and the record output, the record level and
// the mic inputs' volumes and noise gates, in percent (noise gates in
// ten-thousandths).
inline constexpr ControlRange kLevelRange{0, 100};
// The sound-field level of an output (parameter 24), percent.
inline constexpr ControlRange kFieldLevelRange{0, 500};
// The ribbon's master volumes (mic, effect, reverb, echo, music), percent.
inline constexpr ControlRange kMasterVolumeRange{0, 99};
// The ribbon's music noise gate (ten-thousandths) and music pitch (steps).
inline constexpr ControlRange kMusicNoiseGateRange{0, 100};
inline constexpr ControlRange kMusicPitchRange{-5, 5};

}  // namespace core::params
