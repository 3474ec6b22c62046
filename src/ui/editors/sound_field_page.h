#pragma once

#include <QWidget>
#include <array>

#include "core/params/sound_field.h"
#include "ui/shell/editor_page.h"

class QCheckBox;
class QLabel;
class QPushButton;

namespace ui {

class CDelayEdit;
class CDelayUpDown;
class CSSVolumePanel;
class CXBmpSlider;
class PageBar;
class ParamControls;

// Control ids of the sound-field page (dialog 334). Point 0 is the
// listener, points 1..8 the sources; channel c is 0..7 (CH1..CH8).
namespace ids::field {
inline constexpr int kWidthEdit = 1038;
inline constexpr int kLengthEdit = 1039;
inline constexpr int kWidthUpDown = 1242;
inline constexpr int kLengthUpDown = 1243;
inline constexpr int kModify = 1239;
inline constexpr int kCenter = 1238;
inline constexpr int kReset = 1216;
inline constexpr int kUnitCaption = 1005;
inline constexpr int kPanel = 1237;
inline constexpr int kLevelFirst = 1041;         // 1041 + c, level slider
inline constexpr int kPositionNameFirst = 1123;  // 1123 + c, "(name of the position code)"
inline constexpr int kLevelValueFirst = 1131;    // 1131 + c, "%d%%"
inline constexpr std::array<int, 8> kLocate = {1231, 1232, 1233, 1234, 1235, 1236, 1240, 1241};
// The X and Y edits of point p, and their up-downs (1244 + 2p, 1245 + 2p).
inline constexpr std::array<int, 9> kXEdit = {1230, 1050, 1052, 1054, 1056, 1058, 1060, 1062, 1064};
inline constexpr std::array<int, 9> kYEdit = {1049, 1051, 1053, 1055, 1057, 1059, 1061, 1063, 1065};
constexpr int XUpDown(int point) {
  return 1244 + 2 * point;
}
constexpr int YUpDown(int point) {
  return 1245 + 2 * point;
}
}  // namespace ids::field

// The sound-field page: the listening room's size, the listener and the
// eight sources (typed, stepped, or dragged in the room drawing), the
// channels' sound-field levels and the Locate switches. Moving a point
// sends the room's layout and the levels that follow from the distances
// through the session's sound-field operations; the page keeps no state of
// the processor's own. Each gesture is one step of the edit history (a
// whole drag of a point is one).
class CSSVCDlg : public EditorPage {
  Q_OBJECT

 public:
  static constexpr int kPointCount = 1 + core::params::kFieldSourceCount;

  CSSVCDlg(PageContext& context, QWidget* parent);
  ~CSSVCDlg() override;

  void Reload() override;

  CSSVolumePanel& Panel() const { return *panel_; }
  PageBar& Bar() const { return *bar_; }
  // The channel whose Locate box is ticked (1..8), 0 for none.
  int LocatedChannel() const { return located_; }

  // The panel's 0x08D2 and 0x08D3, and every other way of moving a point:
  // the point to (x, y) in the model (held inside the room), the layout and
  // the levels to the processor, and its edits and up-downs.
  void PointMoved(int point, float x, float y);
  // Enter in one of a point's edits: both edits read, held inside the room
  // and applied.
  void ApplyPointEdits(int point);
  // "Modify": the typed room size (1..10 m each) to the panel and the
  // processor.
  void ApplyRoomSize();
  void Center();
  void ResetField();
  // A click on channel c's Locate box (0..7), ticked or not.
  void LocateClicked(int channel, bool ticked);

 protected:
  void RetextOwn() override;
  bool TakesWheel(int ctrlId) const override;

 private:
  struct PointRow {
    QLabel* name = nullptr;
    CDelayEdit* x = nullptr;
    CDelayEdit* y = nullptr;
    CDelayUpDown* xUpDown = nullptr;
    CDelayUpDown* yUpDown = nullptr;
  };
  struct ChannelRow {
    QLabel* name = nullptr;
    QLabel* position = nullptr;
    QCheckBox* locate = nullptr;
  };
  void BuildLayout();
  QWidget* BuildRoomBox();
  QWidget* BuildPointsBox();
  QWidget* BuildLevelsBox();
  void ShowGeometry();
  void ShowPoint(int point, float x, float y);
  void ShowPositionNames();
  void SetPointRanges(int width, int length);
  void PointStepped(int point, bool yAxis, int tenths);
  void RoomStepped(bool lengthEdit, int delta);
  void PointEditLeft(int point);
  void ShowLocate(int channel);
  void NameControls();

  CSSVolumePanel* panel_;
  PageBar* bar_;
  ParamControls* levels_;
  CDelayEdit* widthEdit_ = nullptr;
  CDelayEdit* lengthEdit_ = nullptr;
  CDelayUpDown* widthUpDown_ = nullptr;
  CDelayUpDown* lengthUpDown_ = nullptr;
  QLabel* widthLabel_ = nullptr;
  QLabel* lengthLabel_ = nullptr;
  QLabel* unitCaption_ = nullptr;
  QLabel* xHeading_ = nullptr;
  QLabel* yHeading_ = nullptr;
  QPushButton* modify_ = nullptr;
  QPushButton* center_ = nullptr;
  QPushButton* reset_ = nullptr;
  std::array<PointRow, kPointCount> points_{};
  std::array<ChannelRow, 8> channels_{};
  int located_ = 0;
  bool dragGesture_ = false;
};

}  // namespace ui
