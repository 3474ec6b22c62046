// The plug controller against the simulated processor, over TCP and over
// the in-process USB device, and dsptunectl plugs over TCP.
#include <unistd.h>

#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <nlohmann/json.hpp>

#include "cli_runner.h"
#include "core/plugs/zwave_frames.h"
#include "sim/sim_hid_backend.h"
#include "sim_fixture.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;
using core::plugs::PlugEvent;
using K = PlugEvent::Kind;

// The plug events a session reports.
class PlugEvents final : public core::link::LinkEvents {
 public:
  // Appends the event under the lock, then wakes every waiter after the lock is released, so a
  // woken WaitFor can take the mutex at once.
  void PlugProgress(const PlugEvent& e) override {
    {
      std::lock_guard lock(mutex_);
      events_.push_back(e);
    }
    cv_.notify_all();
  }
  // Returns true as soon as any recorded event equals `wanted`, including one recorded before the
  // call. An old match therefore satisfies a later wait, which is why tests call Clear before
  // steps whose events could repeat. Returns false once `timeout` passes with no match.
  bool WaitFor(const PlugEvent& wanted, std::chrono::milliseconds timeout = 5000ms) {
    std::unique_lock lock(mutex_);
    return cv_.wait_for(lock, timeout, [&] {
      return std::find(events_.begin(), events_.end(), wanted) != events_.end();
    });
  }
  // Returns a copy taken under the lock, so callers can inspect it while the session keeps
  // appending.
  std::vector<PlugEvent> Events() {
    std::lock_guard lock(mutex_);
    return events_;
  }
  void Clear() {
    std::lock_guard lock(mutex_);
    events_.clear();
  }

 private:
  // Guards events_ and is the mutex cv_ waits with; events_ only grows until Clear.
  std::mutex mutex_;
  std::condition_variable cv_;
  std::vector<PlugEvent> events_;
};

enum class Transport { Tcp, Usb };

// Each TEST_P runs once per Transport, so every plug scenario is checked over both TCP and the
// simulated USB device.
class PlugsE2e : public ::testing::TestWithParam<Transport> {
 protected:
  // Over USB the session wraps a SimHidBackend bound to `processor`; over TCP a SimTcpServer
  // serves `processor` and the session reaches it later by port. Events are hooked up before any
  // Connect, so no early plug event is missed.
  PlugsE2e() {
    if (GetParam() == Transport::Usb) {
      session = std::make_unique<core::Session>(std::make_unique<sim::SimHidBackend>(processor));
    } else {
      server = std::make_unique<sim::SimTcpServer>(processor, sim::ServerOptions{});
      std::string error;
      // EXPECT rather than ASSERT: a failed start records a failure but does not stop the
      // constructor part way.
      EXPECT_TRUE(server->Start(error)) << error;
      session = std::make_unique<core::Session>();
    }
    session->SetEvents(&events);
  }
  // Disconnects and joins any plug run first, so no worker thread can report into `events` while
  // it is detached and then destroyed.
  ~PlugsE2e() override {
    session->Disconnect(false);
    session->PlugRuns().Join();
    session->SetEvents(nullptr);
  }
  // A fatal ASSERT here only leaves this helper, not the calling test. USB reports success as 1,
  // TCP as kTcpConnected.
  void Connect() {
    if (GetParam() == Transport::Usb) {
      ASSERT_EQ(session->ConnectUsbDevice(), 1);
    } else {
      ASSERT_EQ(session->ConnectNetwork("127.0.0.1", server->Port()), core::link::kTcpConnected);
    }
  }
  // Waits for a synchronised SyncEnded event and then for the run thread to go idle, so the store
  // is settled before the test reads it.
  void ReadPlugs() {
    ASSERT_TRUE(session->PlugRuns().StartReadPlugs());
    ASSERT_TRUE(events.WaitFor({.kind = K::SyncEnded, .synchronised = true}, 10000ms));
    ASSERT_TRUE(session->PlugRuns().WaitIdle(2000ms));
  }
  core::plugs::PlugStore& Store() { return session->PlugStore(); }

  // Declared first so it is destroyed last, outliving the server and session that refer to it.
  sim::ProcessorSim processor;
  std::unique_ptr<sim::SimTcpServer> server;
  PlugEvents events;
  std::unique_ptr<core::Session> session;
};

