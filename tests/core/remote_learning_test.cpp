// Learning the processor's remote: the session's operations on the wire,
// and the remote-key table shared by the receiving thread and the window.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <thread>

#include "core/link/recording_transport.h"
#include "core/presets/remote_file.h"
#include "core/session.h"
#include "preset_test_util.h"

namespace core {
namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;
using link::LinkType;

Bytes Report(Bytes body) {
  body.insert(body.begin(), 0x02);
  body.resize(61, 0);
  return body;
}

template <typename F>
bool WaitFor(F done, std::chrono::milliseconds timeout = 5000ms) {
  const auto until = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(2ms);
  }
  return true;
}

class RemoteLearning : public ::testing::Test {
 protected:
  ~RemoteLearning() override {
    session.Link().StopWriter();
    session.Link().State().open = false;
  }
  void Open(bool answering) {
    if (answering) usb.SetOnWrite([this](const auto&) { session.Link().ReplyReceived(); });
    session.Link().SetTransport(LinkType::Usb, &usb);
    session.Link().State().open = true;
    session.Link().StartWriter(LinkType::Usb);
  }

  link::RecordingTransport usb{LinkType::Usb};
  Session session;
};

TEST_F(RemoteLearning, LearnApplyAndEndOnTheWire) {
  Open(true);
  EXPECT_TRUE(session.LearnRemoteKey(7));
  EXPECT_TRUE(session.LearnRemoteKey(25));
  EXPECT_FALSE(session.LearnRemoteKey(0));
  EXPECT_FALSE(session.LearnRemoteKey(26));
  link::RemoteKeyTable keys{};
  for (std::size_t i = 0; i < keys.size(); ++i) keys[i] = static_cast<std::uint8_t>(0x40 + i);
  session.Records().SetRemoteKeys(keys);
  session.ApplyRemoteKeys();
  session.EndRemoteLearning();
  ASSERT_TRUE(session.AwaitLastAnswer(5000ms));
  Bytes apply = {0x63};
  for (int i = 0; i < 30; ++i) apply.push_back(static_cast<std::uint8_t>(0x40 + i));
  std::vector<Bytes> want = {Report({0x60, 0x07}), Report({0x60, 0x19}), Report(apply),
                             Report({0x61})};
  std::vector<Bytes> wire;
  for (const auto& r : usb.Records()) wire.push_back(r.wire);
  EXPECT_EQ(wire, want);
}

TEST_F(RemoteLearning, EndingDoesNotWaitForTheUnansweredLearnRequest) {
  // The processor answers a learn request only when a key arrives; here
  // none ever does. The end of learning must still go out at once, not
  // after the reply timeout.
  session.Link().SetReplyTimeout(60s);
  Open(false);
  session.LearnRemoteKey(3);
  ASSERT_TRUE(WaitFor([&] { return usb.Count() == 1; }));
  session.EndRemoteLearning();
  ASSERT_TRUE(WaitFor([&] { return usb.Count() == 2; }))
      << "61 is still waiting for the answer to 60 03";
  EXPECT_EQ(usb.Records()[1].wire, Report({0x61}));
}

class RemoteTableRace : public presets::testing::TempDirTest {};

// The receiving thread stores learnt keys of functions 16..25 while the
// window loads a remote file (functions 16..25 not learnt) again and again:
// each key ends as the last writer left it, the file's byte or the last
// learnt code, never a code of an earlier round put back by a stale copy.
TEST_F(RemoteTableRace, LearntKeysAndLoadedTablesNeverMix) {
  Session session;
  Bytes file(30, 0);
  for (std::size_t i = 0; i < 16; ++i) file[i] = static_cast<std::uint8_t>(0xC0 + i);
  const std::string path = PathOf("keys.remo");
  WriteBytes(path, file);

  constexpr int kRounds = 400;
  std::array<std::uint8_t, 31> lastCode{};
  std::thread receiver([&] {
    for (int round = 0; round < kRounds; ++round) {
      for (int key = 16; key <= 25; ++key) {
        const auto code = static_cast<std::uint8_t>(1 + (round * 10 + key) % 250);
        // USB report: id, 60, state, key, code.
        const Bytes frame = {0x01, 0x60, 0x01, static_cast<std::uint8_t>(key), code};
        session.Dispatcher().DispatchFrame(frame, 61);
        lastCode[static_cast<std::size_t>(key)] = code;
      }
    }
  });
  int loaded = 0;
  for (int round = 0; round < kRounds; ++round) {
    loaded += presets::LoadRemoteFile(path, session.Records()) ? 1 : 0;
  }
  receiver.join();
  EXPECT_EQ(loaded, kRounds);

  const link::RemoteKeyTable table = session.Records().RemoteKeys();
  for (std::size_t i = 1; i < 16; ++i) EXPECT_EQ(table[i], file[i]) << "loaded byte " << i;
  for (std::size_t key = 16; key <= 25; ++key) {
    EXPECT_TRUE(table[key] == 0 || table[key] == lastCode[key])
        << "function " << key << " holds " << int{table[key]};
  }
  for (std::size_t i = 26; i < 30; ++i) EXPECT_EQ(table[i], 0) << i;
}

// The same with the table the processor reports (bytes 0..15) against a
// file the window loads: the file's bytes past 15 always survive.
TEST_F(RemoteTableRace, DeviceTableAndLoadedFileKeepTheirOwnBytes) {
  Session session;
  Bytes file(30);
  for (std::size_t i = 0; i < file.size(); ++i) file[i] = static_cast<std::uint8_t>(0x80 + i);
  const std::string path = PathOf("full.remo");
  WriteBytes(path, file);
  ASSERT_TRUE(presets::LoadRemoteFile(path, session.Records()));

  std::thread receiver([&] {
    Bytes frame = {0x01, 0x62};
    for (int i = 0; i < 16; ++i) frame.push_back(static_cast<std::uint8_t>(0x10 + i));
    for (int round = 0; round < 2000; ++round) session.Dispatcher().DispatchFrame(frame, 61);
  });
  for (int round = 0; round < 300; ++round) {
    session.Records().UpdateRemoteKeys([](link::RemoteKeyTable& t) { t[20] = 0x77; });
    ASSERT_TRUE(presets::LoadRemoteFile(path, session.Records()));
  }
  receiver.join();
  const link::RemoteKeyTable table = session.Records().RemoteKeys();
  for (std::size_t i = 16; i < 30; ++i) EXPECT_EQ(table[i], file[i]) << i;
}

TEST_F(RemoteTableRace, AFileOfAnotherLengthLeavesTheRecords) {
  Session session;
  link::RemoteKeyTable before{};
  before.fill(0x33);
  session.Records().SetRemoteKeys(before);
  const std::string path = PathOf("three.txt");
  WriteBytes(PathOf("three.remo"), Bytes{0x01, 0x02, 0x03});
  const auto r = presets::LoadRemoteFile(path, session.Records());
  EXPECT_EQ(r.code, presets::FileResult::Code::WrongSize);
  EXPECT_EQ(r.size, 3u);
  EXPECT_EQ(r.path, PathOf("three.remo")) << "the extension is replaced before reading";
  EXPECT_EQ(session.Records().RemoteKeys(), before);

  const auto missing = presets::LoadRemoteFile(PathOf("none.remo"), session.Records());
  EXPECT_EQ(missing.code, presets::FileResult::Code::OpenFailed);
  EXPECT_EQ(session.Records().RemoteKeys(), before) << "a failed load changes nothing";
}

}  // namespace
}  // namespace core
