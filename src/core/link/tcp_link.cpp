#include "core/link/tcp_link.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "core/link/commands.h"
#include "core/trace.h"

namespace core::link {
namespace {

std::int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Keeps 0 and 1 free for the two result codes of their own.
int ConnectError(int err) { return err == 0 || err == 1 ? EACCES : err; }

bool ResolveIpv4(const std::string& address, std::uint16_t port, sockaddr_in& out) {
  std::memset(&out, 0, sizeof out);
  out.sin_family = AF_INET;
  out.sin_port = htons(port);
  if (inet_pton(AF_INET, address.c_str(), &out.sin_addr) == 1) return true;
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(address.c_str(), nullptr, &hints, &found) != 0 || found == nullptr) return false;
  out.sin_addr = reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr;
  freeaddrinfo(found);
  return true;
}

enum class SendResult { Sent, Failed, TimedOut };

// Sends all of `bytes` on `fd` by `deadline`. The socket never blocks the
// caller: while it is full, poll waits for room, at most until the
// deadline; a shutdown of the socket ends the wait at once.
SendResult SendAll(int fd, std::span<const std::uint8_t> bytes,
                   std::chrono::steady_clock::time_point deadline) {
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    const ssize_t n =
        ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) {
      sent += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      const auto left =
          std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now())
              .count();
      if (left <= 0) return SendResult::TimedOut;
      pollfd p{fd, POLLOUT, 0};
      if (::poll(&p, 1, static_cast<int>(left)) < 0 && errno != EINTR) return SendResult::Failed;
      continue;
    }
    return SendResult::Failed;
  }
  return SendResult::Sent;
}

// The most heartbeats echoed at once: what one received chunk can hold.
constexpr std::size_t kMaxEcho = Reassembler::kCapacity / kHeartbeatText.size() + 1;

}  // namespace

// Heartbeats in a row are echoed with one send, before whatever follows
// them in the stream is handled.
class TcpLink::RxSink final : public Reassembler::Sink {
 public:
  explicit RxSink(TcpLink& tcp) : tcp_(tcp) {}
  void Heartbeat() override {
    ++heartbeats_;
    tcp_.TouchReceiveTime();
  }
  void HostBusy() override {
    Flush();
    tcp_.link_.Events().HostBusy();
  }
  // The dispatcher releases the write thread (Link::ReplyReceived).
  void Frame(std::span<const std::uint8_t> frame, std::size_t length) override {
    Flush();
    tcp_.dispatcher_.DispatchFrame(frame, length);
  }
  // A run waiting for an answer asks again at once: this may have been it.
  void ChecksumError() override { tcp_.link_.Answers().Damaged(); }

  void Flush() {
    if (heartbeats_ == 0) return;
    tcp_.EchoHeartbeats(heartbeats_);
    heartbeats_ = 0;
  }

 private:
  TcpLink& tcp_;
  int heartbeats_ = 0;
};

TcpLink::TcpLink(Link& link, Dispatcher& dispatcher, DeviceRecords& records)
    : link_(link), dispatcher_(dispatcher), records_(records) {}

TcpLink::~TcpLink() {
  TcpClose(false);
  JoinOtherThreads();
}

void TcpLink::TouchReceiveTime() { lastReceiveMs_ = NowMs(); }

int TcpLink::TcpConnect(const std::string& address, std::uint16_t port,
                        std::chrono::milliseconds timeout) {
  TcpClose(false);
  JoinOtherThreads();
  link_.State().queue.Clear();
  missCounter_ = 0;
  stalled_ = false;
  echoBlockedSinceMs_ = 0;
  link_.InitLinkEvents();

  sockaddr_in addr{};
  if (!ResolveIpv4(address, port, addr)) {
    Trace("TcpConnect: cannot resolve " + address);
    return EADDRNOTAVAIL;
  }
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) {
    Trace("Socket() error:" + std::to_string(errno));
    return kTcpSocketFailed;
  }
  int err = 0;
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
    err = errno;
    if (err == EINPROGRESS) {
      pollfd p{fd, POLLOUT, 0};
      const int ready = ::poll(&p, 1, static_cast<int>(timeout.count()));
      if (ready == 0) {
        err = ETIMEDOUT;
      } else if (ready < 0) {
        err = errno;
      } else {
        socklen_t len = sizeof err;
        if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0) err = errno;
      }
    }
  }
  if (err != 0) {
    ::close(fd);
    return ConnectError(err);
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  const int one = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);

  {
    std::lock_guard writeLock(writeMutex_);
    std::lock_guard fdLock(fdMutex_);
    fd_ = fd;
    echoTailSize_ = 0;
    streamBroken_ = false;
  }
  reassembler_.Clear();
  TouchReceiveTime();
  link_.State().readerEnded = false;
  running_ = true;
  link_.State().open = true;
  link_.StartWriter(LinkType::Tcp);
  std::lock_guard lock(threadsMutex_);
  threads_.emplace_back([this] { RecvThreadProc(); });
  threads_.emplace_back([this] { NetTimeoutThreadProc(); });
  return kTcpConnected;
}

