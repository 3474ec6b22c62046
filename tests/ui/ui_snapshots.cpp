// Renders every painted control, in its states and in both languages, and
// the application's windows (main window and dialogs, both languages) to
// PNG files in the folder given on the command line, so their look can be
// checked by eye. Usage: ui_snapshots OUTDIR [SCALE]; SCALE 2 renders at a
// device pixel ratio of 2 and adds "@2x" to the file names.

#include "ui/controls/ctrl_id.h"
#include <QTreeWidget>
#include <QComboBox>
#include <QApplication>
#include <QDir>
#include <QEnterEvent>
#include <QFocusEvent>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextStream>

#include <array>
#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>

#include "app_snapshots.h"
#include "ui/controls/artwork.h"
#include "ui/controls/fonts.h"
#include "ui/controls/gdip_button.h"
#include "ui/controls/grid/grid_list_ctrl.h"
#include "ui/controls/peak_meter_ctrl.h"
#include "ui/controls/report_ctrl.h"
#include "ui/controls/tab_wnd.h"
#include "ui/controls/x_bmp_slider.h"
#include "ui/editors/eq_panel.h"
#include "ui/editors/small_eq_panel.h"
#include "ui/plugs/remote_dlg.h"
#include "ui/plugs/remote_learn_dlg.h"
#include "ui/plugs/remote_study_dlg.h"
#include "ui/plugs/scene_editor_page.h"
#include "ui/plugs/zwave_dialogs.h"
#include "sim/zwave_controller_sim.h"
#include "ui/shell/page_context.h"
#include "ui/shell/prompts.h"
#include "ui/shell/ui_language.h"
#include "core/session.h"

namespace {

using namespace ui;

// Lang values double as language indices: kZh is 0 and kEn is 1. They are handed to SetLanguage
// and UiLanguage, and the loops in main go through them in that order, Chinese first.
enum Lang { kZh = 0, kEn = 1 };

// Returns the English text only when lang is kEn; any other value gets the Chinese. Both literals
// are read as UTF-8, so the Chinese sources must be saved in that encoding.
QString Pick(Lang lang, const char* zh, const char* en) {
  return QString::fromUtf8(lang == kEn ? en : zh);
}

// A page in the page colour on which controls are laid out in rows, each
// with a small caption above it.
class Sheet {
 public:
  // The width is fixed for the sheet's life, and every row wraps against it. The page fills its
  // background with the artwork's page colour, so grab() shows that colour behind the controls
  // instead of the default window colour.
  explicit Sheet(int width) : width_(width) {
    page_.setAutoFillBackground(true);
    QPalette pal = page_.palette();
    pal.setColor(QPalette::Window, art::PageBackground());
    page_.setPalette(pal);
    page_.setFont(MakeFont(QStringLiteral("宋体"), 12));
  }

  QWidget* Page() { return &page_; }

  // Places `w` at the cursor with `caption` above it; wraps to a new row.
  template <typename W>
  W* Add(W* w, const QString& caption, QSize size = QSize()) {
    // An invalid size (the default) falls back to the control's size hint. The cell is at least 90
    // px wide so a caption has room over a narrow control. For example, a 40 px hint still takes a
    // 90 px cell.
    const QSize s = size.isValid() ? size : w->sizeHint();
    const int cell = std::max(s.width(), 90);
    // Wraps when the cell would pass the right margin, but never at the start of a row. A control
    // wider than the page then sits alone on its row instead of wrapping forever. With width 720,
    // x_ at 600 and a 150 px cell, 750 > 708, so the control starts a new row.
    if (x_ + cell > width_ - kGap && x_ > kGap) NewRow();
    auto* label = new QLabel(caption, &page_);
    label->setFont(MakeFont(QStringLiteral("Tahoma"), 11));
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, QColor(90, 110, 130));
    label->setPalette(pal);
    // The caption gets a 14 px strip at the row's top, and the control sits 16 px down at its own
    // size rather than the cell width.
    label->setGeometry(x_, y_, cell, 14);
    w->setParent(&page_);
    w->setGeometry(x_, y_ + 16, s.width(), s.height());
    // The row is as tall as its tallest caption-plus-control. NewRow steps down by that amount.
    rowHeight_ = std::max(rowHeight_, 16 + s.height());
    x_ += cell + kGap;
    return w;
  }

  // Moves back to the left margin and below the tallest cell of the row, plus the gap, then starts
  // the next row's height from zero.
  void NewRow() {
    x_ = kGap;
    y_ += rowHeight_ + kGap;
    rowHeight_ = 0;
  }

  void Heading(const QString& text) {
    // Closes the current row only if something was placed on it, so two headings in a row leave no
    // empty row between them.
    if (x_ > kGap) NewRow();
    auto* label = new QLabel(text, &page_);
    label->setFont(MakeFont(QStringLiteral("Tahoma"), 13, 700));
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, QColor(38, 70, 100));
    label->setPalette(pal);
    label->setGeometry(kGap, y_, width_ - 2 * kGap, 18);
    // The heading label is 18 px high and takes 24 px of the page, leaving 6 px before the next
    // row's captions.
    y_ += 24;
  }

  // Closing the open row first makes its height count. The final y_ already includes the bottom
  // gap, so the page ends one gap below the last row. grab() renders the hidden widget, and the
  // result is whether the PNG was written.
  bool Save(const QString& path) {
    if (x_ > kGap) NewRow();
    page_.resize(width_, y_);
    return page_.grab().save(path);
  }

 private:
  // Used both as the page margin and as the space between cells and rows.
  static constexpr int kGap = 12;
  QWidget page_;
  int width_;
  int x_ = kGap;
  int y_ = kGap;
  int rowHeight_ = 0;
};