// The default simulated processor carries plugs at nodes 2, 3 and 4. The controller, node 1, is
// present in the store but never listed among PlugNodes.
TEST_P(PlugsE2e, ReadAllPlugData) {
  Connect();
  ReadPlugs();
  EXPECT_EQ(Store().PlugNodes(), (std::vector<int>{2, 3, 4}));
  EXPECT_TRUE(Store().Present(1)) << "the controller";
  EXPECT_EQ(Store().Record(2).Name(), u"Switch2");
  EXPECT_EQ(Store().Record(3).Type(), core::plugs::kDimmerPlug);
  EXPECT_EQ(Store().Record(4).Name(), u"IR4");
  EXPECT_TRUE(Store().synchronised.load());
  EXPECT_GT(processor.PlugAcksReceived(), 0u) << "the controller's frames were acknowledged";
}

TEST_P(PlugsE2e, AddAPlugWithExclusionThenInclusion) {
  Connect();
  ReadPlugs();
  // The pending record supplies the type and name that the next included node receives.
  Store().SetPendingRecord(core::plugs::PlugRecord::Make(core::plugs::kDimmerPlug, u"调压1"));
  Store().addRemoveStep = 1;
  // Command 0x4B starts an exclusion: the events that follow are of kind Exclusion.
  ASSERT_TRUE(session->StartPlugCommand(0x4B, 0, 0));
  ASSERT_TRUE(events.WaitFor({.kind = K::Exclusion, .status = 1}));
  ASSERT_TRUE(processor.PressPlugButton());  // the spare plug: it belongs to no network
  ASSERT_TRUE(events.WaitFor({.kind = K::Exclusion, .node = 0, .status = 6}));
  // What the dialog does next: stop the exclusion, start the inclusion.
  ASSERT_TRUE(session->Plugs().SendZwaveRequest(core::plugs::kStopExclusionRequest));
  // Command 0x4A starts the inclusion that follows. The new plug gets node 5, the first number
  // after 2, 3 and 4.
  ASSERT_TRUE(session->StartPlugCommand(0x4A, 0, 0));
  ASSERT_TRUE(events.WaitFor({.kind = K::Inclusion, .status = 1}));
  ASSERT_TRUE(processor.PressPlugButton());
  ASSERT_TRUE(events.WaitFor({.kind = K::Inclusion, .node = 5, .status = 5}));
  EXPECT_TRUE(Store().Present(5));
  EXPECT_EQ(Store().Record(5).Name(), u"调压1");
  const auto record = Store().Record(5);
  ASSERT_TRUE(session->Plugs().WritePlugRecord(5, record.Type(), record.Name()));
  // Waits for the write's answer before reading the processor's memory, which would otherwise
  // still be unchanged.
  ASSERT_TRUE(session->AwaitLastAnswer(2000ms));
  const auto memory = processor.PlugMemory();
  // Plug records are 28 bytes each, indexed by node: node 5's record starts at byte 5 * 28 = 140.
  EXPECT_TRUE(std::equal(record.bytes.begin(), record.bytes.end(), memory.begin() + 5 * 28));
  // The node list is fetched again explicitly; it is not refreshed by the inclusion itself.
  ASSERT_TRUE(session->Plugs().GetNodeList());
  EXPECT_EQ(Store().PlugNodes(), (std::vector<int>{2, 3, 4, 5}));
}

TEST_P(PlugsE2e, RemoveAPlug) {
  Connect();
  ReadPlugs();
  ASSERT_TRUE(session->StartPlugCommand(0x4B, 0, 0));
  ASSERT_TRUE(events.WaitFor({.kind = K::Exclusion, .status = 1}));
  // Pressing the button on node 3 during an exclusion removes that plug; the store drops it before
  // the node list is fetched again.
  ASSERT_TRUE(processor.PressPlugButton(3));
  ASSERT_TRUE(events.WaitFor({.kind = K::Exclusion, .node = 3, .status = 6}));
  EXPECT_FALSE(Store().Present(3));
  ASSERT_TRUE(session->Plugs().GetNodeList());
  EXPECT_EQ(Store().PlugNodes(), (std::vector<int>{2, 4}));
}

