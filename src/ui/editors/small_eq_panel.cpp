/*
 * Paints a small, read-only equaliser preview. Each setter passes its value to the SmallEqModel
 * and schedules a repaint. resizeEvent gives the model the widget's pixel size, so its XOf/YOf
 * mapping and summed curve line up with the widget. paintEvent blits a cached grid, draws the
 * model's summed curve as one polyline, then draws the "PASS" text and the hover frame on top.
 * Enter and leave events switch the frame on and off, and a left-button release inside the widget
 * emits Clicked.
 */
#include "ui/editors/small_eq_panel.h"

#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>
#include <array>

#include "ui/controls/fonts.h"

namespace ui {

namespace cp = core::params;

CSmallEqPanel::CSmallEqPanel(QWidget* parent)
    : QWidget(parent), passFont_(MakeFont(QStringLiteral("黑体"), 32)) {
  // The grid pixmap is drawn over the whole widget first, so Qt does not need to clear the
  // background before each paint.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAttribute(Qt::WA_Hover, true);
}

void CSmallEqPanel::SetBandType(int index, int type) {
  model_.SetBandType(index, type);
  update();
}

void CSmallEqPanel::SetBandFrequency(int index, float frequency) {
  model_.SetBandFrequency(index, frequency);
  update();
}

void CSmallEqPanel::SetBandGain(int index, float gain) {
  model_.SetBandGain(index, gain);
  update();
}

void CSmallEqPanel::SetBandQ(int index, float q) {
  model_.SetBandQ(index, q);
  update();
}

void CSmallEqPanel::SetCurveColour(const QColor& colour) {
  curveColour_ = colour;
  update();
}

void CSmallEqPanel::SetBypassed(int bypassed) {
  bypassed_ = bypassed;
  update();
}

void CSmallEqPanel::resizeEvent(QResizeEvent* event) {
  model_.SetSize(width(), height());
  QWidget::resizeEvent(event);
}

// Returns the cached grid while it still fits the widget; otherwise the cache restarts on black
// and is redrawn. It draws a faint line at every dB from -15 to +15, brighter lines every 3 dB
// with the ±15 edges brightest, and vertical lines at 1..9 times 10, 100 and 1000 Hz (10 Hz to 9
// kHz) plus 10 kHz and 20 kHz.
const QPixmap& CSmallEqPanel::Grid() {
  if (grid_.Fits(*this)) return grid_.Pixmap();
  QPainter p(&grid_.Restart(*this, Qt::black));
  const int left = 2, top = 2;
  const int right = width() - 2, bottom = height() - 2;
  const auto yOf = [&](int db) { return static_cast<int>(model_.YOf(static_cast<float>(db))); };
  p.setPen(QColor(0x17, 0x17, 0x17));
  for (int db = -15; db <= 15; ++db) p.drawLine(left, yOf(db), right, yOf(db));
  for (int db = -15; db <= 15; db += 3) {
    p.setPen(db == -15 || db == 15 ? QColor(0x80, 0x80, 0x80) : QColor(0x40, 0x40, 0x40));
    p.drawLine(left, yOf(db), right, yOf(db));
  }
  p.setPen(QColor(0x40, 0x40, 0x40));
  for (int decade = 10; decade <= 1000; decade *= 10) {
    for (int k = 1; k <= 9; ++k) {
      const int x = static_cast<int>(model_.XOf(static_cast<float>(k * decade)));
      p.drawLine(x, top, x, bottom);
    }
  }
  for (const int hz : {10000, 20000}) {
    const int x = static_cast<int>(model_.XOf(static_cast<float>(hz)));
    p.drawLine(x, top, x, bottom);
  }
  return grid_.Pixmap();
}

void CSmallEqPanel::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.drawPixmap(0, 0, Grid());
  const auto& sum = model_.SumCurve();
  std::array<QPointF, cp::kSmallEqPoints> pts;
  // The model's points are used directly as widget coordinates, the same space XOf and YOf map
  // into for the grid.
  for (std::size_t i = 0; i < sum.size(); ++i) pts[i] = QPointF(sum[i].x, sum[i].y);
  p.setRenderHint(QPainter::Antialiasing);
  QPen pen(curveColour_, 1.7);
  pen.setJoinStyle(Qt::RoundJoin);
  p.setPen(pen);
  p.drawPolyline(pts.data(), static_cast<int>(pts.size()));
  // Antialiasing is turned off again before the text and frame, so the frame's one-pixel lines
  // fall on whole pixels.
  p.setRenderHint(QPainter::Antialiasing, false);
  if (bypassed_ != 0) {
    p.setFont(passFont_);
    p.setPen(Qt::white);
    p.drawText(rect(), Qt::AlignCenter, QStringLiteral("PASS"));
  }
  if (hover_) {
    p.setPen(QColor(0, 255, 255));
    p.setBrush(Qt::NoBrush);
    // Trimming one pixel keeps the right and bottom edges inside the widget: at 180x90 the frame
    // runs from 0..179 and 0..89.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
  }
}

void CSmallEqPanel::enterEvent(QEnterEvent* event) {
  hover_ = true;
  update();
  QWidget::enterEvent(event);
}

void CSmallEqPanel::leaveEvent(QEvent* event) {
  hover_ = false;
  update();
  QWidget::leaveEvent(event);
}

void CSmallEqPanel::mouseReleaseEvent(QMouseEvent* event) {
  // The click counts only if the release is inside the widget, so pressing and then dragging off
  // the panel cancels it.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
    emit Clicked();
    return;
  }
  QWidget::mouseReleaseEvent(event);
}

}  // namespace ui
