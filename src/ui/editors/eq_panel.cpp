/*
 * Draws an equaliser's response on a plot with a logarithmic frequency axis and a ±15 dB gain
 * axis, and lets the user edit bands with the mouse, the wheel and the keys. The band values and
 * the computed responses live in bands_; this widget converts between band values and plot
 * coordinates, passes each edit to bands_ and repaints. A left drag moves a band's frequency, and
 * its gain for shaped types; a right drag changes its Q; a right click without movement opens the
 * type menu on a band, or the copy/paste menu elsewhere. A paint layers a cached grid, the
 * selected band's filled area, the summed curve, the handles, the value labels, a header and a
 * bypass overlay, and Repaint keeps the accessible name and description in step.
 */
#include "ui/editors/eq_panel.h"

#include <QAccessible>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWheelEvent>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "ui/controls/cardinal_spline.h"
#include "ui/controls/fonts.h"

namespace ui {

namespace cp = core::params;

namespace {

constexpr float kMinHz = cp::kEqAxisMinHz;
constexpr float kMaxHz = cp::kEqAxisMaxHz;
constexpr float kMaxDb = 15.0f;
constexpr float kMinDb = -15.0f;
constexpr float kSpanDb = kMaxDb - kMinDb;
constexpr int kPoints = cp::kEqResponsePoints;

// The number of decades across the axis; every conversion between frequency and x divides or
// multiplies by it.
const float kDecades = std::log10(kMaxHz / kMinHz);

// Cycled through by BandColour, so an index of 15 or more wraps back to the first entry.
constexpr QRgb kBandColours[] = {
    qRgb(250, 100, 180), qRgb(255, 80, 255),  qRgb(80, 80, 255),  qRgb(80, 255, 100),
    qRgb(255, 255, 100), qRgb(255, 100, 100), qRgb(255, 180, 20), qRgb(255, 100, 180),
    qRgb(180, 100, 255), qRgb(140, 180, 255), qRgb(20, 180, 255), qRgb(80, 255, 255),
    qRgb(40, 255, 160),  qRgb(20, 90, 250),   qRgb(80, 255, 255),
};

const QColor kBackground(20, 20, 20);
const QColor kGridPen(64, 64, 64);
const QColor kAxisText(128, 128, 128);
const QColor kTitleColour(255, 255, 0);
const QColor kCurveColour(0x00, 0xC8, 0xFF);
const QColor kLabelGrey(180, 180, 180);
const QColor kLabelGreen(16, 255, 16);
const QColor kStatusGreen(0x00, 0xFF, 0x00);
const QColor kStatusYellow(0xFF, 0xFF, 0x00);
const QColor kStatusRed(0xFF, 0x00, 0x00);

// The 0 dB line is given as negative zero, so Format labels it "-0dB".
constexpr float kDbLines[] = {-15, -12, -9, -6, -3, -0.0f, 3, 6, 9, 12, 15};
constexpr float kFrequencyLines[] = {18,   20,   30,   40,   50,   60,   70,   80,    90,    100,
                                     200,  300,  400,  500,  600,  700,  800,  900,   1000,  2000,
                                     3000, 4000, 5000, 6000, 7000, 8000, 9000, 10000, 20000, 23000};
struct FrequencyLabel {
  float hz;
  const char* text;
  bool major;
};
// Major labels (the ends and the decades) are drawn first; the others only
// where they fit beside them.
constexpr FrequencyLabel kFrequencyLabels[] = {
    {20, "20Hz", true},     {50, "50Hz", false},    {100, "100Hz", true},  {200, "200Hz", false},
    {500, "500Hz", false},  {1000, "1kHz", true},   {2000, "2kHz", false}, {5000, "5kHz", false},
    {10000, "10kHz", true}, {20000, "20kHz", true},
};

struct KindTitle {
  const char* zh;
  const char* en;
};
// Indexed directly by the kinds 0..6; Title handles every other kind separately.
constexpr KindTitle kTitles[] = {
    {"话筒A均衡", "Mic A EQ"},  {"话筒B均衡", "Mic B EQ"},    {"回声A均衡", "Echo A EQ"},
    {"回声B均衡", "Echo B EQ"}, {"混响A均衡", "Reverb A EQ"}, {"混响B均衡", "Reverb B EQ"},
    {"音乐均衡", "Music EQ"},
};

struct MenuText {
  int command;
  const char* zh;
  const char* en;
};
// The menu holds these in table order. OnTypeCommand turns a command into a type by its distance
// from kCmdTypeFirst, and RetextMenus matches actions to entries by position.
constexpr MenuText kTypeItems[] = {
    {2025, "参量(PEQ)", "PEQ"}, {2026, "低通(LP)", "LP"}, {2027, "高通(HP)", "HP"},
    {2028, "低架(LS)", "LS"},   {2029, "高架(HS)", "HS"},
};
// CopyPasteChosen receives the command minus kCmdCopyEq, so copy and paste map to consecutive
// values.
constexpr MenuText kEqItems[] = {{3025, "复制均衡", "Copy EQ"}, {3026, "粘贴均衡", "Paste EQ"}};

// The texts use C formatting exactly (QString::asprintf drops the sign of a
// negative zero, which the 0 dB label carries).
template <typename... Args>
QString Format(const char* format, Args... args) {
  // snprintf truncates anything longer than 159 bytes and always ends the text with a terminator.
  char text[160];
  std::snprintf(text, sizeof text, format, args...);
  return QString::fromUtf8(text);
}

// Low-pass and high-pass codes: their filled area closes below the plot.
bool IsPassType(int type) {
  // PaintSelectedArea uses this to decide whether the area closes below the plot or on the 0 dB
  // line.
  return type == 2 || type == 3 || (type >= 6 && type <= 21);
}

QColor WithAlpha(const QColor& c, int alpha) {
  QColor out = c;
  out.setAlpha(alpha);
  return out;
}

}  // namespace

// Actions are created without text and the command is stored as action data; RetextMenus fills in
// the texts by position. Mouse tracking is on so that hovering over a handle shows its labels
// without a button pressed.
CEqPanel::CEqPanel(QWidget* parent)
    : QWidget(parent),
      typeMenu_(new QMenu(this)),
      eqMenu_(new QMenu(this)),
      axisFont_(MakePointFont(QStringLiteral("Arial"), 8.4)),
      numberFont_(MakePointFont(QStringLiteral("Arial"), 8)),
      statusFont_(MakePointFont(QStringLiteral("宋体"), 9)),
      bypassFont_(MakeFont(QStringLiteral("黑体"), 72)) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::ClickFocus);
  setMouseTracking(true);
  setFont(MakeFont(QStringLiteral("宋体"), 13, 400));
  for (const MenuText& item : kTypeItems) {
    QAction* a = typeMenu_->addAction(QString());
    a->setData(item.command);
    connect(a, &QAction::triggered, this, [this, c = item.command] { OnTypeCommand(c); });
  }
  for (const MenuText& item : kEqItems) {
    QAction* a = eqMenu_->addAction(QString());
    a->setData(item.command);
    connect(a, &QAction::triggered, this,
            [this, c = item.command] { emit CopyPasteChosen(c - kCmdCopyEq, Kind()); });
  }
  RetextMenus();
}

