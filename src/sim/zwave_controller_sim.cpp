/*
 * Simulates the Z-Wave controller module behind the processor's tunnel. Handle checks each host
 * frame's length and XOR checksum, acknowledges it, then answers by function byte; every answer
 * leaves through the Emit callback as a tunnel body with a delay. The plug list in options_ is the
 * network state, with node 0 meaning outside it. A started inclusion or exclusion sets mode_, so
 * the next PressButton adds or removes one plug and returns mode_ to Idle.
 */
#include "sim/zwave_controller_sim.h"

#include <algorithm>
#include <sstream>

namespace sim {

using namespace std::chrono_literals;
using Bytes = ZwaveControllerSim::Bytes;

namespace {

constexpr std::uint8_t kRequest = 0x00, kResponse = 0x01;

// Builds the tunnel body 0x12, frame length, frame; for example, a 5-byte frame gets the prefix 12
// 05.
Bytes Tunnel(const Bytes& frame) {
  Bytes body = {0x12, static_cast<std::uint8_t>(frame.size())};
  body.insert(body.end(), frame.begin(), frame.end());
  return body;
}

}  // namespace

bool ParsePlugKinds(const std::string& text, bool networked, std::vector<VirtualPlug>& out) {
  out.clear();
  std::stringstream in(text);
  std::string item;
  int node = 2;
  while (std::getline(in, item, ',')) {
    if (item.empty()) continue;
    VirtualPlug p;
    if (item == "switch") {
      p.kind = VirtualPlug::Kind::Switch;
    } else if (item == "dimmer") {
      p.kind = VirtualPlug::Kind::Dimmer;
    } else if (item == "ir") {
      p.kind = VirtualPlug::Kind::Blaster;
    } else {
      return false;
    }
    p.node = networked ? node++ : 0;
    out.push_back(p);
  }
  // Items are numbered from node 2 in order, and empty items between commas are skipped. The count
  // ends one past the last node used, so at most 231 networked plugs (nodes 2 to 232) pass. On an
  // unknown kind, `out` keeps the plugs parsed so far.
  return !networked || node <= 233;
}

// LEN counts type, function, fields and checksum, and the checksum is 0xFF XORed with every byte
// from LEN on. Example: Frame(kResponse, 0x13, {0x01}) gives 01 04 01 13 01 with checksum E8.
Bytes ZwaveControllerSim::Frame(std::uint8_t type, std::uint8_t function, const Bytes& fields) {
  Bytes f = {0x01, static_cast<std::uint8_t>(fields.size() + 3), type, function};
  f.insert(f.end(), fields.begin(), fields.end());
  std::uint8_t cs = 0xFF;
  for (std::size_t i = 1; i < f.size(); ++i) cs ^= f[i];
  f.push_back(cs);
  return f;
}

Bytes ZwaveControllerSim::Frame(std::uint8_t type, std::uint8_t function,
                                std::initializer_list<std::uint8_t> fields) {
  return Frame(type, function, Bytes(fields));
}

VirtualPlug* ZwaveControllerSim::PlugAt(int node) {
  for (VirtualPlug& p : options_.plugs) {
    if (node != 0 && p.node == node) return &p;
  }
  return nullptr;
}

int ZwaveControllerSim::FreeNode() const {
  for (int n = 2; n <= 232; ++n) {
    if (std::none_of(options_.plugs.begin(), options_.plugs.end(),
                     [n](const VirtualPlug& p) { return p.node == n; })) {
      return n;
    }
  }
  return 0;
}

void ZwaveControllerSim::SetReachable(int node, bool reachable) {
  if (VirtualPlug* p = PlugAt(node)) p->reachable = reachable;
}

void ZwaveControllerSim::Report(int node, std::uint8_t value, std::chrono::milliseconds delay,
                                const Emit& emit) {
  // Application command handler: rx status, node, length 3, Basic Report.
  emit(Tunnel(
           Frame(kRequest, 0x04, {0x00, static_cast<std::uint8_t>(node), 0x03, 0x20, 0x03, value})),
       delay);
}

void ZwaveControllerSim::Handle(std::span<const std::uint8_t> frame, const Emit& emit) {
  if (!options_.present || frame.empty()) return;
  ++framesReceived_;
  if (frame[0] == 0x06) {
    ++acksReceived_;
    return;
  }
  // 01 LEN type payload checksum, the checksum over LEN..payload.
  if (frame.size() < 5 || frame[0] != 0x01 || frame[1] + 2u != frame.size()) {
    ++badFrames_;
    return;
  }
  // Uses the same checksum as Frame. A mismatch, like a wrong length above, only counts a bad
  // frame and sends no acknowledgement.
  std::uint8_t x = 0xFF;
  for (std::size_t i = 1; i + 1 < frame.size(); ++i) x ^= frame[i];
  if (x != frame.back()) {
    ++badFrames_;
    return;
  }
  // Every valid frame is acknowledged at once, before any answer, including frames with unknown
  // functions.
  emit({0x12, 0x01, 0x06}, 0ms);
  // payload runs from the function byte to the last field, without the checksum; arg() reads 0
  // past its end.
  const auto payload = frame.subspan(3, frame.size() - 4);
  auto arg = [&](std::size_t i) -> std::uint8_t { return i < payload.size() ? payload[i] : 0; };
  switch (arg(0)) {
    case 0x02: {  // get init data
      // The mask has 29 bytes, one bit per node 1 to 232. Node n sets bit (n - 1) % 8 of byte (n -
      // 1) / 8; for example, node 10 sets bit 1 of byte 1.
      Bytes fields = {0x05, 0x08, 29};
      Bytes mask(29, 0);
      mask[0] |= 1;  // node 1, the controller
      for (const VirtualPlug& p : options_.plugs) {
        if (p.node >= 1 && p.node <= 232) mask[(p.node - 1) / 8] |= 1 << ((p.node - 1) % 8);
      }
      fields.insert(fields.end(), mask.begin(), mask.end());
      fields.push_back(0x05);
      fields.push_back(0x00);
      emit(Tunnel(Frame(kResponse, 0x02, fields)), 5ms);
      break;
    }
    case 0x13:
      if (arg(1) == 0x05 && payload.size() == 3) break;  // the stop request: nothing to stop
      SendData(payload, emit);
      break;
    case 0x42:  // set default: the network is forgotten
      for (VirtualPlug& p : options_.plugs) p.node = 0;
      mode_ = Mode::Idle;
      emit(Tunnel(Frame(kRequest, 0x42, {arg(1)})), 50ms);
      break;
    case 0x4A:
    case 0x4B: {
      const bool inclusion = arg(0) == 0x4A;
      if (arg(1) == 0x05) {  // stop
        mode_ = Mode::Idle;
        break;
      }
      if (arg(1) != 0x01) break;
      mode_ = inclusion ? Mode::Including : Mode::Excluding;
      emit(Tunnel(Frame(kRequest, arg(0), {arg(2), 0x01, 0x00, 0x00})), 5ms);
      if (options_.pressAfter.count() >= 0) {
        // Inclusion always presses the first plug outside the network; exclusion presses the
        // chosen node, and 0 also means that first plug.
        const int chosen = options_.choosePressNode ? options_.choosePressNode() : options_.pressNode;
        const std::optional<int> node =
            !inclusion && chosen != 0 ? std::optional<int>(chosen) : std::nullopt;
        // The press happens now; its reports come after the delay.
        PressButton(node, [&](Bytes body, std::chrono::milliseconds delay) {
          emit(std::move(body), delay + options_.pressAfter);
        });
      }
      break;
    }
    default:
      break;  // acknowledged, nothing more
  }
}

// The payload holds function, node, command length, the command bytes, one more byte, then the
// callback id. The callback reads as 0 when the payload is too short; with length 3 it needs 8
// bytes and is read at index 7.
void ZwaveControllerSim::SendData(std::span<const std::uint8_t> payload, const Emit& emit) {
  auto arg = [&](std::size_t i) -> std::uint8_t { return i < payload.size() ? payload[i] : 0; };
  const int node = arg(1);
  const std::size_t length = arg(2);
  const std::uint8_t callback = payload.size() >= 3 + length + 2 ? arg(3 + length + 1) : 0;
  // After the immediate response, the callback status is 0x01 after 40 ms for an unknown, unplaced
  // or unreachable node, and 0x00 after 10 ms otherwise.
  emit(Tunnel(Frame(kResponse, 0x13, {0x01})), 2ms);
  VirtualPlug* plug = PlugAt(node);
  const bool basicSet = length == 3 && arg(3) == 0x20 && arg(4) == 0x01;
  if (plug == nullptr || !plug->reachable) {
    emit(Tunnel(Frame(kRequest, 0x13, {callback, 0x01})), 40ms);
    return;
  }
  emit(Tunnel(Frame(kRequest, 0x13, {callback, 0x00})), 10ms);
  if (!basicSet) return;
  const std::uint8_t value = arg(5);
  switch (plug->kind) {
    case VirtualPlug::Kind::Switch:
      // Off, or on: 255 (the switch dialog's "on") stays 255 as a binary
      // switch reports it; any level turns it fully on.
      plug->value = value == 0 ? 0 : value == 0xFF ? 0xFF : 99;
      Report(node, plug->value, 20ms, emit);
      break;
    case VirtualPlug::Kind::Dimmer:
      // 255 becomes 99 and other levels are capped at 99; for example, 150 gives 99 and 40 stays
      // 40.
      plug->value = value == 255 ? 99 : std::min<std::uint8_t>(value, 99);
      Report(node, plug->value, 20ms, emit);
      break;
    case VirtualPlug::Kind::Blaster:
      // Values 192 to 255 learn slot value - 192, and 128 to 191 play slot value - 128, both
      // within the 64 entries; below 128 nothing is reported.
      if (value >= 192) {
        Report(node, 2, 20ms, emit);  // ready for a key press
        plug->learnt[value - 192] = true;
        Report(node, 3, options_.learnDelay, emit);  // learnt
      } else if (value >= 128) {
        Report(node, plug->learnt[value - 128] ? 6 : 7, 30ms, emit);
      }
      break;
  }
}

// A given node is looked up through PlugAt (none for 0), otherwise the first plug outside the
// network is used. mode_ returns to Idle before any report, so a second press returns false.
bool ZwaveControllerSim::PressButton(std::optional<int> node, const Emit& emit) {
  VirtualPlug* plug = nullptr;
  if (node) {
    plug = PlugAt(*node);
  } else {
    for (VirtualPlug& p : options_.plugs) {
      if (p.node == 0) {
        plug = &p;
        break;
      }
    }
  }
  if (mode_ == Mode::Including) {
    mode_ = Mode::Idle;
    // Inclusion fails when there is no plug, the plug already has a node, or nodes 2 to 232 are
    // all taken. Otherwise the plug gets the lowest free node, which the second report carries.
    if (plug == nullptr || plug->node != 0 || FreeNode() == 0) {
      emit(Tunnel(Frame(kRequest, 0x4A, {0x30, 0x07, 0x00, 0x00})), 10ms);
      return true;
    }
    plug->node = FreeNode();
    const auto n = static_cast<std::uint8_t>(plug->node);
    emit(Tunnel(Frame(kRequest, 0x4A, {0x30, 0x02, 0x00, 0x00})), 10ms);
    emit(Tunnel(Frame(kRequest, 0x4A, {0x30, 0x05, n, 0x00})), 100ms);
    return true;
  }
  if (mode_ == Mode::Excluding) {
    mode_ = Mode::Idle;
    if (plug == nullptr) {
      emit(Tunnel(Frame(kRequest, 0x4B, {0x09, 0x07, 0x00, 0x00})), 10ms);
      return true;
    }
    const auto n = static_cast<std::uint8_t>(plug->node);
    plug->node = 0;
    emit(Tunnel(Frame(kRequest, 0x4B, {0x09, 0x03, 0x00, 0x00})), 10ms);  // removing
    emit(Tunnel(Frame(kRequest, 0x4B, {0x09, 0x06, n, 0x00})), 100ms);
    return true;
  }
  return false;
}

}  // namespace sim
