/*
 * Handles the frames the smart-plug controller tunnels back over the device link and provides the
 * plug operations built on them. PlugFrame and PlugStoreBlock run on the receiving thread and
 * write into the PlugStore, setting its atomic flags nodeListReceived, acknowledged and
 * transmitFailed. The operations clear one of those flags, send a request and then Poll it, so the
 * receiving thread is what ends their wait. Memory transfers go block by block through the link's
 * request calls, each block waiting for its own answer; they report progress after each block and
 * record the failing block. Pause and Poll check Cancelled at least every 10 ms, so every wait
 * ends early on Cancel or a closed link.
 */
#include "core/plugs/plug_link.h"

#include <algorithm>
#include <thread>
#include <vector>

#include "core/link/commands.h"
#include "core/plugs/zwave_frames.h"
#include "core/trace.h"

namespace core::plugs {

using namespace std::chrono_literals;

namespace {

// Reads an index past the end as 0, so a short frame gives zero fields instead of going out of
// range; for example At on a 7-byte buffer at index 8 returns 0.
std::uint8_t At(std::span<const std::uint8_t> b, std::size_t i) {
  return i < b.size() ? b[i] : 0;
}

// Buffer indexes of a tunnelled frame: b[1] = 0x12, b[2] a count, then the
// Serial API frame.
constexpr std::size_t kFrameStart = 3;
// Frame type (request or response) and function code; in the init-data answer the bitmask length
// sits at 9 and the bitmask starts at 10.
constexpr std::size_t kFrameType = 5;
constexpr std::size_t kFunction = 6;
constexpr std::size_t kBitmaskCount = 9;
constexpr std::size_t kBitmask = 10;
// 29 bytes x 8 bits cover nodes 1..232.
constexpr std::size_t kMaxBitmaskBytes = 29;  // nodes 1..232

}  // namespace

void PlugLink::PlugFrame(std::span<const std::uint8_t> b) {
  // With no byte at index 3 there is nothing to tell an acknowledgement from a frame.
  if (b.size() <= kFrameStart) return;
  if (b[kFrameStart] == kAckByte) return;  // the controller's acknowledgement
  // Every frame other than an acknowledgement is acknowledged before it is handled, even one too
  // short to carry a function code, and the thread then sleeps ackPause_ milliseconds.
  SendZwaveAck();
  std::this_thread::sleep_for(std::chrono::milliseconds(ackPause_.load()));
  if (b.size() <= kFunction) return;

  switch (b[kFunction]) {
    case kGetInitDataFunction: {
      // The bitmask length is clipped to 29 and to the bytes actually present: for a 20-byte
      // buffer with a length byte of 29, available is 10, so 10 bitmask bytes are stored.
      const std::size_t count = std::min<std::size_t>(At(b, kBitmaskCount), kMaxBitmaskBytes);
      const std::size_t available = b.size() > kBitmask ? b.size() - kBitmask : 0;
      // min(b.size(), kBitmask) keeps the subspan start inside a buffer shorter than 10 bytes;
      // available is then 0 and the span is empty.
      store_.SetNodeList(b.subspan(std::min(b.size(), kBitmask), std::min(count, available)));
      // Set only after the list is stored, so GetNodeList's Poll never returns before the list is
      // in place.
      store_.nodeListReceived = true;
      break;
    }
    case kCommandHandlerFunction: {
      // The node is at 8 and the length at 9, and the value is the last of the `length` bytes
      // after index 9: with length 3 the value is b[12], which needs a buffer of at least 13
      // bytes.
      const std::uint8_t node = At(b, 8);
      const std::uint8_t length = At(b, 9);
      if (length == 0 || 9u + length >= b.size() || node >= kNodeCount) {
        Trace("ZWAVE: node report without a value dropped\n");
        break;
      }
      const std::uint8_t value = b[9 + length];
      store_.SetNodeValue(node, value);
      Report({.kind = PlugEvent::Kind::NodeValue, .node = node, .value = value});
      // Ends a RunScene or other wait on acknowledged when the node reports its value.
      store_.acknowledged = true;
      break;
    }
    case kSendDataFunction: {
      // Only the request-type frame carries the callback id and transmit status; the response to
      // our own send is skipped.
      if (At(b, kFrameType) != kRequestType) break;  // the request's own response
      const std::uint8_t id = At(b, 7);
      const std::uint8_t status = At(b, 8);
      // A completion for kInfraRedCallback leaves acknowledged clear, so a waiter keeps polling
      // until a node report sets it.
      if (status == 0) {
        if (id != kInfraRedCallback) store_.acknowledged = true;
      } else if (status == 1) {
        store_.transmitFailed = true;
        store_.acknowledged = true;
      } else {
        // Any other status is neither flagged nor reported.
        break;
      }
      Report({.kind = PlugEvent::Kind::Transmit, .status = status, .callbackId = id});
      break;
    }
    case kSetDefaultFunction:
      Report({.kind = PlugEvent::Kind::ControllerReset});
      store_.acknowledged = true;
      break;
    case kAddNodeFunction: {
      const std::uint8_t status = At(b, 8);
      // Progress statuses are reported without a node.
      if (status == kLearnReady || status == kLearnNodeFound || status == kLearnFailed) {
        Report({.kind = PlugEvent::Kind::Inclusion, .status = status});
      } else if (status == kLearnAdded) {
        // The added node's number is at index 9; a node outside the plug range is traced and not
        // reported.
        const std::uint8_t node = At(b, 9);
        if (node < kFirstPlugNode || node > kLastPlugNode) {
          Trace("ZWAVE: inclusion of node " + std::to_string(node) + " ignored\n");
          break;
        }
        // The record staged through SetPendingRecord becomes the new node's record, and the node
        // is marked present. Other statuses are ignored.
        store_.SetRecord(node, store_.PendingRecord());
        store_.SetPresent(node, true);
        Report({.kind = PlugEvent::Kind::Inclusion, .node = node, .status = status});
      }
      break;
    }
    case kRemoveNodeFunction: {
      const std::uint8_t status = At(b, 8);
      if (status == kLearnRemoved) {
        const std::uint8_t node = At(b, 9);
        Trace("REMOVE ID= " + std::to_string(node) + "\n");
        // Node 0 is not marked absent but is still reported; every other exclusion status is
        // reported with node 0.
        if (node != 0) store_.SetPresent(node, false);
        Report({.kind = PlugEvent::Kind::Exclusion, .node = node, .status = status});
      } else {
        Report({.kind = PlugEvent::Kind::Exclusion, .status = status});
      }
      break;
    }
    default:
      break;
  }
}

void PlugLink::PlugStoreBlock(std::span<const std::uint8_t> b) {
  // A memory read in progress keeps only the blocks it asked for, itself.
  if (link_.Answers().Expecting(link::cmd::kPlugStoreRead)) return;
  // The offset is big-endian at 2..3, the count at 4 and the data from 5: bytes 0x19, 0x7C give
  // offset 6524. The data is clipped to the bytes present.
  const std::size_t offset = At(b, 2) * 256u + At(b, 3);
  const std::size_t count = At(b, 4);
  const auto data =
      b.size() > 5 ? b.subspan(5, std::min(count, b.size() - 5)) : std::span<const std::uint8_t>{};
  // StoreMemoryBlock fails only for an offset beyond the plug memory.
  if (!store_.StoreMemoryBlock(offset, data)) Trace("ZWaveReadMemFunc over range");
}

bool PlugLink::SendZwaveRequest(std::span<const std::uint8_t> payload) {
  return SendPlugRequest(link_, payload);
}

bool PlugLink::SendZwaveAck() {
  return SendPlugAck(link_);
}

// Sends the read request only; the answer comes back through PlugStoreBlock.
void PlugLink::ReadPlugMemory(std::size_t offset, std::uint8_t count) {
  link_.SendCommandBytes({link::cmd::kPlugStoreRead, static_cast<std::uint8_t>(offset >> 8),
                          static_cast<std::uint8_t>(offset & 0xFF), count});
}

void PlugLink::WritePlugMemory(std::size_t offset, std::span<const std::uint8_t> data) {
  // Drops the block rather than sending part of it: offset 6830 with 56 bytes reaches 6886 and is
  // dropped.
  if (offset + data.size() > kPlugMemorySize) {
    Trace("WritePlugMemory: block beyond the plug memory dropped");
    return;
  }
  link_.SendBlockWrite(link::cmd::kPlugStoreWrite, static_cast<std::uint8_t>(offset >> 8),
                       static_cast<std::uint8_t>(offset & 0xFF), data);
}

bool PlugLink::WritePlugRecord(int node, std::uint8_t type, std::u16string_view name) {
  if (node < 0 || node >= kNodeCount) return false;
  const PlugRecord record = PlugRecord::Make(type, name);
  // The store is updated before the write is sent, and it keeps the record even if the write
  // fails. Node 3 goes to offset 84.
  store_.SetRecord(node, record);
  WritePlugMemory(node * kPlugRecordSize, record.bytes);
  return true;
}

bool PlugLink::WriteScene(int scene) {
  if (scene < 0 || scene >= static_cast<int>(kSceneCount)) return false;
  // The bytes come from the store's copy of the scene; scene 2 goes to offset 6524 + 112 = 6636.
  const auto bytes = PlugStore::SceneBytes(store_.SceneAt(scene));
  WritePlugMemory(kScenesOffset + kSceneSize * scene, bytes);
  return true;
}

void PlugLink::ClearScenes() {
  // The store is zeroed first, so each WriteScene sends zeros.
  store_.ClearScenes();
  for (int s = 0; s < static_cast<int>(kSceneCount); ++s) WriteScene(s);
}

bool PlugLink::Pause(std::chrono::milliseconds ms) {
  const auto until = std::chrono::steady_clock::now() + ms;
  while (true) {
    // Cancellation is checked before the deadline, so a cancel returns false even when the time is
    // up; a zero pause returns true unless cancelled.
    if (Cancelled()) return false;
    const auto now = std::chrono::steady_clock::now();
    if (now >= until) return true;
    // Sleeps at most 10 ms at a time so a cancel or a closed link is noticed quickly.
    std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(until - now, 10ms));
  }
}

