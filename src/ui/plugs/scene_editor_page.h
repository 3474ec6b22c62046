#pragma once

#include <QPointer>
#include <QProgressDialog>
#include <QWidget>
#include <cstdint>

#include "core/plugs/key_files.h"
#include "core/plugs/plug_events.h"
#include "core/plugs/scene_list.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QTimer;
class QTreeWidget;

namespace ui {

class CXBmpSlider;
struct PageContext;

// Control ids of the scene editor page (482).
namespace ids::scene {
inline constexpr int kDialog = 482;
inline constexpr int kScene = 1217;
inline constexpr int kSceneLabel = 1226;
inline constexpr int kList = 1223;
inline constexpr int kPlug = 1134;
inline constexpr int kPlugLabel = 1228;
inline constexpr int kOn = 1045;
inline constexpr int kLevel = 1014;
inline constexpr int kLevelText = 1008;
inline constexpr int kKey = 1135;
inline constexpr int kKeyLabel = 1229;
inline constexpr int kLearntOnly = 1238;
inline constexpr int kDelay = 1237;
inline constexpr int kDelayText = 1009;
inline constexpr int kDelayCaption = 1239;
inline constexpr int kAddValue = 1068;
inline constexpr int kAddKey = 1236;
inline constexpr int kAddDelay = 1235;
inline constexpr int kResetValue = 1240;
inline constexpr int kResetKey = 1241;
inline constexpr int kResetDelay = 1242;
inline constexpr int kDelete = 1069;
inline constexpr int kUp = 1075;
inline constexpr int kDown = 1076;
inline constexpr int kClear = 1077;
inline constexpr int kSave = 1074;
inline constexpr int kTest = 1081;
}  // namespace ids::scene

// "Scene list" (482), the scene editor page of the smart-plug window: one of
// the six scenes of the plug store as a list of at most 28 steps (a plug
// set to a value, an infra-red key sent through a plug, a wait), built with
// the controls beside the list, saved into the processor's plug memory and
// run at once to test it.
//
// The list is the page's own working copy until Save: nothing of it reaches
// the plug store or the processor before, and switching the scene or
// reloading drops it. Scene edits are not processor parameters and do not
// go into the edit history; Save is the commit, and reloading the scene
// undoes everything since the last save.
//
// The host window calls ReloadSceneNames after a language change,
// ReloadPlugs after every synchronisation, addition or removal of plugs,
// LoadScene when it refreshes, and hands every plug event to PlugMessage
// (a test run closes its progress window on the run's end).
class CDialogZwaveRemoter : public QWidget {
  Q_OBJECT

 public:
  // `keys` is the folder of the plugs' infra-red key files.
  CDialogZwaveRemoter(PageContext& context, core::plugs::KeyFiles keys, QWidget* parent = nullptr);
  ~CDialogZwaveRemoter() override;

  // ---- For the host window
  void Retext();
  void ReloadSceneNames();
  void ReloadPlugs();
  void LoadScene();
  void PlugMessage(const core::plugs::PlugEvent& event);

  // ---- The controls' work, as a click does it
  void SelectScene(int scene);
  void SelectPlug(int index);
  void ReloadKeys();
  void AddValue();
  void AddKey();
  void AddDelay();
  void ResetValue();
  void ResetKey();
  void ResetDelay();
  void DeleteStep();
  void MoveUp();
  void MoveDown();
  void ClearList();
  // False when nothing was saved.
  bool Save();
  void Test();

  // ---- State
  int CurrentScene() const { return scene_; }
  const core::plugs::SceneList& List() const { return list_; }
  bool Modified() const { return list_.Modified(); }
  int SelectedRow() const;
  void SelectRow(int row);
  // The text of the parameter column for a step.
  QString ValueText(int id, int value) const;
  // The progress window of a running test, null otherwise.
  QProgressDialog* TestProgress() const { return progress_.data(); }

  QSize sizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 signals:
  // A test run ended (or was cancelled): the host refreshes its pages.
  void SceneRunEnded();

 private:
  void Notice(const char* chinese, const char* english);
  // The step the value / key / delay controls make; false (with its
  // notice) when they do not make one.
  bool ValueStep(core::plugs::SceneStep& step);
  bool KeyStep(core::plugs::SceneStep& step);
  core::plugs::SceneStep DelayStep() const;
  void AddStep(bool (CDialogZwaveRemoter::*make)(core::plugs::SceneStep&));
  void ResetStep(bool (CDialogZwaveRemoter::*make)(core::plugs::SceneStep&));
  bool MakeDelay(core::plugs::SceneStep& step);
  bool RequireRow(int& row, const char* chinese, const char* english);
  int CurrentNode() const;
  void ShowRows(int selected);
  void ShowLevelText(int position);
  void ShowDelayText(int position);
  void EndTest();

  PageContext& context_;
  core::plugs::KeyFiles keys_;
  core::plugs::SceneList list_;
  int scene_ = 0;

  QLabel* sceneLabel_;
  QComboBox* sceneBox_;
  QTreeWidget* rows_;
  QLabel* plugLabel_;
  QComboBox* plugBox_;
  QCheckBox* on_;
  CXBmpSlider* level_;
  QLabel* levelText_;
  QLabel* keyLabel_;
  QComboBox* keyBox_;
  QCheckBox* learntOnly_;
  QLabel* delayCaption_;
  CXBmpSlider* delay_;
  QLabel* delayText_;
  QPointer<QProgressDialog> progress_;
  QTimer* runWatch_;
};

}  // namespace ui
