/*
 * A non-modal dialog that edits the exciter, music bass, auto sub and music level features through
 * sliders and check boxes built from the tables below. Build creates four group boxes and places
 * each control in the box its table entry names. Refresh copies the feature views into the
 * controls, and Retext applies the language texts, sizes the right-hand columns and sets the
 * accessible names. A slider drag opens an edit history step on its first move and closes it on
 * release, on a click or on destruction, while a click records a step of its own.
 */
#include "ui/editors/loudness_dlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>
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

using namespace ids::loudness;
using F = cp::Feature;

// One slider of the dialog: what it edits, its caption and value label,
// the group it sits in, and whether it is kept out of sight (the ratio and
// the harmonic level follow the model but are not for the user).
struct SliderSpec {
  F feature;
  int ctrlId;
  int captionId;  // -1: none
  // Control id of the label that shows the feature's current value as text.
  int valueId;
  // Control id of the group box the row goes into; one of kGroups.
  int group;
  bool hidden = false;
};

// In the order of the rows of each group.
constexpr SliderSpec kSliders[] = {
    {F::ExciterLowFrequency, kLowFrequency, 1237, 1006, kExciterGroup},
    {F::ExciterLowGain, kLowGain, 1132, 1010, kExciterGroup},
    {F::ExciterMidFrequency, kMidFrequency, 1138, 1012, kExciterGroup},
    {F::ExciterMidGain, kMidGain, 1139, 1019, kExciterGroup},
    {F::ExciterHighFrequency, kHighFrequency, 1140, 1240, kExciterGroup},
    {F::ExciterHighGain, kHighGain, 1141, 1022, kExciterGroup},
    {F::HarmonicGain, kHarmonicGain, 1142, 1023, kExciterGroup},
    {F::HarmonicMix, kHarmonicMix, 1144, 1025, kExciterGroup},
    {F::HarmonicOrder, kHarmonicOrder, 1143, 1024, kExciterGroup},
    {F::HarmonicLevel, kHarmonicLevel, 1145, 1026, kExciterGroup, true},
    {F::MicBassLevel, kMicBassLevel, -1, 1027, kExciterGroup},
    {F::MusicBassFrequency, kMusicBassFrequency, 1002, 1008, kMusicBassGroup},
    {F::MusicBassDelay, kMusicBassDelay, 1003, 1004, kMusicBassGroup},
    {F::MusicBassGain, kMusicBassGain, 1131, 1009, kMusicBassGroup},
    {F::AutoSubLevel, kAutoSubLevel, 1133, 1011, kAutoSubGroup},
    {F::MusicLevelThreshold, kThreshold, 1134, 1014, kMusicLevelGroup},
    {F::MusicLevelRatio, kRatio, 1135, 1015, kMusicLevelGroup, true},
    {F::MusicLevelAttack, kAttack, 1136, 1016, kMusicLevelGroup},
    {F::MusicLevelRelease, kRelease, 1137, 1017, kMusicLevelGroup},
};

// A check box needs no group field: Build picks the group from the control id, and every box
// except the two "ON" boxes goes into the exciter group.
struct CheckSpec {
  F feature;
  int ctrlId;
};
constexpr CheckSpec kChecks[] = {
    {F::ExciterOn, kExciterOn}, {F::ExciterEqOn, kExciterEqOn},       {F::MicMaxBass, kMicMaxBass},
    {F::AutoSubOn, kAutoSubOn}, {F::AutoMusicLevelOn, kMusicLevelOn},
};

// Boxes are created and pushed into groups_ in this order.
constexpr int kGroups[] = {kExciterGroup, kMusicBassGroup, kAutoSubGroup, kMusicLevelGroup};

// The gain sliders share the caption "Gain": assistive technology hears
// the band's frequency caption with it.
struct GainOf {
  int gain;
  int frequency;
};
constexpr GainOf kGainNames[] = {
    {kLowGain, kLowFrequency}, {kMidGain, kMidFrequency}, {kHighGain, kHighFrequency}};

// The widest value each label shows, so that the labels never push the
// layout about.
constexpr const char* kWidestValue = "-18000Hz";

// The label belongs to parent and carries the id, so the language texts can find it; with a
// translucent background it shows the group's shade.
QLabel* MakeLabel(QWidget* parent, int id) {
  auto* label = new QLabel(parent);
  SetCtrlId(label, id);
  label->setAttribute(Qt::WA_TranslucentBackground);
  return label;
}

}  // namespace

