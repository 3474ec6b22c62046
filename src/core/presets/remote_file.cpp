/*
 * Works out the name a remote data file is kept under from the name the user chose, and moves the
 * 30-byte remote-key table between that file and either a bare table or the session's records.
 * Each load reads the whole file into a local buffer and copies it over only when the read
 * succeeds, so a failed read leaves the destination as it was.
 */
#include "core/presets/remote_file.h"

#include <algorithm>
#include <array>

namespace core::presets {
namespace {

constexpr std::string_view kRemoteExtension = "remo";

// Only the ASCII letters A to Z are folded; every other byte, including UTF-8 bytes, must match
// exactly.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

}  // namespace

std::string RemoteFileName(std::string_view chosen) {
  const auto slash = chosen.rfind('/');
  const std::size_t nameStart = slash == std::string_view::npos ? 0 : slash + 1;
  const std::string_view name = chosen.substr(nameStart);
  // A name ending in a separator, such as "presets/", has an empty last component and comes back
  // unchanged.
  if (name.empty()) return std::string(chosen);
  const auto dot = name.rfind('.');
  // A leading dot names a hidden file, not an extension.
  if (dot == std::string_view::npos || dot == 0) {
    return std::string(chosen) + "." + std::string(kRemoteExtension);
  }
  if (EqualsIgnoringCase(name.substr(dot + 1), kRemoteExtension)) return std::string(chosen);
  // Everything up to and including the dot is kept: for "dir/keys.txt", nameStart is 4 and dot is
  // 4, so the first 9 characters "dir/keys." are kept and "remo" is appended.
  return std::string(chosen.substr(0, nameStart + dot + 1)) + std::string(kRemoteExtension);
}

FileResult LoadRemoteFile(const std::string& chosen, link::RemoteKeyTable& table) {
  std::array<std::uint8_t, kRemoteFileSize> bytes{};
  FileResult r = ReadFileExact(RemoteFileName(chosen), bytes);
  if (r) table = bytes;
  return r;
}

FileResult LoadRemoteFile(const std::string& chosen, link::DeviceRecords& records) {
  std::array<std::uint8_t, kRemoteFileSize> bytes{};
  FileResult r = ReadFileExact(RemoteFileName(chosen), bytes);
  if (r) records.UpdateRemoteKeys([&](link::RemoteKeyTable& table) { table = bytes; });
  return r;
}

FileResult SaveRemoteFile(const std::string& chosen, const link::RemoteKeyTable& table) {
  return WriteFileSafely(RemoteFileName(chosen), table);
}

}  // namespace core::presets
