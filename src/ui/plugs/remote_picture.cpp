/*
 * Draws the remote control into a pixmap and maps points on it back to functions, both from the
 * one kKeys table, so a key's hit area and its outline are the same QPainterPath. Render paints
 * the body, the navigation ring and the group captions, then each key in table order with its
 * colours, its symbol or label, an accent when highlighted and a green dot when learnt, and
 * finally the infra-red window. All coordinates are logical pixels in the 200 by 440 kSize space;
 * the device pixel ratio only scales the backing pixmap.
 */
#include "ui/plugs/remote_picture.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace ui {

namespace {

// Round and Centre are circles, Pill is a bar with fully rounded ends, and the four arrow shapes
// are rounded rectangles with a triangle drawn on them.
enum class Shape { Round, Pill, Up, Down, Left, Right, Centre };

// Where each function's key sits, centre and size, and what is printed on
// it (empty: the shape says it).
struct Key {
  // 1..25: the learnt array is indexed by function - 1, and highlighted is compared against this
  // value.
  int function;
  // x and y are the key's centre; w and h its size.
  int x, y, w, h;
  Shape shape;
  const char* zh;
  const char* en;
};

// Table order is the drawing order, not function order. Each function 1..25 appears exactly once,
// and FunctionAt returns the first hit in this order.
constexpr Key kKeys[] = {
    {3, 55, 42, 40, 22, Shape::Pill, "输入", "INPUT"},
    {2, 100, 42, 40, 22, Shape::Pill, "主页", "HOME"},
    {1, 145, 42, 30, 30, Shape::Round, "", ""},
    {9, 55, 84, 40, 22, Shape::Pill, "菜单", "MENU"},
    {11, 100, 84, 40, 22, Shape::Pill, "返回", "BACK"},
    {10, 145, 84, 40, 22, Shape::Pill, "静音", "MUTE"},
    {4, 100, 124, 36, 26, Shape::Up, "", ""},
    {5, 100, 196, 36, 26, Shape::Down, "", ""},
    {6, 64, 160, 26, 36, Shape::Left, "", ""},
    {7, 136, 160, 26, 36, Shape::Right, "", ""},
    {8, 100, 160, 34, 34, Shape::Centre, "OK", "OK"},
    {12, 55, 244, 34, 22, Shape::Pill, "+", "+"},
    {13, 55, 274, 34, 22, Shape::Pill, "−", "−"},
    {14, 100, 244, 34, 22, Shape::Pill, "+", "+"},
    {15, 100, 274, 34, 22, Shape::Pill, "−", "−"},
    {16, 145, 244, 34, 22, Shape::Pill, "+", "+"},
    {17, 145, 274, 34, 22, Shape::Pill, "−", "−"},
    {18, 100, 314, 30, 30, Shape::Round, "", ""},
    {19, 46, 358, 30, 22, Shape::Pill, "M1", "M1"},
    {20, 82, 358, 30, 22, Shape::Pill, "M2", "M2"},
    {21, 118, 358, 30, 22, Shape::Pill, "M3", "M3"},
    {22, 154, 358, 30, 22, Shape::Pill, "M4", "M4"},
    {23, 55, 400, 34, 22, Shape::Pill, "升调", "T+"},
    {24, 100, 400, 34, 22, Shape::Pill, "原调", "T0"},
    {25, 145, 400, 34, 22, Shape::Pill, "降调", "T−"},
};

// Turns centre and size into a rectangle: the OK key (100, 160, 34 by 34) becomes the rectangle at
// (83, 143), 34 by 34.
QRectF KeyRect(const Key& k) {
  return {k.x - k.w / 2.0, k.y - k.h / 2.0, static_cast<qreal>(k.w), static_cast<qreal>(k.h)};
}

QPainterPath KeyPath(const Key& k) {
  const QRectF r = KeyRect(k);
  QPainterPath p;
  switch (k.shape) {
    case Shape::Round:
    case Shape::Centre:
      p.addEllipse(r);
      break;
    case Shape::Pill:
      // The corner radius is half the height, so the ends are fully round: a 22-high pill uses
      // radius 11.
      p.addRoundedRect(r, r.height() / 2, r.height() / 2);
      break;
    case Shape::Up:
    case Shape::Down:
    case Shape::Left:
    case Shape::Right:
      p.addRoundedRect(r, 5, 5);
      break;
  }
  return p;
}

// The tip lies s = 6 pixels from the centre in the arrow's direction, and the base lies 0.6 * s on
// the other side. For Up at (100, 124) the points are (100, 118), (106, 127.6) and (94, 127.6).
// Shapes that are not arrows draw nothing.
void DrawArrow(QPainter& p, const Key& k, const QColor& colour) {
  const QPointF c(k.x, k.y);
  const qreal s = 6;
  QPolygonF tri;
  switch (k.shape) {
    case Shape::Up:
      tri << c + QPointF(0, -s) << c + QPointF(s, s * 0.6) << c + QPointF(-s, s * 0.6);
      break;
    case Shape::Down:
      tri << c + QPointF(0, s) << c + QPointF(s, -s * 0.6) << c + QPointF(-s, -s * 0.6);
      break;
    case Shape::Left:
      tri << c + QPointF(-s, 0) << c + QPointF(s * 0.6, s) << c + QPointF(s * 0.6, -s);
      break;
    case Shape::Right:
      tri << c + QPointF(s, 0) << c + QPointF(-s * 0.6, s) << c + QPointF(-s * 0.6, -s);
      break;
    default:
      return;
  }
  p.setPen(Qt::NoPen);
  p.setBrush(colour);
  p.drawPolygon(tri);
}

// drawArc takes angles in sixteenths of a degree: it starts at 125° and spans -250° (clockwise),
// leaving 110° of the ring open. The line is the vertical stroke from 9 to 1 pixel above the
// centre.
void DrawPowerSign(QPainter& p, QPointF c, const QColor& colour) {
  p.setPen(QPen(colour, 2, Qt::SolidLine, Qt::RoundCap));
  p.setBrush(Qt::NoBrush);
  const QRectF ring(c.x() - 7, c.y() - 6, 14, 14);
  p.drawArc(ring, 125 * 16, -250 * 16);
  p.drawLine(QPointF(c.x(), c.y() - 9), QPointF(c.x(), c.y() - 1));
}

}  // namespace

