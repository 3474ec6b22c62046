#pragma once

#include <QDialog>
#include <map>
#include <vector>

#include "core/params/loudness_features.h"

class QCheckBox;
class QGridLayout;
class QGroupBox;
class QLabel;

namespace ui {

class CXBmpSlider;
struct PageContext;

// Control ids of the features dialog (515).
namespace ids::loudness {
// Groups.
inline constexpr int kExciterGroup = 1005;
inline constexpr int kMusicBassGroup = 1007;
inline constexpr int kAutoSubGroup = 1013;
inline constexpr int kMusicLevelGroup = 1018;
// Check boxes.
inline constexpr int kExciterOn = 1040;
inline constexpr int kExciterEqOn = 1041;
inline constexpr int kAutoSubOn = 1042;
inline constexpr int kMusicLevelOn = 1044;
inline constexpr int kMicMaxBass = 1045;
// Sliders (captions and value labels in the dialog's table).
inline constexpr int kLowFrequency = 1043;
inline constexpr int kMusicBassFrequency = 1046;
inline constexpr int kMusicBassDelay = 1047;
inline constexpr int kMusicBassGain = 1048;
inline constexpr int kLowGain = 1049;
inline constexpr int kAutoSubLevel = 1050;
inline constexpr int kThreshold = 1051;
inline constexpr int kRatio = 1052;
inline constexpr int kAttack = 1053;
inline constexpr int kRelease = 1054;
inline constexpr int kMidFrequency = 1055;
inline constexpr int kMidGain = 1056;
inline constexpr int kHighFrequency = 1057;
inline constexpr int kHighGain = 1058;
inline constexpr int kHarmonicGain = 1059;
inline constexpr int kHarmonicOrder = 1060;
inline constexpr int kHarmonicMix = 1061;
inline constexpr int kHarmonicLevel = 1062;
inline constexpr int kMicBassLevel = 1063;
// The auto-sub explanation.
inline constexpr int kAutoSubText = 1021;
}  // namespace ids::loudness

// "Features": the mic exciter with the mic bass boost, the music bass
// extension, the automatic sub level and the automatic music input level.
// Modeless; a view over the session (core::params::LoudnessFeatures does
// the reads and sends). Each slider gesture and each click is one step of
// the edit history, made in dialog 515.
class CloudnessDlg : public QDialog {
  Q_OBJECT

 public:
  explicit CloudnessDlg(PageContext& context, QWidget* parent = nullptr);
  ~CloudnessDlg() override;

  // Every control from the model, in the dialog's refresh order.
  void Refresh();
  // Title, captions and accessible names in the current language.
  void Retext();

  CXBmpSlider* Slider(int ctrlId) const;
  QLabel* ValueLabel(int ctrlId) const;  // of a slider
  QCheckBox* Check(int ctrlId) const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  struct SliderItem {
    core::params::Feature feature;
    int ctrlId;
    CXBmpSlider* slider;
    QLabel* caption;  // null for the mic bass level (its box names it)
    QLabel* value;
  };
  struct CheckItem {
    core::params::Feature feature;
    int ctrlId;
    QCheckBox* box;
  };
  void Build();
  void Moved(const SliderItem& item, int position);
  void Clicked(const CheckItem& item, bool ticked);
  void GestureEnded();
  void NameControls();
  void AlignColumns();
  const SliderItem* FindSlider(int ctrlId) const;

  PageContext& context_;
  core::params::LoudnessFeatures features_;
  std::vector<SliderItem> sliders_;
  std::vector<CheckItem> checks_;
  std::vector<QGroupBox*> groups_;
  std::map<int, QGridLayout*> grids_;  // by group id
  QLabel* autoSubText_ = nullptr;
  bool gestureOpen_ = false;
};

}  // namespace ui
