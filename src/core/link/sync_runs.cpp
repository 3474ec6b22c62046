/*
 * Runs whole-image transfers with the device on threads of their own and records how each one
 * ended. Start launches ReadAllThread or WriteAllThread, holds the poll gate for the thread's
 * lifetime and counts the thread in active_. Each thread clears the records' status, pauses, runs
 * ReadAll or WriteAll, stores the result and raises SyncDone. The transfers send their requests
 * through Ask and Link::Request, and each request waits for its own answer. While they run, they
 * hold the link's synchronous sends through SynchronousSendsHold so the write queue stays off.
 * JoinAll sets stopping_, which cuts pauses and waits short and makes Failure report Stopped.
 */
#include "core/link/sync_runs.h"

#include <algorithm>

#include "core/link/commands.h"
#include "core/params/device_image.h"
#include "core/trace.h"

namespace core::link {

using namespace std::chrono_literals;

std::string Describe(const SyncResult& r) {
  using O = SyncResult::Outcome;
  switch (r.outcome) {
    case O::Done:
      return "done";
    case O::NoAnswer:
      return "no answer to the " + r.what;
    case O::WrongProtocol:
      return "the processor speaks protocol version " + std::to_string(r.protocol) +
             "; this program speaks " + std::to_string(kProtocolVersion);
    case O::LinkClosed:
      return "the connection closed during the " + r.what;
    case O::Stopped:
      return "stopped at the " + r.what;
  }
  // Reached only for an outcome value outside the enumerators.
  return "?";
}

SyncRuns::~SyncRuns() {
  JoinAll();
}

void SyncRuns::SetProgress(std::function<void(int, int)> progress) {
  std::lock_guard lock(mutex_);
  progress_ = std::move(progress);
}

void SyncRuns::Progress(int done) {
  std::function<void(int, int)> progress;
  {
    std::lock_guard lock(mutex_);
    // The callback is copied under the lock and called outside it, so a slow callback, or one that
    // calls SetProgress, does not hold mutex_.
    progress = progress_;
  }
  if (progress) progress(done, params::kImageBlockCount);
}

void SyncRuns::Start(void (SyncRuns::*body)()) {
  std::vector<std::thread> finished;
  {
    std::lock_guard lock(mutex_);
    // While JoinAll runs, a new run is refused without any notice to the caller.
    if (stopping_) return;
    // Reap the runs that have ended.
    for (auto it = runs_.begin(); it != runs_.end();) {
      if (it->finished->load()) {
        finished.push_back(std::move(it->thread));
        it = runs_.erase(it);
      } else {
        ++it;
      }
    }
    // active_ rises before the thread exists, so a WaitIdle called right after Start already sees
    // the run.
    ++active_;
    // Held from here, before the thread runs, so that whoever starts a run
    // can hand its own hold over to it without a gap.
    link_.Gate().Hold(PollGate::Holder::SyncRun);
    auto done = std::make_shared<std::atomic<bool>>(false);
    runs_.push_back(Run{std::thread([this, body, done] {
                          (this->*body)();
                          // The gate is released before active_ drops, so when WaitIdle returns
                          // true the poll gate no longer carries this run's hold.
                          link_.Gate().Release(PollGate::Holder::SyncRun);
                          {
                            std::lock_guard lock(mutex_);
                            --active_;
                            // The flag is shared, so it outlives the Run entry erased while
                            // reaping; it is stored under the same mutex_ that Start reaps under.
                            done->store(true);
                          }
                          cv_.notify_all();
                        }),
                        done});
  }
  // Finished threads are joined after the lock is released, so other callers are not kept waiting
  // on mutex_.
  for (std::thread& t : finished) t.join();
}

void SyncRuns::StartReadAll() {
  Start(&SyncRuns::ReadAllThread);
}
void SyncRuns::StartWriteAll() {
  Start(&SyncRuns::WriteAllThread);
}

bool SyncRuns::WaitIdle(std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  // active_ changes only under mutex_, so the predicate cannot miss a decrement between the check
  // and the wait.
  return cv_.wait_for(lock, timeout, [&] { return active_.load() == 0; });
}

void SyncRuns::JoinAll() {
  std::vector<Run> runs;
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    // The runs are swapped out so they can be joined without mutex_, which every ending thread
    // needs to decrement active_.
    runs.swap(runs_);
  }
  cv_.notify_all();
  // This wakes the answer waiters, so a run blocked in Request checks its stop callback at once
  // instead of at the end of the reply timeout.
  link_.Answers().WakeAll();
  for (Run& r : runs) {
    if (r.thread.get_id() == std::this_thread::get_id()) {
      r.thread.detach();  // a run asking for its own end: it is on its way out
    } else {
      r.thread.join();
    }
  }
  std::lock_guard lock(mutex_);
  // stopping_ is cleared at the end so later Start calls work again.
  stopping_ = false;
}