TEST_P(PlugsE2e, RunASceneAndLearnAndSendAKey) {
  auto memory = processor.PlugMemory();
  // Scene steps come in byte pairs. (2, 99) sets node 2 to 99, (240, 1) is the one-second wait,
  // (3, 50) sets node 3 to 50, and (4, 128 + 3) sends key 3 from node 4.
  const std::uint8_t steps[] = {2, 99, 240, 1, 3, 50, 9, 1, 254, 0, 4, 128 + 3};
  // The scene area starts at byte 6524 with 56 bytes per scene; RunScene takes a zero-based index,
  // so scene 2 is at 6524 + 112.
  std::copy(std::begin(steps), std::end(steps), memory.begin() + 6524 + 56 * 2);
  processor.SetPlugMemory(memory);
  Connect();
  ReadPlugs();
  events.Clear();
  const auto t0 = std::chrono::steady_clock::now();
  auto result = session->Plugs().RunScene(2);
  EXPECT_GE(std::chrono::steady_clock::now() - t0, 1000ms) << "the wait step";
  EXPECT_EQ(result.nodeSteps, 3);
  // Node 4 counts as acknowledged even though key 3 has not been learnt yet, because its report
  // answers the step.
  EXPECT_EQ(result.acknowledged, 3) << "the blaster answers with its report, here: send failed";
  const auto plugs = processor.Plugs();
  // Plugs() is indexed from node 2: [0] is node 2 and [1] is node 3.
  EXPECT_EQ(plugs[0].value, 99);
  EXPECT_EQ(plugs[1].value, 50);
  EXPECT_TRUE(
      events.WaitFor({.kind = K::NodeValue, .node = 4, .value = core::plugs::kIrSendFailed}));
  // Events was cleared before the run, so the first event recorded must be the run's start.
  EXPECT_EQ(events.Events().front(), (PlugEvent{.kind = K::SceneRun, .ended = false}));

  // Learn key 3, then the scene sends it.
  events.Clear();
  // Command 0x13 to node 4 with 192 + 3 learns key 3; the later 128 + 3 step then sends it.
  ASSERT_TRUE(session->StartPlugCommand(0x13, 4, 192 + 3));
  EXPECT_TRUE(events.WaitFor({.kind = K::Transmit, .status = 0, .callbackId = 0x44}));
  EXPECT_TRUE(events.WaitFor({.kind = K::NodeValue, .node = 4, .value = core::plugs::kIrReady}));
  EXPECT_TRUE(events.WaitFor({.kind = K::NodeValue, .node = 4, .value = core::plugs::kIrLearnt}));
  processor.SetPlugReachable(3, false);
  result = session->Plugs().RunScene(2);
  // Node 3 no longer answers, so only nodes 2 and 4 count, and node 4 now reports the key as sent.
  EXPECT_EQ(result.acknowledged, 2) << "node 3 unreachable, the key sent";
  EXPECT_TRUE(events.WaitFor({.kind = K::NodeValue, .node = 4, .value = core::plugs::kIrSent}));
  EXPECT_TRUE(events.WaitFor({.kind = K::Transmit, .status = 1, .callbackId = 0x43}));
}

TEST_P(PlugsE2e, BackupAndRestoreThePlugMemory) {
  Connect();
  ASSERT_TRUE(session->Plugs().ReadWholeMemory());
  EXPECT_EQ(Store().Memory(), processor.PlugMemory());
  core::plugs::PlugMemory other{};
  // The cast wraps modulo 256, giving a pattern unlike the default memory. For example, i = 40
  // gives 281, stored as 25.
  for (std::size_t i = 0; i < other.size(); ++i) other[i] = static_cast<std::uint8_t>(i * 7 + 1);
  ASSERT_TRUE(session->Plugs().WriteWholeMemory(other));
  EXPECT_EQ(processor.PlugMemory(), other);
  // Emptying the store first proves that the second read really fetched the written memory from
  // the processor.
  Store().SetMemory({});
  ASSERT_TRUE(session->Plugs().ReadWholeMemory());
  EXPECT_EQ(Store().Memory(), other);
}

TEST_P(PlugsE2e, ResetRunForgetsTheNetworkAndClearsTheScenes) {
  auto memory = processor.PlugMemory();
  // Scene 0 starts with the step (2, 99); after the reset its value byte must be zero.
  memory[6524] = 2;
  memory[6525] = 99;
  processor.SetPlugMemory(memory);
  Connect();
  ReadPlugs();
  events.Clear();
  ASSERT_TRUE(session->PlugRuns().StartResetPlugs());
  ASSERT_TRUE(events.WaitFor({.kind = K::ControllerReset}));
  ASSERT_TRUE(session->PlugRuns().WaitIdle(10000ms));
  EXPECT_EQ(Store().PlugNodes(), std::vector<int>{});
  EXPECT_EQ(processor.PlugMemory()[6525], 0);
}

