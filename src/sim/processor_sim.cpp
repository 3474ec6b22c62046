/*
 * Plays the processor's side of the conversation. Each command body given to Handle is logged,
 * dispatched on its first byte, and answered from in-memory state: the working parameter image,
 * the stored mode images, the machine settings, the remote-key table and plug memory. Plug frames
 * go to zwave_, whose replies come back later through the push callback instead of as a return
 * value. One mutex guards all state: the public entry points lock it, and the Locked helpers and
 * block readers and writers expect it to be held.
 */
#include "sim/processor_sim.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/link/commands.h"
#include "core/params/param_table.h"

namespace sim {
namespace {

namespace cmd = core::link::cmd;
using core::params::kImageSize;

// Status record layout (answer 0x0E).
constexpr std::size_t kMeterCount = 6;
// This status byte holds the pitch in its high nibble and the stream format in its low nibble (see
// Status).
constexpr std::size_t kFormatPitchByte = 7;
constexpr std::size_t kChipCodesOffset = 16;
constexpr std::array<std::uint8_t, 7> kChipCodes = {0x42, 0x35, 0x13, 0x24, 0x10, 0x86, 0x01};
// Each meter runs through one sine cycle every 4000 ms.
constexpr double kMeterPeriodMs = 4000.0;
constexpr int kMaxPitchNibble = 10;  // pitch -5..+5, stored plus 5

constexpr std::size_t kMaxReadBlock = 56;
constexpr std::size_t kParamHeaderSize = 4;  // 00, module, param, count

// The offset is big-endian: hi 0x01 and lo 0x20 give 288.
std::size_t Offset(std::uint8_t hi, std::uint8_t lo) {
  return std::size_t{hi} * 256 + lo;
}

}  // namespace

// Gives the record's place as StoreParam uses it, an offset into the image and a length in 4-byte
// words. The result is empty for an unknown module and parameter pair.
std::optional<RecordPlace> FindRecordPlace(int module, int param) {
  const core::params::ImageRecord* r = core::params::FindImageRecord(module, param);
  if (r == nullptr) return std::nullopt;
  return RecordPlace{r->FirstWord(), r->words};
}

ProcessorSim::ProcessorSim(ProcessorOptions options)
    : options_(std::move(options)), started_(std::chrono::steady_clock::now()),
      zwave_(options_.zwave) {
  // The working image, every mode slot and the settings start as they are after a factory reset.
  FactoryReset();
  // The plugs already in the network were named when they were added.
  for (const VirtualPlug& p : options_.zwave.plugs) {
    // Plugs whose node lies outside 2..232 get no record.
    if (p.node < 2 || p.node > 232) continue;
    const bool dimmer = p.kind == VirtualPlug::Kind::Dimmer;
    const char* prefix = dimmer ? "Knob" : p.kind == VirtualPlug::Kind::Blaster ? "IR" : "Switch";
    // A dimmer on node 3 is named "Knob3" and a blaster on node 4 "IR4". Only dimmers get the
    // dimmer record type; blasters and switches both get the switch type.
    const std::string name = prefix + std::to_string(p.node);
    const auto record = core::plugs::PlugRecord::Make(
        dimmer ? core::plugs::kDimmerPlug : core::plugs::kSwitchPlug,
        std::u16string(name.begin(), name.end()));
    // The record for node n starts at n * kPlugRecordSize.
    std::copy(record.bytes.begin(), record.bytes.end(),
              plugMemory_.begin() + p.node * core::plugs::kPlugRecordSize);
  }
}

core::link::MachineSettings ProcessorSim::DefaultSettings() {
  return {0x00, 0x01, 0x00, 0x00, 0x00, 0x63, 0x63, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00};
}

std::uint8_t ProcessorSim::LearntCode(int key) {
  // This code is used when SetRemoteCode set none for the key: key 5 gives 0xA5.
  return static_cast<std::uint8_t>(0xA0 + key);
}

void ProcessorSim::FactoryReset() {
  core::params::BuildDefaultImage(image_);
  // Every mode slot starts as a copy of the default image.
  modes_.fill(image_);
  settings_ = DefaultSettings();
}

std::chrono::milliseconds ProcessorSim::Now() const {
  // An injected clock takes precedence over the time since construction.
  if (options_.clock) return options_.clock();
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                               started_);
}

