/*
 * Turns EQ band, high/low split, compressor and loudness settings into coefficient words and store
 * records, and sends them over the link. SendEqBand is the path for a single band: it checks its
 * arguments, clamps the band, computes a biquad, sends the coefficients as a parameter frame and
 * then writes the band's record into the store. The whole-EQ, copy, reset and split operations
 * each come down to a series of SendEqBand calls. Compressor and loudness settings are instead
 * encoded into word blocks and handed to the model with SetParamBlock.
 */
#include "core/params/eq_bank.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "core/link/link.h"
#include "core/params/store_write.h"
#include "core/trace.h"

namespace core::params {
namespace {

constexpr Word kOne = 0x3F800000;   // 1.0f
constexpr Word kZero = 0x00000000;  // 0.0f

// Both tables are read by index in ResetSubEq: band b is reset with type kSubTypes[b] at frequency
// kSubFrequencies[b].
constexpr int kSubFrequencies[13] = {31, 62, 250, 500, 1000, 2000, 4000, 8000, 16000, 100, 100, 100, 100};
constexpr int kSubTypes[13] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 18, 20, 1, 1};
constexpr float kResetQ = 1.41f;
constexpr float kSplitQ = 0.707f;

bool ValidChannel(int channel) { return channel >= 0 && channel < kOutputCount; }

// Gives 1 - exp(-1 / (ms * 48)); for example, 1 ms gives about 0.0206. A time of zero or less
// gives 1.
float TimeCoefficient(float ms) {
  if (ms <= 0.0f) return 1.0f;
  return static_cast<float>(1.0 - std::exp(-1.0 / (static_cast<double>(ms) * 48.0)));
}

}  // namespace

// Pair p is clamped into range first, then maps to low 500 + 100p and high 1000 + 100p; for
// example, p = 2 gives 700 and 1200, and any negative p acts as pair 0.
HfSplitPair HfSplit(int pair) {
  const int p = std::clamp(pair, 0, kHfSplitPairCount - 1);
  return {500 + 100 * p, 1000 + 100 * p};
}

// The tests are written as !(x >= limit) so that a NaN fails them and gets replaced. A ratio below
// 1 becomes 1, and an infinite threshold becomes 0.
CompressorDisplay SanitizeCompressor(const CompressorDisplay& v) {
  CompressorDisplay s = v;
  if (!std::isfinite(s.threshold)) s.threshold = 0.0f;
  if (!(s.ratio >= 1.0f)) s.ratio = 1.0f;
  if (!(s.attackMs >= 0.0f)) s.attackMs = 0.0f;
  if (!(s.releaseMs >= 0.0f)) s.releaseMs = 0.0f;
  return s;
}

std::array<Word, 7> EncodeCompressorBlock(const CompressorDisplay& values) {
  const CompressorDisplay v = SanitizeCompressor(values);
  // Because the ratio is at least 1, the slope lies in [0, 1): ratio 4 gives 0.75, and ratio 1
  // gives 0.
  const float slope = static_cast<float>(1.0 - 1.0 / static_cast<double>(v.ratio));
  return {FloatBits(v.threshold),          kZero,
          FloatBits(slope),                FloatBits(20.0f),
          FloatBits(0.05f),                FloatBits(TimeCoefficient(v.attackMs)),
          FloatBits(TimeCoefficient(v.releaseMs))};
}

LoudnessWords EncodeLoudnessLevel(float level) {
  LoudnessWords w;
  // A NaN level becomes 0; any other level is clamped, so d = 10^(x/20) stays finite and nonzero,
  // and 1/d is defined. For example, x = 6 gives d ≈ 1.995.
  const float x = std::isnan(level) ? 0.0f : std::clamp(level, kMinLoudnessLevel, kMaxLoudnessLevel);
  w.level = x;
  const float d = static_cast<float>(std::pow(10.0, static_cast<double>(x / 20.0f)));
  const float exponent = x * x * 0.0022594517f + x * 0.7999020f;
  const float e = static_cast<float>(std::pow(10.0, static_cast<double>(exponent / 20.0f)));
  w.gain = FloatBits(d);
  w.inverseGain = FloatBits(1.0f / d);
  w.block = {FloatBits(d), FloatBits(e), detail::kLoudnessA1, detail::kLoudnessA2,
             FloatBits(d), FloatBits(e)};
  return w;
}

EqBank::EqBank(link::Link& link, ParamModel& model) : link_(link), model_(model) {}

void EqBank::SendBandRecord(int kind, int band, const BandRecord& record) {
  std::array<std::uint8_t, kBandRecordSize> bytes{};
  WriteBandRecord(record, bytes);
  const int offset = EqBandOffset(kind, band);
  WriteStoreAndSend(link_, model_, static_cast<std::size_t>(offset), bytes);
}

