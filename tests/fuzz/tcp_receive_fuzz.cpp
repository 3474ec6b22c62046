// The TCP link's receive path with its heartbeat echo. A peer on a loopback
// connection (a listener of our own on an ephemeral port) writes the stream
// the input describes, in chunks the input cuts, closes its sending side
// and reads whatever the link wrote back until the link closes as well.
//
// The input is a list of tokens; the low three bits of a byte pick one:
//   0      a heartbeat "$HB$"
//   1      the busy text "ISCONNECTED"
//   2 n .. an envelope around the next n bytes, with the right checksum
//   3 n .. the same with a wrong checksum
//   4 n m  an envelope around the next n bytes, cut after its first m bytes
//   5 n .. the next n bytes as they are
//   6      the chunk ends here: the peer sends it and pauses a moment
//   7 n .. an answer: an envelope around 0x81 and the next n bytes
//
// Every wait is bounded; a hang is a crash. The link must end by itself
// once the peer has closed, and write back nothing but whole heartbeats
// and whole envelopes with right checksums, no more heartbeats than the
// stream carried. A stream of at most one receive buffer (260 bytes) is
// never cut by a buffer restart, so the link must then do exactly what the
// whole stream, reassembled and dispatched at once, does to another
// session: the same bytes written back, in the same order (an echo for
// every heartbeat), the same records and the same events.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "core/link/reassembler.h"
#include "core/link/recording_transport.h"
#include "core/session.h"
#include "no_hid_backend.h"

namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;
using Clock = std::chrono::steady_clock;

constexpr std::string_view kHeartbeat = "$HB$";
constexpr std::string_view kBusy = "ISCONNECTED";
// The longest any one wait here may take before it counts as a hang.
constexpr auto kBound = 5s;

using fuzzcheck::NoHid;

// What a session reported, in order.
class EventLog final : public core::link::LinkEvents {
 public:
  void RemoteKeyLearnt(std::uint8_t code) override { Add({'K', code}); }
  void LinkLost() override { Add({'L'}); }
  void HostBusy() override { Add({'B'}); }
  void DeviceError(std::uint8_t code, std::uint8_t c1, std::uint8_t c2) override {
    Add({'E', code, c1, c2});
  }
  void PlugProgress(const core::plugs::PlugEvent& e) override {
    Add({'P', static_cast<std::uint8_t>(e.kind), e.node, e.value, e.status, e.callbackId,
         static_cast<std::uint8_t>(e.ended), static_cast<std::uint8_t>(e.synchronised)});
  }
  std::vector<Bytes> Entries() const {
    std::lock_guard lock(mutex_);
    return entries_;
  }

 private:
  void Add(Bytes entry) {
    std::lock_guard lock(mutex_);
    entries_.push_back(std::move(entry));
  }
  mutable std::mutex mutex_;
  std::vector<Bytes> entries_;
};

std::unique_ptr<core::Session> MakeSession(EventLog& events) {
  auto s = std::make_unique<core::Session>(std::make_unique<NoHid>());
  // A mode change would start a read-all of its own; its requests are not
  // what this target looks at.
  s->Dispatcher().SetReadAllStarter(nullptr);
  s->Plugs().SetAckPause(0ms);
  s->Link().SetReplyTimeout(5ms);
  s->SetEvents(&events);
  return s;
}

bool SameRecords(core::Session& a, core::Session& b) {
  const core::link::DeviceRecords& x = a.Records();
  const core::link::DeviceRecords& y = b.Records();
  return a.Params().Image() == b.Params().Image() && a.Params().Store() == b.Params().Store() &&
         x.Identity() == y.Identity() && x.Status() == y.Status() && x.Board() == y.Board() &&
         x.DeviceSettings() == y.DeviceSettings() && x.RemoteKeys() == y.RemoteKeys() &&
         x.CurrentMode() == y.CurrentMode() && x.SettingsChanged() == y.SettingsChanged() &&
         a.PlugStore().Memory() == b.PlugStore().Memory();
}

void Append(Bytes& out, std::string_view text) {
  out.insert(out.end(), text.begin(), text.end());
}