bool PlugLink::Poll(const std::atomic<bool>& flag, std::chrono::milliseconds period, int times) {
  for (int i = 0; i < times; ++i) {
    if (flag.load()) return true;
    // On a cancel this returns the flag's current value, so a flag set just before the cancel
    // still counts as success. The worst-case wait is times x period, for example 200 x 30 ms = 6
    // s.
    if (!Pause(period)) return flag.load();
  }
  return flag.load();
}

bool PlugLink::SetNodeValue(std::uint8_t id, std::uint8_t value) {
  if (id == kHdmiStep) {
    Trace("正在执行HDMI操作");  // the firmware's own trace text
    return false;
  }
  if (id == kWaitStep) {
    Trace("正在执行延时操作");
    // The value is a number of seconds; Pause ends early on a cancel. False because nothing was
    // sent.
    Pause(std::chrono::seconds(value));
    return false;
  }
  if (id == 0 || !store_.Present(id)) {
    Trace("此ID不存在，跳过设置命令");
    return false;
  }
  // The value is stored before the send, so the store shows the requested value even when the send
  // fails.
  store_.SetNodeValue(id, value);
  return SendZwaveRequest(SetNodeValueRequest(id, value));
}

bool PlugLink::GetNodeList() {
  // Cleared before the request so an earlier answer cannot end this wait. The send result is
  // ignored; a failed send just lets the poll run out.
  store_.nodeListReceived = false;
  SendZwaveRequest(kGetNodeListRequest);
  return Poll(store_.nodeListReceived, 30ms, 200);
}