// Build must run before Refresh, which fills the controls it creates, and Retext runs last because
// AlignColumns measures the caption texts it sets.
CloudnessDlg::CloudnessDlg(PageContext& context, QWidget* parent)
    : QDialog(parent),
      context_(context),
      features_(context.session.Params(), context.session.Eq()) {
  setObjectName(QStringLiteral("CloudnessDlg"));
  setModal(false);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, art::PageBackground());
  setPalette(pal);
  setAutoFillBackground(true);
  Build();
  // The wheel anywhere over the dialog turns the focused slider.
  qApp->installEventFilter(this);
  Refresh();
  Retext();
}

// Ends any history step left open by a drag that was still under way when the dialog went.
CloudnessDlg::~CloudnessDlg() {
  qApp->removeEventFilter(this);
  GestureEnded();
}

void CloudnessDlg::Build() {
  // Only grids_ outlives Build; AlignColumns uses it later.
  std::map<int, QGroupBox*> boxes;
  std::map<int, QGridLayout*>& grids = grids_;
  for (int id : kGroups) {
    auto* box = new QGroupBox(this);
    SetCtrlId(box, id);
    auto* grid = new QGridLayout(box);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(6);
    grid->setColumnStretch(1, 1);
    boxes[id] = box;
    grids[id] = grid;
    groups_.push_back(box);
  }
  for (const CheckSpec& entry : kChecks) {
    const int group = entry.ctrlId == kAutoSubOn      ? kAutoSubGroup
                      : entry.ctrlId == kMusicLevelOn ? kMusicLevelGroup
                                                     : kExciterGroup;
    auto* box = new QCheckBox(boxes[group]);
    SetCtrlId(box, entry.ctrlId);
    box->setAttribute(Qt::WA_TranslucentBackground);
    checks_.push_back({entry.feature, entry.ctrlId, box});
  }
  // The widest text plus 4 pixels, used as the minimum width of every value label.
  const int valueWidth = fontMetrics().horizontalAdvance(QString::fromLatin1(kWidestValue)) + 4;
  for (const SliderSpec& entry : kSliders) {
    QGroupBox* box = boxes[entry.group];
    auto* slider = new CXBmpSlider(box);
    SetCtrlId(slider, entry.ctrlId);
    slider->UseHorizontalStyle();
    // On the group's own shade, not the dialog's.
    slider->SetBackground(Qt::transparent);
    const cp::FeatureRange range = cp::FeatureRangeOf(entry.feature);
    slider->SetRange(range.maximum, range.minimum);
    QLabel* caption = entry.captionId >= 0 ? MakeLabel(box, entry.captionId) : nullptr;
    QLabel* value = MakeLabel(box, entry.valueId);
    value->setMinimumWidth(valueWidth);
    value->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    if (caption != nullptr) caption->setBuddy(slider);
    sliders_.push_back({entry.feature, entry.ctrlId, slider, caption, value});
  }
  for (std::size_t i = 0; i < sliders_.size(); ++i) {
    // The lambda captures the index rather than a reference to the element, so it stays valid even
    // if the container reallocates.
    connect(sliders_[i].slider, &CXBmpSlider::SliderMoved, this,
            [this, i](int, int position) { Moved(sliders_[i], position); });
    // Any slider's release ends the current gesture, whichever slider opened it.
    connect(sliders_[i].slider, &CXBmpSlider::SliderReleased, this,
            [this](int, int) { GestureEnded(); });
  }
  for (std::size_t i = 0; i < checks_.size(); ++i) {
    connect(checks_[i].box, &QCheckBox::clicked, this,
            [this, i](bool ticked) { Clicked(checks_[i], ticked); });
  }

  // Rows: a group's boxes first (the mic bass box last, beside its slider),
  // then its sliders with caption, slider and value.
  auto addRow = [&](const SliderItem& item, QWidget* lead) {
    // Finds the slider's group by scanning the table; rows go below whatever the grid holds. For
    // example, the exciter grid holds only the switches at row 0, so its first slider lands in row
    // 1.
    QGridLayout* grid = nullptr;
    for (const SliderSpec& entry : kSliders) {
      if (entry.ctrlId == item.ctrlId) grid = grids[entry.group];
    }
    const int row = grid->rowCount();
    if (lead != nullptr) grid->addWidget(lead, row, 0);
    grid->addWidget(item.slider, row, 1, Qt::AlignVCenter);
    grid->addWidget(item.value, row, 2);
  };
  {
    // The two exciter switches share row 0 and span all three columns; the stretch keeps them at
    // the left.
    QGridLayout* grid = grids[kExciterGroup];
    auto* switches = new QHBoxLayout;
    switches->addWidget(Check(kExciterOn));
    switches->addSpacing(16);
    switches->addWidget(Check(kExciterEqOn));
    switches->addStretch(1);
    grid->addLayout(switches, 0, 0, 1, 3);
  }
  grids[kAutoSubGroup]->addWidget(Check(kAutoSubOn), 0, 0, 1, 3);
  grids[kMusicLevelGroup]->addWidget(Check(kMusicLevelOn), 0, 0, 1, 3);
  // Rules set the harmonic generator and the mic bass apart from the bands.
  auto addRule = [&] {
    QGridLayout* grid = grids[kExciterGroup];
    auto* rule = new QFrame(boxes[kExciterGroup]);
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Sunken);
    grid->addWidget(rule, grid->rowCount(), 0, 1, 3);
  };
  // The loop reads kSliders[i] for sliders_[i], which holds because Build pushes sliders_ in table
  // order. The mic bass row is skipped here and added after the rest.
  for (std::size_t i = 0; i < sliders_.size(); ++i) {
    const SliderItem& item = sliders_[i];
    if (item.ctrlId == kMicBassLevel) continue;
    if (item.ctrlId == kHarmonicGain) addRule();
    addRow(item, item.caption);
    // Hidden rows still take their grid row and follow the model; each hidden entry in the table
    // has a caption.
    if (kSliders[i].hidden) {
      item.slider->hide();
      item.caption->hide();
      item.value->hide();
    }
  }
  {
    // The mic bass boost: its box in the caption column, below a rule.
    addRule();
    // The mic bass row uses the Mic Max Bass box as its lead widget, so the box sits in the
    // caption column.
    addRow(*FindSlider(kMicBassLevel), Check(kMicMaxBass));
  }
  {
    QGridLayout* grid = grids[kAutoSubGroup];
    autoSubText_ = MakeLabel(boxes[kAutoSubGroup], kAutoSubText);
    autoSubText_->setWordWrap(true);
    grid->addWidget(autoSubText_, grid->rowCount(), 0, 1, 3);
  }
  // A stretch row after the last row keeps each group's rows packed at the top.
  for (int id : kGroups) grids[id]->setRowStretch(grids[id]->rowCount(), 1);

  // The exciter on the left; the music bass, the sub and the music level
  // stacked on the right.
  auto* right = new QVBoxLayout;
  right->setSpacing(10);
  right->addWidget(boxes[kMusicBassGroup]);
  right->addWidget(boxes[kAutoSubGroup]);
  right->addWidget(boxes[kMusicLevelGroup]);
  right->addStretch(1);
  auto* columns = new QHBoxLayout(this);
  columns->setContentsMargins(14, 12, 14, 14);
  columns->setSpacing(12);
  columns->addWidget(boxes[kExciterGroup]);
  columns->addLayout(right);
  // The dialog takes its layout's size and cannot be resized.
  columns->setSizeConstraint(QLayout::SetFixedSize);
}