// 0x55, body length + 1, body, then 0xFF XOR the length byte and the body.
Bytes Envelope(std::span<const std::uint8_t> body, bool goodChecksum) {
  Bytes e = {0x55, static_cast<std::uint8_t>(body.size() + 1)};
  e.insert(e.end(), body.begin(), body.end());
  std::uint8_t x = 0xFF ^ e[1];
  for (std::uint8_t b : body) x ^= b;
  e.push_back(goodChecksum ? x : static_cast<std::uint8_t>(x ^ 0x5A));
  return e;
}

// The stream of the input, cut into the chunks the peer sends one by one.
std::vector<Bytes> Chunks(const std::uint8_t* data, std::size_t size) {
  std::vector<Bytes> chunks(1);
  std::size_t at = 0;
  auto next = [&]() -> std::uint8_t { return at < size ? data[at++] : 0; };
  auto take = [&](std::size_t n) {
    n = std::min(n, size - at);
    std::span<const std::uint8_t> s(data + at, n);
    at += n;
    return s;
  };
  while (at < size) {
    Bytes& c = chunks.back();
    const std::uint8_t token = next() & 7;
    switch (token) {
      case 0:
        Append(c, kHeartbeat);
        break;
      case 1:
        Append(c, kBusy);
        break;
      case 2:
      case 3: {
        const Bytes e = Envelope(take(next()), token == 2);
        c.insert(c.end(), e.begin(), e.end());
        break;
      }
      case 4: {
        const std::size_t n = next();
        const std::size_t m = next();
        const Bytes e = Envelope(take(n), true);
        c.insert(c.end(), e.begin(), e.begin() + std::min(m, e.size()));
        break;
      }
      case 5: {
        const auto s = take(next());
        c.insert(c.end(), s.begin(), s.end());
        break;
      }
      case 6:
        if (!c.empty() && chunks.size() < 16) chunks.emplace_back();
        break;
      case 7: {
        Bytes body = {0x81};
        const auto s = take(next());
        body.insert(body.end(), s.begin(), s.end());
        const Bytes e = Envelope(body, true);
        c.insert(c.end(), e.begin(), e.end());
        break;
      }
    }
  }
  return chunks;
}

// Heartbeats anywhere in the stream, overlapping ones too: the most the
// link can have seen.
std::size_t HeartbeatsIn(const Bytes& stream) {
  std::size_t n = 0;
  for (std::size_t i = 0; i + kHeartbeat.size() <= stream.size(); ++i) {
    if (std::equal(kHeartbeat.begin(), kHeartbeat.end(), stream.begin() + i)) ++n;
  }
  return n;
}

// Whole heartbeats and whole envelopes with right checksums, nothing else:
// the number of heartbeats, or -1.
long WellFormed(const Bytes& out) {
  long heartbeats = 0;
  for (std::size_t i = 0; i < out.size();) {
    if (out.size() - i >= kHeartbeat.size() &&
        std::equal(kHeartbeat.begin(), kHeartbeat.end(), out.begin() + i)) {
      ++heartbeats;
      i += kHeartbeat.size();
      continue;
    }
    if (out[i] != 0x55 || out.size() - i < 3) return -1;
    const std::size_t length = out[i + 1];
    if (length == 0 || out.size() - i < length + 2) return -1;
    std::uint8_t x = 0xFF;
    for (std::size_t k = 1; k <= length; ++k) x ^= out[i + k];
    if (x != out[i + length + 1]) return -1;
    i += length + 2;
  }
  return heartbeats;
}

// Reassembles the whole stream at once and hands it to `direct`: what the
// link should have done. Heartbeats are echoed into `out`, so are the
// envelopes the direct session writes (its transport records them).
class DirectSink final : public core::link::Reassembler::Sink {
 public:
  DirectSink(core::Session& direct, Bytes& out) : direct_(direct), out_(out) {}
  void Heartbeat() override { Append(out_, kHeartbeat); }
  void HostBusy() override { direct_.Link().Events().HostBusy(); }
  void Frame(std::span<const std::uint8_t> frame, std::size_t length) override {
    direct_.Dispatcher().DispatchFrame(frame, length);
  }
  void ChecksumError() override { direct_.Link().Answers().Damaged(); }

