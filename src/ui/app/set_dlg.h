#pragma once

#include <QDialog>
#include <array>
#include <functional>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QRadioButton;

namespace core {
class Session;
}

namespace ui {

class CGdipButton;
class CXBmpSlider;
class UiLanguage;

// Control ids of the machine settings dialog (335).
namespace ids::machine {
inline constexpr int kStartVolumeGroup = 1197;
inline constexpr int kMicStartLabel = 1005;
inline constexpr int kMicStartSlider = 1014;
inline constexpr int kMicStartText = 1145;
inline constexpr int kMicStartEnable = 1039;
inline constexpr int kMusicStartLabel = 1002;
inline constexpr int kMusicStartSlider = 1015;
inline constexpr int kMusicStartText = 1146;
inline constexpr int kMusicStartEnable = 1040;
inline constexpr int kMicMaxLabel = 1006;
inline constexpr int kMicMaxSlider = 1016;
inline constexpr int kMicMaxText = 1147;
inline constexpr int kMusicMaxLabel = 1131;
inline constexpr int kMusicMaxSlider = 1019;
inline constexpr int kMusicMaxText = 1150;
inline constexpr int kSaveModeGroup = 1201;
inline constexpr int kSaveModeLabel = 1239;
inline constexpr int kSaveByPower = 1190;
inline constexpr int kSaveByMode = 1191;
inline constexpr int kPowerOnGroup = 1202;
inline constexpr int kPowerOnLabel = 1238;
inline constexpr int kPowerOnMode = 1134;
inline constexpr int kLockGroup = 1198;
inline constexpr int kPanelLock = 1046;
inline constexpr int kRouteGroup = 1187;
inline constexpr int kRouteSide = 1192;
inline constexpr int kRouteBack = 1195;
inline constexpr int kRouteBoth = 1199;
inline constexpr int kHdmiGroup = 1186;
inline constexpr int kHdmiMute = 1049;
inline constexpr int kFactoryModeGroup = 1183;
inline constexpr int kApply = 1073;
inline constexpr int kCancel = 2;
}  // namespace ids::machine

// "机器设置" / "Machine Set": the processor's machine-wide settings. It shows
// the device copy of the settings and edits the working copy; Apply makes
// the working copy the device copy and sends it, Cancel and closing drop
// the edits. The power-on volumes follow at once on the master volumes
// (they are not undoable: nothing of the settings is until Apply). The
// four factory-mode buttons restore a device mode and wait for the
// read-all. Modeless, at most one (the application keeps it).
class CSetDlg : public QDialog {
  Q_OBJECT

 public:
  // `showSyncDialog` shows the synchronisation dialog after a factory mode
  // went out (it returns when the read-all has ended).
  CSetDlg(core::Session& session, UiLanguage& language,
          std::function<void(const QString&, int)> showNotice, std::function<void()> showSyncDialog,
          QWidget* parent = nullptr);
  ~CSetDlg() override;

  // Shows the device copy (and starts the edits from it); hides the HDMI
  // group for the models without HDMI; marks the current mode's button.
  void Refresh();
  // The texts built here in the current language (after the language
  // file's texts of dialog 335).
  void Retext();
  // 32823..32826: restores factory mode M1..M4 when a processor is there.
  void RestoreMode(int command);

  // The models whose template shows no HDMI mute.
  static bool HasHdmi(const std::string& model);

  CXBmpSlider* Slider(int ctrlId) const;
  CGdipButton* ModeButton(int index) const { return modes_[index]; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  void reject() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct PowerOnRow {
    QLabel* label = nullptr;
    CXBmpSlider* slider = nullptr;
    QLabel* text = nullptr;
    QCheckBox* enable = nullptr;
  };
  void Build();
  void SliderMoved(int ctrlId, int position);
  void PowerOnMoved(int row, int position);
  void MaximumMoved(int row, int position);
  void PowerOnTicked(int row, bool ticked);
  // Shows a power-on row as set to `volume` (clamped) or as not set.
  void ShowPowerOn(int row, bool set, int volume);
  void ShowMaximum(int row, int volume);
  void Apply();
  void Cancel();
  void DropEdits();
  void ShowModeMarks();
  void NameControls();

  core::Session& session_;
  UiLanguage& language_;
  std::function<void(const QString&, int)> showNotice_;
  std::function<void()> showSyncDialog_;
  std::array<PowerOnRow, 2> powerOn_{};  // 0 mic, 1 music
  std::array<QLabel*, 2> maxLabel_{};
  std::array<CXBmpSlider*, 2> maxSlider_{};
  std::array<QLabel*, 2> maxText_{};
  QLabel* saveModeLabel_ = nullptr;
  QRadioButton* byPower_ = nullptr;
  QRadioButton* byMode_ = nullptr;
  QLabel* powerOnModeLabel_ = nullptr;
  QComboBox* powerOnMode_ = nullptr;
  QCheckBox* panelLock_ = nullptr;
  QButtonGroup* routes_ = nullptr;
  std::array<QRadioButton*, 3> route_{};
  QGroupBox* hdmiGroup_ = nullptr;
  QCheckBox* hdmiMute_ = nullptr;
  std::array<CGdipButton*, 4> modes_{};
  CGdipButton* apply_ = nullptr;
  CGdipButton* cancel_ = nullptr;
  bool refreshing_ = false;
  bool dropped_ = false;
};

}  // namespace ui
