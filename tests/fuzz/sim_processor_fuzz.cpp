// Request bodies from a host, through the simulated processor (and, for
// pass-through bodies, its plug controller). Each item: a byte whose high
// bit marks a plug frame and whose low bits give the length (a plug item
// of length 127 presses the button of the first plug in no network), then
// the body. Every answer and every pushed body fits a USB report and begins
// with its command; a block read answers with what the image or plug memory
// holds; what the plug controller pushes is a well-formed frame.
#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "core/link/frames.h"
#include "sim/processor_sim.h"
#include "tunnelled_frame_check.h"

namespace {}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  sim::ProcessorOptions options;
  options.clock = [] { return std::chrono::milliseconds(1234); };
  sim::ProcessorSim processor(options);
  processor.SetPush([](const sim::Bytes& body, std::chrono::milliseconds) {
    fuzzcheck::CheckTunnelledFrame(body);
  });

  for (std::size_t at = 0; at < size;) {
    const bool plug = (data[at] & 0x80) != 0;
    const std::size_t n = data[at++] & 0x7F;
    if (plug && n == 0x7F) {
      processor.PressPlugButton();
      continue;
    }
    const std::size_t take = n < size - at ? n : size - at;
    const std::span<const std::uint8_t> body(data + at, take);
    at += take;
    const std::optional<sim::SimAnswer> answer =
        plug ? processor.HandlePlugFrame(body) : processor.Handle(body);
    if (plug || body.empty() || body[0] == 0x8A || body[0] == 0x12) {
      fuzzcheck::Check(!answer);
      continue;
    }
    fuzzcheck::Check(answer.has_value() && !answer->body.empty() && answer->body[0] == body[0]);
    fuzzcheck::Check(answer->body.size() <= core::link::kUsbMaxBody);
    // A block read answers with the bytes the image or plug memory holds.
    const sim::Bytes& a = answer->body;
    if (body[0] == 0x30 && a.size() > 1) {
      fuzzcheck::Check(a.size() >= 4 && a.size() == 4u + a[3]);
      const std::size_t offset = a[1] * 256u + a[2];
      const auto image = processor.Image();
      fuzzcheck::Check(offset + a[3] <= image.size() || a[3] == 0);
      fuzzcheck::Check(
          std::equal(a.begin() + 4, a.end(), image.begin() + std::min(offset, image.size())));
    }
    if (body[0] == 0x14) {
      fuzzcheck::Check(a.size() >= 4 && a.size() == 4u + a[3]);
      const std::size_t offset = a[1] * 256u + a[2];
      const auto memory = processor.PlugMemory();
      for (std::size_t i = 4; i < a.size(); ++i) {
        const std::size_t at = offset + i - 4;
        fuzzcheck::Check(a[i] == (at < memory.size() ? memory[at] : 0));
      }
    }
  }

  const int mode = processor.CurrentMode();
  fuzzcheck::Check(mode >= 0 && mode < sim::kModeCount);
  std::vector<int> nodes;
  for (const sim::VirtualPlug& p : processor.Plugs()) {
    fuzzcheck::Check(p.node >= 0 && p.node <= 232);
    if (p.node == 0) continue;
    for (int other : nodes) fuzzcheck::Check(other != p.node);
    nodes.push_back(p.node);
  }
  return 0;
}
