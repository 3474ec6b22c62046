/*
 * Tests for the dispatcher, which decodes link frames into session state. Each test feeds frames
 * shaped like USB reports (report id 0x02, padded to 61 bytes) or TCP envelope bodies (a leading
 * 0x81, with a length one more than the bytes). The tests then read the session's records and
 * parameters to see what each command code changed. The fixture attaches recording sinks for link
 * events and plug traffic, and swaps the read-all starter for a counter. Every dispatch also
 * checks that the frame set the link's reply event, so each test checks as well that no frame
 * leaves a sender waiting.
 */
#include "core/link/dispatcher.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/session.h"

namespace core::link {
namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;

// Collects the link's callbacks so a test can check which remote key codes were learnt and which
// error triples were reported.
struct Events final : LinkEvents {
  void RemoteKeyLearnt(std::uint8_t code) override { keys.push_back(code); }
  void DeviceError(std::uint8_t c, std::uint8_t a, std::uint8_t b) override {
    errors.push_back({c, a, b});
  }
  std::vector<std::uint8_t> keys;
  std::vector<Bytes> errors;
};

// Copies each span into an owned vector, so the bytes can still be compared after the call
// returns.
struct Plugs final : PlugFrameSink {
  void PlugFrame(std::span<const std::uint8_t> b) override { frames.emplace_back(b.begin(), b.end()); }
  void PlugStoreBlock(std::span<const std::uint8_t> b) override {
    blocks.emplace_back(b.begin(), b.end());
  }
  std::vector<Bytes> frames, blocks;
};

class DispatcherTest : public ::testing::Test {
 protected:
  // d binds to the session's dispatcher; this works because session is declared before d and so is
  // built first.
  DispatcherTest() : d(session.Dispatcher()) {
    session.Link().SetEvents(&events);
    d.SetPlugSink(&plugs);
    // The read-all itself is not run; the test only counts how often a frame asks for one.
    d.SetReadAllStarter([this] { ++readAlls; });
  }
  // A USB report: report id, the body, zeros up to 61 bytes.
  void Usb(Bytes body) {
    Bytes report = {0x02};
    report.insert(report.end(), body.begin(), body.end());
    // For example, body {0x07, 0x02} becomes 0x02 0x07 0x02 followed by 58 zeros, and it is
    // dispatched with length 61.
    report.resize(61, 0);
    Dispatch(report, 61);
  }
  // A TCP envelope body as the receive path hands it on.
  void Tcp(Bytes body) {
    body.insert(body.begin(), 0x81);
    // For example, Tcp({0x7F, 20}) gives the vector {0x81, 0x7F, 20} and a length of 4.
    const std::size_t length = body.size() + 1;
    Dispatch(body, length);
  }
  void Dispatch(const Bytes& frame, std::size_t length) {
    // Clearing the event first means the check after the dispatch can only pass if this frame set
    // it again.
    session.Link().State().replyEvent.WaitFor(0ms);  // consume
    d.DispatchFrame(frame, length);
    EXPECT_TRUE(session.Link().State().replyEvent.IsSet()) << "every frame releases a sender";
  }
  params::DeviceImage Image() { return session.Params().Image(); }
  params::EqStore Store() { return session.Params().Store(); }

