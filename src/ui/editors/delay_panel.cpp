/*
 * Draws and edits one delay per channel on an eight-row chart; each row has a marker whose x
 * position maps linearly to milliseconds between kAxisMin and kAxisMax inside the plot margins.
 * Recompute derives every row's y and marker x from the widget size, and resizeEvent calls it and
 * clears the cached background, so paintEvent redraws the grid, names and axis labels once for the
 * new size. SetDelay and ShowDelay store a value and move its marker. A left press picks a marker
 * with ChannelAt, each move turns the pointer x back into a delay with DelayAtMarkerX and emits
 * DelayDragged, and the release ends the drag through EndDrag. Every change goes through Repaint,
 * which also refreshes the accessible description.
 */
#include "ui/editors/delay_panel.h"

#include <QAccessible>
#include <QEvent>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

#include "ui/controls/artwork.h"
#include "ui/controls/chart_support.h"
#include "ui/controls/fonts.h"

namespace ui {

namespace {

const QColor kBackground(20, 20, 20);
const QColor kOuterGrid(128, 128, 128);
const QColor kInnerGrid(64, 64, 64);

// Indexed by channel through ChannelColour; a channel's marker, dashed guide lines and value text
// are drawn in this colour.
constexpr QRgb kMarkerColours[CDelayPanel::kChannelCount] = {
    qRgb(227, 207, 87), qRgb(176, 224, 230), qRgb(255, 153, 18), qRgb(65, 105, 225),
    qRgb(235, 142, 85), qRgb(106, 90, 205),  qRgb(65, 224, 208), qRgb(127, 255, 0)};
// Indexed by channel through LabelColour for the row names on the left; unlike the marker table,
// some neighbouring channels share an entry here.
constexpr QRgb kLabelColours[CDelayPanel::kChannelCount] = {
    qRgb(227, 207, 87), qRgb(227, 207, 87), qRgb(176, 224, 230), qRgb(255, 153, 18),
    qRgb(65, 105, 225), qRgb(65, 105, 225), qRgb(235, 142, 85),  qRgb(235, 142, 85)};

constexpr float kAxisStep = 20.0f;  // ms between axis labels

// One decimal with a unit, so 1.5 becomes "1.5ms"; the axis labels, the values beside the markers
// and the accessible text all use it.
QString Ms(float ms) {
  return QString::asprintf("%.1fms", static_cast<double>(ms));
}

// Guards every per-channel accessor: a channel outside the range is ignored or answered with a
// neutral value (0, -1 or white).
bool ValidChannel(int channel) {
  return channel >= 0 && channel < CDelayPanel::kChannelCount;
}

}  // namespace

// Each channel's index is fixed here and used later for its row position and its label number.
// markerSize_ keeps its 25x22 default when the artwork does not load, so picking and layout still
// work without an image. Recompute runs last so that rows and markers fit the initial size.
CDelayPanel::CDelayPanel(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("CDelayPanel"));
  // paintEvent starts by drawing the full background pixmap at the origin, so Qt is told not to
  // erase the widget first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::ClickFocus);
  font_ = MakeFont(QString::fromUtf8("宋体"), 12);
  for (int c = 0; c < kChannelCount; ++c) channels_[c].index = c;
  marker_ = art::LoadArtwork(art::kDelayMarker, devicePixelRatioF());
  if (!marker_.isNull()) markerSize_ = marker_.deviceIndependentSize().toSize();
  Recompute();
}

// The plot's height split into kChannelCount equal rows; a height of 420 gives (420 - 25) / 8 =
// 49.375 px. On a very small widget it can be zero or negative.
double CDelayPanel::RowHeight() const {
  return static_cast<double>(height() - (kPlotTop + kPlotBottomMargin)) / kChannelCount;
}

// Gives the marker's left edge, not its centre. At width 480 the plot is 480 - 96 = 384 px wide,
// so scale = 384 / 106 ≈ 3.62, and 50 ms gives int(181.1) + 78 = 259.
int CDelayPanel::MarkerXFor(float ms) const {
  const float scale =
      static_cast<float>(width() - (kPlotLeft + kPlotRightMargin)) / (kAxisMax - kAxisMin);
  return std::abs(static_cast<int>(scale * (ms - kAxisMin))) + kPlotLeft;
}

