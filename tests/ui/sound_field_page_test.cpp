// The sound-field page against a session on a recording USB transport: the
// room drawing's geometry and picking, the frames that typed, stepped and
// dragged points, the room size, Center, Reset, the level sliders and the
// Locate boxes send, their undo steps, what a reload shows, what the
// accessibility interface sees, and the page against the simulator.
#include "ui/editors/sound_field_page.h"

#include <QAccessible>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>

#include "app_test_support.h"
#include "core/params/device_image.h"
#include "core/params/named_params.h"
#include "core/session.h"
#include "page_test_support.h"
#include "ui/controls/ctrl_id.h"
#include "ui/controls/gdip_button.h"
#include "ui/controls/x_bmp_slider.h"
#include "ui/editors/accessible_editors.h"
#include "ui/editors/delay_page.h"
#include "ui/editors/page_bar.h"
#include "ui/editors/sound_field_panel.h"
#include "ui/shell/command_ids.h"

namespace {

using pagetest::Bytes;
using pagetest::Param;
namespace sf = ui::ids::field;

// The panel is held at 460 x 460: a plot of 400 x 400 pixels from (30, 30),
// 100 pixels per metre in a 4 x 4 m room, its centre at (230, 230).
constexpr int kPanelSize = 460;

// The 20 bytes of the default layout as the page sends it: room 4 x 4,
// listener (0, 0), then L (-1, 1), CEN (0, 1), R (1, 1), SBL (-1, -1),
// SUB (0, -1), SBR (1, -1), SL (-0.5, 0), SR (0.5, 0); 0.0 is 0x80.
const Bytes kDefaultLayout = {0x04, 0x04, 0x80, 0x80, 0x8A, 0x0A, 0x80, 0x0A, 0x0A, 0x0A,
                              0x8A, 0x8A, 0x80, 0x8A, 0x0A, 0x8A, 0x85, 0x80, 0x05, 0x80};

// A store write (0x85) of `data` at `offset`.
Bytes StoreWrite(int offset, const Bytes& data) {
  Bytes b(4 + data.size());
  b[0] = 0x85;
  b[1] = static_cast<std::uint8_t>(offset >> 8);
  b[2] = static_cast<std::uint8_t>(offset & 0xFF);
  b[3] = static_cast<std::uint8_t>(data.size());
  std::copy(data.begin(), data.end(), b.begin() + 4);
  return b;
}
Bytes Layout(Bytes bytes) {
  return StoreWrite(0x056E, bytes);
}
Bytes Head(const Bytes& b, std::size_t n) {
  return Bytes(b.begin(), b.begin() + std::min(n, b.size()));
}
std::uint32_t WordAt(const Bytes& b, std::size_t at) {
  return (std::uint32_t{b[at]} << 24) | (std::uint32_t{b[at + 1]} << 16) |
         (std::uint32_t{b[at + 2]} << 8) | b[at + 3];
}
// The six words of a level filter (parameter 29): g, h, 0.99608069,
// -1.99606144, g, h.
Bytes Filter(int module, std::uint32_t g, std::uint32_t h) {
  return Param(module, 29, {g, h, 0x3F7EFF25, 0xBFFF7EF1, g, h});
}

struct PageRig : pagetest::PageRig<ui::CSSVCDlg> {
  explicit PageRig(int language = 0) : pagetest::PageRig<ui::CSSVCDlg>(language) {
    // CH1..CH8 play the position codes 0..7: L on CH1, R on CH2, SL CH3,
    // SR CH4, SUB CH5, CEN CH6, SBL CH7, SBR CH8.
    for (int c = 0; c < 8; ++c) session.Params().SetParam(core::params::OutputChannelType(c), c);
  }
  ui::CSSVCDlg& Open() {
    page = std::make_unique<ui::CSSVCDlg>(context, nullptr);
    page->Panel().setFixedSize(kPanelSize, kPanelSize);
    page->resize(1300, 620);
    page->show();
    page->activateWindow();
    (void)QTest::qWaitForWindowActive(page.get());
    pagetest::Settle();
    usb.Clear();
    return *page;
  }
  QLineEdit* Edit(int id) { return Ctrl<QLineEdit>(id); }
  ui::CDelayUpDown* UpDown(int id) { return Ctrl<ui::CDelayUpDown>(id); }
  // Types into a point's edits and presses Enter in the Y edit.
  void TypePoint(int point, const QString& x, const QString& y) {
    Edit(sf::kXEdit[point])->setText(x);
    QLineEdit* yEdit = Edit(sf::kYEdit[point]);
    yEdit->setText(y);
    yEdit->setFocus();
    QTest::keyClick(yEdit, Qt::Key_Return);
    pagetest::Settle();
  }
  std::size_t Steps() { return session.History().UndoCount(); }
};

void Drag(QWidget* w, QPoint from, std::initializer_list<QPoint> to) {
  QTest::mousePress(w, Qt::LeftButton, {}, from);
  for (const QPoint& p : to) QTest::mouseMove(w, p);
  QTest::mouseRelease(w, Qt::LeftButton, {}, *(to.end() - 1));
  pagetest::Settle();
}

}  // namespace

class SoundFieldPageTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { ui::InstallAccessibleEditors(); }
  void panelGeometryAndPicking();
  void typedSourceSendsLayoutLevelAndFilter();
  void typedPointIsHeldInsideTheRoom();
  void noSubwooferChannelSendsTheLayoutOnly();
  void upDownAndWheelStepATenth();
  void roomSizeIsClampedToOneToTen();
  void roomUpDownStepsTheTypedSize();
  void listenerDragSendsEveryLevelAsOneStep();
  void centerAndReset();
  void locateTicksOneBoxAndUntickingSendsEight();
  void levelSlidersSendParameter24();
  void reloadShowsTheSessionsValues();
  void everyControlIsNamedAndThePanelSpeaks();
  void processorGetsTheDragAndCtrlZBringsItBack();
};

void SoundFieldPageTest::panelGeometryAndPicking() {
  ui::CSSVolumePanel panel;
  panel.resize(kPanelSize, kPanelSize);
  panel.show();
  struct Case {
    float x, y;
    QPoint pixel;
  };
  // (int)(400 / 4 x (2 + x) + 30), (int)(400 / 4 x (2 - y) + 30).
  const Case cases[] = {{0, 0, {230, 230}}, {-1, 1, {130, 130}},    {2, -2, {430, 430}},
                        {-2, 2, {30, 30}},  {0.55f, 0, {285, 230}}, {-0.35f, 1.5f, {195, 80}}};
  for (const Case& c : cases) QCOMPARE(panel.PixelFor({c.x, c.y}), c.pixel);
  // Points sit on their pixels; a press less than 16 pixels off in x and
  // y picks the first such point, 16 off picks none.
  QCOMPARE(panel.PointCentre(1), QPoint(130, 130));
  QCOMPARE(panel.PointAt(QPoint(145, 115)), 1);
  QCOMPARE(panel.PointAt(QPoint(146, 130)), -1);
  QCOMPARE(panel.PointAt(QPoint(230, 230)), 0);
  QCOMPARE(panel.PointAt(QPoint(400, 300)), -1);
  // The cursor is held inside the plot.
  QCOMPARE(panel.MetresAt(QPoint(330, 180)), (core::params::FieldPoint{1.0f, 0.5f}));
  QCOMPARE(panel.MetresAt(QPoint(-50, 900)), (core::params::FieldPoint{-2.0f, -2.0f}));
  // A 5 x 2 m room: 80 pixels per metre across, 200 down.
  panel.SetRoomSize(5, 2);
  QCOMPARE(panel.PixelFor({2.5f, 1.0f}), QPoint(430, 30));
  QCOMPARE(panel.PixelFor({-1.0f, -0.5f}), QPoint(150, 330));
  QCOMPARE(panel.MetresAt(QPoint(470, 0)), (core::params::FieldPoint{2.5f, 1.0f}));
  // Sizes are kept within 1..10; a point left outside a 1 m room is drawn
  // (and picked) on the panel's edge.
  panel.SetRoomSize(0, 12);
  QCOMPARE(panel.RoomWidth(), 1);
  QCOMPARE(panel.RoomLength(), 10);
  panel.SetPoint(3, 4.5f, 0.0f);
  QCOMPARE(panel.PointCentre(3), QPoint(kPanelSize - 12, 230));
  QCOMPARE(panel.PointAt(QPoint(kPanelSize - 5, 230)), 3);
  QCOMPARE(panel.Point(3), (core::params::FieldPoint{4.5f, 0.0f}));
}