CEqPanel::~CEqPanel() = default;

QColor CEqPanel::BandColour(int index) {
  constexpr int n = static_cast<int>(std::size(kBandColours));
  // The double modulo keeps negative indices in range: -1 gives the last of the 15 entries.
  return QColor(kBandColours[((index % n) + n) % n]);
}

QString CEqPanel::AxisLabel(float db) {
  // %+ always prints a sign, so 3 becomes "+3dB" and -15 becomes "-15dB".
  return Format("%+-.0fdB", static_cast<double>(db));
}

QRect CEqPanel::PlotRect() const {
  return QRect(kLeft, kTop, PlotWidth(), PlotHeight());
}

// Kinds 0..6 have fixed titles, 7..14 are channel EQs numbered from 1 (kind 7 is CH1), and 15 is
// the record EQ; any other kind has no title.
QString CEqPanel::Title() const {
  const int kind = Kind();
  const bool en = language_ == 1;
  if (kind >= 0 && kind <= 6) {
    return QString::fromUtf8(en ? kTitles[kind].en : kTitles[kind].zh);
  }
  if (kind >= 7 && kind <= 14) {
    return en ? QStringLiteral("CH%1 EQ").arg(kind - 6)
              : QStringLiteral("通道%1均衡").arg(kind - 6);
  }
  if (kind == 15) return en ? QStringLiteral("Record EQ") : QStringLiteral("录音均衡");
  return QString();
}

// --- operations -------------------------------------------------------------

void CEqPanel::SetEqKind(int kind) {
  // When the new kind has fewer bands, a selection or hover beyond the new count is dropped so
  // that no later index runs past the bands.
  bands_.SetEqKind(kind);
  if (selected_ >= bands_.BandCount()) selected_ = -1;
  if (hover_ >= bands_.BandCount()) hover_ = -1;
  Repaint();
}

void CEqPanel::SetSevenBands() {
  bands_.SetSevenBands();
  if (selected_ >= bands_.BandCount()) selected_ = -1;
  if (hover_ >= bands_.BandCount()) hover_ = -1;
  Repaint();
}

void CEqPanel::SetBandType(int index, int type) {
  bands_.SetBandType(index, type);
  Repaint();
}

void CEqPanel::SetBandGain(float gain, int index) {
  bands_.SetBandGain(gain, index);
  Repaint();
}