void TcpLink::TcpClose(bool sendNotice) {
  if (sendNotice && running_.load()) {
    // Sent straight away rather than queued, so that it is on the wire
    // before the socket closes; the write thread ends first, so that
    // nothing follows it. A peer that does not take it is closed anyway.
    link_.StopWriter();
    const std::uint8_t notice[] = {kTcpPrefix, cmd::kDisconnect};
    SendRaw(MakeTcpEnvelope(notice).Bytes(), kNoticeTimeout, false);
  }
  Stop();
  JoinOtherThreads();
}

// Marks the link closed once, whoever gets here first, and wakes every
// thread: the shutdown ends a receive and any send waiting for room. The
// receive thread closes the socket on its way out.
bool TcpLink::Stop() {
  if (!running_.exchange(false)) return false;
  link_.State().open = false;
  records_.ClearStatus();
  {
    std::lock_guard lock(fdMutex_);
    if (fd_ >= 0) ::shutdown(fd_, SHUT_RDWR);
  }
  link_.StopWriter();
  link_.State().queue.Clear();
  missCounter_ = 0;
  { std::lock_guard lock(watchdogMutex_); }
  watchdogCv_.notify_all();
  return true;
}

void TcpLink::LoseLink(const char* why) {
  if (!Stop()) return;  // closed meanwhile by someone else
  Trace(why);
  link_.Events().LinkLost();
}

void TcpLink::JoinOtherThreads() {
  std::vector<std::thread> joinable;
  {
    std::lock_guard lock(threadsMutex_);
    const auto self = std::this_thread::get_id();
    for (auto it = threads_.begin(); it != threads_.end();) {
      if (it->get_id() == self) {
        ++it;
      } else {
        joinable.push_back(std::move(*it));
        it = threads_.erase(it);
      }
    }
  }
  for (std::thread& t : joinable) t.join();
}

void TcpLink::CloseSocket() {
  // Every send has returned by the time the write lock is free: the
  // shutdown before this ended their waits.
  std::lock_guard writeLock(writeMutex_);
  std::lock_guard fdLock(fdMutex_);
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  echoTailSize_ = 0;
}

int TcpLink::SendRaw(std::span<const std::uint8_t> bytes, std::chrono::milliseconds timeout,
                     bool reportStall) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  SendResult r;
  {
    std::lock_guard lock(writeMutex_);
    if (fd_ < 0 || streamBroken_ || !running_.load()) return 0;
    // An echo the socket took only in part is finished first, so that the
    // peer sees whole heartbeats and whole envelopes.
    r = SendAll(fd_, {echoTail_.data(), echoTailSize_}, deadline);
    if (r == SendResult::Sent) {
      echoTailSize_ = 0;
      r = SendAll(fd_, bytes, deadline);
    }
    if (r != SendResult::Sent) streamBroken_ = true;
  }
  if (r == SendResult::TimedOut) {
    Trace("TcpLink: send timed out, the peer does not read");
    if (reportStall) ReportStall();
  }
  return r == SendResult::Sent ? static_cast<int>(bytes.size()) : 0;
}

int TcpLink::Write(std::span<const std::uint8_t> body) {
  const TcpEnvelope envelope = MakeTcpEnvelope(body);
  return SendRaw(envelope.Bytes(), kSendTimeout, true);
}

