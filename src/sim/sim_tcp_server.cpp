/*
 * Serves the simulated processor over TCP to one client at a time from a background thread that
 * runs a poll loop. Start binds and listens, makes a self-pipe that Wake writes to so that
 * setters, Stop and the push callback can interrupt poll, then starts Run. Each pass accepts or
 * refuses a client, reads one chunk, feeds it to the reassembler and dispatches whole frames by
 * prefix to ProcessorSim, scheduling answers and pushed plug frames in dueAnswers_ by due time.
 * EmitDue moves due answers and heartbeats into outgoing_, where silence, drop and bad-checksum
 * faults apply, and Flush sends what the socket takes. Counters and envelopes have their own mutex
 * for readers on other threads.
 */
#include "sim/sim_tcp_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

#include "core/link/commands.h"
#include "core/link/frames.h"
#include "core/trace.h"

namespace sim {
namespace {

constexpr int kListenBacklog = 4;
constexpr int kMaxPollMs = 100;  // an upper bound only; every change wakes the thread
constexpr std::size_t kReceiveChunk = 4096;

std::string ErrnoText(const char* what) {
  return std::string(what) + ": " + std::strerror(errno);
}

void CloseFd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

// Sends what the socket takes now; the rest of a refusal text does not matter.
void SendNow(int fd, const void* data, std::size_t size) {
  // MSG_NOSIGNAL keeps a peer that already closed from raising SIGPIPE, and MSG_DONTWAIT keeps a
  // full socket from blocking the loop.
  [[maybe_unused]] const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL | MSG_DONTWAIT);
}

}  // namespace

SimTcpServer::SimTcpServer(ProcessorSim& sim, ServerOptions options)
    : sim_(sim),
      bindAddress_(std::move(options.bindAddress)),
      requestedPort_(options.port),
      heartbeatMs_(options.heartbeatMs),
      latencyMs_(options.latencyMs),
      silentAfterMs_(options.silentAfterMs),
      badChecksumEvery_(options.badChecksumEvery),
      dropEvery_(options.dropEvery) {}

SimTcpServer::~SimTcpServer() {
  Stop();
}

bool SimTcpServer::Start(std::string& error) {
  std::lock_guard lifecycle(lifecycleMutex_);
  if (thread_.joinable()) {
    error = "the server is already running";
    return false;
  }
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(requestedPort_);
  if (::inet_pton(AF_INET, bindAddress_.c_str(), &addr.sin_addr) != 1) {
    error = "not an IPv4 address: " + bindAddress_;
    return false;
  }
  const std::string where = bindAddress_ + ":" + std::to_string(requestedPort_);
  listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (listenFd_ < 0) {
    error = ErrnoText("socket");
    return false;
  }
  const int yes = 1;
  ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  if (::bind(listenFd_, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0 ||
      ::listen(listenFd_, kListenBacklog) != 0) {
    error = ErrnoText(("cannot listen on " + where).c_str());
    CloseFd(listenFd_);
    return false;
  }
  sockaddr_in bound{};
  socklen_t len = sizeof bound;
  ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&bound), &len);
  // With a requested port of 0 the system picks one; getsockname reads it back so port_ holds the
  // real port.
  port_ = ntohs(bound.sin_port);

  int fds[2];
  // Non-blocking, so Wake never blocks on a full pipe and Run's drain loop stops once the pipe is
  // empty.
  if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) {
    error = ErrnoText("pipe");
    CloseFd(listenFd_);
    return false;
  }
  wakeRead_ = fds[0];
  wakeWrite_ = fds[1];
  stop_ = false;
  disconnectRequested_ = false;
  running_ = true;
  // The push runs on whatever thread the simulator is on, with its lock held, so it only appends
  // under pushMutex_ and wakes the loop; dueAnswers_ stays the server thread's alone.
  sim_.SetPush([this](const Bytes& body, std::chrono::milliseconds delay) {
    {
      std::lock_guard lock(pushMutex_);
      pushed_.emplace_back(Clock::now() + std::chrono::milliseconds(latencyMs_.load()) + delay, body);
    }
    Wake();
  });
  thread_ = std::thread(&SimTcpServer::Run, this);
  return true;
}