bool PlugLink::ReadBlocks(const std::vector<std::pair<std::size_t, std::uint8_t>>& blocks) {
  // Holds the link's synchronous sends for the whole read. While kPlugStoreRead is expected,
  // PlugStoreBlock skips these blocks, so each block is stored once, here.
  link::SynchronousSendsHold hold(link_);
  const link::Link::RequestOptions options{.stop = [this] { return cancel_.load(); }};
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    const auto [offset, count] = blocks[i];
    const auto answer = link_.RequestCommand(
        {link::cmd::kPlugStoreRead, link::OffsetHigh(offset), link::OffsetLow(offset), count},
        {.command = link::cmd::kPlugStoreRead,
         .block = true,
         .offset = static_cast<std::uint16_t>(offset),
         .count = count},
        options);
    if (!answer) return TransferFailed("read", i, blocks.size(), offset, count);
    // The block's bytes are taken from index 5 on, the same layout PlugStoreBlock uses.
    store_.StoreMemoryBlock(offset, std::span(*answer).subspan(5, count));
    MemoryProgress(i + 1, blocks.size());
  }
  return true;
}

bool PlugLink::TransferFailed(const char* verb, std::size_t i, std::size_t total,
                              std::size_t offset, std::size_t count) {
  // Produces, for example, "plug memory read, block 3 of 10 (offset 56, 28 bytes): no answer"; a
  // cancel is named before a closed link.
  std::string what = std::string("plug memory ") + verb + ", block " + std::to_string(i + 1) +
                     " of " + std::to_string(total) + " (offset " + std::to_string(offset) + ", " +
                     std::to_string(count) + " bytes): ";
  what += cancel_.load() ? "cancelled" : !link_.IsOpen() ? "the connection closed" : "no answer";
  Trace(what + "\n");
  // Stored under the mutex because LastTransferFailure may read it from another thread. Returns
  // false so callers can return its result directly.
  std::lock_guard lock(progressMutex_);
  lastFailure_ = std::move(what);
  return false;
}