// Sends a synthetic enter event at (3, 3) for the local, scene and global positions. The control
// takes its hover look without any real pointer.
void Hover(QWidget* w) {
  QEnterEvent e(QPointF(3, 3), QPointF(3, 3), QPointF(3, 3));
  QCoreApplication::sendEvent(w, &e);
}

// Only the control's focus-in handler runs: the application's focus widget is not changed, so the
// focused look is drawn without moving keyboard focus.
void Focus(QWidget* w) {
  QFocusEvent e(QEvent::FocusIn, Qt::OtherFocusReason);
  QCoreApplication::sendEvent(w, &e);
}

// --- sliders ---------------------------------------------------------------

bool Sliders(const QString& path) {
  Sheet sheet(720);
  sheet.Heading(QStringLiteral("CXBmpSlider, horizontal (324 / 320, 369, 325)"));
  struct State {
    const char* caption;
    int position;
    bool focused;
    bool enabled;
  };
  // Each state is drawn once as a horizontal slider and once as a vertical one, all on the same
  // 100/0 range.
  const State states[] = {{"0", 0, false, true},        {"50", 50, false, true},
                          {"100", 100, false, true},    {"focused 30", 30, true, true},
                          {"disabled 70", 70, false, false}};
  for (const State& s : states) {
    auto* slider = new CXBmpSlider;
    slider->UseHorizontalStyle();
    slider->SetRange(100, 0);
    slider->SetPos(s.position);
    slider->SetEnabled(s.enabled);
    sheet.Add(slider, QString::fromLatin1(s.caption));
    // Focus is sent after the slider is placed on the page, to the slider that is already on the
    // page.
    if (s.focused) Focus(slider);
  }
  // The same five states, in the vertical style.
  sheet.Heading(QStringLiteral("CXBmpSlider, vertical (448 / 449, 447, 450)"));
  for (const State& s : states) {
    auto* slider = new CXBmpSlider;
    slider->UseVerticalStyle();
    slider->SetRange(100, 0);
    slider->SetPos(s.position);
    slider->SetEnabled(s.enabled);
    sheet.Add(slider, QString::fromLatin1(s.caption));
    if (s.focused) Focus(slider);
  }
  return sheet.Save(path);
}

// --- buttons ---------------------------------------------------------------

bool Buttons(const QString& path, Lang lang) {
  Sheet sheet(760);
  sheet.Heading(Pick(lang, "CGdipButton 页面按钮 (414 / 395)", "CGdipButton page bar (414 / 395)"));
  struct Look {
    const char* caption;
    bool alt;
    bool hover;
    bool pressed;
    bool greyed;
  };
  // Seven looks that combine the standard or alternate image with hover, pressed or greyed, one
  // state at a time.
  const Look looks[] = {{"standard", false, false, false, false},
                        {"hover", false, true, false, false},
                        {"pressed", false, false, true, false},
                        {"alternate", true, false, false, false},
                        {"alt hover", true, true, false, false},
                        {"alt pressed", true, false, true, false},
                        {"greyed", false, false, false, true}};
  const QString channel = Pick(lang, "通道1", "CH 1");
  for (const Look& l : looks) {
    auto* b = new CGdipButton;
    b->LoadStdImage(art::kPageButton);
    b->LoadAltImage(art::kPageButtonSelected);
    b->SetAltImage(l.alt);
    b->SetGreyed(l.greyed);
    b->SetTextColor(Qt::white);
    b->setText(channel);
    // An explicit 84 × 28 size is passed, so Add ignores the size hint and every button is the
    // same size.
    sheet.Add(b, QString::fromLatin1(l.caption), QSize(84, 28));
    // Hover and the pressed state are set after the button is on the page. setDown shows the
    // pressed image without a click and without emitting clicked.
    if (l.hover) Hover(b);
    if (l.pressed) b->setDown(true);
  }
  sheet.Heading(Pick(lang, "页面条", "page bar"));
  const char* zh[] = {"通道1", "通道2", "通道3", "通道4", "声场定位", "录音输出", "输出压限"};
  const char* en[] = {"CH 1", "CH 2", "CH 3", "CH 4", "Location", "Record", "Comp"};
  for (int i = 0; i < 7; ++i) {
    auto* b = new CGdipButton;
    b->LoadStdImage(art::kPageButton);
    b->LoadAltImage(art::kPageButtonSelected);
    // Only the second button (i == 1) shows the alternate image. It is the "current" page in the
    // caption, and the others get an empty caption.
    b->SetAltImage(i == 1);
    b->SetTextColor(Qt::white);
    b->setText(Pick(lang, zh[i], en[i]));
    sheet.Add(b, i == 1 ? QStringLiteral("current") : QString(), QSize(84, 28));
  }
  sheet.Heading(Pick(lang, "对话框按钮 (413, 395) 与返回 (397)", "dialog buttons (413, 395) and back (397)"));
  const char* dzh[] = {"应用", "取消", "M1", "M2"};
  const char* den[] = {"Apply", "Cancel", "M1", "M2"};
  for (int i = 0; i < 4; ++i) {
    auto* b = new CGdipButton;
    b->LoadStdImage(art::kDialogButton);
    b->LoadAltImage(art::kPageButtonSelected);
    // The fourth dialog button (M2) uses the page bar's selected image to stand for the current
    // mode.
    b->SetAltImage(i == 3);
    b->SetTextColor(Qt::white);
    b->setText(Pick(lang, dzh[i], den[i]));
    sheet.Add(b, i == 3 ? QStringLiteral("current mode") : QString(), QSize(76, 26));
  }
  // The back button loads only a standard image, so it has no alternate look.
  auto* back = new CGdipButton;
  back->LoadStdImage(art::kBackButton);
  back->SetTextColor(Qt::white);
  back->setText(Pick(lang, "返回", "Back"));
  sheet.Add(back, QStringLiteral("back"), QSize(104, 28));
  return sheet.Save(path);
}

