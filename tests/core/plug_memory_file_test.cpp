/*
 * Checks LoadPlugMemoryFile, which fills a PlugMemory only from a file of exactly 6860 bytes.
 * Other sizes give WrongSize. A missing file, a folder or an unreadable file gives ReadFailed,
 * with errno or the notRegularFile flag saying why, and the memory keeps its bytes.
 */
#include "core/presets/plug_memory_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "preset_test_util.h"

namespace core::presets {
namespace {

namespace fs = std::filesystem;
using testing::Bytes;
using Code = PlugMemoryFileResult::Code;

class PlugMemoryFileTest : public testing::TempDirTest {};

TEST_F(PlugMemoryFileTest, ReadsAFileOfExactlyTheMemorysSize) {
  Bytes bytes(6860);
  // Each byte is i*7+3 cut to eight bits, so the pattern shifts across the file and a misplaced or
  // dropped byte changes the comparison.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + 3);
  WriteBytes(dir / "plugs.bin", bytes);
  plugs::PlugMemory memory{};
  const PlugMemoryFileResult r = LoadPlugMemoryFile(PathOf("plugs.bin"), memory);
  ASSERT_TRUE(r);
  EXPECT_EQ(Bytes(memory.begin(), memory.end()), bytes);
}

TEST_F(PlugMemoryFileTest, RefusesAnyOtherSizeLeavingTheMemoryAlone) {
  fs::create_directories(dir / "folder");
  const std::pair<const char*, std::size_t> files[] = {
      {"empty.bin", 0}, {"short.bin", 6859}, {"long.bin", 6861}, {"double.bin", 13720}};
  for (const auto& [name, size] : files) WriteBytes(dir / name, Bytes(size, 0x11));
  const std::pair<const char*, Code> cases[] = {
      {"empty.bin", Code::WrongSize},     {"short.bin", Code::WrongSize},
      {"long.bin", Code::WrongSize},      {"double.bin", Code::WrongSize},
      {"missing.bin", Code::ReadFailed},  {"folder", Code::ReadFailed}};
  for (const auto& [name, code] : cases) {
    plugs::PlugMemory memory;
    // The memory is filled with 0xEE first so that any partial write on failure shows.
    memory.fill(0xEE);
    const PlugMemoryFileResult r = LoadPlugMemoryFile(PathOf(name), memory);
    EXPECT_EQ(r.code, code) << name;
    EXPECT_FALSE(r) << name;
    EXPECT_TRUE(std::all_of(memory.begin(), memory.end(), [](auto b) { return b == 0xEE; }))
        << name;
  }
  plugs::PlugMemory memory{};
  EXPECT_TRUE(LoadPlugMemoryFile(PathOf("folder"), memory).file.notRegularFile);
}

TEST_F(PlugMemoryFileTest, AFileOfTheRightSizeThatCannotBeReadSaysWhy) {
  if (::geteuid() == 0) GTEST_SKIP() << "root reads any file";
  WriteBytes(dir / "locked.bin", Bytes(6860, 0x22));
  // With no permission bits the size still matches, so the failure comes from the read itself and
  // carries EACCES.
  fs::permissions(dir / "locked.bin", fs::perms::none);
  plugs::PlugMemory memory{};
  const PlugMemoryFileResult r = LoadPlugMemoryFile(PathOf("locked.bin"), memory);
  EXPECT_EQ(r.code, Code::ReadFailed);
  EXPECT_EQ(r.error, EACCES);
}

}  // namespace
}  // namespace core::presets
