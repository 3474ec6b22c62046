// The session's operations as bytes on the wire: a session whose link is
// open onto recording transports that answer every write at once, sending
// through the write queue and the link's write thread as the application
// does.
#include "core/session.h"

#include <gtest/gtest.h>

#include "core/link/recording_transport.h"

namespace core {
namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;
using link::LinkType;

// Builds the expected USB report for a command body. It puts 0x02 in front, then pads or cuts the
// result to 61 bytes, so {0x05, 0x02} becomes 0x02, 0x05, 0x02 and 58 zeros. A body over 60 bytes
// would lose its tail.
Bytes Report(Bytes body) {
  body.insert(body.begin(), 0x02);
  body.resize(61, 0);
  return body;
}

// Shared by the session tests: one Session with both recording transports attached, whose link
// each test or case opens through Open.
class SessionOps : public ::testing::Test {
 protected:
  SessionOps() {
    session.Link().SetTransport(LinkType::Usb, &usb);
    session.Link().SetTransport(LinkType::Tcp, &tcp);
    // Each recorded write on either transport calls ReplyReceived at once. Queued sends therefore
    // move on without waiting out a reply timeout, and AwaitLastAnswer in Wire has an answer to
    // see.
    auto answer = [this](const link::RecordingTransport::Record&) { session.Link().ReplyReceived(); };
    usb.SetOnWrite(answer);
    tcp.SetOnWrite(answer);
  }
  // The write thread is stopped in the destructor body, before any member is destroyed. The
  // session goes before the transports by declaration order, but its thread must already be gone
  // by then.
  ~SessionOps() override {
    session.Link().StopWriter();
    session.Link().State().open = false;
  }
  // Stops any write thread left from an earlier case before changing networkMode and open, then
  // starts a fresh thread for the given transport. The loops over cases rely on this restart.
  // networkMode is true only for TCP.
  void Open(LinkType type) {
    session.Link().StopWriter();
    session.Link().State().networkMode = type == LinkType::Tcp;
    session.Link().State().open = true;
    session.Link().StartWriter(type);
  }
  // What went on the wire, once everything queued has been answered.
  std::vector<Bytes> Wire(LinkType type) {
    // With the 5 s bound, a send nobody answers fails the test instead of hanging it. The records
    // are those gathered since that transport's last Clear.
    EXPECT_TRUE(session.AwaitLastAnswer(5000ms));
    std::vector<Bytes> out;
    for (const auto& r : (type == LinkType::Usb ? usb : tcp).Records()) out.push_back(r.wire);
    return out;
  }
  std::vector<Bytes> UsbWire() { return Wire(LinkType::Usb); }