// --- meters ----------------------------------------------------------------

bool Meters(const QString& path) {
  Sheet sheet(720);
  sheet.Heading(QStringLiteral("CPeakMeterCtrl, page style: 15 LEDs, range 60"));
  for (const int level : {0, 12, 35, 44, 50, 56, 60}) {
    auto* m = new CPeakMeterCtrl;
    m->UseLevelStyle();
    // The forty falloff steps run before the value is set, so each meter is stepped before its
    // level is set. The defaults sheet below steps again after SetValues to show falling.
    m->StopFalloff();
    for (int i = 0; i < 40; ++i) m->FalloffStep();
    m->SetValue(0, level);
    sheet.Add(m, QStringLiteral("level %1").arg(level), QSize(150, 12));
  }
  sheet.Heading(QStringLiteral("defaults: 8 bands x 8 LEDs, vertical, held peaks"));
  // One value per band of the default eight bands, stepping down from 60 to 4.
  const int values[] = {60, 52, 45, 38, 30, 22, 12, 4};
  // Two meters: one with the levels as set, and one stepped six more times, captioned as falling
  // with its peaks held.
  for (const int falls : {0, 6}) {
    auto* m = new CPeakMeterCtrl;
    m->ResetMeter();
    for (int i = 0; i < 40; ++i) m->FalloffStep();
    m->SetValues(values);
    for (int i = 0; i < falls; ++i) m->FalloffStep();
    sheet.Add(m, falls == 0 ? QStringLiteral("levels") : QStringLiteral("falling, peaks held"),
              QSize(96, 120));
  }
  return sheet.Save(path);
}

// --- lists -----------------------------------------------------------------

bool Lists(const QString& path, Lang lang) {
  Sheet sheet(720);
  sheet.Heading(Pick(lang, "CReportCtrl 效果参数", "CReportCtrl effect parameters"));
  auto* report = new CReportCtrl;
  // Left unsortable, so the six rows stay in insertion order. The second report below sorts.
  report->SetSortable(false);
  report->InsertColumn(0, Pick(lang, "参数", "Parameter"), 150);
  report->InsertColumn(1, Pick(lang, "数值", "Value"), 90, Qt::AlignCenter);
  const char* zh[] = {"混响时间", "预延时", "混响音量", "高频阻尼", "低频切除", "直达声"};
  const char* en[] = {"Reverb time", "Pre-delay", "Reverb level", "HF damping", "Low cut",
                      "Direct"};
  const char* values[] = {"1500ms", "20ms", "60", "45", "120Hz", "100"};
  for (int r = 0; r < 6; ++r) {
    report->InsertItem(r, Pick(lang, zh[r], en[r]));
    report->SetItemText(r, 1, QString::fromLatin1(values[r]));
  }
  // Row index 4 is the caption's "row 5". SelectRow(2) below is its "row 3".
  report->SetItemColours(4, -1, QColor(200, 40, 40), QColor(255, 240, 230));
  report->SelectRow(2);
  sheet.Add(report, QStringLiteral("row 3 selected, row 5 coloured"), QSize(260, 190));

  auto* sortable = new CReportCtrl;
  sortable->InsertColumn(0, Pick(lang, "名称", "Name"), 120);
  sortable->InsertColumn(1, Pick(lang, "序号", "No."), 60, Qt::AlignRight | Qt::AlignVCenter);
  for (int r = 0; r < 4; ++r) {
    sortable->InsertItem(r, Pick(lang, zh[r], en[r]));
    sortable->SetItemText(r, 1, QString::number(r + 1));
  }
  // Sorts by the name column, so the four rows are reordered by their localised names, not by
  // their numbers.
  sortable->sortItems(0);
  sheet.Add(sortable, QStringLiteral("sortable, sorted by name"), QSize(200, 140));

  sheet.Heading(Pick(lang, "均衡段表格", "band grid"));
  auto* grid = new CGridListCtrl;
  grid->SetDefaultColours(QColor(0, 200, 255), QColor(20, 20, 20));
  // Type names per language, in a shared order: index 0 is off, 1 peak, and 2 low-pass.
  const QStringList types = lang == kEn
                                ? QStringList{"OFF", "PEQ", "LP", "HP", "LS", "HS"}
                                : QStringList{"关闭", "参量", "低通", "高通", "低架", "高架"};
  // The untitled first column holds the row numbers given to InsertRow.
  grid->InsertColumn(0, QString(), 30);
  grid->InsertColumn(1, Pick(lang, "类型", "Type"), 60, Qt::AlignCenter, GridEditor::kChoice, types);
  grid->InsertColumn(2, Pick(lang, "增益", "Gain"), 60, Qt::AlignCenter, GridEditor::kText);
  grid->InsertColumn(3, Pick(lang, "频率", "Freq"), 60, Qt::AlignCenter, GridEditor::kText);
  grid->InsertColumn(4, Pick(lang, "Q值", "Q"), 50, Qt::AlignCenter, GridEditor::kText);
  const int freqs[] = {31, 62, 125, 250, 500, 1000, 2000, 4000, 8000, 16000};
  const double gains[] = {0, 3.5, 0, -6, 0, 0, 2, 0, 0, -1.5};
  for (int r = 0; r < 10; ++r) {
    grid->InsertRow(r, QString::number(r + 1));
    // Every band is a peak band except the last, which is low-pass (types[2]) with Q 0.70.
    grid->SetItemText(r, 1, types[r == 9 ? 2 : 1]);
    // %+.1f always shows the sign and one decimal. For example, 3.5 gives "+3.5dB", -6 gives
    // "-6.0dB" and 0 gives "+0.0dB".
    grid->SetItemText(r, 2, QString::asprintf("%+.1fdB", gains[r]));
    grid->SetItemText(r, 3, QStringLiteral("%1Hz").arg(freqs[r]));
    grid->SetItemText(r, 4, r == 9 ? QStringLiteral("0.70") : QStringLiteral("1.41"));
  }
  grid->SetCellMargin(2);
  sheet.Add(grid, QStringLiteral("ten bands"), QSize(264, 226));
  return sheet.Save(path);
}