bool EqBank::SendEqBand(int kind, int band, int type, int frequency, float gain, float q,
                        float k) {
  const auto info = EqKind(kind);
  // On a bad kind, band or type, nothing is sent and no store bytes change; the type must also fit
  // in a byte.
  if (!info || band < 0 || band >= EqStoreBandCount(kind) || type < 0 || type > 255) {
    Trace("SendEqBand: kind " + std::to_string(kind) + " band " + std::to_string(band) +
          " type " + std::to_string(type) + " out of range, nothing sent");
    return false;
  }
  const BandSettings b = ClampBand(BandSettings{type, frequency, gain, q});
  // A non-finite output gain is treated as 0.
  const double outputGain = std::isfinite(k) ? static_cast<double>(k) : 0.0;
  const Biquad c = ComputeBiquad(b.gain, b.frequency, b.q, outputGain, kEqSampleRate, b.type);
  const std::array<Word, 5> words = BandMessageWords(c);
  // The parameter index is firstParam + band. The coefficients go out first, then the band's store
  // record.
  link_.SendParamFrame(info->module, static_cast<std::uint8_t>(info->firstParam + band), words);
  SendBandRecord(kind, band, EncodeBandRecord(b));
  return true;
}

bool EqBank::SendWholeEq(int kind) {
  const auto info = EqKind(kind);
  if (!info) {
    Trace("SendWholeEq: source out of range");
    return false;
  }
  const EqStore store = model_.Store();
  // Only the first sendCount bands are sent, and a band that ReadBand cannot produce is skipped.
  for (int b = 0; b < info->sendCount; ++b) {
    const auto band = ReadBand(store, kind, b);
    if (band) SendEqBand(kind, b, band->type, band->frequency, band->gain, band->q, 0.0f);
  }
  return true;
}

bool EqBank::CopyEq(int source, int target) {
  const auto from = EqKind(source);
  const auto to = EqKind(target);
  if (!from || !to) {
    Trace("CopyEq: source or target out of range");
    return false;
  }
  // Between two output kinds, sendCount records are copied; otherwise the count is the smaller of
  // the two copy counts. The raw records are written to the target's offset, and SendWholeEq then
  // sends the target from the store.
  const int n = IsOutputEqKind(source) && IsOutputEqKind(target)
                    ? from->sendCount
                    : std::min(from->copyCount, to->copyCount);
  const EqStore store = model_.Store();
  const auto src = static_cast<std::size_t>(EqBandOffset(source, 0));
  const std::span<const std::uint8_t> bytes(store.data() + src, kBandRecordSize * n);
  model_.WriteStoreBytes(static_cast<std::size_t>(EqBandOffset(target, 0)), bytes);
  return SendWholeEq(target);
}

bool EqBank::ResetEq(int kind) {
  const auto info = EqKind(kind);
  if (!info) {
    Trace("ResetEq: kind out of range");
    return false;
  }
  const auto freqs = EqDefaultFrequencies(kind);
  for (std::size_t b = 0; b < freqs.size(); ++b) {
    // Each band is reset to type 1 at its default frequency, with gain 0 and Q 1.41.
    SendEqBand(kind, static_cast<int>(b), 1, freqs[b], 0.0f, kResetQ, 0.0f);
  }
  return true;
}

bool EqBank::ResetSubEq(int channel) {
  if (!ValidChannel(channel)) return false;
  const int kind = OutputEqKind(channel);
  for (int b = 0; b < 13; ++b) {
    SendEqBand(kind, b, kSubTypes[b], kSubFrequencies[b], 0.0f, kResetQ, 0.0f);
  }
  return true;
}

bool EqBank::SetHfSplit(int channel, int mode) {
  if (!ValidChannel(channel)) return false;
  const int flag = mode != 0 ? 1 : 0;
  // The mode has to be stored before SendHfSplit runs, because SendHfSplit reads delayMode from
  // the display to choose the band types.
  model_.SetDelayMode(channel, flag);
  // The first word is always 1.0; the second is 0.0 when the mode is set and 1.0 when it is not.
  const Word words[2] = {kOne, flag != 0 ? kZero : kOne};
  model_.SetParamBlock(OutputDelayMode(channel), words);
  return SendHfSplit(channel, FindHfSplit(channel));
}

bool EqBank::SendHfSplit(int channel, int pair) {
  if (!ValidChannel(channel)) return false;
  const HfSplitPair split = HfSplit(pair);
  const bool wholeChannel = model_.Display().delayMode[static_cast<std::size_t>(channel)] != 0;
  const int kind = OutputEqKind(channel);
  // In whole-channel mode both split bands use type 1; otherwise the low band uses type 3 and the
  // high band type 2. Both use Q 0.707 and gain 0.
  SendEqBand(kind, kHfSplitLowBand, wholeChannel ? 1 : 3, split.low, 0.0f, kSplitQ, 0.0f);
  SendEqBand(kind, kHfSplitHighBand, wholeChannel ? 1 : 2, split.high, 0.0f, kSplitQ, 0.0f);
  return true;
}

