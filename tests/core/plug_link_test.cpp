/*
 * Drives the plug layer through a recording session. Commands from SetNodeValue, WritePlugRecord,
 * WriteScene and RunScene are checked byte for byte on the recording USB or TCP transport.
 * Controller frames are fed back through the dispatcher the way the receiving thread would pass
 * them on. The fixture logs every PlugEvent, so tests compare that list and the PlugStore's nodes,
 * records and scenes after each frame. Replies are simulated in transport write hooks, either
 * inline or on helper threads, and waits are ended by Cancel or by closing the link, with
 * ClearCancel called afterwards.
 */
#include "core/plugs/plug_link.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>

#include "core/plugs/zwave_frames.h"
#include "plug_test_support.h"
#include "recording_session.h"

namespace core::plugs {
namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;
using K = PlugEvent::Kind;
using testsupport::ControllerFrame;
using testsupport::TunnelReport;

class PlugLinkTest : public ::testing::Test, public testsupport::RecordingSession {
 protected:
  // Events go to the log for the fixture's whole life, and SetAckPause(0ms) keeps tests from
  // sleeping out that pause between sends.
  PlugLinkTest() {
    session.SetEvents(&log);
    session.Plugs().SetAckPause(0ms);
  }
  // Helpers are swapped out under the lock and joined outside it, because a helper whose frame
  // makes the transport write can reach OnReceiver and take the same mutex. The log is detached
  // only after the swapped helpers finish, so no event lands in it while members are torn down.
  ~PlugLinkTest() override {
    std::vector<std::thread> threads;
    {
      std::lock_guard lock(helpersMutex);
      threads.swap(helpers);
    }
    for (std::thread& t : threads) t.join();
    session.SetEvents(nullptr);
  }
  // Runs `f` on a thread of its own, as the receiving thread would.
  template <typename F>
  void OnReceiver(F f) {
    // Each call starts a thread at once; the lock guards the vector because write hooks, which may
    // run on helper threads, call this too.
    std::lock_guard lock(helpersMutex);
    helpers.emplace_back(std::move(f));
  }

  // A frame from the controller, through the dispatcher as the receiving
  // thread hands it on.
  void FromController(const Bytes& frame) {
    // The frame is wrapped as a tunnel report and dispatched with its full size, the same entry
    // point a raw buffer takes in the truncation and memory tests.
    const Bytes report = TunnelReport(frame);
    session.Dispatcher().DispatchFrame(report, report.size());
  }
  void MarkPresent(std::initializer_list<int> nodes) {
    for (int n : nodes) session.PlugStore().SetPresent(n, true);
  }
  PlugStore& Store() { return session.PlugStore(); }

