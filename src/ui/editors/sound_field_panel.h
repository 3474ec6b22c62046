#pragma once

#include <QFont>
#include <QWidget>
#include <array>

#include "core/params/sound_field.h"
#include "ui/controls/chart_support.h"

namespace ui {

// The room drawing of the sound-field page: the room's grid in metres and
// nine points, the listener (0) and the eight sources (1..8), each drawn as
// a picture with its number and, for the sources, its name. The user drags
// a point with the mouse: a press on a point reports it (PointPressed, the
// panel's message 0x08D2), every move while the button is down reports the
// point's new place in metres (PointDragged, 0x08D3) and the release ends
// the drag (DragEnded). The page answers by moving the point in the model.
//
// The plot is the panel less 30 pixels on every side; the room's centre is
// the origin, x grows to the right and y to the front (up).
class CSSVolumePanel : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kPointCount = 1 + core::params::kFieldSourceCount;
  static constexpr int kMsgPointPressed = 0x08D2;
  static constexpr int kMsgPointDragged = 0x08D3;
  static constexpr int kMargin = 30;
  // A press picks a point whose picture is centred nearer than this in x
  // and in y.
  static constexpr int kPickDistance = 16;
  // The points' pictures, logical pixels.
  static constexpr int kImageSize = 24;

  explicit CSSVolumePanel(QWidget* parent = nullptr);

  // Room size in metres (each kept within 1..10); every picture moves to its
  // new place. Points outside the new room keep their position.
  void SetRoomSize(int width, int length);
  int RoomWidth() const { return width_; }
  int RoomLength() const { return length_; }
  // A point's position in metres; nothing for an index outside 0..8 or NaN.
  void SetPoint(int index, float x, float y);
  core::params::FieldPoint Point(int index) const;

  // The pixel a position maps to: ((w - 60) / width x (width / 2 + x) + 30,
  // (h - 60) / length x (length / 2 - y) + 30), truncated.
  QPoint PixelFor(core::params::FieldPoint metres) const;
  // Where point `index`'s picture is centred: its position's pixel, kept
  // inside the panel so that a point left outside a smaller room can still
  // be seen and dragged back in.
  QPoint PointCentre(int index) const;
  // The position under `cursor`, the cursor first held inside the plot.
  core::params::FieldPoint MetresAt(QPoint cursor) const;
  // The first point whose picture a press at `cursor` picks; -1 for none.
  int PointAt(QPoint cursor) const;
  int DraggedPoint() const { return dragged_; }

  // Names in the language of the page, and the text assistive technology
  // reads: the room size and every point's position.
  void SetEnglish(bool english);
  bool English() const { return english_; }
  QString PointName(int index) const;  // the drawn name ("" for the listener)
  QString PositionsText() const;

  QSize minimumSizeHint() const override { return {240, 240}; }
  QSize sizeHint() const override { return {480, 480}; }

 signals:
  // 0x08D2: a press picked `point` (at its current position).
  void PointPressed(int point, float x, float y);
  // 0x08D3: the dragged point moved to (x, y) metres.
  void PointDragged(int point, float x, float y);
  void DragEnded(int point);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void DrawBackground();
  void DrawPoint(QPainter& p, int index) const;
  void EndDrag();
  void Repaint();

  int width_ = 4;
  int length_ = 4;
  std::array<core::params::FieldPoint, kPointCount> points_{};
  QFont gridFont_;
  QFont numberFont_;
  QFont nameFont_;
  BackgroundCache background_;  // grid and labels for the current room
  int dragged_ = -1;
  bool english_ = false;
  QString announced_;  // the positions last told to assistive technology
};

}  // namespace ui