// --- tab window ------------------------------------------------------------

bool Tabs(const QString& path, Lang lang) {
  Sheet sheet(560);
  sheet.Heading(Pick(lang, "CTabWnd 与标签按钮", "CTabWnd with its tab row"));
  // The tab row and the tab window share one parent widget, so Sheet lays them out as a single
  // cell under one caption.
  auto* holder = new QWidget;
  const char* zh[] = {"插座列表", "情景编辑", "遥控学习"};
  const char* en[] = {"Plug list", "Scene list", "Learn"};
  auto* tabs = new CTabWnd(holder);
  // The window starts 34 px down, below the 28 px buttons at y 0. 34 + 150 gives the 184 px height
  // passed to Add.
  tabs->setGeometry(0, 34, 420, 150);
  for (int i = 0; i < 3; ++i) {
    auto* b = new CGdipButton(holder);
    b->LoadStdImage(art::kPageButton);
    b->LoadAltImage(art::kPageButtonSelected);
    b->SetAltImage(i == 1);
    b->SetTextColor(Qt::white);
    b->setText(Pick(lang, zh[i], en[i]));
    // Buttons are spaced 90 px apart, leaving 6 px between 84 px buttons.
    b->setGeometry(i * 90, 0, 84, 28);
    auto* page = new QLabel(Pick(lang, zh[i], en[i]));
    page->setAlignment(Qt::AlignCenter);
    page->setAutoFillBackground(true);
    QPalette pal = page->palette();
    pal.setColor(QPalette::Window, QColor(255, 255, 255));
    page->setPalette(pal);
    page->setFrameStyle(QFrame::Box);
    // Each page is a white, boxed label carrying the same text as its button, so the selected page
    // can be matched to its button.
    tabs->AddPage(page);
  }
  // Arrange runs after all pages are added. Select(1) shows the second page, which is the button
  // drawn with the alternate image.
  tabs->Arrange();
  tabs->Select(1);
  sheet.Add(holder, QStringLiteral("page 2 of 3 selected"), QSize(420, 184));
  return sheet.Save(path);
}

// --- EQ panels -------------------------------------------------------------

void MouseMove(QWidget* w, QPoint at) {
  // A move with no button held is a hover, not a drag, so the panel only marks the band under the
  // point.
  QMouseEvent e(QEvent::MouseMove, at, w->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                Qt::NoModifier);
  QCoreApplication::sendEvent(w, &e);
}

// HandlePos is offset by kLeft and kTop into widget coordinates and truncated to whole pixels. The
// result is a point that MouseMove can send to the panel.
QPoint HandlePoint(const CEqPanel& panel, int band) {
  const QPointF h = panel.HandlePos(band);
  return QPoint(static_cast<int>(h.x()) + CEqPanel::kLeft, static_cast<int>(h.y()) + CEqPanel::kTop);
}