int EqBank::FindHfSplit(int channel) const {
  if (!ValidChannel(channel)) return 0;
  const auto band = ReadBand(model_.Store(), OutputEqKind(channel), kHfSplitLowBand);
  if (!band) return 0;
  // The pair is found by matching the low band's stored frequency; if there is no band or no
  // match, the result is pair 0.
  for (int p = 0; p < kHfSplitPairCount; ++p) {
    if (HfSplit(p).low == band->frequency) return p;
  }
  return 0;
}

void EqBank::SetMusicCompressor(float threshold, float ratio, float attackMs, float releaseMs) {
  const CompressorDisplay v = SanitizeCompressor({threshold, ratio, attackMs, releaseMs});
  model_.SetMusicCompressorDisplay(v);
  const auto block = EncodeCompressorBlock(v);
  model_.SetParamBlock(kMusicCompressor, block);
}

bool EqBank::SetChannelCompressor(int index, float threshold, float ratio, float attackMs,
                                  float releaseMs) {
  if (index < 0 || index >= kChannelCompressorCount) return false;
  const CompressorDisplay v = SanitizeCompressor({threshold, ratio, attackMs, releaseMs});
  model_.SetCompressorDisplay(index, v);
  const auto block = EncodeCompressorBlock(v);
  // Indices below kOutputCount map to the output compressors; the one index beyond them maps to
  // the record compressor.
  if (index < kOutputCount) {
    model_.SetParamBlock(OutputCompressor(index), block);
  } else {
    model_.SetParamBlock(kRecordCompressor, block);
  }
  return true;
}

float EqBank::PreviousLoudnessLevel() const {
  const EqStore store = model_.Store();
  return BitsFloat(LoadBe32(store.data() + kLoudnessLevelOffset));
}

void EqBank::SetLoudnessLevel(float level) {
  // This has to be read before the write below, which replaces the level stored at
  // kLoudnessLevelOffset.
  const float previous = PreviousLoudnessLevel();
  const LoudnessWords w = EncodeLoudnessLevel(level);
  std::array<std::uint8_t, 4> bytes{};
  StoreBe32(bytes.data(), FloatBits(w.level));
  WriteStoreAndSend(link_, model_, kLoudnessLevelOffset, bytes);
  model_.SetLoudnessLevelDisplay(TruncToInt32(w.level));

  link::WriteQueue& queue = link_.State().queue;
  // Coalescing is switched off for the six blocks and then restored to its earlier setting.
  const bool coalescing = queue.Coalescing();
  queue.SetCoalescing(false);
  const Word gain[1] = {w.gain};
  const Word inverse[1] = {w.inverseGain};
  // When the level rises, each mic sends its inverse gain first, then the filter, then the gain.
  // When it falls or stays the same, the filter and gain go first and the inverse gain last.
  if (w.level > previous) {
    model_.SetParamBlock(kMicBLoudnessInverseGain, inverse);
    model_.SetParamBlock(kMicBLoudnessFilter, w.block);
    model_.SetParamBlock(kMicBLoudnessGain, gain);
    model_.SetParamBlock(kMicALoudnessInverseGain, inverse);
    model_.SetParamBlock(kMicALoudnessFilter, w.block);
    model_.SetParamBlock(kMicALoudnessGain, gain);
  } else {
    model_.SetParamBlock(kMicBLoudnessFilter, w.block);
    model_.SetParamBlock(kMicBLoudnessGain, gain);
    model_.SetParamBlock(kMicBLoudnessInverseGain, inverse);
    model_.SetParamBlock(kMicALoudnessFilter, w.block);
    model_.SetParamBlock(kMicALoudnessGain, gain);
    model_.SetParamBlock(kMicALoudnessInverseGain, inverse);
  }
  queue.SetCoalescing(coalescing);
}

void EqBank::WriteStore(std::size_t offset, std::span<const std::uint8_t> bytes) {
  // The test on offset comes first, so kStoreSize - offset cannot wrap around; after that,
  // bytes.size() > kStoreSize - offset rejects any range that runs past the end. Empty writes are
  // rejected as well.
  if (bytes.empty() || offset > kStoreSize || bytes.size() > kStoreSize - offset) {
    Trace("WriteStore: bytes outside the store, nothing sent");
    return;
  }
  WriteStoreAndSend(link_, model_, offset, bytes);
}

}  // namespace core::params