// Inverse of MarkerXFor, used while dragging: at width 480, x 259 gives 181 / 3.62 ≈ 49.96 ms.
// Because MarkerXFor truncates, a round trip does not always return the exact value.
float CDelayPanel::DelayAtMarkerX(int markerX) const {
  const float scale =
      static_cast<float>(width() - (kPlotLeft + kPlotRightMargin)) / (kAxisMax - kAxisMin);
  if (scale <= 0.0f) return kAxisMin;  // no plot to measure on
  return static_cast<float>(markerX - kPlotLeft) / scale + kAxisMin;
}

// Rows start at the rounded top of their band (0.5 is added before truncation), so channel 3 at
// height 420 sits at int(49.375 * 3 + 5 + 0.5) = 153. Markers are placed again from the stored
// delays, so a resize never changes a delay.
void CDelayPanel::Recompute() {
  const double h = RowHeight();
  for (Channel& ch : channels_) {
    ch.rowY = static_cast<int>(h * ch.index + kPlotTop + 0.5);
    ch.markerX = MarkerXFor(ch.delay);
  }
}

// NaN is refused and the old value stays. The clamp applies only when the limits differ, so equal
// limits switch it off; with the default 1.5..100, a value of 120 is stored as 100.
void CDelayPanel::SetDelay(int channel, float ms) {
  if (!ValidChannel(channel) || std::isnan(ms)) return;
  Channel& ch = channels_[channel];
  if (ch.lower != ch.upper) ms = std::clamp(ms, ch.lower, ch.upper);
  ch.delay = ms;
  ch.markerX = MarkerXFor(ms);
  Repaint();
}

// NaN is shown as the axis minimum, and the value is kept only on the axis, not within the
// channel's limits: 0.5 ms stays 0.5, while 120 becomes kAxisMax.
void CDelayPanel::ShowDelay(int channel, float ms) {
  if (!ValidChannel(channel)) return;
  if (std::isnan(ms)) ms = kAxisMin;
  Channel& ch = channels_[channel];
  ch.delay = std::clamp(ms, kAxisMin, kAxisMax);
  ch.markerX = MarkerXFor(ch.delay);
  Repaint();
}

float CDelayPanel::Delay(int channel) const {
  return ValidChannel(channel) ? channels_[channel].delay : 0.0f;
}

// The pair is put in order, so (100, 1.5) stores 1.5..100. A marker already outside the new limits
// stays where it is until its next SetDelay or drag.
void CDelayPanel::SetLimits(int channel, float lower, float upper) {
  if (!ValidChannel(channel)) return;
  channels_[channel].lower = std::min(lower, upper);
  channels_[channel].upper = std::max(lower, upper);
}

// -1 marks an invalid channel here and in RowY; a valid marker x or row y is never negative on a
// laid-out widget.
int CDelayPanel::MarkerX(int channel) const {
  return ValidChannel(channel) ? channels_[channel].markerX : -1;
}

int CDelayPanel::RowY(int channel) const {
  return ValidChannel(channel) ? channels_[channel].rowY : -1;
}

// The picking centre: half the marker width right of its left edge and half a row below the row's
// top. paintEvent centres the image and a line of text together, so the drawn image's centre sits
// half a font height above this point.
QPoint CDelayPanel::MarkerCentre(int channel) const {
  if (!ValidChannel(channel)) return {-1, -1};
  const Channel& ch = channels_[channel];
  return {ch.markerX + markerSize_.width() / 2, static_cast<int>(RowHeight() * 0.5 + ch.rowY)};
}

// A square test rather than a circle: both |dx| and |dy| must be under kPickDistance. Channels are
// tried in order, so where markers overlap, the lower-numbered channel wins.
int CDelayPanel::ChannelAt(QPoint point) const {
  for (int c = 0; c < kChannelCount; ++c) {
    const QPoint centre = MarkerCentre(c);
    if (std::abs(centre.x() - point.x()) < kPickDistance &&
        std::abs(centre.y() - point.y()) < kPickDistance) {
      return c;
    }
  }
  return -1;
}

void CDelayPanel::SetEnglish(bool english) {
  english_ = english;
}