void SimTcpServer::Stop() {
  std::lock_guard lifecycle(lifecycleMutex_);
  if (!thread_.joinable()) return;
  sim_.SetPush(nullptr);
  stop_ = true;
  Wake();
  thread_.join();
  CloseFd(wakeRead_);
  CloseFd(wakeWrite_);
  running_ = false;
}

void SimTcpServer::Wake() {
  if (wakeWrite_ < 0) return;
  const std::uint8_t b = 1;
  [[maybe_unused]] const ssize_t n = ::write(wakeWrite_, &b, 1);  // a full pipe is awake anyway
}

void SimTcpServer::DisconnectClient() {
  std::lock_guard lifecycle(lifecycleMutex_);
  disconnectRequested_ = true;
  Wake();
}

void SimTcpServer::SetHeartbeatMs(int ms) {
  // Zero turns heartbeats off. Wake takes the lifecycle lock so Stop cannot close the pipe while
  // it writes.
  heartbeatMs_ = std::max(ms, 0);
  std::lock_guard lifecycle(lifecycleMutex_);
  Wake();
}
void SimTcpServer::SetLatencyMs(int ms) {
  // No wake is needed: only answers scheduled after this use the new latency.
  latencyMs_ = std::max(ms, 0);
}
void SimTcpServer::SetSilentAfterMs(int ms) {
  // -1 means never silent.
  silentAfterMs_ = std::max(ms, -1);
  std::lock_guard lifecycle(lifecycleMutex_);
  Wake();
}
void SimTcpServer::SetBadChecksumEvery(int n) {
  badChecksumEvery_ = std::max(n, 0);
}
void SimTcpServer::SetDropEvery(int n) {
  dropEvery_ = std::max(n, 0);
}

ServerCounters SimTcpServer::Counters() const {
  std::lock_guard lock(countersMutex_);
  return counters_;
}

template <typename F>
void SimTcpServer::Count(F change) {
  std::lock_guard lock(countersMutex_);
  change(counters_);
}

// True once silentAfterMs has passed since the client connected; e.g. with 500 the client hears
// answers and heartbeats only for its first 500 ms, and with 0 it hears nothing.
bool SimTcpServer::Silent(Clock::time_point now) const {
  const int after = silentAfterMs_.load();
  return after >= 0 && now - connectedAt_ >= std::chrono::milliseconds(after);
}

// Takes the earliest of the first due answer, the next heartbeat and the start of silence, capped
// at kMaxPollMs. E.g. with a 1000 ms heartbeat and the last receive 950 ms ago it returns 50.
// Rounding up keeps poll from waking just before a due time and spinning.
int SimTcpServer::PollTimeoutMs(Clock::time_point now) const {
  if (clientFd_ < 0) return kMaxPollMs;
  auto next = now + std::chrono::milliseconds(kMaxPollMs);
  if (!dueAnswers_.empty()) next = std::min(next, dueAnswers_.begin()->first);
  const int heartbeat = heartbeatMs_.load();
  if (heartbeat > 0 && !Silent(now)) {
    next = std::min(next,
                    std::max(lastReceived_, lastHeartbeat_) + std::chrono::milliseconds(heartbeat));
  }
  const int after = silentAfterMs_.load();
  if (after >= 0 && !Silent(now))
    next = std::min(next, connectedAt_ + std::chrono::milliseconds(after));
  const auto wait = std::chrono::ceil<std::chrono::milliseconds>(next - now).count();
  return static_cast<int>(std::clamp<long long>(wait, 0, kMaxPollMs));
}

