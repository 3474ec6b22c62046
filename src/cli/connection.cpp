/*
 * Wraps a core::Session for the command-line tool. It opens the link over TCP or USB, registers
 * itself as the session's event sink, and turns link failures into error messages on stderr. The
 * constructor makes every send synchronous. The destructor disconnects and joins the sync and
 * plug-run threads before removing itself as the sink. progressOpen_ tracks an unfinished progress
 * line, so any error message starts on a fresh line. Plug events are queued under plugMutex_, and
 * callers wait on them through plugCv_.
 */
#include "cli/connection.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <iostream>
#include <thread>

namespace cli {

using namespace std::chrono_literals;

Connection::Connection(const HostPort& host) : host_(host) {
  session_.SetEvents(this);
  // Every request waits for the answer to the one before.
  session_.SetSynchronousSends(true);
}

Connection::~Connection() {
  // Both worker groups are joined before the event sink is cleared, so no run calls back into this
  // object after that point.
  session_.Disconnect(session_.IsOpen());
  session_.Sync().JoinAll();
  session_.PlugRuns().Join();
  session_.SetEvents(nullptr);
}

bool Connection::Connect() {
  if (host_.usb) return OpenUsbLink();
  const int r = session_.ConnectNetwork(host_.host, host_.port);
  if (r != core::link::kTcpConnected) {
    Error("cannot connect to " + Where() + ": " +
          (r == core::link::kTcpSocketFailed ? std::string("no socket") : std::strerror(r)));
    return false;
  }
  return true;
}

bool Connection::OpenUsbLink() {
  if (session_.ConnectUsbDevice() == 1) return true;
  switch (session_.LastUsbOpenResult()) {
    case core::link::UsbOpenResult::PermissionDenied:
      Error(std::string("a processor is plugged in, but this user may not open it; install "
                        "the udev rule: ") +
            core::link::kUdevRuleInstallHint);
      break;
    case core::link::UsbOpenResult::OpenFailed:
      Error("the processor on USB could not be opened");
      break;
    // Every other result, including no device found, produces the not-found message.
    default:
      Error("no processor found on USB (vendor 2010, product 1031)");
      break;
  }
  return false;
}

bool Connection::Identify() {
  const core::link::SyncResult r = session_.Identify();
  if (r) return true;
  ExplainFailure(r);
  return false;
}

Exit Connection::Failed(const core::link::SyncResult& r) {
  ExplainFailure(r);
  return Exit::Failed;
}

void Connection::ExplainFailure(const core::link::SyncResult& r) {
  using O = core::link::SyncResult::Outcome;
  // Once the host is known to be busy, that explanation takes the place of any protocol or timeout
  // detail.
  if (hostBusy_) return ExplainFailure(r.what);
  switch (r.outcome) {
    case O::WrongProtocol:
      EndProgressLine();
      Error(Where() + " speaks protocol version " + std::to_string(r.protocol) +
            "; this tool speaks " + std::to_string(core::link::kProtocolVersion));
      return;
    case O::NoAnswer:
      EndProgressLine();
      Error(Where() + " did not answer the request for the " + r.what);
      return;
    default:
      ExplainFailure(r.what);
  }
}

void Connection::EndProgressLine() {
  // exchange clears the flag, so the newline is written at most once for each open progress line.
  if (progressOpen_.exchange(false)) std::fputc('\n', stderr);
}

Exit Connection::Failed(const std::string& what) {
  ExplainFailure(what);
  return Exit::Failed;
}

void Connection::ExplainFailure(const std::string& what) {
  EndProgressLine();
  if (hostBusy_) {
    Error(Where() + " is connected to another client; disconnect it first");
  } else if (lost_ || session_.IsOpen()) {
    Error(Where() + " stopped answering (" + what + ")");
  } else {
    Error("the connection to " + Where() + " was lost (" + what + ")");
  }
}

void Connection::WatchTransfer(const char* verb) {
  const bool terminal = ::isatty(STDERR_FILENO) != 0;
  // One callback serves both block transfers and plug memory transfers. On a terminal, "\rread
  // 5/63 blocks" overwrites itself until 63/63, which ends the line and clears progressOpen_.
  auto show = [this, verb, terminal](int done, int total) {
    // A terminal sees the count move; a log gets the final line only,
    // which only a transfer that reached its end prints.
    if (terminal || done == total) {
      std::fprintf(stderr, "%s%s %d/%d blocks", terminal ? "\r" : "", verb, done, total);
      progressOpen_ = done != total;
      if (done == total) std::fputc('\n', stderr);
      std::fflush(stderr);
    }
  };
  session_.Sync().SetProgress(show);
  session_.Plugs().SetMemoryProgress(show);
}

std::string Connection::Where() const {
  return host_.usb ? std::string("the USB processor")
                   : host_.host + ":" + std::to_string(host_.port);
}

bool Connection::WaitSyncDone(std::chrono::milliseconds timeout) {
  const auto until = std::chrono::steady_clock::now() + timeout;
  // Polls every 10 ms and stops early if the session closes. The result depends only on whether a
  // sync finished, so a finish at the deadline still counts.
  while (syncDone_.load() == 0 && session_.IsOpen() && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(10ms);
  }
  return syncDone_.load() > 0;
}

void Connection::PlugProgress(const core::plugs::PlugEvent& event) {
  {
    std::lock_guard lock(plugMutex_);
    plugEvents_.push_back(event);
  }
  // The waiter is notified after the lock is released, so it can take the lock at once.
  plugCv_.notify_all();
}

void Connection::ClearPlugEvents() {
  std::lock_guard lock(plugMutex_);
  plugEvents_.clear();
}

std::optional<core::plugs::PlugEvent> Connection::WaitPlugEvent(
    const std::function<bool(const core::plugs::PlugEvent&)>& match,
    std::chrono::milliseconds timeout) {
  std::unique_lock lock(plugMutex_);
  std::optional<core::plugs::PlugEvent> found;
  // The predicate is checked on entry, so events queued before the call also count. A match is
  // copied, not removed, so it stays until ClearPlugEvents. The wait also ends, with no result,
  // when the session closes.
  plugCv_.wait_for(lock, timeout, [&] {
    for (const auto& e : plugEvents_) {
      if (match(e)) {
        found = e;
        return true;
      }
    }
    return !session_.IsOpen();
  });
  return found;
}

// Connects and reads the whole image with progress shown; it does not call Identify first.
bool ReadEverything(Connection& c) {
  if (!c.Connect()) return false;
  c.WatchTransfer("read");
  const core::link::SyncResult r = c.session().Sync().ReadAll();
  if (r) return true;
  c.ExplainFailure(r);
  return false;
}

}  // namespace cli
