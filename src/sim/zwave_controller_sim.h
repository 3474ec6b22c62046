#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace sim {

// A plug the simulated controller can reach.
struct VirtualPlug {
  enum class Kind { Switch, Dimmer, Blaster };
  Kind kind = Kind::Switch;
  int node = 0;  // 0: in no network (a plug waiting to be added)
  std::uint8_t value = 0;
  bool reachable = true;
  std::array<bool, 64> learnt{};
};

struct ZwaveOptions {
  bool present = true;  // false: the module never answers
  // In the network as nodes 2, 3, 4, and one plug waiting to be added.
  std::vector<VirtualPlug> plugs = {{VirtualPlug::Kind::Switch, 2},
                                    {VirtualPlug::Kind::Dimmer, 3},
                                    {VirtualPlug::Kind::Blaster, 4},
                                    {VirtualPlug::Kind::Switch, 0}};
  // Inclusion and exclusion press the button of a plug by themselves after
  // this long (negative: they wait for PressButton).
  std::chrono::milliseconds pressAfter{-1};
  // The node whose button the automatic press presses during an exclusion
  // (0: the first plug in no network).
  int pressNode = 0;
  // When set, asked at each automatic exclusion press instead of pressNode
  // (a demonstration follows what the PC is doing).
  std::function<int()> choosePressNode;
  std::chrono::milliseconds learnDelay{300};  // blaster: ready to learnt
};

// Parses "switch,dimmer,ir" into plugs numbered from node 2 (or, with
// `networked` false, plugs in no network); false on an unknown kind.
bool ParsePlugKinds(const std::string& text, bool networked, std::vector<VirtualPlug>& out);

// The Z-Wave controller module behind the processor's tunnel: node 1 and
// virtual plugs. Not locked: ProcessorSim calls it under its own lock.
class ZwaveControllerSim {
 public:
  using Bytes = std::vector<std::uint8_t>;
  // Hands a tunnelled frame (as the body 12, count, frame) to the host
  // after `delay`.
  using Emit = std::function<void(Bytes body, std::chrono::milliseconds delay)>;

  explicit ZwaveControllerSim(ZwaveOptions options = {}) : options_(std::move(options)) {}

  // One frame from the host (the Serial API frame, or an acknowledgement).
  void Handle(std::span<const std::uint8_t> frame, const Emit& emit);
  // The button of the plug at `node` (none: the first plug in no network)
  // pressed for three seconds. True when an inclusion or exclusion took it.
  bool PressButton(std::optional<int> node, const Emit& emit);

  std::vector<VirtualPlug> Plugs() const { return options_.plugs; }
  void SetReachable(int node, bool reachable);
  // Frames received from the host, acknowledgements included.
  std::size_t FramesReceived() const { return framesReceived_; }
  std::size_t AcksReceived() const { return acksReceived_; }
  std::size_t BadFrames() const { return badFrames_; }

  // A frame from the controller: 01, LEN, type, function, fields, checksum.
  static Bytes Frame(std::uint8_t type, std::uint8_t function,
                     std::initializer_list<std::uint8_t> fields);
  static Bytes Frame(std::uint8_t type, std::uint8_t function, const Bytes& fields);

 private:
  enum class Mode { Idle, Including, Excluding };
  VirtualPlug* PlugAt(int node);
  int FreeNode() const;
  void SendData(std::span<const std::uint8_t> payload, const Emit& emit);
  void Report(int node, std::uint8_t value, std::chrono::milliseconds delay, const Emit& emit);

  ZwaveOptions options_;
  Mode mode_ = Mode::Idle;
  std::size_t framesReceived_ = 0, acksReceived_ = 0, badFrames_ = 0;
};

}  // namespace sim