void SimTcpServer::Run() {
  while (!stop_.load()) {
    // An abrupt close, so the client sees a reset rather than an orderly end.
    if (disconnectRequested_.exchange(false) && clientFd_ >= 0) CloseClient(true);

    std::array<pollfd, 3> fds{};
    fds[0] = {wakeRead_, POLLIN, 0};
    fds[1] = {listenFd_, POLLIN, 0};
    nfds_t count = 2;
    if (clientFd_ >= 0) {
      // POLLOUT is asked for only while bytes wait; a writable socket would otherwise end every
      // poll at once.
      fds[2] = {clientFd_, static_cast<short>(POLLIN | (outgoing_.empty() ? 0 : POLLOUT)), 0};
      count = 3;
    }
    const int ready = ::poll(fds.data(), count, PollTimeoutMs(Clock::now()));
    if (ready < 0 && errno != EINTR) {
      core::Trace(ErrnoText("dsptuner-sim: poll"));
      break;
    }
    if (fds[0].revents & POLLIN) {
      std::array<std::uint8_t, 64> drain;
      while (::read(wakeRead_, drain.data(), drain.size()) > 0) {
      }
    }
    // Checked again after the wait so Stop is honoured before any more client work.
    if (stop_.load()) break;
    if (fds[1].revents & POLLIN) AcceptClient();
    const auto now = Clock::now();
    // Hang-up and error go through recv too, which then returns 0 or -1 and closes the client.
    if (count == 3 && clientFd_ >= 0 && (fds[2].revents & (POLLIN | POLLHUP | POLLERR))) {
      ReceiveFromClient(now);
    }
    // Runs on every pass, even without a client, so pushed frames that arrive with nobody
    // connected are thrown away.
    TakePushed();
    if (clientFd_ >= 0) EmitDue(Clock::now());
    // A send failure other than a full socket ends the connection.
    if (clientFd_ >= 0 && !outgoing_.empty() && !Flush()) CloseClient(false);
  }
  if (clientFd_ >= 0) CloseClient(false);
  CloseFd(listenFd_);
}

void SimTcpServer::AcceptClient() {
  const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
  if (fd < 0) return;  // the peer gave up already, or a transient error
  if (clientFd_ >= 0) {
    Count([](ServerCounters& c) { ++c.clientsRefused; });  // counted before the client can see it
    SendNow(fd, core::link::kBusyText.data(), core::link::kBusyText.size());  // then closed
    ::shutdown(fd, SHUT_WR);
    // Whatever it already sent is read away so that closing sends no reset
    // ahead of the text.
    std::array<std::uint8_t, 256> drain;
    while (::recv(fd, drain.data(), drain.size(), MSG_DONTWAIT) > 0) {
    }
    ::close(fd);
    return;
  }
  const int yes = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
  clientFd_ = fd;
  reassembler_.Reset();
  dueAnswers_.clear();
  outgoing_.clear();
  // The fault counting restarts with each client, so drop and bad-checksum patterns count from its
  // first answer.
  answerIndex_ = 0;
  connectedAt_ = lastReceived_ = lastHeartbeat_ = Clock::now();
  Count([](ServerCounters& c) { ++c.clientsServed; });
  hasClient_ = true;
}

void SimTcpServer::ReceiveFromClient(Clock::time_point now) {
  // One read per wake-up: poll is level-triggered, and a client that never
  // pauses must not keep the thread from Stop().
  std::array<std::uint8_t, kReceiveChunk> chunk;
  const ssize_t n = ::recv(clientFd_, chunk.data(), chunk.size(), 0);
  if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return;
  // Zero means the peer closed; any other error also ends the connection.
  if (n <= 0) {
    CloseClient(false);
    return;
  }
  lastReceived_ = now;
  for (const ReceivedFrame& frame :
       reassembler_.Feed(std::span(chunk.data(), static_cast<std::size_t>(n)))) {
    Dispatch(frame, now);
  }
  const ReassemblyCounters r = reassembler_.Counters();
  // The values are copied rather than added, so these fields mirror the reassembler's own
  // counters.
  Count([&](ServerCounters& c) {
    c.framesReceived = r.frames;
    c.heartbeatsReceived = r.heartbeats;
    c.badChecksumsReceived = r.badChecksums;
    c.strayBytesReceived = r.strayBytes;
  });
}

std::vector<ReceivedFrame> SimTcpServer::Envelopes() const {
  std::lock_guard lock(countersMutex_);
  return envelopes_;
}

void SimTcpServer::Dispatch(const ReceivedFrame& frame, Clock::time_point now) {
  {
    std::lock_guard lock(countersMutex_);
    envelopes_.push_back(frame);
  }
  std::optional<SimAnswer> answer;
  if (frame.prefix == core::link::kTcpPrefix) {
    answer = sim_.Handle(frame.body);
  } else if (frame.prefix == core::link::kTcpPlugPrefix) {
    // Plug frames get their answers back with the ordinary prefix, since AppendAnswer always uses
    // kTcpPrefix.
    answer = sim_.HandlePlugFrame(frame.body);
  } else {
    core::Trace("dsptuner-sim: envelope with unknown prefix dropped");
    return;
  }
  if (!answer) return;
  const auto due = now + std::chrono::milliseconds(latencyMs_.load()) + answer->delay;
  // Keyed by due time, so EmitDue takes answers earliest first whatever order they were dispatched
  // in.
  dueAnswers_.emplace(due, std::move(answer->body));
}