void CEqPanel::SetBandQ(float q, int index) {
  bands_.SetBandQ(q, index);
  Repaint();
}

void CEqPanel::SetBandFrequency(int index, float frequency) {
  bands_.SetBandFrequency(index, frequency);
  Repaint();
}

void CEqPanel::RecomputeBand(int index) {
  bands_.RecomputeBand(index);
  Repaint();
}

void CEqPanel::SetCompositeType(int index, int menuType) {
  bands_.SetCompositeType(index, menuType);
  Repaint();
}

void CEqPanel::SetCrossoverSlope(int index, int slope) {
  bands_.SetCrossoverSlope(index, slope);
  Repaint();
}

void CEqPanel::LoadBands(std::span<const std::uint8_t> store) {
  bands_.LoadBands(store);
  Repaint();
}

void CEqPanel::SetSelectedBand(int index) {
  // An index outside the current bands clears the selection instead of keeping a stale one.
  selected_ = index >= 0 && index < bands_.BandCount() ? index : -1;
  Repaint();
}

void CEqPanel::SetLanguage(int language) {
  // Any value other than 1 selects the Chinese texts.
  language_ = language == 1 ? 1 : 0;
  RetextMenus();
  Repaint();
}

void CEqPanel::SetBypassed(int bypassed) {
  bypassed_ = bypassed;
  Repaint();
}

void CEqPanel::RetextMenus() {
  const bool en = language_ == 1;
  const QList<QAction*> types = typeMenu_->actions();
  for (int i = 0; i < types.size(); ++i) {
    types[i]->setText(QString::fromUtf8(en ? kTypeItems[i].en : kTypeItems[i].zh));
  }
  const QList<QAction*> eq = eqMenu_->actions();
  for (int i = 0; i < eq.size(); ++i) {
    eq[i]->setText(QString::fromUtf8(en ? kEqItems[i].en : kEqItems[i].zh));
  }
}

// Acts only on the selected band. It emits BandChanged and then EditEnded, the same pair a
// finished drag emits.
void CEqPanel::OnTypeCommand(int command) {
  if (selected_ < 0) return;
  bands_.SetCompositeType(selected_, command - (kCmdTypeFirst - 1));
  Repaint();
  emit BandChanged(selected_);
  emit EditEnded();
}

void CEqPanel::Repaint() {
  update();
  // What the panel tells assistive technology follows what it draws; the
  // texts are only built while a screen reader or the like listens.
  if (!QAccessible::isActive()) return;
  AnnounceChange(this, QAccessible::NameChanged, Title(), announcedTitle_);
  AnnounceChange(this, QAccessible::DescriptionChanged, StatusLine(), announcedStatus_);
}

// Used by the wheel and the keys, which edit through bands_ directly and must report the change
// themselves.
void CEqPanel::Changed(int index) {
  Repaint();
  emit BandChanged(index);
}

// Only these types have a gain the user can set; left drags, the wheel and the arrow keys leave
// other types' gain alone or reset it.
bool CEqPanel::Shaped(int index) const {
  const int type = bands_.Band(index).type;
  return type == 1 || type == 4 || type == 5;
}

// Plot-relative, not widget coordinates: x grows with log10 of the frequency, and y is linear in
// dB, with +15 at the top. On a 300 px plot, +6 dB gives (15 - 6) * 300 / 30 = 90.
QPointF CEqPanel::HandlePos(int index) const {
  const cp::EqBand& b = bands_.Band(index);
  const float w = static_cast<float>(PlotWidth());
  const float h = static_cast<float>(PlotHeight());
  const float x = w * std::log10(b.frequency / kMinHz) / kDecades;
  const float y = (kMaxDb - b.gain) * h / kSpanDb;
  return QPointF(x, y);
}

QPoint CEqPanel::ToPlot(QPointF widgetPoint) const {
  // Rounds to whole pixels first, so every hit test works in integer plot coordinates.
  const QPoint p = widgetPoint.toPoint();
  return QPoint(p.x() - kLeft, p.y() - kTop);
}

// --- input ------------------------------------------------------------------

void CEqPanel::PopUp(QMenu* menu, QPoint global) {
  // popup returns at once; the chosen action reaches the panel later through its triggered
  // connection.
  menu->popup(global);
}

