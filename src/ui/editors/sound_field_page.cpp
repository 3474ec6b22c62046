/*
 * Edits the sound field: a room whose width and length are whole metres, a set of points in metres
 * about the room centre (point 0 is the listener), a field level for each output channel, and the
 * channel the processor locates. Each change goes to Session().SoundField() inside an EditStep.
 * The page then reads the model's geometry back and shows it in the room drawing, the X/Y edits
 * and their up-downs. Room up-downs hold metres and point up-downs hold tenths of a metre. A point
 * drag from the panel is bracketed by BeginEdit on the press and EndEdit when the drag ends.
 */
#include "ui/editors/sound_field_page.h"

#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/params/control_ranges.h"
#include "core/params/named_params.h"
#include "core/params/sound_field_control.h"
#include "core/session.h"
#include "ui/controls/ctrl_id.h"
#include "ui/controls/x_bmp_slider.h"
#include "ui/editors/delay_page.h"
#include "ui/editors/page_bar.h"
#include "ui/editors/param_controls.h"
#include "ui/editors/sound_field_panel.h"
#include "ui/shell/command_ids.h"
#include "ui/shell/ui_language.h"

namespace cp = core::params;

namespace ui {

namespace {

using namespace ids::field;

// One row per output channel: a name, a position name, a level slider with its value, and a locate
// box.
constexpr int kChannels = 8;
constexpr int kLevelMin = cp::kFieldLevelRange.minimum;
constexpr int kLevelMax = cp::kFieldLevelRange.maximum;

// The template argument fixes the channel and the int argument is ignored, so each row's function
// pointer names exactly one channel's level.
template <int C>
cp::ParamName LevelOf(int) {
  return cp::OutputFieldLevel(C);
}

// The level sliders: parameter 24 of each output channel, 0..500 %.
constexpr SliderRow kLevelRows[kChannels] = {
    {kLevelFirst + 0, -1, kLevelValueFirst + 0, &LevelOf<0>, kLevelMin, kLevelMax, 1, "%.0f%%"},
    {kLevelFirst + 1, -1, kLevelValueFirst + 1, &LevelOf<1>, kLevelMin, kLevelMax, 1, "%.0f%%"},
    {kLevelFirst + 2, -1, kLevelValueFirst + 2, &LevelOf<2>, kLevelMin, kLevelMax, 1, "%.0f%%"},
    {kLevelFirst + 3, -1, kLevelValueFirst + 3, &LevelOf<3>, kLevelMin, kLevelMax, 1, "%.0f%%"},
    {kLevelFirst + 4, -1, kLevelValueFirst + 4, &LevelOf<4>, kLevelMin, kLevelMax, 1, "%.0f%%"},
    {kLevelFirst + 5, -1, kLevelValueFirst + 5, &LevelOf<5>, kLevelMin, kLevelMax, 1, "%.0f%%"},
    {kLevelFirst + 6, -1, kLevelValueFirst + 6, &LevelOf<6>, kLevelMin, kLevelMax, 1, "%.0f%%"},
    {kLevelFirst + 7, -1, kLevelValueFirst + 7, &LevelOf<7>, kLevelMin, kLevelMax, 1, "%.0f%%"},
};

// The points' labels beside their edits.
const char* const kPointZh[CSSVCDlg::kPointCount] = {
    "听众位置", "前置左", "中置", "前置右", "后环绕左", "超低", "后环绕右", "侧环绕左", "侧环绕右"};
// Indexed by point number in the same order as kPointZh; point 0 is the one Center moves to 0,0.
const char* const kPointEn[CSSVCDlg::kPointCount] = {
    "Audience source", "L", "CEN", "R", "SBL", "SUB", "SBR", "SL", "SR"};

// The names of the speaker position codes 0..7.
const char* const kCodeZh[8] = {"前置左", "前置右", "侧环绕左", "侧环绕右",
                                "超低",   "中置",   "后环绕左", "后环绕右"};
// Indexed by the output channel type code read in ShowPositionNames; a code outside 0..7 is shown
// as "-".
const char* const kCodeEn[8] = {"CH-L",   "CH-R",   "CH-SL",  "CH-SR",
                                "CH-SUB", "CH-CEN", "CH-SBL", "CH-SBR"};

// Always prints a sign and one decimal: 0 gives "+0.0m" and -2 gives "-2.0m".
QString Metres(float v) {
  return QString::asprintf("%+-.1fm", static_cast<double>(v));
}

// The number an edit starts with ("+1.5m" reads 1.5, "4m" 4); 0 when it
// starts with none.
double LeadingNumber(const QString& text) {
  // A comma is treated as a decimal point, so "1,5m" reads 1.5; strtod stops at the first
  // character that is not part of the number, so the "m" suffix is ignored.
  QByteArray bytes = text.trimmed().toLatin1();
  bytes.replace(',', '.');
  char* end = nullptr;
  const double v = std::strtod(bytes.constData(), &end);
  // Text with no leading number, such as "" or "abc", and an infinite or NaN result both read as
  // 0.
  if (end == bytes.constData() || !std::isfinite(v)) return 0.0;
  return v;
}

// An integer the way a room edit is read: the leading number, truncated.
int LeadingInt(const QString& text) {
  const double v = LeadingNumber(text);
  // Clamping before the cast keeps input like "1e20" within int range; the cast then truncates
  // toward zero, so "4.9m" reads 4 and "-4.9m" reads -4.
  return static_cast<int>(std::clamp(v, -1e6, 1e6));
}

// Tenths of a metre as an up-down holds a position, to the nearest tenth
// as the edits show it: truncating would turn 1.3 (held as 1.29999995) into
// 12, and the next step up would send 1.3 again.
int Tenths(float metres) {
  // The clamp keeps any float, however large, within what lround and int can hold.
  return static_cast<int>(std::lround(std::clamp(static_cast<double>(metres) * 10.0, -1e6, 1e6)));
}

}  // namespace

CSSVCDlg::CSSVCDlg(PageContext& context, QWidget* parent)
    : EditorPage(context, ids::kSoundFieldPage, parent) {
  setObjectName(QStringLiteral("CSSVCDlg"));
  panel_ = new CSSVolumePanel(this);
  SetCtrlId(panel_, kPanel);
  bar_ = new PageBar(context, this);
  // The callback returns sub 0 whatever it is given, so each level row writes one parameter.
  levels_ = new ParamControls(*this, [](Fanout) { return std::vector<int>{0}; });
  BuildLayout();

  // dragGesture_ makes sure BeginEdit runs only once for each press/drag-end pair, even if a
  // second press comes before DragEnded. The press position is applied immediately, so a press
  // with no movement still moves the point.
  connect(panel_, &CSSVolumePanel::PointPressed, this, [this](int point, float x, float y) {
    if (!dragGesture_) {
      dragGesture_ = true;
      BeginEdit();
    }
    PointMoved(point, x, y);
  });
  // Drag moves go straight to PointMoved; their EditSteps happen inside the edit opened on the
  // press.
  connect(panel_, &CSSVolumePanel::PointDragged, this, &CSSVCDlg::PointMoved);
  // Only a drag that opened an edit closes one, so a stray DragEnded does not call EndEdit
  // unmatched.
  connect(panel_, &CSSVolumePanel::DragEnded, this, [this](int) {
    if (!dragGesture_) return;
    dragGesture_ = false;
    EndEdit();
  });

  Retext();
}

CSSVCDlg::~CSSVCDlg() = default;

// ---- Layout

QWidget* CSSVCDlg::BuildRoomBox() {
  auto* box = new QFrame(this);
  box->setFrameShape(QFrame::StyledPanel);
  auto* grid = new QGridLayout(box);
  grid->setContentsMargins(6, 4, 6, 4);
  grid->setHorizontalSpacing(6);
  grid->setVerticalSpacing(4);
  // Room edits are wide enough for "10m" in the current font plus a fixed margin.
  const int editWidth = fontMetrics().horizontalAdvance(QStringLiteral("10m")) + 18;
  // Builds the label, edit and up-down for one room dimension. The widget pointers are passed by
  // reference so the members get set. lengthEdit tells each handler which edit to step.
  const auto sizeRow = [&](int row, int editId, int upDownId, QLabel*& label, CDelayEdit*& edit,
                           CDelayUpDown*& upDown, bool lengthEdit) {
    label = new QLabel(box);
    edit = new CDelayEdit(box);
    SetCtrlId(edit, editId);
    edit->setFixedWidth(editWidth);
    upDown = new CDelayUpDown(box);
    SetCtrlId(upDown, upDownId);
    // The up-down uses the same limits that ApplyRoomSize clamps to.
    upDown->SetRange(cp::kMinRoomSize, cp::kMaxRoomSize);
    // A click steps the typed size and applies both, as Modify does.
    connect(upDown->Up(), &QToolButton::clicked, this,
            [this, lengthEdit] { RoomStepped(lengthEdit, 1); });
    connect(upDown->Down(), &QToolButton::clicked, this,
            [this, lengthEdit] { RoomStepped(lengthEdit, -1); });
    // Enter in either room edit applies both width and length, the same as Modify.
    connect(edit, &QLineEdit::returnPressed, this, &CSSVCDlg::ApplyRoomSize);
    // Each wheel step counts as one metre; RoomStepped clamps the result to the room limits.
    connect(edit, &CDelayEdit::WheelStep, this,
            [this, lengthEdit](int steps) { RoomStepped(lengthEdit, steps); });
    auto* pair = new QHBoxLayout;
    pair->setSpacing(1);
    pair->addWidget(edit);
    pair->addWidget(upDown);
    grid->addWidget(label, row, 0);
    grid->addLayout(pair, row, 1);
  };
  sizeRow(0, kWidthEdit, kWidthUpDown, widthLabel_, widthEdit_, widthUpDown_, false);
  sizeRow(1, kLengthEdit, kLengthUpDown, lengthLabel_, lengthEdit_, lengthUpDown_, true);

  modify_ = new QPushButton(box);
  SetCtrlId(modify_, kModify);
  connect(modify_, &QPushButton::clicked, this, &CSSVCDlg::ApplyRoomSize);
  center_ = new QPushButton(box);
  SetCtrlId(center_, kCenter);
  connect(center_, &QPushButton::clicked, this, &CSSVCDlg::Center);
  reset_ = new QPushButton(box);
  SetCtrlId(reset_, kReset);
  connect(reset_, &QPushButton::clicked, this, &CSSVCDlg::ResetField);
  grid->addWidget(modify_, 0, 2);
  grid->addWidget(center_, 1, 2);
  grid->addWidget(reset_, 0, 3);
  unitCaption_ = new QLabel(box);
  SetCtrlId(unitCaption_, kUnitCaption);
  grid->addWidget(unitCaption_, 1, 3);
  // The stretch in column 4 keeps the buttons and caption packed against the edits.
  grid->setColumnStretch(4, 1);
  return box;
}

QWidget* CSSVCDlg::BuildPointsBox() {
  auto* box = new QFrame(this);
  box->setFrameShape(QFrame::StyledPanel);
  auto* grid = new QGridLayout(box);
  grid->setContentsMargins(6, 4, 6, 4);
  grid->setHorizontalSpacing(6);
  grid->setVerticalSpacing(2);
  xHeading_ = new QLabel(QStringLiteral("X"), box);
  yHeading_ = new QLabel(QStringLiteral("Y"), box);
  xHeading_->setAlignment(Qt::AlignCenter);
  yHeading_->setAlignment(Qt::AlignCenter);
  grid->addWidget(xHeading_, 0, 1);
  grid->addWidget(yHeading_, 0, 2);
  // Point edits are wide enough for "+10.0m" in the current font.
  const int editWidth = fontMetrics().horizontalAdvance(QStringLiteral("+10.0m")) + 16;
  // Row 0 holds the X/Y headings, so point p goes in grid row p + 1.
  for (int p = 0; p < kPointCount; ++p) {
    PointRow& r = points_[static_cast<std::size_t>(p)];
    r.name = new QLabel(box);
    grid->addWidget(r.name, p + 1, 0);
    // Two passes: the X edit goes in column 1 and the Y edit in column 2, each with its own
    // up-down.
    for (bool yAxis : {false, true}) {
      auto* edit = new CDelayEdit(box);
      SetCtrlId(edit,
                yAxis ? kYEdit[static_cast<std::size_t>(p)] : kXEdit[static_cast<std::size_t>(p)]);
      edit->setFixedWidth(editWidth);
      auto* upDown = new CDelayUpDown(box);
      SetCtrlId(upDown, yAxis ? YUpDown(p) : XUpDown(p));
      connect(edit, &QLineEdit::returnPressed, this, [this, p] { ApplyPointEdits(p); });
      connect(edit, &CDelayEdit::FocusLeft, this, [this, p] { PointEditLeft(p); });
      // The wheel moves the up-down rather than the text. If SetPos leaves the position where it
      // was, nothing is sent; otherwise the new position in tenths is applied as a step.
      connect(edit, &CDelayEdit::WheelStep, this, [this, p, yAxis, upDown](int steps) {
        const int before = upDown->Pos();
        upDown->SetPos(before + steps);
        if (upDown->Pos() != before) PointStepped(p, yAxis, upDown->Pos());
      });
      // Stepped carries the new position in tenths of a metre.
      connect(upDown, &CDelayUpDown::Stepped, this,
              [this, p, yAxis](int tenths) { PointStepped(p, yAxis, tenths); });
      auto* pair = new QHBoxLayout;
      pair->setSpacing(1);
      pair->addWidget(edit);
      pair->addWidget(upDown);
      grid->addLayout(pair, p + 1, yAxis ? 2 : 1);
      (yAxis ? r.y : r.x) = edit;
      (yAxis ? r.yUpDown : r.xUpDown) = upDown;
    }
  }
  return box;
}

QWidget* CSSVCDlg::BuildLevelsBox() {
  auto* box = new QFrame(this);
  box->setFrameShape(QFrame::StyledPanel);
  auto* grid = new QGridLayout(box);
  grid->setContentsMargins(6, 4, 6, 4);
  grid->setHorizontalSpacing(6);
  grid->setVerticalSpacing(6);
  levels_->AddSliders(kLevelRows, box);
  // Value labels are sized for "500%", the widest text the 0..500 % range produces.
  const int valueWidth = fontMetrics().horizontalAdvance(QStringLiteral("500%")) + 4;
  for (int c = 0; c < kChannels; ++c) {
    ChannelRow& r = channels_[static_cast<std::size_t>(c)];
    r.name = new QLabel(box);
    r.position = new QLabel(box);
    SetCtrlId(r.position, kPositionNameFirst + c);
    r.position->setAttribute(Qt::WA_TranslucentBackground);
    r.locate = new QCheckBox(box);
    SetCtrlId(r.locate, kLocate[static_cast<std::size_t>(c)]);
    // clicked fires only on user action, not on setChecked, so ShowLocate ticking boxes never
    // calls LocateClicked back.
    connect(r.locate, &QCheckBox::clicked, this,
            [this, c](bool ticked) { LocateClicked(c, ticked); });
    // The value label was created by AddSliders and is fetched by its id.
    QLabel* value = levels_->Label(kLevelValueFirst + c);
    value->setMinimumWidth(valueWidth);
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(r.name, c, 0);
    grid->addWidget(r.position, c, 1);
    grid->addWidget(levels_->Slider(kLevelFirst + c), c, 2);
    grid->addWidget(value, c, 3);
    grid->addWidget(r.locate, c, 4);
  }
  // The stretch row below the last channel keeps the channel rows packed at the top.
  grid->setRowStretch(kChannels, 1);
  return box;
}

void CSSVCDlg::BuildLayout() {
  auto* head = new QHBoxLayout;
  head->addWidget(bar_);
  head->addStretch();

  auto* left = new QVBoxLayout;
  left->setSpacing(4);
  left->addWidget(BuildRoomBox());
  left->addWidget(BuildPointsBox());
  left->addStretch();
  auto* middle = new QVBoxLayout;
  middle->addWidget(BuildLevelsBox());
  middle->addStretch();

  // The room drawing takes the rest of the page, to its right and bottom.
  auto* body = new QHBoxLayout;
  body->setSpacing(6);
  body->addLayout(left);
  body->addLayout(middle);
  body->addWidget(panel_, 1);
  auto* page = new QVBoxLayout(this);
  page->setContentsMargins(8, 4, 8, 4);
  page->setSpacing(4);
  page->addLayout(head);
  page->addLayout(body, 1);
}

// ---- Texts

void CSSVCDlg::RetextOwn() {
  const UiLanguage& lang = Language();
  panel_->SetEnglish(lang.English());
  // The room edits' labels are the edits' own texts in the language file.
  const LanguageFile& file = lang.File();
  // If the language file has no text for the edit's id, the built-in Chinese or English text is
  // used instead.
  const auto fileText = [&](int id, const char* zh, const char* en) {
    const QString t = file.Control(ids::kSoundFieldPage, id);
    return t.isEmpty() ? lang.Pick(zh, en) : t;
  };
  widthLabel_->setText(fileText(kWidthEdit, "宽(m)", "Width(m)"));
  lengthLabel_->setText(fileText(kLengthEdit, "长(m)", "Length(m)"));
  for (int p = 0; p < kPointCount; ++p) {
    points_[static_cast<std::size_t>(p)].name->setText(lang.Pick(kPointZh[p], kPointEn[p]));
  }
  for (int c = 0; c < kChannels; ++c) {
    // Channel names are 1-based: row 0 shows "CH 1".
    channels_[static_cast<std::size_t>(c)].name->setText(
        lang.Pick(QStringLiteral("通道%1"), QStringLiteral("CH %1")).arg(c + 1));
  }
  // Runs last because the accessible names are built from the label texts set above.
  NameControls();
}

void CSSVCDlg::NameControls() {
  const UiLanguage& lang = Language();
  panel_->setAccessibleName(lang.Pick("声场图", "Sound field"));
  widthEdit_->setAccessibleName(widthLabel_->text());
  lengthEdit_->setAccessibleName(lengthLabel_->text());
  widthUpDown_->setAccessibleName(widthLabel_->text() + lang.Pick(" 微调", " step"));
  lengthUpDown_->setAccessibleName(lengthLabel_->text() + lang.Pick(" 微调", " step"));
  // Room up-downs step in whole metres, and their button names say so.
  widthUpDown_->SetNames(widthLabel_->text() + lang.Pick(" 加1m", " +1 m"),
                         widthLabel_->text() + lang.Pick(" 减1m", " -1 m"));
  lengthUpDown_->SetNames(lengthLabel_->text() + lang.Pick(" 加1m", " +1 m"),
                          lengthLabel_->text() + lang.Pick(" 减1m", " -1 m"));
  for (int p = 0; p < kPointCount; ++p) {
    const PointRow& r = points_[static_cast<std::size_t>(p)];
    const QString name = r.name->text() + QLatin1Char(' ');
    // The axis string both picks the edit and up-down and ends their accessible names, for example
    // "L X step".
    for (const char* axis : {"X", "Y"}) {
      const bool y = axis[0] == 'Y';
      const QString a = name + QLatin1String(axis);
      (y ? r.y : r.x)->setAccessibleName(a);
      CDelayUpDown* upDown = y ? r.yUpDown : r.xUpDown;
      upDown->setAccessibleName(a + lang.Pick(" 微调", " step"));
      upDown->SetNames(a + lang.Pick(" 加0.1m", " +0.1 m"), a + lang.Pick(" 减0.1m", " -0.1 m"));
    }
  }
  for (int c = 0; c < kChannels; ++c) {
    const ChannelRow& r = channels_[static_cast<std::size_t>(c)];
    const QString ch = r.name->text() + QLatin1Char(' ');
    levels_->Slider(kLevelFirst + c)
        ->setAccessibleName(ch + lang.Pick("声场音量", "sound-field level"));
    r.locate->setAccessibleName(ch + r.locate->text().trimmed());
  }
}

// Reads each output channel's type code from the mirrors: code 5 shows "(CH-CEN)" in English, and
// a code outside 0..7 shows "(-)".
void CSSVCDlg::ShowPositionNames() {
  const UiLanguage& lang = Language();
  const cp::ParamModel& params = Session().Params();
  for (int c = 0; c < kChannels; ++c) {
    const int code = params.Mirror(cp::OutputChannelType(c)).AsInt();
    const QString name =
        code >= 0 && code < 8 ? lang.Pick(kCodeZh[code], kCodeEn[code]) : QStringLiteral("-");
    channels_[static_cast<std::size_t>(c)].position->setText(QStringLiteral("(%1)").arg(name));
  }
}

// ---- Showing what the session holds

void CSSVCDlg::Reload() {
  // The located channel is asked for only when the session is open; otherwise located_ and the
  // tick boxes keep what they had.
  bar_->SetSelected(PageBar::kLocation);
  // The processor's located speaker, when there is a processor to ask.
  if (Session().IsOpen()) {
    located_ = Session().SoundField().LocatedChannel();
    ShowLocate(located_);
  }
  levels_->Reload();
  ShowPositionNames();
  ShowGeometry();
}

// channel is 1-based and 0 ticks no box: 3 ticks row 2 and unticks the rest.
void CSSVCDlg::ShowLocate(int channel) {
  for (int c = 0; c < kChannels; ++c) {
    channels_[static_cast<std::size_t>(c)].locate->setChecked(c + 1 == channel);
  }
}

// Shows the room in whole metres, for example "8m", and sets the point up-downs' ranges for this
// room before each point's position is shown.
void CSSVCDlg::ShowGeometry() {
  const cp::SoundFieldGeometry g = Session().Params().Geometry();
  panel_->SetRoomSize(g.width, g.length);
  widthEdit_->setText(QStringLiteral("%1m").arg(g.width));
  lengthEdit_->setText(QStringLiteral("%1m").arg(g.length));
  widthUpDown_->SetPos(g.width);
  lengthUpDown_->SetPos(g.length);
  SetPointRanges(g.width, g.length);
  for (int p = 0; p < kPointCount; ++p) {
    const cp::FieldPoint& at = g.points[static_cast<std::size_t>(p)];
    panel_->SetPoint(p, at.x, at.y);
    ShowPoint(p, at.x, at.y);
  }
}

void CSSVCDlg::SetPointRanges(int width, int length) {
  // Half the room in tenths of a metre: a width of 7 gives 70 / 2 = 35, so X steps over -3.5..+3.5
  // m.
  const int xLimit = width * 10 / 2;
  const int yLimit = length * 10 / 2;
  for (PointRow& r : points_) {
    r.xUpDown->SetRange(-xLimit, xLimit);
    r.yUpDown->SetRange(-yLimit, yLimit);
  }
}

// The edit text and the up-down position come from the same float; Tenths rounds it, so 1.3 shows
// "+1.3m" and position 13.
void CSSVCDlg::ShowPoint(int point, float x, float y) {
  PointRow& r = points_[static_cast<std::size_t>(point)];
  r.x->setText(Metres(x));
  r.y->setText(Metres(y));
  r.xUpDown->SetPos(Tenths(x));
  r.yUpDown->SetPos(Tenths(y));
}

// True for the eight level sliders, the two room edits and every point edit; false for the
// up-downs and every other control.
bool CSSVCDlg::TakesWheel(int ctrlId) const {
  if (ctrlId >= kLevelFirst && ctrlId < kLevelFirst + kChannels) return true;
  if (ctrlId == kWidthEdit || ctrlId == kLengthEdit) return true;
  return std::ranges::find(kXEdit, ctrlId) != kXEdit.end() ||
         std::ranges::find(kYEdit, ctrlId) != kYEdit.end();
}

// ---- Points

void CSSVCDlg::PointMoved(int point, float x, float y) {
  // A point number outside 0..kPointCount-1 is ignored.
  if (point < 0 || point >= kPointCount) return;
  {
    // A drag is one step from press to release; anything else is one here.
    EditStep step(*this);
    Session().SoundField().MovePoint(point, x, y);
  }
  // What the model holds (the point kept inside the room).
  const cp::FieldPoint at = Session().Params().Geometry().points[static_cast<std::size_t>(point)];
  panel_->SetPoint(point, at.x, at.y);
  ShowPoint(point, at.x, at.y);
}

// Reads both of the point's edits, so text typed earlier in the other edit is applied too. Each
// value is clamped to half the room: in a 6 m wide room, "5m" in X becomes 3.0 and shows "+3.0m",
// and text with no number reads 0.
void CSSVCDlg::ApplyPointEdits(int point) {
  if (point < 0 || point >= kPointCount) return;
  PointRow& r = points_[static_cast<std::size_t>(point)];
  const cp::SoundFieldGeometry g = Session().Params().Geometry();
  const double halfW = g.width / 2.0;
  const double halfL = g.length / 2.0;
  const auto x = static_cast<float>(std::clamp(LeadingNumber(r.x->text()), -halfW, halfW));
  const auto y = static_cast<float>(std::clamp(LeadingNumber(r.y->text()), -halfL, halfL));
  r.x->setText(Metres(x));
  r.y->setText(Metres(y));
  panel_->SetPoint(point, x, y);
  PointMoved(point, x, y);
}

// The up-down's tenths become the edit's text (13 shows "+1.3m"), focus moves to that edit, and
// then both edits are applied as if Enter had been pressed.
void CSSVCDlg::PointStepped(int point, bool yAxis, int tenths) {
  PointRow& r = points_[static_cast<std::size_t>(point)];
  CDelayEdit* edit = yAxis ? r.y : r.x;
  edit->setText(Metres(static_cast<float>(tenths) / 10.0f));
  edit->setFocus();
  ApplyPointEdits(point);
}

void CSSVCDlg::PointEditLeft(int point) {
  // Text left without Enter stays while the focus goes to the point's other
  // edit (Enter there reads both); elsewhere the point's place is shown again.
  PointRow& r = points_[static_cast<std::size_t>(point)];
  // focusWidget is read at the moment FocusLeft is emitted and compared with this point's own two
  // edits.
  QWidget* now = QApplication::focusWidget();
  if (now == r.x || now == r.y) return;
  const cp::FieldPoint at = Session().Params().Geometry().points[static_cast<std::size_t>(point)];
  r.x->setText(Metres(at.x));
  r.y->setText(Metres(at.y));
}

// ---- Room

void CSSVCDlg::ApplyRoomSize() {
  // Sizes are read as whole metres, so "7.8m" becomes 7, and each is clamped to
  // kMinRoomSize..kMaxRoomSize. The edits are rewritten in the "7m" form.
  const int width = std::clamp(LeadingInt(widthEdit_->text()), cp::kMinRoomSize, cp::kMaxRoomSize);
  const int length =
      std::clamp(LeadingInt(lengthEdit_->text()), cp::kMinRoomSize, cp::kMaxRoomSize);
  widthEdit_->setText(QStringLiteral("%1m").arg(width));
  lengthEdit_->setText(QStringLiteral("%1m").arg(length));
  widthUpDown_->SetPos(width);
  lengthUpDown_->SetPos(length);
  panel_->SetRoomSize(width, length);
  {
    EditStep step(*this);
    Session().SoundField().SetRoomSize(width, length);
  }
  // New ranges for the point up-downs come from the size just applied.
  SetPointRanges(width, length);
}

// delta is added to the typed value, not to the up-down's position, so unapplied typing gets
// stepped: "6m" with Up becomes "7m". Then both sizes are applied.
void CSSVCDlg::RoomStepped(bool lengthEdit, int delta) {
  CDelayEdit* edit = lengthEdit ? lengthEdit_ : widthEdit_;
  const int value =
      std::clamp(LeadingInt(edit->text()) + delta, cp::kMinRoomSize, cp::kMaxRoomSize);
  edit->setText(QStringLiteral("%1m").arg(value));
  ApplyRoomSize();
}

void CSSVCDlg::Center() {
  {
    EditStep step(*this);
    Session().SoundField().CenterListener();
  }
  // Point 0 is shown at 0,0 directly, without reading the model back.
  panel_->SetPoint(0, 0.0f, 0.0f);
  ShowPoint(0, 0.0f, 0.0f);
}

void CSSVCDlg::ResetField() {
  {
    EditStep step(*this);
    // A reset can change the room and every point, so the whole geometry is shown again
    // afterwards.
    Session().SoundField().Reset();
  }
  ShowGeometry();
}

// ---- Locate

void CSSVCDlg::LocateClicked(int channel, bool ticked) {
  // Channels are 0-based here but sent 1-based.
  if (channel < 0 || channel >= kChannels) return;
  std::optional<int> code;
  {
    EditStep step(*this);
    code = Session().SoundField().SetLocate(channel + 1, ticked);
  }
  // An empty result or kNoLocateCode means no channel is located and every box is unticked;
  // otherwise only this channel's box stays ticked.
  located_ = code && *code != cp::kNoLocateCode ? channel + 1 : 0;
  ShowLocate(located_);
}

}  // namespace ui