  // Declared first: the session's write thread writes to them until it ends.
  link::RecordingTransport usb{LinkType::Usb};
  link::RecordingTransport tcp{LinkType::Tcp};
  // Declared after the transports, so it is destroyed before them.
  Session session;
};

// Each case starts from an empty USB record and a freshly opened link, runs one operation, and
// compares everything written, in order, with its bodies wrapped by Report.
TEST_F(SessionOps, CommandsOnUsb) {
  struct Case {
    const char* what;
    std::function<void(Session&)> op;
    std::vector<Bytes> bodies;
  };
  // The clamp cases keep mode numbers to 0..3: LoadMode(9) sends 0x03 and LoadMode(-4) sends 0x00.
  // NameAndStoreMode sends two reports, 0x03 then 0x04, with the same mode. RequestIdentity sends
  // five one-byte requests.
  const Case cases[] = {
      {"status", [](Session& s) { EXPECT_TRUE(s.PollStatus()); }, {{0x0E}}},
      {"load M3", [](Session& s) { s.LoadMode(2); }, {{0x05, 0x02}}},
      {"load clamped up", [](Session& s) { s.LoadMode(9); }, {{0x05, 0x03}}},
      {"load clamped down", [](Session& s) { s.LoadMode(-4); }, {{0x05, 0x00}}},
      {"store M2", [](Session& s) { s.StoreMode(1); }, {{0x04, 0x01}}},
      {"name and store M4", [](Session& s) { s.NameAndStoreMode(3); }, {{0x03, 0x03}, {0x04, 0x03}}},
      {"factory reset", [](Session& s) { s.FactoryReset(); }, {{0x68, 0xAA}}},
      {"restore M3", [](Session& s) { EXPECT_TRUE(s.RestoreDeviceMode(2)); }, {{0x06, 0x02}}},
      {"restore clamped", [](Session& s) { s.RestoreDeviceMode(7); }, {{0x06, 0x03}}},
      {"ask the machine settings", [](Session& s) { s.RequestMachineSettings(); }, {{0x92}}},
      {"apply the machine settings",
       [](Session& s) {
         // The fourteen working-copy bytes go out after 0x91 in the same order, as the expected
         // body shows.
         s.Records().UpdateWorkingSettings([](link::MachineSettings& w) {
           w = {1, 1, 1, 40, 0, 60, 99, 1, 0x83, 9, 10, 3, 0x11, 13};
         });
         s.ApplyMachineSettings();
       },
       {{0x91, 1, 1, 1, 40, 0, 60, 99, 1, 0x83, 9, 10, 3, 0x11, 13}}},
      {"identity", [](Session& s) { s.RequestIdentity(); },
       {{0x80}, {0x7F}, {0x81}, {0x7E}, {0x07}}},
  };
  for (const Case& c : cases) {
    usb.Clear();
    Open(LinkType::Usb);
    c.op(session);
    std::vector<Bytes> want;
    for (const Bytes& b : c.bodies) want.push_back(Report(b));
    EXPECT_EQ(UsbWire(), want) << c.what;
  }
}

// Worked checksum for the status poll: 0xFF ^ 0x03 ^ 0x81 ^ 0x0E = 0x73, so the 0x81 byte is
// folded in along with the body. The length byte is the body size plus 2 in all three frames.
TEST_F(SessionOps, CommandsOnTcp) {
  Open(LinkType::Tcp);
  EXPECT_TRUE(session.PollStatus());
  session.LoadMode(2);
  session.FactoryReset();
  // 0x55, length, 0x81, the body, 0xFF ^ length ^ every body byte.
  EXPECT_EQ(Wire(LinkType::Tcp), (std::vector<Bytes>{{0x55, 0x03, 0x81, 0x0E, 0x73},
                                                     {0x55, 0x04, 0x81, 0x05, 0x02, 0x7D},
                                                     {0x55, 0x04, 0x81, 0x68, 0xAA, 0xB8}}));
}

// ReceiveSettings fills both copies. UpdateWorkingSettings touches only the working copy until
// ApplyMachineSettings runs. That call returns what it sent and makes it the device copy, even
// with no link open here.
TEST_F(SessionOps, ApplyingTheMachineSettingsMakesTheEditsTheDeviceCopy) {
  session.Records().ReceiveSettings(
      std::vector<std::uint8_t>{0, 0, 0, 20, 30, 80, 90, 0, 0x10, 7, 8, 2, 0x21, 5});
  session.Records().UpdateWorkingSettings([](link::MachineSettings& w) { w[7] = 1; });
  EXPECT_EQ(session.Records().DeviceSettings()[7], 0) << "an edit stays in the working copy";
  // With no link the record is dropped, the device copy is updated anyway.
  const link::MachineSettings sent = session.ApplyMachineSettings();
  const link::MachineSettings want{0, 0, 0, 20, 30, 80, 90, 1, 0x10, 7, 8, 2, 0x21, 5};
  EXPECT_EQ(sent, want);
  EXPECT_EQ(session.Records().DeviceSettings(), want);
  EXPECT_EQ(usb.Count(), 0u);

  // DiscardSettingEdits drops the w[5] edit by copying the device copy back over the working copy,
  // and returns that copy.
  session.Records().UpdateWorkingSettings([](link::MachineSettings& w) { w[5] = 30; });
  EXPECT_EQ(session.Records().DiscardSettingEdits(), want);
  EXPECT_EQ(session.Records().WorkingSettings(), want);
}

// Without an open link, RestoreDeviceMode returns false and writes nothing. With one, it makes
// mode 1 current, zeroes the status, and sends 0x06 0x01.
TEST_F(SessionOps, RestoringADeviceModeHoldsThePollAndNeedsALink) {
  EXPECT_FALSE(session.RestoreDeviceMode(1));
  EXPECT_EQ(usb.Count(), 0u);
  Open(LinkType::Usb);
  // The status is filled with 0x5A so that zeroing it is visible.
  link::DeviceStatus status{};
  status.fill(0x5A);
  session.Records().SetStatus(status);
  EXPECT_TRUE(session.RestoreDeviceMode(1));
  EXPECT_EQ(session.Records().CurrentMode(), 1);
  EXPECT_EQ(session.Records().Status(), link::DeviceStatus{});
  EXPECT_FALSE(session.PollStatus()) << "no status poll until the read-all has run";
  EXPECT_EQ(UsbWire(), std::vector<Bytes>{Report({0x06, 0x01})});
}

TEST_F(SessionOps, LoadingAModeMakesItCurrentAndClearsTheStatus) {
  Open(LinkType::Usb);
  link::DeviceStatus status{};
  status.fill(0x5A);
  session.Records().SetStatus(status);
  EXPECT_TRUE(session.LoadMode(3));
  EXPECT_EQ(session.Records().CurrentMode(), 3);
  EXPECT_EQ(session.Records().Status(), link::DeviceStatus{});
  EXPECT_FALSE(session.PollStatus()) << "no status poll until the read-all has run";
  EXPECT_EQ(UsbWire(), std::vector<Bytes>{Report({0x05, 0x03})});

  // Clearing the open flag alone, with the writer still running, is enough for LoadMode to refuse.
  // The current mode stays 3 and the record count stays at the one report sent above.
  session.Link().State().open = false;
  EXPECT_FALSE(session.LoadMode(1)) << "nothing to load into";
  EXPECT_EQ(session.Records().CurrentMode(), 3);
  EXPECT_EQ(usb.Count(), 1u);
}

// PollStatus needs open set and readerEnded clear. The two refused polls write nothing, since
// exactly one report is on the wire at the end.
TEST_F(SessionOps, StatusPollOnlyOnAnOpenLiveLink) {
  EXPECT_FALSE(session.PollStatus()) << "closed";
  Open(LinkType::Usb);
  session.Link().State().readerEnded = true;
  EXPECT_FALSE(session.PollStatus()) << "the reader gave up";
  session.Link().State().readerEnded = false;
  EXPECT_TRUE(session.PollStatus());
  EXPECT_EQ(UsbWire(), std::vector<Bytes>{Report({0x0E})});
}

TEST_F(SessionOps, RemoteKeysAreKeptAndApplied) {
  Open(LinkType::Usb);
  link::RemoteKeyTable keys{};
  // Keys 0xA0, 0xA1 and so on make each table position recognisable on the wire.
  for (std::size_t i = 0; i < keys.size(); ++i) keys[i] = static_cast<std::uint8_t>(0xA0 + i);
  session.ApplyRemoteKeys(keys);
  EXPECT_EQ(session.Records().RemoteKeys(), keys);
  // The expected body is 0x63 followed by 30 key bytes, which Report pads to 61. ApplyRemoteKeys
  // also keeps the table in Records.
  Bytes body = {0x63};
  for (int i = 0; i < 30; ++i) body.push_back(static_cast<std::uint8_t>(0xA0 + i));
  EXPECT_EQ(UsbWire(), std::vector<Bytes>{Report(body)});
}

// Both calls return true only when they send something, which the loop checks against an empty or
// non-empty expected body.
TEST_F(SessionOps, PlugCommandsAndTheirStops) {
  struct Case {
    const char* what;
    std::function<bool(Session&)> op;
    Bytes body;  // USB body: 12, frame length, the Serial API frame; empty: nothing sent
  };
  // Worked from the cases: a set with node 0, or any code other than 0x13, 0x4A and 0x4B, sends
  // nothing. Exclusion with node 7 and value 1 still sends 0x4B 0x01 0x09, so node and value do
  // not reach those frames. The length byte after 0x12 counts the whole frame: 0x0C for the
  // 12-byte set frame, 0x07 for the 7-byte ones.
  const Case cases[] = {
      {"set node 5 to 99", [](Session& s) { return s.StartPlugCommand(0x13, 5, 99); },
       {0x12, 0x0C, 0x01, 0x0A, 0x00, 0x13, 0x05, 0x03, 0x20, 0x01, 0x63, 0x25, 0x43, 0xC4}},
      {"set without a node", [](Session& s) { return s.StartPlugCommand(0x13, 0, 99); }, {}},
      {"start inclusion", [](Session& s) { return s.StartPlugCommand(0x4A, 0, 0); },
       {0x12, 0x07, 0x01, 0x05, 0x00, 0x4A, 0x01, 0x30, 0x81}},
      {"start exclusion", [](Session& s) { return s.StartPlugCommand(0x4B, 7, 1); },
       {0x12, 0x07, 0x01, 0x05, 0x00, 0x4B, 0x01, 0x09, 0xB9}},
      {"other code", [](Session& s) { return s.StartPlugCommand(0x20, 5, 1); }, {}},
      {"stop set", [](Session& s) { return s.StopPlugWait(0x13); },
       {0x12, 0x07, 0x01, 0x05, 0x00, 0x13, 0x05, 0x00, 0xEC}},
      {"stop inclusion", [](Session& s) { return s.StopPlugWait(0x4A); },
       {0x12, 0x07, 0x01, 0x05, 0x00, 0x4A, 0x05, 0x00, 0xB5}},
      {"stop exclusion", [](Session& s) { return s.StopPlugWait(0x4B); },
       {0x12, 0x07, 0x01, 0x05, 0x00, 0x4B, 0x05, 0x00, 0xB4}},
      {"stop other", [](Session& s) { return s.StopPlugWait(0x02); }, {}},
  };
  for (const Case& c : cases) {
    usb.Clear();
    Open(LinkType::Usb);
    EXPECT_EQ(c.op(session), !c.body.empty()) << c.what;
    const std::vector<Bytes> want =
        c.body.empty() ? std::vector<Bytes>{} : std::vector<Bytes>{Report(c.body)};
    EXPECT_EQ(UsbWire(), want) << c.what;
  }
  // With the link marked closed, even an inclusion start is refused.
  session.Link().State().open = false;
  EXPECT_FALSE(session.StartPlugCommand(0x4A, 0, 0)) << "closed";
}

// The command-line tool's switch: every send written before the call
// returns, and a run ending does not turn it off. A run that stops early
// gives the queue back.
TEST_F(SessionOps, SynchronousSendsSwitchOutlivesTheRuns) {
  // Under the switch, FactoryReset is written before it returns, so the count is checked without
  // going through Wire.
  Open(LinkType::Usb);
  session.SetSynchronousSends(true);
  session.FactoryReset();
  EXPECT_EQ(usb.Count(), 1u) << "written on the calling thread";
  // The short timeout keeps the three model-name attempts brief. ReplyReceived answers each write
  // but brings no model name. The count of 4 is the reset plus those three attempts.
  session.Link().SetReplyTimeout(std::chrono::milliseconds(20));
  // No processor behind: the model name is asked three times, then the run
  // stops.
  EXPECT_EQ(session.Sync().ReadAll().what, "model name");
  EXPECT_EQ(usb.Count(), 4u);
  // The switch keeps the queue off even after the run has ended.
  EXPECT_FALSE(session.Link().QueueEnabled());
  session.SetSynchronousSends(false);
  EXPECT_TRUE(session.Link().QueueEnabled());

  // A second run, started with the switch off, disables the queue while it runs and gives it back
  // when it stops early.
  session.Sync().ReadAll();
  EXPECT_TRUE(session.Link().QueueEnabled()) << "the stopped run gave the queue back";
}

// A hold count sits apart from the switch: holds and the switch each keep the queue off. A release
// with no hold outstanding leaves the queue enabled once the switch is off.
TEST(SynchronousSends, HoldsAreCountedApartFromTheSwitch) {
  link::Link link;
  link.HoldSynchronousSends();
  link.HoldSynchronousSends();
  link.ReleaseSynchronousSends();
  EXPECT_FALSE(link.QueueEnabled()) << "one run still holds them";
  link.SetSynchronousSends(true);
  link.ReleaseSynchronousSends();
  EXPECT_FALSE(link.QueueEnabled()) << "the switch";
  link.ReleaseSynchronousSends();  // one release too many changes nothing
  EXPECT_FALSE(link.QueueEnabled());
  link.SetSynchronousSends(false);
  EXPECT_TRUE(link.QueueEnabled());
  link.ReleaseSynchronousSends();
  EXPECT_TRUE(link.QueueEnabled());
  {
    // SynchronousSendsHold turns the queue off from construction. Release gives it back before the
    // scope ends, and leaving the scope afterwards keeps the queue enabled.
    link::SynchronousSendsHold hold(link);
    EXPECT_FALSE(link.QueueEnabled());
    hold.Release();
    EXPECT_TRUE(link.QueueEnabled());
  }
  EXPECT_TRUE(link.QueueEnabled()) << "released once only";
}

}  // namespace
}  // namespace core