void CEqPanel::mousePressEvent(QMouseEvent* event) {
  const QPoint at = ToPlot(event->position());
  if (event->button() == Qt::LeftButton) {
    // Left and right drags exclude each other: a press of the other button during a drag is
    // dropped.
    if (rightDrag_) return;
    setFocus(Qt::MouseFocusReason);
    leftDrag_ = true;
    moved_ = false;
    selected_ = -1;
    press_ = at;
    // Only the first PickableBandCount bands can be picked, lowest index first, within a 10 px
    // square; empty (type 0) bands are skipped and a miss leaves nothing selected.
    for (int i = 0; i < bands_.PickableBandCount(); ++i) {
      if (bands_.Band(i).type == 0) continue;
      const QPointF h = HandlePos(i);
      if (std::fabs(at.x() - h.x()) < 10 && std::fabs(at.y() - h.y()) < 10) {
        selected_ = i;
        // The grab offset is kept so the handle does not jump to the pointer when the drag starts.
        dragOffset_ = QPoint(static_cast<int>(at.x() - h.x()), static_cast<int>(at.y() - h.y()));
        Repaint();
        emit BandPressed(i);
        return;
      }
    }
    Repaint();
    return;
  }
  if (event->button() == Qt::RightButton) {
    if (leftDrag_) return;
    rightDrag_ = true;
    moved_ = false;
    selected_ = -1;
    press_ = at;
    for (int i = 0; i < bands_.PickableBandCount(); ++i) {
      const QPointF h = HandlePos(i);
      // Unlike the left button, this uses a 16 px square and does not skip empty bands.
      if (std::fabs(at.x() - h.x()) < 16 && std::fabs(at.y() - h.y()) < 16) {
        selected_ = i;
        // Only x is kept: it becomes the reference from which each move measures the Q change.
        dragOffset_ = QPoint(at.x(), 0);
        Repaint();
        emit BandChanged(i);
        return;
      }
    }
    Repaint();
    return;
  }
  event->ignore();
}

void CEqPanel::mouseMoveEvent(QMouseEvent* event) {
  const QPoint at = ToPlot(event->position());
  // The old hover is remembered so the panel only repaints when the hovered band changes.
  const int hovered = hover_;
  hover_ = -1;
  if (!leftDrag_ && !rightDrag_) {
    // Hidden sections have no handle of their own to hover.
    for (int i = 0; i < bands_.BandCount(); ++i) {
      const cp::EqBand& b = bands_.Band(i);
      if (b.type == 0 || !b.visible) continue;
      const QPointF h = HandlePos(i);
      // Every band is tested, so where handles overlap the last matching band wins the hover,
      // unlike presses, where the first band wins.
      if (std::fabs(at.x() - h.x()) < 16 && std::fabs(at.y() - h.y()) < 16) hover_ = i;
    }
    // Only the hovered band's labels depend on the mouse here.
    if (hover_ != hovered) Repaint();
    return;
  }
  // A 1 px dead zone: moved_ is set only after the pointer goes more than 1 px from the press in x
  // or y, and stays set until the next press.
  if (selected_ >= 0 && (std::abs(at.x() - press_.x()) > 1 || std::abs(at.y() - press_.y()) > 1)) {
    moved_ = true;
  }
  if (selected_ >= 0 && moved_) {
    const cp::EqBand& b = bands_.Band(selected_);
    if (leftDrag_) {
      // The handle keeps the offset it was grabbed at, in x as in y.
      const float w = static_cast<float>(PlotWidth());
      const float h = static_cast<float>(PlotHeight());
      const float x = static_cast<float>(at.x() - dragOffset_.x());
      // The inverse of HandlePos: x = 0 gives kMinHz, x = w gives kMaxHz, and x = w / 2 gives
      // their geometric middle.
      const float frequency = kMinHz * std::pow(10.0f, kDecades * x / w);
      // For a band that is not shaped, the gain becomes 0 clamped to the band's own gain limits.
      float gain = 0.0f;
      if (Shaped(selected_)) {
        gain = kMaxDb - static_cast<float>(at.y() - dragOffset_.y()) / h * kSpanDb;
        // Rounded to 0.1 dB, so 3.47 becomes 3.5.
        gain = std::round(gain * 10.0f) / 10.0f;
      }
      gain = std::clamp(gain, b.minGain, b.maxGain);
      bands_.SetBandGain(gain, selected_);
      bands_.SetBandFrequency(selected_, frequency);
      emit BandChanged(selected_);
    } else if (rightDrag_) {
      // Types 2..5 allow Q from 0.1 to 2 at 80 px per unit; other types allow 0.1 to 30 at 12 px
      // per unit, so 40 px right on a type 1 band adds about 3.33.
      const bool shape = b.type >= 2 && b.type <= 5;
      const float rate = shape ? 80.0f : 12.0f;
      const float ceiling = shape ? 2.0f : 30.0f;
      const float q =
          std::clamp(b.q + static_cast<float>(at.x() - dragOffset_.x()) / rate, 0.1f, ceiling);
      // The reference moves with each event, so each move adds only the distance since the
      // previous one.
      dragOffset_.setX(at.x());
      bands_.SetBandQ(q, selected_);
      emit BandChanged(selected_);
    }
  }
  Repaint();
}