// One panel per kind of page, a few bands moved, one band selected or
// hovered, so every drawing rule shows somewhere.
bool EqPanels(const QString& path, Lang lang) {
  Sheet sheet(800);
  const QSize size(760, 300);
  struct Band {
    int index;
    int type;
    float frequency;
    float gain;
    float q;
  };
  struct Look {
    const char* caption;
    int kind;
    std::vector<Band> bands;
    int selected;
    int hover;
    int bypassed;
    // Band indices here are zero-based: "band 7 selected" is selected 6, and hover 2 is "band 3
    // hovered".
    int crossover;  // slope index for band 10 of a channel, -1 none
  };
  const std::vector<Look> looks = {
      {"mic A: 15 bands, band 7 selected (PEQ)", 0,
       {{2, 1, 63, 4.5f, 1.41f}, {4, 1, 160, -6, 2.5f}, {6, 1, 400, 8, 1.2f},
        {9, 1, 1600, -3, 0.8f}, {11, 4, 4000, 0, 0.7f}, {13, 5, 10000, -7.5f, 0.7f}},
       6, -1, 0, -1},
      {"CH1: band 10 a Butterworth 24 dB low-pass, selected", 7,
       {{0, 3, 45, 0, 0.7f}, {3, 1, 250, 5, 1.41f}, {5, 1, 1000, -4, 3}, {9, 2, 3200, 0, 0.7f}},
       9, -1, 0, 9},
      {"echo A: 7 bands, band 3 hovered", 2,
       {{0, 1, 50, -9, 1}, {2, 1, 200, 6, 1.41f}, {4, 1, 800, 3, 4}, {6, 5, 3200, -6, 0.7f}},
       -1, 2, 0, -1},
      {"music: a band below 0 dB selected, bypassed", 6,
       {{1, 4, 62, 6, 0.7f}, {4, 1, 500, -12, 2}, {7, 1, 4000, 2.5f, 1.41f}, {9, 2, 16000, 0, 0.7f}},
       4, -1, 1, -1},
      {"record: 5 bands, a high shelf selected (yellow gain)", 15,
       {{0, 3, 80, 0, 0.7f}, {2, 1, 200, -2, 1.41f}, {4, 5, 800, 8.5f, 0.7f}},
       4, -1, 0, -1},
  };
  for (const Look& look : looks) {
    auto* panel = new CEqPanel;
    panel->resize(size);
    panel->SetLanguage(lang);
    panel->SetEqKind(look.kind);
    for (const Band& b : look.bands) {
      panel->SetBandType(b.index, b.type);
      panel->SetBandFrequency(b.index, b.frequency);
      // SetBandGain and SetBandQ take the value first and the band index second, unlike
      // SetBandType and SetBandFrequency.
      panel->SetBandGain(b.gain, b.index);
      panel->SetBandQ(b.q, b.index);
    }
    if (look.crossover >= 0) {
      // A crossover forces band index 9 to type 2 before its slope is set, whatever the band list
      // gave it.
      panel->SetBandType(9, 2);
      panel->SetCrossoverSlope(9, look.crossover);
    }
    panel->SetSelectedBand(look.selected);
    // bypassed is an int: 0 draws normally and 1 draws the bypassed panel.
    panel->SetBypassed(look.bypassed);
    sheet.Add(panel, QString::fromLatin1(look.caption), size);
    // The hover move is sent after the panel is sized and placed. HandlePoint reads the handle of
    // the band as set above.
    if (look.hover >= 0) MouseMove(panel, HandlePoint(*panel, look.hover));
  }
  return sheet.Save(path);
}

bool SmallEqPanels(const QString& path) {
  Sheet sheet(640);
  sheet.Heading(QStringLiteral("CSmallEqPanel, 180 x 90"));
  struct Look {
    const char* caption;
    // Everything is stored as float. The index and type are cast back to int when applied, so they
    // must be whole numbers.
    std::vector<std::array<float, 4>> bands;  // index, type, gain, q
    QColor colour;
    int bypassed;
    bool hover;
  };
  // "flat" has no bands at all, so its curve is the panel's untouched state.
  const std::vector<Look> looks = {
      {"flat", {}, QColor(0x00, 0xC8, 0xFF), 0, false},
      {"+6 dB at 1 kHz", {{5, 1, 6, 1.414f}}, QColor(0x00, 0xC8, 0xFF), 0, false},
      {"several bands", {{0, 1, -9, 1}, {2, 1, 5, 2}, {4, 1, -4, 3}, {6, 5, 6, 0.7f}},
       QColor(255, 180, 20), 0, false},
      {"low-pass, hovered", {{6, 2, 0, 0.7f}, {1, 1, 4, 1.414f}}, QColor(120, 255, 120), 0, true},
      {"bypassed", {{3, 1, 8, 1.414f}, {5, 1, -6, 2}}, QColor(0x00, 0xC8, 0xFF), 1, false},
  };
  for (const Look& look : looks) {
    auto* panel = new CSmallEqPanel;
    panel->resize(180, 90);
    for (const auto& b : look.bands) {
      const int i = static_cast<int>(b[0]);
      // Unlike CEqPanel, this panel takes the band index first for both Q and gain.
      panel->SetBandType(i, static_cast<int>(b[1]));
      panel->SetBandQ(i, b[3]);
      panel->SetBandGain(i, b[2]);
    }
    panel->SetCurveColour(look.colour);
    panel->SetBypassed(look.bypassed);
    sheet.Add(panel, QString::fromLatin1(look.caption), QSize(180, 90));
    // Hover uses the synthetic enter event, not a mouse move to a handle.
    if (look.hover) Hover(panel);
  }
  return sheet.Save(path);
}

// --- artwork ---------------------------------------------------------------

