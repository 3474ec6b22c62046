/*
 * Tests how RemoteFileName turns a chosen path into a .remo name, and how SaveRemoteFile and
 * LoadRemoteFile handle files under that name. A save writes exactly the 30 table bytes, and a
 * load accepts only a 30-byte file. The FileResult carries the opened path, the size, the code and
 * errno. A load that fails leaves the caller's table exactly as it was.
 */
#include "core/presets/remote_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <numeric>

#include "preset_test_util.h"

namespace core::presets {
namespace {

using testing::Bytes;

// Fills the table with 0xA0, 0xA1, ... 0xBD so a misplaced byte shows, then sets byte 0 to 0x01.
link::RemoteKeyTable LearntTable() {
  link::RemoteKeyTable t{};
  std::iota(t.begin(), t.end(), std::uint8_t{0xA0});
  t[0] = 0x01;  // the state byte of the last learning
  return t;
}

TEST(RemoteFileName, ReplacesTheLastExtensionByRemo) {
  struct Case {
    const char* chosen;
    const char* expected;
  };
  // Only the text after the last dot of the file-name part is replaced. An existing .remo ending
  // is kept in any letter case, and a path ending in a slash is returned unchanged.
  const Case cases[] = {
      {"keys.txt", "keys.remo"},
      {"keys", "keys.remo"},
      {"keys.remo", "keys.remo"},
      {"KEYS.REMO", "KEYS.REMO"},        // an existing file keeps its spelling
      {"keys.Remo", "keys.Remo"},
      {"keys.remote", "keys.remo"},
      {"bar.2024.txt", "bar.2024.remo"},
      {"keys.", "keys.remo"},
      {".hidden", ".hidden.remo"},       // a leading dot is no extension
      {"/srv/rooms.v2/keys", "/srv/rooms.v2/keys.remo"},  // nor is one in a folder name
      {"/srv/rooms/keys.txt", "/srv/rooms/keys.remo"},
      {"rooms/", "rooms/"},              // no file name to change
  };
  for (const Case& c : cases) EXPECT_EQ(RemoteFileName(c.chosen), c.expected) << c.chosen;
}

class RemoteFileTest : public testing::TempDirTest {};

TEST_F(RemoteFileTest, SaveAndLoadGiveBackTheSameThirtyBytes) {
  const link::RemoteKeyTable table = LearntTable();
  // Given keys.txt, the save writes only keys.remo.
  const FileResult saved = SaveRemoteFile(PathOf("keys.txt"), table);
  ASSERT_TRUE(saved) << saved.error;
  EXPECT_EQ(saved.path, PathOf("keys.remo")) << "saved under the remo name";
  EXPECT_EQ(saved.size, 30u);
  EXPECT_EQ(Names(), std::vector<std::string>{"keys.remo"});
  EXPECT_EQ(ReadBytes(dir / "keys.remo"), Bytes(table.begin(), table.end()));

  link::RemoteKeyTable loaded{};
  // Loading also rewrites the name, so asking for keys.txt reads keys.remo.
  const FileResult r = LoadRemoteFile(PathOf("keys.txt"), loaded);
  ASSERT_TRUE(r);
  EXPECT_EQ(r.path, PathOf("keys.remo"));
  EXPECT_EQ(r.size, 30u);
  EXPECT_EQ(loaded, table);
}

// A remote data file is the 30 table bytes: a shorter or longer file is
// refused with its length and the table keeps every byte.
TEST_F(RemoteFileTest, AFileOfAnyOtherLengthIsRefusedAndLeavesTheTable) {
  const link::RemoteKeyTable inFile = LearntTable();
  // Past 30 bytes the file is padded with 0x55. r.size reports the real length, and r.expected is
  // always 30.
  for (std::size_t length : {0u, 1u, 16u, 29u, 30u, 31u, 45u}) {
    Bytes file(inFile.begin(), inFile.end());
    file.resize(length, 0x55);
    WriteBytes(dir / "odd.remo", file);
    link::RemoteKeyTable table{};
    table.fill(0xEE);
    const FileResult r = LoadRemoteFile(PathOf("odd.remo"), table);
    EXPECT_EQ(r.size, length);
    if (length == 30) {
      EXPECT_TRUE(r);
      EXPECT_EQ(table, inFile);
      continue;
    }
    EXPECT_EQ(r.code, FileResult::Code::WrongSize) << length;
    EXPECT_EQ(r.expected, 30u);
    link::RemoteKeyTable untouched{};
    untouched.fill(0xEE);
    EXPECT_EQ(table, untouched) << length;
  }
}

TEST_F(RemoteFileTest, AFileThatCannotBeReadLeavesTheTable) {
  // A folder named folder.remo gives EISDIR; a missing file gives ENOENT. In both cases r.path is
  // the rewritten .remo name.
  std::filesystem::create_directory(dir / "folder.remo");
  struct Case {
    const char* name;
    const char* opened;
    int error;
  };
  const Case cases[] = {{"missing.txt", "missing.remo", ENOENT},
                        {"folder", "folder.remo", EISDIR}};
  for (const Case& c : cases) {
    link::RemoteKeyTable table = LearntTable();
    const FileResult r = LoadRemoteFile(PathOf(c.name), table);
    EXPECT_EQ(r.code, FileResult::Code::OpenFailed) << c.name;
    EXPECT_EQ(r.error, c.error) << c.name;
    EXPECT_EQ(r.path, PathOf(c.opened));
    EXPECT_EQ(table, LearntTable());
  }
}

}  // namespace
}  // namespace core::presets
