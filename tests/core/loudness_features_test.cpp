/*
 * Tests LoudnessFeatures, which ties each loudness-page control, slider or tick box, to processor
 * parameters and back. A static table gives each feature's slider range and the text shown while
 * it moves. Moving a slider or ticking a box writes through the session's ParamModel and EQ. The
 * recording transport captures every message body, and the tests compare each one byte for byte
 * with bodies built by ParamBody. View and Refresh turn stored values back into slider positions
 * and texts without sending anything, including values decoded from a device image that lie
 * outside a slider's range.
 */
#include "core/params/loudness_features.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/session.h"
#include "recording_session.h"

namespace core::params {
namespace {

using Bytes = std::vector<std::uint8_t>;
using F = Feature;

// The body is the two bytes 0x09 0x00, then the module, the parameter and the word count, then
// each word big-endian; module 14, parameter 0 and word 0x42C80000 give 09 00 0E 00 01 42 C8 00
// 00.
Bytes ParamBody(int module, int param, std::initializer_list<Word> words) {
  Bytes b = {0x09, 0x00, static_cast<std::uint8_t>(module), static_cast<std::uint8_t>(param),
             static_cast<std::uint8_t>(words.size())};
  for (Word w : words) {
    b.insert(b.end(), {static_cast<std::uint8_t>(w >> 24), static_cast<std::uint8_t>(w >> 16),
                       static_cast<std::uint8_t>(w >> 8), static_cast<std::uint8_t>(w)});
  }
  return b;
}

// Skips the five header bytes, so WordAt(body, 2) reads bytes 13 to 16.
Word WordAt(const Bytes& body, std::size_t i) {
  return LoadBe32(body.data() + 5 + 4 * i);
}

// The features object is built on the same session's ParamModel and EQ, so its sends land in usb
// and its reads see the model that the tests set.
class LoudnessFeaturesTest : public ::testing::Test, protected testsupport::RecordingSession {
 protected:
  LoudnessFeatures features{session.Params(), session.Eq()};
  ParamModel& model() { return session.Params(); }
};

TEST(FeatureTable, RangesAndMoveTexts) {
  struct Range {
    Feature f;
    int minimum, maximum;
  };
  const Range ranges[] = {
      {F::ExciterLowFrequency, 70, 450},
      {F::ExciterLowGain, 0, 12},
      {F::ExciterMidFrequency, 800, 5000},
      {F::ExciterMidGain, 0, 12},
      {F::ExciterHighFrequency, 3200, 18000},
      {F::ExciterHighGain, 0, 12},
      {F::HarmonicGain, 0, 100},
      {F::HarmonicOrder, 0, 100},
      {F::HarmonicMix, 0, 100},
      {F::HarmonicLevel, 0, 100},
      {F::MicBassLevel, 0, 40},
      {F::MusicBassFrequency, 20, 300},
      {F::MusicBassDelay, 0, 20},
      {F::MusicBassGain, 0, 300},
      {F::AutoSubLevel, 0, 100},
      {F::MusicLevelThreshold, -60, 0},
      {F::MusicLevelRatio, 10, 300},
      {F::MusicLevelAttack, 1, 100},
      {F::MusicLevelRelease, 1, 1000},
      {F::MicMaxBass, 0, 1},
  };
  for (const Range& r : ranges) {
    EXPECT_EQ(FeatureRangeOf(r.f).minimum, r.minimum) << static_cast<int>(r.f);
    EXPECT_EQ(FeatureRangeOf(r.f).maximum, r.maximum) << static_cast<int>(r.f);
  }
  // A position is clamped to its range: 60 lies below the exciter low frequency minimum of 70, and
  // 5000 lies above the release maximum of 1000.
  EXPECT_EQ(ClampFeaturePosition(F::ExciterLowFrequency, 60), 70);
  EXPECT_EQ(ClampFeaturePosition(F::MusicLevelRelease, 5000), 1000);

  struct Text {
    Feature f;
    int position;
    const char* text;
  };
  // The ratio slider counts in tenths, so position 40 reads 4.0:1 and 15 reads 1.5:1; a box such
  // as ExciterOn has no move text.
  const Text texts[] = {
      {F::ExciterLowFrequency, 120, "120Hz"},
      {F::ExciterMidGain, 7, "7dB"},
      {F::HarmonicMix, 36, "36%"},
      {F::MicBassLevel, 12, "12dB"},
      {F::MusicBassFrequency, 120, "120Hz"},
      {F::MusicBassDelay, 5, "5ms"},
      {F::MusicBassGain, 250, "250%"},
      {F::AutoSubLevel, 0, "0%"},
      {F::MusicLevelThreshold, -20, "-20dB"},
      {F::MusicLevelRatio, 40, "4.0:1"},
      {F::MusicLevelRatio, 15, "1.5:1"},
      {F::MusicLevelRatio, 300, "30.0:1"},
      {F::MusicLevelAttack, 50, "50ms"},
      {F::MusicLevelRelease, 1000, "1000ms"},
      {F::ExciterOn, 1, ""},
  };
  for (const Text& t : texts) {
    EXPECT_EQ(FeatureMoveText(t.f, t.position), t.text) << static_cast<int>(t.f);
  }
}

TEST_F(LoudnessFeaturesTest, SlidersSendTheirParameterInItsKind) {
  struct Case {
    Feature f;
    int position;
    Bytes body;
  };
  // Each position is converted into its parameter's kind: frequencies and gains become floats,
  // percentages are scaled so 100 becomes 1.0, and the bass delay becomes a sample count, 10 ms ×
  // 48 = 480. A position outside the range is clamped before conversion.
  const Case cases[] = {
      {F::ExciterLowFrequency, 100, ParamBody(14, 0, {0x42C80000})},  // 100.0
      {F::ExciterLowFrequency, 10, ParamBody(14, 0, {0x428C0000})},   // clamped: 70.0
      {F::ExciterHighGain, 12, ParamBody(14, 5, {0x41400000})},       // 12.0
      {F::HarmonicGain, 0, ParamBody(14, 6, {0x00000000})},
      {F::HarmonicOrder, 45, ParamBody(14, 7, {0x3EE66669})},   // 0.45
      {F::HarmonicLevel, 100, ParamBody(14, 9, {0x3F800001})},  // 1.0 (biased)
      {F::MusicBassDelay, 10, ParamBody(4, 39, {480})},         // samples at 48 kHz
      {F::MusicBassGain, 300, ParamBody(4, 40, {0x40400000})},  // 3.0
      {F::AutoSubLevel, 0, ParamBody(1, 13, {0x00000000})},
  };
  // usb is cleared for every case, so each move must send exactly one body of its own.
  for (const Case& c : cases) {
    usb.Clear();
    features.Move(c.f, c.position);
    const auto bodies = usb.Bodies();
    ASSERT_EQ(bodies.size(), 1u) << static_cast<int>(c.f);
    EXPECT_EQ(bodies[0], c.body) << static_cast<int>(c.f);
  }
  // A box has no slider send.
  usb.Clear();
  // Moving a tick box like a slider sends nothing.
  features.Move(F::ExciterOn, 1);
  EXPECT_TRUE(usb.Bodies().empty());
}

TEST_F(LoudnessFeaturesTest, BoxesSendTheirSwitchesThreeOfThemInverted) {
  struct Case {
    Feature f;
    bool ticked;
    std::vector<Bytes> bodies;
  };
  // Three switches take the inverse of the tick, ticked sending 0: both of MicMaxBass's and
  // AutoMusicLevelOn's. AutoSubOn, ExciterOn and ExciterEqOn send the tick as it is.
  const Case cases[] = {
      {F::MicMaxBass, true, {ParamBody(1, 43, {0}), ParamBody(1, 70, {0})}},
      {F::MicMaxBass, false, {ParamBody(1, 43, {1}), ParamBody(1, 70, {1})}},
      {F::AutoMusicLevelOn, true, {ParamBody(4, 15, {0})}},
      {F::AutoMusicLevelOn, false, {ParamBody(4, 15, {1})}},
      {F::AutoSubOn, true, {ParamBody(1, 12, {1})}},
      {F::AutoSubOn, false, {ParamBody(1, 12, {0})}},
      {F::ExciterOn, true, {ParamBody(14, 11, {1})}},
      {F::ExciterEqOn, false, {ParamBody(14, 10, {0})}},
  };
  for (const Case& c : cases) {
    usb.Clear();
    features.Tick(c.f, c.ticked);
    EXPECT_EQ(usb.Bodies(), c.bodies) << static_cast<int>(c.f) << " " << c.ticked;
    // View reports the tick as position 1 or 0, whichever value was sent for it.
    EXPECT_EQ(features.View(c.f).position, c.ticked ? 1 : 0) << static_cast<int>(c.f);
  }
}

TEST_F(LoudnessFeaturesTest, MusicBassFrequencyIsALowPassInBandTenOfTheMusicEq) {
  // This slider sends two bodies: the biquad coefficients for band 10 of module 4, then a band
  // record in the EQ store.
  features.Move(F::MusicBassFrequency, 120);
  const auto bodies = usb.Bodies();
  ASSERT_EQ(bodies.size(), 2u);
  // The band message of (4, 10): five words -a1, -a2, b0, b1, b2.
  ASSERT_EQ(bodies[0].size(), 25u);
  EXPECT_EQ(Bytes(bodies[0].begin(), bodies[0].begin() + 5), (Bytes{0x09, 0x00, 4, 10, 5}));
  // The feedback words are sent negated, so the denominator is 1 - na1·z⁻¹ - na2·z⁻²; at DC z is
  // 1, which gives (b0+b1+b2)/(1-na1-na2).
  const double na1 = BitsFloat(WordAt(bodies[0], 0)), na2 = BitsFloat(WordAt(bodies[0], 1));
  const double b0 = BitsFloat(WordAt(bodies[0], 2)), b1 = BitsFloat(WordAt(bodies[0], 3)),
               b2 = BitsFloat(WordAt(bodies[0], 4));
  // A low-pass: unity at DC, nothing at Nyquist.
  EXPECT_NEAR((b0 + b1 + b2) / (1.0 - na1 - na2), 1.0, 1e-3);
  // At Nyquist z is -1, which gives (b0-b1+b2)/(1+na1-na2).
  EXPECT_NEAR((b0 - b1 + b2) / (1.0 + na1 - na2), 0.0, 1e-3);
  // The band record at store offset 476: 0 dB, 120 Hz, Q 0.707, type 2.
  EXPECT_EQ(bodies[1], (Bytes{0x85, 0x01, 0xDC, 7, 0x00, 0x96, 0x00, 0x78, 0x02, 0xC3, 0x02}));
  EXPECT_EQ(features.View(F::MusicBassFrequency),
            (FeatureView{F::MusicBassFrequency, 120, "120Hz"}));
}

TEST_F(LoudnessFeaturesTest, MicBassLevelIsTheNegatedLoudnessLevel) {
  features.Move(F::MicBassLevel, 12);
  const auto bodies = usb.Bodies();
  ASSERT_EQ(bodies.size(), 7u);
  // -12.0 at store offset 1410, then the six words, falling: filter first.
  EXPECT_EQ(bodies[0], (Bytes{0x85, 0x05, 0x82, 4, 0xC1, 0x40, 0x00, 0x00}));
  // The six parameters are sent from the highest number down, ending with 41.
  const std::pair<int, int> order[] = {{1, 71}, {1, 69}, {1, 68}, {1, 44}, {1, 42}, {1, 41}};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(bodies[i + 1][2], order[i].first);
    EXPECT_EQ(bodies[i + 1][3], order[i].second);
  }
  EXPECT_EQ(bodies[2], ParamBody(1, 69, {0x3E809BCC}));  // 10^(-12/20)
  EXPECT_EQ(bodies[3], ParamBody(1, 68, {0x407EC9E1}));  // its inverse
  EXPECT_EQ(features.View(F::MicBassLevel), (FeatureView{F::MicBassLevel, 12, "12dB"}));
}

TEST_F(LoudnessFeaturesTest, CompressorSlidersReplaceTheirValueOnly) {
  // The compressor is set first so that its four fields are known, and each slider move can then
  // be shown to change only its own field.
  session.Eq().SetMusicCompressor(-20.0f, 4.0f, 60.0f, 600.0f);
  usb.Clear();
  features.Move(F::MusicLevelAttack, 50);
  EXPECT_EQ(model().Display().musicCompressor, (CompressorDisplay{-20.0f, 4.0f, 50.0f, 600.0f}));
  ASSERT_EQ(usb.Bodies().size(), 1u);
  // Each move resends the whole seven-word message for (4, 14): word 0 is the -20 threshold, and
  // word 2 is 1 - 1/4 = 0.75 for ratio 4.
  EXPECT_EQ(usb.Bodies()[0],
            ParamBody(4, 14,
                      {0xC1A00000, 0, 0x3F400000, 0x41A00000, 0x3D4CCCCD, 0x39DA6867, 0x3811A20E}));
  usb.Clear();
  // Position 25 means ratio 2.5:1, in tenths as in the move texts.
  features.Move(F::MusicLevelRatio, 25);
  EXPECT_EQ(model().Display().musicCompressor, (CompressorDisplay{-20.0f, 2.5f, 50.0f, 600.0f}));
  ASSERT_EQ(usb.Bodies().size(), 1u);
  EXPECT_EQ(WordAt(usb.Bodies()[0], 2), 0x3F19999Au);  // 1 - 1/2.5
}

TEST_F(LoudnessFeaturesTest, RefreshShowsTheStoredValuesInItsOrder) {
  // Each setter writes a stored value directly, with no message checked; Refresh must then report
  // the values in its own fixed order, not the order they were set in.
  model().SetParam(kMicAMaxBassOff, 0);
  model().SetParam(kExciterOn, 1);
  model().SetParam(kExciterEqOn, 0);
  session.Eq().SetLoudnessLevel(-7.0f);
  session.Eq().SendEqBand(6, 10, 2, 90, 0.0f, 0.707f);
  model().SetParam(kMusicBassDelay, 7.9f);
  model().SetParam(kMusicBassGain, 150);
  model().SetParam(kAutoSubLevel, 35);
  model().SetParam(kAutoSubOn, 1);
  model().SetParam(kAutoMusicLevelOff, 1);
  session.Eq().SetMusicCompressor(-20.4f, 4.0f, 60.0f, 600.0f);
  model().SetParam(kExciterLowFrequency, 60.0f);  // below its slider
  model().SetParam(kExciterLowGain, 3.0f);
  model().SetParam(kExciterMidFrequency, 1500.0f);
  model().SetParam(kExciterMidGain, 12.5f);
  model().SetParam(kExciterHighFrequency, 20000.0f);  // above its slider
  model().SetParam(kExciterHighGain, 5.0f);
  model().SetParam(kHarmonicGain, 36);
  model().SetParam(kHarmonicOrder, 45);
  model().SetParam(kHarmonicMix, 80);
  model().SetParam(kHarmonicLevel, 64);  // hidden, still shown
  usb.Clear();

  // Off switches read inverted: kMicAMaxBassOff 0 shows MicMaxBass ticked, and a loudness level of
  // -7 shows 7 dB. A stored value outside its slider takes the slider's end as its position but
  // keeps its true value in the text, so 60 Hz shows position 70 with the text 60Hz. A fractional
  // delay takes the lower position, 7.9 giving 7.
  const std::vector<FeatureView> expected = {
      {F::MicMaxBass, 1, ""},
      {F::ExciterOn, 1, ""},
      {F::ExciterEqOn, 0, ""},
      {F::MicBassLevel, 7, "7dB"},
      {F::MusicBassFrequency, 90, "90Hz"},
      {F::MusicBassDelay, 7, "7ms"},
      {F::MusicBassGain, 150, "150%"},
      {F::AutoSubLevel, 35, "35%"},
      {F::AutoSubOn, 1, ""},
      {F::AutoMusicLevelOn, 0, ""},
      {F::MusicLevelThreshold, -20, "-20dB"},
      {F::MusicLevelRatio, 40, "4.0:1"},
      {F::MusicLevelAttack, 60, "60ms"},
      {F::MusicLevelRelease, 600, "600ms"},
      {F::ExciterLowFrequency, 70, "60Hz"},
      {F::ExciterLowGain, 3, "3dB"},
      {F::ExciterMidFrequency, 1500, "1500Hz"},
      {F::ExciterMidGain, 12, "12dB"},  // 12.5 shown as printf rounds it
      {F::ExciterHighFrequency, 18000, "20000Hz"},
      {F::ExciterHighGain, 5, "5dB"},
      {F::HarmonicGain, 36, "36%"},
      {F::HarmonicOrder, 45, "45%"},
      {F::HarmonicMix, 80, "80%"},
      {F::HarmonicLevel, 64, "64%"},
  };
  EXPECT_EQ(features.Refresh(), expected);
  // Reading sends nothing.
  EXPECT_TRUE(usb.Bodies().empty());
}

TEST_F(LoudnessFeaturesTest, ValuesDecodedFromAnImageAreShown) {
  // What a synchronisation brings: the image decoded into the mirrors, the
  // store and the display values.
  Session other;
  // Values are set in a second Session and copied into its image. This session adopts and decodes
  // that image, so every view below comes from decoding alone.
  other.Params().SetParam(kExciterLowFrequency, 60.0f);
  other.Eq().SendEqBand(6, 10, 2, 120, 0.0f, 0.707f);
  other.Eq().SetLoudnessLevel(-12.0f);
  other.Eq().SetMusicCompressor(-30.0f, 2.0f, 20.0f, 300.0f);
  other.Params().CopyStoreToImage();
  model().SetImage(other.Params().Image());
  model().DecodeImage();
  EXPECT_EQ(features.View(F::ExciterLowFrequency),
            (FeatureView{F::ExciterLowFrequency, 70, "60Hz"}));
  EXPECT_EQ(features.View(F::MusicBassFrequency),
            (FeatureView{F::MusicBassFrequency, 120, "120Hz"}));
  EXPECT_EQ(features.View(F::MicBassLevel), (FeatureView{F::MicBassLevel, 12, "12dB"}));
  EXPECT_EQ(features.View(F::MusicLevelThreshold).text, "-30dB");
  EXPECT_EQ(features.View(F::MusicLevelRatio), (FeatureView{F::MusicLevelRatio, 20, "2.0:1"}));
}

// Values far beyond a slider (what a processor or a damaged image may
// hold) read as the slider's end; a value just past it reads as it is.
TEST_F(LoudnessFeaturesTest, ExtremesDecodedFromAnImageShowAtTheSlidersEnds) {
  DeviceImage image{};
  BuildDefaultImage(image);
  StoreBe32(image.data() + 3437, 0x7FC00000);  // exciter frequency 1: NaN
  StoreBe32(image.data() + 3451, 0x41A00000);  // exciter frequency 2: 20 Hz, slider 800..5000
  StoreBe32(image.data() + 3444, 0x4F000000);  // exciter gain 1: 2147483648 dB
  StoreBe32(image.data() + 3479, 0xCF000000);  // harmonic gain: -2147483648 x 100 %
  StoreBe32(image.data() + 2126, 0x3FC00000);  // music bass gain: 150 %
  StoreBe32(image.data() + 2119, 0xFFFFFFFF);  // music bass delay: 89478485 ms
  StoreBe32(image.data() + 1948 + 24, 0);      // music compressor release: infinite
  // The ratio word holds 1 - 1/ratio, so -1.0 means ratio 0.5, and 0xFFFFFFFF delay samples
  // divided by 48 give the 89478485 ms.
  StoreBe32(image.data() + 1948 + 8, 0xBF800000);  // music compressor ratio 0.5
  StoreBe32(image.data() + kLoudnessLevelOffset, 0xCF000000);  // mic bass level
  model().SetImage(image);
  model().DecodeImage();
  // NaN reads as the slider's minimum, and huge positive or negative values clamp to the ends. A
  // value just outside a range, such as 20 Hz on 800..5000 or ratio 0.5 on a minimum of 10, is
  // clamped in position but shown as it is in the text. A zero release reads as the maximum of
  // 1000.
  const FeatureView expected[] = {
      {F::ExciterLowFrequency, 70, "70Hz"},   {F::ExciterMidFrequency, 800, "20Hz"},
      {F::ExciterLowGain, 12, "12dB"},        {F::HarmonicGain, 0, "0%"},
      {F::MusicBassGain, 150, "150%"},        {F::MusicBassDelay, 20, "20ms"},
      {F::MusicLevelRelease, 1000, "1000ms"}, {F::MusicLevelRatio, 10, "0.5:1"},
      {F::MicBassLevel, 40, "40dB"},
  };
  for (const FeatureView& v : expected) EXPECT_EQ(features.View(v.feature), v);
}

}  // namespace
}  // namespace core::params
