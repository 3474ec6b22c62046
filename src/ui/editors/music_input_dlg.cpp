/*
 * Offers a modeless choice of the music input source, with one row per source: a radio button that
 * makes it the active source and a slider with a percent label for its level. Every row is built
 * in the constructor, and the rows shown come from a bitmask looked up by template id, widened by
 * a check of the connected device's model and protocol. Refresh reads the levels and the chosen
 * source from the session's parameter mirror, lays out the kept rows, then applies the texts. A
 * radio click is one edit-history step; a slider drag opens one step on its first move and closes
 * it on release, on a radio click or when the dialog is destroyed.
 */
#include "ui/editors/music_input_dlg.h"

#include <QApplication>
#include <QButtonGroup>
#include <QEvent>
#include <QLabel>
#include <QRadioButton>
#include <QWheelEvent>
#include <algorithm>

#include "core/params/edit_history.h"
#include "core/session.h"
#include "ui/controls/artwork.h"
#include "ui/controls/ctrl_id.h"
#include "ui/controls/x_bmp_slider.h"
#include "ui/shell/command_ids.h"
#include "ui/shell/page_context.h"
#include "ui/shell/ui_language.h"
#include "ui/shell/focus_wheel.h"

namespace cp = core::params;

namespace ui {

namespace {

using namespace ids::source;

// Sets bit r for each listed row number; for example Rows({0, 1, 3}) gives 0b1011, which is 11.
// Row numbers must stay below 16 to fit the 16-bit mask.
constexpr std::uint16_t Rows(std::initializer_list<int> rows) {
  std::uint16_t bits = 0;
  for (int r : rows) bits = static_cast<std::uint16_t>(bits | (1u << r));
  return bits;
}

// One bit for each row from 0 to kRowCount - 1; if kRowCount were 3 this would be 0b111. It is the
// fallback mask for any template id not in the table.
constexpr std::uint16_t kAllRows = (1u << kRowCount) - 1;

// The sources each model's template offers: the same sources the model
// accepts when a mode file is loaded (the model catalogue), so that the
// dialog never offers one the processor would not take. The NR1.5's
// template leaves source 5 to the protocol check below.
struct Template {
  // The template id passed to the constructor; the same id also tags this dialog's history steps
  // and picks its texts.
  int id;
  std::uint16_t rows;
};
constexpr Template kTemplates[] = {
    {512, kAllRows},                             // any other model
    {527, Rows({0, 1, 2, 3})},                   // NR1.5
    {528, Rows({5, 8, 11})},                     // NR240
    {529, Rows({5, 6, 11})},                     // NR580
    {530, Rows({0, 1, 2, 3, 5, 6, 11})},         // NR620
    {532, Rows({0, 1, 2, 3, 5, 6, 11, 12})},     // HM620
    {534, Rows({0, 1, 2, 3, 5, 6, 11, 12})},     // 5P620II
    {535, Rows({5, 6, 8, 9, 11})},               // B580II
    {536, Rows({0, 1, 2, 5})},                   // LT1.5, LT6.2, LT6.2II, NR3900
    {537, Rows({0, 1, 2, 3, 4, 5, 6, 11, 12})},  // 5P620III
    {538, Rows({5, 11})},                        // NR230, B470
    {539, Rows({5, 11})},                        // W2310
    {540, Rows({0, 1, 2, 3, 5, 6, 11})},         // RV2310
    {541, Rows({5, 11, 12, 13})},                // ZR07
};

// The NR1.5 shows source 5 when it speaks the family's protocol.
constexpr int kNr15SpdifRow = 5;
// Compared with the protocol version the connected device reports in KeptRows.
constexpr std::int32_t kFamilyProtocol = 20;

// Rows are stacked this far apart; the window ends this far below the last.
constexpr int kRowPitch = 35;
// Added below the bottom edge of the last kept row. With no kept row, or before the first LayOut,
// the height is kTop + kBottomMargin, which is 76.
constexpr int kBottomMargin = 60;
constexpr int kTop = 16;
constexpr int kLeft = 16;
constexpr int kRadioWidth = 118;
constexpr int kTextWidth = 48;
constexpr int kRowHeight = 24;

// A slider position of 75 shows as "75%".
QString LevelText(int position) {
  return QStringLiteral("%1%").arg(position);
}

}  // namespace

// Linear search of the table; an id that is not listed shows every row.
std::uint16_t CDialogMusicInput::TemplateRows(int templateId) {
  for (const Template& t : kTemplates) {
    if (t.id == templateId) return t.rows;
  }
  return kAllRows;
}

// Tells a listed id from the kAllRows fallback, so that TextsId can choose between the template's
// own texts and the generic ones.
bool CDialogMusicInput::KnownTemplate(int templateId) {
  return std::any_of(std::begin(kTemplates), std::end(kTemplates),
                     [templateId](const Template& t) { return t.id == templateId; });
}

CDialogMusicInput::CDialogMusicInput(PageContext& context, int templateId, QWidget* parent)
    : QDialog(parent), context_(context), templateId_(templateId) {
  setObjectName(QStringLiteral("CDialogMusicInput"));
  setModal(false);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, art::PageBackground());
  setPalette(pal);
  setAutoFillBackground(true);