void CEqPanel::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    if (leftDrag_) {
      leftDrag_ = false;
      // A left release on empty space reports EmptyClicked; on a band, BandChanged comes only if
      // the handle actually moved. EditEnded follows in both cases.
      if (selected_ < 0) {
        emit EmptyClicked();
      } else if (moved_) {
        emit BandChanged(selected_);
      }
      emit EditEnded();
    }
    return;
  }
  if (event->button() == Qt::RightButton) {
    if (!rightDrag_) return;
    rightDrag_ = false;
    const QPoint global = event->globalPosition().toPoint();
    // A click on empty space opens the copy/paste menu. On a band the edit is reported, and the
    // type menu opens only if the pointer did not move, so a Q drag never opens it.
    if (selected_ < 0) {
      PopUp(eqMenu_, global);
    } else {
      emit BandChanged(selected_);
      emit EditEnded();
      if (!moved_) PopUp(typeMenu_, global);
    }
    return;
  }
  event->ignore();
}

void CEqPanel::wheelEvent(QWheelEvent* event) {
  // Unhandled wheel events are ignored so the parent can scroll. One event changes the gain by 0.1
  // dB however large its delta is.
  if (selected_ < 0 || !Shaped(selected_) || event->angleDelta().y() == 0) {
    event->ignore();
    return;
  }
  const cp::EqBand& b = bands_.Band(selected_);
  const float step = event->angleDelta().y() > 0 ? 0.1f : -0.1f;
  bands_.SetBandGain(std::clamp(b.gain + step, b.minGain, b.maxGain), selected_);
  event->accept();
  Changed(selected_);
  emit EditEnded();
}

void CEqPanel::keyPressEvent(QKeyEvent* event) {
  // Every key is the panel's while it has the focus; the page never sees it.
  event->accept();
  if (selected_ < 0) return;
  const cp::EqBand& b = bands_.Band(selected_);
  // Qt reports Ctrl without telling the left key from the right one; either
  // gives the fine steps.
  const bool fine = event->modifiers() & Qt::ControlModifier;
  float frequency = b.frequency;
  float gain = b.gain;
  float q = b.q;
  switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right: {
      const float sign = event->key() == Qt::Key_Right ? 1.0f : -1.0f;
      // The frequency step grows with the frequency: 100 Hz above 10 kHz, 10 above 1 kHz, 5 above
      // 100 Hz, otherwise 2. Ctrl adds 1 to the step, so Right with Ctrl at 1500 Hz gives 1511.
      const float step = frequency > 10000 ? 100 : frequency > 1000 ? 10 : frequency > 100 ? 5 : 2;
      frequency += sign * (step + (fine ? 1.0f : 0.0f));
      break;
    }
    case Qt::Key_Up:
    case Qt::Key_Down:
      if (Shaped(selected_)) {
        // 0.2 dB per press, or 0.1 with Ctrl, and only for shaped types.
        gain += (event->key() == Qt::Key_Up ? 1.0f : -1.0f) * (fine ? 0.1f : 0.2f);
      }
      break;
    case Qt::Key_Plus:
    case Qt::Key_Equal:
      q += fine ? 0.01f : 0.1f;
      break;
    case Qt::Key_Minus:
    case Qt::Key_Underscore:
      q -= fine ? 0.01f : 0.1f;
      break;
    default:
      return;
  }
  // The same Q ranges as the right drag, so keys and mouse agree on the limits.
  const bool shape = b.type >= 2 && b.type <= 5;
  gain = std::clamp(gain, b.minGain, b.maxGain);
  q = std::clamp(q, 0.1f, shape ? 2.0f : 30.0f);
  const int index = selected_;
  // All three values are written back even when the key changed only one of them; the untouched
  // ones still pass through the clamps.
  bands_.SetBandGain(gain, index);
  bands_.SetBandQ(q, index);
  bands_.SetBandFrequency(index, frequency);
  Changed(index);
  emit EditEnded();
}

void CEqPanel::resizeEvent(QResizeEvent* event) {
  // bands_ receives the new plot width, floored at 0, before the base handler runs.
  bands_.SetPlotWidth(std::max(0, PlotWidth()));
  QWidget::resizeEvent(event);
}

// --- status line ----------------------------------------------------------------

QString CEqPanel::StatusText() const {
  // Ends with the gain caption only; the value comes from StatusGainText so the header can draw it
  // in its own colour.
  if (selected_ < 0) return QString();
  const cp::EqBand& b = bands_.Band(selected_);
  if (language_ == 1) {
    return Format("Index=%d     Frequency=%.0fHz    Q=%.2f     Gain=", selected_ + 1,
                  static_cast<double>(b.frequency), static_cast<double>(b.q));
  }
  return Format("EQ号=%d    频率=%.0fHz    Q值=%.2f     增益=", selected_ + 1,
                static_cast<double>(b.frequency), static_cast<double>(b.q));
}