std::optional<SimAnswer> ProcessorSim::Handle(std::span<const std::uint8_t> body) {
  std::lock_guard lock(mutex_);
  // Every request is logged, whether or not it gets an answer.
  requests_.emplace_back(body.begin(), body.end());
  ++counters_.requests;
  auto answer = HandleLocked(body);
  if (answer) ++counters_.answers;
  return answer;
}

std::optional<SimAnswer> ProcessorSim::HandlePlugFrame(std::span<const std::uint8_t> body) {
  std::lock_guard lock(mutex_);
  requests_.emplace_back(body.begin(), body.end());
  ++counters_.requests;
  HandlePlugFrameLocked(body);
  // Nothing is ever returned here; any reply comes later through push_.
  return std::nullopt;
}

void ProcessorSim::HandlePlugFrameLocked(std::span<const std::uint8_t> frame) {
  ++counters_.plugFrames;
  zwave_.Handle(frame, [this](Bytes body, std::chrono::milliseconds delay) {
    // push_ is read while the caller holds the mutex. With no push set, the replies are dropped.
    if (push_) push_(body, delay);
  });
}

void ProcessorSim::SetPush(Push push) {
  std::lock_guard lock(mutex_);
  push_ = std::move(push);
}

bool ProcessorSim::PressPlugButton(std::optional<int> node) {
  std::lock_guard lock(mutex_);
  return zwave_.PressButton(node, [this](Bytes body, std::chrono::milliseconds delay) {
    if (push_) push_(body, delay);
  });
}

std::vector<VirtualPlug> ProcessorSim::Plugs() const {
  std::lock_guard lock(mutex_);
  return zwave_.Plugs();
}

void ProcessorSim::SetPlugReachable(int node, bool reachable) {
  std::lock_guard lock(mutex_);
  zwave_.SetReachable(node, reachable);
}

core::plugs::PlugMemory ProcessorSim::PlugMemory() const {
  std::lock_guard lock(mutex_);
  return plugMemory_;
}

void ProcessorSim::SetPlugMemory(const core::plugs::PlugMemory& memory) {
  std::lock_guard lock(mutex_);
  plugMemory_ = memory;
}

std::size_t ProcessorSim::PlugAcksReceived() const {
  std::lock_guard lock(mutex_);
  return zwave_.AcksReceived();
}

// 14 hi lo n: 14 hi lo n and the bytes (cut at the end of plug memory).
Bytes ProcessorSim::ReadPlugBlock(std::span<const std::uint8_t> payload) const {
  // Missing arguments read as 0.
  auto arg = [&](std::size_t i) -> std::uint8_t { return i < payload.size() ? payload[i] : 0; };
  const std::size_t offset = arg(0) * 256u + arg(1);
  // At most 56 bytes are sent. Bytes past the end of plug memory read as 0, and the count in the
  // answer stays n.
  const std::size_t n = std::min<std::size_t>(arg(2), 56);
  Bytes out = {cmd::kPlugStoreRead, arg(0), arg(1), static_cast<std::uint8_t>(n)};
  for (std::size_t i = 0; i < n; ++i) {
    out.push_back(offset + i < plugMemory_.size() ? plugMemory_[offset + i] : 0);
  }
  return out;
}

void ProcessorSim::WritePlugBlock(std::span<const std::uint8_t> payload) {
  if (payload.size() < 3) return;
  const std::size_t offset = payload[0] * 256u + payload[1];
  // The count is capped by the bytes that actually follow the header.
  const auto data = payload.subspan(3, std::min<std::size_t>(payload[2], payload.size() - 3));
  // Writing stops at the end of plug memory, and the rest of the data is dropped.
  for (std::size_t i = 0; i < data.size() && offset + i < plugMemory_.size(); ++i) {
    plugMemory_[offset + i] = data[i];
  }
}