TEST_P(PlugsE2e, ARunEndsWhenTheLinkCloses) {
  auto memory = processor.PlugMemory();
  memory[6524] = 240;
  // The scene begins with a 100-second wait, far longer than the 1.5 s the close is allowed to
  // take.
  memory[6525] = 100;  // a 100-second wait
  processor.SetPlugMemory(memory);
  Connect();
  ReadPlugs();
  ASSERT_TRUE(session->PlugRuns().StartScene(0));
  // Gives the run time to reach the wait before the link is closed.
  std::this_thread::sleep_for(100ms);
  const auto took = TimeOf([&] {
    session->Disconnect(false);
    EXPECT_TRUE(session->PlugRuns().WaitIdle(2000ms));
  });
  EXPECT_LT(took, 1500ms);
  // The run still reports its end when the link closing cuts it short.
  EXPECT_TRUE(events.WaitFor({.kind = K::SceneRun, .ended = true}));
}

INSTANTIATE_TEST_SUITE_P(Transports, PlugsE2e, ::testing::Values(Transport::Tcp, Transport::Usb),
                         [](const auto& info) {
                           // Names each instance by its transport, for example
                           // PlugsE2e/ReadAllPlugData/Usb.
                           return info.param == Transport::Tcp ? "Tcp" : "Usb";
                         });

// dsptunectl plugs, over TCP.
class CliPlugs : public SimFixture {
 protected:
  void SetUp() override {
    // Builds the directory name from the process id and the test name, so parallel test processes
    // and tests never share a directory.
    dir = fs::temp_directory_path() /
          ("dsptunectl-plugs-" + std::to_string(::getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir);
    StartServer();
    host = "--host 127.0.0.1:" + std::to_string(server->Port());
  }
  void TearDown() override { fs::remove_all(dir); }
  // Runs the built dsptunectl binary in the test's own directory.
  testcli::Result Run(const std::string& args) { return testcli::Run(DSPTUNECTL_PATH, dir, args); }

  fs::path dir;
  std::string host;
};

TEST_F(CliPlugs, ListsThePlugNodesNeverTheController) {
  const auto text = Run("plugs list " + host);
  ASSERT_EQ(text.exitCode, 0) << text.err;
  // The text output has one line per plug node, in the form node, type and name separated by tabs;
  // node 1 never appears.
  EXPECT_EQ(text.out, "2\tswitch\tSwitch2\n3\tdimmer\tKnob3\n4\tswitch\tIR4\n");
  const auto json = Run("plugs list --json " + host);
  ASSERT_EQ(json.exitCode, 0) << json.err;
  const auto list = nlohmann::json::parse(json.out);
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[1]["node"], 3);
  EXPECT_EQ(list[1]["type"], "dimmer");
  EXPECT_EQ(list[1]["name"], "Knob3");
}

// Exit codes here: 0 on success, 1 when the processor side fails (an unreachable node, or unknown
// node 9), and 2 for rejected arguments.
TEST_F(CliPlugs, SetWaitsForTheCallbackAndNamesAnUnreachableNode) {
  auto r = Run("plugs set 3 40 " + host);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(processor.Plugs()[1].value, 40);
  processor.SetPlugReachable(2, false);
  r = Run("plugs set 2 99 " + host);
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("node 2"), std::string::npos) << r.err;
  r = Run("plugs set 9 99 " + host);
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("node 9"), std::string::npos) << r.err;
  // Exit code 2 also covers node 1, the controller.
  EXPECT_EQ(Run("plugs set 1 99 " + host).exitCode, 2) << "the controller is no plug";
  // Exit code 2 for the value 256, which does not fit in a byte.
  EXPECT_EQ(Run("plugs set 3 256 " + host).exitCode, 2);
  // Exit code 2 when no --host is given.
  EXPECT_EQ(Run("plugs set 3 1").exitCode, 2) << "no processor named";
}

