#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "core/link/link.h"
#include "core/link/link_events.h"
#include "core/plugs/plug_events.h"
#include "core/plugs/plug_store.h"

namespace core::plugs {

// The smart-plug controller behind the device link: handles what the
// controller tunnels back (on the receiving thread) and offers the plug
// operations (from any thread). Operations that wait poll the store's
// flags, which the receiving thread sets; every wait gives up early once
// Cancel() was called or the link closed.
class PlugLink final : public link::PlugFrameSink {
 public:
  PlugLink(link::Link& link, PlugStore& store) : link_(link), store_(store) {}

  PlugStore& Store() { return store_; }

  // ---- Receiving thread (the dispatcher's plug sink)

  // Command 0x12: a controller frame. An acknowledgement is ignored; any
  // other frame is acknowledged first, then handled by its function code.
  void PlugFrame(std::span<const std::uint8_t> buffer) override;
  // Command 0x14: a plug-memory block, copied into the store.
  void PlugStoreBlock(std::span<const std::uint8_t> buffer) override;
  // The pause after each acknowledgement (20 ms; tests may shorten it).
  void SetAckPause(std::chrono::milliseconds pause) { ackPause_ = pause.count(); }

  // ---- Requests (asynchronous)
  bool SendZwaveRequest(std::span<const std::uint8_t> payload);
  bool SendZwaveAck();

  // ---- Plug memory (synchronous sends: each waits for the answer to the
  // one before when the caller holds the link's synchronous sends)
  void ReadPlugMemory(std::size_t offset, std::uint8_t count);
  void WritePlugMemory(std::size_t offset, std::span<const std::uint8_t> data);
  // Fills node's record (type, name cut to 11 characters) and writes its
  // 28 bytes at node x 28. False for a node outside 0..232.
  bool WritePlugRecord(int node, std::uint8_t type, std::u16string_view name);
  // Writes the scene's 56 bytes at 6524 + 56 x scene. False outside 0..5.
  bool WriteScene(int scene);
  // Zeros the scene table and writes the six zero scenes.
  void ClearScenes();

  // ---- Operations of the runs (calling thread)

  // One scene step, without waiting for its outcome: the HDMI step and
  // absent nodes are skipped with a trace, a wait step sleeps, a present
  // node gets its value stored and sent. False when nothing was sent.
  bool SetNodeValue(std::uint8_t id, std::uint8_t value);
  // Asks for the node list and waits for it (30 ms polls, at most 200).
  bool GetNodeList();
  // Reads the records of every present node 2..232, then the six scenes;
  // true when every block was answered.
  bool ReadAllPlugData();
  // Reads every record 0..232 and the six scenes; true when every block
  // was answered.
  bool ReadWholeMemory();
  // Writes all 6860 bytes in record and scene blocks, each acknowledged.
  bool WriteWholeMemory(const PlugMemory& memory);
  // The memory transfers above ask for each block's own answer (offset and
  // count for reads) and ask again a few times when it does not come; a
  // block that stays unanswered ends the transfer. What went wrong last,
  // naming the block:
  std::string LastTransferFailure() const;
  // Called after each block read or written (done of total).
  void SetMemoryProgress(std::function<void(int done, int total)> progress);
  // Set default, waiting for the controller (10 ms polls, at most 600).
  bool ResetController();
  // Runs scene `scene` (0..5): steps in order, empty steps skipped, each
  // node step waiting for its acknowledgement (10 ms polls, at most 600),
  // wait steps honoured, 20 ms between steps. Reports SceneRun at its start
  // and end. Returns how many node steps were sent and acknowledged.
  struct SceneResult {
    int nodeSteps = 0;
    int acknowledged = 0;  // not counting nodes that reported "not acknowledged"
    bool cancelled = false;
  };
  SceneResult RunScene(int scene);

  // Waits and polls stop early from now on (until ClearCancel).
  void Cancel() { cancel_ = true; }
  void ClearCancel() { cancel_ = false; }
  bool Cancelled() const { return cancel_.load() || !link_.IsOpen(); }

  // Sleeps `ms`, waking early on Cancel or a closed link; false then.
  bool Pause(std::chrono::milliseconds ms);
  // Polls `flag` every `period` at most `times` times; true once it is set.
  bool Poll(const std::atomic<bool>& flag, std::chrono::milliseconds period, int times);

  void Report(const PlugEvent& event) { link_.Events().PlugProgress(event); }

 private:
  // Reads blocks, each waiting for its own answer.
  bool ReadBlocks(const std::vector<std::pair<std::size_t, std::uint8_t>>& blocks);
  bool TransferFailed(const char* verb, std::size_t i, std::size_t total, std::size_t offset,
                      std::size_t count);
  void MemoryProgress(std::size_t done, std::size_t total);

  link::Link& link_;
  PlugStore& store_;
  std::atomic<bool> cancel_{false};
  std::atomic<std::chrono::milliseconds::rep> ackPause_{20};
  mutable std::mutex progressMutex_;
  std::function<void(int, int)> progress_;
  std::string lastFailure_;
};

}  // namespace core::plugs