std::optional<SimAnswer> ProcessorSim::HandleLocked(std::span<const std::uint8_t> body) {
  if (body.empty()) return std::nullopt;
  const std::uint8_t command = body[0];
  const auto payload = body.subspan(1);
  auto arg = [&](std::size_t i) -> std::uint8_t { return i < payload.size() ? payload[i] : 0; };
  // A slot number above the last slot is clamped to the last slot.
  auto slot = [&] { return std::min<int>(arg(0), kModeCount - 1); };
  // Every answer starts with the command byte echoed back; the cases append to this body or
  // replace it.
  SimAnswer answer{{command}, {}};

  switch (command) {
    case cmd::kNameModeSlot:
      // The raw slot byte is kept as sent, without clamping.
      namedSlot_ = arg(0);
      break;
    case cmd::kStoreMode:
      currentMode_ = slot();
      // A store copies the working image into the slot; a load, below, copies the slot into the
      // working image.
      modes_[currentMode_] = image_;
      break;
    case cmd::kLoadModeMenu:
    case cmd::kLoadModeButton:
      currentMode_ = slot();
      image_ = modes_[currentMode_];
      break;
    case cmd::kGetMode:
      answer.body.push_back(static_cast<std::uint8_t>(currentMode_));
      break;
    case cmd::kParam:
      StoreParam(payload);
      break;
    case cmd::kGetStatus: {
      const Bytes status = Status();
      answer.body.insert(answer.body.end(), status.begin(), status.end());
      break;
    }
    case cmd::kImageRead: {
      const Bytes block = ReadBlock(payload);
      answer.body.insert(answer.body.end(), block.begin(), block.end());
      break;
    }
    case cmd::kImageWrite:
      WriteBlock(payload, kImageSize);
      break;
    case cmd::kImageWriteEnd:
    case cmd::kEndLearn:
      break;
    case cmd::kLearnKey: {
      // 60 state key code once the remote's key arrives: state 1 for a
      // function the processor knows, 0 (and no code kept) for another.
      const int key = arg(0);
      const bool valid = key >= kFirstLearnKey && key <= kLastLearnKey;
      // With learning answers turned off, the request gets no answer at all and no key is kept.
      if (!options_.answerLearning) return std::nullopt;
      const std::uint8_t code =
          valid ? remoteCodes_[static_cast<std::size_t>(key)].value_or(LearntCode(key)) : 0;
      if (valid) remoteKeys_[static_cast<std::size_t>(key)] = code;
      answer.body.insert(answer.body.end(),
                         {static_cast<std::uint8_t>(valid ? 1 : 0), arg(0), code});
      answer.delay = options_.learnDelay;
      break;
    }
    case cmd::kGetRemoteKeys:
      // Only the first kRemoteKeysAnswerSize bytes of the table are sent.
      answer.body.insert(answer.body.end(), remoteKeys_.begin(),
                         remoteKeys_.begin() + kRemoteKeysAnswerSize);
      break;
    case cmd::kApplyRemoteKeys:
      // A short payload overwrites only the leading keys, and the remaining keys keep their
      // values.
      std::copy_n(payload.begin(), std::min(payload.size(), remoteKeys_.size()),
                  remoteKeys_.begin());
      break;
    case cmd::kFactoryReset:
      // Any other key byte leaves the state untouched, and the answer is the bare echo.
      if (arg(0) == cmd::kFactoryResetKey) {
        FactoryReset();
        ++counters_.factoryResets;
      }
      break;
    case cmd::kGetDspVersion:
      answer.body = Text(command, options_.dspVersion);
      break;
    case cmd::kGetMcuVersion:
      answer.body = Text(command, options_.mcuVersion);
      break;
    case cmd::kGetModelName:
      answer.body = Text(command, options_.modelName);
      break;
    case cmd::kGetProtocol:
      // The answer is the protocol version, then a zero byte, then the board bytes.
      answer.body.push_back(options_.protocolVersion);
      answer.body.push_back(0);
      answer.body.insert(answer.body.end(), options_.board.begin(), options_.board.end());
      break;
    case cmd::kStoreWrite:
      // Store writes also land in image_, but are bounded by kStoreDecodedSize.
      WriteBlock(payload, core::params::kStoreDecodedSize);
      break;
    case cmd::kDisconnect:
      ++counters_.disconnectNotices;
      // A disconnect notice is counted but gets no answer.
      return std::nullopt;
    case cmd::kWriteMachineSettings:
      std::copy_n(payload.begin(), std::min(payload.size(), settings_.size()), settings_.begin());
      break;
    case cmd::kGetMachineSettings:
      answer.body.insert(answer.body.end(), settings_.begin(), settings_.end());
      break;
    case cmd::kPlugFrame: {  // USB: 12, count, frame
      // The count is clamped to the bytes present after it: "12 09 a b c" hands on only the 3
      // bytes a, b and c.
      const std::size_t n = std::min<std::size_t>(arg(0), payload.size() > 0 ? payload.size() - 1 : 0);
      HandlePlugFrameLocked(payload.subspan(payload.empty() ? 0 : 1, n));
      return std::nullopt;
    }
    case cmd::kPlugStoreRead:
      answer.body = ReadPlugBlock(payload);
      break;
    case cmd::kPlugStoreWrite:
      WritePlugBlock(payload);
      break;
    default:
      // An unknown command is still answered with its echoed byte.
      ++counters_.unknownCommands;
      break;
  }
  return answer;
}