// In English this gives "CH1 1.5ms, CH2 20.0ms, ..." for all eight channels; the Chinese form
// joins the parts with a full-width comma.
QString CDelayPanel::DelaysText() const {
  QStringList parts;
  for (const Channel& ch : channels_) {
    parts << (english_ ? QStringLiteral("CH%1 %2") : QStringLiteral("通道%1 %2"))
                 .arg(ch.index + 1)
                 .arg(Ms(ch.delay));
  }
  return parts.join(english_ ? QStringLiteral(", ") : QStringLiteral("，"));
}

QColor CDelayPanel::ChannelColour(int channel) {
  return ValidChannel(channel) ? QColor(kMarkerColours[channel]) : QColor(Qt::white);
}

QColor CDelayPanel::LabelColour(int channel) {
  return ValidChannel(channel) ? QColor(kLabelColours[channel]) : QColor(Qt::white);
}

// ---- Drawing

void CDelayPanel::Repaint() {
  update();
  // Assistive technology hears of the delays (the chart's description and
  // value text); the text is only built while something listens.
  if (QAccessible::isActive())
    AnnounceChange(this, QAccessible::DescriptionChanged, DelaysText(), announced_);
}

// Paints into the cache pixmap rather than the widget; paintEvent calls it only when the cache no
// longer fits the widget.
void CDelayPanel::DrawBackground() {
  QPainter p(&background_.Restart(*this, kBackground));
  p.setFont(font_);
  const int w = width();
  const int h = height();
  const double rowH = RowHeight();
  const int right = w - kPlotRightMargin;
  const int bottom = h - kPlotBottomMargin;

  // kChannelCount + 1 lines bound the rows; the top and bottom lines use the brighter colour and
  // act as the plot's frame.
  for (int k = 0; k <= kChannelCount; ++k) {
    const int y = static_cast<int>(kPlotTop + k * rowH);
    p.setPen((k == 0 || k == kChannelCount) ? kOuterGrid : kInnerGrid);
    p.drawLine(kPlotLeft, y, right, y);
  }
  for (int c = 0; c < kChannelCount; ++c) {
    // Each name is right-aligned in the strip left of the plot, ending 5 px short of kPlotLeft,
    // and centred vertically on its row.
    const QRectF row(0, kPlotTop + c * rowH, kPlotLeft - 5, rowH);
    p.setPen(LabelColour(c));
    p.drawText(row, Qt::AlignRight | Qt::AlignVCenter, QString::fromUtf8("通道(CH)%1").arg(c + 1));
  }
  // With an axis of 0..106 ms and steps of 20, int(5.3) + 1 = 6 labels, from 0ms to 100ms; the
  // last tick falls short of the plot's right edge.
  const int labels = static_cast<int>((kAxisMax - kAxisMin) / kAxisStep) + 1;
  const QFontMetrics fm(font_);
  const double plotW = w - (kPlotLeft + kPlotRightMargin);
  // On a narrow chart a label that would run into its neighbour is left
  // out; the first and the last always stand.
  std::vector<QRect> boxes;
  std::vector<int> xs;
  for (int l = 0; l < labels; ++l) {
    const int x = kPlotLeft + static_cast<int>(l * kAxisStep * plotW / (kAxisMax - kAxisMin));
    xs.push_back(x);
    const int tw = fm.horizontalAdvance(Ms(kAxisMin + kAxisStep * static_cast<float>(l)));
    // The box pads the text by 2 px on each side and starts 5 px below the plot.
    boxes.emplace_back(x - tw / 2 - 2, bottom + 5, tw + 4, fm.height());
  }
  int lastRight = std::numeric_limits<int>::min();
  for (int l = 0; l < labels; ++l) {
    const QRect& box = boxes[l];
    const bool end = l == 0 || l == labels - 1;
    // A middle label is drawn only if it starts right of the last label drawn and ends left of the
    // final label's box; that box is kept free because the final label is always drawn.
    if (end || (box.left() > lastRight && box.right() < boxes.back().left())) {
      p.setPen(Qt::white);
      p.drawText(box, Qt::AlignCenter, Ms(kAxisMin + kAxisStep * static_cast<float>(l)));
      lastRight = box.right();
    }
    // Only the first and last label positions get a vertical frame line, and the last one sits at
    // the last label, not at the plot's right edge.
    if (end) {
      p.setPen(kOuterGrid);
      p.drawLine(xs[l], kPlotTop, xs[l], bottom);
    }
  }
}