void SyncRuns::Pause(std::chrono::milliseconds ms) {
  std::unique_lock lock(mutex_);
  // The pause ends early once stopping_ is set; JoinAll's notify_all wakes it.
  cv_.wait_for(lock, ms, [&] { return stopping_.load(); });
}

SyncResult SyncRuns::LastResult() const {
  std::lock_guard lock(mutex_);
  return lastResult_;
}

void SyncRuns::SetLastResult(const SyncResult& result) {
  std::lock_guard lock(mutex_);
  lastResult_ = result;
}

namespace {

std::string BlockName(const char* kind, int i) {
  const params::ImageBlock b = params::ImageBlockAt(i);
  // The index counts from zero but is shown from one: i = 11 reads as block 12.
  return std::string(kind) + " " + std::to_string(i + 1) + " of " +
         std::to_string(params::kImageBlockCount) + " (offset " + std::to_string(b.offset) + ", " +
         std::to_string(b.size) + " bytes)";
}

std::string ItemName(SyncResult::Item item, int block) {
  using I = SyncResult::Item;
  switch (item) {
    case I::None:
      return "run";
    case I::ModelName:
      return "model name";
    case I::ProtocolVersion:
      return "protocol version";
    case I::McuVersion:
      return "MCU version";
    case I::DspVersion:
      return "DSP version";
    case I::CurrentMode:
      return "current mode";
    case I::ImageBlock:
      return BlockName("image block", block);
    case I::MachineSettings:
      return "machine settings";
    case I::RemoteKeys:
      return "remote keys";
    case I::ImageWrite:
      return BlockName("image write", block);
    case I::WriteEnd:
      return "end of the image write";
  }
  return "?";
}

}  // namespace

SyncResult SyncRuns::Failure(SyncResult::Item item, int block) const {
  using O = SyncResult::Outcome;
  SyncResult r;
  // A stop request takes priority over a closed link; the failure counts as NoAnswer only while
  // the link is still open and no stop was asked.
  r.outcome = stopping_.load() ? O::Stopped : !link_.IsOpen() ? O::LinkClosed : O::NoAnswer;
  r.item = item;
  r.block = block;
  r.what = ItemName(item, block);
  Trace("SyncRuns: " + Describe(r) + "\n");
  return r;
}

SyncResult SyncRuns::Ask(std::initializer_list<std::uint8_t> bytes, const AnswerPattern& pattern,
                         SyncResult::Item item, int block, std::optional<Link::Answer>* answer) {
  // Only the stop callback is set, so the number of attempts stays at kRequestAttempts.
  auto got = link_.RequestCommand(bytes, pattern, {.stop = [this] { return stopping_.load(); }});
  if (!got) return Failure(item, block);
  // The answer is handed out only on success; when the request fails, *answer is left as it was.
  if (answer != nullptr) *answer = std::move(got);
  return {};
}

void SyncRuns::ReadAllThread() {
  records_.ClearStatus();
  Pause(100ms);
  SetLastResult(ReadAll());
  link_.Events().SyncDone(0);
  records_.ClearStatus();
  Trace("End thread: Delay Read SynchronizeData\n");
}

void SyncRuns::WriteAllThread() {
  records_.ClearStatus();
  Pause(100ms);
  const SyncResult result = WriteAll();
  Pause(50ms);
  // Settings are marked unchanged only when the write-all ended Done.
  if (result) records_.SetSettingsChanged(false);
  SetLastResult(result);
  link_.Events().SyncDone(1);
  records_.ClearStatus();
  Trace("End thread: SynchronizeWriteThreadProc\n");
}