void ProcessorSim::StoreParam(std::span<const std::uint8_t> payload) {
  if (payload.size() < kParamHeaderSize) {
    ++counters_.paramsIgnored;
    return;
  }
  const auto place = FindRecordPlace(payload[1], payload[2]);
  if (!place) {
    ++counters_.paramsIgnored;
    return;
  }
  // Only whole 4-byte words after the header count. The copy takes the least of the declared
  // count, the words sent and the record's length: a declared count of 5 with 3 words sent into a
  // 4-word record copies 3 words.
  const std::size_t sentWords = (payload.size() - kParamHeaderSize) / 4;
  const std::size_t words = std::min({std::size_t{payload[3]}, sentWords, place->words});
  std::copy_n(payload.begin() + kParamHeaderSize, 4 * words, image_.begin() + place->offset);
  ++counters_.paramsStored;
}

Bytes ProcessorSim::ReadBlock(std::span<const std::uint8_t> payload) const {
  if (payload.size() < 3) return {};
  const std::size_t offset = Offset(payload[0], payload[1]);
  // An offset past the image yields 0 bytes, while the answer header is still sent.
  const std::size_t available = offset < kImageSize ? kImageSize - offset : 0;
  const std::size_t n = std::min({std::size_t{payload[2]}, kMaxReadBlock, available});
  // The answer repeats the offset and gives the actual count, which may be lower than the count
  // asked for.
  Bytes out = {payload[0], payload[1], static_cast<std::uint8_t>(n)};
  out.insert(out.end(), image_.begin() + offset, image_.begin() + offset + n);
  return out;
}

void ProcessorSim::WriteBlock(std::span<const std::uint8_t> payload, std::size_t limit) {
  if (payload.size() < 3) return;
  const std::size_t offset = Offset(payload[0], payload[1]);
  // A write at or beyond the limit is dropped whole; any other write is cut short at the limit.
  if (offset >= limit) return;
  const auto data = payload.subspan(3);
  const std::size_t n = std::min({std::size_t{payload[2]}, data.size(), limit - offset});
  std::copy_n(data.begin(), n, image_.begin() + offset);
}

