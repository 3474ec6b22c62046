#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/params/eq_bank.h"
#include "core/params/param_model.h"

namespace core::params {

// The controls of the features dialog, by what they edit: the mic exciter
// (three bands and the harmonic generator), the mic bass boost, the music
// bass extension, the automatic sub level and the automatic music input
// level (the music compressor).
enum class Feature : std::uint8_t {
  // Check boxes.
  ExciterOn,         // (14, 11): 1 on
  ExciterEqOn,       // (14, 10): 1 on
  MicMaxBass,        // (1, 43) then (1, 70): 0 on
  AutoSubOn,         // (1, 12): 1 on
  AutoMusicLevelOn,  // (4, 15): 0 on
  // Sliders.
  ExciterLowFrequency,   // (14, 0) Hz
  ExciterLowGain,        // (14, 1) dB
  ExciterMidFrequency,   // (14, 2) Hz
  ExciterMidGain,        // (14, 3) dB
  ExciterHighFrequency,  // (14, 4) Hz
  ExciterHighGain,       // (14, 5) dB
  HarmonicGain,          // (14, 6) %
  HarmonicOrder,         // (14, 7) %
  HarmonicMix,           // (14, 8) %
  HarmonicLevel,         // (14, 9) %
  MicBassLevel,          // the loudness level, -position dB
  MusicBassFrequency,    // band 10 of the music equaliser, a low-pass
  MusicBassDelay,        // (4, 39) ms
  MusicBassGain,         // (4, 40) %
  AutoSubLevel,          // (1, 13) %
  MusicLevelThreshold,   // music compressor, dB
  MusicLevelRatio,       // music compressor, ratio x 10
  MusicLevelAttack,      // music compressor, ms
  MusicLevelRelease,     // music compressor, ms
};
inline constexpr int kFeatureCount = 24;

constexpr bool IsFeatureCheck(Feature f) {
  return f <= Feature::AutoMusicLevelOn;
}

// A slider's range; 0..1 for a check box.
struct FeatureRange {
  int minimum;
  int maximum;
};
FeatureRange FeatureRangeOf(Feature f);
int ClampFeaturePosition(Feature f, int position);

// The order the dialog takes its controls from the model: the mic bass and
// exciter boxes, the mic bass level, the music bass frequency, delay and
// gain, the sub level and its box, the music level box, the four music
// compressor values, the exciter's bands and harmonic controls.
inline constexpr std::array<Feature, kFeatureCount> kFeatureRefreshOrder = {
    Feature::MicMaxBass,           Feature::ExciterOn,           Feature::ExciterEqOn,
    Feature::MicBassLevel,         Feature::MusicBassFrequency,  Feature::MusicBassDelay,
    Feature::MusicBassGain,        Feature::AutoSubLevel,        Feature::AutoSubOn,
    Feature::AutoMusicLevelOn,     Feature::MusicLevelThreshold, Feature::MusicLevelRatio,
    Feature::MusicLevelAttack,     Feature::MusicLevelRelease,   Feature::ExciterLowFrequency,
    Feature::ExciterLowGain,       Feature::ExciterMidFrequency, Feature::ExciterMidGain,
    Feature::ExciterHighFrequency, Feature::ExciterHighGain,     Feature::HarmonicGain,
    Feature::HarmonicOrder,        Feature::HarmonicMix,         Feature::HarmonicLevel,
};

// The music bass extension: band 10 of the music equaliser (EQ kind 6) as a
// low-pass at the slider's frequency, 0 dB, Q 0.707.
inline constexpr int kMusicBassEqKind = 6;
inline constexpr int kMusicBassBand = 10;
inline constexpr int kMusicBassFilterType = 2;
inline constexpr float kMusicBassQ = 0.707f;

// What one control shows. A slider: its position, the stored value
// truncated and clamped into its range, and its value label, which shows
// the stored value itself (an exciter frequency of 60 Hz puts the 70..450
// slider at 70 and reads "60Hz"). A box: position 1 ticked, 0 not, no text.
struct FeatureView {
  Feature feature = Feature::ExciterOn;
  int position = 0;
  std::string text;
  friend bool operator==(const FeatureView&, const FeatureView&) = default;
};

// The value label of a slider while it moves, from its position: "%dHz",
// "%ddB", "%d%%", "%dms"; the music compressor's "%.0fdB", "%.1f:1" of
// position / 10 and "%.0fms". Empty for a box.
std::string FeatureMoveText(Feature f, int position);

// The features dialog's reads and sends. It keeps nothing of its own:
// every read comes from the mirrors, the equaliser store and the display
// values, every change goes through SetParam, SendEqBand, SetLoudnessLevel
// or SetMusicCompressor. UI thread only, like every edit.
class LoudnessFeatures {
 public:
  LoudnessFeatures(ParamModel& model, EqBank& eq) : model_(model), eq_(eq) {}

  FeatureView View(Feature f) const;
  // Every control, in kFeatureRefreshOrder.
  std::vector<FeatureView> Refresh() const;

  // A slider moved to `position` (clamped into its range):
  //   exciter bands (14, 0..5) as floats; harmonic controls (14, 6..9),
  //   (4, 40) and (1, 13) as percents; (4, 39) as float ms;
  //   the mic bass level through SetLoudnessLevel(-position);
  //   the music bass frequency through SendEqBand(6, 10, 2, position, 0,
  //   0.707); the music compressor's four values, with the one of the
  //   slider replaced (the ratio is position / 10), through
  //   SetMusicCompressor. A box does nothing here.
  void Move(Feature f, int position);
  // A box clicked, with its state after the click: (14, 11), (14, 10) and
  // (1, 12) 1 ticked, 0 not; (1, 43) then (1, 70), and (4, 15), 0 ticked,
  // 1 not. A slider does nothing here.
  void Tick(Feature f, bool ticked);

 private:
  ParamModel& model_;
  EqBank& eq_;
};

}  // namespace core::params