void SimTcpServer::TakePushed() {
  std::vector<std::pair<Clock::time_point, Bytes>> pushed;
  {
    std::lock_guard lock(pushMutex_);
    pushed.swap(pushed_);
  }
  if (clientFd_ < 0) return;  // nobody to tell
  for (auto& [due, body] : pushed) dueAnswers_.emplace(due, std::move(body));
}

void SimTcpServer::EmitDue(Clock::time_point now) {
  const bool silent = Silent(now);
  while (!dueAnswers_.empty() && dueAnswers_.begin()->first <= now) {
    const Bytes answer = std::move(dueAnswers_.begin()->second);
    dueAnswers_.erase(dueAnswers_.begin());
    // Silenced answers are thrown away, not held back for later.
    if (silent) {
      Count([](ServerCounters& c) { ++c.answersSilenced; });
    } else {
      AppendAnswer(answer);
    }
  }
  const int heartbeat = heartbeatMs_.load();
  // A heartbeat goes out after heartbeatMs with neither a receive nor a heartbeat; e.g. at 1000
  // with a client quiet since t=0, one at t=1000 and the next at t=2000.
  if (!silent && heartbeat > 0 &&
      now - std::max(lastReceived_, lastHeartbeat_) >= std::chrono::milliseconds(heartbeat)) {
    outgoing_.insert(outgoing_.end(), core::link::kHeartbeatText.begin(),
                     core::link::kHeartbeatText.end());
    lastHeartbeat_ = now;
    Count([](ServerCounters& c) { ++c.heartbeatsSent; });
  }
}

void SimTcpServer::AppendAnswer(const Bytes& answer) {
  ++answerIndex_;
  // answerIndex_ counts every answer reaching here, dropped ones included. E.g. with dropEvery 4
  // and badChecksumEvery 2, answers 2 and 6 are corrupted and 4 is dropped, since dropping is
  // tested first.
  const auto every = [this](const std::atomic<int>& n) {
    const int v = n.load();
    return v > 0 && answerIndex_ % static_cast<std::size_t>(v) == 0;
  };
  if (every(dropEvery_)) {
    Count([](ServerCounters& c) { ++c.answersDropped; });
    return;
  }
  Bytes body = {core::link::kTcpPrefix};
  body.insert(body.end(), answer.begin(), answer.end());
  core::link::TcpEnvelope envelope = core::link::MakeTcpEnvelope(body);
  const bool corrupt = every(badChecksumEvery_);
  // Every bit of the envelope's last byte is inverted; this is what badChecksumsSent counts.
  if (corrupt) envelope.bytes[envelope.size - 1] ^= 0xFF;
  const auto bytes = envelope.Bytes();
  outgoing_.insert(outgoing_.end(), bytes.begin(), bytes.end());
  Count([corrupt](ServerCounters& c) {
    ++c.answersSent;
    if (corrupt) ++c.badChecksumsSent;
  });
}

bool SimTcpServer::Flush() {
  while (!outgoing_.empty()) {
    const ssize_t n = ::send(clientFd_, outgoing_.data(), outgoing_.size(), MSG_NOSIGNAL);
    // A partial send erases what went out and loops; a full socket keeps the rest for the next
    // POLLOUT, any other error returns false.
    if (n < 0) return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
    outgoing_.erase(outgoing_.begin(), outgoing_.begin() + n);
  }
  return true;
}

void SimTcpServer::CloseClient(bool abrupt) {
  if (abrupt) {
    // Linger on with zero time makes close send a reset instead of a normal end.
    const linger reset{1, 0};
    ::setsockopt(clientFd_, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
  }
  CloseFd(clientFd_);
  // Answers still scheduled or unsent are lost with the client, so a later client never gets them.
  dueAnswers_.clear();
  outgoing_.clear();
  reassembler_.Reset();
  hasClient_ = false;
}

}  // namespace sim
