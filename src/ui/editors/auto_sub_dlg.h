#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;

namespace ui {

class CXBmpSlider;
struct PageContext;

// Control ids of the auto-sub dialog (410).
namespace ids::autosub {
inline constexpr int kText = 1005;
inline constexpr int kOn = 1045;
inline constexpr int kCaption = 1123;
inline constexpr int kSlider = 1000;
inline constexpr int kValue = 1127;
}  // namespace ids::autosub

// "Auto SUB vol decay": a switch and a level slider of its own. It shows
// what is set and sends nothing to the processor (the features dialog
// edits the processor's auto-sub switch and level). Modeless.
class CAutoSubDlg : public QDialog {
  Q_OBJECT

 public:
  explicit CAutoSubDlg(PageContext& context, QWidget* parent = nullptr);

  // The display as it opens: "0%", the box not ticked, the caption, the
  // value and the slider disabled, the slider back at 0.
  void Refresh();
  void Retext();

  QCheckBox* Switch() const { return on_; }
  CXBmpSlider* Slider() const { return slider_; }
  QLabel* Value() const { return value_; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void SwitchClicked(bool ticked);

  PageContext& context_;
  QLabel* text_;
  QCheckBox* on_;
  QLabel* caption_;
  CXBmpSlider* slider_;
  QLabel* value_;
};

}  // namespace ui
