/*
 * Sends frames to the device over USB or TCP, choosing for each send between the write queue and a
 * direct write. Builders make a body for the active transport and pass it to RouteFrame. While no
 * synchronous-send hold or switch is set, RouteFrame enqueues the body, the queue's enqueue
 * callback wakes the writer thread, and that thread calls WriteQueued for each body. With the
 * queue off, WriteUsbData and NetSendSync first wait on the reply event that ReplyReceived sets.
 * Request skips both paths: it registers an answer waiter, writes with WriteNow and retries up to
 * the attempt count.
 */
#include "core/link/link.h"

#include <algorithm>

#include "core/trace.h"

namespace core::link {

Link::Link() {
  // The callback captures this, so it must be cleared before the link is destroyed; the destructor
  // does that after stopping the writer.
  state_.queue.SetOnEnqueue([this] { writer_.Wake(); });
}

Link::~Link() {
  // The writer stops first so its thread no longer calls WriteQueued or ReplyTimeout on a link
  // being torn down; only then is the enqueue callback removed.
  writer_.Stop();
  state_.queue.SetOnEnqueue(nullptr);
}

void Link::SetTransport(LinkType type, Transport* transport) {
  (type == LinkType::Usb ? usb_ : tcp_) = transport;
}

Transport* Link::TransportFor(LinkType type) const {
  return type == LinkType::Usb ? usb_.load() : tcp_.load();
}

void Link::StartWriter(LinkType type) {
  // The write callback is bound to the transport given here, not to whatever type is active when a
  // body is written; the timeout callback reads the current reply timeout each time it is called.
  writer_.Start([this, type](std::span<const std::uint8_t> body) { return WriteQueued(type, body); },
                [this] { return ReplyTimeout(); },
                type == LinkType::Tcp ? "NetWriteThreadProc" : "UsbWriteThreadProc");
}

void Link::StopWriter() { writer_.Stop(); }

int Link::WriteQueued(LinkType type, std::span<const std::uint8_t> body) {
  // From here on the reply event tells of this frame's answer.
  state_.replyEvent.Reset();
  // USB goes with synchronous=false because the reply event was just reset; a synchronous
  // WriteUsbData would wait on it for the full reply timeout before writing.
  return type == LinkType::Usb ? WriteUsbData(body, false) : NetSend(body);
}

void Link::ReplyReceived() {
  // The event is set before the writer is told, so one received frame releases both a waiting
  // synchronous sender and the writer thread.
  state_.replyEvent.Set();
  writer_.AnswerReceived();
}

void Link::InitLinkEvents() {
  // Starting signalled lets the first synchronous send after a connect go out without waiting for
  // an answer nobody asked for.
  state_.replyEvent.Set();
  state_.readerEndedEvent.Reset();
}

int Link::SendParamFrame(std::uint8_t module, std::uint8_t param, std::span<const Word> words) {
  const auto frame = BuildParamFrame(ActiveType(), module, param, words);
  // A null frame means the builder refused the word count; the 0 returned matches what RouteFrame
  // returns for a queued send.
  if (!frame) {
    Trace("SendParamFrame: word count out of range, frame dropped");
    return 0;
  }
  return RouteFrame(frame->Body(), true);
}

int Link::SendCommandBytes(std::span<const std::uint8_t> bytes) {
  const LinkFrame frame = BuildCommandFrame(ActiveType(), bytes);
  return RouteFrame(frame.Body(), true);
}

int Link::SendBlockWrite(std::uint8_t command, std::uint8_t offsetHigh, std::uint8_t offsetLow,
                         std::span<const std::uint8_t> data) {
  const auto frame = BuildBlockWriteFrame(ActiveType(), command, offsetHigh, offsetLow, data);
  if (!frame) {
    Trace("SendBlockWrite: more data than one frame carries, frame dropped");
    return 0;
  }
  RouteFrame(frame->Body(), true);
  return 0;
}

int Link::RouteFrame(std::span<const std::uint8_t> body, bool synchronous) {
  const LinkType type = ActiveType();
  // With the queue disabled, a USB send returns WriteUsbData's byte count (kUsbReportSize on
  // success), while a TCP send returns 0 whichever of NetSendSync or NetSend ran.
  if (!QueueEnabled()) {
    if (type == LinkType::Usb) return WriteUsbData(body, synchronous);
    if (synchronous) {
      NetSendSync(body);
    } else {
      NetSend(body);
    }
    return 0;
  }
  // These checks run at enqueue time; WriteQueued checks again at write time through WriteUsbData
  // and NetSend.
  if (!state_.open.load()) return 0;
  if (type == LinkType::Usb && state_.readerEnded.load()) {
    Trace("g_bReadThreadEnd == TRUE ,WriteUsbData return \n");
    return 0;
  }
  // MakeQueueKey derives the key the queue stores the body under from the transport type and the
  // body.
  state_.queue.Enqueue(MakeQueueKey(type, body), body);
  return 0;
}

void Link::SetSynchronousSends(bool on) {
  if (on) {
    // Only the top bit changes, so the run holds counted below it are kept when the switch is
    // toggled.
    syncSends_.fetch_or(kSyncSwitch);
  } else {
    syncSends_.fetch_and(~kSyncSwitch);
  }
}

// Each hold adds one below the switch bit; QueueEnabled is false while the count or the switch is
// nonzero.
void Link::HoldSynchronousSends() { syncSends_.fetch_add(1); }

void Link::ReleaseSynchronousSends() {
  std::uint32_t v = syncSends_.load();
  // A decrement happens only while the count part is nonzero, so an extra release cannot borrow
  // from the switch bit: 0x80000000 stays as it is, and 0x80000002 becomes 0x80000001. On failure
  // compare_exchange_weak reloads v, so a concurrent change is checked again.
  while ((v & ~kSyncSwitch) != 0 && !syncSends_.compare_exchange_weak(v, v - 1)) {
  }
}

void Link::WaitForReply(const char* timeoutTrace) {
  // A missed answer is only counted and traced, and the send still goes ahead after the timeout;
  // the first answered wait resets the count.
  if (state_.replyEvent.WaitFor(ReplyTimeout())) {
    consecutiveTimeouts_ = 0;
  } else {
    ++consecutiveTimeouts_;
    Trace(timeoutTrace);
  }
}

bool Link::AwaitLastAnswer(std::chrono::milliseconds timeout) {
  // Both waits share one deadline: the reply wait gets only what the writer left of the timeout,
  // clamped at zero.
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  if (!writer_.WaitIdle(deadline)) return false;
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
      deadline - std::chrono::steady_clock::now());
  if (!state_.replyEvent.WaitFor(std::max(left, std::chrono::milliseconds(0)))) return false;
  // The event resets itself when a wait succeeds, so it is set again to leave the signal for the
  // next synchronous send.
  state_.replyEvent.Set();
  return true;
}

