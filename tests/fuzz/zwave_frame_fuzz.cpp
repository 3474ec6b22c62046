// Any bytes the processor can tunnel from the plug controller (command
// 0x12), and any plug-memory answer (0x14), through the dispatcher on a
// link that records its acknowledgements. Each write is answered at once:
// a synchronous send after the first would otherwise wait out the reply
// timeout.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "core/link/recording_transport.h"
#include "core/session.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static core::link::RecordingTransport* usb =
      new core::link::RecordingTransport(core::link::LinkType::Usb);
  static core::Session* session = [] {
    auto* s = new core::Session;
    s->Dispatcher().SetReadAllStarter(nullptr);
    s->Link().SetTransport(core::link::LinkType::Usb, usb);
    s->Link().State().open = true;
    s->SetSynchronousSends(true);
    s->Plugs().SetAckPause(std::chrono::milliseconds(0));
    usb->SetOnWrite(
        [s](const core::link::RecordingTransport::Record&) { s->Link().ReplyReceived(); });
    return s;
  }();
  if (size == 0) return 0;
  // The first byte picks the command; the rest is the buffer after it.
  std::vector<std::uint8_t> buffer = {0x02, static_cast<std::uint8_t>(data[0] & 1 ? 0x14 : 0x12)};
  buffer.insert(buffer.end(), data + 1, data + size);
  const core::plugs::PlugMemory before = session->PlugStore().Memory();
  session->Dispatcher().DispatchFrame(buffer, buffer.size());
  usb->Clear();

  // Nothing lands outside the plug memory, and a 0x14 answer changes at
  // most the one record or scene it names.
  if (buffer[1] == 0x14) {
    const core::plugs::PlugMemory after = session->PlugStore().Memory();
    std::size_t changed = 0, first = after.size(), last = 0;
    for (std::size_t i = 0; i < after.size(); ++i) {
      if (after[i] != before[i]) {
        ++changed;
        first = std::min(first, i);
        last = i;
      }
    }
    if (changed > 0 && last - first >= 256) __builtin_trap();
  }
  const auto nodes = session->PlugStore().PlugNodes();
  for (int n : nodes) {
    if (n < 2 || n > 232) __builtin_trap();
  }
  return 0;
}
