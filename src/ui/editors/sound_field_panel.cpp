#include "ui/editors/sound_field_panel.h"

#include <QAccessible>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

#include "ui/controls/chart_support.h"
#include "ui/controls/fonts.h"

namespace cp = core::params;

namespace ui {

namespace {

const QColor kBackground(20, 20, 20);
const QColor kOuterGrid(128, 128, 128);
const QColor kInnerGrid(64, 64, 64);
const QColor kGridText(190, 190, 190);
const QColor kListenerColour(46, 204, 113);

// The sources' pictures, in point order (1..8).
constexpr QRgb kSourceColours[cp::kFieldSourceCount] = {
    qRgb(227, 207, 87), qRgb(255, 153, 18), qRgb(176, 224, 230), qRgb(65, 105, 225),
    qRgb(235, 85, 85),  qRgb(106, 90, 205), qRgb(65, 224, 208),  qRgb(127, 200, 0)};

// The names drawn beside the sources, and the short names the page's edits
// use in English.
const char* const kDrawnNames[cp::kFieldSourceCount] = {
    "前置左(L)", "中置(CEN)",     "前置右(R)",    "后环绕左(SBL)",
    "超低(SUB)", "后环绕右(SBR)", "侧环绕左(SL)", "侧环绕右(SR)"};
const char* const kEnglishNames[cp::kFieldSourceCount] = {"L",   "CEN", "R",  "SBL",
                                                          "SUB", "SBR", "SL", "SR"};

bool ValidPoint(int index) {
  return index >= 0 && index < CSSVolumePanel::kPointCount;
}

// A grid label for `metres` from the centre: "0", "+2m", "-1m"; at the
// room's edge half the size, "+2m" or "+2.5m".
QString GridLabel(double metres, bool edge) {
  if (metres == 0.0) return QStringLiteral("0");
  const bool whole = std::floor(metres) == metres;
  if (edge && !whole) return QString::asprintf("%+.1fm", metres);
  if (edge) return QString::asprintf("%+.0fm", metres);
  return QString::asprintf("%+dm", static_cast<int>(metres));
}

QString Metres(float v) {
  return QString::asprintf("%+-.1fm", static_cast<double>(v));
}

}  // namespace

CSSVolumePanel::CSSVolumePanel(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("CSSVolumePanel"));
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::ClickFocus);
  gridFont_ = MakeFont(QStringLiteral("Tahoma"), 13);
  numberFont_ = MakeFont(QStringLiteral("Arial"), 15, 700);
  nameFont_ = MakeFont(QStringLiteral("Arial"), 11);
  const cp::SoundFieldGeometry defaults = cp::DefaultSoundFieldGeometry();
  width_ = defaults.width;
  length_ = defaults.length;
  points_ = defaults.points;
}

void CSSVolumePanel::SetRoomSize(int width, int length) {
  width = std::clamp(width, cp::kMinRoomSize, cp::kMaxRoomSize);
  length = std::clamp(length, cp::kMinRoomSize, cp::kMaxRoomSize);
  if (width == width_ && length == length_) return;
  width_ = width;
  length_ = length;
  background_.Clear();
  Repaint();
}

void CSSVolumePanel::SetPoint(int index, float x, float y) {
  if (!ValidPoint(index) || std::isnan(x) || std::isnan(y)) return;
  points_[static_cast<std::size_t>(index)] = {x, y};
  Repaint();
}

cp::FieldPoint CSSVolumePanel::Point(int index) const {
  return ValidPoint(index) ? points_[static_cast<std::size_t>(index)] : cp::FieldPoint{};
}

QPoint CSSVolumePanel::PixelFor(cp::FieldPoint m) const {
  const double plotW = width() - 2 * kMargin;
  const double plotH = height() - 2 * kMargin;
  const double px = plotW / width_ * (width_ / 2.0 + m.x) + kMargin;
  const double py = plotH / length_ * (length_ / 2.0 - m.y) + kMargin;
  // Far outside (a point of a larger room): held to what an int carries.
  constexpr double kFar = 1e6;
  return {static_cast<int>(std::clamp(px, -kFar, kFar)),
          static_cast<int>(std::clamp(py, -kFar, kFar))};
}

QPoint CSSVolumePanel::PointCentre(int index) const {
  if (!ValidPoint(index)) return {-1, -1};
  const QPoint p = PixelFor(points_[static_cast<std::size_t>(index)]);
  const int half = kImageSize / 2;
  return {std::clamp(p.x(), half, std::max(half, width() - half)),
          std::clamp(p.y(), half, std::max(half, height() - half))};
}

