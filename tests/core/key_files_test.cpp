/*
 * Exercises KeyFiles, which keeps one XML file of named keys per node under a folder: creating a
 * file of thirty-two default keys, reading keys, renaming them, setting their status and deleting
 * files. Each fixture works in its own temporary tree, named after the process id and the test,
 * and that tree is wiped before and after the test. Tests call the public methods in sequence,
 * first creating or ensuring a file and then reading or editing it by node number. They check both
 * the returned codes and the raw file text, so a damaged or foreign file can be shown to be
 * reported and left as it was.
 */
#include "core/plugs/key_files.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

namespace core::plugs {
namespace {

namespace fs = std::filesystem;
using R = KeyFiles::Result;

class KeyFilesTest : public ::testing::Test {
 protected:
  // Removing the tree in both the constructor and the destructor means files left by an earlier
  // run with the same pid and test name cannot change the results.
  KeyFilesTest() { fs::remove_all(root); }
  ~KeyFilesTest() override { fs::remove_all(root); }

  // Binary mode returns the bytes unchanged, so the CRLF line ends and any UTF-16 bytes can be
  // compared exactly.
  static std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Parent folders are made first, so a test can place a file where KeyFiles has not created
  // anything yet.
  static void Write(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
  }

  // The test name is part of the folder name, so every test in the same process gets its own tree.
  fs::path root =
      fs::temp_directory_path() / ("dsptuner-keys-" + std::to_string(::getpid()) + "-" +
                                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
  // The folder lies two levels below a root that has just been removed, so the first test also
  // shows that CreateKeyFile makes the missing folders.
  KeyFiles keys{root / "620" / "Plug"};
};

TEST_F(KeyFilesTest, ANewFileHoldsThirtyTwoUnlearntKeysInOrder) {
  ASSERT_EQ(keys.CreateKeyFile(7), R::Ok) << "the missing folders are made";
  const fs::path path = root / "620" / "Plug" / "7.xml";
  ASSERT_TRUE(fs::exists(path));
  const std::string text = Read(path);
  // rfind with position 0 can only match at the start, so this checks that the file begins with
  // the declaration, a CRLF and the root element.
  EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<Keys>", 0), 0u) << text;
  EXPECT_NE(text.find("<Key Index=\"0\" Name=\"Key1\" Status=\"0\" />"), std::string::npos);
  EXPECT_NE(text.find("<Key Index=\"31\" Name=\"Key32\" Status=\"0\" />"), std::string::npos);
  std::vector<KeyFiles::Key> list;
  ASSERT_EQ(keys.ReadKeys(7, list), R::Ok);
  ASSERT_EQ(list.size(), 32u);
  // Indexes run from 0 to 31 while default names count from Key1, so key i is named Key(i+1), and
  // GetKeyName(7, 2) below gives Key3.
  for (int i = 0; i < 32; ++i) {
    EXPECT_EQ(list[i], (KeyFiles::Key{i, "Key" + std::to_string(i + 1), 0}));
  }
  EXPECT_EQ(keys.GetKeyName(7, 2), "Key3");
}

TEST_F(KeyFilesTest, RenameAndStatusChangeOnlyTheMatchingKey) {
  ASSERT_EQ(keys.CreateKeyFile(3), R::Ok);
  EXPECT_EQ(keys.RenameKey(3, 4, "电视 开"), R::Ok);
  EXPECT_EQ(keys.SetKeyStatus(3, 5, 1), R::Ok);
  // Index 40 lies past the thirty-two keys and -1 lies before them; both give NoSuchKey rather
  // than Missing, because the file exists.
  EXPECT_EQ(keys.RenameKey(3, 40, "x"), R::NoSuchKey);
  EXPECT_EQ(keys.SetKeyStatus(3, -1, 1), R::NoSuchKey);
  std::vector<KeyFiles::Key> list;
  ASSERT_EQ(keys.ReadKeys(3, list), R::Ok);
  EXPECT_EQ(list[4], (KeyFiles::Key{4, "电视 开", 0}));
  EXPECT_EQ(list[5], (KeyFiles::Key{5, "Key6", 1}));
  EXPECT_EQ(list[6], (KeyFiles::Key{6, "Key7", 0}));
  EXPECT_EQ(keys.GetKeyName(3, 4), "电视 开");
}

TEST_F(KeyFilesTest, MissingFilesAndKeysReadAsEmptyAndEnsureCreatesThem) {
  EXPECT_EQ(keys.GetKeyName(9, 0), "");
  EXPECT_EQ(keys.RenameKey(9, 0, "a"), R::Missing);
  EXPECT_EQ(keys.SetKeyStatus(9, 0, 1), R::Missing);
  EXPECT_FALSE(keys.Exists(9));
  EXPECT_EQ(keys.EnsureKeyFile(9), R::Ok);
  EXPECT_EQ(keys.GetKeyName(9, 31), "Key32");
  ASSERT_EQ(keys.RenameKey(9, 0, "Power"), R::Ok);
  // On an existing file EnsureKeyFile returns Ok without rewriting it, so the rename made above
  // survives.
  EXPECT_EQ(keys.EnsureKeyFile(9), R::Ok);
  EXPECT_EQ(keys.GetKeyName(9, 0), "Power") << "an existing file is kept";
  EXPECT_EQ(keys.CreateKeyFile(233), R::BadNode);
}

TEST_F(KeyFilesTest, AFileEditedElsewhereIsReadByItsIndexAttributes) {
  const fs::path path = keys.PathFor(12);
  // Another program's file: no declaration, a comment, keys out of order,
  // other attributes and elements, blanks around an index, UTF-8 names.
  Write(path,
        "<!-- edited -->\n<Keys version=\"2\">\n"
        "  <Note>hello</Note>\n"
        "  <Key Status=\"1\" Name=\"音量+\" Index=\" 2 \" Extra=\"x\"/>\n"
        "  <Key Index=\"0\" Name=\"Power\"/>\n"
        "  <Key Index=\"abc\" Name=\"Bad\" Status=\"1\"/>\n"
        "  <Key Index=\"2\" Name=\"Second two\" Status=\"0\"/>\n"
        "</Keys>\n");
  // Two keys carry index 2, one of them with blanks around it, and the lookup returns the first in
  // document order; an index absent from the file reads as an empty name.
  EXPECT_EQ(keys.GetKeyName(12, 2), "音量+") << "the first match";
  EXPECT_EQ(keys.GetKeyName(12, 0), "Power");
  EXPECT_EQ(keys.GetKeyName(12, 1), "");
  std::vector<KeyFiles::Key> list;
  ASSERT_EQ(keys.ReadKeys(12, list), R::Ok);
  // ReadKeys returns every Key element in file order without sorting or dropping any: a missing
  // Status reads as 0 and the unparsable index "abc" reads as -1.
  ASSERT_EQ(list.size(), 4u);
  EXPECT_EQ(list[0], (KeyFiles::Key{2, "音量+", 1}));
  EXPECT_EQ(list[1], (KeyFiles::Key{0, "Power", 0}));
  EXPECT_EQ(list[2].index, -1);
  // An edit changes only the matching key's attribute; the foreign Note element is written back
  // with the rest of the file.
  ASSERT_EQ(keys.SetKeyStatus(12, 0, 1), R::Ok);
  EXPECT_NE(Read(path).find("<Note>hello</Note>"), std::string::npos) << "foreign content kept";
  ASSERT_EQ(keys.ReadKeys(12, list), R::Ok);
  EXPECT_EQ(list[1], (KeyFiles::Key{0, "Power", 1}));

  // The same document in UTF-16 with a byte-order mark.
  const std::u16string utf16 = u"\uFEFF<Keys><Key Index=\"3\" Name=\"遥控\" Status=\"1\"/></Keys>";
  // Each UTF-16 code unit is written low byte first, so the file is UTF-16LE and starts with its
  // byte-order mark.
  std::string bytes;
  for (char16_t c : utf16) {
    bytes.push_back(static_cast<char>(c & 0xFF));
    bytes.push_back(static_cast<char>(c >> 8));
  }
  Write(keys.PathFor(13), bytes);
  EXPECT_EQ(keys.GetKeyName(13, 3), "遥控");
}

TEST_F(KeyFilesTest, ADamagedFileIsReportedAndLeftAsItIs) {
  // The cases are an empty file, an unterminated element, plain text, a different root element and
  // three raw bytes.
  const std::string damaged[] = {"", "<Keys><Key Index=\"0\" Name=\"a\"", "not xml at all",
                                 "<Other><Key Index=\"0\"/></Other>", std::string("\0\0\xFF", 3)};
  for (const std::string& text : damaged) {
    Write(keys.PathFor(20), text);
    // The list starts non-empty to show that ReadKeys clears it when it reports Damaged.
    std::vector<KeyFiles::Key> list{{1, "x", 0}};
    EXPECT_EQ(keys.ReadKeys(20, list), R::Damaged);
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(keys.RenameKey(20, 0, "b"), R::Damaged);
    EXPECT_EQ(keys.SetKeyStatus(20, 0, 1), R::Damaged);
    // EnsureKeyFile finds that a file exists and returns Ok without replacing it, so defaults
    // never overwrite a damaged file.
    EXPECT_EQ(keys.EnsureKeyFile(20), R::Ok);
    EXPECT_EQ(keys.GetKeyName(20, 0), "");
    EXPECT_EQ(Read(keys.PathFor(20)), text) << "not overwritten";
  }
}

TEST_F(KeyFilesTest, DeleteOneAndTheResetThatEmptiesTheFolderTree) {
  ASSERT_EQ(keys.CreateKeyFile(2), R::Ok);
  ASSERT_EQ(keys.CreateKeyFile(3), R::Ok);
  // A nested file and a non-XML file show that DeleteAll removes every file in the tree, not only
  // the node files.
  Write(keys.Folder() / "old" / "deep" / "5.xml", "<Keys/>");
  Write(keys.Folder() / "notes.txt", "x");
  EXPECT_TRUE(keys.DeleteKeyFile(2));
  EXPECT_FALSE(keys.Exists(2));
  // Deleting a file that is already gone still reports success.
  EXPECT_TRUE(keys.DeleteKeyFile(2)) << "already gone";
  EXPECT_TRUE(keys.DeleteAll());
  std::size_t files = 0;
  for (const auto& e : fs::recursive_directory_iterator(keys.Folder())) files += !e.is_directory();
  EXPECT_EQ(files, 0u);
  EXPECT_TRUE(fs::is_directory(keys.Folder() / "old" / "deep")) << "the folders stay";
  // DeleteAll on a folder that was never made succeeds, because there is nothing to delete.
  KeyFiles none(root / "nowhere");
  EXPECT_TRUE(none.DeleteAll());
}

}  // namespace
}  // namespace core::plugs