  testsupport::PlugEventLog log;
  std::mutex helpersMutex;
  std::vector<std::thread> helpers;
};

TEST_F(PlugLinkTest, NodeFiveSetToFullOnBothTransports) {
  MarkPresent({5});
  ASSERT_TRUE(session.Plugs().SetNodeValue(5, 99));
  ASSERT_EQ(usb.Count(), 1u);
  EXPECT_EQ(usb.Bodies()[0], (Bytes{0x12, 0x0C, 0x01, 0x0A, 0x00, 0x13, 0x05, 0x03, 0x20, 0x01,
                                    0x63, 0x25, 0x43, 0xC4}));
  EXPECT_EQ(Store().Node(5).value, 99) << "the value sent is kept";

  // The TCP body repeats the USB body after its leading bytes: USB starts 0x12 0x0C, TCP starts
  // 0x80, and the remaining twelve bytes match.
  core::link::RecordingTransport tcp{core::link::LinkType::Tcp};
  session.Link().SetTransport(core::link::LinkType::Tcp, &tcp);
  session.Link().State().networkMode = true;
  ASSERT_TRUE(session.Plugs().SetNodeValue(5, 99));
  ASSERT_EQ(tcp.Count(), 1u);
  EXPECT_EQ(tcp.Bodies()[0],
            (Bytes{0x80, 0x01, 0x0A, 0x00, 0x13, 0x05, 0x03, 0x20, 0x01, 0x63, 0x25, 0x43, 0xC4}));
  // Both settings are undone before tcp goes out of scope, so the link keeps no pointer to a
  // destroyed transport.
  session.Link().State().networkMode = false;
  session.Link().SetTransport(core::link::LinkType::Tcp, nullptr);
}

TEST_F(PlugLinkTest, SetNodeValueSkipsAbsentNodesHdmiAndCarriesCallbackIds) {
  MarkPresent({7});
  struct Case {
    std::uint8_t id, value;
    bool sent;
    std::uint8_t callback;
  };
  // Only node 7 is present, so 8, 254 and 0 send nothing and return false. For node 7 the callback
  // id at body byte 12 follows the value: 200 and 130 give 0x44, while 255 gives 0x43.
  for (const Case c : {Case{7, 200, true, 0x44},
                       {7, 255, true, 0x43},
                       {7, 130, true, 0x44},
                       {8, 99, false, 0},
                       {254, 1, false, 0},
                       {0, 1, false, 0}}) {
    // Cleared each round so Count and Bodies()[0] see only this case's write.
    usb.Clear();
    EXPECT_EQ(session.Plugs().SetNodeValue(c.id, c.value), c.sent) << int(c.id);
    ASSERT_EQ(usb.Count(), c.sent ? 1u : 0u) << int(c.id);
    if (c.sent) {
      EXPECT_EQ(usb.Bodies()[0][12], c.callback) << int(c.value);
    }
  }
}

TEST_F(PlugLinkTest, EveryControllerFrameButAnAcknowledgementIsAcknowledged) {
  // A lone 0x06 byte draws no reply, while the unhandled function and the node-list response each
  // get the three-byte body, so acknowledgement doesn't depend on whether a frame is understood.
  FromController({0x06});
  EXPECT_EQ(usb.Count(), 0u) << "no acknowledgement of an acknowledgement";
  FromController(ControllerFrame(0x00, 0x77, {1, 2, 3}));  // a function nobody handles
  FromController(ControllerFrame(0x01, 0x02, {5, 0, 1, 0x01}));
  ASSERT_EQ(usb.Count(), 2u);
  EXPECT_EQ(usb.Bodies()[0], (Bytes{0x12, 0x01, 0x06}));
  EXPECT_EQ(usb.Bodies()[1], (Bytes{0x12, 0x01, 0x06}));
  EXPECT_TRUE(log.Events().empty());
}

TEST_F(PlugLinkTest, NodeListBitmaskMarksExactlyTheListedNodes) {
  MarkPresent({9, 40});
  // Node 9 gets a value before the list arrives, so the last check shows that the list clears the
  // whole table and not just the presence bits.
  Store().SetNodeValue(9, 50);
  // version, capabilities, 29 bitmask bytes: 03 00 ...
  Bytes fields = {0x05, 0x08, 29, 0x03};
  fields.resize(3 + 29, 0);
  FromController(ControllerFrame(0x01, 0x02, fields));
  EXPECT_TRUE(Store().nodeListReceived.load());
  for (int n = 0; n < kNodeCount; ++n) {
    // Bitmask 0x03 sets bits 0 and 1, which mark nodes 1 and 2: bit k of byte j stands for node
    // 8j+k+1.
    EXPECT_EQ(Store().Present(n), n == 1 || n == 2) << n;
  }
  EXPECT_EQ(Store().Node(2).present, 2);
  EXPECT_EQ(Store().Node(9).value, 0) << "the table is cleared first";

  // The last bitmask byte's top bits would be nodes 233..; a count beyond
  // 29 and a frame shorter than its count stay inside the table.
  Bytes wide = {0x05, 0x08, 40};
  // Twenty-nine 0xFF bytes are 232 set bits, nodes 1 to 232. The count of 40 claims more bytes
  // than the frame has, yet node 232 ends up present and PlugNodes lists 231 nodes.
  wide.resize(3 + 29, 0xFF);
  FromController(ControllerFrame(0x01, 0x02, wide));
  EXPECT_TRUE(Store().Present(232));
  EXPECT_EQ(Store().PlugNodes().size(), 231u);
}

TEST_F(PlugLinkTest, ControllerReportsBecomeTypedEvents) {
  MarkPresent({5, 6});
  // The pending record is set before the cases, so the later inclusion with status 5 can be seen
  // handing it to node 12.
  Store().SetPendingRecord(PlugRecord::Make(kDimmerPlug, u"Lamp"));
  struct Case {
    const char* what;
    Bytes frame;
    std::vector<PlugEvent> events;
    bool acknowledged;
  };
  const Case cases[] = {
      {"node report (Basic Report 0x42)",
       ControllerFrame(0x00, 0x04, {0x00, 5, 3, 0x20, 0x03, 0x42}),
       {{.kind = K::NodeValue, .node = 5, .value = 0x42}},
       true},
      {"transmit ok",
       ControllerFrame(0x00, 0x13, {0x43, 0}),
       {{.kind = K::Transmit, .status = 0, .callbackId = 0x43}},
       true},
      {"infra-red transmit ok waits for the blaster",
       ControllerFrame(0x00, 0x13, {0x44, 0}),
       {{.kind = K::Transmit, .status = 0, .callbackId = 0x44}},
       false},
      {"not acknowledged by the node",
       ControllerFrame(0x00, 0x13, {0x44, 1}),
       {{.kind = K::Transmit, .status = 1, .callbackId = 0x44}},
       true},
      {"other transmit status", ControllerFrame(0x00, 0x13, {0x43, 2}), {}, false},
      {"send data response, not a callback", ControllerFrame(0x01, 0x13, {0x01}), {}, false},
      {"reset done", ControllerFrame(0x00, 0x42, {0x02}), {{.kind = K::ControllerReset}}, true},
      {"inclusion ready",
       ControllerFrame(0x00, 0x4A, {0x30, 1, 0, 0}),
       {{.kind = K::Inclusion, .status = 1}},
       false},
      {"inclusion found",
       ControllerFrame(0x00, 0x4A, {0x30, 2, 0, 0}),
       {{.kind = K::Inclusion, .status = 2}},
       false},
      {"inclusion failed",
       ControllerFrame(0x00, 0x4A, {0x30, 7, 0, 0}),
       {{.kind = K::Inclusion, .status = 7}},
       false},
      {"inclusion other", ControllerFrame(0x00, 0x4A, {0x30, 3, 0, 0}), {}, false},
      {"exclusion of a node of no network",
       ControllerFrame(0x00, 0x4B, {0x09, 6, 0, 0}),
       {{.kind = K::Exclusion, .node = 0, .status = 6}},
       false},
      {"exclusion ready",
       ControllerFrame(0x00, 0x4B, {0x09, 1, 0, 0}),
       {{.kind = K::Exclusion, .status = 1}},
       false},
  };
  for (const Case& c : cases) {
    log.Clear();
    // The flag is reset each round, so each expected value shows whether that frame alone set it.
    // For example, a transmit callback with id 0x44 and status 0 leaves it false, while the same
    // id with status 1 sets it.
    Store().acknowledged = false;
    FromController(c.frame);
    EXPECT_EQ(log.Events(), c.events) << c.what;
    EXPECT_EQ(Store().acknowledged.load(), c.acknowledged) << c.what;
  }
  // Only the Basic Report case touched node 5, storing its 0x42.
  EXPECT_EQ(Store().Node(5).value, 0x42);

  log.Clear();
  // Status 5 naming node 12 adds that node: it becomes present and takes the pending record's type
  // and name.
  FromController(ControllerFrame(0x00, 0x4A, {0x30, 5, 12, 0}));
  EXPECT_EQ(log.Events(),
            (std::vector<PlugEvent>{{.kind = K::Inclusion, .node = 12, .status = 5}}));
  EXPECT_TRUE(Store().Present(12));
  EXPECT_EQ(Store().Record(12).Type(), kDimmerPlug);
  EXPECT_EQ(Store().Record(12).Name(), u"Lamp");

  log.Clear();
  // Exclusion status 6 naming node 6 clears only that node, and node 5 stays present.
  FromController(ControllerFrame(0x00, 0x4B, {0x09, 6, 6, 0}));
  EXPECT_EQ(log.Events(), (std::vector<PlugEvent>{{.kind = K::Exclusion, .node = 6, .status = 6}}));
  EXPECT_FALSE(Store().Present(6));
  EXPECT_TRUE(Store().Present(5));
}

TEST_F(PlugLinkTest, TruncatedFramesChangeNothing) {
  // The whole plug memory is snapshotted so any stray write from a short frame shows up.
  const PlugMemory before = Store().Memory();
  for (const Bytes& b :
       {Bytes{0x02, 0x12}, Bytes{0x02, 0x12, 0x01}, Bytes{0x02, 0x12, 1, 0x01, 0x03}}) {
    // Raw buffers skip the tunnel wrapping, and each one stops before fields that its header calls
    // for.
    session.Dispatcher().DispatchFrame(b, b.size());
  }
  // A node report whose length runs past the buffer.
  const Bytes shortReport = {0x02, 0x12, 9, 0x01, 0x08, 0x00, 0x04, 0x00, 0x05, 0x30};
  session.Dispatcher().DispatchFrame(shortReport, shortReport.size());
  EXPECT_TRUE(log.Events().empty());
  EXPECT_EQ(Store().Memory(), before);
  EXPECT_EQ(Store().PlugNodes().size(), 0u);
}

TEST_F(PlugLinkTest, PlugMemoryAnswersLandInTheRecordOrSceneThatHoldsTheOffset) {
  // Builds a 61-byte answer: 0x02 0x14, the offset's high byte then its low byte, the data length,
  // the data, then zero padding.
  auto answer = [&](std::size_t offset, Bytes data) {
    Bytes b = {0x02, 0x14, static_cast<std::uint8_t>(offset >> 8),
               static_cast<std::uint8_t>(offset & 0xFF), static_cast<std::uint8_t>(data.size())};
    b.insert(b.end(), data.begin(), data.end());
    b.resize(61, 0);
    session.Dispatcher().DispatchFrame(b, 61);
  };
  answer(5 * 28 + 3, {1, 0, 0, 0, 'A', 0});  // inside record 5: to its start
  // Offset 143 is 5*28+3, inside record 5's bytes 140 to 167. Its type and name still read as if
  // written at 140, and the name's bytes 'A' then 0 make one 16-bit character.
  EXPECT_EQ(Store().Record(5).Type(), 1);
  EXPECT_EQ(Store().Record(5).Name(), u"A");
  // Scene 1 spans 6580 to 6635, so offset 6590 fills it from step 0, two bytes per step.
  answer(6524 + 56 + 10, {9, 99, 240, 5});  // inside scene 1
  EXPECT_EQ(Store().SceneAt(1)[0], (SceneStep{9, 99}));
  EXPECT_EQ(Store().SceneAt(1)[1], (SceneStep{240, 5}));
  answer(6859, {7, 7});  // the last scene's start
  EXPECT_EQ(Store().SceneAt(5)[0], (SceneStep{7, 7}));
  // The snapshot is taken after the valid answers, so only the two out-of-range ones are compared.
  const PlugMemory before = Store().Memory();
  answer(6860, {1, 2, 3});
  answer(0xFFFF, {1, 2, 3});
  EXPECT_EQ(Store().Memory(), before) << "beyond 6859 nothing is stored";
}

TEST_F(PlugLinkTest, WritesRecordsWithTheirNameCutAndScenes) {
  // Record 5 is written at 5*28 = 140, which is 0x008C, as one 28-byte write. The name's 16-bit
  // characters stop after "Living room", eleven of the fourteen, and zeros fill the rest.
  ASSERT_TRUE(session.Plugs().WritePlugRecord(5, kSwitchPlug, u"Living room 12"));
  ASSERT_EQ(usb.Count(), 1u);
  Bytes expected = {0x13, 0x00, 0x8C, 28, 0x01, 0, 0, 0};
  for (char c : std::string("Living room")) {
    expected.push_back(static_cast<std::uint8_t>(c));
    expected.push_back(0);
  }
  expected.resize(4 + 28, 0);
  EXPECT_EQ(usb.Bodies()[0], expected);
  EXPECT_EQ(Store().Record(5).Name(), u"Living room");
  EXPECT_FALSE(session.Plugs().WritePlugRecord(233, kSwitchPlug, u"x"));

  usb.Clear();
  Scene s{};
  s[0] = {5, 99};
  s[1] = {240, 3};
  s[2] = {6, 0};
  Store().SetScene(2, s);
  ASSERT_TRUE(session.Plugs().WriteScene(2));
  Bytes scene = {0x13, 0x19, 0xEC, 56, 5, 99, 240, 3, 6, 0};  // 6524 + 112 = 0x19EC
  scene.resize(4 + 56, 0);
  ASSERT_EQ(usb.Count(), 1u);
  EXPECT_EQ(usb.Bodies()[0], scene);

  usb.Clear();
  // ClearScenes zeroes the stored scenes and writes all six, each as a 4-byte header plus 56 zero
  // bytes at 6524 + 56 * i, from 6524 to 6804.
  session.Plugs().ClearScenes();
  ASSERT_EQ(usb.Count(), 6u);
  EXPECT_EQ(Store().SceneAt(2), Scene{});
  const auto bodies = usb.Bodies();
  for (std::size_t i = 0; i < 6; ++i) {
    const std::size_t at = 6524 + 56 * i;
    EXPECT_EQ(bodies[i][1] * 256u + bodies[i][2], at);
    EXPECT_EQ(bodies[i].size(), 60u);
    EXPECT_EQ(std::count(bodies[i].begin() + 4, bodies[i].end(), 0), 56);
  }
}

TEST_F(PlugLinkTest, AnEmptySceneStillReportsItsStartAndEnd) {
  Scene s{};
  s[1] = {5, 99};  // after the empty first step: shown as nothing, run as a step
  Store().SetScene(0, Scene{});
  // The stored scene holds only empty steps, so no node step runs and nothing is sent, yet the
  // start and end events still bracket the run.
  const auto result = session.Plugs().RunScene(0);
  EXPECT_EQ(result.nodeSteps, 0);
  EXPECT_EQ(usb.Count(), 0u);
  EXPECT_EQ(log.Events(), (std::vector<PlugEvent>{{.kind = K::SceneRun, .ended = false},
                                                  {.kind = K::SceneRun, .ended = true}}));
}

TEST_F(PlugLinkTest, SceneRunsNodeStepsInOrderAndSkipsEmptyAbsentAndHdmiSteps) {
  MarkPresent({5, 6});
  // The controller calls back at once for every set (node 6 unreachable).
  usb.SetOnWrite([this](const core::link::RecordingTransport::Record& r) {
    session.Link().ReplyReceived();
    if (r.body.size() > 12 && r.body[0] == 0x12 && r.body[5] == 0x13) {
      OnReceiver([this, node = r.body[6], id = r.body[12]] {
        FromController(ControllerFrame(0x00, 0x13, {id, static_cast<std::uint8_t>(node == 6)}));
      });
    }
  });
  Scene s{};
  s[0] = {5, 99};
  // Steps 1 to 3 are skipped (the empty step, node 254 and absent node 9), and the three remaining
  // sets go out in scene order.
  s[1] = {0, 0};
  s[2] = {254, 1};
  s[3] = {9, 1};  // absent
  s[4] = {6, 30};
  s[5] = {5, 0};
  Store().SetScene(3, s);
  const auto result = session.Plugs().RunScene(3);
  EXPECT_EQ(result.nodeSteps, 3);
  EXPECT_EQ(result.acknowledged, 2) << "an unreachable node's callback ends its step, not done";
  std::vector<std::pair<int, int>> sets;
  for (const Bytes& b : usb.Bodies()) {
    // Byte 6 holds the node and byte 10 the value of each set, as 0x05 and 0x63 do in the
    // node-five body.
    if (b[0] == 0x12 && b.size() > 10 && b[5] == 0x13) sets.emplace_back(b[6], b[10]);
  }
  EXPECT_EQ(sets, (std::vector<std::pair<int, int>>{{5, 99}, {6, 30}, {5, 0}}));
  const auto events = log.Events();
  ASSERT_GE(events.size(), 2u);
  EXPECT_EQ(events.front(), (PlugEvent{.kind = K::SceneRun, .ended = false}));
  EXPECT_EQ(events.back(), (PlugEvent{.kind = K::SceneRun, .ended = true}));
}

TEST_F(PlugLinkTest, AWaitStepDelaysTheNextStepByItsSecondsAndTheGap) {
  MarkPresent({5});
  Scene s{};
  s[0] = {240, 5};
  s[1] = {5, 99};
  Store().SetScene(4, s);
  session.Plugs().Cancel();  // no acknowledgement comes: the node step ends at once
  session.Plugs().ClearCancel();
  const auto start = std::chrono::steady_clock::now();
  std::chrono::steady_clock::time_point sent{};
  // The hook records when the set went out and cancels, so RunScene doesn't wait for an
  // acknowledgement after it.
  usb.SetOnWrite([&](const core::link::RecordingTransport::Record& r) {
    session.Link().ReplyReceived();
    sent = r.at;
    session.Plugs().Cancel();  // stop waiting for an acknowledgement
  });
  session.Plugs().RunScene(4);
  session.Plugs().ClearCancel();
  ASSERT_EQ(usb.Count(), 1u);
  // The wait step {240, 5} holds for five seconds, and the gap between steps adds at least 20 ms,
  // so the set leaves between 5020 and 6000 ms after start.
  EXPECT_GE(sent - start, 5020ms);
  EXPECT_LT(sent - start, 6000ms);
}

TEST_F(PlugLinkTest, WaitsEndWhenCancelledOrWhenTheLinkCloses) {
  const auto start = std::chrono::steady_clock::now();
  // Cancelling from another thread after 100 ms ends GetNodeList's polling early, and it reports
  // failure.
  std::thread canceller([this] {
    std::this_thread::sleep_for(100ms);
    session.Plugs().Cancel();
  });
  EXPECT_FALSE(session.Plugs().GetNodeList());
  canceller.join();
  EXPECT_LT(std::chrono::steady_clock::now() - start, 1s) << "not the six seconds of polls";
  session.Plugs().ClearCancel();

  std::thread closer([this] {
    std::this_thread::sleep_for(100ms);
    // Closing the link ends ResetController's wait the same way. start isn't reset, so the 2 s
    // bound covers both waits.
    session.Link().State().open = false;
  });
  EXPECT_FALSE(session.Plugs().ResetController());
  closer.join();
  EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
}

TEST_F(PlugLinkTest, ReadRunReportsFailureWhenTheControllerIsSilent) {
  session.Link().State().open = false;  // nothing answers; the run ends at once
  // StartReadPlugs only starts the run and WaitIdle waits for it; the single SyncEnded event
  // carries the failure.
  ASSERT_TRUE(session.PlugRuns().StartReadPlugs());
  ASSERT_TRUE(session.PlugRuns().WaitIdle(2s));
  EXPECT_FALSE(Store().synchronised.load());
  EXPECT_EQ(log.Events(), (std::vector<PlugEvent>{{.kind = K::SyncEnded, .synchronised = false}}));
}

TEST_F(PlugLinkTest, ReadRunReadsThePresentNodesAndTheScenes) {
  // The hook plays the controller. A node-list request (0x12, with 0x02 at byte 5) is answered on
  // a helper thread. A memory read (0x14) is answered inline, echoing the offset and length with
  // 0x02 as the first data byte. Any other write counts as a reply.
  usb.SetOnWrite([this](const core::link::RecordingTransport::Record& r) {
    if (r.body.size() > 5 && r.body[0] == 0x12 && r.body[5] == 0x02) {
      OnReceiver([this] {
        Bytes fields = {0x05, 0x08, 29, 0x13};  // nodes 1, 2, 5
        fields.resize(3 + 29, 0);
        FromController(ControllerFrame(0x01, 0x02, fields));
      });
      return;
    }
    if (r.body.size() >= 4 && r.body[0] == 0x14) {
      Bytes answer = {0x02, 0x14, r.body[1], r.body[2], r.body[3], 0x02};
      answer.resize(61, 0);
      session.Dispatcher().DispatchFrame(answer, 61);
      return;
    }
    session.Link().ReplyReceived();
  });
  session.SetSynchronousSends(false);
  ASSERT_TRUE(session.PlugRuns().StartReadPlugs());
  ASSERT_TRUE(session.PlugRuns().WaitIdle(5s));
  EXPECT_TRUE(Store().synchronised.load());
  EXPECT_EQ(log.Events(), (std::vector<PlugEvent>{{.kind = K::SyncEnded, .synchronised = true}}));
  std::vector<std::size_t> reads;
  for (const Bytes& b : usb.Bodies()) {
    if (b[0] == 0x14) reads.push_back(b[1] * 256 + b[2]);
  }
  // Bitmask 0x13 sets nodes 1, 2 and 5. Node 1's record is skipped, so records are read at 2*28 =
  // 56 and 5*28 = 140, then the six scenes at 6524 + 56 * i.
  EXPECT_EQ(reads, (std::vector<std::size_t>{56, 140, 6524, 6580, 6636, 6692, 6748, 6804}));
  // The answer's first data byte, 0x02, became record 5's type.
  EXPECT_EQ(Store().Record(5).Type(), 2);
  EXPECT_EQ(Store().Record(1).Type(), 0) << "the controller's record is not read";
}

}  // namespace
}  // namespace core::plugs
