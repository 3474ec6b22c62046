#pragma once

// A processor that misbehaves on purpose, for the tests of the TCP link and
// of everything above it: a listener on an ephemeral loopback port that
// accepts one client and then runs one chosen behaviour on a thread of its
// own. Every loop is bounded: the thread ends by itself when the client goes
// away, after `lifetime`, or when the peer is destroyed.
//
// The bytes it understands and writes are built here by hand (envelope 0x55,
// length, body, checksum; the raw heartbeat "$HB$"), not with the code under
// test.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace testpeer {

using Bytes = std::vector<std::uint8_t>;
using Clock = std::chrono::steady_clock;

inline const Bytes kHeartbeat = {'$', 'H', 'B', '$'};

// One envelope around `body`: 0x55, body length + 1, the body, then 0xFF
// XOR the length byte and every body byte.
inline Bytes Envelope(const Bytes& body) {
  Bytes e = {0x55, static_cast<std::uint8_t>(body.size() + 1)};
  e.insert(e.end(), body.begin(), body.end());
  std::uint8_t x = 0xFF ^ e[1];
  for (std::uint8_t b : body) x ^= b;
  e.push_back(x);
  return e;
}

// The processor's answer to `command`: an envelope around 0x81, the
// command and its payload.
inline Bytes Answer(std::uint8_t command, const Bytes& payload = {}) {
  Bytes body = {0x81, command};
  body.insert(body.end(), payload.begin(), payload.end());
  return Envelope(body);
}

enum class Behaviour {
  FloodNeverRead,  // heartbeats as fast as the socket takes them; reads nothing
  FloodAndAnswer,  // heartbeats in bursts; reads everything, answers through `reply`
  Silent,          // reads everything, writes nothing
  Answer,          // reads everything, answers each envelope through `reply`
  CloseAbruptly,   // resets the connection as soon as it is accepted
};

// What the peer writes back for one envelope: any bytes at all (envelopes,
// raw texts, garbage; none drops the request), then, with `hangUp`, a reset.
struct Reply {
  Bytes bytes;
  bool hangUp = false;
};
// Gets each body received (prefix, command, payload; without the envelope's
// length and checksum). Runs on the peer's thread, one call at a time, so a
// reply function may keep state (to hold one answer back and reorder, say).
using ReplyFn = std::function<Reply(const Bytes& body)>;

struct PeerOptions {
  Behaviour behaviour = Behaviour::Answer;
  ReplyFn reply;                               // unset: nothing is answered
  int burstHeartbeats = 64;                    // FloodAndAnswer: heartbeats per burst
  std::chrono::milliseconds burstInterval{2};  // FloodAndAnswer: between bursts
  std::chrono::milliseconds lifetime{30000};   // the thread ends by then at the latest
};