 private:
  core::Session& direct_;
  Bytes& out_;
};

int OpenListener(std::uint16_t& port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) __builtin_trap();
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 4) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    __builtin_trap();
  }
  port = ntohs(addr.sin_port);
  return fd;
}

int AcceptOne(int listener) {
  pollfd p{listener, POLLIN, 0};
  if (::poll(&p, 1, static_cast<int>(std::chrono::milliseconds(kBound).count())) != 1) {
    __builtin_trap();  // the link's connection never arrived
  }
  const int fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
  if (fd < 0) __builtin_trap();
  return fd;
}

void SendAll(int fd, const Bytes& bytes) {
  for (std::size_t sent = 0; sent < bytes.size();) {
    const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) __builtin_trap();  // the link went away while the peer still wrote
    sent += static_cast<std::size_t>(n);
  }
}

// Everything the link writes until it closes its side.
Bytes ReadToEnd(int fd) {
  Bytes out;
  const auto deadline = Clock::now() + kBound;
  for (;;) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    pollfd p{fd, POLLIN, 0};
    if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) != 1) {
      __builtin_trap();  // the link did not end after the peer closed
    }
    std::uint8_t buffer[4096];
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n == 0) return out;
    if (n < 0) __builtin_trap();
    out.insert(out.end(), buffer, buffer + n);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static std::uint16_t port = 0;
  static const int listener = OpenListener(port);

  const std::vector<Bytes> chunks = Chunks(data, size);
  Bytes stream;
  for (const Bytes& c : chunks) stream.insert(stream.end(), c.begin(), c.end());

  EventLog linkEvents;
  const std::unique_ptr<core::Session> session = MakeSession(linkEvents);
  if (session->ConnectNetwork("127.0.0.1", port) != 1) __builtin_trap();
  const int peer = AcceptOne(listener);
  for (std::size_t i = 0; i < chunks.size(); ++i) {
    if (i > 0) std::this_thread::sleep_for(100us);  // lets the link take the chunk on its own
    SendAll(peer, chunks[i]);
  }
  ::shutdown(peer, SHUT_WR);
  const Bytes written = ReadToEnd(peer);
  // No lingering: the next input gets a fresh connection at once.
  const linger hard{1, 0};
  ::setsockopt(peer, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
  ::close(peer);
  if (session->IsOpen()) __builtin_trap();  // the link closed its side but thinks it is open

  const long echoes = WellFormed(written);
  if (echoes < 0) __builtin_trap();
  if (static_cast<std::size_t>(echoes) > HeartbeatsIn(stream)) __builtin_trap();
  const std::vector<Bytes> linkLog = linkEvents.Entries();
  if (std::count(linkLog.begin(), linkLog.end(), Bytes{'L'}) != 0) __builtin_trap();

  if (stream.size() <= core::link::Reassembler::kCapacity) {
    EventLog directEvents;
    const std::unique_ptr<core::Session> direct = MakeSession(directEvents);
    core::link::RecordingTransport transport(core::link::LinkType::Tcp);
    direct->Link().State().networkMode = true;
    direct->Link().SetTransport(core::link::LinkType::Tcp, &transport);
    direct->Link().State().open = true;
    Bytes expected;
    transport.SetOnWrite([&](const core::link::RecordingTransport::Record& r) {
      expected.insert(expected.end(), r.wire.begin(), r.wire.end());
    });
    core::link::Reassembler reassembler;
    DirectSink sink(*direct, expected);
    reassembler.Feed(stream, sink);
    direct->Link().State().open = false;
    direct->Link().SetTransport(core::link::LinkType::Tcp, nullptr);
    // Closing the link clears the status.
    direct->Records().ClearStatus();
    if (written != expected) __builtin_trap();
    if (!SameRecords(*session, *direct)) __builtin_trap();
    if (linkLog != directEvents.Entries()) __builtin_trap();
  }
  return 0;
}