bool Artwork(const QString& path, Lang lang) {
  Sheet sheet(760);
  sheet.Heading(QStringLiteral("artwork by resource id"));
  // Each id is shown at its own artwork size, with the id and size in the caption. These are the
  // ids cited in the other sheets' headings.
  const int ids[] = {324, 320, 369, 325, 448, 449, 447, 450, 414, 395, 413, 397, 342, 345};
  for (const int id : ids) {
    auto* l = new QLabel;
    // The pixmap is loaded at the application's device pixel ratio, while the label keeps the
    // logical ArtworkSize. An @2x run therefore draws the artwork sharp at the same layout size.
    l->setPixmap(art::LoadArtwork(id, qApp->devicePixelRatio()));
    const QSize s = art::ArtworkSize(id);
    sheet.Add(l, QStringLiteral("%1  %2x%3").arg(id).arg(s.width()).arg(s.height()), s);
  }
  sheet.Heading(Pick(lang, "页面标题", "page titles"));
  std::vector<int> titles;
  // Eight output titles, two ids apart from the language's base id. For example, c = 3 gives base
  // + 6.
  for (int c = 0; c < 8; ++c) titles.push_back((lang == kEn ? art::kOutputTitleEn : art::kOutputTitleZh) + 2 * c);
  titles.push_back(lang == kEn ? art::kRecordTitleEn : art::kRecordTitleZh);
  // One record title and four effect titles follow, from per-language tables.
  for (int t = 0; t < 4; ++t) titles.push_back(lang == kEn ? art::kEffectTitleEn[t] : art::kEffectTitleZh[t]);
  for (const int id : titles) {
    auto* l = new QLabel;
    l->setPixmap(art::LoadArtwork(id, qApp->devicePixelRatio()));
    sheet.Add(l, QString::number(id), art::ArtworkSize(id));
  }
  return sheet.Save(path);
}

// --- device remote learning -------------------------------------------------

bool Grab(QWidget& w, const QString& path) {
  // Showing the widget and handling pending events lets layout and show-time work finish before
  // grab() renders it.
  w.show();
  QApplication::processEvents();
  return w.grab().save(path);
}

// What the page and dialog snapshots below are built on: a session without
// a processor, the language loaded, prompts, page state and the page context
// over them, and the file names for the language.
struct PageRig {
  PageRig(const QString& dir, const QString& suffix, Lang lang)
      : dir(dir), suffix(suffix), lang(lang) {
    // The language is set before LoadFile.
    language.SetLanguage(lang);
    language.LoadFile();
  }
  bool English() const { return lang == kEn; }
  // DIR/NAME_zh.png or DIR/NAME_en.png, with the scale's suffix.
  QString File(const char* name) const {
    return dir + "/" + name + (English() ? QStringLiteral("_en") : QStringLiteral("_zh")) + suffix +
           ".png";
  }

  const QString dir;
  const QString suffix;
  const Lang lang;
  core::Session session;
  UiLanguage language;
  Prompts prompts;
  PageState state;
  // context is declared last, so the session, language, prompts and state it refers to are built
  // before it. Moving it above them would hand it unconstructed members.
  PageContext context{session, language, prompts, state, {}, {}, {}};
};

// The remote dialog (373) with some keys learnt and one lit, and the
// learning dialog (372) waiting and with a code, to `dir` with `suffix`.
bool RemoteDialogs(const QString& dir, const QString& suffix, Lang lang) {
  PageRig rig(dir, suffix, lang);
  // The table is zero-initialised, so only the keys set below carry a code.
  core::link::RemoteKeyTable keys{};
  // Eleven keys get a code of 0x40 plus their index. For example, key 7 gets 0x47, and key 3 stays
  // zero as an unlearnt key.
  for (int k : {1, 2, 4, 5, 6, 7, 8, 12, 13, 19, 23}) keys[static_cast<std::size_t>(k)] = 0x40 + k;
  rig.session.Records().SetRemoteKeys(keys);

  CRemoteDlg remote(rig.context);
  remote.Refresh();
  remote.Retext();
  // setFocus alone does not paint the focus on a dialog that is not shown yet. The FocusIn is sent
  // by hand as well, so key 7 is drawn lit in the snapshot.
  remote.KeyButton(7)->setFocus();
  QFocusEvent focus(QEvent::FocusIn);
  QApplication::sendEvent(remote.KeyButton(7), &focus);
  if (!Grab(remote, rig.File("dialog_373"))) return false;

  // Two study dialogs, for keys 7 and 14, with callbacks that do nothing. Only the second is given
  // a code to show.
  CRemoteStudyDlg waiting(rig.language, 7, [] {});
  if (!Grab(waiting, rig.File("dialog_372_waiting"))) return false;
  CRemoteStudyDlg learnt(rig.language, 14, [] {});
  learnt.ShowCode(0x4A);
  const bool ok = Grab(learnt, rig.File("dialog_372_code"));
  // Both dialogs are rejected after the last grab. The grab result is kept in ok so that cleanup
  // runs before returning.
  learnt.reject();
  waiting.reject();
  return ok;
}