class HostilePeer {
 public:
  explicit HostilePeer(PeerOptions options) : options_(std::move(options)) {
    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listenFd_ < 0) return;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        ::listen(listenFd_, 1) != 0 ||
        ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
      ::close(listenFd_);
      listenFd_ = -1;
      return;
    }
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this] { Run(); });
  }
  explicit HostilePeer(Behaviour behaviour, ReplyFn reply = {})
      : HostilePeer(PeerOptions{behaviour, std::move(reply)}) {}

  ~HostilePeer() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    CloseClient(false);
    if (listenFd_ >= 0) ::close(listenFd_);
  }
  HostilePeer(const HostilePeer&) = delete;
  HostilePeer& operator=(const HostilePeer&) = delete;

  // 0 when no listener could be made.
  std::uint16_t Port() const { return port_; }

  bool Accepted() const { return accepted_.load(); }
  // The client closed or reset the connection (or the peer hung up).
  bool ClientGone() const { return clientGone_.load(); }
  // Whole heartbeats written to the client.
  std::size_t HeartbeatsSent() const { return heartbeatsSent_.load(); }
  // Heartbeats the client sent (its echoes).
  std::size_t HeartbeatsReceived() const { return heartbeatsReceived_.load(); }
  // Bytes from the client that were neither a heartbeat nor a well-formed
  // envelope: a byte stream the client broke.
  std::size_t Malformed() const { return malformed_.load(); }
  // The envelopes' bodies, in order.
  std::vector<Bytes> Bodies() const {
    std::lock_guard lock(mutex_);
    return bodies_;
  }

 private:
  static constexpr int kPollMs = 10;

  bool Expired() const { return stop_.load() || Clock::now() >= deadline_; }

  void Run() {
    deadline_ = Clock::now() + options_.lifetime;
    if (!AcceptOne()) return;
    switch (options_.behaviour) {
      case Behaviour::FloodNeverRead:
        FloodNeverRead();
        break;
      case Behaviour::FloodAndAnswer:
        Converse(true, true);
        break;
      case Behaviour::Silent:
        Converse(false, false);
        break;
      case Behaviour::Answer:
        Converse(false, true);
        break;
      case Behaviour::CloseAbruptly:
        CloseClient(true);
        break;
    }
  }

  bool AcceptOne() {
    while (!Expired()) {
      pollfd p{listenFd_, POLLIN, 0};
      if (::poll(&p, 1, kPollMs) <= 0) continue;
      const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
      if (fd < 0) continue;
      fd_ = fd;
      accepted_ = true;
      return true;
    }
    return false;
  }

  // With `reset` the close sends a reset instead of an orderly end.
  void CloseClient(bool reset) {
    if (fd_ < 0) return;
    if (reset) {
      const linger l{1, 0};
      ::setsockopt(fd_, SOL_SOCKET, SO_LINGER, &l, sizeof l);
      clientGone_ = true;
    }
    ::close(fd_);
    fd_ = -1;
  }

  // The client hung up or reset, seen from poll.
  static bool Hangup(short revents) { return (revents & (POLLERR | POLLHUP | POLLRDHUP)) != 0; }

  void FloodNeverRead() {
    Bytes burst;
    for (int i = 0; i < 1024; ++i) burst.insert(burst.end(), kHeartbeat.begin(), kHeartbeat.end());
    std::size_t total = 0;  // bytes sent; the next starts at total % 4 of a heartbeat
    while (!Expired()) {
      pollfd p{fd_, POLLOUT | POLLRDHUP, 0};
      if (::poll(&p, 1, kPollMs) <= 0) continue;
      if (Hangup(p.revents)) break;
      const std::size_t phase = total % kHeartbeat.size();
      const ssize_t n =
          ::send(fd_, burst.data() + phase, burst.size() - phase, MSG_NOSIGNAL | MSG_DONTWAIT);
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) continue;
      if (n <= 0) break;
      total += static_cast<std::size_t>(n);
      heartbeatsSent_ = total / kHeartbeat.size();
    }
    if (!Expired()) clientGone_ = true;
  }

  void Converse(bool flood, bool answer) {
    Bytes in;                          // received, not yet parsed
    Bytes out;                         // to be written, in order
    std::size_t queuedHeartbeats = 0;  // heartbeats put into `out` so far
    std::size_t written = 0;           // bytes written so far
    // Where each burst ends in the whole outgoing stream, and the
    // heartbeats queued up to there.
    std::vector<std::pair<std::size_t, std::size_t>> burstEnds;
    bool hangUp = false;
    auto nextBurst = Clock::now();
    std::uint8_t chunk[4096];
    while (!Expired()) {
      if (flood && Clock::now() >= nextBurst && out.size() < 64 * 1024) {
        for (int i = 0; i < options_.burstHeartbeats; ++i) {
          out.insert(out.end(), kHeartbeat.begin(), kHeartbeat.end());
        }
        queuedHeartbeats += static_cast<std::size_t>(options_.burstHeartbeats);
        burstEnds.emplace_back(written + out.size(), queuedHeartbeats);
        nextBurst = Clock::now() + options_.burstInterval;
      }
      pollfd p{fd_, static_cast<short>(POLLIN | POLLRDHUP | (out.empty() ? 0 : POLLOUT)), 0};
      if (::poll(&p, 1, flood ? 1 : kPollMs) < 0) continue;
      if (p.revents & (POLLIN | POLLRDHUP | POLLHUP | POLLERR)) {
        const ssize_t n = ::recv(fd_, chunk, sizeof chunk, MSG_DONTWAIT);
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
          clientGone_ = true;
          return;
        }
        if (n > 0) {
          in.insert(in.end(), chunk, chunk + n);
          for (const Bytes& body : Parse(in)) {
            if (!answer || !options_.reply) continue;
            Reply r = options_.reply(body);
            out.insert(out.end(), r.bytes.begin(), r.bytes.end());
            hangUp = hangUp || r.hangUp;
          }
        }
      }
      if (!out.empty() && (p.revents & POLLOUT)) {
        const ssize_t n = ::send(fd_, out.data(), out.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
          written += static_cast<std::size_t>(n);
          out.erase(out.begin(), out.begin() + n);
          while (!burstEnds.empty() && burstEnds.front().first <= written) {
            heartbeatsSent_ = burstEnds.front().second;
            burstEnds.erase(burstEnds.begin());
          }
        } else if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
          clientGone_ = true;
          return;
        }
      }
      if (hangUp && out.empty()) {
        CloseClient(true);
        return;
      }
    }
  }

  // Takes the heartbeats and whole envelopes off the front of `in`; returns
  // the bodies of the envelopes. A byte that starts neither, or an envelope
  // whose checksum is wrong, counts as malformed and is skipped.
  std::vector<Bytes> Parse(Bytes& in) {
    std::vector<Bytes> found;
    std::size_t i = 0;
    while (i < in.size()) {
      const std::size_t left = in.size() - i;
      if (in[i] == '$') {
        const std::size_t n = std::min(left, kHeartbeat.size());
        if (!std::equal(in.begin() + i, in.begin() + i + n, kHeartbeat.begin())) {
          ++malformed_;
          ++i;
          continue;
        }
        if (n < kHeartbeat.size()) break;  // the rest is on its way
        ++heartbeatsReceived_;
        i += n;
        continue;
      }
      if (in[i] == 0x55) {
        if (left < 2) break;
        const std::size_t length = in[i + 1];
        if (left < length + 2) break;
        std::uint8_t x = 0xFF;
        for (std::size_t k = 1; k <= length; ++k) x ^= in[i + k];
        if (length == 0 || x != in[i + length + 1]) {
          ++malformed_;
          ++i;
          continue;
        }
        Bytes body(in.begin() + i + 2, in.begin() + i + length + 1);
        {
          std::lock_guard lock(mutex_);
          bodies_.push_back(body);
        }
        found.push_back(std::move(body));
        i += length + 2;
        continue;
      }
      ++malformed_;
      ++i;
    }
    in.erase(in.begin(), in.begin() + i);
    return found;
  }

  PeerOptions options_;
  int listenFd_ = -1;
  std::uint16_t port_ = 0;
  int fd_ = -1;  // the client: the peer thread's, then the destructor's
  Clock::time_point deadline_{};
  std::atomic<bool> stop_{false};
  std::atomic<bool> accepted_{false};
  std::atomic<bool> clientGone_{false};
  std::atomic<std::size_t> heartbeatsSent_{0};
  std::atomic<std::size_t> heartbeatsReceived_{0};
  std::atomic<std::size_t> malformed_{0};
  mutable std::mutex mutex_;  // bodies_
  std::vector<Bytes> bodies_;
  std::thread thread_;
};

}  // namespace testpeer