void SoundFieldPageTest::typedSourceSendsLayoutLevelAndFilter() {
  struct Case {
    const char* x;
    const char* y;
    Bytes layoutL;        // L's two coordinate bytes
    std::uint32_t level;  // the float of CH1
    std::uint32_t g, h;
  };
  // The listener stays at (0, 0): L at (-1, 1) is 1.414 m away, -1.2426 dB;
  // on the listener +3 dB; 1 m away 0 dB.
  const Case cases[] = {
      {"-1", "1", {0x8A, 0x0A}, 0xBF9F0ED8, 0x3F5DDFF2, 0x3F6468EE},
      {"0", "+0.0m", {0x80, 0x80}, 0x40400000, 0x3FB4CE08, 0x3FA9206C},
      {"0", "-1", {0x80, 0x8A}, 0x00000000, 0x3F800000, 0x3F800000},
  };
  PageRig rig;
  rig.Open();
  std::size_t steps = 0;
  for (const Case& c : cases) {
    rig.usb.Clear();
    rig.TypePoint(1, QString::fromLatin1(c.x), QString::fromLatin1(c.y));
    const auto bodies = rig.usb.Bodies();
    QCOMPARE(bodies.size(), std::size_t{3});
    Bytes layout = kDefaultLayout;
    layout[4] = c.layoutL[0];
    layout[5] = c.layoutL[1];
    QCOMPARE(bodies[0], Layout(layout));
    QCOMPARE(Head(bodies[1], 4), (Bytes{0x85, 0x05, 0x4E, 32}));
    QCOMPARE(WordAt(bodies[1], 4), c.level);  // CH1's float, first of the 32 bytes
    QCOMPARE(bodies[2], Filter(5, c.g, c.h));
    QCOMPARE(rig.Steps(), ++steps);
  }
  QCOMPARE(rig.Edit(sf::kXEdit[1])->text(), QStringLiteral("+0.0m"));
  QCOMPARE(rig.Edit(sf::kYEdit[1])->text(), QStringLiteral("-1.0m"));
  QCOMPARE(rig.UpDown(sf::YUpDown(1))->Pos(), -10);
  QCOMPARE(rig.page->Panel().Point(1), (core::params::FieldPoint{0.0f, -1.0f}));
}

void SoundFieldPageTest::typedPointIsHeldInsideTheRoom() {
  PageRig rig(1);
  rig.Open();
  // X beyond the 4 m room's half, Y with a comma and a unit, no number.
  struct Case {
    const char* x;
    const char* y;
    const char* shownX;
    const char* shownY;
    Bytes bytes;  // SR's coordinate bytes
  };
  const Case cases[] = {{"9", "-0,3m", "+2.0m", "-0.3m", {0x14, 0x83}},
                        {"-7.5", "abc", "-2.0m", "+0.0m", {0x94, 0x80}},
                        {"1.26", "1.94", "+1.3m", "+1.9m", {0x0D, 0x13}}};
  for (const Case& c : cases) {
    rig.usb.Clear();
    rig.TypePoint(8, QString::fromLatin1(c.x), QString::fromLatin1(c.y));
    QCOMPARE(rig.Edit(sf::kXEdit[8])->text(), QString::fromLatin1(c.shownX));
    QCOMPARE(rig.Edit(sf::kYEdit[8])->text(), QString::fromLatin1(c.shownY));
    QVERIFY(!rig.usb.Bodies().empty());
    const Bytes layout = rig.usb.Bodies()[0];
    QCOMPARE(Head(layout, 4), (Bytes{0x85, 0x05, 0x6E, 20}));
    QCOMPARE(Bytes(layout.begin() + 4 + 18, layout.end()), c.bytes);
  }
  // Text left without Enter for another control is replaced by the point's
  // place; moving to the point's other edit keeps it.
  QLineEdit* x = rig.Edit(sf::kXEdit[8]);
  x->setFocus();
  x->setText(QStringLiteral("0.7"));
  rig.Edit(sf::kYEdit[8])->setFocus();
  pagetest::Settle();
  QCOMPARE(x->text(), QStringLiteral("0.7"));
  rig.Edit(sf::kXEdit[2])->setFocus();
  pagetest::Settle();
  QCOMPARE(x->text(), QStringLiteral("+1.3m"));
}

void SoundFieldPageTest::noSubwooferChannelSendsTheLayoutOnly() {
  PageRig rig;
  rig.Open();
  // With CH5 the subwoofer, its up-down sends layout, level and filter.
  rig.UpDown(sf::YUpDown(5))->Up()->click();
  QCOMPARE(rig.usb.Count(), std::size_t{3});
  QCOMPARE(Head(rig.usb.Bodies()[2], 4), (Bytes{0x09, 0x00, 9, 29}));
  // No channel plays the subwoofer: the layout alone.
  rig.session.Params().SetParam(core::params::OutputChannelType(4), 1);
  rig.page->Reload();
  QCOMPARE(rig.Ctrl<QLabel>(sf::kPositionNameFirst + 4)->text(), QStringLiteral("(前置右)"));
  rig.usb.Clear();
  rig.UpDown(sf::YUpDown(5))->Up()->click();
  Bytes layout = kDefaultLayout;
  layout[13] = 0x88;  // SUB's Y: -0.8
  QCOMPARE(rig.usb.Bodies(), std::vector<Bytes>{Layout(layout)});
  QCOMPARE(rig.Edit(sf::kYEdit[5])->text(), QStringLiteral("-0.8m"));
  QVERIFY(rig.Edit(sf::kYEdit[5])->hasFocus());
  QCOMPARE(rig.Steps(), std::size_t{2});
}