void TcpLink::EchoHeartbeats(int count) {
  // Never waits: a send under way (itself bounded) has the socket now.
  std::unique_lock lock(writeMutex_, std::try_to_lock);
  if (!lock.owns_lock() || fd_ < 0 || streamBroken_) return;
  pollfd p{fd_, POLLOUT, 0};
  if (::poll(&p, 1, 0) != 1 || (p.revents & POLLOUT) == 0) {
    // No room: these echoes are skipped. A socket that stays full for as
    // long as a send may wait belongs to a peer that stopped reading.
    const std::int64_t now = NowMs();
    if (echoBlockedSinceMs_ == 0) {
      echoBlockedSinceMs_ = now;
    } else if (now - echoBlockedSinceMs_ > kSendTimeout.count()) {
      lock.unlock();
      Trace("TcpLink: heartbeat echo blocked, the peer does not read");
      ReportStall();
    }
    return;
  }
  echoBlockedSinceMs_ = 0;
  const std::size_t hb = kHeartbeatText.size();
  std::array<std::uint8_t, 4 + kMaxEcho * 4> bytes;
  const std::size_t tail = echoTailSize_;
  std::copy_n(echoTail_.begin(), tail, bytes.begin());
  const std::size_t echoes = std::min<std::size_t>(static_cast<std::size_t>(count), kMaxEcho);
  for (std::size_t i = 0; i < echoes; ++i) {
    std::copy(kHeartbeatText.begin(), kHeartbeatText.end(), bytes.begin() + tail + i * hb);
  }
  ssize_t n;
  do {
    n = ::send(fd_, bytes.data(), tail + echoes * hb, MSG_NOSIGNAL | MSG_DONTWAIT);
  } while (n < 0 && errno == EINTR);
  if (n <= 0) return;  // full after all (skipped), or an error the receive side sees
  // Whatever did not fit is dropped, except the rest of a heartbeat cut
  // in the middle: the next send starts with it.
  const auto sent = static_cast<std::size_t>(n);
  if (sent < tail) {
    std::copy(echoTail_.begin() + sent, echoTail_.begin() + tail, echoTail_.begin());
    echoTailSize_ = tail - sent;
    return;
  }
  const std::size_t cut = (sent - tail) % hb;
  echoTailSize_ = cut == 0 ? 0 : hb - cut;
  std::copy(kHeartbeatText.begin() + cut, kHeartbeatText.end(), echoTail_.begin());
}

void TcpLink::ReportStall() {
  {
    std::lock_guard lock(watchdogMutex_);
    stalled_ = true;
  }
  watchdogCv_.notify_all();
}

void TcpLink::RecvThreadProc() {
  link_.State().readerEnded = false;
  Trace("start thread: ReadUsbThreadProc \n");
  link_.State().readerEndedEvent.Reset();
  RxSink sink(*this);
  while (running_.load()) {
    if (!NetRecv(sink)) {
      // The status poll looks at readerEnded as well: none goes to a
      // dead link.
      link_.State().readerEnded = true;
      break;
    }
  }
  // No answer comes any more: a synchronous sender waiting for one goes
  // on (and finds the link closed) instead of waiting out its timeout.
  link_.ReplyReceived();
  link_.State().readerEndedEvent.Set();
  Stop();
  CloseSocket();
  Trace("End thread: RecvThreadProc \n");
}

bool TcpLink::NetRecv(RxSink& sink) {
  int fd;
  {
    std::lock_guard lock(fdMutex_);
    fd = fd_;
  }
  std::uint8_t chunk[Reassembler::kCapacity];
  ssize_t n;
  do {
    n = ::recv(fd, chunk, sizeof chunk, 0);
  } while (n < 0 && errno == EINTR);
  if (n <= 0) {
    Trace("NetRecv Error \n");
    return false;
  }
  TouchReceiveTime();
  const Reassembler::Result r =
      reassembler_.Feed(std::span<const std::uint8_t>(chunk, static_cast<std::size_t>(n)), sink);
  sink.Flush();
  if (r.moreAfterFrame) missCounter_ = 0;
  return true;
}

// The one place that finds the link lost: after a silence, or when a send
// (or the heartbeat echo) found that the peer no longer reads.
void TcpLink::NetTimeoutThreadProc() {
  while (running_.load()) {
    {
      std::unique_lock lock(watchdogMutex_);
      watchdogCv_.wait_for(lock, std::chrono::milliseconds(100),
                           [&] { return !running_.load() || stalled_.load(); });
    }
    if (!running_.load()) break;
    if (stalled_.load()) {
      LoseLink("NetTimeoutThreadProc: the peer stopped reading \n");
      break;
    }
    if (NowMs() - lastReceiveMs_.load() > kSilenceLimit.count() && ++missCounter_ > kMaxMisses) {
      LoseLink("NetTimeoutThreadProc: silence \n");
      break;
    }
  }
  Trace("End thread: NetTimeoutThreadProc \n");
}

}  // namespace core::link
