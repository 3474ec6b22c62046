/*
 * Tests the mode file: 3578 bytes made of the connected processor's 60-byte identity record
 * followed by the device image. Saving writes the session's identity and current image and sends
 * nothing. Loading checks the file's length, protocol version and image values before changing
 * anything; it then replaces and decodes the image, adapts the music input to the connected model
 * and keeps the session's identity. ReadModeFile and ApplyModeFile split loading so a caller can
 * compare models in between, and ModeSlotFromFileName picks a slot from a file name. The fixture
 * acknowledges block writes and reports itself as an NR620, so a following write-all can be
 * checked.
 */
#include "core/presets/mode_file.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "core/link/commands.h"
#include "core/link/recording_transport.h"
#include "preset_test_util.h"

#include "recording_session.h"

namespace core::presets {
namespace {

using testing::Bytes;

// The version strings are fixed, so two identities differ only in protocol and model.
link::DeviceIdentity Identity(std::int32_t protocol, const char* model) {
  link::DeviceIdentity id;
  id.SetProtocolVersion(protocol);
  id.SetModelName(model);
  id.SetMcuVersion("2019-01-02");
  id.SetDspVersion("2019-03-04");
  return id;
}

// Identity bytes are followed by image bytes, with nothing in between, which puts image offset
// `at` at file offset 60 + `at`.
Bytes ModeFileBytes(const link::DeviceIdentity& id, const params::DeviceImage& image) {
  Bytes b(id.bytes.begin(), id.bytes.end());
  b.insert(b.end(), image.begin(), image.end());
  return b;
}

params::DeviceImage DefaultImage() {
  params::DeviceImage image{};
  params::BuildDefaultImage(image);
  return image;
}

// A session connected, as far as the link knows, to a processor on USB that
// answers every report at once, and reporting itself as an NR620.
class ModeFileTest : public testing::TempDirTest, protected testsupport::RecordingSession {
 protected:
  // The recorded link answers block writes, which the write-all in the music input test relies on;
  // the NR620 identity decides how loaded music inputs are adapted.
  ModeFileTest() {
    AcknowledgeBlockWrites();
    session.Records().SetIdentity(Identity(20, "NR620"));
  }