  Session session;
  Dispatcher& d;
  Events events;
  Plugs plugs;
  int readAlls = 0;
};

TEST_F(DispatcherTest, ModeSettingsChangedAndMachineSettings) {
  // A mode frame sets the current mode from its slot byte; a slot of 9 is rejected and the
  // previous mode 2 stays.
  Usb({0x07, 0x02});
  EXPECT_EQ(session.Records().CurrentMode(), 2);
  Usb({0x07, 0x09});  // not a mode slot: dropped
  EXPECT_EQ(session.Records().CurrentMode(), 2);
  Usb({0x09});
  EXPECT_TRUE(session.Records().SettingsChanged());
  // 0x92 carries 14 settings bytes, 0x10 to 0x1D, so index 13 holds 0x10 + 13 = 0x1D, and the
  // device copy must match the working copy.
  Bytes settings = {0x92};
  for (int i = 0; i < 14; ++i) settings.push_back(static_cast<std::uint8_t>(0x10 + i));
  Usb(settings);
  EXPECT_EQ(session.Records().WorkingSettings()[13], 0x1D);
  EXPECT_EQ(session.Records().DeviceSettings(), session.Records().WorkingSettings());
}

TEST_F(DispatcherTest, ModeChangeStartsTheReadAll) {
  // Both command 0x05 over USB and command 0x06 over TCP start a read-all, which makes two in
  // total.
  Usb({0x05});
  Tcp({0x06});
  EXPECT_EQ(readAlls, 2);
}

TEST_F(DispatcherTest, ErrorIsReportedOncePerRun) {
  // An error frame whose second byte is 0 reports nothing. The 0x03 frame reports its three bytes,
  // and the 0x04 frame that follows it reports nothing more.
  Usb({0x0A, 0x00, 0x09, 0x01});
  EXPECT_TRUE(events.errors.empty());
  Usb({0x0A, 0x03, 0x09, 0x01});
  Usb({0x0A, 0x04, 0x31, 0x00});
  ASSERT_EQ(events.errors.size(), 1u);
  EXPECT_EQ(events.errors[0], (Bytes{0x03, 0x09, 0x01}));
}

TEST_F(DispatcherTest, StatusAndPitch) {
  Bytes status = {0x0E};
  for (int i = 0; i < 30; ++i) status.push_back(static_cast<std::uint8_t>(i + 1));
  // Index 8 of the vector is status byte 7 because index 0 is the command; a high nibble of 7
  // minus 5 gives pitch 2.
  status[8] = 0x73;  // status byte 7: pitch + 5 in the high nibble
  Usb(status);
  EXPECT_EQ(session.Records().Status()[0], 1);
  EXPECT_EQ(session.Records().Status()[29], 30);
  EXPECT_EQ(session.Params().Display().musicPitch, 2);
  Tcp({0x0E, 0x05});  // a short status: what came, the rest zero
  EXPECT_EQ(session.Records().Status()[0], 5);
  EXPECT_EQ(session.Records().Status()[1], 0);
}

TEST_F(DispatcherTest, ProtocolAndBoardInformation) {
  Tcp({0x7F, 20});  // L = 4: no board information
  EXPECT_EQ(session.Records().Identity().ProtocolVersion(), 20);
  EXPECT_EQ(session.Records().Board(), BoardInfo{});
  // The version is 17; the six bytes after the 0x00 become the board information.
  Usb({0x7F, 17, 0x00, 0x55, 0x01, 0x02, 0x03, 0x04, 0x05});
  EXPECT_EQ(session.Records().Identity().ProtocolVersion(), 17);
  EXPECT_EQ(session.Records().Board(), (BoardInfo{0x55, 0x01, 0x02, 0x03, 0x04, 0x05}));
}

TEST_F(DispatcherTest, Texts) {
  // After a three-letter model name, identity bytes 7 to 35 must read zero.
  Usb({0x80, 'A', 'B', 'C'});
  const DeviceIdentity id = session.Records().Identity();
  EXPECT_EQ(id.ModelName(), "ABC");
  for (int i = 7; i < 36; ++i) EXPECT_EQ(id.bytes[i], 0) << i;
  // The 59 'x' bytes are cut to the ten-character MCU version field, and the DSP version field
  // after it keeps its value.
  Bytes longText = {0x81};
  longText.resize(60, 'x');
  Usb(longText);
  EXPECT_EQ(session.Records().Identity().McuVersion(), std::string(10, 'x'));
  EXPECT_EQ(session.Records().Identity().DspVersion(), "2016-11-30") << "the next field is untouched";
  // The text stops at the zero byte, so the trailing 'z' is not stored.
  Tcp({0x7E, '2', '0', '1', '9', 0, 'z'});
  EXPECT_EQ(session.Records().Identity().DspVersion(), "2019");
}

// Image blocks belong to the read-all that asked for them; one that
// arrives unasked (late, repeated, or from a confused peer) changes nothing.
TEST_F(DispatcherTest, ImageBlocksNobodyAskedForChangeNothing) {
  const params::DeviceImage before = Image();
  Bytes block = {0x30, 0x0D, 0xAC, 18};  // offset 3500, 18 bytes
  // The 18 payload bytes are filled with 0xAB.
  block.resize(4 + 18, 0xAB);
  Usb(block);
  Tcp({0x30, 0x00, 0x10, 2, 0x01, 0x02});
  // 3518 is 3500 + 18, the block that would follow directly; over USB its zero padding supplies
  // the rest of the 0x10 bytes.
  Usb({0x30, 0x0D, 0xBE, 0x10, 0xEE});  // offset 3518
  EXPECT_EQ(Image(), before);
}

TEST_F(DispatcherTest, StoreBlocksByArea) {
  // Store block: command 0x86, a big-endian offset (0x000A = 10), a count of 3, then the bytes for
  // offsets 10 to 12.
  Usb({0x86, 0x00, 0x0A, 0x03, 0x11, 0x22, 0x33});
  EXPECT_EQ(Store()[10], 0x11);
  EXPECT_EQ(Store()[12], 0x33);

  // 20 bytes from offset 1350 would reach 1369, but only offsets 1350 to 1357 are written; 1358
  // keeps its old value.
  Bytes pastBands = {0x86, 0x05, 0x46, 20};  // offset 1350, runs past the bands
  pastBands.resize(4 + 20, 0x44);
  const params::EqStore before = Store();
  Usb(pastBands);
  EXPECT_EQ(Store()[1357], 0x44);
  EXPECT_EQ(Store()[1358], before[1358]);

  // 40 bytes from 1358 are cut at 1389, so 32 bytes are written and 1390 is untouched.
  Bytes levels = {0x86, 0x05, 0x4E, 40};  // offset 1358
  levels.resize(4 + 40, 0x55);
  Usb(levels);
  EXPECT_EQ(Store()[1389], 0x55);
  EXPECT_EQ(Store()[1390], before[1390]);

  // 0x056E is 1390; a block at this offset is also decoded into the room geometry.
  Usb({0x86, 0x05, 0x6E, 20, 0x08, 0x06, 0x85, 0x0A});  // offset 1390: geometry decoded
  EXPECT_EQ(session.Params().Geometry().width, 8);
  EXPECT_EQ(session.Params().Geometry().length, 6);
  EXPECT_FLOAT_EQ(session.Params().Geometry().points[0].x, -0.5f);

  Usb({0x86, 0x05, 0x82, 5, 0x41, 0x20, 0x00, 0x00, 0x03});  // offset 1410
  EXPECT_EQ(Store()[1410], 0x41);
  EXPECT_EQ(Store()[1414], 0x03);

  const params::EqStore beforeIgnored = Store();
  // 0x0578 is 1400, inside the area that starts at 1390, so the whole block is ignored.
  Usb({0x86, 0x05, 0x78, 2, 0x99, 0x99});  // offset 1400: not an area start
  EXPECT_EQ(Store(), beforeIgnored);

  // An offset of 0 with the bytes FF FF clears offsets 0 to 1357, while the level byte at 1389
  // stays 0x55.
  Usb({0x86, 0x00, 0x00, 2, 0xFF, 0xFF});  // the processor cleared every band
  const params::EqStore cleared = Store();
  for (int i = 0; i < 1358; ++i) ASSERT_EQ(cleared[i], 0) << i;
  EXPECT_EQ(cleared[1389], 0x55);
}

TEST_F(DispatcherTest, RemoteKeys) {
  // Learn frame: byte 0 of the key table takes the state (0x01), the named function slot (7) takes
  // the code, and the code is reported as an event.
  Usb({0x60, 0x01, 0x07, 0x4A});
  RemoteKeyTable keys = session.Records().RemoteKeys();
  EXPECT_EQ(keys[0], 0x01);
  EXPECT_EQ(keys[7], 0x4A);
  EXPECT_EQ(events.keys, (std::vector<std::uint8_t>{0x4A}));

  Usb({0x60, 0x02, 0x19, 0x5B});  // function 25 is learnable
  EXPECT_EQ(session.Records().RemoteKeys()[25], 0x5B);
  Usb({0x60, 0x03, 30, 0x66});  // outside the table: dropped
  Usb({0x60, 0x03, 26, 0x66});  // bytes 26..29 are no function's: dropped
  EXPECT_EQ(session.Records().RemoteKeys()[26], 0x00);
  Usb({0x60, 0x03, 0, 0x66});   // would overwrite the state byte: dropped
  // The state byte still holds 0x02 from the second frame, and only the two accepted frames
  // produced key events.
  EXPECT_EQ(session.Records().RemoteKeys()[0], 0x02);
  EXPECT_EQ(events.keys.size(), 2u);

  // 0x62 replaces table bytes 0 to 15 with 0xA0 to 0xAF.
  Bytes table = {0x62};
  for (int i = 0; i < 16; ++i) table.push_back(static_cast<std::uint8_t>(0xA0 + i));
  Usb(table);
  keys = session.Records().RemoteKeys();
  EXPECT_EQ(keys[15], 0xAF);
  EXPECT_EQ(keys[25], 0x5B) << "bytes 16..29 keep their values";
}

TEST_F(DispatcherTest, PlugTrafficGoesToThePlugSink) {
  Usb({0x12, 0x05, 0x01, 0x02});
  Tcp({0x14, 0x00, 0x10, 0x02, 0xAA, 0xBB});
  // The plug frame arrives as the whole 61-byte report, with the report id at index 0 and the
  // command at index 1.
  ASSERT_EQ(plugs.frames.size(), 1u);
  EXPECT_EQ(plugs.frames[0].size(), 61u);
  EXPECT_EQ(plugs.frames[0][1], 0x12);
  ASSERT_EQ(plugs.blocks.size(), 1u);
  // The plug store block arrives with the TCP 0x81 prefix still in place.
  EXPECT_EQ(plugs.blocks[0], (Bytes{0x81, 0x14, 0x00, 0x10, 0x02, 0xAA, 0xBB}));
}

TEST_F(DispatcherTest, UnknownAndTruncatedFramesOnlyReleaseTheSender) {
  const params::DeviceImage before = Image();
  // Unknown command 0x42, then an envelope holding only 0x81, then an empty frame of length 0.
  Usb({0x42, 0x01});
  Dispatch(Bytes{0x81}, 2);
  Dispatch(Bytes{}, 0);
  for (std::uint8_t code : {0x07, 0x0A, 0x0E, 0x30, 0x60, 0x62, 0x7F, 0x80, 0x86, 0x92}) {
    // Length 3 covers 0x81 and the code only, so the command has no payload; the image must stay
    // the same and each frame must still release the sender.
    Dispatch(Bytes{0x81, code}, 3);  // a command without its payload
  }
  EXPECT_EQ(Image(), before);
}

}  // namespace
}  // namespace core::link
