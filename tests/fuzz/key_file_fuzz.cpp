// Any bytes as an infra-red key file: read, looked up and listed; never a
// crash, and a file that loads lists only what it holds.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/plugs/key_files.h"
#include "fuzz_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const fuzz::ScratchFile file("7.xml");
  static const core::plugs::KeyFiles keys(file.Folder());
  file.Write(data, size);
  std::vector<core::plugs::KeyFiles::Key> list;
  const auto r = keys.ReadKeys(7, list);
  if (r != core::plugs::KeyFiles::Result::Ok && !list.empty()) __builtin_trap();
  if (r == core::plugs::KeyFiles::Result::Ok && size == 0) __builtin_trap();
  for (const auto& k : list) {
    if (k.status < 0) __builtin_trap();
    if (k.index < 0) continue;
    // A lookup finds the first Key with the index, in document order.
    const core::plugs::KeyFiles::Key* first = nullptr;
    for (const auto& other : list) {
      if (other.index == k.index) {
        first = &other;
        break;
      }
    }
    if (keys.GetKeyName(7, k.index) != first->name) __builtin_trap();
  }
  keys.GetKeyName(7, size > 0 ? data[0] : 0);
  return 0;
}