QString CEqPanel::StatusGainText() const {
  if (selected_ < 0) return QString();
  return Format("%+-.1fdB ", static_cast<double>(bands_.Band(selected_).gain));
}

QString CEqPanel::StatusLine() const {
  // simplified collapses the runs of spaces, giving for example "Index=2 Frequency=1000Hz Q=0.70
  // Gain=+3.0dB".
  if (selected_ >= 0) return (StatusText() + StatusGainText()).simplified();
  // The bands the user sees: an output EQ's hidden sections are not counted.
  const int count = bands_.PickableBandCount();
  return language_ == 1 ? QStringLiteral("%1 bands").arg(count)
                        : QStringLiteral("共%1个频段").arg(count);
}

// Within ±6 dB is green, beyond that up to (not including) ±10.1 is yellow, and anything else is
// red; -8 is yellow and 10.1 is red.
QColor CEqPanel::StatusGainColour() const {
  if (selected_ < 0) return QColor();
  const float g = bands_.Band(selected_).gain;
  if (g >= -6.0f && g <= 6.0f) return kStatusGreen;
  if ((g > -10.1f && g < -6.0f) || (g > 6.0f && g < 10.1f)) return kStatusYellow;
  return kStatusRed;
}

// --- painting -------------------------------------------------------------------

const QPixmap& CEqPanel::Background() {
  // The grid, dB labels and frequency labels are drawn once per size and then reused from the
  // cache.
  if (background_.Fits(*this)) return background_.Pixmap();
  QPainter p(&background_.Restart(*this, kBackground));
  const QRect plot = PlotRect();
  const int w = plot.width(), h = plot.height();

  p.setFont(axisFont_);
  for (const float v : kDbLines) {
    // +15 dB maps to the plot's top and -15 dB to its bottom; each label gets a 20 px box centred
    // on its line.
    const int y = static_cast<int>((kMaxDb - v) * (static_cast<float>(h) / kSpanDb) +
                                   static_cast<float>(plot.top()));
    p.setPen(kGridPen);
    p.drawLine(plot.left(), y, plot.left() + w, y);
    p.setPen(kAxisText);
    p.drawText(QRect(0, y - 10, plot.left() - 3, 20), Qt::AlignRight | Qt::AlignVCenter,
               AxisLabel(v));
  }
  // The same log mapping as HandlePos, moved into widget coordinates.
  const auto xOf = [&](float hz) {
    return plot.left() +
           static_cast<int>(static_cast<float>(w) * std::log10(hz / kMinHz) / kDecades);
  };
  p.setPen(kGridPen);
  for (const float hz : kFrequencyLines) {
    const int x = xOf(hz);
    p.drawLine(x, plot.top() + 1, x, plot.top() + h);
  }
  p.setPen(kAxisText);
  // On a narrow plot a label that would run into one already drawn is left
  // out, the major ones drawn first.
  const QFontMetrics fm(axisFont_);
  std::vector<std::pair<int, int>> taken;  // [left, right] of the labels drawn
  for (const bool major : {true, false}) {
    for (const FrequencyLabel& l : kFrequencyLabels) {
      const QString text = QString::fromLatin1(l.text);
      if (l.major != major) continue;
      const int x = xOf(l.hz);
      const int half = fm.horizontalAdvance(text) / 2 + 2;
      // A label is kept only if its span (half the text width plus 2 px, on each side of x)
      // touches none already drawn; because majors go first, the ends and the decades take
      // precedence.
      const bool clear = std::none_of(taken.begin(), taken.end(), [&](const auto& r) {
        return x - half <= r.second && x + half >= r.first;
      });
      if (!clear) continue;
      taken.emplace_back(x - half, x + half);
      // Each label is centred in a 60 px box at its tick, 4 px below the plot.
      p.drawText(QRect(x - 30, plot.top() + h + 4, 60, kBottom), Qt::AlignHCenter | Qt::AlignTop,
                 text);
    }
  }
  return background_.Pixmap();
}