  group_ = new QButtonGroup(this);
  // The radio's id in the button group is its row number k, so idClicked hands the row straight to
  // SourceChosen.
  for (int k = 0; k < kRowCount; ++k) {
    Row& r = rows_[k];
    r.radio = new QRadioButton(this);
    SetCtrlId(r.radio, kRadioFirst + k);
    group_->addButton(r.radio, k);
    r.slider = new CXBmpSlider(this);
    SetCtrlId(r.slider, SliderId(k));
    r.slider->UseHorizontalStyle();
    // Levels span 0 to 100, the same range Refresh clamps the mirror values to.
    r.slider->SetRange(100, 0);
    r.text = new QLabel(this);
    SetCtrlId(r.text, kTextFirst + k);
    r.text->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Captures k so that each slider's moves reach its own row; the first signal argument is
    // ignored.
    connect(r.slider, &CXBmpSlider::SliderMoved, this,
            [this, k](int, int position) { SliderMoved(k, position); });
    connect(r.slider, &CXBmpSlider::SliderReleased, this, [this](int, int) { GestureEnded(); });
  }
  connect(group_, &QButtonGroup::idClicked, this, &CDialogMusicInput::SourceChosen);
  // The wheel anywhere over the dialog turns the focused slider.
  qApp->installEventFilter(this);
}

// The application-wide filter is removed first, so no event reaches a half-destroyed dialog.
// GestureEnded closes a history step left open by a drag that is still in progress.
CDialogMusicInput::~CDialogMusicInput() {
  qApp->removeEventFilter(this);
  GestureEnded();
}

// Unknown templates take their texts from the generic input-source dialog.
int CDialogMusicInput::TextsId() const {
  return KnownTemplate(templateId_) ? templateId_ : ids::kInputSourceDialog;
}

std::uint16_t CDialogMusicInput::KeptRows() const {
  std::uint16_t rows = TemplateRows(templateId_);
  const core::link::DeviceIdentity identity = context_.session.Records().Identity();
  // Adds the bit for row 5 only when both the model name and the protocol version match; otherwise
  // the template mask stands unchanged.
  if (identity.ModelName() == "NR1.5" && identity.ProtocolVersion() == kFamilyProtocol) {
    rows = static_cast<std::uint16_t>(rows | (1u << kNr15SpdifRow));
  }
  return rows;
}

void CDialogMusicInput::Refresh() {
  const cp::ParamModel& model = context_.session.Params();
  for (int k = 0; k < kRowCount; ++k) {
    // A mirror value of 130 shows as 100% and -5 shows as 0%.
    const int level = std::clamp(model.Mirror(cp::kMusicSourceLevels[k]).AsInt(), 0, 100);
    rows_[k].slider->SetPos(level);
    rows_[k].text->setText(LevelText(level));
  }
  const int source = model.Mirror(cp::kMusicSource).AsInt();
  // A source outside the rows (or hidden) leaves no radio chosen.
  group_->setExclusive(false);
  for (int k = 0; k < kRowCount; ++k) rows_[k].radio->setChecked(k == source);
  group_->setExclusive(true);
  // Layout comes after the values and before the texts; it re-reads the kept rows, so a change in
  // the device's identity shows up here.
  LayOut();
  // The names may follow what the processor reported: texts last.
  Retext();
}

