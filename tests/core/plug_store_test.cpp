/*
 * Checks PlugStore's flat plug memory, its 28-byte plug records and their UTF-16 names, that
 * out-of-range indices are ignored, and the UTF-8/UTF-16 helpers. The records come first, then six
 * scenes of 28 two-byte steps.
 */
#include "core/plugs/plug_store.h"

#include <gtest/gtest.h>

namespace core::plugs {
namespace {

TEST(PlugStore, LayoutOfThePlugMemory) {
  // 6524 is 233 records of 28 bytes. The 336 bytes after them are six scenes of 56 bytes each,
  // giving 6860.
  EXPECT_EQ(kScenesOffset, 6524u);
  EXPECT_EQ(kPlugMemorySize, 6860u);
  PlugStore store;
  store.SetRecord(232, PlugRecord::Make(kDimmerPlug, u"Z"));
  Scene s{};
  s[27] = {5, 1};
  store.SetScene(5, s);
  const PlugMemory m = store.Memory();
  // Record 232 starts at 232 * 28 = 6496. Its first byte reads 2 for kDimmerPlug, and the name
  // starts at byte 4.
  EXPECT_EQ(m[232 * 28], 2);
  EXPECT_EQ(m[232 * 28 + 4], 'Z');
  // Step 27 of scene 5 lies at 6524 + 5 * 56 + 27 * 2 = 6858, with the node byte first and the
  // value byte second.
  EXPECT_EQ(m[6858], 5);
  EXPECT_EQ(m[6859], 1);
}

TEST(PlugStore, RecordNamesAreUtf16LittleEndianCutToElevenCharacters) {
  struct Case {
    std::u16string name, kept;
  };
  // Bytes 4..27 hold twelve UTF-16 units, and the last unit is always zero. Ten letters plus a
  // surrogate pair would need twelve units, so the pair is dropped; nine letters plus the pair fit
  // in eleven.
  const Case cases[] = {{u"", u""},
                        {u"开关1", u"开关1"},
                        {u"ABCDEFGHIJK", u"ABCDEFGHIJK"},
                        {u"ABCDEFGHIJKL", u"ABCDEFGHIJK"},
                        {u"调压插座调压插座调压插座", u"调压插座调压插座调压插"},
                        {u"ABCDEFGHIJ\U0001F600", u"ABCDEFGHIJ"},  // its surrogate pair not split
                        {u"ABCDEFGHI\U0001F600", u"ABCDEFGHI\U0001F600"}};
  for (const Case& c : cases) {
    const PlugRecord r = PlugRecord::Make(kSwitchPlug, c.name);
    EXPECT_EQ(r.Name(), c.kept);
    EXPECT_EQ(r.bytes[1] | r.bytes[2] | r.bytes[3], 0);
    EXPECT_EQ(r.bytes[26] | r.bytes[27], 0) << "the twelfth unit ends the name";
  }
  // U+5F00 is stored low byte first: 0x00 at byte 4, 0x5F at byte 5.
  const PlugRecord k = PlugRecord::Make(kSwitchPlug, u"开");  // U+5F00
  EXPECT_EQ(k.bytes[4], 0x00);
  EXPECT_EQ(k.bytes[5], 0x5F);
}

// Node 233 and scene 6 are each one past the last valid index.
TEST(PlugStore, OutOfRangeNodesAndScenesAreIgnored) {
  PlugStore store;
  store.SetPresent(233, true);
  store.SetPresent(-1, true);
  store.SetNodeValue(500, 3);
  store.SetRecord(233, PlugRecord::Make(1, u"x"));
  store.SetScene(6, Scene{});
  EXPECT_FALSE(store.Present(233));
  EXPECT_EQ(store.Memory(), PlugMemory{});
  EXPECT_EQ(store.Record(-5), PlugRecord{});
}

TEST(PlugStore, Utf8AndUtf16RoundTrip) {
  for (const char* s : {"", "Key1", "电视机顶盒", "emoji \xF0\x9F\x98\x80"}) {
    EXPECT_EQ(Utf8FromUtf16(Utf16FromUtf8(s)), s);
  }
  // A stray 0xFF byte and a sequence cut short each become one U+FFFD.
  EXPECT_EQ(Utf16FromUtf8("\xFF"
                          "a"),
            u"\uFFFDa");
  EXPECT_EQ(Utf16FromUtf8("\xE5\xBC"), u"\uFFFD") << "a cut sequence";
}

}  // namespace
}  // namespace core::plugs
