/*
 * Keeps the processor's records for one session behind a single mutex. DeviceIdentity is a 60-byte
 * buffer with typed views: a little-endian protocol version and NUL-terminated text fields.
 * DeviceRecords returns copies, never references, so a reader on the UI thread gets a consistent
 * snapshot while the receiving thread writes. The settings exist twice, as working_ for edits and
 * device_ for the processor's copy. ReceiveSettings, DiscardSettingEdits and CommitSettingEdits
 * move data between these two copies.
 */
#include "core/link/device_records.h"

#include <algorithm>
#include <cstring>

namespace core::link {

std::int32_t DeviceIdentity::ProtocolVersion() const {
  // Example: bytes 14 00 00 00 give 20. The unsigned-to-signed cast lets negative versions
  // round-trip through SetProtocolVersion.
  const std::uint32_t v = std::uint32_t{bytes[0]} | (std::uint32_t{bytes[1]} << 8) |
                          (std::uint32_t{bytes[2]} << 16) | (std::uint32_t{bytes[3]} << 24);
  return static_cast<std::int32_t>(v);
}

void DeviceIdentity::SetProtocolVersion(std::int32_t version) {
  const auto v = static_cast<std::uint32_t>(version);
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

std::string DeviceIdentity::Text(std::size_t offset, std::size_t size) const {
  const auto* begin = bytes.data() + offset;
  // A text ends at its first NUL or at the end of its field, whichever comes first; a field
  // without a NUL yields all `size` bytes.
  const auto* end = std::find(begin, begin + size, std::uint8_t{0});
  return std::string(begin, end);
}

void DeviceIdentity::SetText(std::size_t offset, std::size_t size, std::string_view s) {
  // The whole field is zeroed first, so a shorter text leaves none of the old tail. Copying at
  // most size - 1 bytes keeps a terminator: a 40-character model name stores 31 bytes and a NUL.
  std::fill_n(bytes.begin() + offset, size, std::uint8_t{0});
  const std::size_t n = std::min(s.size(), size - 1);
  std::memcpy(bytes.data() + offset, s.data(), n);
}

DeviceIdentity DeviceIdentity::Placeholder() {
  DeviceIdentity id;
  id.SetProtocolVersion(17);
  id.SetModelName("Unknown");
  id.SetMcuVersion("2016-10-03");
  id.SetDspVersion("2016-11-30");
  return id;
}

void DeviceRecords::ResetToStartup() {
  std::lock_guard lock(mutex_);
  // The whole reset runs under one lock, so a reader sees either the old records or the start-up
  // ones, never a mix.
  identity_ = DeviceIdentity::Placeholder();
  status_.fill(0);
  board_.fill(0);
  working_.fill(0);
  device_.fill(0);
  device_[5] = 0x63;
  device_[6] = 0x63;
  remoteKeys_.fill(0);
  currentMode_ = 0;
  settingsChanged_ = false;
  errorBoxShown_ = false;
}

// Each record gets a getter that returns a copy and a setter that replaces it, both under the
// records' lock.
#define DSPTUNER_RECORD_ACCESSORS(Type, Getter, Setter, member) \
  Type DeviceRecords::Getter() const {                          \
    std::lock_guard lock(mutex_);                               \
    return member;                                              \
  }                                                             \
  void DeviceRecords::Setter(const Type& value) {               \
    std::lock_guard lock(mutex_);                               \
    member = value;                                             \
  }

DSPTUNER_RECORD_ACCESSORS(DeviceIdentity, Identity, SetIdentity, identity_)
DSPTUNER_RECORD_ACCESSORS(DeviceStatus, Status, SetStatus, status_)
DSPTUNER_RECORD_ACCESSORS(BoardInfo, Board, SetBoard, board_)
DSPTUNER_RECORD_ACCESSORS(MachineSettings, WorkingSettings, SetWorkingSettings, working_)
DSPTUNER_RECORD_ACCESSORS(MachineSettings, DeviceSettings, SetDeviceSettings, device_)
DSPTUNER_RECORD_ACCESSORS(RemoteKeyTable, RemoteKeys, SetRemoteKeys, remoteKeys_)
#undef DSPTUNER_RECORD_ACCESSORS

MachineSettings DeviceRecords::UpdateWorkingSettings(
    const std::function<void(MachineSettings&)>& edit) {
  std::lock_guard lock(mutex_);
  // A null `edit` just returns the current working copy.
  if (edit) edit(working_);
  return working_;
}

void DeviceRecords::ReceiveSettings(std::span<const std::uint8_t> bytes) {
  std::lock_guard lock(mutex_);
  // Example: a 10-byte record overwrites device_[0..9], while bytes 10..13 keep their earlier
  // values. working_ then takes the whole device copy, dropping any edits.
  const std::size_t n = std::min(bytes.size(), device_.size());
  std::copy_n(bytes.begin(), n, device_.begin());
  working_ = device_;
}

MachineSettings DeviceRecords::DiscardSettingEdits() {
  std::lock_guard lock(mutex_);
  working_ = device_;
  return working_;
}

MachineSettings DeviceRecords::CommitSettingEdits() {
  std::lock_guard lock(mutex_);
  device_ = working_;
  return device_;
}

void DeviceRecords::ClearStatus() {
  std::lock_guard lock(mutex_);
  status_.fill(0);
}

int DeviceRecords::CurrentMode() const {
  std::lock_guard lock(mutex_);
  return currentMode_;
}
void DeviceRecords::SetCurrentMode(int mode) {
  std::lock_guard lock(mutex_);
  currentMode_ = mode;
}
bool DeviceRecords::SettingsChanged() const {
  std::lock_guard lock(mutex_);
  return settingsChanged_;
}
void DeviceRecords::SetSettingsChanged(bool changed) {
  std::lock_guard lock(mutex_);
  settingsChanged_ = changed;
}
bool DeviceRecords::ErrorBoxShown() const {
  std::lock_guard lock(mutex_);
  return errorBoxShown_;
}
void DeviceRecords::SetErrorBoxShown(bool shown) {
  std::lock_guard lock(mutex_);
  errorBoxShown_ = shown;
}

}  // namespace core::link
