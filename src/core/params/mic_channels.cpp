/*
 * Maps the mic-channel page's controls onto parameters. It covers three equaliser tabs picked by
 * tab index, nine effect rows that each bind a set-A and a set-B parameter, mic input routing,
 * echo type and EQ bypass. Reads come from the model's mirrors, except the shift row, which comes
 * from display values; writes go through SetParam or SetParamBlock. Each row's Shown kind in kRows
 * decides both its label format and how SetEffect stores a position. A bad tab falls back to tab
 * 0, and a bad row, set or input yields empty text, 0, false or no change.
 */
#include "core/params/mic_channels.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "core/params/named_params.h"
#include "core/params/param_ranges.h"

namespace core::params {
namespace {

// Indexed by tab: 0 is mic channel A, 1 channel B, 2 the music equaliser, as the bypass names
// show.
constexpr int kTabKinds[kMicTabCount] = {0, 1, 6};
constexpr int kTabBands[kMicTabCount] = {15, 15, 10};
constexpr ParamName kTabBypass[kMicTabCount] = {kMicAEqBypass, kMicBEqBypass, kMusicEqBypass};

// Any tab outside 0..kMicTabCount-1 becomes 0, so the tab lookups below always stay inside their
// arrays.
int ValidTab(int tab) {
  return tab >= 0 && tab < kMicTabCount ? tab : 0;
}

// Picks both the label format of a row and how SetEffect writes its position.
enum class Shown { Percent, Ms, ReverbTime, Shift };

struct RowDef {
  EffectRowInfo info;
  Shown shown;
  ParamName params[2];  // set A, set B (the frequency shift: its off switch)
};

// A row's slider range: its parameters' range (param_ranges.h).
constexpr EffectRowInfo Row(const char* en, const char* zh, const ParamRange& range) {
  return {en, zh, range.MinimumPosition(), range.MaximumPosition()};
}

// Row index is the position in this array; the shift row's range 1..8 is fixed here rather than
// taken from param_ranges.h.
constexpr RowDef kRows[kEffectRowCount] = {
    {Row("Reverb Level", "混响电平", kEffectLevelRange),
     Shown::Percent,
     {kReverbALevel, kReverbBLevel}},
    {Row("Reverb Predelay", "混响预延时", kEffectPredelayRange),
     Shown::Ms,
     {kReverbAPredelay, kReverbBPredelay}},
    {Row("Reverb Time", "混响时长", kReverbTimeRange),
     Shown::ReverbTime,
     {kReverbATime, kReverbBTime}},
    {Row("Echo Level", "回声电平", kEffectLevelRange), Shown::Percent, {kEchoALevel, kEchoBLevel}},
    {Row("Echo Predelay", "回声预延时", kEffectPredelayRange),
     Shown::Ms,
     {kEchoAPredelay, kEchoBPredelay}},
    {Row("Echo Time", "回声间隔", kEchoTimeRange), Shown::Ms, {kEchoATime, kEchoBTime}},
    {Row("Echo Start Vol", "回声起始音量", kEchoStartVolumeRange),
     Shown::Percent,
     {kEchoAStartVolume, kEchoBStartVolume}},
    {Row("Echo Vol Decay", "回声衰减比例", kEchoVolumeDecayRange),
     Shown::Percent,
     {kEchoAVolumeDecay, kEchoBVolumeDecay}},
    {{"Shift Frequency", "话筒移频", 1, 8}, Shown::Shift, {kMicAShiftOff, kMicBShiftOff}},
};
constexpr ParamName kReverbSecondTime[2] = {kReverbATime2, kReverbBTime2};
constexpr ParamName kShiftCoefficient[2] = {kMicAShiftCoefficient, kMicBShiftCoefficient};
constexpr ParamName kShiftDelay[2] = {kMicAShiftDelay, kMicBShiftDelay};

bool ValidRow(int row) {
  return row >= 0 && row < kEffectRowCount;
}
bool ValidSet(int set) {
  return set == 0 || set == 1;
}
bool ValidInput(int input) {
  return input >= 0 && input < kMicInputCount;
}

constexpr const char* kStreamFormats[] = {"STEREO",   "AC3",    "DTS",    "DTS-CD",      "E-AC3",
                                          "DOLBY-HD", "DTS-HR", "DTS-HD", "LPCM MultiCh"};

}  // namespace

int MicTabEqKind(int tab) {
  return kTabKinds[ValidTab(tab)];
}
int MicTabBandCount(int tab) {
  return kTabBands[ValidTab(tab)];
}
ParamName MicTabEqBypass(int tab) {
  return kTabBypass[ValidTab(tab)];
}
// Any tab other than 0, the music tab included, uses set B's echo type.
ParamName MicTabEchoType(int tab) {
  return tab == 0 ? kEchoAType : kEchoBType;
}

std::optional<EffectRowInfo> EffectRowOf(int row) {
  if (!ValidRow(row)) return std::nullopt;
  return kRows[row].info;
}

int ClampEffectPosition(int row, int position) {
  // An invalid row returns the position unclamped.
  if (!ValidRow(row)) return position;
  return std::clamp(position, kRows[row].info.minimum, kRows[row].info.maximum);
}

std::string EffectValueText(int row, int position, bool english) {
  if (!ValidRow(row)) return {};
  char text[32];
  switch (kRows[row].shown) {
    case Shown::Percent:
      std::snprintf(text, sizeof text, "%d%%", position);
      break;
    case Shown::Ms:
      std::snprintf(text, sizeof text, "%dms", position);
      break;
    case Shown::ReverbTime:
      // The reverb time slider is a step count: position 10 reads 10 * 49.6 + 40 = "536ms".
      std::snprintf(text, sizeof text, "%.0fms", position * 49.6 + 40.0);
      break;
    case Shown::Shift:
      // Both 0 and 1 read as off, though the row's range starts at 1.
      if (position == 0 || position == 1) return english ? "Off" : "关闭";
      std::snprintf(text, sizeof text, "%dHz", position);
      break;
  }
  return text;
}

// Position 1 fills only the off word. Any other position a gets a phase step of 2πa/48000 per
// sample and a delay of (1000/(4a) − 25) ms in 48 kHz samples, rounded. For a = 4 that is 37.5 ms,
// 1800 samples; for a = 8 it is 6.25 ms, 300 samples.
FrequencyShiftWords ShiftWordsFor(int position) {
  FrequencyShiftWords w;
  if (position == 1) {
    w.off = 1;
    return w;
  }
  const double a = position;
  w.phaseStep = FloatBits(static_cast<float>(a * 2.0 * std::numbers::pi / 48000.0));
  const float period = static_cast<float>(1000.0 / (4.0 * a) - 25.0);
  w.delaySamples = static_cast<Word>(TruncToInt32(period * 48000.0 / 1000.0 + 0.5));
  return w;
}

std::optional<std::string_view> StreamFormatName(std::uint8_t statusByte) {
  // Only the low nibble picks the format; values 9..15 have no name and give nullopt.
  const int value = statusByte & 0x0F;
  if (value >= static_cast<int>(std::size(kStreamFormats))) return std::nullopt;
  return kStreamFormats[value];
}

bool MicChannels::RoutedToA(int input) const {
  if (!ValidInput(input)) return false;
  return model_.Mirror(kMicToChannelA[input]).AsInt() != 0;
}

void MicChannels::Route(int input, bool toChannelA) {
  if (!ValidInput(input)) return;
  // Both routing words are written, so an input is at 100 on exactly one channel and 0 on the
  // other.
  model_.SetParam(kMicToChannelA[input], toChannelA ? 100 : 0);
  model_.SetParam(kMicToChannelB[input], toChannelA ? 0 : 100);
}

int MicChannels::EffectValue(int set, int row) const {
  if (!ValidSet(set) || !ValidRow(row)) return 0;
  if (row == kShiftFrequencyRow)
    return model_.Display().shiftFrequency[static_cast<std::size_t>(set)];
  const ParamValue v = model_.Mirror(kRows[row].params[set]);
  // Milliseconds come back from their sample counts: the nearest whole ms.
  return v.IsFloat() ? static_cast<int>(std::lround(v.AsFloat())) : v.AsInt();
}

void MicChannels::SetEffect(int set, int row, int position) {
  if (!ValidSet(set) || !ValidRow(row)) return;
  const int p = ClampEffectPosition(row, position);
  const ParamName name = kRows[row].params[set];
  switch (kRows[row].shown) {
    case Shown::Percent:
      model_.SetParam(name, p);
      break;
    case Shown::Ms:
      // Millisecond rows are stored as floats; EffectValue rounds them back to whole ms.
      model_.SetParam(name, static_cast<float>(p));
      break;
    case Shown::ReverbTime:
      model_.SetParam(name, p);
      // Both reverb time words get the same position.
      model_.SetParam(kReverbSecondTime[set], p);
      break;
    case Shown::Shift: {
      // The display value is what EffectValue reads for this row, since the mirrors hold only the
      // computed words.
      model_.SetShiftFrequencyDisplay(set, p);
      const FrequencyShiftWords w = ShiftWordsFor(p);
      model_.SetParamBlock(name, std::span<const Word>(&w.off, 1));
      // The phase step and delay exist only when the position is not 1, so position 1 sends the
      // off switch alone.
      if (w.phaseStep) model_.SetParamBlock(kShiftCoefficient[set], std::span(&*w.phaseStep, 1));
      if (w.delaySamples) model_.SetParamBlock(kShiftDelay[set], std::span(&*w.delaySamples, 1));
      break;
    }
  }
}

int MicChannels::EchoType(int tab) const {
  return model_.Mirror(MicTabEchoType(tab)).AsInt();
}

void MicChannels::SetEchoType(int tab, int type) {
  model_.SetParam(MicTabEchoType(tab), type);
}

bool MicChannels::EqBypassed(int tab) const {
  return model_.Mirror(MicTabEqBypass(tab)).AsInt() != 0;
}

void MicChannels::ToggleEqBypass(int tab) {
  // Any non-zero bypass value counts as bypassed and is written back as 0; zero becomes 1.
  model_.SetParam(MicTabEqBypass(tab), EqBypassed(tab) ? 0 : 1);
}

}  // namespace core::params
