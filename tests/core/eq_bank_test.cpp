/*
 * Tests for EqBank, driven through a RecordingSession whose usb recorder captures every outgoing
 * message body. Each band change produces two bodies: a parameter message carrying the filter as
 * five big-endian float words, then a store write of the band's 7-byte record. Cases rebuild the
 * expected bytes with ParamBody and StoreBody and check the model's store alongside the traffic.
 * Later tests cover whole-EQ resends, copies, resets, the high-frequency split, compressor blocks,
 * loudness level ordering, the TCP queue and a closed link.
 */
#include "core/params/eq_bank.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "core/link/recording_transport.h"
#include "core/session.h"

#include "recording_session.h"

namespace core::params {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Lays out a parameter message: 0x09, 0x00, module, parameter, word count, then each word as four
// bytes with the high byte first.
Bytes ParamBody(int module, int param, std::initializer_list<Word> words) {
  Bytes b = {0x09, 0x00, static_cast<std::uint8_t>(module), static_cast<std::uint8_t>(param),
             static_cast<std::uint8_t>(words.size())};
  for (Word w : words) {
    b.insert(b.end(), {static_cast<std::uint8_t>(w >> 24), static_cast<std::uint8_t>(w >> 16),
                       static_cast<std::uint8_t>(w >> 8), static_cast<std::uint8_t>(w)});
  }
  return b;
}

// Lays out a store write: 0x85, a 16-bit big-endian offset, a one-byte length, then the data, so
// data longer than 255 bytes would not fit.
Bytes StoreBody(int offset, const Bytes& data) {
  Bytes b = {0x85, static_cast<std::uint8_t>(offset >> 8), static_cast<std::uint8_t>(offset),
             static_cast<std::uint8_t>(data.size())};
  for (std::uint8_t byte : data) b.push_back(byte);
  return b;
}

// Words start after the five header bytes that ParamBody writes, so word i begins at byte 5 + 4i.
Word WordAt(const Bytes& body, std::size_t i) { return LoadBe32(body.data() + 5 + 4 * i); }

// The filter a band message describes, rebuilt from its five words.
Biquad FromBandMessage(const Bytes& body) {
  // Words 0 and 1 are -a1 and -a2 (see the note in the band-message test), so they are negated
  // back and passed after words 2 to 4.
  return Biquad{BitsFloat(WordAt(body, 2)), BitsFloat(WordAt(body, 3)), BitsFloat(WordAt(body, 4)),
                -BitsFloat(WordAt(body, 0)), -BitsFloat(WordAt(body, 1))};
}

// IEEE-754 single-precision bits of 1.0, for words that must be exactly one.
constexpr Word kOneF = 0x3F800000;

// RecordingSession supplies the session and the usb recorder that every test reads and clears.
class EqBankTest : public ::testing::Test, protected testsupport::RecordingSession {
 protected:
  EqBank& bank() { return session.Eq(); }
  ParamModel& model() { return session.Params(); }
  // Takes a copy of the whole store and slices it, so offset + n must stay inside the store.
  Bytes StoreBytes(std::size_t offset, std::size_t n) {
    const EqStore s = model().Store();
    return Bytes(s.begin() + offset, s.begin() + offset + n);
  }
  // Encodes r with WriteBandRecord and writes its kBandRecordSize bytes at the band's store
  // offset.
  void PutRecord(int kind, int band, const BandRecord& r) {
    std::array<std::uint8_t, kBandRecordSize> bytes{};
    WriteBandRecord(r, bytes);
    model().WriteStoreBytes(EqBandOffset(kind, band), bytes);
  }
};

// Records are 7 bytes, so each offset is a multiple of 7. For example, kind 1 starts at 105 (15
// bands of kind 0), and band 14 lands at 105 + 14·7 = 203.
TEST_F(EqBankTest, BandsAreAddressedByKindModuleAndFirstParameter) {
  struct Case {
    int kind, band, module, param, offset;
  };
  const Case cases[] = {{7, 0, 5, 0, 483},    {1, 14, 1, 59, 203},  {3, 6, 2, 20, 301},
                        {0, 0, 1, 18, 0},     {6, 10, 4, 10, 476},  {15, 4, 13, 4, 1351},
                        {14, 14, 12, 14, 1316}, {5, 0, 3, 12, 357}, {10, 13, 8, 13, 7 * 127}};
  for (const Case& c : cases) {
    // Cleared per case so that bodies[0] is this case's parameter message.
    usb.Clear();
    ASSERT_TRUE(bank().SendEqBand(c.kind, c.band, 1, 1000, -3.0f, 1.41f, 0.0f));
    const auto bodies = usb.Bodies();
    ASSERT_EQ(bodies.size(), 2u);
    EXPECT_EQ(Bytes(bodies[0].begin(), bodies[0].begin() + 5),
              (Bytes{0x09, 0x00, static_cast<std::uint8_t>(c.module),
                     static_cast<std::uint8_t>(c.param), 5}))
        << "kind " << c.kind << " band " << c.band;
    EXPECT_EQ(bodies[0].size(), 5u + 20u);
    // Record bytes: gain (-3 + 15)·10 = 120 (0x0078), frequency 1000 (0x03E8), Q 1.41·1000 = 1410
    // (0x0582), then the filter type 1.
    EXPECT_EQ(bodies[1], StoreBody(c.offset, {0x00, 0x78, 0x03, 0xE8, 0x05, 0x82, 0x01}));
    // The model's store must hold the same record that was sent.
    EXPECT_EQ(StoreBytes(c.offset, 7), (Bytes{0x00, 0x78, 0x03, 0xE8, 0x05, 0x82, 0x01}));
  }
}

TEST_F(EqBankTest, BandMessageIsTheFilterOfTheBand) {
  struct Case {
    int type, freq;
    float gain, q;
    double at, expected;
  };
  // Each case reads the level at a point whose value is known: the centre for type 1, a -3.01 dB
  // point for types 2 and 3, and far below or above the set frequency for types 4 and 5.
  const Case cases[] = {{1, 1000, -3.0f, 1.41f, 1000, -3.0},    {1, 63, 12.0f, 8.0f, 63, 12.0},
                        {2, 800, 0.0f, 0.7071f, 800, -3.0103}, {3, 120, 0.0f, 0.7071f, 120, -3.0103},
                        {4, 100, 6.0f, 0.707f, 20, 6.0},       {5, 6000, -6.0f, 0.707f, 23000, -6.0}};
  for (const Case& c : cases) {
    usb.Clear();
    bank().SendEqBand(7, 2, c.type, c.freq, c.gain, c.q, 0.0f);
    const Biquad sent = FromBandMessage(usb.Bodies()[0]);
    EXPECT_NEAR(LevelDbAt(sent, c.at), c.expected, 0.3) << "type " << c.type;
    // The sent words are single precision, so they are compared against the double-precision
    // ComputeBiquad within 0.01 dB.
    EXPECT_NEAR(LevelDbAt(sent, c.at),
                LevelDbAt(ComputeBiquad(c.gain, c.freq, c.q, 0, kEqSampleRate, c.type), c.at), 0.01)
        << "single precision keeps the curve";
  }
  // -a1, -a2 lead: a low band has its poles near z = 1, so -a1 is near 2
  // and -a2 near -1.
  usb.Clear();
  bank().SendEqBand(7, 0, 1, 31, 6.0f, 1.41f, 0.0f);
  EXPECT_NEAR(BitsFloat(WordAt(usb.Bodies()[0], 0)), 2.0, 0.01);
  EXPECT_NEAR(BitsFloat(WordAt(usb.Bodies()[0], 1)), -1.0, 0.01);
}

// Decoded from the records: gain is held to 0..300 (±15 dB), frequency to 20..20000, and Q·1000 to
// 100..30000. A NaN gain falls back to 150 (0 dB) and a NaN Q to 1410.
TEST_F(EqBankTest, OutOfRangeValuesAreClampedIntoTheRecord) {
  struct Case {
    int freq;
    float gain, q;
    Bytes record;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const Case cases[] = {
      {5, 20.0f, 0.0f, {0x01, 0x2C, 0x00, 0x14, 0x00, 0x64, 0x01}},
      {70000, -40.0f, 100.0f, {0x00, 0x00, 0x4E, 0x20, 0x75, 0x30, 0x01}},
      {-100, nan, nan, {0x00, 0x96, 0x00, 0x14, 0x05, 0x82, 0x01}},
      {1000, 15.0f, 30.0f, {0x01, 0x2C, 0x03, 0xE8, 0x75, 0x30, 0x01}},
  };
  for (const Case& c : cases) {
    usb.Clear();
    // Kind 0, band 3 sits at store offset 3·7 = 21; the last argument is NaN as well.
    ASSERT_TRUE(bank().SendEqBand(0, 3, 1, c.freq, c.gain, c.q, nan));
    EXPECT_EQ(usb.Bodies()[1], StoreBody(21, c.record)) << c.freq;
    // Even with NaN input, all five filter words must be finite.
    for (int w = 0; w < 5; ++w) ASSERT_TRUE(std::isfinite(BitsFloat(WordAt(usb.Bodies()[0], w))));
  }
}

TEST_F(EqBankTest, BandsOutsideTheKindAreRefused) {
  const EqStore before = model().Store();
  // Kinds run 0..15 and kind 0 has bands 0..14; the type must fit the record's single type byte,
  // which excludes 256.
  EXPECT_FALSE(bank().SendEqBand(16, 0, 1, 1000, 0, 1));
  EXPECT_FALSE(bank().SendEqBand(-1, 0, 1, 1000, 0, 1));
  EXPECT_FALSE(bank().SendEqBand(0, 15, 1, 1000, 0, 1));
  EXPECT_FALSE(bank().SendEqBand(15, 5, 1, 1000, 0, 1)) << "would land on the sound-field levels";
  EXPECT_FALSE(bank().SendEqBand(2, -1, 1, 1000, 0, 1));
  EXPECT_FALSE(bank().SendEqBand(2, 0, 256, 1000, 0, 1));
  // A refused call sends nothing and leaves the store as it was.
  EXPECT_EQ(usb.Count(), 0u);
  EXPECT_EQ(model().Store(), before);
}

// counts pairs each kind with the number of bands SendWholeEq sends for it.
TEST_F(EqBankTest, WholeEqResendsEachKindsBandsAndKeepsTheStore) {
  const std::pair<int, int> counts[] = {{0, 15}, {1, 15}, {2, 7}, {5, 7}, {6, 10},
                                        {7, 13}, {14, 13}, {15, 5}};
  const EqStore before = model().Store();
  for (const auto& [kind, n] : counts) {
    usb.Clear();
    ASSERT_TRUE(bank().SendWholeEq(kind));
    const auto bodies = usb.Bodies();
    ASSERT_EQ(bodies.size(), static_cast<std::size_t>(2 * n)) << kind;
    for (int b = 0; b < n; ++b) {
      // Byte 3 of a parameter body is the parameter number; the kind's bands take consecutive
      // numbers from firstParam.
      EXPECT_EQ(bodies[2 * b][3], EqKind(kind)->firstParam + b);
      // The store write resends whatever the store already holds, which is why the store is
      // compared unchanged afterwards.
      EXPECT_EQ(bodies[2 * b + 1], StoreBody(EqBandOffset(kind, b),
                                             StoreBytes(EqBandOffset(kind, b), 7)));
    }
  }
  EXPECT_EQ(model().Store(), before) << "the default bands come back unchanged";
  usb.Clear();
  EXPECT_FALSE(bank().SendWholeEq(16));
  EXPECT_EQ(usb.Count(), 0u);
}

TEST_F(EqBankTest, CopyEqCopiesItsCountAndResendsTheTarget) {
  struct Case {
    int source, target, copied;
  };
  const Case cases[] = {{0, 7, 9}, {8, 12, 13}, {7, 0, 9}, {15, 0, 5}, {0, 15, 5},
                        {6, 2, 7}, {2, 6, 7},   {6, 7, 9}, {1, 0, 15}};
  for (const Case& c : cases) {
    // Rebuilding and decoding the default image per case keeps one case's copy from leaking into
    // the next.
    model().BuildDefaultImage();
    model().DecodeImage();
    // Distinct raw values per band (gain 200 + b, frequency 300 + b, Q 900 + b) make each copied
    // band identifiable.
    for (int b = 0; b < EqStoreBandCount(c.source); ++b) {
      PutRecord(c.source, b,
                {static_cast<std::uint16_t>(200 + b), static_cast<std::uint16_t>(300 + b),
                 static_cast<std::uint16_t>(900 + b), 1});
    }
    const EqStore before = model().Store();
    usb.Clear();
    ASSERT_TRUE(bank().CopyEq(c.source, c.target));
    const EqStore after = model().Store();
    for (int b = 0; b < EqStoreBandCount(c.target); ++b) {
      const auto got = ReadBand(after, c.target, b);
      // copied is the number of leading target bands expected to come from the source; it is not
      // always the smaller band count (0 → 7 copies 9). Bands past it must keep the target's own
      // values.
      const auto expected = ReadBand(before, b < c.copied ? c.source : c.target, b);
      EXPECT_EQ(got, expected) << c.source << " -> " << c.target << " band " << b;
    }
    // Only the target is resent, two bodies per band it sends.
    EXPECT_EQ(usb.Count(), static_cast<std::size_t>(2 * EqKind(c.target)->sendCount));
  }
  usb.Clear();
  const EqStore before = model().Store();
  EXPECT_FALSE(bank().CopyEq(16, 0));
  EXPECT_FALSE(bank().CopyEq(0, -1));
  EXPECT_EQ(usb.Count(), 0u);
  EXPECT_EQ(model().Store(), before);
}

TEST_F(EqBankTest, ResetsPutTheDefaultAndSubwooferBands) {
  // Thirteen bands, octaves from 31 Hz, with the last four held at 16000; every band is type 1, 0
  // dB, Q 1.41. Each band sends two bodies, 26 in all.
  bank().ResetEq(9);  // CH3
  const int outputs[13] = {31, 62, 125, 250, 500, 1000, 2000, 4000, 8000, 16000, 16000, 16000, 16000};
  for (int b = 0; b < 13; ++b) {
    EXPECT_EQ(ReadBand(model().Store(), 9, b), (BandSettings{1, outputs[b], 0.0f, 1.41f})) << b;
  }
  EXPECT_EQ(usb.Count(), 26u);
  usb.Clear();
  bank().ResetEq(4);
  // Kind 4 resets 7 bands (14 bodies), and its band 6 lands on 3200 Hz.
  EXPECT_EQ(usb.Count(), 14u);
  EXPECT_EQ(ReadBand(model().Store(), 4, 6)->frequency, 3200);

  usb.Clear();
  // The subwoofer reset drops 125 Hz from the list, sets bands 9 to 12 to 100 Hz, and gives bands
  // 9 and 10 types 18 and 20.
  ASSERT_TRUE(bank().ResetSubEq(5));  // CH6, kind 12
  ASSERT_EQ(usb.Count(), 26u);
  const int freqs[13] = {31, 62, 250, 500, 1000, 2000, 4000, 8000, 16000, 100, 100, 100, 100};
  const int types[13] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 18, 20, 1, 1};
  for (int b = 0; b < 13; ++b) {
    const Bytes record = {0x00, 0x96, static_cast<std::uint8_t>(freqs[b] >> 8),
                          static_cast<std::uint8_t>(freqs[b]), 0x05, 0x82,
                          static_cast<std::uint8_t>(types[b])};
    EXPECT_EQ(usb.Bodies()[2 * b + 1], StoreBody(EqBandOffset(12, b), record)) << b;
    // Byte 2 of every parameter body is module 10.
    EXPECT_EQ(usb.Bodies()[2 * b][2], 10);
  }
  // Output 8 has no subwoofer reset, and kind 16 does not exist; both calls return false.
  EXPECT_FALSE(bank().ResetSubEq(8));
  EXPECT_FALSE(bank().ResetEq(16));
}

TEST_F(EqBankTest, HfSplitFollowsBandThirteenAndTheDelayMode) {
  struct Case {
    int band13;
    int pair;
  };
  // FindHfSplit maps band 13's frequency to a pair index: 500 gives pair 0, 800 pair 3 and 3000
  // pair 25. A frequency outside the pairs (1250, 3100, 0) falls back to 0.
  const Case cases[] = {{500, 0}, {800, 3}, {3000, 25}, {1250, 0}, {3100, 0}, {0, 0}};
  for (const Case& c : cases) {
    // Record fields: gain 150 (0 dB), the frequency under test, Q 707 (0.707), type 3.
    PutRecord(8, 13, {150, static_cast<std::uint16_t>(c.band13), 707, 3});
    EXPECT_EQ(bank().FindHfSplit(1), c.pair) << c.band13;
  }
  // Output 8 has no split and reports 0.
  EXPECT_EQ(bank().FindHfSplit(8), 0);

  // 1250 Hz matches no pair: the split is resent at 500/1000 Hz.
  PutRecord(8, 13, {150, 1250, 707, 3});
  usb.Clear();
  ASSERT_TRUE(bank().SetHfSplit(1, 0));
  auto bodies = usb.Bodies();
  // Five bodies: the module 6 parameter 17 switch, then a parameter message and a store write for
  // band 13 and again for band 14.
  ASSERT_EQ(bodies.size(), 5u);
  // Delay mode 0 sends two words of 1.0; mode 1 sends 1.0 and 0.
  EXPECT_EQ(bodies[0], ParamBody(6, 17, {kOneF, kOneF}));
  // Pair 0 puts band 13 at 500 Hz (type 3) and band 14 at 1000 Hz (type 2), both with Q 707.
  EXPECT_EQ(bodies[2], StoreBody(EqBandOffset(8, 13), {0x00, 0x96, 0x01, 0xF4, 0x02, 0xC3, 0x03}));
  EXPECT_EQ(bodies[4], StoreBody(EqBandOffset(8, 14), {0x00, 0x96, 0x03, 0xE8, 0x02, 0xC3, 0x02}));
  EXPECT_EQ(model().Display().delayMode[1], 0);
  model().DecodeImage();
  EXPECT_EQ(model().Display().delayMode[1], 0) << "the image says the same";

  usb.Clear();
  // Mode 1 keeps the frequencies but sets both band types to 1.
  ASSERT_TRUE(bank().SetHfSplit(1, 1));  // whole channel: flat bands, same pair
  bodies = usb.Bodies();
  EXPECT_EQ(bodies[0], ParamBody(6, 17, {kOneF, 0x00000000}));
  EXPECT_EQ(bodies[2], StoreBody(EqBandOffset(8, 13), {0x00, 0x96, 0x01, 0xF4, 0x02, 0xC3, 0x01}));
  EXPECT_EQ(bodies[4].back(), 0x01);
  model().DecodeImage();
  EXPECT_EQ(model().Display().delayMode[1], 1);

  usb.Clear();
  bank().SetHfSplit(1, 0);
  usb.Clear();
  // 40 is clamped to the last pair, 25, which is 3000/3500 Hz. SendHfSplit sends no switch
  // message, so only four bodies arrive.
  ASSERT_TRUE(bank().SendHfSplit(1, 40));  // clamped to the last pair
  bodies = usb.Bodies();
  ASSERT_EQ(bodies.size(), 4u);
  EXPECT_EQ(bodies[1], StoreBody(EqBandOffset(8, 13), {0x00, 0x96, 0x0B, 0xB8, 0x02, 0xC3, 0x03}));
  EXPECT_EQ(bodies[3], StoreBody(EqBandOffset(8, 14), {0x00, 0x96, 0x0D, 0xAC, 0x02, 0xC3, 0x02}));
  EXPECT_EQ(bank().FindHfSplit(1), 25);
  // Output 8 has no split and is refused.
  EXPECT_FALSE(bank().SetHfSplit(8, 0));
}

TEST_F(EqBankTest, CompressorBlocksGoToTheirRecords) {
  // Maps each compressor index to the module and parameter its block goes to; index 8 is the odd
  // one out, at (13, 10).
  const std::pair<int, std::pair<int, int>> targets[] = {
      {0, {5, 27}}, {3, {8, 27}}, {7, {12, 27}}, {8, {13, 10}}};
  for (const auto& [index, address] : targets) {
    usb.Clear();
    ASSERT_TRUE(bank().SetChannelCompressor(index, -20.0f, 4.0f, 60.0f, 600.0f));
    ASSERT_EQ(usb.Count(), 1u);
    // Word 0 is the threshold as a float (-20). Word 2 is 1 - 1/ratio, so ratio 4 gives 0.75.
    // Words 3 and 4 are the same in every case, and words 5 and 6 come from attack and release.
    EXPECT_EQ(usb.Bodies()[0],
              ParamBody(address.first, address.second,
                        {0xC1A00000, 0, 0x3F400000, 0x41A00000, 0x3D4CCCCD, 0x39B6034A, 0x3811A20E}))
        << index;
    // The display keeps the values as given, not as re-derived from the words.
    EXPECT_EQ(model().Display().compressors[index], (CompressorDisplay{-20.0f, 4.0f, 60.0f, 600.0f}));
  }
  // Only indices 0..8 exist.
  EXPECT_FALSE(bank().SetChannelCompressor(9, 0, 2, 1, 1));

  // The image carries the block: decoding gives the values back.
  model().DecodeImage();
  const CompressorDisplay record = model().Display().compressors[8];
  EXPECT_FLOAT_EQ(record.threshold, -20.0f);
  // Ratio, attack and release come back from their encoded words, so they match only within
  // tolerance; the threshold is stored directly and matches exactly.
  EXPECT_NEAR(record.ratio, 4.0, 1e-5);
  EXPECT_NEAR(record.attackMs, 60.0, 0.01);
  EXPECT_NEAR(record.releaseMs, 600.0, 0.1);

  usb.Clear();
  bank().SetMusicCompressor(-20.0f, 4.0f, 50.0f, 600.0f);
  // Same block on module 4, parameter 14; the 50 ms attack gives a larger word 5 than 60 ms does.
  EXPECT_EQ(usb.Bodies()[0],
            ParamBody(4, 14, {0xC1A00000, 0, 0x3F400000, 0x41A00000, 0x3D4CCCCD, 0x39DA6867, 0x3811A20E}));
  EXPECT_EQ(model().Display().musicCompressor, (CompressorDisplay{-20.0f, 4.0f, 50.0f, 600.0f}));
}

// Word 2 is 1 - 1/30 = 0.966667; the attack and release coefficients get smaller as the times
// grow.
TEST(CompressorBlock, MatchesTheProcessorsDefaultWords) {
  // The default record: ratio 30, attack 1 ms, release 100 ms.
  const auto block = EncodeCompressorBlock({0.0f, 30.0f, 1.0f, 100.0f});
  // Those words are written to six digits: agree to 5e-5 of their value.
  EXPECT_NEAR(BitsFloat(block[2]), 0.966667, 0.966667 * 5e-5);
  EXPECT_NEAR(BitsFloat(block[5]), 0.0206178, 0.0206178 * 5e-5);
  EXPECT_NEAR(BitsFloat(block[6]), 0.000208318, 0.000208318 * 5e-5);
}

TEST(CompressorBlock, ValuesABlockCannotCarryAreMadeSafe) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    CompressorDisplay in;
    std::array<Word, 7> words;
  };
  // A ratio below 1 is treated as 1 (word 2 = 0). NaN becomes 0, and a negative attack becomes 0.
  // A zero time gives coefficient 1.0, and an infinite release gives 0.
  const Case cases[] = {
      {{-10, 0, 1, 100}, {0xC1200000, 0, 0, 0x41A00000, 0x3D4CCCCD, 0x3CA8E6B3, 0x395A6E3A}},
      {{nan, 0.5f, -5, nan}, {0, 0, 0, 0x41A00000, 0x3D4CCCCD, kOneF, kOneF}},
      {{0, 2, 0, inf}, {0, 0, 0x3F000000, 0x41A00000, 0x3D4CCCCD, kOneF, 0}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EncodeCompressorBlock(c.in), c.words);
  }
  // The sanitised values match the block above: NaN → 0, ratio 0.5 → 1, attack -5 → 0.
  EXPECT_EQ(SanitizeCompressor({nan, 0.5f, -5, nan}), (CompressorDisplay{0, 1, 0, 0}));
}

