/*
 * Checks a device image value by value and names the first one that no control could have set.
 * CheckImage runs three passes in a fixed order: the equaliser band records, then the sound-field
 * and mic bass values at fixed offsets, then each record of kImageRecords. For each record, the
 * header bytes must match its module, parameter and word count before CheckRecordWords judges the
 * words by a Rule. Rules are built once by BuildRules into a static vector, which RuleOf searches.
 * Every range test widens the control's range with Plausible, so a value just past a slider's end
 * still passes.
 */
#include "core/params/image_check.h"

#include <cmath>
#include <cstdio>
#include <numbers>
#include <vector>

#include "core/params/param_ranges.h"
#include "core/params/eq_kinds.h"
#include "core/params/loudness_features.h"
#include "core/params/mic_channels.h"
#include "core/params/named_params.h"
#include "core/params/output_channels.h"
#include "core/params/sound_field.h"
#include "core/params/sound_field_control.h"

namespace core::params {
namespace {

// What the words of one parameter record may hold.
enum class Check : std::uint8_t {
  Choice,            // an integer word below `count`
  Range,             // one word of the row's kind, in user units within Plausible(lo, hi)
  FloatRange,        // one float word within Plausible(lo, hi)
  Finite,            // every word a finite float
  Compressor,        // the seven words of a compressor block
  ShiftCoefficient,  // the frequency-shift phase step, as Hz within Plausible(lo, hi)
};

// One check and its arguments. lo and hi are read only by the range-like checks, count only by
// Choice, and unit only when a Range fault's value is formatted. A default Rule is Finite.
struct Rule {
  Check check = Check::Finite;
  double lo = 0.0;
  double hi = 0.0;
  unsigned count = 0;
  const char* unit = "";
};

// Choice compares the raw word, not its float value, so a switch stored as the float 1.0 fails
// Choice(2).
constexpr Rule Choice(unsigned count) { return {Check::Choice, 0.0, 0.0, count}; }
constexpr Rule Switch() { return Choice(2); }
// lo and hi are in user units. CheckRecordWords converts the word by the row's ValueKind before
// testing it against Plausible(lo, hi).
constexpr Rule Range(double lo, double hi, const char* unit = "") {
  return {Check::Range, lo, hi, 0, unit};
}
constexpr Rule Range(ParamRange r, const char* unit = "") {
  return Range(r.minimum, r.maximum, unit);
}
// Compares the float of the word directly, with no unit conversion.
constexpr Rule FloatRange(double lo, double hi) { return {Check::FloatRange, lo, hi}; }
constexpr Rule Finite() { return {Check::Finite}; }
constexpr Rule Compressor() { return {Check::Compressor}; }

// Dereferences EffectRowOf's result unchecked, so every row passed here needs an entry in the
// effect list.
Rule Effect(int row, const char* unit) {
  const EffectRowInfo info = *EffectRowOf(row);
  return Range(info.minimum, info.maximum, unit);
}
// FeatureRangeOf falls back to 0..1 for a feature without a slider, so such a feature would get a
// 0..1 range here.
Rule FeatureRule(Feature f, const char* unit) {
  const FeatureRange r = FeatureRangeOf(f);
  return Range(r.minimum, r.maximum, unit);
}

struct NamedRule {
  ParamName name;
  Rule rule;
};

// The rules of every row outside the output modules.
std::vector<NamedRule> BuildRules() {
  using F = Feature;
  // RuleOf returns the first entry with a matching name, so if a name were added twice, the later
  // rule would never be used.
  std::vector<NamedRule> rules;
  auto add = [&](ParamName name, Rule rule) { rules.push_back({name, rule}); };
  // A switch that reads 100 on and 0 muted (or routed / not routed).
  const Rule onOff = Range(0, 100, "%");

  // Mic (1): inputs, masters, the features dialog's switches, channels A and B.
  for (int i = 0; i < kMicInputCount; ++i) {
    add(kMicVolume[i], Range(kLevelRange, "%"));
    add(kMicNoiseGate[i], Range(kLevelRange));
    add(kMicToChannelA[i], onOff);
    add(kMicToChannelB[i], onOff);
  }
  add(kAutoSubOn, Switch());
  add(kAutoSubLevel, FeatureRule(F::AutoSubLevel, "%"));
  add(kMicMasterVolume, Range(kMasterVolumeRange, "%"));
  add(kMicOn, onOff);
  add(kEffectMasterVolume, Range(kMasterVolumeRange, "%"));
  add(kEffectOn, onOff);
  // The shift positions 2..8 send the delays 100 .. 6.25 ms.
  for (const ParamName& p : {kMicAShiftCoefficient, kMicBShiftCoefficient}) {
    // Plausible(1, 8) has a margin of 7, so shift rates from -6 to 15 Hz pass.
    add(p, {Check::ShiftCoefficient, 1, 8, 0, "Hz"});
  }
  // The delay word counts samples at 48 kHz, so 4800 reads as 100 ms. The plausible window is
  // -87.5..193.75 ms.
  add(kMicAShiftDelay, Range(6.25, 100, "ms"));
  add(kMicBShiftDelay, Range(6.25, 100, "ms"));
  // g = 10^(L/20) and its inverse for the mic bass level L.
  const double lowestGain = std::pow(10.0, kMinLoudnessLevel / 20.0);
  // With the -40..0 dB level, the gain runs 0.01..1 and its inverse 1..100. Widened, they become
  // -0.98..1.99 and -98..199.
  const double highestGain = std::pow(10.0, kMaxLoudnessLevel / 20.0);
  for (const ParamName& p : {kMicALoudnessGain, kMicBLoudnessGain}) {
    add(p, FloatRange(lowestGain, highestGain));
  }
  for (const ParamName& p : {kMicALoudnessInverseGain, kMicBLoudnessInverseGain}) {
    add(p, FloatRange(1.0 / highestGain, 1.0 / lowestGain));
  }
  add(kMicALoudnessFilter, Finite());
  add(kMicBLoudnessFilter, Finite());
  for (const ParamName& p : {kMicAEqBypass, kMicBEqBypass, kMicAShiftOff, kMicBShiftOff,
                             kMicAMaxBassOff, kMicBMaxBassOff}) {
    add(p, Switch());
  }

  // Echo (2) and reverb (3): the effect list's rows.
  const ParamName echoLevel[2] = {kEchoALevel, kEchoBLevel};
  const ParamName echoPredelay[2] = {kEchoAPredelay, kEchoBPredelay};
  const ParamName echoTime[2] = {kEchoATime, kEchoBTime};
  const ParamName echoStart[2] = {kEchoAStartVolume, kEchoBStartVolume};
  const ParamName echoDecay[2] = {kEchoAVolumeDecay, kEchoBVolumeDecay};
  const ParamName reverbLevel[2] = {kReverbALevel, kReverbBLevel};
  const ParamName reverbPredelay[2] = {kReverbAPredelay, kReverbBPredelay};
  // Each set has two reverb time rows, and both take the reverb time row's range.
  const ParamName reverbTime[4] = {kReverbATime, kReverbATime2, kReverbBTime, kReverbBTime2};
  for (int set = 0; set < 2; ++set) {
    add(echoLevel[set], Effect(kEchoLevelRow, "%"));
    add(echoPredelay[set], Effect(kEchoPredelayRow, "ms"));
    add(echoTime[set], Effect(kEchoTimeRow, "ms"));
    add(echoStart[set], Effect(kEchoStartVolumeRow, "%"));
    add(echoDecay[set], Effect(kEchoVolumeDecayRow, "%"));
    add(reverbLevel[set], Effect(kReverbLevelRow, "%"));
    add(reverbPredelay[set], Effect(kReverbPredelayRow, "ms"));
    add(reverbTime[2 * set], Effect(kReverbTimeRow, "%"));
    add(reverbTime[2 * set + 1], Effect(kReverbTimeRow, "%"));
  }
  for (const ParamName& p : {kEchoAEqBypass, kEchoBEqBypass, kEchoAType, kEchoBType,
                             kReverbAEqBypass, kReverbBEqBypass}) {
    add(p, Switch());
  }
  add(kEchoMasterVolume, Range(kMasterVolumeRange, "%"));
  add(kEchoOn, onOff);
  add(kReverbMasterVolume, Range(kMasterVolumeRange, "%"));
  add(kReverbOn, onOff);

  // Music (4).
  add(kMusicEqBypass, Switch());
  add(kMusicMasterVolume, Range(kMasterVolumeRange, "%"));
  add(kMusicOn, onOff);
  add(kMusicCompressor, Compressor());
  add(kAutoMusicLevelOff, Switch());
  // The count of the pitch slider's positions, so the word must be a zero-based position index.
  add(kMusicPitch, Choice(kMusicPitchRange.MaximumPosition() - kMusicPitchRange.MinimumPosition() + 1));
  add(kMusicNoiseGate, Range(kNoiseGateRange));
  add(kMusicSource, Choice(kMusicSourceCount));
  for (const ParamName& p : kMusicSourceLevels) add(p, Range(kLevelRange, "%"));
  add(kMusicBassDelay, FeatureRule(F::MusicBassDelay, "ms"));
  add(kMusicBassGain, FeatureRule(F::MusicBassGain, "%"));

  // Record (13).
  add(kRecordEqBypass, Switch());
  for (const ParamName& p : {kRecordMixDirect, kRecordMixReverb, kRecordMixEcho, kRecordMixMusic,
                             kRecordLevel}) {
    add(p, Range(kLevelRange, "%"));
  }
  add(kRecordCompressor, Compressor());
  add(kRecordCompressorSwitch, Switch());

  // Loudness (14): the mic exciter.
  add(kExciterLowFrequency, FeatureRule(F::ExciterLowFrequency, "Hz"));
  add(kExciterLowGain, FeatureRule(F::ExciterLowGain, "dB"));
  add(kExciterMidFrequency, FeatureRule(F::ExciterMidFrequency, "Hz"));
  add(kExciterMidGain, FeatureRule(F::ExciterMidGain, "dB"));
  add(kExciterHighFrequency, FeatureRule(F::ExciterHighFrequency, "Hz"));
  add(kExciterHighGain, FeatureRule(F::ExciterHighGain, "dB"));
  add(kHarmonicGain, FeatureRule(F::HarmonicGain, "%"));
  add(kHarmonicOrder, FeatureRule(F::HarmonicOrder, "%"));
  add(kHarmonicMix, FeatureRule(F::HarmonicMix, "%"));
  add(kHarmonicLevel, FeatureRule(F::HarmonicLevel, "%"));
  add(kExciterEqOn, Switch());
  add(kExciterOn, Switch());

  // The outputs CH1..CH8.
  for (int c = 0; c < kOutputCount; ++c) {
    add(OutputEqBypass(c), Switch());
    // The channel type word must be 0..7.
    add(OutputChannelType(c), Choice(8));
    // The delay mode word is only tested for being finite, not as a choice.
    add(OutputDelayMode(c), Finite());
    add(OutputDelay(c), Range(kMinOutputDelayMs, kMaxOutputDelayMs, "ms"));
    add(OutputDelayOff(c), Switch());
    for (const ParamName& p :
         {OutputMixDirect(c), OutputMixReverb(c), OutputMixEcho(c), OutputMixMusic(c)}) {
      add(p, Range(kLevelRange, "%"));
    }
    add(OutputFieldLevel(c), Range(kFieldLevelRange, "%"));
    add(OutputPhase(c), Range(-100, 100, "%"));
    add(OutputOn(c), onOff);
    add(OutputCompressor(c), Compressor());
    add(OutputCompressorSwitch(c), Switch());
    add(OutputFieldFilter(c), Finite());
  }
  return rules;
}

// The static vector is built on the first call, and the language makes that initialisation
// thread-safe. Each lookup then scans every rule. It returns null for an unknown row, and
// CheckRecordWords lets such a record pass.
const Rule* RuleOf(int module, int param) {
  static const std::vector<NamedRule> rules = BuildRules();
  for (const NamedRule& r : rules) {
    if (r.name.Module() == module && r.name.Param() == param) return &r.rule;
  }
  return nullptr;
}

// snprintf cuts the text at 63 characters and always ends it.
std::string Format(const char* format, double v) {
  char text[64];
  std::snprintf(text, sizeof text, format, v);
  return text;
}

// The unit is left off a non-finite value, so NaN reads "nan" rather than "nan %".
std::string WithUnit(double v, const char* unit) {
  std::string text = Format("%g", v);
  if (*unit != '\0' && std::isfinite(v)) text += std::string(" ") + unit;
  return text;
}

// Gives names such as "Mic: mic master volume (1, 14)".
std::string RowName(int module, int param, const char* meaning) {
  char where[24];
  std::snprintf(where, sizeof where, " (%d, %d)", module, param);
  return std::string(ModuleName(module)) + ": " + meaning + where;
}

ImageFault Fault(std::string name, std::string value, std::size_t offset) {
  return ImageFault{std::move(name), std::move(value), offset};
}

// -1 / ln(1 - x) / 48: the time in ms of a compressor time coefficient.
double TimeOfCoefficient(double x) { return -1.0 / std::log(1.0 - x) / 48.0; }

// All seven words must be finite before any of them is interpreted. Words 0 (threshold), 2
// (slope), 5 (attack) and 6 (release) are then range-checked. Words 1, 3 and 4 only need to be
// finite. Each fault carries the offset of the word it names, at + 4 × index.
std::optional<ImageFault> CheckCompressor(const DeviceImage& image, std::size_t at,
                                          const std::string& name) {
  Word w[7];
  for (int i = 0; i < 7; ++i) {
    w[i] = LoadBe32(image.data() + at + 4 * i);
    if (!std::isfinite(BitsFloat(w[i]))) {
      return Fault(name + " word " + std::to_string(i), Format("%g", BitsFloat(w[i])), at + 4 * i);
    }
  }
  const double threshold = BitsFloat(w[0]);
  if (!Plausible(kMinCompressorThreshold, kMaxCompressorThreshold).Holds(threshold)) {
    return Fault(name + " threshold", WithUnit(threshold, "dB"), at);
  }
  // The slope word is 1 - 1/ratio: 1 and above is no ratio at all.
  const double slope = BitsFloat(w[2]);
  // Slope 0.5 gives a 2:1 ratio, and 0.9 gives 10:1. A slope of 1 or more would divide by zero or
  // give a negative ratio, so the condition below rejects it before the ratio is trusted.
  const double ratio = 1.0 / (1.0 - slope);
  if (!(slope < 1.0) ||
      !Plausible(kMinCompressorRatio, kMaxCompressorRatio).Holds(ratio)) {
    return Fault(name + " ratio", slope < 1.0 ? Format("%g:1", ratio) : Format("slope %g", slope),
                 at + 8);
  }
  struct Time {
    int word;
    const char* what;
    float minimum, maximum;
  };
  const Time times[] = {{5, " attack", kMinCompressorAttackMs, kMaxCompressorAttackMs},
                        {6, " release", kMinCompressorReleaseMs, kMaxCompressorReleaseMs}};
  for (const Time& t : times) {
    const double x = BitsFloat(w[t.word]);
    if (x == 0.0) continue;  // endlessly slow: the processor's own zero word
    // The coefficient 1 - e^(-1/(48 t)) lies in 0..1. For example, 10 ms encodes as about 0.002081
    // and decodes back to 10. A value outside 0..1 gives NaN, which Holds rejects, so the fault
    // shows the raw coefficient instead of a time.
    const double ms = x >= 0.0 && x <= 1.0 ? TimeOfCoefficient(x) : NAN;
    if (!Plausible(t.minimum, t.maximum).Holds(ms)) {
      return Fault(name + t.what,
                   std::isnan(ms) ? Format("coefficient %g", x) : WithUnit(ms, "ms"),
                   at + 4 * static_cast<std::size_t>(t.word));
    }
  }
  return std::nullopt;
}

// The fault offsets are counted from r.FirstWord(). Choice, Range, FloatRange and ShiftCoefficient
// test only the first word. Compressor reads seven words and Finite reads r.words.
std::optional<ImageFault> CheckRecordWords(const DeviceImage& image, const ImageRecord& r,
                                           const std::string& name) {
  const std::size_t at = r.FirstWord();
  const ParamEntry* row = FindParam(r.module, r.param);
  const Rule* rule = RuleOf(r.module, r.param);
  if (row == nullptr || rule == nullptr) return std::nullopt;  // a record no row names
  const Word word = LoadBe32(image.data() + at);
  const float f = BitsFloat(word);
  switch (rule->check) {
    case Check::Choice:
      if (word >= rule->count) return Fault(name, Format("%.0f", static_cast<double>(word)), at);
      return std::nullopt;
    case Check::Range: {
      double v = 0.0;
      switch (row->kind) {
        // For example, a Percent word of 0.5 reads as 50 %, and a Milliseconds word of 2400
        // samples reads as 50 ms. A NaN float stays NaN and fails Holds.
        case ValueKind::Percent: v = static_cast<double>(f) * 100.0; break;
        case ValueKind::TenThousandths: v = static_cast<double>(f) * 10000.0; break;
        case ValueKind::Milliseconds: v = static_cast<double>(word) * 1000.0 / 48000.0; break;
        default: v = f; break;
      }
      if (!Plausible(rule->lo, rule->hi).Holds(v)) return Fault(name, WithUnit(v, rule->unit), at);
      return std::nullopt;
    }
    case Check::FloatRange:
      if (!Plausible(rule->lo, rule->hi).Holds(f)) return Fault(name, Format("%g", f), at);
      return std::nullopt;
    case Check::ShiftCoefficient: {
      // Turns the per-sample phase step into Hz: f × 48000 / 2π. A step of 2π·4/48000 ≈ 0.000524
      // reads as 4 Hz.
      const double hz = static_cast<double>(f) * 48000.0 * 0.5 / std::numbers::pi;
      if (!Plausible(rule->lo, rule->hi).Holds(hz)) {
        // For a non-finite word, the raw float is shown, because its Hz value would only be inf or
        // nan.
        return Fault(name, std::isfinite(f) ? WithUnit(hz, rule->unit) : Format("%g", f), at);
      }
      return std::nullopt;
    }
    case Check::Compressor:
      return CheckCompressor(image, at, name);
    case Check::Finite:
      // A word index is added to the name only for records of more than one word.
      for (int i = 0; i < r.words; ++i) {
        const float v = BitsFloat(LoadBe32(image.data() + at + 4 * i));
        if (!std::isfinite(v)) {
          return Fault(r.words > 1 ? name + " word " + std::to_string(i) : name, Format("%g", v),
                       at + 4 * static_cast<std::size_t>(i));
        }
      }
      return std::nullopt;
  }
  return std::nullopt;
}

// Walks every stored band of every kind. A band of seven zero bytes is skipped. The fault offsets
// show the record layout: gain at +0, frequency at +2, Q at +4 and type at +6. The fields are
// tested in the order type, frequency, gain, Q.
std::optional<ImageFault> CheckBands(const DeviceImage& image) {
  for (int kind = 0; kind < kEqKindCount; ++kind) {
    for (int band = 0; band < EqStoreBandCount(kind); ++band) {
      const auto at = static_cast<std::size_t>(EqBandOffset(kind, band));
      const std::span<const std::uint8_t, kBandRecordSize> bytes(image.data() + at,
                                                                 kBandRecordSize);
      bool cleared = true;
      for (std::uint8_t b : bytes) cleared = cleared && b == 0;
      if (cleared) continue;
      const BandRecord r = ReadBandRecord(bytes);
      const std::string name =
          std::string("EQ ") + EqKindName(kind) + " band " + std::to_string(band + 1);
      // FilterTypeName marks a type it does not know with a leading '?'.
      if (FilterTypeName(r.type)[0] == '?') {
        return Fault(name + " filter type", std::to_string(r.type), at + 6);
      }
      // The frequency uses the fixed 10..24000 Hz limits, not a widened range.
      if (r.frequency < kPlausibleMinBandFrequency || r.frequency > kPlausibleMaxBandFrequency) {
        return Fault(name + " frequency", std::to_string(r.frequency) + " Hz", at + 2);
      }
      if (!Plausible(kBandMinGain, kBandMaxGain).Holds(r.GainDb())) {
        return Fault(name + " gain", WithUnit(r.GainDb(), "dB"), at);
      }
      if (!Plausible(kBandMinQ, kBandMaxQ).Holds(r.Q())) {
        return Fault(name + " Q", Format("%g", r.Q()), at + 4);
      }
    }
  }
  return std::nullopt;
}

// Tests the eight channel levels, then the two room sides, then the mic bass level, then the
// located speaker code, and returns the first fault.
std::optional<ImageFault> CheckSoundField(const DeviceImage& image) {
  // The level of a source for the listener: 3 - 3 d dB over a room of at
  // most 10 m x 10 m.
  const PlausibleLimits levels = Plausible(3.0 - 3.0 * std::hypot(kMaxRoomSize, kMaxRoomSize), 3.0);
  for (int c = 0; c < kOutputCount; ++c) {
    const std::size_t at = kFieldLevelsOffset + 4 * static_cast<std::size_t>(c);
    const float level = BitsFloat(LoadBe32(image.data() + at));
    if (!levels.Holds(level)) {
      return Fault("sound field CH" + std::to_string(c + 1) + " level", WithUnit(level, "dB"), at);
    }
  }
  const PlausibleLimits room = Plausible(kMinRoomSize, kMaxRoomSize);
  const char* sides[2] = {"width", "length"};
  for (std::size_t i = 0; i < 2; ++i) {
    // Each room side is a single byte in metres, width first and then length.
    const std::uint8_t metres = image[kFieldRecordOffset + i];
    if (!room.Holds(metres)) {
      return Fault(std::string("sound field room ") + sides[i], std::to_string(metres) + " m",
                   kFieldRecordOffset + i);
    }
  }
  const float loudness = BitsFloat(LoadBe32(image.data() + kLoudnessLevelOffset));
  // The -40..0 dB level widens to -80..40 dB.
  if (!Plausible(kMinLoudnessLevel, kMaxLoudnessLevel).Holds(loudness)) {
    return Fault("mic bass level", WithUnit(loudness, "dB"), kLoudnessLevelOffset);
  }
  // The code byte has no widening: any value above kNoLocateCode fails.
  if (image[kFieldSettingOffset] > kNoLocateCode) {
    return Fault("sound field located speaker code", std::to_string(image[kFieldSettingOffset]),
                 kFieldSettingOffset);
  }
  return std::nullopt;
}

}  // namespace

// The passes run bands first, then the sound field, then the records, and the first fault ends the
// check. A header is tested before its words, so the words are never read under a wrong layout.
std::optional<ImageFault> CheckImage(const DeviceImage& image) {
  if (auto fault = CheckBands(image)) return fault;
  if (auto fault = CheckSoundField(image)) return fault;
  for (const ImageRecord& r : kImageRecords) {
    const ParamEntry* row = FindParam(r.module, r.param);
    const std::string name =
        RowName(r.module, r.param, row != nullptr ? row->meaning : "record without a table row");
    if (image[r.offset] != r.module || image[r.offset + 1] != r.param ||
        image[r.offset + 2] != r.words) {
      char bytes[16];
      std::snprintf(bytes, sizeof bytes, "%02X %02X %02X", image[r.offset], image[r.offset + 1],
                    image[r.offset + 2]);
      // A header mismatch is reported as its three raw bytes in hex.
      return Fault(name + " record header", bytes, r.offset);
    }
    if (auto fault = CheckRecordWords(image, r, name)) return fault;
  }
  return std::nullopt;
}

}  // namespace core::params