  // The data bytes of the write-all block that covers image offset `at`.
  std::uint8_t WrittenImageByte(std::size_t at) {
    // Byte 1 and byte 2 give a block's start offset big-endian, byte 3 gives its length, and data
    // starts at byte 4; offset 300 in a block that starts at 256 is body byte 4 + 44 = 48.
    for (const Bytes& body : usb.Bodies()) {
      if (body.size() < 4 || body[0] != link::cmd::kImageWrite) continue;
      const std::size_t offset = body[1] * 256u + body[2];
      if (at >= offset && at < offset + body[3]) return body[4 + at - offset];
    }
    // When no block covers the offset, the test fails instead of reading past the bodies.
    ADD_FAILURE() << "no block write covers offset " << at;
    return 0;
  }
};

TEST_F(ModeFileTest, SaveWritesTheIdentityThenTheImage) {
  params::DeviceImage image = DefaultImage();
  // 3517 is the last byte of the 3518-byte image, so the comparison covers the whole image.
  image[3517] = 0x5A;
  session.Params().SetImage(image);
  session.Params().DecodeImage();
  const FileResult r = SaveModeFile(session, PathOf("a.mode"));
  ASSERT_TRUE(r) << r.error;
  EXPECT_EQ(r.path, PathOf("a.mode"));
  EXPECT_EQ(r.size, kModeFileSize);
  const Bytes file = ReadBytes(dir / "a.mode");
  ASSERT_EQ(file.size(), 3578u);
  // Protocol 20 is stored little-endian as 0x14 0 0 0.
  EXPECT_EQ(Bytes(file.begin(), file.begin() + 4), (Bytes{0x14, 0, 0, 0}));
  EXPECT_EQ(file, ModeFileBytes(Identity(20, "NR620"), image));
}

TEST_F(ModeFileTest, SaveCarriesAnEditedStoreBandThatWasNeverSent) {
  // The band goes into the EQ store only, so saving must carry the store into the image; the file
  // offset is the image offset plus the 60 identity bytes.
  const int at = params::EqBandOffset(9, 4);  // CH3, band 4
  const Bytes band = {0x00, 0xB4, 0x03, 0xE8, 0x05, 0x86, 0x02};  // +3 dB, 1000 Hz, Q 1.414, LP
  session.Params().WriteStoreBytes(at, band);
  ASSERT_TRUE(SaveModeFile(session, PathOf("band.mode")));
  EXPECT_EQ(usb.Count(), 0u) << "saving sends nothing";
  const Bytes file = ReadBytes(dir / "band.mode");
  ASSERT_EQ(file.size(), kModeFileSize);
  EXPECT_EQ(Bytes(file.begin() + 60 + at, file.begin() + 60 + at + 7), band);
  const params::DeviceImage image = session.Params().Image();
  EXPECT_EQ(Bytes(image.begin() + at, image.begin() + at + 7), band) << "the image has it too";
}

TEST_F(ModeFileTest, LoadReplacesTheImageDecodesItAndKeepsTheIdentity) {
  params::DeviceImage image = DefaultImage();
  const Bytes volume = {0x3F, 0x40, 0x00, 0x02};  // mic master volume 75 %
  std::copy(volume.begin(), volume.end(), image.begin() + 1495);
  image[params::EqBandOffset(0, 2) + 6] = 4;  // mic A band 2: low shelf
  WriteBytes(dir / "room.mode", ModeFileBytes(Identity(20, "NR580"), image));

  const FileResult r = LoadModeFile(session, PathOf("room.mode"));
  ASSERT_TRUE(r);
  EXPECT_EQ(r.size, kModeFileSize);
  EXPECT_EQ(session.Params().Image(), image);
  // Mirror (1, 14) holds the decoded master volume, 75 from the word written at offset 1495.
  EXPECT_EQ(session.Params().Mirror(1, 14), params::ParamValue(75));
  EXPECT_EQ(session.Params().Store()[params::EqBandOffset(0, 2) + 6], 4);
  EXPECT_EQ(session.Records().Identity(), Identity(20, "NR620")) << "the file's identity is not taken";
  EXPECT_EQ(usb.Count(), 0u) << "loading sends nothing; the write-all is the caller's";

  // Saving again gives the same image under the connected identity.
  ASSERT_TRUE(SaveModeFile(session, PathOf("again.mode")));
  EXPECT_EQ(ReadBytes(dir / "again.mode"), ModeFileBytes(Identity(20, "NR620"), image));
}

TEST_F(ModeFileTest, LoadRefusesOtherProtocolVersionsAndChangesNothing) {
  struct Case {
    Bytes start;
    int version;
  };
  // Only version 20 loads. Moving 0x14 to the last byte, or setting a nonzero high byte, gives
  // another little-endian value, and the file is refused with that value.
  const Case cases[] = {
      {{0x11, 0x00, 0x00, 0x00}, 17},
      {{0x13, 0x00, 0x00, 0x00}, 19},
      {{0x15, 0x00, 0x00, 0x00}, 21},
      {{0x00, 0x00, 0x00, 0x14}, 0x14000000},  // big-endian 20 is not 20
      {{0x14, 0x00, 0x00, 0x01}, 0x01000014},
  };
  params::DeviceImage loaded = DefaultImage();
  loaded.fill(0x77);
  for (const Case& c : cases) {
    Bytes file = ModeFileBytes(Identity(20, "NR620"), loaded);
    std::copy(c.start.begin(), c.start.end(), file.begin());
    // The version is named even when the length is not a mode file's.
    if (c.version == 19) file.resize(3000);
    WriteBytes(dir / "old.mode", file);
    const params::DeviceImage before = session.Params().Image();
    const params::EqStore storeBefore = session.Params().Store();
    const FileResult r = LoadModeFile(session, PathOf("old.mode"));
    EXPECT_EQ(r.code, FileResult::Code::BadVersion) << c.version;
    EXPECT_EQ(r.version, c.version);
    // The reported size is the file's real size, 3000 for version 19.
    EXPECT_EQ(r.size, file.size());
    EXPECT_EQ(session.Params().Image(), before) << c.version;
    EXPECT_EQ(session.Params().Store(), storeBefore) << c.version;
  }
}

TEST_F(ModeFileTest, LoadAdaptsTheMusicInputBeforeDecodingAndTheWriteAllSendsIt) {
  struct Case {
    const char* model;
    std::uint8_t inFile;
    std::uint8_t expected;
  };
  // The music-source byte must be adapted in the image, in mirror (4, 23) and in the block sent by
  // the write-all. The DLX270 turns 0x0D into 0, the NR580 turns 8 into 11 but keeps 6, and an
  // unknown model keeps its byte. The model name must match exactly, since nr580 keeps 8.
  const Case cases[] = {
      {"DLX270", 0x0D, 0},  {"NR580", 8, 11},      {"NR580", 6, 6},       {"HM620", 4, 3},
      {"5P620III", 4, 4},   {"Unknown", 0x0D, 13}, {"nr580", 8, 8},       {"ZR07", 0, 11},
  };
  for (const Case& c : cases) {
    params::DeviceImage image = DefaultImage();
    image[params::kMusicSourceOffset] = c.inFile;
    WriteBytes(dir / "music.mode", ModeFileBytes(Identity(20, "NR620"), image));
    session.Records().SetIdentity(Identity(20, c.model));
    ASSERT_TRUE(LoadModeFile(session, PathOf("music.mode"))) << c.model;
    EXPECT_EQ(session.Params().ImageByte(params::kMusicSourceOffset), c.expected) << c.model;
    EXPECT_EQ(session.Params().Mirror(4, 23), params::ParamValue(int{c.expected})) << c.model;

    usb.Clear();
    session.Sync().WriteAll();
    EXPECT_EQ(WrittenImageByte(params::kMusicSourceOffset), c.expected) << c.model;
  }
}

TEST_F(ModeFileTest, TheModelNameEndsAtItsTerminator) {
  link::DeviceIdentity id = Identity(20, "DLX270");
  // Index 7 lies after the terminator of the six-letter name, and the name still matches DLX270
  // and maps 0x0D to 0.
  id.bytes[link::DeviceIdentity::kModelOffset + 7] = 'X';  // after the terminator
  session.Records().SetIdentity(id);
  params::DeviceImage image = DefaultImage();
  image[params::kMusicSourceOffset] = 0x0D;
  WriteBytes(dir / "m.mode", ModeFileBytes(id, image));
  ASSERT_TRUE(LoadModeFile(session, PathOf("m.mode")));
  EXPECT_EQ(session.Params().ImageByte(params::kMusicSourceOffset), 0);
}

// A mode file is 3578 bytes: anything shorter or longer is refused with
// its length, and the image, the store and the mirrors keep what they held.
TEST_F(ModeFileTest, AFileOfAnyOtherLengthIsRefusedAndChangesNothing) {
  params::DeviceImage inFile = DefaultImage();
  inFile[params::EqBandOffset(0, 0) + 3] = 30;  // mic A band 1 at 30 Hz
  const Bytes full = ModeFileBytes(Identity(20, "NR620"), inFile);
  session.Params().SetParam(params::kMicMasterVolume, 70);
  usb.Clear();
  const params::DeviceImage before = session.Params().Image();
  const params::EqStore storeBefore = session.Params().Store();
  // The lengths sit around the identity size (59 to 61), just off the full size (3577, 3579) and
  // far beyond it; only 8578 grows the file, padded with 0x33.
  for (std::size_t length : {0u, 3u, 4u, 59u, 60u, 61u, 1000u, 2018u, 3577u, 3579u, 8578u}) {
    Bytes file = full;
    file.resize(length, 0x33);
    WriteBytes(dir / "odd.mode", file);
    const FileResult r = LoadModeFile(session, PathOf("odd.mode"));
    EXPECT_EQ(r.code, FileResult::Code::WrongSize) << length;
    EXPECT_EQ(r.size, length);
    EXPECT_EQ(r.expected, 3578u);
    EXPECT_EQ(r.path, PathOf("odd.mode"));
    EXPECT_EQ(session.Params().Image(), before) << length;
    EXPECT_EQ(session.Params().Store(), storeBefore) << length;
    // The master volume is set after the file bytes were built, so a partial load would show in
    // this mirror.
    EXPECT_EQ(session.Params().Mirror(params::kMicMasterVolume), params::ParamValue(70)) << length;
  }
  WriteBytes(dir / "right.mode", full);
  const FileResult r = LoadModeFile(session, PathOf("right.mode"));
  ASSERT_TRUE(r);
  EXPECT_EQ(r.size, kModeFileSize);
  EXPECT_EQ(session.Params().Image(), inFile);
  EXPECT_EQ(usb.Count(), 0u);
}

// Bytes no control could have set are refused, named, before anything
// changes.
TEST_F(ModeFileTest, AFileWithAValueNoControlCouldSetIsRefused) {
  params::DeviceImage bad = DefaultImage();
  const Bytes word = {0xCF, 0x00, 0x00, 0x00};  // mic master volume -2147483648 x 100 %
  std::copy(word.begin(), word.end(), bad.begin() + 1495);
  params::DeviceImage ones;
  ones.fill(0xFF);
  params::DeviceImage random;
  // A xorshift generator with a fixed seed gives the same pseudo-random image on every run.
  std::uint32_t x = 2463534242u;
  for (auto& b : random) {
    x ^= x << 13, x ^= x >> 17, x ^= x << 5;
    b = static_cast<std::uint8_t>(x);
  }
  struct Case {
    const params::DeviceImage* image;
    const char* detail;  // how it begins
  };
  // The detail starts by naming where the bad value lies: a module parameter with its pair and
  // value, or an EQ band field.
  const Case cases[] = {{&bad, "Mic: mic master volume (1, 14) = -2.14748e+11 %"},
                        {&ones, "EQ mic A band 1 filter type = 255"},
                        {&random, "EQ mic A band 1"}};
  const params::DeviceImage before = session.Params().Image();
  const params::EqStore storeBefore = session.Params().Store();
  for (const Case& c : cases) {
    WriteBytes(dir / "bad.mode", ModeFileBytes(Identity(20, "NR620"), *c.image));
    const FileResult r = LoadModeFile(session, PathOf("bad.mode"));
    EXPECT_EQ(r.code, FileResult::Code::BadImage) << c.detail;
    EXPECT_EQ(r.detail.rfind(c.detail, 0), 0u) << r.detail;
    EXPECT_EQ(session.Params().Image(), before) << c.detail;
    EXPECT_EQ(session.Params().Store(), storeBefore) << c.detail;
    // The mirror still holds its starting 50, so nothing was decoded from the refused file.
    EXPECT_EQ(session.Params().Mirror(params::kMicMasterVolume), params::ParamValue(50));
  }
  EXPECT_EQ(usb.Count(), 0u);
}

TEST_F(ModeFileTest, ReadingTellsTheFilesModelAndChangesNothing) {
  params::DeviceImage image = DefaultImage();
  image[params::kMusicSourceOffset] = 8;
  WriteBytes(dir / "nr580.mode", ModeFileBytes(Identity(20, "NR580"), image));
  WriteBytes(dir / "nr620.mode", ModeFileBytes(Identity(20, "NR620"), image));
  const params::DeviceImage before = session.Params().Image();

  // ReadModeFile fills a ModeFile and leaves the session alone, so a caller can compare models
  // with SameModel before applying.
  ModeFile other;
  ASSERT_TRUE(ReadModeFile(PathOf("nr580.mode"), other));
  EXPECT_EQ(other.header, Identity(20, "NR580"));
  EXPECT_EQ(other.image, image);
  EXPECT_FALSE(SameModel(other, session)) << "connected to an NR620";
  ModeFile same;
  ASSERT_TRUE(ReadModeFile(PathOf("nr620.mode"), same));
  EXPECT_TRUE(SameModel(same, session));
  EXPECT_EQ(session.Params().Image(), before) << "reading takes nothing";

  // Taken when the user agrees: adapted to the connected model.
  ApplyModeFile(session, other);
  EXPECT_EQ(session.Params().ImageByte(params::kMusicSourceOffset), 0) << "NR620 has no source 8";
  EXPECT_EQ(session.Records().Identity(), Identity(20, "NR620"));
  EXPECT_EQ(usb.Count(), 0u);
}

TEST_F(ModeFileTest, LoadReportsFilesThatCannotBeRead) {
  const params::DeviceImage before = session.Params().Image();
  struct Case {
    std::string path;
    int error;
  };
  // A folder named like a mode file makes opening fail with EISDIR; the failure is reported as
  // OpenFailed with the errno kept.
  std::filesystem::create_directory(dir / "folder.mode");
  const Case cases[] = {{PathOf("missing.mode"), ENOENT}, {PathOf("folder.mode"), EISDIR}};
  for (const Case& c : cases) {
    const FileResult r = LoadModeFile(session, c.path);
    EXPECT_EQ(r.code, FileResult::Code::OpenFailed) << c.path;
    EXPECT_EQ(r.error, c.error) << c.path;
    EXPECT_EQ(r.path, c.path);
  }
  EXPECT_EQ(session.Params().Image(), before);
}

TEST(ModeSlotFromFileName, NamesBeginningWithM1ToM4PickASlot) {
  struct Case {
    const char* path;
    int slot;
  };
  // Only the file name counts: the folder is dropped, then the last extension, and the rest must
  // begin with m or M followed by a digit from 1 to 4. m12 picks slot 0, and a name beginning with
  // a dot is kept whole.
  const Case cases[] = {
      {"m1.mode", 0},
      {"M2 living room.mode", 1},
      {"/home/me/presets/m3 bar.mode", 2},
      {"M4", 3},
      {"m1.", 0},
      {"m12 karaoke.mode", 0},        // begins with m1
      {"m3.tar.mode", 2},             // only the last extension goes
      {"my m2.mode", kNoModeSlot},    // does not begin with m2
      {"m5.mode", kNoModeSlot},
      {"m0.mode", kNoModeSlot},
      {"m.mode", kNoModeSlot},
      {"room m1", kNoModeSlot},
      {"m2/other.mode", kNoModeSlot},  // the folder does not count
      {"presets/", kNoModeSlot},
      {".m1", kNoModeSlot},            // nothing before the dot: the whole name
      {"", kNoModeSlot},
  };
  for (const Case& c : cases) EXPECT_EQ(ModeSlotFromFileName(c.path), c.slot) << c.path;
}

}  // namespace
}  // namespace core::presets