void SoundFieldPageTest::upDownAndWheelStepATenth() {
  PageRig rig;
  rig.Open();
  ui::CDelayUpDown* x = rig.UpDown(sf::XUpDown(3));  // R at (1, 1)
  QCOMPARE(x->Minimum(), -20);
  QCOMPARE(x->Maximum(), 20);
  QCOMPARE(x->Pos(), 10);
  for (int i = 0; i < 12; ++i) x->Up()->click();  // stops at the wall, 2.0 m
  QCOMPARE(x->Pos(), 20);
  QCOMPARE(rig.Edit(sf::kXEdit[3])->text(), QStringLiteral("+2.0m"));
  QCOMPARE(rig.Steps(), std::size_t{10});
  // The wheel anywhere over the page goes to the focused point edit: three
  // notches down, three steps of a tenth.
  rig.usb.Clear();
  QLineEdit* edit = rig.Edit(sf::kXEdit[3]);
  edit->setFocus();
  ui::CSSVolumePanel& panel = rig.page->Panel();
  for (int i = 0; i < 3; ++i) {
    QWheelEvent wheel(QPointF(50, 400), panel.mapToGlobal(QPointF(50, 400)), QPoint(),
                      QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&panel, &wheel);
  }
  pagetest::Settle();
  QCOMPARE(edit->text(), QStringLiteral("+1.7m"));
  QCOMPARE(x->Pos(), 17);
  QCOMPARE(rig.Steps(), std::size_t{13});
  // R plays on CH2 (module 6): three times layout, level, filter.
  QCOMPARE(rig.usb.Count(), std::size_t{9});
  QCOMPARE(rig.usb.Bodies()[6][12], std::uint8_t{0x11});  // R's X byte: 1.7
}

void SoundFieldPageTest::roomSizeIsClampedToOneToTen() {
  PageRig rig;
  rig.Open();
  struct Case {
    const char* width;
    const char* length;
    int w, l;
  };
  const Case cases[] = {
      {"12", "4", 10, 4}, {"0", "7m", 1, 7}, {"-3", "abc", 1, 1}, {"5.9", "10", 5, 10}};
  std::size_t steps = 0;
  for (const Case& c : cases) {
    rig.usb.Clear();
    rig.Edit(sf::kWidthEdit)->setText(QString::fromLatin1(c.width));
    rig.Edit(sf::kLengthEdit)->setText(QString::fromLatin1(c.length));
    rig.Ctrl<QPushButton>(sf::kModify)->click();
    QCOMPARE(rig.Edit(sf::kWidthEdit)->text(), QStringLiteral("%1m").arg(c.w));
    QCOMPARE(rig.Edit(sf::kLengthEdit)->text(), QStringLiteral("%1m").arg(c.l));
    QCOMPARE(rig.UpDown(sf::kWidthUpDown)->Pos(), c.w);
    QCOMPARE(rig.page->Panel().RoomWidth(), c.w);
    QCOMPARE(rig.page->Panel().RoomLength(), c.l);
    // The layout alone, with the room's size; the points stay where they were.
    Bytes layout = kDefaultLayout;
    layout[0] = static_cast<std::uint8_t>(c.w);
    layout[1] = static_cast<std::uint8_t>(c.l);
    QCOMPARE(rig.usb.Bodies(), std::vector<Bytes>{Layout(layout)});
    QCOMPARE(rig.UpDown(sf::XUpDown(4))->Maximum(), c.w * 10 / 2);
    QCOMPARE(rig.UpDown(sf::YUpDown(4))->Minimum(), -(c.l * 10 / 2));
    QCOMPARE(rig.Steps(), ++steps);
  }
  // Enter in a room edit is Modify.
  rig.usb.Clear();
  rig.Edit(sf::kWidthEdit)->setText(QStringLiteral("3"));
  rig.Edit(sf::kWidthEdit)->setFocus();
  QTest::keyClick(rig.Edit(sf::kWidthEdit), Qt::Key_Return);
  QCOMPARE(rig.page->Panel().RoomWidth(), 3);
  QCOMPARE(rig.usb.Count(), std::size_t{1});
}

