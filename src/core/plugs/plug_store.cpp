/*
 * Holds the plug controller state shared by the receiving thread and the runs: one entry per node
 * (present, value), a byte image of the plug memory (node records followed by the scenes) and a
 * pending record used at inclusion. Every accessor takes mutex_ and copies in or out, so callers
 * work on snapshots. Also converts plug names between UTF-8 and UTF-16.
 */
#include "core/plugs/plug_store.h"

#include <algorithm>

namespace core::plugs {

std::u16string PlugRecord::Name() const {
  std::u16string name;
  for (std::size_t i = 0; i < kPlugNameUnits; ++i) {
    // Names are little-endian UTF-16 units from byte 4, stopping at a zero unit: bytes 0x41, 0x00
    // give u'A'.
    const char16_t unit = static_cast<char16_t>(bytes[4 + 2 * i] | (bytes[5 + 2 * i] << 8));
    if (unit == 0) break;
    name.push_back(unit);
  }
  return name;
}

PlugRecord PlugRecord::Make(std::uint8_t type, std::u16string_view name) {
  PlugRecord r;
  r.bytes[0] = type;
  std::size_t n = std::min(name.size(), kMaxPlugNameChars);
  // A character outside the basic plane is kept whole or not at all.
  if (n == kMaxPlugNameChars && n < name.size() && name[n - 1] >= 0xD800 && name[n - 1] <= 0xDBFF)
    --n;
  for (std::size_t i = 0; i < n; ++i) {
    r.bytes[4 + 2 * i] = static_cast<std::uint8_t>(name[i] & 0xFF);
    r.bytes[5 + 2 * i] = static_cast<std::uint8_t>(name[i] >> 8);
  }
  return r;
}

namespace {
bool ValidNode(int node) {
  return node >= 0 && node < kNodeCount;
}
bool ValidScene(int scene) {
  return scene >= 0 && scene < static_cast<int>(kSceneCount);
}
std::size_t SceneOffset(int scene) {
  return kScenesOffset + kSceneSize * scene;
}
}  // namespace

PlugNodeEntry PlugStore::Node(int node) const {
  // An invalid node gives a default entry instead of going out of range.
  if (!ValidNode(node)) return {};
  std::lock_guard lock(mutex_);
  return nodes_[node];
}

bool PlugStore::Present(int node) const {
  // present holds the node's number rather than 1.
  return Node(node).present != 0;
}

std::vector<int> PlugStore::PlugNodes() const {
  std::vector<int> out;
  std::lock_guard lock(mutex_);
  for (int n = kFirstPlugNode; n <= kLastPlugNode; ++n) {
    if (nodes_[n].present != 0) out.push_back(n);
  }
  return out;
}

// Clears every entry, values included, before setting; bit j of byte i is node i*8+j+1, so byte 0
// = 0x03 marks nodes 1 and 2.
void PlugStore::SetNodeList(std::span<const std::uint8_t> bitmask) {
  std::lock_guard lock(mutex_);
  nodes_.fill({});
  for (std::size_t i = 0; i < bitmask.size(); ++i) {
    for (int j = 0; j < 8; ++j) {
      const std::size_t node = i * 8 + j + 1;
      if (node < kNodeCount && (bitmask[i] >> j & 1) != 0) {
        nodes_[node].present = static_cast<std::uint8_t>(node);
      }
    }
  }
}

void PlugStore::SetPresent(int node, bool present) {
  if (!ValidNode(node)) return;
  std::lock_guard lock(mutex_);
  nodes_[node].present = present ? static_cast<std::uint8_t>(node) : 0;
}

void PlugStore::SetNodeValue(int node, std::uint8_t value) {
  if (!ValidNode(node)) return;
  std::lock_guard lock(mutex_);
  nodes_[node].value = value;
}

PlugRecord PlugStore::Record(int node) const {
  PlugRecord r;
  if (!ValidNode(node)) return r;
  std::lock_guard lock(mutex_);
  // Records start at node x 28.
  std::copy_n(memory_.begin() + node * kPlugRecordSize, kPlugRecordSize, r.bytes.begin());
  return r;
}

void PlugStore::SetRecord(int node, const PlugRecord& record) {
  if (!ValidNode(node)) return;
  std::lock_guard lock(mutex_);
  std::copy(record.bytes.begin(), record.bytes.end(), memory_.begin() + node * kPlugRecordSize);
}

Scene PlugStore::SceneAt(int scene) const {
  Scene s{};
  if (!ValidScene(scene)) return s;
  std::lock_guard lock(mutex_);
  const std::size_t at = SceneOffset(scene);
  for (std::size_t i = 0; i < kSceneSteps; ++i)
    s[i] = {memory_[at + 2 * i], memory_[at + 2 * i + 1]};
  return s;
}

std::array<std::uint8_t, kSceneSize> PlugStore::SceneBytes(const Scene& scene) {
  std::array<std::uint8_t, kSceneSize> b{};
  for (std::size_t i = 0; i < kSceneSteps; ++i) {
    b[2 * i] = scene[i].id;
    b[2 * i + 1] = scene[i].value;
  }
  return b;
}

void PlugStore::SetScene(int scene, const Scene& steps) {
  if (!ValidScene(scene)) return;
  const auto bytes = SceneBytes(steps);
  std::lock_guard lock(mutex_);
  std::copy(bytes.begin(), bytes.end(), memory_.begin() + SceneOffset(scene));
}

void PlugStore::ClearScenes() {
  std::lock_guard lock(mutex_);
  // Zeros everything from the scene offset to the end of memory.
  std::fill(memory_.begin() + kScenesOffset, memory_.end(), 0);
}

PlugMemory PlugStore::Memory() const {
  std::lock_guard lock(mutex_);
  return memory_;
}

void PlugStore::SetMemory(const PlugMemory& memory) {
  std::lock_guard lock(mutex_);
  memory_ = memory;
}

bool PlugStore::StoreMemoryBlock(std::size_t offset, std::span<const std::uint8_t> data) {
  std::size_t start;
  if (offset < kScenesOffset) {
    // The start is rounded down to the record or scene that holds the offset: offset 30 stores at
    // 28, and offset 6600 stores at 6524 + 56 = 6580.
    start = offset / kPlugRecordSize * kPlugRecordSize;
  } else if (offset < kPlugMemorySize) {
    start = kScenesOffset + (offset - kScenesOffset) / kSceneSize * kSceneSize;
  } else {
    return false;
  }
  // The copy is clipped at the end of memory; only an offset past the end fails.
  const std::size_t n = std::min(data.size(), kPlugMemorySize - start);
  {
    std::lock_guard lock(mutex_);
    std::copy_n(data.begin(), n, memory_.begin() + start);
  }
  return true;
}

void PlugStore::SetPendingRecord(const PlugRecord& record) {
  std::lock_guard lock(mutex_);
  pending_ = record;
}

PlugRecord PlugStore::PendingRecord() const {
  std::lock_guard lock(mutex_);
  return pending_;
}

std::u16string Utf16FromUtf8(std::string_view s) {
  std::u16string out;
  for (std::size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    char32_t cp;
    std::size_t len;
    // The lead byte decides the length. An invalid lead byte gives U+FFFD and skips one byte; a
    // sequence cut off at the end gives one U+FFFD and stops.
    if (c < 0x80) {
      cp = c, len = 1;
    } else if ((c >> 5) == 6) {
      cp = c & 0x1F, len = 2;
    } else if ((c >> 4) == 14) {
      cp = c & 0x0F, len = 3;
    } else if ((c >> 3) == 30) {
      cp = c & 0x07, len = 4;
    } else {
      out.push_back(u'\uFFFD');
      ++i;
      continue;
    }
    if (i + len > s.size()) {
      out.push_back(u'\uFFFD');
      break;
    }
    bool ok = true;
    for (std::size_t k = 1; k < len; ++k) {
      const auto cc = static_cast<unsigned char>(s[i + k]);
      if ((cc >> 6) != 2) ok = false;
      cp = (cp << 6) | (cc & 0x3F);
    }
    // After a bad continuation byte only the lead byte is skipped, so the following bytes are read
    // again. For example C3 A9 decodes to 0xE9.
    i += ok ? len : 1;
    // Surrogate code points and values above 0x10FFFF become U+FFFD.
    if (!ok || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
      out.push_back(u'\uFFFD');
    } else if (cp >= 0x10000) {
      // U+1F600 becomes 0xF600, which splits into D83D and DE00.
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
  }
  return out;
}

std::string Utf8FromUtf16(std::u16string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    char32_t cp = s[i];
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 &&
        s[i + 1] <= 0xDFFF) {
      // A valid pair is combined into one code point; a lone surrogate becomes U+FFFD, written as
      // three bytes.
      cp = 0x10000 + ((cp - 0xD800) << 10) + (s[i + 1] - 0xDC00);
      ++i;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      cp = 0xFFFD;
    }
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }
  return out;
}

}  // namespace core::plugs
