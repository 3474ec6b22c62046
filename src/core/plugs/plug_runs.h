#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "core/plugs/plug_link.h"

namespace core::plugs {

// The smart-plug runs, each on a thread of its own, one at a time:
// reading the plugs (node list, then the plug data), resetting the
// controller, and running a scene. Each reports its end through the link's
// events; each can be cancelled and ends when the link closes.
class PlugRuns {
 public:
  explicit PlugRuns(PlugLink& plugs) : plugs_(plugs) {}
  ~PlugRuns() { Join(); }
  PlugRuns(const PlugRuns&) = delete;
  PlugRuns& operator=(const PlugRuns&) = delete;

  // Node list; when the controller (node 1) answered, the plug data of
  // every present node and the scenes, and the synchronised flag set;
  // otherwise the flag cleared. Reports SyncEnded.
  bool StartReadPlugs();
  // Set default, zero scenes, node list, plug data; reports SyncEnded.
  bool StartResetPlugs();
  // The scene in the store's scene-to-run flag (set to `scene`, 0..5).
  bool StartScene(int scene);

  bool Active() const { return active_.load(); }
  // The running run stops at its next pause or poll.
  void Cancel();
  bool WaitIdle(std::chrono::milliseconds timeout);
  // Cancels and joins the run (the session's close).
  void Join();

  // The runs' bodies, on the calling thread.
  void ReadPlugsRun();
  void ResetPlugsRun();
  void SceneRun();

 private:
  bool Start(void (PlugRuns::*body)());

  PlugLink& plugs_;
  std::mutex mutex_;
  std::condition_variable idle_;
  std::thread thread_;
  std::atomic<bool> active_{false};
};

}  // namespace core::plugs