void SoundFieldPageTest::roomUpDownStepsTheTypedSize() {
  PageRig rig;
  rig.Open();
  // The step starts from the typed value, not the up-down's position.
  rig.Edit(sf::kLengthEdit)->setText(QStringLiteral("9"));
  rig.UpDown(sf::kLengthUpDown)->Up()->click();
  QCOMPARE(rig.Edit(sf::kLengthEdit)->text(), QStringLiteral("10m"));
  rig.UpDown(sf::kLengthUpDown)->Up()->click();
  QCOMPARE(rig.Edit(sf::kLengthEdit)->text(), QStringLiteral("10m"));
  rig.UpDown(sf::kWidthUpDown)->Down()->click();
  QCOMPARE(rig.Edit(sf::kWidthEdit)->text(), QStringLiteral("3m"));
  Bytes layout = kDefaultLayout;
  layout[0] = 3;
  layout[1] = 10;
  QCOMPARE(rig.usb.Bodies().back(), Layout(layout));
  QCOMPARE(rig.UpDown(sf::YUpDown(0))->Maximum(), 50);
  QCOMPARE(rig.UpDown(sf::XUpDown(0))->Maximum(), 15);
}

void SoundFieldPageTest::listenerDragSendsEveryLevelAsOneStep() {
  PageRig rig;
  rig.Open();
  // Center first: every channel's level for the listener at (0, 0).
  rig.Ctrl<QPushButton>(sf::kCenter)->click();
  const std::size_t before = rig.Steps();
  rig.usb.Clear();
  ui::CSSVolumePanel& panel = rig.page->Panel();
  QCOMPARE(panel.PointCentre(0), QPoint(230, 230));
  // Press on the listener, three moves; the last at (1, 0).
  Drag(&panel, QPoint(232, 228), {QPoint(260, 230), QPoint(300, 200), QPoint(330, 230)});
  const auto bodies = rig.usb.Bodies();
  // The press and each move: the layout, then level and filter of the
  // eight sources.
  QCOMPARE(bodies.size(), std::size_t{4 * 17});
  Bytes layout = kDefaultLayout;
  layout[2] = 0x0A;
  QCOMPARE(bodies[3 * 17], Layout(layout));
  const int modules[8] = {5, 10, 6, 11,
                          9, 12, 7, 8};  // the channels of L, CEN, R, SBL, SUB, SBR, SL, SR
  for (int s = 0; s < 8; ++s) {
    QCOMPARE(Head(bodies[3 * 17 + 1 + 2 * s], 4), (Bytes{0x85, 0x05, 0x4E, 32}));
    QCOMPARE(Head(bodies[3 * 17 + 2 + 2 * s], 5),
             (Bytes{0x09, 0x00, static_cast<std::uint8_t>(modules[s]), 29, 6}));
  }
  // R at (1, 1) is 1 m from (1, 0): 0 dB on CH2; SR at (0.5, 0) 0.5 m:
  // +1.5 dB on CH4.
  const Bytes& levels = bodies[3 * 17 + 15];
  QCOMPARE(WordAt(levels, 4 + 4), 0x00000000u);
  QCOMPARE(WordAt(levels, 4 + 12), 0x3FC00000u);
  QCOMPARE(rig.Edit(sf::kXEdit[0])->text(), QStringLiteral("+1.0m"));
  QCOMPARE(rig.UpDown(sf::XUpDown(0))->Pos(), 10);
  QCOMPARE(panel.DraggedPoint(), -1);
  // The whole drag is one step; undoing it sends the listener's place and
  // the levels it gave.
  QCOMPARE(rig.Steps(), before + 1);
  rig.usb.Clear();
  const auto origin = rig.session.History().Undo();
  QVERIFY(origin.has_value());
  QCOMPARE(origin->dialog, ui::ids::kSoundFieldPage);
  const auto undone = rig.usb.Bodies();
  QVERIFY(std::find(undone.begin(), undone.end(), Layout(kDefaultLayout)) != undone.end());
  // CH2 plays R again at sqrt(2) m: -1.2426 dB.
  QVERIFY(std::find(undone.begin(), undone.end(), Filter(6, 0x3F5DDFF2, 0x3F6468EE)) !=
          undone.end());
  rig.page->Reload();
  QCOMPARE(rig.Edit(sf::kXEdit[0])->text(), QStringLiteral("+0.0m"));
  QCOMPARE(panel.Point(0), (core::params::FieldPoint{0.0f, 0.0f}));
  // A press away from every point drags nothing and sends nothing.
  rig.usb.Clear();
  Drag(&panel, QPoint(400, 300), {QPoint(420, 320)});
  QVERIFY(rig.usb.Bodies().empty());
}

