/*
 * Runs the plug operations on a worker thread, one run at a time. Start holds the mutex, refuses
 * while a run is active, joins the previous finished thread, clears the link's cancel and starts
 * the body. The thread clears active_ under the mutex and notifies idle_, which is what WaitIdle
 * waits on.
 */
#include "core/plugs/plug_runs.h"

#include "core/trace.h"

namespace core::plugs {

using namespace std::chrono_literals;

bool PlugRuns::Start(void (PlugRuns::*body)()) {
  std::lock_guard lock(mutex_);
  if (active_.load()) return false;
  if (thread_.joinable()) thread_.join();  // the previous run has ended
  active_ = true;
  // Without this, a Cancel left over from an earlier run would stop the new run at its first
  // pause.
  plugs_.ClearCancel();
  thread_ = std::thread([this, body] {
    (this->*body)();
    {
      // Cleared under the mutex so WaitIdle cannot check its predicate and miss the notification.
      std::lock_guard done(mutex_);
      active_ = false;
    }
    idle_.notify_all();
  });
  return true;
}

bool PlugRuns::StartReadPlugs() {
  return Start(&PlugRuns::ReadPlugsRun);
}
bool PlugRuns::StartResetPlugs() {
  return Start(&PlugRuns::ResetPlugsRun);
}
bool PlugRuns::StartScene(int scene) {
  if (scene < 0 || scene >= static_cast<int>(kSceneCount)) return false;
  // Written before Start, so the store's sceneToRun changes even when Start refuses.
  plugs_.Store().sceneToRun = scene;
  return Start(&PlugRuns::SceneRun);
}

void PlugRuns::Cancel() {
  plugs_.Cancel();
}

bool PlugRuns::WaitIdle(std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  return idle_.wait_for(lock, timeout, [&] { return !active_.load(); });
}

void PlugRuns::Join() {
  std::thread t;
  {
    std::lock_guard lock(mutex_);
    if (active_.load()) plugs_.Cancel();
    // Joined outside the lock because the run takes mutex_ as it ends.
    t = std::move(thread_);
  }
  if (t.joinable()) t.join();
}

void PlugRuns::ReadPlugsRun() {
  PlugStore& store = plugs_.Store();
  plugs_.GetNodeList();
  if (store.Present(kControllerNode)) {
    bool read = false;
    // Plug data is read only when the node-list answer arrived.
    if (store.nodeListReceived.load()) read = plugs_.ReadAllPlugData();
    if (read) store.synchronised = true;
    plugs_.Pause(100ms);
    plugs_.Report({.kind = PlugEvent::Kind::SyncEnded, .synchronised = store.synchronised.load()});
    Trace("End thread: SynchronizeReadZWAVEThreadProc\n");
  } else {
    store.synchronised = false;
    plugs_.Report({.kind = PlugEvent::Kind::SyncEnded, .synchronised = false});
  }
}

void PlugRuns::ResetPlugsRun() {
  plugs_.ResetController();
  plugs_.ClearScenes();
  plugs_.GetNodeList();
  const bool read = plugs_.ReadAllPlugData();
  plugs_.Pause(100ms);
  plugs_.Report({.kind = PlugEvent::Kind::SyncEnded,
                 .synchronised = read && plugs_.Store().Present(kControllerNode)});
  Trace("End thread: SynchronizeResetThreadProc\n");
}

void PlugRuns::SceneRun() {
  plugs_.RunScene(plugs_.Store().sceneToRun.load());
}

}  // namespace core::plugs