Bytes ProcessorSim::Status() const {
  // The record is zeroed and sized like DeviceStatus, so every byte not set below stays 0.
  Bytes status(core::link::DeviceStatus{}.size(), 0);
  const double t = static_cast<double>(Now().count());
  for (std::size_t i = 0; i < kMeterCount; ++i) {
    const double phase =
        2.0 * std::numbers::pi * (t / kMeterPeriodMs + static_cast<double>(i) / 6.0);
    status[i] = static_cast<std::uint8_t>(std::lround(127.5 + 127.5 * std::sin(phase)));
  }
  // The pitch byte is clamped to 10 so that it fits the high nibble, and the stream format is
  // masked to the low nibble.
  const int pitchNibble = std::min<int>(image_[core::params::kPitchByteOffset], kMaxPitchNibble);
  status[kFormatPitchByte] =
      static_cast<std::uint8_t>((pitchNibble << 4) | (options_.streamFormat & 0x0F));
  std::copy(kChipCodes.begin(), kChipCodes.end(), status.begin() + kChipCodesOffset);
  return status;
}

Bytes ProcessorSim::Text(std::uint8_t command, const std::string& text) const {
  const std::size_t n = std::min(text.size(), kMaxTextSize);
  // The text is cut to kMaxTextSize and zero-padded to at least kTextAnswerSize, with the command
  // byte in front.
  Bytes out(1 + std::max(n, kTextAnswerSize), 0);
  out[0] = command;
  std::copy_n(text.begin(), n, out.begin() + 1);
  return out;
}

core::params::DeviceImage ProcessorSim::Image() const {
  std::lock_guard lock(mutex_);
  return image_;
}

core::params::DeviceImage ProcessorSim::ModeImage(int mode) const {
  std::lock_guard lock(mutex_);
  // An out-of-range mode is clamped rather than refused.
  return modes_[static_cast<std::size_t>(std::clamp(mode, 0, kModeCount - 1))];
}

int ProcessorSim::CurrentMode() const {
  std::lock_guard lock(mutex_);
  return currentMode_;
}

std::optional<int> ProcessorSim::NamedSlot() const {
  std::lock_guard lock(mutex_);
  return namedSlot_;
}

core::link::MachineSettings ProcessorSim::Settings() const {
  std::lock_guard lock(mutex_);
  return settings_;
}

void ProcessorSim::SetRemoteCode(int key, std::uint8_t code) {
  std::lock_guard lock(mutex_);
  // Keys outside the learnable range are ignored without any report.
  if (key >= kFirstLearnKey && key <= kLastLearnKey) {
    remoteCodes_[static_cast<std::size_t>(key)] = code;
  }
}

void ProcessorSim::SetAnswerLearning(bool answer) {
  std::lock_guard lock(mutex_);
  // When this is false, later learn requests go unanswered.
  options_.answerLearning = answer;
}

core::link::RemoteKeyTable ProcessorSim::RemoteKeys() const {
  std::lock_guard lock(mutex_);
  return remoteKeys_;
}

std::vector<Bytes> ProcessorSim::Requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

SimCounters ProcessorSim::Counters() const {
  std::lock_guard lock(mutex_);
  return counters_;
}

ProcessorOptions ProcessorSim::Options() const {
  std::lock_guard lock(mutex_);
  return options_;
}

void ProcessorSim::SetImage(const core::params::DeviceImage& image) {
  std::lock_guard lock(mutex_);
  image_ = image;
}

void ProcessorSim::ClearRequests() {
  std::lock_guard lock(mutex_);
  requests_.clear();
}

void ProcessorSim::SetProtocolVersion(std::uint8_t version) {
  std::lock_guard lock(mutex_);
  options_.protocolVersion = version;
}

void ProcessorSim::SetBoard(const core::link::BoardInfo& board) {
  std::lock_guard lock(mutex_);
  options_.board = board;
}

}  // namespace sim
