/*
 * Connects the sliders and ticks of the features dialog to the values they edit. kSliders gives
 * each slider its position range and unit. View reads one feature from the model's mirror, display
 * values or band store, and returns a clamped position and a label. Move clamps a new position and
 * routes it: the mic bass level, the music bass frequency and the music compressor go through
 * EqBank, and the rest go to ParamModel::SetParam on the parameter listed in kParamSliders. Tick
 * sets the on/off parameters and inverts the ones stored as "off" flags. Refresh views the
 * features in kFeatureRefreshOrder.
 */
#include "core/params/loudness_features.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/params/eq_kinds.h"
#include "core/params/param_ranges.h"
#include "core/params/image_check.h"

namespace core::params {
namespace {

// How a slider's value is kept and shown.
enum class Unit : std::uint8_t { Hz, Db, Percent, Ms, Threshold, Ratio, CompressorMs };

// Positions are ints in slider units. The ratio counts tenths, so 10..300 means 1.0:1 to 30.0:1.
struct SliderInfo {
  Feature feature;
  int minimum;
  int maximum;
  Unit unit;
};

// A slider that edits one parameter: that parameter's range (param_ranges.h).
constexpr SliderInfo SliderOf(Feature f, const ParamRange& range, Unit unit) {
  return {f, range.MinimumPosition(), range.MaximumPosition(), unit};
}

// MicBassLevel's 0..40 is the boost, which is the negated -40..0 dB level. A feature missing here
// gets the range 0..1 and no move text.
constexpr SliderInfo kSliders[] = {
    SliderOf(Feature::ExciterLowFrequency, kExciterLowFrequencyRange, Unit::Hz),
    SliderOf(Feature::ExciterLowGain, kExciterGainRange, Unit::Db),
    SliderOf(Feature::ExciterMidFrequency, kExciterMidFrequencyRange, Unit::Hz),
    SliderOf(Feature::ExciterMidGain, kExciterGainRange, Unit::Db),
    SliderOf(Feature::ExciterHighFrequency, kExciterHighFrequencyRange, Unit::Hz),
    SliderOf(Feature::ExciterHighGain, kExciterGainRange, Unit::Db),
    SliderOf(Feature::HarmonicGain, kLevelRange, Unit::Percent),
    SliderOf(Feature::HarmonicOrder, kLevelRange, Unit::Percent),
    SliderOf(Feature::HarmonicMix, kLevelRange, Unit::Percent),
    SliderOf(Feature::HarmonicLevel, kLevelRange, Unit::Percent),
    {Feature::MicBassLevel, 0, 40, Unit::Db},
    {Feature::MusicBassFrequency, 20, 300, Unit::Hz},
    SliderOf(Feature::MusicBassDelay, kMusicBassDelayRange, Unit::Ms),
    SliderOf(Feature::MusicBassGain, kMusicBassGainRange, Unit::Percent),
    SliderOf(Feature::AutoSubLevel, kLevelRange, Unit::Percent),
    {Feature::MusicLevelThreshold, -60, 0, Unit::Threshold},
    {Feature::MusicLevelRatio, 10, 300, Unit::Ratio},
    {Feature::MusicLevelAttack, 1, 100, Unit::CompressorMs},
    {Feature::MusicLevelRelease, 1, 1000, Unit::CompressorMs},
};

// A linear scan that returns the first match, or null for the tick-only features.
const SliderInfo* Slider(Feature f) {
  for (const SliderInfo& s : kSliders) {
    if (s.feature == f) return &s;
  }
  return nullptr;
}

// The exciter's scalar sliders and the percent sliders, by their parameter.
struct ParamSlider {
  Feature feature;
  ParamName param;
};
// Only features edited through one named parameter appear here. The mic bass level, bass frequency
// and compressor sliders take their own paths in View and Move.
constexpr ParamSlider kParamSliders[] = {
    {Feature::ExciterLowFrequency, kExciterLowFrequency},
    {Feature::ExciterLowGain, kExciterLowGain},
    {Feature::ExciterMidFrequency, kExciterMidFrequency},
    {Feature::ExciterMidGain, kExciterMidGain},
    {Feature::ExciterHighFrequency, kExciterHighFrequency},
    {Feature::ExciterHighGain, kExciterHighGain},
    {Feature::HarmonicGain, kHarmonicGain},
    {Feature::HarmonicOrder, kHarmonicOrder},
    {Feature::HarmonicMix, kHarmonicMix},
    {Feature::HarmonicLevel, kHarmonicLevel},
    {Feature::MusicBassDelay, kMusicBassDelay},
    {Feature::MusicBassGain, kMusicBassGain},
    {Feature::AutoSubLevel, kAutoSubLevel},
};

const ParamName* ParamOf(Feature f) {
  for (const ParamSlider& s : kParamSliders) {
    if (s.feature == f) return &s.param;
  }
  return nullptr;
}

// The music compressor's value a slider edits: 0 threshold, 1 ratio,
// 2 attack, 3 release (CompressorDisplay::Field); -1 for other sliders.
int CompressorField(Feature f) {
  switch (f) {
    case Feature::MusicLevelThreshold:
      return 0;
    case Feature::MusicLevelRatio:
      return 1;
    case Feature::MusicLevelAttack:
      return 2;
    case Feature::MusicLevelRelease:
      return 3;
    default:
      return -1;
  }
}

// What a slider's label shows of a stored value (in slider units): the
// value itself while it lies within the plausible limits of the slider's
// range (image_check.h), so that a processor's value just outside reads as
// it is; a value far outside (or NaN) as the slider's end, never as an
// extreme.
double Shown(const SliderInfo& s, double value) {
  // Take the ratio slider, 10..300 tenths: its plausible window is -280..590. A processor value of
  // 300.003 tenths is shown as it is, while 1000 is shown as 300 and NaN as 10.
  if (Plausible(s.minimum, s.maximum).Holds(value)) return value;
  return std::isnan(value) ? s.minimum : std::clamp<double>(value, s.minimum, s.maximum);
}

std::string Format(const char* format, int value) {
  char text[48];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

std::string Format(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

}  // namespace

// The tick features have no slider and get 0..1.
FeatureRange FeatureRangeOf(Feature f) {
  if (const SliderInfo* s = Slider(f)) return {s->minimum, s->maximum};
  return {0, 1};
}

int ClampFeaturePosition(Feature f, int position) {
  const FeatureRange r = FeatureRangeOf(f);
  return std::clamp(position, r.minimum, r.maximum);
}

// Builds the label shown while dragging, from the position alone. For the ratio, position 25 reads
// "2.5:1".
std::string FeatureMoveText(Feature f, int position) {
  const SliderInfo* s = Slider(f);
  if (s == nullptr) return {};
  switch (s->unit) {
    case Unit::Hz:
      return Format("%dHz", position);
    case Unit::Db:
      return Format("%ddB", position);
    case Unit::Percent:
      return Format("%d%%", position);
    case Unit::Ms:
      return Format("%dms", position);
    case Unit::Threshold:
      return Format("%.0fdB", static_cast<double>(position));
    case Unit::Ratio:
      return Format("%.1f:1", static_cast<double>(static_cast<float>(position) / 10.0f));
    case Unit::CompressorMs:
      return Format("%.0fms", static_cast<double>(position));
  }
  return {};
}

FeatureView LoudnessFeatures::View(Feature f) const {
  FeatureView v;
  v.feature = f;
  switch (f) {
    case Feature::ExciterOn:
      // The tick features return only a 0/1 position and leave the text empty. MicMaxBass reads
      // only mic A's off flag, although Tick writes both mics.
      v.position = model_.Mirror(kExciterOn).AsInt() != 0 ? 1 : 0;
      return v;
    case Feature::ExciterEqOn:
      v.position = model_.Mirror(kExciterEqOn).AsInt() != 0 ? 1 : 0;
      return v;
    case Feature::MicMaxBass:
      v.position = model_.Mirror(kMicAMaxBassOff).AsInt() == 0 ? 1 : 0;
      return v;
    case Feature::AutoSubOn:
      v.position = model_.Mirror(kAutoSubOn).AsInt() != 0 ? 1 : 0;
      return v;
    case Feature::AutoMusicLevelOn:
      v.position = model_.Mirror(kAutoMusicLevelOff).AsInt() == 0 ? 1 : 0;
      return v;
    case Feature::MicBassLevel: {
      // The level is -40..0 dB; the slider and its label show the boost.
      // In double: the negation of the lowest int does not fit an int.
      const double boost = -static_cast<double>(model_.Display().loudnessLevel);
      // The position from TruncToInt32 is clamped to 0..40, while the label shows the unclamped
      // boost within the plausible window.
      v.position = ClampFeaturePosition(f, TruncToInt32(boost));
      v.text = Format("%.0fdB", Shown(*Slider(f), boost));
      return v;
    }
    case Feature::MusicBassFrequency: {
      const auto band = ReadBand(model_.Store(), kMusicBassEqKind, kMusicBassBand);
      // With no band in the store, the frequency is 0 Hz. The slider then sits at 20, but the
      // label reads "0Hz", because 0 lies within the window -260..580.
      const int hz = band ? band->frequency : 0;
      v.position = ClampFeaturePosition(f, hz);
      v.text = Format("%.0fHz", Shown(*Slider(f), hz));
      return v;
    }
    case Feature::MusicBassDelay: {
      const int ms = model_.Mirror(kMusicBassDelay).AsInt();
      v.position = ClampFeaturePosition(f, ms);
      v.text = Format("%.0fms", Shown(*Slider(f), ms));
      return v;
    }
    default:
      break;
  }
  // The ratio is scaled to tenths for the position, so 4.0 becomes position 40 and the label
  // "4.0:1". The threshold and times are used as they are.
  if (const int field = CompressorField(f); field >= 0) {
    const float value = model_.Display().musicCompressor.Field(field);
    if (field == 1) {
      v.position = ClampFeaturePosition(f, TruncToInt32(value * 10.0f));
      v.text = Format("%.1f:1", Shown(*Slider(f), static_cast<double>(value) * 10.0) / 10.0);
    } else {
      v.position = ClampFeaturePosition(f, TruncToInt32(value));
      v.text = Format(field == 0 ? "%.0fdB" : "%.0fms", Shown(*Slider(f), value));
    }
    return v;
  }
  const ParamName* param = ParamOf(f);
  const SliderInfo* s = Slider(f);
  if (param == nullptr || s == nullptr) return v;
  const ParamValue value = model_.Mirror(*param);
  v.position = ClampFeaturePosition(f, value.AsInt());
  if (s->unit == Unit::Percent) {
    // The percent labels come from the integer value, while the Hz and dB labels come from the
    // float.
    v.text = Format("%.0f%%", Shown(*s, value.AsInt()));
  } else {
    v.text = Format(s->unit == Unit::Hz ? "%.0fHz" : "%.0fdB", Shown(*s, value.AsFloat()));
  }
  return v;
}

std::vector<FeatureView> LoudnessFeatures::Refresh() const {
  std::vector<FeatureView> views;
  views.reserve(kFeatureRefreshOrder.size());
  // The views come back in kFeatureRefreshOrder's order, one for each entry.
  for (Feature f : kFeatureRefreshOrder) views.push_back(View(f));
  return views;
}

// An unknown feature is ignored. The position is clamped first, so every path below receives a
// value inside the slider's range.
void LoudnessFeatures::Move(Feature f, int position) {
  const SliderInfo* s = Slider(f);
  if (s == nullptr) return;
  const int p = ClampFeaturePosition(f, position);
  if (f == Feature::MicBassLevel) {
    // Position 12 sets the level to -12 dB.
    eq_.SetLoudnessLevel(static_cast<float>(-p));
    return;
  }
  if (f == Feature::MusicBassFrequency) {
    // Moving the bass frequency re-sends the whole band with a fixed filter type, 0 dB gain and
    // kMusicBassQ.
    eq_.SendEqBand(kMusicBassEqKind, kMusicBassBand, kMusicBassFilterType, p, 0.0f, kMusicBassQ,
                   0.0f);
    return;
  }
  if (const int field = CompressorField(f); field >= 0) {
    // Starts from the current display values and replaces only the moved field. All four values go
    // to SetMusicCompressor, which sanitizes them. A ratio position of 25 becomes 2.5.
    CompressorDisplay c = model_.Display().musicCompressor;
    c.SetField(field, field == 1 ? static_cast<float>(p) / 10.0f : static_cast<float>(p));
    eq_.SetMusicCompressor(c.threshold, c.ratio, c.attackMs, c.releaseMs);
    return;
  }
  const ParamName* param = ParamOf(f);
  if (param == nullptr) return;
  // Percents go as the whole percent; frequencies, gains and the delay as
  // floats (the table's kind converts each).
  if (s->unit == Unit::Percent) {
    // The int and float overloads of SetParam decide how the value is stored.
    model_.SetParam(*param, p);
  } else {
    model_.SetParam(*param, static_cast<float>(p));
  }
}

// A feature with no tick is ignored. MicMaxBass writes both mics' off flags, and like
// AutoMusicLevelOn it stores the inverse of the tick.
void LoudnessFeatures::Tick(Feature f, bool ticked) {
  switch (f) {
    case Feature::ExciterOn:
      model_.SetParam(kExciterOn, ticked ? 1 : 0);
      break;
    case Feature::ExciterEqOn:
      model_.SetParam(kExciterEqOn, ticked ? 1 : 0);
      break;
    case Feature::MicMaxBass:
      model_.SetParam(kMicAMaxBassOff, ticked ? 0 : 1);
      model_.SetParam(kMicBMaxBassOff, ticked ? 0 : 1);
      break;
    case Feature::AutoSubOn:
      model_.SetParam(kAutoSubOn, ticked ? 1 : 0);
      break;
    case Feature::AutoMusicLevelOn:
      model_.SetParam(kAutoMusicLevelOff, ticked ? 0 : 1);
      break;
    default:
      break;
  }
}

}  // namespace core::params