std::optional<Link::Answer> Link::RequestCommand(std::span<const std::uint8_t> bytes,
                                                 const AnswerPattern& pattern,
                                                 const RequestOptions& options) {
  return Request(BuildCommandFrame(ActiveType(), bytes), pattern, options);
}

std::optional<Link::Answer> Link::RequestBlockWrite(std::uint8_t command, std::size_t offset,
                                                    std::span<const std::uint8_t> data,
                                                    const AnswerPattern& pattern,
                                                    const RequestOptions& options) {
  const auto frame =
      BuildBlockWriteFrame(ActiveType(), command, OffsetHigh(offset), OffsetLow(offset), data);
  if (!frame) {
    Trace("RequestBlockWrite: more data than one frame carries, nothing sent");
    return std::nullopt;
  }
  return Request(*frame, pattern, options);
}

std::optional<Link::Answer> Link::Request(const LinkFrame& frame, const AnswerPattern& pattern,
                                          const RequestOptions& options) {
  // The same check runs before each attempt and is handed to the wait, so a closed link or a stop
  // request ends both the retries and the wait in progress.
  auto stopped = [&] { return !IsOpen() || (options.stop && options.stop()); };
  std::optional<Answer> answer;
  for (int attempt = 0; attempt < options.attempts && !answer && !stopped(); ++attempt) {
    // Registered before the request leaves, so that no answer can pass by.
    AnswerWaits::Waiter waiter = answers_.Expect(pattern);
    // A write that fails ends every attempt at once; only a missing answer leads to another try.
    if (!WriteNow(frame.Body())) {
      Trace("Request: the request could not be written");
      break;
    }
    answer = waiter.Wait(ReplyTimeout(), stopped);
    if (!answer) Trace("Request: no answer, asking again");
  }
  // A later synchronous send does not wait for an answer that is not coming.
  state_.replyEvent.Set();
  return answer;
}

bool Link::WriteNow(std::span<const std::uint8_t> body) {
  if (!state_.open.load()) return false;
  if (ActiveType() == LinkType::Usb) {
    // A USB write counts as success only when exactly one full report was written.
    return WriteUsbData(body, false) == static_cast<int>(kUsbReportSize);
  }
  // The request's TCP write takes linkLock, as NetSendSync does, so it cannot overlap a
  // synchronous write.
  std::lock_guard lock(state_.linkLock);
  return NetSend(body) > 0;
}

int Link::WriteUsbData(std::span<const std::uint8_t> body, bool synchronous) {
  if (!state_.open.load()) return 0;
  if (state_.readerEnded.load()) {
    Trace("g_bReadThreadEnd == TRUE ,WriteUsbData return \n");
    return 0;
  }
  // The wait comes before linkLock is taken, so a sender waiting for an answer does not block
  // other writers for up to the reply timeout.
  if (synchronous) WaitForReply("WaitForSingleObject Time Out \r\n ");
  Transport* t = TransportFor(LinkType::Usb);
  int written = 0;
  {
    std::lock_guard lock(state_.linkLock);
    // With no USB transport set, written stays 0; that is traced as a write error and returned.
    if (t != nullptr) written = t->Write(body);
  }
  if (written != static_cast<int>(kUsbReportSize)) Trace("usb数据写入出错");
  return written;
}

int Link::NetSendSync(std::span<const std::uint8_t> body) {
  if (!state_.open.load()) return 0;
  WaitForReply("NetSendSync WaitObject Time Out \r\n ");
  std::lock_guard lock(state_.linkLock);
  return NetSend(body);
}

int Link::NetSend(std::span<const std::uint8_t> body) {
  if (!state_.open.load()) return 0;
  Transport* t = TransportFor(LinkType::Tcp);
  // NetSend neither locks nor waits; callers that need the lock (NetSendSync, WriteNow) take
  // linkLock around it.
  return t != nullptr ? t->Write(body) : 0;
}

}  // namespace core::link