std::string PlugLink::LastTransferFailure() const {
  std::lock_guard lock(progressMutex_);
  return lastFailure_;
}

void PlugLink::SetMemoryProgress(std::function<void(int done, int total)> progress) {
  std::lock_guard lock(progressMutex_);
  progress_ = std::move(progress);
}

void PlugLink::MemoryProgress(std::size_t done, std::size_t total) {
  // The callback is copied under the lock and called outside it, so it may call SetMemoryProgress
  // or LastTransferFailure without deadlocking on the non-recursive mutex.
  std::function<void(int, int)> progress;
  {
    std::lock_guard lock(progressMutex_);
    progress = progress_;
  }
  if (progress) progress(static_cast<int>(done), static_cast<int>(total));
}

bool PlugLink::ReadAllPlugData() {
  Pause(30ms);
  Trace("ZWAVE_ReadAll\n");
  std::vector<std::pair<std::size_t, std::uint8_t>> records, scenes;
  // Only present plug nodes are read. Records and scenes are read by two ReadBlocks calls, so
  // progress starts again from 1 for the scenes.
  for (int node : store_.PlugNodes()) records.emplace_back(node * kPlugRecordSize, kPlugRecordSize);
  for (std::size_t s = 0; s < kSceneCount; ++s) {
    scenes.emplace_back(kScenesOffset + s * kSceneSize, kSceneSize);
  }
  if (!ReadBlocks(records)) return false;
  Pause(50ms);
  return ReadBlocks(scenes);
}

bool PlugLink::ReadWholeMemory() {
  std::vector<std::pair<std::size_t, std::uint8_t>> blocks;
  // One record per node, then the scenes, in a single pass: 233 x 28 bytes end at 6524, where the
  // six 56-byte scenes start and run to 6860.
  for (int node = 0; node < kNodeCount; ++node) {
    blocks.emplace_back(node * kPlugRecordSize, kPlugRecordSize);
  }
  for (std::size_t s = 0; s < kSceneCount; ++s) {
    blocks.emplace_back(kScenesOffset + s * kSceneSize, kSceneSize);
  }
  return ReadBlocks(blocks);
}

