/*
 * Tests SceneList, the editable step list of one scene in a PlugStore. Load shows only steps for
 * present plugs and for node 240, stopping at the first {0, 0} step. StoreInto writes the shown
 * steps back as node/value byte pairs, padded with zeros. A list holds at most 28 steps. Each edit
 * returns a Result code, and Modified is set only by edits that change the list.
 */
#include "core/plugs/scene_list.h"

#include <gtest/gtest.h>

namespace core::plugs {
namespace {

using R = SceneList::Result;

// Marks the given nodes present so that Load shows their steps.
void AddPlugs(PlugStore& store, std::initializer_list<int> nodes) {
  for (int n : nodes) store.SetPresent(n, true);
}

// Nodes 254, 7 (absent), 1 and 233 are hidden. Step 8 is ignored because it comes after the {0, 0}
// step, even though node 2 is present.
TEST(SceneList, LoadShowsWaitsAndPresentPlugsUpToTheFirstEmptyStep) {
  PlugStore store;
  AddPlugs(store, {2, 5});
  Scene s{};
  s[0] = {2, 99};
  s[1] = {254, 1};  // HDMI
  s[2] = {240, 3};
  s[3] = {7, 99};  // a plug that has been removed
  s[4] = {1, 0};   // the controller
  s[5] = {233, 0};
  s[6] = {5, 133};
  s[7] = {0, 0};
  s[8] = {2, 0};  // after the end
  store.SetScene(3, s);
  SceneList list;
  list.Load(store, 3);
  const std::vector<SceneStep> want = {{2, 99}, {240, 3}, {5, 133}};
  EXPECT_EQ(list.Steps(), want);
  EXPECT_FALSE(list.Modified());
}

// Saving writes {2,99}, {240,3} and {5,133} as 02 63 F0 03 05 85, then zero bytes up to the
// scene's 56. The hidden steps for nodes 254 and 9 are lost.
TEST(SceneList, SavingDropsTheHiddenStepsAndPadsWithZeros) {
  PlugStore store;
  AddPlugs(store, {2, 5});
  Scene s{};
  s[0] = {2, 99};
  s[1] = {254, 1};
  s[2] = {9, 50};  // absent
  s[3] = {240, 3};
  s[4] = {5, 133};
  store.SetScene(1, s);
  SceneList list;
  list.Load(store, 1);
  ASSERT_EQ(list.Count(), 3);
  list.SetModified(true);
  ASSERT_TRUE(list.StoreInto(store, 1));
  EXPECT_FALSE(list.Modified());
  const auto bytes = PlugStore::SceneBytes(store.SceneAt(1));
  ASSERT_EQ(bytes.size(), 56u);
  const std::uint8_t head[6] = {0x02, 0x63, 0xF0, 0x03, 0x05, 0x85};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(bytes[i], head[i]) << i;
  for (std::size_t i = 6; i < 56; ++i) EXPECT_EQ(bytes[i], 0) << i;
  // The other scenes are untouched.
  EXPECT_EQ(store.SceneAt(0), Scene{});
}

// When full, Add returns Full without changing the count or Modified. Replace, moves and Delete
// still work, and after a Delete one more Add fits.
TEST(SceneList, AFullSceneRefusesAnAdditionButAllowsEveryOtherEdit) {
  SceneList list;
  for (int i = 0; i < 28; ++i) ASSERT_EQ(list.Add({240, static_cast<std::uint8_t>(i + 1)}), R::Ok);
  EXPECT_TRUE(list.Full());
  list.SetModified(false);
  EXPECT_EQ(list.Add({2, 99}), R::Full);
  EXPECT_EQ(list.Count(), 28);
  EXPECT_FALSE(list.Modified());

  EXPECT_EQ(list.Replace(27, {2, 99}), R::Ok);
  EXPECT_EQ(list.Steps()[27], (SceneStep{2, 99}));
  // Row i holds value i + 1, so moving row 27 up puts {240, 27} below it. MoveDown(0) then swaps
  // {240,1} with {240,2}.
  EXPECT_EQ(list.MoveUp(27), R::Ok);
  EXPECT_EQ(list.Steps()[26], (SceneStep{2, 99}));
  EXPECT_EQ(list.Steps()[27], (SceneStep{240, 27}));
  EXPECT_EQ(list.MoveDown(0), R::Ok);
  EXPECT_EQ(list.Steps()[0], (SceneStep{240, 2}));
  EXPECT_TRUE(list.Modified());
  EXPECT_EQ(list.Delete(5), R::Ok);
  EXPECT_EQ(list.Count(), 27);
  EXPECT_EQ(list.Add({240, 100}), R::Ok);
  EXPECT_EQ(list.Count(), 28);
  const Scene scene = list.ToScene();
  EXPECT_EQ(scene[27], (SceneStep{240, 100}));
}

TEST(SceneList, EditsOfAMissingRowAndMovesAtTheEndsChangeNothing) {
  struct Case {
    const char* what;
    R (*edit)(SceneList&);
    R expected;
  };
  // The list has rows 0..2. Indices -1 and 3 give NoSelection, and moving past either end gives
  // AtFirst or AtLast.
  const Case cases[] = {
      {"up on the first", [](SceneList& l) { return l.MoveUp(0); }, R::AtFirst},
      {"down on the last", [](SceneList& l) { return l.MoveDown(2); }, R::AtLast},
      {"up without a row", [](SceneList& l) { return l.MoveUp(-1); }, R::NoSelection},
      {"down past the end", [](SceneList& l) { return l.MoveDown(3); }, R::NoSelection},
      {"delete without a row", [](SceneList& l) { return l.Delete(-1); }, R::NoSelection},
      {"replace past the end",
       [](SceneList& l) {
         return l.Replace(3, {2, 0});
       },
       R::NoSelection},
  };
  for (const Case& c : cases) {
    SceneList list;
    list.Add({2, 0});
    list.Add({3, 99});
    list.Add({240, 5});
    list.SetModified(false);
    const auto before = list.Steps();
    EXPECT_EQ(c.edit(list), c.expected) << c.what;
    EXPECT_EQ(list.Steps(), before) << c.what;
    EXPECT_FALSE(list.Modified()) << c.what;
  }
}

TEST(SceneList, ClearEmptiesAndMarksModifiedAndItemValuesPackValueAndId) {
  SceneList list;
  list.Add({5, 133});
  list.SetModified(false);
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
  EXPECT_TRUE(list.Modified());
  EXPECT_EQ(list.ToScene(), Scene{});
  // ItemValue puts the value in the high byte and the node in the low byte: {5,133} gives 133 *
  // 256 + 5 = 34053.
  EXPECT_EQ(SceneList::ItemValue({5, 133}), 133 * 256 + 5);
  EXPECT_EQ(SceneList::ItemValue({240, 100}), 100 * 256 + 240);
  PlugStore store;
  // Scene 6 is out of range: StoreInto fails and the list stays modified.
  EXPECT_FALSE(list.StoreInto(store, 6));
  EXPECT_TRUE(list.Modified());
}

}  // namespace
}  // namespace core::plugs
