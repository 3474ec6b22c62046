#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <span>
#include <string>
#include <vector>

namespace core::plugs {

// Z-Wave node ids 0..232; node 1 is the controller itself.
inline constexpr int kNodeCount = 233;
inline constexpr int kControllerNode = 1;
inline constexpr int kFirstPlugNode = 2;
inline constexpr int kLastPlugNode = 232;

// The processor's plug memory: a record per node id, then six scenes.
inline constexpr std::size_t kPlugRecordSize = 28;
inline constexpr std::size_t kSceneCount = 6;
inline constexpr std::size_t kSceneSteps = 28;
inline constexpr std::size_t kSceneSize = kSceneSteps * 2;
inline constexpr std::size_t kScenesOffset = kNodeCount * kPlugRecordSize;                // 6524
inline constexpr std::size_t kPlugMemorySize = kScenesOffset + kSceneCount * kSceneSize;  // 6860
inline constexpr std::size_t kPlugNameUnits = 12;  // UTF-16 units, the last one a zero
inline constexpr std::size_t kMaxPlugNameChars = kPlugNameUnits - 1;

using PlugMemory = std::array<std::uint8_t, kPlugMemorySize>;

// Plug types (byte 0 of a record).
inline constexpr std::uint8_t kNoPlug = 0;
inline constexpr std::uint8_t kSwitchPlug = 1;
inline constexpr std::uint8_t kDimmerPlug = 2;

// Scene step ids besides node ids 1..232.
inline constexpr std::uint8_t kEmptyStep = 0;
inline constexpr std::uint8_t kWaitStep = 240;
inline constexpr std::uint8_t kHdmiStep = 254;

// Node value codes.
inline constexpr std::uint8_t kValueOff = 0;
inline constexpr std::uint8_t kValueFull = 99;
inline constexpr std::uint8_t kSendKeyBase = 128;
inline constexpr std::uint8_t kLearnKeyBase = 192;
inline constexpr std::uint8_t kValueOn = 255;

// One 28-byte record: type, three zeros, 12 UTF-16LE units of name.
struct PlugRecord {
  std::array<std::uint8_t, kPlugRecordSize> bytes{};

  std::uint8_t Type() const { return bytes[0]; }
  // The name up to its first zero unit (at most 12 units).
  std::u16string Name() const;
  // Type in byte 0, bytes 1..3 zero, the name cut to 11 units and ended by
  // a zero unit, the rest zero.
  static PlugRecord Make(std::uint8_t type, std::u16string_view name);
  friend bool operator==(const PlugRecord&, const PlugRecord&) = default;
};

struct SceneStep {
  std::uint8_t id = kEmptyStep;
  std::uint8_t value = 0;
  friend bool operator==(const SceneStep&, const SceneStep&) = default;
};
using Scene = std::array<SceneStep, kSceneSteps>;

struct PlugNodeEntry {
  std::uint8_t present = 0;  // the node id itself when listed, else 0
  std::uint8_t value = 0;    // the last value sent to or reported by the node
};

// The PC's mirror of the controller's node list and of the plug memory,
// shared by the receiving thread, the plug runs and the user interface.
// Every member locks; readers get copies.
class PlugStore {
 public:
  // ---- PlugNodeTable
  PlugNodeEntry Node(int node) const;  // zeros outside 0..232
  bool Present(int node) const;
  // The present plug nodes 2..232, in order.
  std::vector<int> PlugNodes() const;
  void SetNodeList(std::span<const std::uint8_t> bitmask);  // clears, then marks
  void SetPresent(int node, bool present);
  void SetNodeValue(int node, std::uint8_t value);

  // ---- PlugRecord table and SceneTable (the plug memory image)
  PlugRecord Record(int node) const;  // an empty record outside 0..232
  void SetRecord(int node, const PlugRecord& record);
  Scene SceneAt(int scene) const;  // an empty scene outside 0..5
  void SetScene(int scene, const Scene& steps);
  void ClearScenes();
  PlugMemory Memory() const;
  void SetMemory(const PlugMemory& memory);
  // Bytes of a scene or record as they go to plug memory.
  static std::array<std::uint8_t, kSceneSize> SceneBytes(const Scene& scene);

  // A plug-memory answer at `offset`: copied to the start of the record or
  // scene that holds the offset (cut at the end of plug memory). False,
  // storing nothing, beyond 6859.
  bool StoreMemoryBlock(std::size_t offset, std::span<const std::uint8_t> data);

  // ---- The pending new-plug record, written to the node an inclusion adds.
  void SetPendingRecord(const PlugRecord& record);
  PlugRecord PendingRecord() const;

  // ---- Flags
  std::atomic<bool> nodeListReceived{false};
  std::atomic<bool> acknowledged{false};
  std::atomic<bool> transmitFailed{false};  // the last callback said: not acknowledged by the node
  std::atomic<bool> synchronised{false};
  std::atomic<int> sceneToRun{0};
  std::atomic<int> addRemoveStep{0};  // 0 remove only, 1 remove then add
  std::atomic<int> learningKey{0};    // the key index being learnt

 private:
  mutable std::mutex mutex_;
  std::array<PlugNodeEntry, kNodeCount> nodes_{};
  PlugMemory memory_{};
  PlugRecord pending_{};
};

// The UTF-16 text of UTF-8 and back (names and key names).
std::u16string Utf16FromUtf8(std::string_view text);
std::string Utf8FromUtf16(std::u16string_view text);

}  // namespace core::plugs
