// Any bytes as a plug memory backup (what `dsptunectl plugs restore`
// loads): a file of exactly 6860 bytes loads as it is, any other leaves the
// memory alone. Then the bytes, cut or padded with zeros to the memory's
// size, are loaded and read as the plug commands read a memory: records,
// names and scenes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/plugs/plug_store.h"
#include "core/presets/plug_memory_file.h"
#include "fuzz_file.h"

namespace {

using namespace core::plugs;

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

// The name with every unpaired surrogate replaced, as UTF-8 keeps it.
std::u16string Repaired(const std::u16string& name) {
  std::u16string out;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const char16_t u = name[i];
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < name.size() && name[i + 1] >= 0xDC00 &&
        name[i + 1] <= 0xDFFF) {
      out += u;
      out += name[++i];
    } else {
      out += u >= 0xD800 && u <= 0xDFFF ? u'\uFFFD' : u;
    }
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const fuzz::ScratchFile file("plugs.bin");
  using core::presets::kPlugMemoryFileSize;

  file.Write(data, size);
  PlugMemory memory;
  memory.fill(0xA5);
  auto r = core::presets::LoadPlugMemoryFile(file.Path(), memory);
  if (size == kPlugMemoryFileSize) {
    Check(static_cast<bool>(r) && std::equal(memory.begin(), memory.end(), data));
  } else {
    Check(r.code == core::presets::PlugMemoryFileResult::Code::WrongSize);
    Check(std::all_of(memory.begin(), memory.end(), [](std::uint8_t b) { return b == 0xA5; }));
  }

  std::vector<std::uint8_t> padded(data, data + std::min(size, kPlugMemoryFileSize));
  padded.resize(kPlugMemoryFileSize, 0);
  file.Write(padded.data(), padded.size());
  r = core::presets::LoadPlugMemoryFile(file.Path(), memory);
  Check(static_cast<bool>(r) && std::equal(memory.begin(), memory.end(), padded.begin()));

  PlugStore store;
  store.SetMemory(memory);
  for (int node = 0; node < kNodeCount; ++node) {
    const PlugRecord record = store.Record(node);
    Check(std::equal(record.bytes.begin(), record.bytes.end(),
                     padded.begin() + node * kPlugRecordSize));
    const std::u16string name = record.Name();
    Check(name.size() <= kPlugNameUnits);
    // Shown as UTF-8 and typed back, a name comes back whole.
    Check(Utf16FromUtf8(Utf8FromUtf16(name)) == Repaired(name));
  }
  for (int scene = 0; scene < static_cast<int>(kSceneCount); ++scene) {
    const auto bytes = PlugStore::SceneBytes(store.SceneAt(scene));
    Check(std::equal(bytes.begin(), bytes.end(),
                     padded.begin() + kScenesOffset + scene * kSceneSize));
  }
  Check(store.Memory() == memory);
  return 0;
}