void CDelayPanel::paintEvent(QPaintEvent*) {
  // Moved to a screen of another pixel ratio: the marker and the cached
  // background are drawn again for it.
  const qreal dpr = devicePixelRatioF();
  if (!marker_.isNull() && marker_.devicePixelRatio() != dpr) {
    marker_ = art::LoadArtwork(art::kDelayMarker, dpr);
  }
  // The cache is rebuilt only when it does not fit the widget; otherwise the grid costs one pixmap
  // copy per paint.
  if (!background_.Fits(*this)) DrawBackground();
  QPainter p(this);
  p.drawPixmap(0, 0, background_.Pixmap());
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setRenderHint(QPainter::SmoothPixmapTransform, true);
  p.setFont(font_);
  const QFontMetrics fm(font_);
  const double rowH = RowHeight();
  const int imageW = markerSize_.width();
  const int imageH = markerSize_.height();
  const int bottom = height() - kPlotBottomMargin;
  for (const Channel& ch : channels_) {
    // g is the image's top: the image and one line of text are centred together in the row. For
    // example, a 49 px row, a 22 px image and 16 px text leave 5.5 px above.
    const int g = static_cast<int>((rowH - imageH - fm.height()) * 0.5 + ch.rowY);
    const int lineY = g + imageH / 2 + 5;
    QColor colour = ChannelColour(ch.index);
    if (!marker_.isNull()) {
      p.drawPixmap(QRect(ch.markerX, g, imageW, imageH), marker_);
    }
    p.setPen(QPen(colour, 1, Qt::DashLine));
    p.drawLine(kPlotLeft, lineY, ch.markerX, lineY);
    // The vertical guide of the marker being dragged is drawn twice as opaque as the others.
    colour.setAlpha(ch.index == dragged_ ? 0x80 : 0x40);
    p.setPen(QPen(colour, 1, Qt::DashLine));
    p.drawLine(ch.markerX, lineY, ch.markerX, bottom);
    p.setPen(ChannelColour(ch.index));
    // The value beside the marker; near the right edge it stands left of
    // it rather than being cut off.
    const QString value = Ms(ch.delay);
    int textX = ch.markerX + 2;
    const int tw = fm.horizontalAdvance(value);
    if (textX + tw > width() - 2)
      textX = std::max(0, std::min(textX, ch.markerX + imageW) - tw - 2);
    p.drawText(QPoint(textX, g + imageH + fm.ascent()), value);
  }
}

// The cache is cleared and the geometry recomputed before the next paint, so markers and grid
// always match the new size.
void CDelayPanel::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  background_.Clear();
  Recompute();
}

// ---- Dragging

void CDelayPanel::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    QWidget::mousePressEvent(event);
    return;
  }
  // The press grabs the mouse until the release (Qt's implicit grab).
  dragging_ = true;
  // dragging_ is set even when no marker is hit; with dragged_ at -1, the following moves do
  // nothing.
  dragged_ = ChannelAt(event->position().toPoint());
  if (dragged_ >= 0) {
    emit DragStarted(dragged_);
    // Repainting brightens the picked channel's vertical guide.
    update();
  }
}

void CDelayPanel::mouseMoveEvent(QMouseEvent* event) {
  if (!dragging_ || dragged_ < 0) return;
  Channel& ch = channels_[dragged_];
  // The pointer is treated as the marker's centre, so the left edge is half the marker width to
  // its left; the delay is then derived from that edge.
  ch.markerX = event->position().toPoint().x() - markerSize_.width() / 2;
  float ms = DelayAtMarkerX(ch.markerX);
  if (ch.lower != ch.upper) ms = std::clamp(ms, ch.lower, ch.upper);
  ch.delay = ms;
  // The signal goes out before the repaint, so a slot that answers with SetDelay has its value
  // drawn in the same update.
  emit DelayDragged(dragged_, ms);
  Repaint();
}

void CDelayPanel::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  EndDrag();
}

// State is reset before the signal, so a DragEnded slot already sees no drag. The update is only
// needed when a marker was picked, and it dims that marker's guide again.
void CDelayPanel::EndDrag() {
  const int was = dragged_;
  dragging_ = false;
  dragged_ = -1;
  if (was >= 0) {
    update();
    emit DragEnded(was);
  }
}

}  // namespace ui