bool PlugLink::WriteWholeMemory(const PlugMemory& memory) {
  link::SynchronousSendsHold hold(link_);
  // The store takes the new memory before anything is sent and keeps it even if a block fails.
  store_.SetMemory(memory);
  std::vector<std::pair<std::size_t, std::size_t>> blocks;
  for (int node = 0; node < kNodeCount; ++node)
    blocks.emplace_back(node * kPlugRecordSize, kPlugRecordSize);
  for (std::size_t s = 0; s < kSceneCount; ++s)
    blocks.emplace_back(kScenesOffset + s * kSceneSize, kSceneSize);
  const link::Link::RequestOptions options{.stop = [this] { return cancel_.load(); }};
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    const auto [offset, count] = blocks[i];
    // Each block is acknowledged before the next goes.
    if (!link_.RequestBlockWrite(link::cmd::kPlugStoreWrite, offset,
                                 std::span(memory).subspan(offset, count),
                                 {.command = link::cmd::kPlugStoreWrite}, options)) {
      return TransferFailed("write", i, blocks.size(), offset, count);
    }
    MemoryProgress(i + 1, blocks.size());
  }
  return true;
}

bool PlugLink::ResetController() {
  // Cleared before the request; the set-default frame in PlugFrame sets it. The wait is at most
  // 600 x 10 ms.
  store_.acknowledged = false;
  SendZwaveRequest(kSetDefaultRequest);
  return Poll(store_.acknowledged, 10ms, 600);
}

PlugLink::SceneResult PlugLink::RunScene(int scene) {
  SceneResult result;
  Report({.kind = PlugEvent::Kind::SceneRun, .ended = false});
  // A copy taken at the start, so scene changes made during the run do not affect it.
  const Scene steps = store_.SceneAt(scene);
  for (const SceneStep& step : steps) {
    // Empty steps are skipped without the 20 ms pause.
    if (step.id == kEmptyStep) continue;
    if (Cancelled()) {
      result.cancelled = true;
      break;
    }
    // Both flags are cleared before each step so a previous step's answer cannot end this step's
    // wait.
    store_.acknowledged = false;
    store_.transmitFailed = false;
    if (step.id == kHdmiStep || step.id == kWaitStep) {
      // HDMI and wait steps are neither counted nor waited on.
      SetNodeValue(step.id, step.value);
    } else if (store_.Present(step.id)) {
      // Counted as soon as it is attempted, even if the send itself fails.
      ++result.nodeSteps;
      SetNodeValue(step.id, step.value);
      if (Poll(store_.acknowledged, 10ms, 600)) {
        // The node's callback or report ends the step; a node that did not
        // acknowledge ends it too, but does not count as done.
        if (!store_.transmitFailed.load()) ++result.acknowledged;
      } else {
        Trace("ZWAVE_LoadMode Time out!\n");
      }
    } else {
      Trace("此ID不存在，跳过设置命令");
    }
    Pause(20ms);
  }
  // Also catches a cancel or a closed link during the last step's pause.
  if (Cancelled()) result.cancelled = true;
  Report({.kind = PlugEvent::Kind::SceneRun, .ended = true});
  return result;
}

std::string Describe(const PlugEvent& e) {
  using K = PlugEvent::Kind;
  switch (e.kind) {
    case K::NodeValue:
      // Numbers are printed in decimal, for example "transmit 67 status 1".
      return "node " + std::to_string(e.node) + " value " + std::to_string(e.value);
    case K::Transmit:
      return "transmit " + std::to_string(e.callbackId) + " status " + std::to_string(e.status);
    case K::ControllerReset:
      return "controller reset";
    case K::Inclusion:
      return "inclusion status " + std::to_string(e.status) + " node " + std::to_string(e.node);
    case K::Exclusion:
      return "exclusion status " + std::to_string(e.status) + " node " + std::to_string(e.node);
    case K::SceneRun:
      return e.ended ? "scene end" : "scene start";
    case K::SyncEnded:
      return e.synchronised ? "sync ended" : "sync failed";
  }
  // Reached only for a value outside the enum.
  return "?";
}

}  // namespace core::plugs
