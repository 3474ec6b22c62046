#pragma once

#include <QColor>
#include <QDialog>
#include <QPointer>
#include <QProgressDialog>
#include <QString>
#include <cstdint>
#include <filesystem>
#include <functional>

#include "core/plugs/plug_events.h"

class QButtonGroup;
class QPushButton;
class QTimer;
class QToolButton;

namespace ui {

class CTabWnd;
class CDlgZwaveList;
class CDialogZwaveRemoter;
class CRemoteLearnDlg;
struct PageContext;

// Control ids of the smart-plug window (479).
namespace ids::home_theater {
inline constexpr int kDialog = 479;
inline constexpr int kPowerOn = 1068;
inline constexpr int kPowerOff = 1069;
inline constexpr int kPowerOnCaption = 1005;  // the language keys of the two image buttons
inline constexpr int kPowerOffCaption = 1007;
inline constexpr int kPlugList = 1074;
inline constexpr int kSceneList = 1077;
inline constexpr int kLearn = 1080;
inline constexpr int kReset = 1078;
inline constexpr int kHelp = 1079;
inline constexpr int kTabs = 1226;
}  // namespace ids::home_theater

// What the smart-plug window needs of the application: the plug command
// whose wait dialog opens after a delay, and that wait dialog.
class PlugWindowHost {
 public:
  virtual ~PlugWindowHost() = default;

  // Sends the request of `code` (0x13 node value, 0x4A inclusion, 0x4B
  // exclusion) and opens the wait dialog with `text` after `delayMs`.
  virtual void StartPlugCommand(const QString& text, std::uint8_t code, std::uint8_t node,
                                std::uint8_t value, int delayMs) = 0;
  // The outcome came: the wait dialog that has not opened yet will not.
  virtual void StopWaitTimer() = 0;
  virtual bool WaitOpen() const = 0;
  // The wait dialog's message: shown when it is open, else the one it
  // opens with.
  virtual void ShowWaitText(const QString& text, const QColor& color) = 0;
  // A full bar and the dialog closes after `delayMs`; 0 closes it at once.
  virtual void FinishWait(int delayMs) = 0;
  // The open wait now waits for `code` (its cancel stops that operation),
  // with its time limit started again.
  virtual void ContinueWait(std::uint8_t code) = 0;
  // Runs after a wait was cancelled or timed out, with the code it waited
  // for, until `owner` clears it (a newer owner's setting stays).
  virtual void SetWaitCancelled(const QObject* owner,
                                std::function<void(std::uint8_t code)> action) = 0;
  virtual void ClearWaitCancelled(const QObject* owner) = 0;
};

// "Smart plug" (479): runs the power-on and power-off scenes, resets the
// plug controller, opens the plugs' help, and holds the plug list, the
// scene editor and the infra-red key page. It is the one receiver of the
// plug controller's reports while it exists: it drives the add and remove
// flows and the wait dialog from them, and hands every report to its pages.
//
// The plug runs it starts (reading the plug data, a scene, the reset) show
// a busy window that keeps the rest of the application still until the
// run reports its end; its Cancel stops the run at its next pause.
class CDialogHomeTheater : public QDialog {
  Q_OBJECT

 public:
  enum Page { kPlugsPage = 0, kScenesPage = 1, kLearnPage = 2 };
  // The delayed synchronisation after opening.
  static constexpr int kSyncDelayMs = 200;
  static constexpr int kNoticeMs = 1100;
  static constexpr int kFinishMs = 1000;
  static constexpr int kRunWatchMs = 100;

  CDialogHomeTheater(PageContext& context, PlugWindowHost& host, std::filesystem::path keyFolder,
                     QWidget* parent = nullptr);
  ~CDialogHomeTheater() override;

  // ---- For the application
  void Retext();
  // Reloads every page from the plug store (after a run, a
  // synchronisation, an addition or a removal).
  void Refresh();
  // A report of the plug controller or of a plug run.
  void PlugMessage(const core::plugs::PlugEvent& event);
  // Closes the plug dialogs, then the window (disconnection).
  void CloseAll();

  // ---- The buttons' work, as a click does it
  void SelectPage(int page);
  void PowerOn() { RunScene(4); }
  void PowerOff() { RunScene(5); }
  void Reset();
  // Opens the plugs' help page when it is installed; false when it is not.
  bool Help();
  // The first synchronisation of the plug data (timer 1).
  void SynchroniseOnce();

  // ---- State
  int SelectedPage() const { return page_; }
  CDlgZwaveList* PlugList() const { return plugs_; }
  CDialogZwaveRemoter* SceneEditor() const { return scenes_; }
  CRemoteLearnDlg* LearnPage() const { return learn_; }
  // The installed help page for the current language, empty when none.
  QString HelpPath() const;
  // The busy window of a running plug run, null otherwise.
  QProgressDialog* BusyDialog() const { return busy_.data(); }

  QSize sizeHint() const override;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void RunScene(int scene);
  void ProcessDlgMsg(int code, int value);
  void ProcessZwaveMsg(const core::plugs::PlugEvent& event);
  void Inclusion(int node, int status);
  void Exclusion(int node, int status);
  void ShowText(const QString& text, const QColor& color);
  void FailWait(const QString& text);
  void Notice(const char* chinese, const char* english);
  // The plug runs the window starts, and their busy window.
  enum class Run { None, Sync, Scene, Reset };
  void StartBusy(Run run, const QString& text);
  void EndBusy();
  // Empties the key folder after a reset the controller answered; false
  // when files stayed.
  bool ResetEnded(bool answered);

  PageContext& context_;
  PlugWindowHost& host_;
  std::filesystem::path keyFolder_;
  int page_ = kPlugsPage;
  Run running_ = Run::None;
  bool cancelled_ = false;
  QPointer<QProgressDialog> busy_;
  int idleTicks_ = 0;
  QToolButton* powerOn_;
  QToolButton* powerOff_;
  QPushButton* pageButtons_[3];
  QButtonGroup* pageGroup_;
  QPushButton* reset_;
  QPushButton* help_;
  CTabWnd* tabs_;
  CDlgZwaveList* plugs_;
  CDialogZwaveRemoter* scenes_;
  CRemoteLearnDlg* learn_;
  QTimer* runWatch_;
};

}  // namespace ui