// Tests each key's own path, so points in the corners of round keys miss. Returns 0 when no key is
// hit. It is static because it uses only the table, not the language, the highlight or the learnt
// marks.
int RemotePicture::FunctionAt(QPoint point) {
  for (const Key& k : kKeys) {
    if (KeyPath(k).contains(QPointF(point))) return k.function;
  }
  return 0;
}

QPixmap RemotePicture::Render(qreal devicePixelRatio) const {
  // A non-positive ratio falls back to 1. The pixel size is rounded: a ratio of 1.5 gives 300 by
  // 660 device pixels.
  const qreal dpr = devicePixelRatio > 0 ? devicePixelRatio : 1.0;
  QPixmap pix(QSize(std::lround(kSize.width() * dpr), std::lround(kSize.height() * dpr)));
  pix.setDevicePixelRatio(dpr);
  // Transparent, so that outside the rounded body the widget behind shows through.
  pix.fill(Qt::transparent);
  QPainter p(&pix);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);

  // The body, with a soft shadow below it.
  const QRectF body(22, 8, 156, 424);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0, 0, 0, 40));
  // The shadow is the body shifted by (2, 3) in translucent black and drawn first, so the body
  // covers all of it but the lower-right edge.
  p.drawRoundedRect(body.translated(2, 3), 34, 34);
  QLinearGradient shade(body.topLeft(), body.topRight());
  shade.setColorAt(0, QColor(0x3A, 0x40, 0x4A));
  shade.setColorAt(0.5, QColor(0x2A, 0x2F, 0x37));
  shade.setColorAt(1, QColor(0x1E, 0x22, 0x28));
  p.setBrush(shade);
  p.setPen(QPen(QColor(0x12, 0x14, 0x18), 1.2));
  p.drawRoundedRect(body, 34, 34);

  QFont small = p.font();
  small.setPixelSize(9);
  small.setBold(true);
  p.setFont(small);
  // The navigation ring and the group names above the volume keys.
  p.setPen(QPen(QColor(0x55, 0x5C, 0x68), 1.5));
  p.setBrush(QColor(0x24, 0x28, 0x2F));
  // Centred on the OK key with radius 56, the ring encloses all four arrow keys; their outer edges
  // are at most 49 pixels from the centre.
  p.drawEllipse(QPointF(100, 160), 56, 56);
  p.setPen(QColor(0xAE, 0xB6, 0xC2));
  const char* groupsZh[] = {"话筒", "效果", "音乐"};
  const char* groupsEn[] = {"MIC", "EFFECT", "MUSIC"};
  for (int g = 0; g < 3; ++g) {
    // Each caption is 50 wide and centred on a volume column (x = 55, 100, 145): g = 1 gives the
    // rectangle starting at x = 75.
    const QRectF r(55 + 45 * g - 25, 216, 50, 14);
    p.drawText(r, Qt::AlignCenter, QString::fromUtf8(english ? groupsEn[g] : groupsZh[g]));
  }
  p.drawText(QRectF(60, 376, 80, 12), Qt::AlignCenter,
             QString::fromUtf8(english ? "TONE" : "变调"));
  p.drawText(QRectF(60, 333, 80, 12), Qt::AlignCenter,
             QString::fromUtf8(english ? "MODE" : "模式"));

  const QColor keyFace(0x4A, 0x51, 0x5D);
  const QColor keyText(0xEE, 0xF1, 0xF5);
  const QColor accent(0xFF, 0x9A, 0x1F);
  for (const Key& k : kKeys) {
    // The face colour follows a priority: functions 1 and 18 have their own colours, and the
    // highlight overrides both.
    const bool lit = highlighted == k.function;
    QColor face = keyFace;
    if (k.function == 1) face = QColor(0xC8, 0x2B, 0x2B);
    if (k.function == 18) face = QColor(0x5A, 0x1E, 0x22);
    if (lit) face = accent;
    p.setPen(QPen(lit ? QColor(0xFF, 0xE0, 0xB0) : QColor(0x16, 0x18, 0x1C), lit ? 2 : 1));
    p.setBrush(face);
    p.drawPath(KeyPath(k));
    const QColor ink = lit ? QColor(0x20, 0x20, 0x20) : keyText;
    // What is drawn on a key also follows a priority: the power sign for function 1, a red dot for
    // 18, a triangle for the arrow shapes, and otherwise the label text, which makes the Centre
    // key print "OK".
    if (k.function == 1) {
      DrawPowerSign(p, QPointF(k.x, k.y + 1), QColor(Qt::white));
    } else if (k.function == 18) {
      p.setPen(Qt::NoPen);
      p.setBrush(lit ? QColor(0xB0, 0x10, 0x10) : QColor(0xFF, 0x3B, 0x3B));
      p.drawEllipse(QPointF(k.x, k.y), 6, 6);
    } else if (k.shape >= Shape::Up && k.shape <= Shape::Right) {
      DrawArrow(p, k, ink);
    } else {
      p.setPen(ink);
      p.drawText(KeyRect(k), Qt::AlignCenter, QString::fromUtf8(english ? k.en : k.zh));
    }
    // function - 1 stays within 0..24 of the 25-entry array. The dot sits 3 pixels in from the
    // key's top-right corner.
    if (learnt[static_cast<std::size_t>(k.function - 1)]) {
      const QRectF r = KeyRect(k);
      p.setPen(QPen(QColor(0x10, 0x30, 0x10), 0.8));
      p.setBrush(QColor(0x3C, 0xD0, 0x5A));
      p.drawEllipse(QPointF(r.right() - 3, r.top() + 3), 3.2, 3.2);
    }
  }
  // The infra-red window at the top edge.
  p.setPen(Qt::NoPen);
  // Painted last, on top of the body.
  p.setBrush(QColor(0x50, 0x10, 0x18));
  p.drawRoundedRect(QRectF(82, 12, 36, 8), 4, 4);
  return pix;
}

}  // namespace ui