void SoundFieldPageTest::centerAndReset() {
  PageRig rig;
  rig.Open();
  rig.TypePoint(0, QStringLiteral("1.5"), QStringLiteral("-1"));
  rig.TypePoint(2, QStringLiteral("0.5"), QStringLiteral("1.5"));
  rig.usb.Clear();
  rig.Ctrl<QPushButton>(sf::kCenter)->click();
  QCOMPARE(rig.usb.Count(), std::size_t{17});
  Bytes layout = kDefaultLayout;
  layout[6] = 0x05;
  layout[7] = 0x0F;
  QCOMPARE(rig.usb.Bodies()[0], Layout(layout));
  QCOMPARE(rig.Edit(sf::kXEdit[0])->text(), QStringLiteral("+0.0m"));
  QCOMPARE(rig.Edit(sf::kYEdit[0])->text(), QStringLiteral("+0.0m"));
  QCOMPARE(rig.UpDown(sf::YUpDown(0))->Pos(), 0);
  // Reset: every channel's level to 0 dB (the 32 level bytes, then the
  // flat filter), then the default layout.
  rig.usb.Clear();
  rig.Ctrl<QPushButton>(sf::kReset)->click();
  const auto bodies = rig.usb.Bodies();
  QCOMPARE(bodies.size(), std::size_t{17});
  for (int c = 0; c < 8; ++c) {
    QCOMPARE(Head(bodies[2 * c], 4), (Bytes{0x85, 0x05, 0x4E, 32}));
    QCOMPARE(bodies[2 * c + 1], Filter(5 + c, 0x3F800000, 0x3F800000));
  }
  QCOMPARE(bodies[16], Layout(kDefaultLayout));
  QCOMPARE(rig.Edit(sf::kXEdit[2])->text(), QStringLiteral("+0.0m"));
  QCOMPARE(rig.Edit(sf::kYEdit[2])->text(), QStringLiteral("+1.0m"));
  QCOMPARE(rig.page->Panel().Point(2), (core::params::FieldPoint{0.0f, 1.0f}));
  QCOMPARE(rig.Steps(), std::size_t{4});
}

void SoundFieldPageTest::locateTicksOneBoxAndUntickingSendsEight() {
  PageRig rig;
  rig.Open();
  QCheckBox* ch3 = rig.Ctrl<QCheckBox>(sf::kLocate[2]);
  QCheckBox* ch7 = rig.Ctrl<QCheckBox>(sf::kLocate[6]);
  QCOMPARE(ch7->text(), QStringLiteral("定位"));
  ch3->click();
  // Store byte 1414 (0x0586) and (4, 38) with CH3's position code 2.
  QCOMPARE(rig.usb.Bodies(),
           (std::vector<Bytes>{StoreWrite(0x0586, {0x02}), Param(4, 38, 0x00000002)}));
  QVERIFY(ch3->isChecked());
  QCOMPARE(rig.page->LocatedChannel(), 3);
  // Another box: that one alone is ticked.
  rig.usb.Clear();
  ch7->click();
  QCOMPARE(rig.usb.Bodies(),
           (std::vector<Bytes>{StoreWrite(0x0586, {0x06}), Param(4, 38, 0x00000006)}));
  QVERIFY(!ch3->isChecked());
  QVERIFY(ch7->isChecked());
  // Unticking sends 8 and leaves every box unticked.
  rig.usb.Clear();
  ch7->click();
  QCOMPARE(rig.usb.Bodies(),
           (std::vector<Bytes>{StoreWrite(0x0586, {0x08}), Param(4, 38, 0x00000008)}));
  for (int id : sf::kLocate) QVERIFY(!rig.Ctrl<QCheckBox>(id)->isChecked());
  QCOMPARE(rig.page->LocatedChannel(), 0);
  QCOMPARE(rig.Steps(), std::size_t{3});
  // Undo: CH7 located again.
  rig.usb.Clear();
  QVERIFY(rig.session.History().Undo().has_value());
  QCOMPARE(rig.usb.Bodies(),
           (std::vector<Bytes>{StoreWrite(0x0586, {0x06}), Param(4, 38, 0x00000006)}));
  rig.page->Reload();
  QVERIFY(ch7->isChecked());
}

