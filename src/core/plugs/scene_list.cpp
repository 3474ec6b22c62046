/*
 * Holds one scene's steps as a vector the editor changes freely. Load filters the store's 28 steps
 * into rows, and Add, Replace, Delete and the moves take zero-based indices and set the modified
 * flag. StoreInto writes the rows back through ToScene, padded with empty steps.
 */
#include "core/plugs/scene_list.h"

#include <utility>

namespace core::plugs {

bool SceneList::Shown(const PlugStore& store, const SceneStep& step) {
  if (step.id == kWaitStep) return true;
  // Node 1, the HDMI step 254 and absent plugs are not shown, so they drop out of a loaded list.
  return step.id >= kFirstPlugNode && step.id <= kLastPlugNode && store.Present(step.id);
}

void SceneList::Load(const PlugStore& store, int scene) {
  steps_.clear();
  modified_ = false;
  if (scene < 0 || scene >= static_cast<int>(kSceneCount)) return;
  for (const SceneStep& step : store.SceneAt(scene)) {
    // Stops at the first empty step; anything after it is not loaded.
    if (step.id == kEmptyStep) break;
    if (Shown(store, step)) steps_.push_back(step);
  }
}

SceneList::Result SceneList::Add(SceneStep step) {
  if (Full()) return Result::Full;
  steps_.push_back(step);
  modified_ = true;
  return Result::Ok;
}

SceneList::Result SceneList::Replace(int row, SceneStep step) {
  if (!Valid(row)) return Result::NoSelection;
  steps_[static_cast<std::size_t>(row)] = step;
  modified_ = true;
  return Result::Ok;
}

SceneList::Result SceneList::Delete(int row) {
  if (!Valid(row)) return Result::NoSelection;
  steps_.erase(steps_.begin() + row);
  modified_ = true;
  return Result::Ok;
}

SceneList::Result SceneList::MoveUp(int row) {
  if (!Valid(row)) return Result::NoSelection;
  if (row == 0) return Result::AtFirst;
  std::swap(steps_[static_cast<std::size_t>(row)], steps_[static_cast<std::size_t>(row - 1)]);
  modified_ = true;
  return Result::Ok;
}

SceneList::Result SceneList::MoveDown(int row) {
  if (!Valid(row)) return Result::NoSelection;
  if (row == Count() - 1) return Result::AtLast;
  std::swap(steps_[static_cast<std::size_t>(row)], steps_[static_cast<std::size_t>(row + 1)]);
  modified_ = true;
  return Result::Ok;
}

void SceneList::Clear() {
  steps_.clear();
  modified_ = true;
}

Scene SceneList::ToScene() const {
  Scene scene{};
  // Add stops at 28 rows, so the cap only guards here; slots past the last row keep the default
  // empty step {0, 0}.
  for (std::size_t i = 0; i < steps_.size() && i < kSceneSteps; ++i) scene[i] = steps_[i];
  return scene;
}

bool SceneList::StoreInto(PlugStore& store, int scene) {
  if (scene < 0 || scene >= static_cast<int>(kSceneCount)) return false;
  store.SetScene(scene, ToScene());
  // Cleared only when a scene was actually stored.
  modified_ = false;
  return true;
}

}  // namespace core::plugs
