// Frames from the host through the simulated Z-Wave controller. The first
// byte sets the controller up: bit 0 makes inclusion and exclusion press
// a plug's button by themselves, the other bits choose the node an
// exclusion presses. Then items: a byte of flags (bit 0: the bytes are the
// payload of a request frame, given its length and checksum here so that
// most items reach the commands; bit 1: a button is pressed afterwards, of
// the node in the upper bits, none meaning the first plug in no network),
// a length byte, the bytes. Every body the controller emits is a
// well-formed tunnelled frame; the plugs keep node ids of their own.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "core/link/frames.h"
#include "sim/zwave_controller_sim.h"
#include "tunnelled_frame_check.h"

namespace {

using Bytes = sim::ZwaveControllerSim::Bytes;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  sim::ZwaveOptions options;
  if ((data[0] & 1) != 0) options.pressAfter = std::chrono::milliseconds(0);
  options.pressNode = data[0] >> 1;
  sim::ZwaveControllerSim controller(options);
  const auto emit = [](Bytes body, std::chrono::milliseconds) {
    fuzzcheck::CheckTunnelledFrame(body);
  };

  std::size_t handled = 0;
  for (std::size_t at = 1; at + 1 < size;) {
    const std::uint8_t flags = data[at];
    const std::size_t n = data[at + 1];
    at += 2;
    const std::size_t take = n < size - at ? n : size - at;
    Bytes frame(data + at, data + at + take);
    at += take;
    if ((flags & 1) != 0) {
      frame.insert(frame.begin(), {0x01, static_cast<std::uint8_t>(take + 2), 0x00});
      std::uint8_t x = 0xFF;
      for (std::size_t i = 1; i < frame.size(); ++i) x ^= frame[i];
      frame.push_back(x);
    }
    controller.Handle(frame, emit);
    if (!frame.empty()) ++handled;
    if ((flags & 2) != 0) {
      const int node = flags >> 2;
      controller.PressButton(node == 0 ? std::nullopt : std::optional<int>(node), emit);
    }
  }

  fuzzcheck::Check(controller.FramesReceived() == handled);
  fuzzcheck::Check(controller.BadFrames() + controller.AcksReceived() <= handled);
  std::vector<int> nodes;
  for (const sim::VirtualPlug& p : controller.Plugs()) {
    fuzzcheck::Check(p.node >= 0 && p.node <= 232);
    if (p.node == 0) continue;
    for (int other : nodes) fuzzcheck::Check(other != p.node);
    nodes.push_back(p.node);
  }
  return 0;
}