void SoundFieldPageTest::levelSlidersSendParameter24() {
  PageRig rig;
  rig.session.Params().SetParam(core::params::OutputFieldLevel(5), 249);
  rig.Open();
  ui::CXBmpSlider* slider = rig.Ctrl<ui::CXBmpSlider>(sf::kLevelFirst + 5);
  QCOMPARE(slider->Minimum(), 0);
  QCOMPARE(slider->Maximum(), 500);
  QCOMPARE(slider->GetPos(), 249);
  QCOMPARE(rig.Ctrl<QLabel>(sf::kLevelValueFirst + 5)->text(), QStringLiteral("249%"));
  QVERIFY(slider->KeyStep(1));
  QVERIFY(slider->DragTo(350));
  pagetest::Settle();
  // Percent words: 2.5 and 3.5.
  QCOMPARE(rig.ParamFrames(),
           (std::vector<Bytes>{Param(10, 24, 0x40200000), Param(10, 24, 0x40600000)}));
  QCOMPARE(rig.Ctrl<QLabel>(sf::kLevelValueFirst + 5)->text(), QStringLiteral("350%"));
  QCOMPARE(rig.Steps(), std::size_t{2});
}

void SoundFieldPageTest::reloadShowsTheSessionsValues() {
  PageRig rig;
  rig.session.Params().SetParam(core::params::OutputFieldLevel(0), 900);  // beyond the slider
  // The processor located CH4's position (code 3) and keeps a 6 x 3 m room.
  const std::uint8_t located[1] = {3};
  rig.session.Params().WriteStoreBytes(1414, located);
  core::params::SoundFieldGeometry g = core::params::DefaultSoundFieldGeometry();
  g.width = 6;
  g.length = 3;
  g.points[0] = {-2.5f, 1.2f};
  const auto record = core::params::EncodeSoundFieldRecord(g);
  rig.session.Params().WriteStoreBytes(1390, record);
  rig.session.Params().DecodeStoreSoundField();
  rig.Open();
  QVERIFY(rig.usb.Bodies().empty());
  QCOMPARE(rig.Ctrl<ui::CXBmpSlider>(sf::kLevelFirst)->GetPos(), 500);
  QVERIFY(rig.Ctrl<QCheckBox>(sf::kLocate[3])->isChecked());
  QCOMPARE(rig.page->LocatedChannel(), 4);
  QCOMPARE(rig.Edit(sf::kWidthEdit)->text(), QStringLiteral("6m"));
  QCOMPARE(rig.Edit(sf::kLengthEdit)->text(), QStringLiteral("3m"));
  QCOMPARE(rig.Edit(sf::kXEdit[0])->text(), QStringLiteral("-2.5m"));
  QCOMPARE(rig.Edit(sf::kYEdit[0])->text(), QStringLiteral("+1.2m"));
  QCOMPARE(rig.UpDown(sf::XUpDown(0))->Minimum(), -30);
  QCOMPARE(rig.UpDown(sf::YUpDown(0))->Maximum(), 15);
  QCOMPARE(rig.UpDown(sf::YUpDown(0))->Pos(), 12);
  QCOMPARE(rig.page->Panel().RoomWidth(), 6);
  QCOMPARE(rig.Ctrl<QLabel>(sf::kPositionNameFirst)->text(), QStringLiteral("(前置左)"));
  QCOMPARE(rig.Ctrl<QLabel>(sf::kPositionNameFirst + 5)->text(), QStringLiteral("(中置)"));
  // The page button of this page is marked; the others open their pages.
  ui::PageBar& bar = rig.page->Bar();
  for (int id : ui::PageBar::kIds) QCOMPARE(bar.Button(id)->IsAltShown(), id == 1073);
  QCOMPARE(bar.Button(1073)->text(), QStringLiteral("声场定位"));
  bar.Button(1074)->click();
  bar.Button(1071)->click();
  QCOMPARE(rig.pagesShown, (std::vector<std::pair<int, int>>{{ui::ids::kRecordPage, 0},
                                                             {ui::ids::kOutputPage, 3}}));
  // Without a processor the Locate boxes stay as they are.
  rig.session.Link().State().open = false;
  const std::uint8_t none[1] = {8};
  rig.session.Params().WriteStoreBytes(1414, none);
  rig.page->Reload();
  QVERIFY(rig.Ctrl<QCheckBox>(sf::kLocate[3])->isChecked());
}