TEST_F(CliPlugs, SceneShowAndRun) {
  auto memory = processor.PlugMemory();
  const std::uint8_t steps[] = {2, 99, 240, 1, 3, 50};
  // The command line numbers scenes from 1, so scene 5 lives at index 4: 6524 + 56 * 4 = 6748.
  std::copy(std::begin(steps), std::end(steps), memory.begin() + 6524 + 56 * 4);
  processor.SetPlugMemory(memory);
  auto r = Run("plugs scene show 5 " + host);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "1\tnode 2\ton\tSwitch2\n2\twait\t1 s\n3\tnode 3\t50%\tKnob3\n");
  r = Run("plugs scene run 5 " + host);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(processor.Plugs()[1].value, 50);
  EXPECT_EQ(Run("plugs scene show 1 " + host).out, "scene 1 is empty\n");
  // Scene 7 is rejected as an argument, with exit code 2.
  EXPECT_EQ(Run("plugs scene run 7 " + host).exitCode, 2);
  processor.SetPlugReachable(3, false);
  // A run with an unreachable node fails with exit code 1.
  EXPECT_EQ(Run("plugs scene run 5 " + host).exitCode, 1);
}

TEST_F(CliPlugs, BackupAndRestoreMoveAPlugSetup) {
  const fs::path file = dir / "plugs.bin";
  auto r = Run("plugs backup -o " + testcli::Q(file) + " " + host);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const auto saved = testcli::FileBytes(file);
  const auto memory = processor.PlugMemory();
  // The backup file is the raw plug memory, byte for byte.
  ASSERT_EQ(saved, Bytes(memory.begin(), memory.end()));

  // Another processor gets the setup.
  sim::ProcessorSim other;
  // The second processor starts with empty plug memory, so a match afterwards can only come from
  // the restore.
  other.SetPlugMemory({});
  sim::SimTcpServer otherServer(other, {});
  std::string error;
  ASSERT_TRUE(otherServer.Start(error)) << error;
  r = Run("plugs restore " + testcli::Q(file) +
          " --host 127.0.0.1:" + std::to_string(otherServer.Port()));
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(other.PlugMemory(), memory);

  testcli::WriteFile(dir / "short.bin", Bytes(100, 1));
  r = Run("plugs restore " + testcli::Q(dir / "short.bin") + " " + host);
  // A file of the wrong size is refused with exit code 1, and the error must mention 6860.
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("6860"), std::string::npos) << r.err;
}