cp::FieldPoint CSSVolumePanel::MetresAt(QPoint cursor) const {
  const int cx = std::clamp(cursor.x(), kMargin, std::max(kMargin, width() - kMargin));
  const int cy = std::clamp(cursor.y(), kMargin, std::max(kMargin, height() - kMargin));
  const double perMetreX = static_cast<double>(width() - 2 * kMargin) / width_;
  const double perMetreY = static_cast<double>(height() - 2 * kMargin) / length_;
  if (perMetreX <= 0.0 || perMetreY <= 0.0) return {};  // no plot to measure on
  return {static_cast<float>((cx - width() / 2.0) / perMetreX),
          static_cast<float>((height() / 2.0 - cy) / perMetreY)};
}

int CSSVolumePanel::PointAt(QPoint cursor) const {
  for (int i = 0; i < kPointCount; ++i) {
    const QPoint c = PointCentre(i);
    if (std::abs(c.x() - cursor.x()) < kPickDistance &&
        std::abs(c.y() - cursor.y()) < kPickDistance) {
      return i;
    }
  }
  return -1;
}

void CSSVolumePanel::SetEnglish(bool english) {
  if (english == english_) return;
  english_ = english;
  Repaint();
}

QString CSSVolumePanel::PointName(int index) const {
  if (index < 1 || index >= kPointCount) return QString();
  return QString::fromUtf8(english_ ? kEnglishNames[index - 1] : kDrawnNames[index - 1]);
}

QString CSSVolumePanel::PositionsText() const {
  QStringList parts;
  parts << (english_ ? QStringLiteral("Room %1m x %2m") : QStringLiteral("房间 %1m × %2m"))
               .arg(width_)
               .arg(length_);
  for (int i = 0; i < kPointCount; ++i) {
    const cp::FieldPoint& p = points_[static_cast<std::size_t>(i)];
    const QString name =
        i == 0 ? (english_ ? QStringLiteral("Audience source") : QStringLiteral("听众位置"))
               : PointName(i);
    parts << QStringLiteral("%1 %2, %3").arg(name, Metres(p.x), Metres(p.y));
  }
  return parts.join(english_ ? QStringLiteral("; ") : QStringLiteral("；"));
}

// ---- Drawing

void CSSVolumePanel::Repaint() {
  update();
  // Assistive technology hears of the positions (the panel's description
  // and value); the text is only built while something listens.
  if (QAccessible::isActive())
    AnnounceChange(this, QAccessible::DescriptionChanged, PositionsText(), announced_);
}

void CSSVolumePanel::DrawBackground() {
  QPainter p(&background_.Restart(*this, kBackground));
  p.setFont(gridFont_);
  const QFontMetrics fm(gridFont_);
  const int left = kMargin;
  const int top = kMargin;
  const int right = width() - kMargin;
  const int bottom = height() - kMargin;
  if (right <= left || bottom <= top) return;

  // The lines of one axis: every whole metre from the centre out, then the
  // room's edges (which are whole metres too when the size is even).
  struct Line {
    double metres;
    bool edge;
  };
  const auto lines = [](int size) {
    std::vector<Line> out;
    const double half = size / 2.0;
    for (int k = 0; k < half; ++k) {
      out.push_back({static_cast<double>(k), false});
      if (k > 0) out.push_back({-static_cast<double>(k), false});
    }
    out.push_back({half, true});
    out.push_back({-half, true});
    std::sort(out.begin(), out.end(),
              [](const Line& a, const Line& b) { return a.metres < b.metres; });
    return out;
  };

  // Vertical lines, labelled under the plot; a label that would run into
  // the one before is left out (the edges always stand).
  const std::vector<Line> xs = lines(width_);
  int lastRight = std::numeric_limits<int>::min();
  for (std::size_t i = 0; i < xs.size(); ++i) {
    const Line& l = xs[i];
    const int x = PixelFor({static_cast<float>(l.metres), 0.0f}).x();
    p.setPen(l.edge ? kOuterGrid : kInnerGrid);
    p.drawLine(x, top, x, bottom);
    const QString text = GridLabel(l.metres, l.edge);
    const int tw = fm.horizontalAdvance(text);
    QRect box(x - tw / 2 - 1, bottom + 6, tw + 2, fm.height());
    box.moveLeft(std::clamp(box.left(), 0, std::max(0, width() - box.width())));
    const bool lastLabel = i + 1 == xs.size();
    if (!l.edge && box.left() <= lastRight + 4) continue;
    if (!lastLabel && !l.edge) {
      const int edgeW = fm.horizontalAdvance(GridLabel(xs.back().metres, true));
      if (box.right() >= width() - edgeW - 6) continue;
    }
    p.setPen(kGridText);
    p.drawText(box, Qt::AlignCenter, text);
    lastRight = box.right();
  }

  // Horizontal lines, labelled just above the line at the plot's left.
  const std::vector<Line> ys = lines(length_);
  int lastTop = std::numeric_limits<int>::max();
  for (const Line& l : ys) {  // from the back (bottom) up
    const int y = PixelFor({0.0f, static_cast<float>(l.metres)}).y();
    p.setPen(l.edge ? kOuterGrid : kInnerGrid);
    p.drawLine(left, y, right, y);
    const QString text = GridLabel(l.metres, l.edge);
    // Above its line: the top edge's in the margin, the others in the plot.
    const QRect box(left + 3, y - fm.height() - 1, fm.horizontalAdvance(text) + 2, fm.height());
    if (!l.edge && box.bottom() >= lastTop - 2) continue;
    p.setPen(kGridText);
    p.drawText(box, Qt::AlignLeft | Qt::AlignVCenter, text);
    lastTop = box.top();
  }
}