// Kept rows are stacked from kTop, kRowPitch apart, and hidden rows take no space. With three kept
// rows, y runs 16, 51, 86; the last row ends at 110, and height_ becomes 170.
void CDialogMusicInput::LayOut() {
  kept_ = KeptRows();
  const int sliderWidth = rows_[0].slider->sizeHint().width();
  int y = kTop;
  int bottom = kTop;
  for (int k = 0; k < kRowCount; ++k) {
    const Row& r = rows_[k];
    const bool kept = RowKept(k);
    r.radio->setVisible(kept);
    r.slider->setVisible(kept);
    r.text->setVisible(kept);
    if (!kept) continue;
    const int sliderHeight = r.slider->sizeHint().height();
    r.radio->setGeometry(kLeft, y, kRadioWidth, kRowHeight);
    // Centres the slider vertically in the 24-pixel row.
    r.slider->setGeometry(kLeft + kRadioWidth + 8, y + (kRowHeight - sliderHeight) / 2, sliderWidth,
                          sliderHeight);
    r.text->setGeometry(kLeft + kRadioWidth + 8 + sliderWidth + 6, y, kTextWidth, kRowHeight);
    bottom = y + kRowHeight;
    y += kRowPitch;
  }
  height_ = bottom + kBottomMargin;
  // The height follows the rows; the position and the width stay.
  const QSize size = sizeHint();
  // A fixed size stops the user from resizing the dialog. Only the height changes between calls,
  // because the width depends solely on the slider's size hint.
  setFixedSize(size);
}

QSize CDialogMusicInput::sizeHint() const {
  const int sliderWidth = rows_[0].slider->sizeHint().width();
  // The width is 16 + 118 + 8 + sliderWidth + 6 + 48 + 16, which is sliderWidth + 212.
  const int width = kLeft + kRadioWidth + 8 + sliderWidth + 6 + kTextWidth + kLeft;
  return {width, height_ > 0 ? height_ : kTop + kBottomMargin};
}

// The dialog texts are applied first, and a fallback title is set only when they leave the title
// empty. The rows are renamed before the sliders are named, because NameSliders builds its names
// from the radio captions.
void CDialogMusicInput::Retext() {
  const UiLanguage& lang = context_.language;
  lang.ApplyDialogTexts(this, TextsId());
  if (windowTitle().isEmpty()) setWindowTitle(lang.Pick("音源设置", "Source setting"));
  RenameRows();
  NameSliders();
}

// Each slider and its value label get the row's radio caption plus the word for level; hidden rows
// are named too.
void CDialogMusicInput::NameSliders() {
  const QString level = context_.language.Pick("电平", "level");
  for (const Row& r : rows_) {
    r.slider->setAccessibleName(r.radio->text() + QLatin1Char(' ') + level);
    r.text->setAccessibleName(r.radio->text() + QLatin1Char(' ') + level);
  }
}

// Any open slider step is closed first, so a drag and this click stay separate history steps. The
// new step is tagged with the radio's control id.
void CDialogMusicInput::SourceChosen(int row) {
  if (row < 0 || row >= kRowCount) return;
  GestureEnded();
  core::params::EditHistory::Scope step(context_.session.History(),
                                        {templateId_, 0, kRadioFirst + row});
  context_.session.Params().SetParam(cp::kMusicSource, row);
}

// The first move of a drag opens a step tagged with this slider's id; later moves, until release,
// add to that same step.
void CDialogMusicInput::SliderMoved(int row, int position) {
  if (!gestureOpen_) {
    context_.session.History().Begin({templateId_, 0, SliderId(row)});
    gestureOpen_ = true;
  }
  context_.session.Params().SetParam(cp::kMusicSourceLevels[row], position);
  rows_[row].text->setText(LevelText(position));
}

// Does nothing when no step is open, so the release, a radio click and the destructor can each
// call it.
void CDialogMusicInput::GestureEnded() {
  if (!gestureOpen_) return;
  gestureOpen_ = false;
  context_.session.History().End();
}

bool CDialogMusicInput::eventFilter(QObject* watched, QEvent* event) {
  return WheelToFocusedSlider(*this, watched, event);
}

}  // namespace ui