SyncResult SyncRuns::ReadIdentity() {
  // Holds are counted, so this hold nested inside ReadAll's own hold ends without turning the
  // queue back on.
  SynchronousSendsHold synchronous(link_);
  auto askIdentity = [&]() -> SyncResult {
    if (auto r =
            Ask({cmd::kGetModelName}, {.command = cmd::kGetModelName}, SyncResult::Item::ModelName);
        !r) {
      return r;
    }
    if (auto r = Ask({cmd::kGetProtocol}, {.command = cmd::kGetProtocol, .minPayload = 1},
                     SyncResult::Item::ProtocolVersion);
        !r) {
      return r;
    }
    if (auto r = Ask({cmd::kGetMcuVersion}, {.command = cmd::kGetMcuVersion},
                     SyncResult::Item::McuVersion);
        !r) {
      return r;
    }
    return Ask({cmd::kGetDspVersion}, {.command = cmd::kGetDspVersion},
               SyncResult::Item::DspVersion);
  };
  if (auto r = askIdentity(); !r) return r;
  // A first answer naming another version is not yet trusted. The four identity questions are
  // asked once more, and the version in the records after that second round decides whether the
  // run goes on or ends with WrongProtocol.
  if (records_.Identity().ProtocolVersion() != kProtocolVersion) {
    if (auto r = askIdentity(); !r) return r;
    const int version = records_.Identity().ProtocolVersion();
    if (version != kProtocolVersion) {
      SyncResult r;
      r.outcome = SyncResult::Outcome::WrongProtocol;
      r.item = SyncResult::Item::ProtocolVersion;
      r.what = "protocol version";
      r.protocol = version;
      return r;
    }
  }
  return Ask({cmd::kGetMode}, {.command = cmd::kGetMode, .minPayload = 1},
             SyncResult::Item::CurrentMode);
}

SyncResult SyncRuns::ReadMachineSettings() {
  SynchronousSendsHold synchronous(link_);
  return Ask({cmd::kGetMachineSettings},
             {.command = cmd::kGetMachineSettings,
              .minPayload = std::tuple_size_v<MachineSettings>},
             SyncResult::Item::MachineSettings);
}

SyncResult SyncRuns::ReadAll() {
  // Every request waits for its own answer; a run that stops early gives
  // the queue back as well.
  SynchronousSendsHold synchronous(link_);
  if (auto r = ReadIdentity(); !r) return r;
  // The blocks go into a local image, so a read that fails leaves the model's image as it was.
  params::DeviceImage image{};
  if (auto r = ReadImageBlocks(image); !r) return r;
  if (auto r = ReadMachineSettings(); !r) return r;
  // Every block came: only now does the image change.
  model_.SetImage(image);
  model_.DecodeImage();
  // The remote keys are asked for after the image is set, so a missing answer here fails the run
  // but keeps the new image.
  if (auto r = Ask({cmd::kGetRemoteKeys}, {.command = cmd::kGetRemoteKeys, .minPayload = 16},
                   SyncResult::Item::RemoteKeys);
      !r) {
    return r;
  }
  records_.SetSettingsChanged(false);
  // This hold is given back before the closing pause, so the pause does not keep the queue off on
  // its own.
  synchronous.Release();
  Pause(50ms);
  return {};
}

SyncResult SyncRuns::ReadImageBlocks(params::DeviceImage& image) {
  SynchronousSendsHold synchronous(link_);
  for (int i = 0; i < params::kImageBlockCount; ++i) {
    const params::ImageBlock b = params::ImageBlockAt(i);
    // The block size is narrowed to one byte for the request, and the pattern expects that same
    // count.
    const auto count = static_cast<std::uint8_t>(b.size);
    std::optional<Link::Answer> answer;
    if (auto r = Ask({cmd::kImageRead, OffsetHigh(b.offset), OffsetLow(b.offset), count},
                     {.command = cmd::kImageRead,
                      .block = true,
                      .offset = static_cast<std::uint16_t>(b.offset),
                      .count = count},
                     SyncResult::Item::ImageBlock, i, &answer);
        !r) {
      return r;
    }
    // The pattern saw to it that every announced byte is there.
    std::copy_n(answer->begin() + 5, b.size, image.begin() + b.offset);
    Progress(i + 1);
  }
  return {};
}

SyncResult SyncRuns::WriteAll() {
  SynchronousSendsHold synchronous(link_);
  // The image is copied once, so edits to the model during the run do not mix into the blocks
  // sent.
  const params::DeviceImage image = model_.Image();
  const Link::RequestOptions options{.stop = [this] { return stopping_.load(); }};
  for (int i = 0; i < params::kImageBlockCount; ++i) {
    const params::ImageBlock b = params::ImageBlockAt(i);
    // A block write's acknowledgement is matched by command only, while a block read's answer must
    // also match offset and count.
    if (!link_.RequestBlockWrite(cmd::kImageWrite, b.offset,
                                 std::span<const std::uint8_t>(image.data() + b.offset, b.size),
                                 {.command = cmd::kImageWrite}, options)) {
      return Failure(SyncResult::Item::ImageWrite, i);
    }
    Progress(i + 1);
  }
  // The end mark goes out only after every block was acknowledged.
  return Ask({cmd::kImageWriteEnd}, {.command = cmd::kImageWriteEnd}, SyncResult::Item::WriteEnd);
}

}  // namespace core::link
