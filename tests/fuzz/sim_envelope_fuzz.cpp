// A client's byte stream through the simulator's envelope reassembler,
// cut into chunks whose lengths come from the stream itself. However the
// stream is cut, the envelopes, the counters and what is left waiting are
// those of the stream fed whole.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "sim/envelope_reassembler.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> stream(data, size);
  sim::EnvelopeReassembler whole;
  const std::vector<sim::ReceivedFrame> expected = whole.Feed(stream);

  sim::EnvelopeReassembler chunked;
  std::vector<sim::ReceivedFrame> frames;
  std::size_t at = 0;
  while (at < size) {
    const std::size_t n = 1 + data[at] % 64;
    const std::size_t take = n < size - at ? n : size - at;
    for (auto& f : chunked.Feed(stream.subspan(at, take))) frames.push_back(std::move(f));
    at += take;
  }
  if (frames != expected) __builtin_trap();
  if (!(chunked.Counters() == whole.Counters())) __builtin_trap();
  if (chunked.Pending() != whole.Pending()) __builtin_trap();
  // What waits is at most one envelope short of its last byte, and an
  // envelope carries at most 255 bytes after its length.
  if (whole.Pending() > 256) __builtin_trap();
  for (const auto& f : expected) {
    if (f.body.size() > 253) __builtin_trap();
  }
  return 0;
}