// Example: if the right-hand captions are 60 and 80 pixels wide, column 0 of all three grids gets
// a minimum of 80. The text then gets 80 + the first slider's width hint + the value label's
// minimum + two 8-pixel spacings. Its height is the wrapped height for that width.
void CloudnessDlg::AlignColumns() {
  // The three groups on the right share their caption column, so that
  // their sliders line up; the explanation wraps within their width.
  int captionWidth = 0;
  for (std::size_t i = 0; i < sliders_.size(); ++i) {
    const SliderItem& item = sliders_[i];
    if (kSliders[i].group == kExciterGroup || item.caption == nullptr) continue;
    captionWidth = std::max(captionWidth, item.caption->sizeHint().width());
  }
  for (int id : {kMusicBassGroup, kAutoSubGroup, kMusicLevelGroup})
    grids_[id]->setColumnMinimumWidth(0, captionWidth);
  const QGridLayout* grid = grids_[kMusicBassGroup];
  const int width = captionWidth + sliders_.front().slider->sizeHint().width() +
                    sliders_.front().value->minimumWidth() + 2 * grid->horizontalSpacing();
  autoSubText_->setFixedWidth(width);
  autoSubText_->setFixedHeight(autoSubText_->heightForWidth(width));
}

CXBmpSlider* CloudnessDlg::Slider(int ctrlId) const {
  const SliderItem* item = FindSlider(ctrlId);
  return item != nullptr ? item->slider : nullptr;
}

QLabel* CloudnessDlg::ValueLabel(int ctrlId) const {
  const SliderItem* item = FindSlider(ctrlId);
  return item != nullptr ? item->value : nullptr;
}

QCheckBox* CloudnessDlg::Check(int ctrlId) const {
  for (const CheckItem& item : checks_) {
    if (item.ctrlId == ctrlId) return item.box;
  }
  return nullptr;
}