void CEqPanel::PaintSelectedArea(QPainter& p) {
  if (selected_ < 0) return;
  const cp::EqBand& b = bands_.Band(selected_);
  if (b.type == 0) return;
  const QRect plot = PlotRect();
  const float w = static_cast<float>(plot.width());
  const float h = static_cast<float>(plot.height());
  const cp::EqResponse area = bands_.BandAreaResponse(selected_);
  std::array<QPointF, kPoints + 2> pts;
  const float step = w / static_cast<float>(kPoints);
  // Points start one step in from the left edge and end at the right edge; slots 0 and kPoints + 1
  // are left for the closing points.
  for (int j = 1; j <= kPoints; ++j) {
    const int x = static_cast<int>(step * static_cast<float>(j) + static_cast<float>(plot.left()));
    const float y = static_cast<float>(plot.top()) +
                    (kMaxDb - area[static_cast<std::size_t>(j - 1)]) * h / kSpanDb;
    pts[static_cast<std::size_t>(j)] = QPointF(x, y);
  }
  // Pass types close 20 px below the plot, so the fill reaches the bottom edge once clipped; other
  // types close along the 0 dB line at the plot's left and right edges.
  if (IsPassType(b.type)) {
    const qreal below = plot.top() + plot.height() + 20;
    pts[0] = QPointF(pts[1].x(), below);
    pts[kPoints + 1] = QPointF(pts[kPoints].x(), below);
  } else {
    // The 0 dB line: top + 15 * h / 30, which is the plot's middle.
    const qreal zero = plot.top() + kMaxDb * h / kSpanDb;
    pts[0] = QPointF(plot.left(), zero);
    pts[kPoints + 1] = QPointF(plot.left() + plot.width(), zero);
  }
  p.save();
  p.setClipRect(plot);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(WithAlpha(BandColour(selected_), 0x20));
  // The curve through every point, closed by a straight edge along the 0 dB
  // line or below the plot: a curved closing segment would bend back into
  // the plot from the far-away points of a steep filter.
  QPainterPath outline = CardinalSpline(pts, 0.5);
  outline.closeSubpath();
  outline.setFillRule(Qt::WindingFill);
  p.drawPath(outline);
  p.restore();
}

// The summed response of all bands, drawn as a spline with low tension. Its points start at the
// left edge and stop one step short of the right one, and y is truncated to whole pixels.
void CEqPanel::PaintCurve(QPainter& p) {
  const QRect plot = PlotRect();
  const float w = static_cast<float>(plot.width());
  const float h = static_cast<float>(plot.height());
  const cp::EqResponse sum = bands_.SummedResponse();
  std::array<QPointF, kPoints> pts;
  for (int i = 0; i < kPoints; ++i) {
    const int x = static_cast<int>(static_cast<float>(i) * w / static_cast<float>(kPoints) +
                                   static_cast<float>(plot.left()));
    const int y = static_cast<int>(static_cast<float>(plot.top()) +
                                   (kMaxDb - sum[static_cast<std::size_t>(i)]) * h / kSpanDb);
    pts[static_cast<std::size_t>(i)] = QPointF(x, y);
  }
  p.save();
  // Clipped to the plot so that points above +15 dB or below -15 dB are not drawn outside it.
  p.setClipRect(plot);
  p.setRenderHint(QPainter::Antialiasing);
  QPen pen(kCurveColour, 2.0);
  pen.setJoinStyle(Qt::RoundJoin);
  p.setPen(pen);
  p.setBrush(Qt::NoBrush);
  p.drawPath(CardinalSpline(pts, 0.1));
  p.restore();
}

void CEqPanel::PaintHandle(QPainter& p, int index) {
  const QPointF rel = HandlePos(index);
  const qreal x = rel.x() + kLeft;
  const qreal y = rel.y() + kTop;
  const QColor colour = BandColour(index);
  const bool selected = index == selected_;
  // A 14 px box covering roughly x-7..x+7 and y-7..y+7 around the handle point.
  const QRectF box(static_cast<int>(x - 9) + 2, static_cast<int>(y - 9) + 2, 14, 14);
  const int fillAlpha = selected ? 0x50 : 0x25;
  p.setRenderHint(QPainter::Antialiasing);
  // Type 1 handles are drawn as a filled circle inside two arcs that leave gaps at left and right;
  // other types get a dashed square, plus a red vertical line through the handle when selected.
  if (bands_.Band(index).type == 1) {
    QPen ring(WithAlpha(colour, 0x7F), 2.0);
    ring.setCapStyle(Qt::FlatCap);
    p.setPen(ring);
    p.setBrush(Qt::NoBrush);
    const QRectF ellipse(static_cast<int>(x) - 9, static_cast<int>(y) - 9, 18, 18);
    // Clockwise on screen from 15 and from 195 degrees, 150 degrees each.
    p.drawArc(ellipse, -15 * 16, -150 * 16);
    p.drawArc(ellipse, -195 * 16, -150 * 16);
    p.setPen(Qt::NoPen);
    p.setBrush(WithAlpha(colour, fillAlpha));
    p.drawEllipse(box);
  } else {
    QPen dashed(WithAlpha(colour, 0x7F), 1.5, Qt::DashLine);
    p.setPen(dashed);
    p.setBrush(WithAlpha(colour, fillAlpha));
    p.drawRect(box);
    if (selected) {
      const QRect plot = PlotRect();
      QPen red(QColor(0xFF, 0x00, 0x00), 1.5, Qt::DashLine);
      p.setPen(red);
      const int lx = static_cast<int>(x);
      p.drawLine(QPointF(lx, plot.top()), QPointF(lx, plot.top() + plot.height()));
    }
  }
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setFont(numberFont_);
  p.setPen(colour);
  p.drawText(box, Qt::AlignCenter | Qt::TextDontClip, QString::number(index + 1));
  // The selected band's labels are drawn here only while nothing is hovered; paintEvent draws
  // hover labels after all handles.
  if (selected && hover_ < 0) PaintLabels(p, index);
}