TEST_F(EqBankTest, LoudnessDirectionStartsFromTheLevelTheProcessorReported) {
  // A synchronisation brought -20 dB (C1 A0 00 00 at 1410): -10 dB is a
  // rise, so the inverse gains go first and nothing is boosted on the way.
  const Bytes reported = {0xC1, 0xA0, 0x00, 0x00};
  // Offset 1410 holds the level as a big-endian float; this stands in for a level reported during
  // synchronisation.
  model().WriteStoreBytes(1410, reported);
  EXPECT_FLOAT_EQ(bank().PreviousLoudnessLevel(), -20.0f);
  usb.Clear();
  bank().SetLoudnessLevel(-10.0f);
  std::vector<int> order;
  const auto bodies = usb.Bodies();
  // Body 0 is the store write to 1410; byte 3 of each later body is its parameter number.
  for (std::size_t i = 1; i < bodies.size(); ++i) order.push_back(bodies[i][3]);
  EXPECT_EQ(order, (std::vector<int>{68, 71, 69, 41, 44, 42}));
}

TEST_F(EqBankTest, LoudnessLevelSendOrderFollowsTheDirection) {
  using Order = std::vector<int>;
  auto params = [this] {
    Order o;
    const auto bodies = usb.Bodies();
    for (std::size_t i = 1; i < bodies.size(); ++i) o.push_back(bodies[i][3]);
    return o;
  };
  // The initial previous level is 0, and an equal level takes the falling order.
  bank().SetLoudnessLevel(0.0f);  // not above the initial 0: the falling order
  auto bodies = usb.Bodies();
  ASSERT_EQ(bodies.size(), 7u);
  // Seven bodies: the level's store write first, then six parameter messages.
  EXPECT_EQ(bodies[0], StoreBody(1410, {0, 0, 0, 0}));
  EXPECT_EQ(params(), (Order{71, 69, 68, 44, 42, 41}));
  // At 0 dB every level-dependent word is 1.0; words 2 and 3 of parameter 71 are the same at -12
  // dB too.
  EXPECT_EQ(bodies[1], ParamBody(1, 71, {kOneF, kOneF, 0x3F7D554A, 0xBFFEA8DC, kOneF, kOneF}));
  EXPECT_EQ(bodies[2], ParamBody(1, 69, {kOneF}));
  EXPECT_EQ(bodies[3], ParamBody(1, 68, {kOneF}));

  usb.Clear();
  bank().SetLoudnessLevel(-12.0f);  // falling
  bodies = usb.Bodies();
  EXPECT_EQ(bodies[0], StoreBody(1410, {0xC1, 0x40, 0, 0}));
  EXPECT_EQ(params(), (Order{71, 69, 68, 44, 42, 41}));
  EXPECT_EQ(bodies[1],
            ParamBody(1, 71, {0x3E809BCC, 0x3EB008BA, 0x3F7D554A, 0xBFFEA8DC, 0x3E809BCC, 0x3EB008BA}));
  EXPECT_EQ(bodies[2], ParamBody(1, 69, {0x3E809BCC}));
  // Parameter 68 carries a different word from 69, and by the rising-order note it is the inverse
  // gain.
  EXPECT_EQ(bodies[3], ParamBody(1, 68, {0x407EC9E1}));
  EXPECT_EQ(model().Display().loudnessLevel, -12);
  // -12.0 as a float is C1 40 00 00 in the store.
  EXPECT_EQ(StoreBytes(1410, 4), (Bytes{0xC1, 0x40, 0, 0}));

  usb.Clear();
  bank().SetLoudnessLevel(-6.0f);  // rising: the inverse gain goes first
  EXPECT_EQ(params(), (Order{68, 71, 69, 41, 44, 42}));
  EXPECT_EQ(model().Display().loudnessLevel, -6);
  // The level just set becomes the previous level for the next direction choice.
  EXPECT_FLOAT_EQ(bank().PreviousLoudnessLevel(), -6.0f);
  // The image keeps the words: the gain of channel A at its slot.
  const float gain = BitsFloat(LoadBe32(model().Image().data() + 1586));
  EXPECT_NEAR(gain, std::pow(10.0, -6.0 / 20.0), 1e-6);
}

