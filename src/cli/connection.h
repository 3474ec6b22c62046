#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>
#include <string>

#include "cli/messages.h"
#include "cli/net_commands.h"
#include "core/presets/file_io.h"
#include "core/session.h"

namespace cli {

// How long a verb waits for the processor's answer to its last request.
inline constexpr std::chrono::milliseconds kAnswerWait{2500};

// One command's connection to a processor, over TCP or USB. Sends are
// synchronous (no write queue), so each waits for the answer to the one
// before. Closing (with the disconnect notice) happens on destruction.
class Connection final : public core::link::LinkEvents {
 public:
  explicit Connection(const HostPort& host);
  ~Connection() override;
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  core::Session& session() { return session_; }

  // False, with the reason printed, when no link could be opened.
  bool Connect();
  // Asks for the identity and the mode, each request waiting for its own
  // answer; false (with the reason printed) when the processor does not
  // answer or speaks another protocol.
  bool Identify();
  // Explains why a conversation ended early (`what` was under way, or
  // what a run did not get).
  void ExplainFailure(const std::string& what);
  void ExplainFailure(const core::link::SyncResult& result);
  // The same, as a verb's exit code: always Exit::Failed.
  Exit Failed(const std::string& what);
  Exit Failed(const core::link::SyncResult& result);

  // Progress of a transfer on stderr.
  void WatchTransfer(const char* verb);

  std::string Where() const;

  // Waits for the end of a read-all that the processor started.
  bool WaitSyncDone(std::chrono::milliseconds timeout);

  void SyncDone(int) override { ++syncDone_; }
  void HostBusy() override { hostBusy_ = true; }
  void LinkLost() override { lost_ = true; }
  void PlugProgress(const core::plugs::PlugEvent& event) override;

  // The plug events since the last clear; waits for the first that
  // `match` accepts.
  void ClearPlugEvents();
  std::optional<core::plugs::PlugEvent> WaitPlugEvent(
      const std::function<bool(const core::plugs::PlugEvent&)>& match,
      std::chrono::milliseconds timeout);

 private:
  bool OpenUsbLink();

  HostPort host_;
  core::Session session_;
  std::atomic<bool> hostBusy_{false};
  std::atomic<bool> lost_{false};
  // Ends a progress line on stderr that no transfer's end has ended.
  void EndProgressLine();

  std::atomic<bool> progressOpen_{false};  // a progress line waits for its end
  std::atomic<int> syncDone_{0};
  std::mutex plugMutex_;
  std::condition_variable plugCv_;
  std::vector<core::plugs::PlugEvent> plugEvents_;
};

// Connects and runs a whole read-all, down to the answer with the remote
// keys; false (with the reason printed) when any of it failed.
bool ReadEverything(Connection& c);

}  // namespace cli