const CloudnessDlg::SliderItem* CloudnessDlg::FindSlider(int ctrlId) const {
  for (const SliderItem& item : sliders_) {
    if (item.ctrlId == ctrlId) return &item;
  }
  return nullptr;
}

// A check box feature ticks its box when the position is non-zero. setChecked does not emit
// clicked, so a refresh records no history step.
void CloudnessDlg::Refresh() {
  for (const cp::FeatureView& view : features_.Refresh()) {
    if (cp::IsFeatureCheck(view.feature)) {
      for (const CheckItem& item : checks_) {
        if (item.feature == view.feature) item.box->setChecked(view.position != 0);
      }
      continue;
    }
    for (const SliderItem& item : sliders_) {
      if (item.feature != view.feature) continue;
      item.slider->SetPos(view.position);
      item.value->setText(QString::fromStdString(view.text));
    }
  }
}

// The fallback title applies only when the dialog texts left the title empty.
void CloudnessDlg::Retext() {
  const UiLanguage& lang = context_.language;
  lang.ApplyDialogTexts(this, ids::kLoudnessDialog);
  // Retext reruns the column alignment and the naming because both depend on the texts of the
  // current language.
  if (windowTitle().isEmpty()) setWindowTitle(lang.Pick("特色功能", "Features"));
  AlignColumns();
  NameControls();
}

// The sliders first take their caption's text. The three exciter gain sliders are then renamed to
// their frequency caption, a space and their own caption, and the mic bass slider to its box's
// text plus "boost".
void CloudnessDlg::NameControls() {
  const UiLanguage& lang = context_.language;
  for (const SliderItem& item : sliders_) {
    if (item.caption != nullptr) item.slider->setAccessibleName(item.caption->text());
  }
  for (const GainOf& g : kGainNames) {
    const SliderItem* gain = FindSlider(g.gain);
    const SliderItem* frequency = FindSlider(g.frequency);
    gain->slider->setAccessibleName(frequency->caption->text() + QLatin1Char(' ') +
                                    gain->caption->text());
  }
  // The harmonic generator's gain is "Gain" in English as well.
  FindSlider(kHarmonicGain)->slider->setAccessibleName(lang.Pick("谐波增益", "Harmonic gain"));
  FindSlider(kMicBassLevel)
      ->slider->setAccessibleName(Check(kMicMaxBass)->text() + QLatin1Char(' ') +
                                  lang.Pick("增益", "boost"));
  // The two "ON" boxes are told apart by their group.
  for (int id : {kAutoSubOn, kMusicLevelOn}) {
    QCheckBox* box = Check(id);
    // Prefixes the group box's title when the box's parent is a group box; otherwise only the
    // box's text is used.
    auto* group = qobject_cast<QGroupBox*>(box->parentWidget());
    box->setAccessibleName(group != nullptr ? group->title() + QLatin1Char(' ') + box->text()
                                            : box->text());
  }
}

// The first move of a gesture opens a step keyed by the dialog and the slider's control id. Later
// moves join that step until GestureEnded.
void CloudnessDlg::Moved(const SliderItem& item, int position) {
  if (!gestureOpen_) {
    context_.session.History().Begin({ids::kLoudnessDialog, 0, item.ctrlId});
    gestureOpen_ = true;
  }
  // The label first: the mic bass level's sends take a while on USB.
  item.value->setText(QString::fromStdString(cp::FeatureMoveText(item.feature, position)));
  features_.Move(item.feature, position);
}

// Closing any open drag step first keeps the tick a step of its own, scoped to this call.
void CloudnessDlg::Clicked(const CheckItem& item, bool ticked) {
  GestureEnded();
  cp::EditHistory::Scope step(context_.session.History(), {ids::kLoudnessDialog, 0, item.ctrlId});
  features_.Tick(item.feature, ticked);
}

// Does nothing when no step is open, so a release, a click and the destructor can all call it.
void CloudnessDlg::GestureEnded() {
  if (!gestureOpen_) return;
  gestureOpen_ = false;
  context_.session.History().End();
}

// Accepting Return and Enter keeps QDialog from handling them, so no default button is triggered.
void CloudnessDlg::keyPressEvent(QKeyEvent* event) {
  // Enter does nothing; Esc closes (the window then goes).
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    event->accept();
    return;
  }
  if (event->key() == Qt::Key_Escape) {
    event->accept();
    close();
    return;
  }
  QDialog::keyPressEvent(event);
}

// The filter sits on the application, so it sees events for every object. WheelToFocusedSlider
// decides whether an event is consumed.
bool CloudnessDlg::eventFilter(QObject* watched, QEvent* event) {
  return WheelToFocusedSlider(*this, watched, event);
}

}  // namespace ui
