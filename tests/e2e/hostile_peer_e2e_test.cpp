// The TCP link, and dsptunectl, against processors that misbehave: one
// that floods heartbeats and never reads, one that never answers.
#include <unistd.h>

#include <filesystem>
#include <future>
#include <iostream>

#include "cli_runner.h"
#include "hostile_peer.h"
#include "sim_fixture.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;
using testpeer::Behaviour;
using testpeer::HostilePeer;

// Runs `f` on a thread of its own and waits at most `limit` for it to
// return. A call that hangs is left running, so that the test fails instead
// of hanging the suite; whatever it uses must then stay alive.
template <typename F>
bool ReturnsWithin(std::chrono::milliseconds limit, F f) {
  auto task = std::make_shared<std::packaged_task<void()>>(std::move(f));
  std::future<void> done = task->get_future();
  std::thread([task] { (*task)(); }).detach();
  return done.wait_for(limit) == std::future_status::ready;
}

std::int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

double Seconds(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

class TcpHostilePeer : public ::testing::Test {
 protected:
  // The session and what it reports to, on the heap: a test that finds a
  // call hanging gives them up rather than destroy them under that call.
  struct Client {
    EventLog events;
    core::Session session;
  };

  void TearDown() override {
    if (hung) (void)client.release();
  }

  void Connect(const HostilePeer& peer) {
    ASSERT_NE(peer.Port(), 0);
    client->session.SetEvents(&client->events);
    ASSERT_EQ(client->session.ConnectNetwork("127.0.0.1", peer.Port()), core::link::kTcpConnected);
    ASSERT_TRUE(WaitFor([&] { return peer.Accepted(); }));
  }

  std::unique_ptr<Client> client = std::make_unique<Client>();
  core::Session& session = client->session;
  EventLog& events = client->events;
  bool hung = false;
};

TEST_F(TcpHostilePeer, FloodingPeerThatNeverReadsIsClosedAndReportedLostInBoundedTime) {
  HostilePeer peer(Behaviour::FloodNeverRead);
  Connect(peer);
  ASSERT_TRUE(WaitFor([&] { return peer.HeartbeatsSent() > 1000; }));
  const auto t0 = std::chrono::steady_clock::now();
  // The identity requests, each sent after the answer to the one before
  // (none comes) or the reply timeout.
  session.SetSynchronousSends(true);
  core::Session* s = &session;
  hung = !ReturnsWithin(15000ms, [s] { s->RequestIdentity(); });
  ASSERT_FALSE(hung) << "a synchronous sender hangs on a peer that does not read";
  EXPECT_TRUE(WaitFor([&] { return !session.IsOpen(); }, 15000ms));
  const auto took = std::chrono::steady_clock::now() - t0;
  std::cout << "flooding peer: link closed after " << Seconds(took) << " s\n";
  EXPECT_LT(took, 15000ms);
  std::this_thread::sleep_for(300ms);
  EXPECT_EQ(events.lost.load(), 1) << "reported lost, once";
  hung = !ReturnsWithin(5000ms, [s] { s->Disconnect(true); });
  EXPECT_FALSE(hung);
  EXPECT_TRUE(WaitFor([&] { return peer.ClientGone(); })) << "the socket is closed";
}

TEST_F(TcpHostilePeer, CloseWhileSendsAreBlockedReturnsPromptly) {
  HostilePeer peer(Behaviour::FloodNeverRead);
  Connect(peer);
  // A sender of its own fills the socket until a send finds no room; it
  // tells when its current send started. Shared, so that it may outlive
  // the test when a send hangs.
  struct Sender {
    std::atomic<std::int64_t> sendingSinceMs{0};
    std::atomic<bool> done{false};
  };
  auto sender = std::make_shared<Sender>();
  core::link::Link* link = &session.Link();
  std::thread([sender, link] {
    const std::vector<std::uint8_t> body(core::link::kMaxBodySize, 0x31);
    while (link->IsOpen()) {
      sender->sendingSinceMs = NowMs();
      link->NetSend(body);
      sender->sendingSinceMs = 0;
    }
    sender->done = true;
  }).detach();
  ASSERT_TRUE(WaitFor(
      [&] {
        const std::int64_t since = sender->sendingSinceMs.load();
        return since != 0 && NowMs() - since > 200;
      },
      10000ms))
      << "the socket never filled";
  // Queued: the link's write thread takes it and finds the socket full too.
  session.Link().SendCommandBytes({core::link::cmd::kGetMode});
  std::this_thread::sleep_for(100ms);
  ASSERT_TRUE(session.IsOpen());
  core::link::TcpLink* tcp = &session.Tcp();
  const auto t0 = std::chrono::steady_clock::now();
  hung = !ReturnsWithin(10000ms, [tcp] { tcp->TcpClose(false); });
  ASSERT_FALSE(hung) << "TcpClose waits for the blocked sends";
  EXPECT_LT(std::chrono::steady_clock::now() - t0, 1000ms) << "well before a send gives up";
  EXPECT_FALSE(session.IsOpen());
  EXPECT_TRUE(WaitFor([&] { return sender->done.load(); }, 1000ms)) << "the blocked send returned";
  EXPECT_EQ(events.lost.load(), 0) << "a close asked for is no loss";
  EXPECT_TRUE(WaitFor([&] { return peer.ClientGone(); }));
}

TEST_F(TcpHostilePeer, FloodFromAReadingPeerIsEchoedAndAnswersStillArrive) {
  testpeer::PeerOptions options;
  options.behaviour = Behaviour::FloodAndAnswer;
  options.reply = [](const testpeer::Bytes& body) {
    if (body == testpeer::Bytes{0x81, 0x07}) return testpeer::Reply{testpeer::Answer(0x07, {2})};
    return testpeer::Reply{};
  };
  HostilePeer peer(options);
  Connect(peer);
  ASSERT_TRUE(WaitFor([&] { return peer.HeartbeatsReceived() >= 2000; }, 10000ms))
      << "echoes " << peer.HeartbeatsReceived() << " of " << peer.HeartbeatsSent();
  session.SetSynchronousSends(true);
  for (int i = 0; i < 5; ++i) {
    session.Link().SendCommandBytes({core::link::cmd::kGetMode});
    ASSERT_TRUE(session.AwaitLastAnswer(2000ms)) << "request " << i;
  }
  EXPECT_EQ(session.Records().CurrentMode(), 2);
  const std::size_t echoed = peer.HeartbeatsReceived();
  EXPECT_TRUE(WaitFor([&] { return peer.HeartbeatsReceived() > echoed + 1000; }))
      << "the echo keeps going";
  EXPECT_LE(peer.HeartbeatsReceived(), peer.HeartbeatsSent());
  EXPECT_EQ(peer.Malformed(), 0u) << "echoes and envelopes arrive whole";
  EXPECT_EQ(peer.Bodies().size(), 5u);
  EXPECT_TRUE(session.IsOpen());
  EXPECT_EQ(events.lost.load(), 0);
}

// A peer scripted through its reply function: the first answer comes with
// a broken checksum and is not taken; the second comes whole, then the peer
// resets the connection, which closes the link without a loss report.
TEST_F(TcpHostilePeer, ScriptedAnswersAreTakenOnlyWhole) {
  int asked = 0;  // the peer thread's
  HostilePeer peer(Behaviour::Answer, [&asked](const testpeer::Bytes& body) {
    if (body != testpeer::Bytes{0x81, core::link::cmd::kGetModelName}) return testpeer::Reply{};
    testpeer::Bytes answer = testpeer::Answer(core::link::cmd::kGetModelName, {'X', 'Y', 'Z', 0});
    if (++asked == 1) {
      answer.back() ^= 0x5A;
      return testpeer::Reply{answer};
    }
    return testpeer::Reply{answer, true};
  });
  Connect(peer);
  const std::string before = session.Records().Identity().ModelName();
  session.SetSynchronousSends(true);
  session.Link().SetReplyTimeout(300ms);
  session.Link().SendCommandBytes({core::link::cmd::kGetModelName});
  EXPECT_FALSE(session.AwaitLastAnswer(600ms));
  EXPECT_EQ(session.Records().Identity().ModelName(), before);
  session.Link().SendCommandBytes({core::link::cmd::kGetModelName});
  EXPECT_TRUE(WaitFor([&] { return session.Records().Identity().ModelName() == "XYZ"; }));
  EXPECT_TRUE(WaitFor([&] { return !session.IsOpen(); }));
  EXPECT_TRUE(session.Link().State().readerEnded);
  EXPECT_EQ(events.lost.load(), 0);
  EXPECT_EQ(peer.Malformed(), 0u);
}

// dsptunectl gives up on a processor that floods without reading or never
// answers, with its failure code and within its time-outs.
TEST(CliHostilePeer, InfoFailsWithinItsTimeouts) {
  const fs::path dir =
      fs::temp_directory_path() / ("dsptunectl-hostile-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  for (Behaviour b : {Behaviour::FloodNeverRead, Behaviour::Silent}) {
    SCOPED_TRACE(b == Behaviour::Silent ? "silent peer" : "flooding peer");
    HostilePeer peer(b);
    ASSERT_NE(peer.Port(), 0);
    const auto t0 = std::chrono::steady_clock::now();
    // Killed after 30 s, so that a hang fails here instead of blocking.
    const testcli::Result r =
        testcli::Run(std::string("timeout -s KILL 30 ") + DSPTUNECTL_PATH, dir,
                     "info --host 127.0.0.1:" + std::to_string(peer.Port()));
    const auto took = std::chrono::steady_clock::now() - t0;
    std::cout << "dsptunectl info ended after " << Seconds(took) << " s\n";
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_LT(took, 15000ms);
    // "stopped answering" or "the connection ... was lost": the link is
    // closed by the send time-out or the silence watchdog as the request ends.
    EXPECT_NE(r.err.find(" (model name)"), std::string::npos) << r.err;
    EXPECT_TRUE(peer.Accepted());
  }
  fs::remove_all(dir);
}

}  // namespace
}  // namespace e2e