// Three lines, F, G and Q, drawn 9 px apart: below the handle, or above it when the gain is below
// -0.01 dB. The start shifts left 3 px per character of the value plus 6, so "1000Hz" moves 24 px.
void CEqPanel::PaintLabels(QPainter& p, int index) {
  const cp::EqBand& b = bands_.Band(index);
  const QPointF rel = HandlePos(index);
  const double x = rel.x() + kLeft;
  const double y = rel.y() + kTop;
  // Two-digit band numbers shift the labels 3 px further left, in line with the wider number text.
  const int m = static_cast<int>(std::lround(index + 1 >= 10 ? x - 7 : x - 4));
  const int n = static_cast<int>(std::lround(y - 4));
  const QString values[3] = {Format("%.0fHz", static_cast<double>(b.frequency)),
                             Format("%+-.1fdB", static_cast<double>(b.gain)),
                             Format("%.2f", static_cast<double>(b.q))};
  static const QString kNames[3] = {QStringLiteral("F:"), QStringLiteral("G:"),
                                    QStringLiteral("Q:")};
  const bool above = b.gain < -0.01f;
  const int rows[3] = {above ? n - 42 : n + 18, above ? n - 33 : n + 27, above ? n - 24 : n + 36};
  p.setFont(axisFont_);
  for (int line = 0; line < 3; ++line) {
    const int l = 3 * (static_cast<int>(values[line].size()) + 2);
    p.setPen(kLabelGrey);
    p.drawText(QRect(m - l + 1, rows[line], 40, 14),
               Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, kNames[line]);
    p.setPen(kLabelGreen);
    p.drawText(QRect(m - l + 13, rows[line], 80, 14),
               Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, values[line]);
  }
}

// The strip above the plot: the selected band's read-out from the left,
// the title at the right. On a narrow panel the read-out closes up its
// spacing, and the title gives way rather than be drawn over.
void CEqPanel::PaintHeader(QPainter& p) {
  const QRect plot = PlotRect();
  qreal readoutEnd = 0;
  if (selected_ >= 0) {
    p.setFont(statusFont_);
    const QFontMetricsF fm(statusFont_);
    QString text = StatusText();
    const QString gain = StatusGainText();
    // When the read-out is wider than the plot, its runs of spaces collapse; the added space keeps
    // the gain apart from the caption.
    if (fm.horizontalAdvance(text + gain) > plot.width())
      text = text.simplified() + QLatin1Char(' ');
    const qreal baseline = 3 + fm.ascent();
    p.setPen(kStatusGreen);
    p.drawText(QPointF(kLeft, baseline), text);
    p.setPen(StatusGainColour());
    const qreal gainX = kLeft + fm.horizontalAdvance(text);
    p.drawText(QPointF(gainX, baseline), gain);
    readoutEnd = gainX + fm.horizontalAdvance(gain);
  }
  // The title is right-aligned, ending 2 px short of the plot's right edge, and sits above the
  // plot.
  const QRect titleBox(0, 0, plot.right() + 1 - 2, plot.top() - 1);
  p.setFont(font());
  const QString title = Title();
  constexpr int kGap = 12;
  // The title is skipped when its left edge would come within kGap pixels of the read-out's end.
  if (readoutEnd > 0 &&
      titleBox.right() - QFontMetrics(font()).horizontalAdvance(title) < readoutEnd + kGap) {
    return;
  }
  p.setPen(kTitleColour);
  p.drawText(titleBox, Qt::AlignRight | Qt::AlignBottom, title);
}

void CEqPanel::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.drawPixmap(0, 0, Background());
  // The background is always drawn; the other layers are skipped when the plot has no area.
  if (PlotWidth() <= 0 || PlotHeight() <= 0) return;
  PaintSelectedArea(p);
  PaintCurve(p);
  for (int i = 0; i < bands_.BandCount(); ++i) {
    const cp::EqBand& b = bands_.Band(i);
    if (b.type != 0 && b.visible) PaintHandle(p, i);
  }
  // Hover labels come after all handles so that no handle covers them.
  if (hover_ >= 0 && bands_.Band(hover_).type != 0) PaintLabels(p, hover_);
  PaintHeader(p);
  // Any nonzero bypass value lays "BYPASS" over the whole widget, on top of every other layer.
  if (bypassed_ != 0) {
    p.setFont(bypassFont_);
    p.setPen(Qt::white);
    p.drawText(rect(), Qt::AlignCenter, QStringLiteral("BYPASS"));
  }
}

}  // namespace ui