TEST_F(EqBankTest, LoudnessLevelIsClampedToTheSlidersRange) {
  // The level is kept within -40..0 dB (-40.0 is C2 20 00 00), and NaN becomes 0.
  const std::pair<float, Bytes> cases[] = {{-100.0f, {0xC2, 0x20, 0, 0}},
                                           {10.0f, {0, 0, 0, 0}},
                                           {std::numeric_limits<float>::quiet_NaN(), {0, 0, 0, 0}}};
  for (const auto& [level, stored] : cases) {
    usb.Clear();
    bank().SetLoudnessLevel(level);
    EXPECT_EQ(usb.Bodies()[0], StoreBody(1410, stored)) << level;
    const auto bodies = usb.Bodies();
    for (std::size_t i = 1; i < bodies.size(); ++i) {
      const Bytes& b = bodies[i];
      // b[4] is the word count from the parameter header; every word must be finite.
      for (std::size_t w = 0; w < b[4]; ++w) ASSERT_TRUE(std::isfinite(BitsFloat(WordAt(b, w))));
    }
  }
}

TEST_F(EqBankTest, LoudnessWordsAllReachTheTcpQueue) {
  // Network mode with asynchronous sends routes frames into the link queue instead of the
  // recorder.
  link::LinkState& state = session.Link().State();
  state.networkMode = true;
  session.SetSynchronousSends(false);
  bank().SetLoudnessLevel(-3.0f);
  bank().SetLoudnessLevel(-4.0f);
  // The store write of the second call replaces the first (same key, sent
  // with coalescing on); all twelve parameter frames stay.
  EXPECT_EQ(state.queue.Size(), 13u);
  EXPECT_TRUE(state.queue.Coalescing()) << "switched back on";
  const auto frames = state.queue.Snapshot();
  // Frame byte 1 is the store opcode 0x85, so frame bytes run one ahead of body bytes; bytes 5 and
  // 6 are C0 80, the top of -4.0.
  EXPECT_EQ(frames[0].bytes[1], 0x85);
  EXPECT_EQ(frames[0].bytes[5], 0xC0) << "-4.0 in the remaining store write";
  EXPECT_EQ(frames[0].bytes[6], 0x80);

  state.queue.Clear();
  // With coalescing off beforehand, SetLoudnessLevel must not turn it back on.
  state.queue.SetCoalescing(false);
  bank().SetLoudnessLevel(-5.0f);
  EXPECT_FALSE(state.queue.Coalescing()) << "a switch someone else turned off stays off";
}

TEST_F(EqBankTest, ClosedLinkStillKeepsTheStore) {
  // A closed link sends nothing, but the store still takes both changes.
  session.Link().State().open = false;
  bank().SendEqBand(15, 1, 4, 120, 6.0f, 0.7f, 0.0f);
  bank().SetLoudnessLevel(-8.0f);
  EXPECT_EQ(usb.Count(), 0u);
  EXPECT_EQ(ReadBand(model().Store(), 15, 1), (BandSettings{4, 120, 6.0f, 0.7f}));
  // -8.0 as a float is C1 00 00 00.
  EXPECT_EQ(StoreBytes(1410, 4), (Bytes{0xC1, 0x00, 0, 0}));
}

}  // namespace
}  // namespace core::params
