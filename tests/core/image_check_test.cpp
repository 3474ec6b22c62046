/*
 * Tests for CheckImage, which scans a whole device image and returns its first fault, with an
 * offset and a description, or nothing. The default image, and images saved after driving every
 * control to either end of its range through Session's pages, must pass. So must values within a
 * margin of each range, which is the range's span again beyond either end. Single corrupted words,
 * bytes or record headers must fail at the right offset, with the exact text that names the row.
 */
#include "core/params/image_check.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "core/params/eq_bank.h"
#include "core/params/loudness_features.h"
#include "core/params/mic_channels.h"
#include "core/params/named_params.h"
#include "core/params/output_channels.h"
#include "core/params/sound_field_control.h"
#include "core/session.h"

namespace core::params {
namespace {

// BuildDefaultImage fills a zeroed image with the default settings.
DeviceImage DefaultImage() {
  DeviceImage image{};
  BuildDefaultImage(image);
  return image;
}

// Writes w big-endian at byte offset at, the layout CheckImage reads.
void PutWord(DeviceImage& image, std::size_t at, Word w) { StoreBe32(image.data() + at, w); }

// The byte offset of a named parameter's first value word, taken from its kParamTable row.
std::size_t SlotOf(ParamName name) {
  return static_cast<std::size_t>(kParamTable[name.Row()].slot);
}

// Returns the fault's description, or "no fault", so tests can compare a single string.
std::string Described(const DeviceImage& image) {
  const auto fault = CheckImage(image);
  return fault ? fault->Describe() : "no fault";
}

TEST(ImageCheck, TheDefaultImagePasses) {
  // Its compressor ratio word 0x3F77777D reads 30.0003, above the slider's
  // 30.0, as the processor holds it.
  const DeviceImage image = DefaultImage();
  ASSERT_EQ(LoadBe32(image.data() + SlotOf(OutputCompressor(0)) + 8), 0x3F77777Du);
  EXPECT_EQ(Described(image), "no fault");
}

// Every control at either end of its range, through the operations the
// pages use, then the image as a mode file would carry it.
TEST(ImageCheck, ImagesAfterEditsAtEveryEndOfEveryRangePass) {
  // One pass sets every control to its lowest value, the other to its highest; each pass uses a
  // fresh Session, so the passes share no state.
  for (const bool highest : {false, true}) {
    Session session;
    ParamModel& model = session.Params();
    LoudnessFeatures features(model, session.Eq());
    const SpeakerLinks links;
    for (int c = 0; c < kOutputCount; ++c) {
      session.Outputs().SetCompressor(c, links, highest ? 0.0f : -60.0f, highest ? 30.0f : 1.0f,
                                      highest ? 100.0f : 1.0f, highest ? 1000.0f : 1.0f);
      session.Outputs().SetDelay(c, highest ? 100.0f : 1.4f);
      for (int which = 0; which < 4; ++which) {
        session.Outputs().SetMix(c, links, which, highest ? 100 : 0);
      }
      session.Outputs().SetPosition(c, highest ? 7 : 0);
      session.Outputs().SetPhase(c, highest);
      session.Outputs().SetMute(c, highest);
      session.Outputs().SetDelaySwitch(c, highest);
      session.Outputs().SetCompressorSwitch(c, links, highest);
      session.Outputs().SetDelayMode(c, links, highest ? 1 : 0);
      // Split 25 is the last high-frequency pair, and 0 is the first.
      session.Outputs().SetSplit(c, highest ? 25 : 0);
      model.SetParam(OutputFieldLevel(c), highest ? 500 : 0);
    }
    session.Eq().SetChannelCompressor(kRecordCompressorIndex, highest ? 0.0f : -60.0f,
                                      highest ? 30.0f : 1.0f, highest ? 100.0f : 1.0f,
                                      highest ? 1000.0f : 1.0f);
    for (int kind = 0; kind < kEqKindCount; ++kind) {
      for (int band = 0; band < EqStoreBandCount(kind); ++band) {
        // The lowest pass cycles the band types 0..21 and the highest uses 21; 22 is rejected as a
        // filter type.
        session.Eq().SendEqBand(kind, band, highest ? 21 : band % 22,
                                highest ? kBandMaxFrequency : kBandMinFrequency,
                                highest ? kBandMaxGain : kBandMinGain,
                                highest ? kBandMaxQ : kBandMinQ);
      }
    }
    for (int f = 0; f < kFeatureCount; ++f) {
      const auto feature = static_cast<Feature>(f);
      const FeatureRange r = FeatureRangeOf(feature);
      features.Move(feature, highest ? r.maximum : r.minimum);
      features.Tick(feature, highest);
    }
    for (int set = 0; set < 2; ++set) {
      for (int row = 0; row < kEffectRowCount; ++row) {
        const EffectRowInfo info = *EffectRowOf(row);
        session.Mics().SetEffect(set, row, highest ? info.maximum : info.minimum);
      }
      session.Mics().SetEffect(set, kShiftFrequencyRow, highest ? 2 : 8);
    }
    for (int tab = 0; tab < kMicTabCount; ++tab) {
      session.Mics().SetEchoType(tab, highest ? 1 : 0);
      // This toggles rather than sets, so each pass flips the bypass once from the new session's
      // default.
      session.Mics().ToggleEqBypass(tab);
    }
    for (int input = 0; input < kMicInputCount; ++input) {
      session.Mics().Route(input, highest);
      model.SetParam(kMicVolume[input], highest ? 100 : 0);
      model.SetParam(kMicNoiseGate[input], highest ? 100 : 0);
    }
    for (const ParamName& p : {kMicMasterVolume, kEffectMasterVolume, kEchoMasterVolume,
                               kReverbMasterVolume, kMusicMasterVolume}) {
      model.SetParam(p, highest ? 99 : 0);
    }
    for (const ParamName& p : kMusicSourceLevels) model.SetParam(p, highest ? 100 : 0);
    model.SetParam(kMusicSource, highest ? 13 : 0);
    model.SetParam(kMusicNoiseGate, highest ? 100 : 0);
    // A one-word pitch block: 0 and 10 are the ends that the comment reads as -5 and +5.
    const Word pitch[1] = {highest ? 10u : 0u};  // +5 / -5
    model.SetParamBlock(kMusicPitch, pitch);
    session.SoundField().SetRoomSize(highest ? 10 : 1, highest ? 10 : 1);
    // The loop runs from 0 to kFieldSourceCount inclusive, so one more point is moved than there
    // are sources.
    for (int point = 0; point <= kFieldSourceCount; ++point) {
      session.SoundField().MovePoint(point, highest ? 5.0f : -5.0f, highest ? -5.0f : 5.0f);
    }
    session.SoundField().SetLocate(highest ? 8 : 1, highest);
    session.Eq().SetLoudnessLevel(highest ? kMaxLoudnessLevel : kMinLoudnessLevel);
    // Copies the store into the image, so that band records and the loudness level are part of
    // what CheckImage reads.
    model.CopyStoreToImage();
    EXPECT_EQ(Described(model.Image()), "no fault") << (highest ? "highest" : "lowest");
  }
}

TEST(ImageCheck, WhatTheProcessorItselfMayHoldPasses) {
  DeviceImage image = DefaultImage();
  // All bands cleared (its 0xFFFF store block), an endlessly slow attack
  // and release (zero coefficients), a value just past a slider's end.
  std::fill_n(image.begin(), kBandAreaSize, std::uint8_t{0});
  // Offsets +20 and +24 are the attack and release words of a compressor block, as the fault texts
  // below name them.
  PutWord(image, SlotOf(OutputCompressor(2)) + 20, 0);
  PutWord(image, SlotOf(kMusicCompressor) + 24, 0);
  // Just past the slider's end, but inside the margin.
  PutWord(image, SlotOf(kMicMasterVolume), FloatBits(1.0001f));
  PutWord(image, SlotOf(kExciterLowFrequency), FloatBits(60.0f));  // slider 70..450
  PutWord(image, SlotOf(kExciterHighGain), FloatBits(20.0f));     // slider 0..12
  EXPECT_EQ(Described(image), "no fault");
}

// A value on either side of where the margin ends: the control's span
// again beyond its range.
TEST(ImageCheck, TheMarginIsTheSpanAgain) {
  // inside must pass, and outside must fail at offset at.
  struct Case {
    const char* what;
    std::size_t at;
    Word inside, outside;
  };
  const Case cases[] = {
      // 0..100 %: up to 200 %.
      {"mic 1 volume", SlotOf(kMic1Volume), FloatBits(1.99f), FloatBits(2.01f)},
      // 0..99 %: down to -99 %.
      {"mic master volume", SlotOf(kMicMasterVolume), FloatBits(-0.98f), FloatBits(-1.0f)},
      // 1.4..100 ms: up to 198.6 ms (9532 samples is 198.58 ms, 9533 198.60).
      {"CH2 delay", SlotOf(OutputDelay(1)), 9532, 9533},
      // 160..260 ms: from 60 ms (2880 samples).
      {"echo A time", SlotOf(kEchoATime), 2880, 2879},
      // 0..500 %: up to 1000 %.
      {"CH8 sound-field level", SlotOf(OutputFieldLevel(7)), FloatBits(9.99f), FloatBits(10.01f)},
      // -60..0 dB: up to +60 dB.
      {"CH1 threshold", SlotOf(OutputCompressor(0)), FloatBits(59.9f), FloatBits(60.1f)},
      // Ratio 1..30: up to 59 (slopes of 57.97 and 60.02).
      {"CH1 ratio", SlotOf(OutputCompressor(0)) + 8, FloatBits(0.98275f), FloatBits(0.98334f)},
      // Exciter gain 0..12 dB: from -12 dB.
      {"exciter low gain", SlotOf(kExciterLowGain), FloatBits(-11.9f), FloatBits(-12.1f)},
  };
  for (const Case& c : cases) {
    DeviceImage image = DefaultImage();
    PutWord(image, c.at, c.inside);
    EXPECT_EQ(Described(image), "no fault") << c.what;
    PutWord(image, c.at, c.outside);
    const auto fault = CheckImage(image);
    ASSERT_TRUE(fault) << c.what;
    // The fault must point at the corrupted word itself, not at a neighbouring one.
    EXPECT_EQ(fault->offset, c.at) << c.what;
  }
}

TEST(ImageCheck, TheFirstBadValueIsNamed) {
  struct Case {
    std::size_t at;
    std::vector<std::uint8_t> bytes;
    const char* described;
  };
  // Kind 9 is the CH3 EQ; descriptions count bands from 1, so index 4 reads "band 5".
  const std::size_t ch3Band5 = static_cast<std::size_t>(EqBandOffset(9, 4));
  const std::size_t compressor = SlotOf(OutputCompressor(0));
  const Case cases[] = {
      {SlotOf(kMicMasterVolume), {0xCF, 0x00, 0x00, 0x00},
       "Mic: mic master volume (1, 14) = -2.14748e+11 %"},
      {SlotOf(kExciterLowFrequency), {0x7F, 0xC0, 0x00, 0x00},
       "Loudness: loudness frequency 1 (14, 0) = nan"},
      {SlotOf(kMusicSource), {0x00, 0x00, 0x00, 0x0E}, "Music: music input source, 0..13 (4, 23) = 14"},
      {SlotOf(OutputChannelType(2)), {0x00, 0x00, 0x00, 0x08}, "Output3: channel type (7, 16) = 8"},
      {SlotOf(kMicAEqBypass), {0x00, 0x00, 0x01, 0x00},
       "Mic: channel A EQ bypass (1, 33) = 256"},
      {SlotOf(OutputDelay(4)), {0xFF, 0xFF, 0xFF, 0xFF},
       "Output5: channel delay (9, 18) = 8.94785e+07 ms"},
      {kPitchByteOffset, {0x0B}, "Music: music pitch (low byte is pitch + 5) (4, 21) = 11"},
      {compressor, {0x7F, 0x80, 0x00, 0x00}, "Output1: compressor block (5, 27) word 0 = inf"},
      {compressor + 8, {0x3F, 0x80, 0x00, 0x00}, "Output1: compressor block (5, 27) ratio = slope 1"},
      {compressor + 24, {0x40, 0x00, 0x00, 0x00},
       "Output1: compressor block (5, 27) release = coefficient 2"},
      {compressor + 20, {0x38, 0x80, 0x00, 0x00},
       "Output1: compressor block (5, 27) attack = 341.323 ms"},
      {SlotOf(OutputFieldFilter(5)) + 12, {0x7F, 0xC0, 0x00, 0x00},
       "Output6: sound-field filter block (10, 29) word 3 = nan"},
      {SlotOf(kMicAShiftCoefficient), {0x3C, 0x00, 0x00, 0x00},
       "Mic: channel A frequency shift coefficient (1, 38) = 59.6831 Hz"},
      {ch3Band5 + 6, {22}, "EQ CH3 band 5 filter type = 22"},
      {ch3Band5 + 2, {0x00, 0x09}, "EQ CH3 band 5 frequency = 9 Hz"},
      {ch3Band5 + 2, {0x5D, 0xC1}, "EQ CH3 band 5 frequency = 24001 Hz"},
      {ch3Band5, {0x02, 0x59}, "EQ CH3 band 5 gain = 45.1 dB"},
      {ch3Band5 + 4, {0xE9, 0xFD}, "EQ CH3 band 5 Q = 59.901"},
      {kFieldLevelsOffset + 8, {0x7F, 0x80, 0x00, 0x00}, "sound field CH3 level = inf"},
      {kFieldRecordOffset + 1, {20}, "sound field room length = 20 m"},
      {kLoudnessLevelOffset, {0xC2, 0xA0, 0x00, 0x01}, "mic bass level = -80 dB"},
      {kFieldSettingOffset, {9}, "sound field located speaker code = 9"},
      {static_cast<std::size_t>(SlotOf(kMic1Volume)) - 3, {0x01, 0x04, 0x02},
       "Mic: Mic 1 volume (1, 4) record header = 01 04 02"},
      {FindImageRecord(4, 17)->offset, {0x04, 0x18, 0x01},
       "Music: record without a table row (4, 17) record header = 04 18 01"},
  };
  for (const Case& c : cases) {
    DeviceImage image = DefaultImage();
    std::copy(c.bytes.begin(), c.bytes.end(), image.begin() + static_cast<std::ptrdiff_t>(c.at));
    EXPECT_EQ(Described(image), c.described);
  }
}

// Bytes that are not a setting never pass, whatever row they are in.
TEST(ImageCheck, NotANumberInAnyRowIsRefusedAndNamesTheRow) {
  for (const ImageRecord& r : kImageRecords) {
    if (r.module == 4 && (r.param == 16 || r.param == 17)) continue;  // no row: header only
    DeviceImage image = DefaultImage();
    // 0x7FC00000 is a quiet NaN; every row must reject it, wherever its first word sits.
    PutWord(image, r.FirstWord(), 0x7FC00000);
    const auto fault = CheckImage(image);
    const std::string pair =
        "(" + std::to_string(r.module) + ", " + std::to_string(r.param) + ")";
    ASSERT_TRUE(fault) << pair;
    // The fault name must include the row's (module, parameter) pair.
    EXPECT_NE(fault->name.find(pair), std::string::npos) << fault->Describe();
    EXPECT_EQ(fault->offset, r.FirstWord()) << pair;
  }
}

TEST(ImageCheck, GarbageIsRefused) {
  DeviceImage ones;
  ones.fill(0xFF);
  // The band area comes first in the image, so all-0xFF bytes fail on mic A band 1's type byte
  // (255) before anything else.
  EXPECT_EQ(Described(ones), "EQ mic A band 1 filter type = 255");
  // A fixed seed makes every run check the same 50 images.
  std::mt19937 random(20);
  for (int round = 0; round < 50; ++round) {
    DeviceImage image;
    for (auto& b : image) b = static_cast<std::uint8_t>(random());
    EXPECT_TRUE(CheckImage(image)) << round;
    // Random values behind a valid band area and headers too.
    const DeviceImage defaults = DefaultImage();
    // With the default band area and every record header restored, a failure can come only from
    // random values inside the parameter words.
    std::copy_n(defaults.begin(), kParamRecordsOffset, image.begin());
    for (const ImageRecord& r : kImageRecords) {
      std::copy_n(defaults.begin() + static_cast<std::ptrdiff_t>(r.offset), 3,
                  image.begin() + static_cast<std::ptrdiff_t>(r.offset));
    }
    EXPECT_TRUE(CheckImage(image)) << round;
  }
}

}  // namespace
}  // namespace core::params