// The plug verbs exit 1 when they fail, whatever step failed: a processor
// without a plug controller, or one whose answers go missing while the
// plug memory travels (every 150th answer lands among the 239 block reads
// of a backup, every 300th among the read-back of a restore).
TEST_F(CliPlugs, VerbsExitOneWhenTheyFail) {
  const fs::path file = dir / "plugs.bin";
  ASSERT_EQ(Run("plugs backup -o " + testcli::Q(file) + " " + host).exitCode, 0);
  // Waits for the CLI's connection to close before the next run connects.
  WaitFor([&] { return !server->HasClient(); });

  sim::ProcessorOptions noController;
  // This processor has no plug controller, so plug frames go unanswered.
  noController.zwave.present = false;
  sim::ProcessorSim bare(noController);
  sim::SimTcpServer bareServer(bare, {});
  std::string error;
  ASSERT_TRUE(bareServer.Start(error)) << error;
  const std::string bareHost = "--host 127.0.0.1:" + std::to_string(bareServer.Port());
  // (list, set and both scene verbs share this step; each try takes six seconds)
  const auto silent = Run("plugs scene run 1 " + bareHost);
  EXPECT_EQ(silent.exitCode, 1) << silent.err;
  EXPECT_NE(silent.err.find("plug controller does not answer"), std::string::npos) << silent.err;

  // A lossy link costs retries, not the backup: every block is checked.
  {
    sim::ServerOptions lossy;
    // Drops every 150th answer. The backup must still succeed, and its file must match the memory
    // exactly.
    lossy.dropEvery = 150;
    sim::ProcessorSim target;
    sim::SimTcpServer lossyServer(target, lossy);
    ASSERT_TRUE(lossyServer.Start(error)) << error;
    const auto r = Run("plugs backup -o " + testcli::Q(dir / "lossy.bin") +
                       " --host 127.0.0.1:" + std::to_string(lossyServer.Port()));
    EXPECT_EQ(r.exitCode, 0) << r.err;
    const auto memory = target.PlugMemory();
    EXPECT_EQ(testcli::FileBytes(dir / "lossy.bin"), Bytes(memory.begin(), memory.end()));
  }
  // A processor falling silent in the middle fails the verb, naming the
  // block, and leaves no file.
  struct Case {
    std::string args;
  };
  const Case cases[] = {
      {"plugs backup -o " + testcli::Q(dir / "cut.bin")},
      {"plugs restore " + testcli::Q(file)},
  };
  for (const Case& c : cases) {
    // With 5 ms latency the server falls silent 500 ms in, part way through the transfer. The
    // error must name the block, and 239/239 must not appear, since the last block was never
    // reached.
    sim::ServerOptions cut;
    cut.latencyMs = 5;
    cut.silentAfterMs = 500;
    sim::ProcessorSim target;
    sim::SimTcpServer cutServer(target, cut);
    ASSERT_TRUE(cutServer.Start(error)) << error;
    const auto r = Run(c.args + " --host 127.0.0.1:" + std::to_string(cutServer.Port()));
    EXPECT_EQ(r.exitCode, 1) << c.args << ": " << r.err;
    // "stopped answering" or "the connection ... was lost", as the silence
    // watchdog's close and the transfer's end meet.
    EXPECT_NE(r.err.find(" (plug memory "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(", block "), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("239/239"), std::string::npos) << r.err;
  }
  // The failed backup must leave no file behind.
  EXPECT_FALSE(fs::exists(dir / "cut.bin"));
}

// The plug verbs speak to a processor only after it said it speaks this
// tool's protocol, like every other verb.
TEST_F(CliPlugs, EveryVerbRefusesAnotherProtocolVersion) {
  const fs::path file = dir / "plugs.bin";
  ASSERT_EQ(Run("plugs backup -o " + testcli::Q(file) + " " + host).exitCode, 0);
  WaitFor([&] { return !server->HasClient(); });
  // Version 19 differs from the tool's, so every verb must stop at the version check.
  processor.SetProtocolVersion(19);
  const auto memory = processor.PlugMemory();
  // Only envelopes sent after this point are checked for plug frames, which have prefix 0x80.
  const std::size_t seen = server->Envelopes().size();
  for (const std::string& args :
       {std::string("plugs list"), std::string("plugs set 3 40"), std::string("plugs scene show 1"),
        std::string("plugs scene run 1"), "plugs backup -o " + testcli::Q(dir / "other.bin"),
        "plugs restore " + testcli::Q(file)}) {
    const auto r = Run(args + " " + host);
    EXPECT_EQ(r.exitCode, 1) << args;
    EXPECT_NE(r.err.find("speaks protocol version 19"), std::string::npos) << args << ": " << r.err;
    WaitFor([&] { return !server->HasClient(); });
  }
  EXPECT_FALSE(fs::exists(dir / "other.bin"));
  EXPECT_EQ(processor.PlugMemory(), memory);
  // Node 3's value is still 0, so "plugs set 3 40" never reached the processor.
  EXPECT_EQ(processor.Plugs()[1].value, 0) << "nothing was set";
  const auto envelopes = server->Envelopes();
  for (std::size_t i = seen; i < envelopes.size(); ++i) {
    EXPECT_NE(envelopes[i].prefix, 0x80) << "no plug frame";
  }
}

// Plug names come from the plug memory: control characters in them are
// shown escaped, and JSON gets them as text.
TEST_F(CliPlugs, PlugNamesAreShownEscaped) {
  auto memory = processor.PlugMemory();
  // The name holds ESC and BEL control characters; the record goes into node 2's slot at 2 * 28.
  const auto record = core::plugs::PlugRecord::Make(core::plugs::kSwitchPlug, u"TV\x1B[2J\x07");
  std::copy(record.bytes.begin(), record.bytes.end(), memory.begin() + 2 * 28);
  processor.SetPlugMemory(memory);
  const auto text = Run("plugs list " + host);
  ASSERT_EQ(text.exitCode, 0) << text.err;
  // The text output writes each control character as a \x escape.
  EXPECT_NE(text.out.find("2\tswitch\tTV\\x1B[2J\\x07\n"), std::string::npos) << text.out;
  const auto json = Run("plugs list --json " + host);
  ASSERT_EQ(json.exitCode, 0) << json.err;
  // The JSON output carries the raw characters, escaped by JSON itself.
  EXPECT_EQ(nlohmann::json::parse(json.out)[0]["name"], "TV\x1B[2J\x07");
}

}  // namespace
}  // namespace e2e
