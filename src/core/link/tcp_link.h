#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/link/device_records.h"
#include "core/link/dispatcher.h"
#include "core/link/link.h"
#include "core/link/reassembler.h"
#include "core/link/transport.h"

namespace core::link {

inline constexpr std::uint16_t kDefaultTcpPort = 30303;
inline constexpr std::chrono::milliseconds kSilenceLimit{3000};
inline constexpr int kMaxMisses = 5;
inline constexpr std::chrono::milliseconds kConnectTimeout{5000};
// The longest a send may wait for room in the socket: a peer that has not
// taken our bytes by then is no longer reading, and the link is lost.
inline constexpr std::chrono::milliseconds kSendTimeout{3000};
// The disconnect notice on close waits less: the link goes either way.
inline constexpr std::chrono::milliseconds kNoticeTimeout{1000};

// Result codes of TcpConnect besides the connect error itself.
inline constexpr int kTcpConnected = 1;
inline constexpr int kTcpSocketFailed = 0;

// A network processor: one IPv4 client connection with three threads while
// open. The receive thread reassembles envelopes, answers the heartbeat and
// runs the dispatcher; the link's write thread (started and stopped here)
// sends queued frames one at a time, each after the answer to the previous
// one (at most the reply timeout later); the watchdog closes a link that
// has been silent for too long, or whose peer has stopped reading, and
// reports it lost.
//
// No send waits without bound: each gives up after kSendTimeout, and the
// heartbeat echo never waits at all (it is skipped while a send is under
// way or the socket is full), so the receive thread keeps receiving and
// whoever closes never waits for a stuck send: the shutdown wakes it.
class TcpLink final : public Transport {
 public:
  TcpLink(Link& link, Dispatcher& dispatcher, DeviceRecords& records);
  ~TcpLink() override;
  TcpLink(const TcpLink&) = delete;
  TcpLink& operator=(const TcpLink&) = delete;

  // 1 connected; 0 no socket could be made; otherwise the errno of the
  // failed connect (ETIMEDOUT when nothing answered in time; a failure
  // whose errno would read as 0 or 1 is reported as EACCES).
  int TcpConnect(const std::string& address, std::uint16_t port,
                 std::chrono::milliseconds timeout = kConnectTimeout);
  // Closes the link; with `sendNotice` the disconnect notice goes out first.
  // Safe to call twice, from any thread, also from inside a link callback.
  void TcpClose(bool sendNotice);

  bool Running() const { return running_.load(); }

  // Transport: wraps a body in an envelope and sends it at once.
  LinkType Type() const override { return LinkType::Tcp; }
  int Write(std::span<const std::uint8_t> body) override;

 private:
  class RxSink;

  void RecvThreadProc();
  bool NetRecv(RxSink& sink);
  void NetTimeoutThreadProc();
  // Marks the link closed and wakes every thread; true for the call that
  // did it, false when it was closed already.
  bool Stop();
  // Stop, and tells LinkLost when this call closed the link.
  void LoseLink(const char* why);
  void JoinOtherThreads();
  // Closes the socket once no send uses it (the receive thread, leaving).
  void CloseSocket();
  // Sends `bytes` whole within `timeout`; their size, or 0. A send that
  // times out leaves the stream cut and, with `reportStall`, has the
  // watchdog close the link as lost.
  int SendRaw(std::span<const std::uint8_t> bytes, std::chrono::milliseconds timeout,
              bool reportStall);
  // The receive thread's answer to `count` heartbeats; never waits.
  void EchoHeartbeats(int count);
  void ReportStall();
  void TouchReceiveTime();

  Link& link_;
  Dispatcher& dispatcher_;
  DeviceRecords& records_;

  std::atomic<bool> running_{false};
  // Lock order: writeMutex_, then fdMutex_. fd_ changes only under both;
  // a sender reads it under writeMutex_, Stop under fdMutex_.
  std::mutex writeMutex_;  // one send at a time, so that each goes out whole
  std::mutex fdMutex_;     // held only for a moment, never across a blocking call
  int fd_ = -1;
  // Under writeMutex_: the rest of a heartbeat echo the socket took only in
  // part (it goes out before anything else), and whether a send gave up
  // part-way (nothing may follow then).
  std::array<std::uint8_t, 4> echoTail_{};
  std::size_t echoTailSize_ = 0;
  bool streamBroken_ = false;
  std::int64_t echoBlockedSinceMs_ = 0;  // receive thread only; 0: not blocked
  std::atomic<bool> stalled_{false};     // a send found the peer not reading

  std::mutex watchdogMutex_;  // the silence watchdog's: only Stop
  std::condition_variable watchdogCv_;
  std::atomic<std::int64_t> lastReceiveMs_{0};
  std::atomic<int> missCounter_{0};

  std::mutex threadsMutex_;
  std::vector<std::thread> threads_;
  Reassembler reassembler_;  // receive thread only
};

}  // namespace core::link