void CSSVolumePanel::DrawPoint(QPainter& p, int index) const {
  const QPoint c = PointCentre(index);
  const QRectF image(c.x() - kImageSize / 2.0, c.y() - kImageSize / 2.0, kImageSize, kImageSize);
  const QColor colour =
      index == 0 ? kListenerColour : QColor(kSourceColours[static_cast<std::size_t>(index - 1)]);
  const bool dragged = index == dragged_;
  // A point outside the room (left there by a smaller room) is drawn faint
  // on the panel's edge.
  const QPoint exact = PixelFor(points_[static_cast<std::size_t>(index)]);
  const bool outside = exact.x() < kMargin || exact.x() > width() - kMargin ||
                       exact.y() < kMargin || exact.y() > height() - kMargin;
  p.save();
  if (outside) p.setOpacity(0.5);
  if (index == 0) {
    // The listener: a disc with a ring.
    p.setPen(QPen(QColor(255, 255, 255, dragged ? 255 : 160), dragged ? 2.5 : 1.5));
    p.setBrush(colour);
    p.drawEllipse(image.adjusted(1, 1, -1, -1));
  } else {
    // A source: a speaker's front, a rounded box.
    QColor fill = colour;
    fill.setAlpha(dragged ? 255 : 225);
    p.setPen(QPen(dragged ? QColor(Qt::white) : colour.darker(160), dragged ? 2.0 : 1.0));
    p.setBrush(fill);
    p.drawRoundedRect(image.adjusted(1.5, 1.5, -1.5, -1.5), 5, 5);
  }
  p.setFont(numberFont_);
  p.setPen(index == 0 ? QColor(Qt::white) : QColor(20, 20, 20));
  p.drawText(image, Qt::AlignCenter, QString::asprintf("%d", index));
  const QString name = PointName(index);
  if (!name.isEmpty()) {
    p.setFont(nameFont_);
    const QFontMetrics fm(nameFont_);
    const int tw = fm.horizontalAdvance(name);
    int x = std::clamp(c.x() - tw / 2, 1, std::max(1, width() - tw - 1));
    // Under the picture, or over it at the panel's bottom.
    int y = static_cast<int>(image.bottom()) + 2;
    if (y + fm.height() > height()) y = static_cast<int>(image.top()) - fm.height() - 1;
    // On a backing of the panel's colour, so that grid lines and labels
    // under the name do not cross it.
    const QRect box(x, y, tw + 1, fm.height());
    p.fillRect(box.adjusted(-2, 0, 2, 0), QColor(20, 20, 20, 200));
    p.setPen(colour);
    p.drawText(box, Qt::AlignCenter, name);
  }
  p.restore();
}

void CSSVolumePanel::paintEvent(QPaintEvent*) {
  if (!background_.Fits(*this)) DrawBackground();
  QPainter p(this);
  p.drawPixmap(0, 0, background_.Pixmap());
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setRenderHint(QPainter::TextAntialiasing, true);
  // The sources under the listener, the dragged point over everything.
  for (int i = kPointCount - 1; i >= 0; --i) {
    if (i != dragged_) DrawPoint(p, i);
  }
  if (ValidPoint(dragged_)) DrawPoint(p, dragged_);
}

void CSSVolumePanel::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  background_.Clear();
}

// ---- Dragging

void CSSVolumePanel::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    QWidget::mousePressEvent(event);
    return;
  }
  // The press grabs the mouse until the release (Qt's implicit grab).
  dragged_ = PointAt(event->position().toPoint());
  if (dragged_ < 0) return;
  const cp::FieldPoint at = points_[static_cast<std::size_t>(dragged_)];
  update();
  emit PointPressed(dragged_, at.x, at.y);
}

void CSSVolumePanel::mouseMoveEvent(QMouseEvent* event) {
  if (!ValidPoint(dragged_) || !(event->buttons() & Qt::LeftButton)) return;
  const cp::FieldPoint m = MetresAt(event->position().toPoint());
  points_[static_cast<std::size_t>(dragged_)] = m;
  Repaint();
  emit PointDragged(dragged_, m.x, m.y);
}

void CSSVolumePanel::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  EndDrag();
}

void CSSVolumePanel::EndDrag() {
  const int was = dragged_;
  dragged_ = -1;
  if (was >= 0) {
    update();
    emit DragEnded(was);
  }
}

}  // namespace ui