// The infra-red key page (516) of a plug with a few keys learnt and one
// renamed, one row selected, and the page of a damaged key file; the key
// files in a temporary folder.
bool RemoteLearnPage(const QString& dir, const QString& suffix, Lang lang) {
  PageRig rig(dir, suffix, lang);
  // Plugs 2 and 3 are present, but only plug 2 gets a record. Its key file has keys 0, 1 and 4
  // learnt and key 0 renamed.
  rig.session.PlugStore().SetPresent(2, true);
  rig.session.PlugStore().SetRecord(
      2, core::plugs::PlugRecord::Make(core::plugs::kSwitchPlug, u"IR TV"));
  rig.session.PlugStore().SetPresent(3, true);
  // The key files live in a temporary folder that is removed when keys goes out of scope, after
  // both grabs.
  QTemporaryDir keys;
  const std::filesystem::path folder =
      std::filesystem::path(keys.path().toStdString()) / "620" / "Plug";
  core::plugs::KeyFiles files(folder);
  files.CreateKeyFile(2);
  for (int k : {0, 1, 4}) files.SetKeyStatus(2, k, 1);
  files.RenameKey(2, 0, rig.English() ? "Power" : "电源");
  // create_directories also succeeds if the folder already exists. Plug 3's file is then written
  // as XML cut off inside an element, which is the damaged key file of the second snapshot.
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "3.xml") << "<Keys><Key Index=\"0\"";

  CRemoteLearnDlg page(rig.context, folder);
  // Refresh comes first so the plug rows exist before SelectNode. The same page object is grabbed
  // twice, switching from plug 2 to plug 3.
  page.Refresh();
  page.SelectNode(2);
  page.SelectKey(1);
  if (!Grab(page, rig.File("dialog_516"))) return false;
  page.SelectNode(3);
  return Grab(page, rig.File("dialog_516_damaged"));
}

// --- plug list and plug dialogs -------------------------------------------

// The plug list page (481) with a plug of each type, the edit dialog (480)
// in add mode and for a plug, the switch (485) and the dimmer (484)
// dialogs, to `dir` with `suffix`.
bool PlugDialogs(const QString& dir, const QString& suffix, Lang lang) {
  PageRig rig(dir, suffix, lang);
  struct Plug {
    int node;
    std::uint8_t type;
    const char16_t* zh;
    const char16_t* en;
  };
  // Five plugs across the types. Node 6 has type 0 and empty names.
  const Plug plugs[] = {{2, 1, u"客厅灯", u"Hall light"},  {3, 2, u"调压1", u"Knob 1"},
                        {5, 1, u"开关1", u"Fan"},          {6, 0, u"", u""},
                        {8, 2, u"卧室台灯调光", u"Bedside lamp"}};
  auto& store = rig.session.PlugStore();
  for (const Plug& p : plugs) {
    store.SetPresent(p.node, true);
    store.SetRecord(p.node, core::plugs::PlugRecord::Make(p.type, rig.English() ? p.en : p.zh));
  }
  // Node 3 gets the value 40, which the dimmer dialog for node 3 below shows.
  store.SetNodeValue(3, 40);
  PlugServices services;
  services.context = &rig.context;

  // The list is sized to its hint, shown and given a pass of events before a row is selected.
  // setCurrentRow(1) then selects the second row.
  CDlgZwaveList list(services);
  list.resize(list.sizeHint());
  list.show();
  QApplication::processEvents();
  list.List()->setCurrentRow(1);
  if (!Grab(list, rig.File("dialog_481"))) return false;
  // Node 0 opens the edit dialog in add mode, and node 8 opens it for that plug's record.
  CDlgZwaveEdit add(services, 0);
  if (!Grab(add, rig.File("dialog_480_add"))) return false;
  CDlgZwaveEdit modify(services, 8);
  if (!Grab(modify, rig.File("dialog_480_modify"))) return false;
  CDlgZwaveSwitch sw(services, 2);
  if (!Grab(sw, rig.File("dialog_485"))) return false;
  CDlgZwaveLight light(services, 3);
  return Grab(light, rig.File("dialog_484"));
}

// The scene editor page (482) over the simulator's plugs, with a scene of
// every kind of step and one row selected.
bool SceneEditor(const QString& dir, const QString& suffix, Lang lang) {
  PageRig rig(dir, suffix, lang);
  QTemporaryDir keyDir;
  core::plugs::KeyFiles keys(keyDir.path().toStdString());
  auto& store = rig.session.PlugStore();
  // Each of the simulator's default plugs except node 0 is made present. It gets a type by kind: 1
  // for a switch, 2 for a dimmer and 3 for a blaster.
  for (const sim::VirtualPlug& plug : sim::ZwaveOptions{}.plugs) {
    if (plug.node == 0) continue;
    store.SetPresent(plug.node, true);
    const bool english = rig.English();
    switch (plug.kind) {
      case sim::VirtualPlug::Kind::Switch:
        store.SetRecord(plug.node, core::plugs::PlugRecord::Make(
                                       1, english ? u"Lamp" : u"落地灯"));
        break;
      case sim::VirtualPlug::Kind::Dimmer:
        store.SetRecord(plug.node, core::plugs::PlugRecord::Make(
                                       2, english ? u"Ceiling" : u"吊灯"));
        break;
      case sim::VirtualPlug::Kind::Blaster:
        store.SetRecord(plug.node, core::plugs::PlugRecord::Make(
                                       3, english ? u"TV box" : u"电视盒"));
        // Blasters also get a key file with keys 1 and 2 renamed and marked learnt, so the scene's
        // key choices have names.
        keys.CreateKeyFile(plug.node);
        keys.RenameKey(plug.node, 1, english ? "Power" : "电源");
        keys.SetKeyStatus(plug.node, 1, 1);
        keys.RenameKey(plug.node, 2, english ? "Volume+" : "音量+");
        keys.SetKeyStatus(plug.node, 2, 1);
        break;
    }
  }
  // The scene is zero-initialised. Only its first six steps are set, as pairs, and the rest stay
  // zero.
  core::plugs::Scene scene{};
  scene[0] = {2, 99};
  scene[1] = {240, 2};
  scene[2] = {3, 60};
  scene[3] = {4, 129};
  scene[4] = {240, 10};
  scene[5] = {2, 0};
  store.SetScene(1, scene);
  CDialogZwaveRemoter page(rig.context, keys);
  page.SelectScene(1);
  // Selects the third step of scene 1.
  page.SelectRow(2);
  if (!Grab(page, rig.File("page_482"))) return false;
  // A dimmer picked: the slider instead of the switch box.
  auto* plug = qobject_cast<QComboBox*>(FindCtrl(&page, ids::scene::kPlug));
  // Selects the combo item whose data is 3, not the item at index 3.
  plug->setCurrentIndex(plug->findData(3));
  return Grab(page, rig.File("page_482_dimmer"));
}

}  // namespace