void SoundFieldPageTest::everyControlIsNamedAndThePanelSpeaks() {
  for (int language : {0, 1}) {
    PageRig rig(language);
    rig.Open();
    const int named = pagetest::CheckEveryControlNamed(rig.page.get());
    QVERIFY(named > 60);
    QAccessibleInterface* panel =
        QAccessible::queryAccessibleInterface(rig.Ctrl<QWidget>(sf::kPanel));
    QCOMPARE(panel->role(), QAccessible::Chart);
    QCOMPARE(panel->text(QAccessible::Name),
             language == 0 ? QStringLiteral("声场图") : QStringLiteral("Sound field"));
    const QString value = panel->text(QAccessible::Value);
    QVERIFY2(
        value.startsWith(
            language == 0
                ? QStringLiteral("房间 4m × 4m；听众位置 +0.0m, +0.0m；前置左(L) -1.0m, +1.0m")
                : QStringLiteral("Room 4m x 4m; Audience source +0.0m, +0.0m; L -1.0m, +1.0m")),
        qPrintable(value));
    rig.TypePoint(4, QStringLiteral("-1.5"), QStringLiteral("-2"));
    QVERIFY(panel->text(QAccessible::Value).contains(QStringLiteral("-1.5m, -2.0m")));
    struct Name {
      int id;
      const char* zh;
      const char* en;
    };
    const Name names[] = {{sf::kXEdit[0], "听众位置 X", "Audience source X"},
                          {sf::kYEdit[4], "后环绕左 Y", "SBL Y"},
                          {sf::kWidthEdit, "宽(m)", "Width(m)"},
                          {sf::kLevelFirst + 2, "通道3 声场音量", "CH 3 sound-field level"},
                          {sf::kLocate[7], "通道8 定位", "CH 8 Locate"},
                          {sf::kModify, "立即修改", "Modify"},
                          {sf::kUnitCaption, "长度单位:米(m)", "Unit:m"}};
    for (const Name& n : names) {
      QAccessibleInterface* a = QAccessible::queryAccessibleInterface(rig.Ctrl<QWidget>(n.id));
      QCOMPARE(a->text(QAccessible::Name), QString::fromUtf8(language == 0 ? n.zh : n.en));
    }
    // Edits and sliders give their values.
    QAccessibleInterface* y = QAccessible::queryAccessibleInterface(rig.Edit(sf::kYEdit[4]));
    QCOMPARE(y->text(QAccessible::Value), QStringLiteral("-2.0m"));
    QAccessibleInterface* slider =
        QAccessible::queryAccessibleInterface(rig.Ctrl<QWidget>(sf::kLevelFirst));
    QVERIFY(slider->valueInterface() != nullptr);
    QCOMPARE(rig.Ctrl<QLabel>(sf::kPositionNameFirst + 4)->text(),
             language == 0 ? QStringLiteral("(超低)") : QStringLiteral("(CH-SUB)"));
  }
}

void SoundFieldPageTest::processorGetsTheDragAndCtrlZBringsItBack() {
  apptest::AppRig rig;
  QVERIFY(rig.started);
  rig.Start(1);
  rig.Frame().resize(1180, 760);
  rig.Frame().show();
  QVERIFY(rig.ConnectAndSync());
  // From the output page's bar to this page.
  rig.View().ShowPage(ui::ids::kOutputPage, 0);
  auto* button = qobject_cast<ui::CGdipButton*>(
      ui::FindCtrl(rig.View().CurrentPage(), ui::PageBar::kLocation));
  QVERIFY(button != nullptr);
  button->click();
  auto* page = qobject_cast<ui::CSSVCDlg*>(rig.View().CurrentPage());
  QVERIFY(page != nullptr);
  // The listener dragged a metre to the right and a half to the front.
  ui::CSSVolumePanel& panel = page->Panel();
  const QPoint from = panel.PointCentre(0);
  const QPoint to = panel.PixelFor({1.0f, 0.5f}) + QPoint(1, -1);
  Drag(&panel, from, {from + QPoint(5, 0), to});
  const auto listenerAt = [&rig] {
    const auto image = rig.processor.Image();
    return std::make_pair(image[1392], image[1393]);
  };
  QVERIFY(QTest::qWaitFor(
      [&] { return listenerAt() == std::make_pair<std::uint8_t, std::uint8_t>(0x0A, 0x05); }));
  // On another page, Ctrl+Z: this page comes back with the listener at the
  // centre, which the processor gets again (as its image held it: 0.0 is
  // 0x00 there).
  rig.View().ShowPage(ui::ids::kOutputPage, 0);
  rig.Frame().activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(&rig.Frame()));
  QTest::keyClick(&rig.Frame(), Qt::Key_Z, Qt::ControlModifier);
  page = qobject_cast<ui::CSSVCDlg*>(rig.View().CurrentPage());
  QVERIFY(page != nullptr);
  QCOMPARE(page->Panel().Point(0), (core::params::FieldPoint{0.0f, 0.0f}));
  QVERIFY(QTest::qWaitFor(
      [&] { return listenerAt() == std::make_pair<std::uint8_t, std::uint8_t>(0x00, 0x00); }));
}

QTEST_MAIN(SoundFieldPageTest)
#include "sound_field_page_test.moc"
