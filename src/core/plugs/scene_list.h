#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/plugs/plug_store.h"

namespace core::plugs {

// The steps of one scene as the scene editor works on them: at most 28, in
// order, changed locally until they are stored back into the plug store.
// Loading keeps only what the editor can show: wait steps and steps of
// plug nodes that are present, up to the first empty step. Row numbers are
// positions: a row's number is its index + 1, before and after deletions
// and moves.
class SceneList {
 public:
  enum class Result {
    Ok,
    Full,         // already 28 steps: nothing added
    NoSelection,  // no such row
    AtFirst,      // moving the first row up
    AtLast,       // moving the last row down
  };

  static constexpr std::size_t kMaxSteps = kSceneSteps;

  // The shown steps of `scene` in `store`; clears the modified flag.
  void Load(const PlugStore& store, int scene);
  // Whether a step is one the editor shows (wait, or a present plug node).
  static bool Shown(const PlugStore& store, const SceneStep& step);

  Result Add(SceneStep step);
  Result Replace(int row, SceneStep step);
  Result Delete(int row);
  Result MoveUp(int row);
  Result MoveDown(int row);
  void Clear();

  // The 28 steps to store: the rows in order, then empty steps.
  Scene ToScene() const;
  // Stores the steps into scene `scene` of `store` and clears the modified
  // flag. False (nothing stored) for a scene outside 0..5.
  bool StoreInto(PlugStore& store, int scene);

  const std::vector<SceneStep>& Steps() const { return steps_; }
  int Count() const { return static_cast<int>(steps_.size()); }
  bool Full() const { return steps_.size() >= kMaxSteps; }
  bool Modified() const { return modified_; }
  void SetModified(bool modified) { modified_ = modified; }

  // A row's item value in the list: value x 256 + id.
  static int ItemValue(const SceneStep& step) { return step.value * 256 + step.id; }

 private:
  bool Valid(int row) const { return row >= 0 && row < Count(); }

  std::vector<SceneStep> steps_;
  bool modified_ = false;
};

}  // namespace core::plugs
