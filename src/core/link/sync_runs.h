#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/link/device_records.h"
#include "core/link/link.h"
#include "core/params/device_image.h"
#include "core/params/param_model.h"

namespace core::link {

// How a run ended. `what` names the request that was not answered, in
// words ("image block 12 of 63 (offset 616, 56 bytes)").
struct SyncResult {
  enum class Outcome {
    Done,
    NoAnswer,       // a request went unanswered (or answered wrongly) every time
    WrongProtocol,  // the processor speaks another protocol version (`protocol`)
    LinkClosed,     // the link closed during the run
    Stopped,        // the run was asked to stop
  };
  // The request concerned, for texts in other languages.
  enum class Item {
    None,
    ModelName,
    ProtocolVersion,
    McuVersion,
    DspVersion,
    CurrentMode,
    ImageBlock,  // `block` 0..62
    MachineSettings,
    RemoteKeys,
    ImageWrite,  // `block` 0..62
    WriteEnd,
  };
  Outcome outcome = Outcome::Done;
  std::string what;
  int protocol = 0;
  Item item = Item::None;
  int block = -1;

  explicit operator bool() const { return outcome == Outcome::Done; }
};

// One line for a log or a terminal: "no answer to the image block 12 of
// 63 (offset 616, 56 bytes)".
std::string Describe(const SyncResult& result);

// Whole-image transfers. Every request waits for its own answer (command,
// and for image blocks the offset and byte count) and is asked again a few
// times when none comes; a request that stays unanswered ends the run with
// a result naming it. A read-all asks for the identity, the protocol
// version (20 or the run stops), the current mode, the 63 image blocks, the
// machine settings, and only when every block came replaces the image and
// decodes it; then it asks for the remote keys. A write-all pushes the 63
// blocks, each acknowledged, and the end mark. Each runs on a thread of
// its own and reports SyncDone (LastResult() tells how it went); runs are
// not queued against each other.
// While they transfer they hold the link's synchronous sends (ReadAll
// itself does, also when called directly; the write-all thread around
// WriteAll). A run started here holds the poll gate from its start to its
// end.
class SyncRuns {
 public:
  SyncRuns(Link& link, params::ParamModel& model, DeviceRecords& records)
      : link_(link), model_(model), records_(records) {}
  ~SyncRuns();
  SyncRuns(const SyncRuns&) = delete;
  SyncRuns& operator=(const SyncRuns&) = delete;

  void StartReadAll();
  void StartWriteAll();

  // The transfers themselves, on the calling thread.
  SyncResult ReadAll();
  // Model name, protocol version (asked twice before it counts as another
  // version), MCU and DSP versions and the current mode.
  SyncResult ReadIdentity();
  // The machine settings alone (both copies in the records).
  SyncResult ReadMachineSettings();
  // The 63 blocks into `image`; the model is not touched.
  SyncResult ReadImageBlocks(params::DeviceImage& image);
  SyncResult WriteAll();

  // How the last run started here ended.
  SyncResult LastResult() const;

  // Called after each image block request or write (done of 63).
  void SetProgress(std::function<void(int done, int total)> progress);

  // Waits until no run is active; false on time-out.
  bool WaitIdle(std::chrono::milliseconds timeout);
  int ActiveRuns() const { return active_.load(); }

  // Ends the pauses of running runs early and joins every run thread. The
  // link should be closed first so that the runs stop at their next check.
  void JoinAll();

 private:
  void ReadAllThread();
  void WriteAllThread();
  void Start(void (SyncRuns::*body)());
  void Pause(std::chrono::milliseconds ms);
  // One request and its answer; the result names `what` when it fails.
  SyncResult Ask(std::initializer_list<std::uint8_t> bytes, const AnswerPattern& pattern,
                 SyncResult::Item item, int block = -1,
                 std::optional<Link::Answer>* answer = nullptr);
  SyncResult Failure(SyncResult::Item item, int block = -1) const;
  void Progress(int done);
  void SetLastResult(const SyncResult& result);

  Link& link_;
  params::ParamModel& model_;
  DeviceRecords& records_;

  mutable std::mutex mutex_;
  std::condition_variable cv_;
  struct Run {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> finished;
  };
  std::vector<Run> runs_;
  std::atomic<int> active_{0};
  std::atomic<bool> stopping_{false};
  SyncResult lastResult_;
  std::function<void(int, int)> progress_;
};

}  // namespace core::link
