/*
 * Draws a compressor's static curve over a cached grid. The setters store only finite values and
 * ask for a repaint, and XOf and YOf turn dB into pixels for the widget's current size. paintEvent
 * rebuilds the grid pixmap through DrawGrid only when the cache no longer fits the widget, draws
 * it, then draws the shaded band, the four-point curve, the knee dot and, when off, the "OFF"
 * overlay. resizeEvent empties the cache so that the next paint rebuilds it at the new size.
 */
#include "ui/editors/compress_panel_plus.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "ui/controls/fonts.h"

namespace ui {

namespace {

constexpr int kLeft = 40;       // the plot's left edge
constexpr int kTop = 20;        // the plot's top edge
constexpr double kSpan = 96.0;  // dB across either axis

// Horizontal grid levels: 6 lands on the plot's top edge (YOf(6) = kTop) and -90 on its bottom
// edge.
constexpr int kOutputLines[] = {6, 0, -10, -20, -30, -40, -50, -60, -70, -80, -90};
// Vertical grid levels: -90 lands on the plot's left edge (XOf(-90) = kLeft) and 6 on its right
// edge.
constexpr int kInputLines[] = {-90, -70, -50, -30, -10, 6};

QString OutputLabel(int level) {
  // Only positive levels need an explicit sign, because %1 already carries the minus: 6 gives
  // "+6dB", 0 gives "0dB", -10 gives "-10dB".
  return level > 0 ? QStringLiteral("+%1dB").arg(level) : QStringLiteral("%1dB").arg(level);
}

}  // namespace

CCompressPanelPlus::CCompressPanelPlus(QWidget* parent) : QWidget(parent) {
  // Qt is told that each paint covers every pixel, so it skips erasing the background first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMinimumSize(minimumSizeHint());
}

void CCompressPanelPlus::SetThreshold(float threshold) {
  if (!std::isfinite(threshold)) return;
  threshold_ = threshold;
  update();
}

void CCompressPanelPlus::SetInverseRatio(float inverseRatio) {
  if (!std::isfinite(inverseRatio)) return;
  inverseRatio_ = inverseRatio;
  update();
}

void CCompressPanelPlus::SetLowerBound(float lowerBound) {
  if (!std::isfinite(lowerBound)) return;
  lowerBound_ = lowerBound;
  update();
}

void CCompressPanelPlus::SetLowerSlope(float slope) {
  if (!std::isfinite(slope)) return;
  lowerSlope_ = slope;
  update();
}

void CCompressPanelPlus::SetOn(bool on) {
  // Unlike the float setters, an unchanged switch does not repaint.
  if (on_ == on) return;
  on_ = on;
  update();
}

void CCompressPanelPlus::SetSummary(const QString& summary) {
  // No repaint here, because the summary is never drawn.
  summary_ = summary;
}

double CCompressPanelPlus::XOf(double input) const {
  // With a width of 420 the plot is 360 wide: -90 dB maps to x 40 and 6 dB to 96 * 360 / 96 + 40 =
  // 400, the plot's right edge.
  return (input - kAxisBottom) * PlotWidth() / kSpan + kLeft;
}

double CCompressPanelPlus::YOf(double output) const {
  // With a height of 320 the plot is 275 high: 6 dB maps to y 20 and -90 dB to 275 + 20 = 295,
  // which is 25 above the bottom.
  return std::abs(output - kAxisTop) * PlotHeight() / kSpan + kTop;
}

QPointF CCompressPanelPlus::Knee() const {
  // The knee sits on the 1:1 diagonal because the curve runs at unit slope up to the threshold.
  return {XOf(threshold_), YOf(threshold_)};
}

QPointF CCompressPanelPlus::RightEnd() const {
  // The pixel climb from the knee to +6 dB is scaled by the inverse ratio and truncated toward
  // zero. With height 320, threshold -15 and inverse ratio 0.5: 21 * 275 / 96 * 0.5 = 30.08, which
  // truncates to 30.
  const double rise = std::trunc((kAxisTop - threshold_) * PlotHeight() / kSpan * inverseRatio_);
  return {kLeft + PlotWidth(), YOf(threshold_) - rise};
}

QPointF CCompressPanelPlus::LeftEnd() const {
  // With the default lower bound of -5 and slope 1: 85 * 275 / 96 = 243.5 is added to YOf(-5) =
  // 51.5, giving 295, the bottom corner. A lower bound of -90 gives a drop of 0.
  const double drop = (lowerBound_ - kAxisBottom) * PlotHeight() / kSpan * lowerSlope_;
  return {static_cast<double>(kLeft), YOf(lowerBound_) + drop};
}

void CCompressPanelPlus::resizeEvent(QResizeEvent* event) {
  // Dropping the cache makes the next paintEvent redraw the grid at the new size.
  grid_.Clear();
  QWidget::resizeEvent(event);
}

void CCompressPanelPlus::DrawGrid() {
  QPainter p(&grid_.Restart(*this, Qt::black));
  p.setPen(QPen(gridColour_, 1));
  const double right = kLeft + PlotWidth();
  const double bottom = kTop + PlotHeight();
  for (int level : kOutputLines) p.drawLine(QPointF(kLeft, YOf(level)), QPointF(right, YOf(level)));
  for (int level : kInputLines) p.drawLine(QPointF(XOf(level), kTop), QPointF(XOf(level), bottom));

  p.setFont(MakeFont(QString::fromUtf8("宋体"), 12));
  p.setPen(textColour_);
  for (int level : kOutputLines) {
    const QRectF box(0, YOf(level) - 8, kLeft - 2, 16);
    p.drawText(box, Qt::AlignRight | Qt::AlignVCenter, OutputLabel(level));
  }
  for (int level : kInputLines) {
    const QRectF box(XOf(level) - 30, height() - 23, 60, 18);
    p.drawText(box, Qt::AlignHCenter | Qt::AlignTop, QStringLiteral("%1dB").arg(level));
  }
}

void CCompressPanelPlus::paintEvent(QPaintEvent*) {
  // The grid is redrawn only when the cached pixmap no longer matches the widget.
  if (!grid_.Fits(*this)) DrawGrid();
  QPainter p(this);
  p.drawPixmap(0, 0, grid_.Pixmap());
  p.setRenderHint(QPainter::Antialiasing);

  // The band between the curve's two ends.
  const QPointF left = LeftEnd();
  const QPointF right = RightEnd();
  p.fillRect(QRectF(kLeft, right.y(), PlotWidth(), left.y() - right.y()),
             QColor(0x78, 0x64, 0x78, 0x41));

  // Below the lower bound, up to the knee, above the knee.
  const QPointF lower(XOf(lowerBound_), YOf(lowerBound_));
  const QPointF knee = Knee();
  // The path runs left end, lower bound, knee, right end, so each segment carries one of the three
  // slopes.
  QPainterPath curve(left);
  curve.lineTo(lower);
  curve.lineTo(knee);
  curve.lineTo(right);
  p.setPen(QPen(QColor(0x00, 0xCF, 0xFF, 0xFF), 2));
  p.setBrush(Qt::NoBrush);
  p.drawPath(curve);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0xFF, 0x0A, 0x0A, 0xC8));
  p.drawEllipse(knee, 4.0, 4.0);

  // The overlay is drawn last so that it stands over the curve and the knee.
  if (!on_) {
    p.setPen(QColor(0, 150, 255));
    p.setFont(MakePointFont(QString::fromUtf8("黑体"), 40));
    p.drawText(rect(), Qt::AlignCenter, QStringLiteral("OFF"));
  }
}

}  // namespace ui