int main(int argc, char** argv) {
  double scale = 1.0;
  // A SCALE argument that does not parse as a number becomes 0. That is treated like 1: no scale
  // factor is set and no suffix is added.
  if (argc >= 3) scale = QString::fromLocal8Bit(argv[2]).toDouble();
  // QT_SCALE_FACTOR must be in the environment before QApplication is constructed to take effect.
  if (scale > 0 && scale != 1.0) qputenv("QT_SCALE_FACTOR", QByteArray::number(scale));
  // Renders without a display unless the caller has chosen a platform.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  // The usage check comes after QApplication is constructed.
  if (argc < 2) {
    QTextStream(stderr) << "usage: ui_snapshots OUTDIR [SCALE]\n";
    return 2;
  }
  const QString dir = QString::fromLocal8Bit(argv[1]);
  if (!QDir().mkpath(dir)) {
    QTextStream(stderr) << "cannot create " << dir << "\n";
    return 1;
  }
  // Only a scale of exactly 2 adds "@2x". For example, 1.5 renders scaled but writes the plain
  // names.
  const QString suffix = scale == 2.0 ? QStringLiteral("@2x") : QString();
  const auto file = [&](const QString& name) { return dir + "/" + name + suffix + ".png"; };

  struct Job {
    QString name;
    std::function<bool(const QString&)> render;
  };
  // Three sheets that do not depend on language, rendered once each. Five more per language
  // follow, giving thirteen files.
  std::vector<Job> jobs = {
      {"sliders", Sliders},
      {"meters", Meters},
      {"small_eq", SmallEqPanels},
  };
  for (const Lang lang : {kZh, kEn}) {
    const QString tag = lang == kEn ? QStringLiteral("_en") : QStringLiteral("_zh");
    jobs.push_back({"buttons" + tag, [lang](const QString& p) { return Buttons(p, lang); }});
    jobs.push_back({"lists" + tag, [lang](const QString& p) { return Lists(p, lang); }});
    jobs.push_back({"tabs" + tag, [lang](const QString& p) { return Tabs(p, lang); }});
    jobs.push_back({"artwork" + tag, [lang](const QString& p) { return Artwork(p, lang); }});
    jobs.push_back({"eq_panels" + tag, [lang](const QString& p) { return EqPanels(p, lang); }});
  }
  // Counts every failed job or group; any failure makes the exit code 1.
  int failed = 0;
  for (const Job& job : jobs) {
    const QString path = file(job.name);
    if (job.render(path)) {
      QTextStream(stdout) << path << "\n";
    } else {
      QTextStream(stderr) << "failed: " << path << "\n";
      ++failed;
    }
  }
  // The remote and plug dialogs for each language. A failure message does not name the language.
  for (const Lang lang : {kZh, kEn}) {
    if (RemoteDialogs(dir, suffix, lang)) {
      QTextStream(stdout) << "remote dialogs " << (lang == kEn ? "en" : "zh") << "\n";
    } else {
      QTextStream(stderr) << "failed: remote dialogs\n";
      ++failed;
    }
    if (PlugDialogs(dir, suffix, lang)) {
      QTextStream(stdout) << "plug dialogs " << (lang == kEn ? "en" : "zh") << "\n";
    } else {
      QTextStream(stderr) << "failed: plug dialogs\n";
      ++failed;
    }
  }
  for (const Lang lang : {kZh, kEn}) {
    if (RemoteLearnPage(dir, suffix, lang)) {
      QTextStream(stdout) << "infra-red key page " << (lang == kEn ? "en" : "zh") << "\n";
    } else {
      QTextStream(stderr) << "failed: infra-red key page\n";
      ++failed;
    }
    // The scene editor prints nothing on success, only on failure.
    if (!SceneEditor(dir, suffix, lang)) {
      QTextStream(stderr) << "failed: scene editor\n";
      ++failed;
    }
  }
  // The application's windows, connected to the simulator.
  const int shell = apptest::RenderAppSnapshots(dir, suffix);
  // A negative count means the application's windows could not be rendered. Otherwise it is the
  // number of windows written.
  if (shell < 0) {
    QTextStream(stderr) << "failed: the application's windows\n";
    ++failed;
  } else {
    QTextStream(stdout) << shell << " windows of the application in " << dir << "\n";
  }
  return failed == 0 ? 0 : 1;
}
