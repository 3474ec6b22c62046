/*
 * Builds the scene editor page, which shows one scene's step list and edits it with the plug,
 * value, key and delay controls on the right, then stores it into the plug store and writes it to
 * the processor, or runs it as a test. All edits go to the working copy `list_`, and `ShowRows`
 * then rebuilds the whole tree from it and selects a row. `ValueStep`, `KeyStep` and `MakeDelay`
 * each build a step from the controls; `AddStep` and `ResetStep` take them as member pointers, so
 * one add or reset path serves all three kinds. A test run lives while `progress_` is set, and
 * `EndTest` ends it when either `PlugMessage` gets a scene-run end event or `runWatch_` finds the
 * run no longer active.
 */
#include "ui/plugs/scene_editor_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>
#include <cmath>
#include <utility>

#include "core/session.h"
#include "ui/controls/accessible_controls.h"
#include "ui/controls/ctrl_id.h"
#include "ui/controls/x_bmp_slider.h"
#include "ui/plugs/plug_run_progress.h"
#include "ui/shell/page_context.h"
#include "ui/shell/prompts.h"
#include "ui/shell/ui_language.h"

namespace ui {

namespace {

using namespace ids::scene;
using core::plugs::SceneList;
using core::plugs::SceneStep;

// A Chinese and an English text; `UiLanguage::Pick` chooses one of them.
struct Pair {
  const char* chinese;
  const char* english;
};
// Indexed by scene number and sized to `kSceneCount`, so `ReloadSceneNames` adds one entry per
// scene and a combo index equals a scene number.
constexpr Pair kSceneNames[core::plugs::kSceneCount] = {
    {"电视", "TV"},    {"电影", "Movie"},   {"K歌", "Karaoke"},
    {"音乐", "Music"}, {"开机", "PowerON"}, {"关机", "PowerOFF"},
};

// The captions, in case the language file has none.
struct Caption {
  int id;
  Pair text;
};
// `Retext` writes these only into a button or label that `ApplyDialogTexts` left empty.
constexpr Caption kCaptions[] = {
    {kSceneLabel, {"情景", "Scene"}},
    {kPlugLabel, {"插座", "Plug"}},
    {kOn, {"开", "ON"}},
    {kKeyLabel, {"遥控", "Remoter"}},
    {kLearntOnly, {"只显示学习过的键", "Show learn"}},
    {kDelayCaption, {"延时", "Delay"}},
    {kAddValue, {"添加值", "Add"}},
    {kAddKey, {"添加遥控", "Add Key"}},
    {kAddDelay, {"添加延时", "Add delay"}},
    {kResetValue, {"修改值", "Reset Val"}},
    {kResetKey, {"修改遥控", "Reset Key"}},
    {kResetDelay, {"修改延时", "Reset Delay"}},
    {kDelete, {"删除选中项", "Delete"}},
    {kUp, {"上移", "Up"}},
    {kDown, {"下移", "Down"}},
    {kClear, {"清空列表", "Clear"}},
    {kSave, {"保存列表", "Save"}},
    {kTest, {"测试当前情景", "Test"}},
};

// The buttons in the order they stand: three to a row.
constexpr int kButtons[] = {kAddValue, kAddKey, kAddDelay, kResetValue, kResetKey, kResetDelay,
                            kDelete,   kUp,     kDown,     kClear,      kSave,     kTest};

// Layout: the scene and its list on the left, the step controls and the
// commands on the right.
constexpr int kMargin = 12;
// The sum of the three column widths set in the constructor (36 + 96 + 120) plus 6, which is 258.
constexpr int kListWidth = 36 + 96 + 120 + 6;
constexpr int kListTop = 44;
constexpr int kListHeight = 318;
// x of the right-hand column: 12 + 258 + 18 = 288.
constexpr int kRight = kMargin + kListWidth + 18;
constexpr int kLabelWidth = 60;
constexpr int kFieldWidth = 200;
constexpr int kRowHeight = 26;
constexpr int kButtonWidth = 96;
constexpr int kButtonHeight = 28;
constexpr int kButtonGap = 6;
// 288 + 3 × 96 + 2 × 6 + 12 = 600; `kHeight` below is 44 + 318 + 12 = 374.
constexpr int kWidth = kRight + 3 * kButtonWidth + 2 * kButtonGap + kMargin;
constexpr int kHeight = kListTop + kListHeight + kMargin;
// Poll interval of `runWatch_` while a test runs.
constexpr int kRunWatchMs = 100;

// The page's window colour, also handed to both sliders so they match it.
const QColor kBackground(240, 250, 255);

}  // namespace

// Places every control at fixed coordinates, and `resizeEvent` later moves only the list. Each
// control gets its control id, so `FindCtrl` and `ApplyDialogTexts` can find it.
CDialogZwaveRemoter::CDialogZwaveRemoter(PageContext& context, core::plugs::KeyFiles keys,
                                         QWidget* parent)
    : QWidget(parent), context_(context), keys_(std::move(keys)) {
  setObjectName(QStringLiteral("CDialogZwaveRemoter"));
  SetDialogId(this, kDialog);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, kBackground);
  setPalette(pal);
  setAutoFillBackground(true);

  // Creates a label with a control id and a fixed rectangle; `combo` below does the same for a
  // combo box.
  auto label = [this](int id, QRect r) {
    auto* l = new QLabel(this);
    SetCtrlId(l, id);
    l->setGeometry(r);
    return l;
  };
  auto combo = [this](int id, QRect r) {
    auto* c = new QComboBox(this);
    SetCtrlId(c, id);
    c->setGeometry(r);
    return c;
  };

  sceneLabel_ = label(kSceneLabel, QRect(kMargin, kMargin, kLabelWidth, kRowHeight));
  sceneBox_ = combo(kScene, QRect(kMargin + kLabelWidth, kMargin, 140, kRowHeight));
  sceneLabel_->setBuddy(sceneBox_);

  // Three fixed, unmovable columns: row number, device name and parameter.
  rows_ = new QTreeWidget(this);
  SetCtrlId(rows_, kList);
  rows_->setGeometry(kMargin, kListTop, kListWidth, kListHeight);
  rows_->setRootIsDecorated(false);
  rows_->setItemsExpandable(false);
  rows_->setUniformRowHeights(true);
  rows_->setSelectionMode(QAbstractItemView::SingleSelection);
  rows_->setSelectionBehavior(QAbstractItemView::SelectRows);
  rows_->setColumnCount(3);
  rows_->header()->setStretchLastSection(false);
  rows_->header()->setSectionsMovable(false);
  rows_->setColumnWidth(0, 36);
  rows_->setColumnWidth(1, 96);
  rows_->setColumnWidth(2, 120);
  rows_->headerItem()->setTextAlignment(2, Qt::AlignCenter);

  // `y` walks down the right-hand column, and each row adds `kRowHeight` plus a gap.
  int y = kMargin;
  plugLabel_ = label(kPlugLabel, QRect(kRight, y, kLabelWidth, kRowHeight));
  plugBox_ = combo(kPlug, QRect(kRight + kLabelWidth, y, kFieldWidth, kRowHeight));
  plugLabel_->setBuddy(plugBox_);
  y += kRowHeight + 8;
  // `on_` and `level_` share one row; `SelectPlug` shows one of them depending on the plug's type.
  on_ = new QCheckBox(this);
  SetCtrlId(on_, kOn);
  on_->setGeometry(kRight + kLabelWidth, y, kFieldWidth, kRowHeight);
  level_ = new CXBmpSlider(this);
  SetCtrlId(level_, kLevel);
  level_->UseHorizontalStyle();
  level_->SetBackground(kBackground);
  level_->SetRange(99, 0);
  // Measured once from `level_` and reused for `delay_`, so both sliders and their text labels
  // line up.
  const QSize sliderSize = level_->sizeHint();
  level_->setGeometry(kRight + kLabelWidth, y + (kRowHeight - sliderSize.height()) / 2,
                      sliderSize.width(), sliderSize.height());
  levelText_ =
      label(kLevelText, QRect(kRight + kLabelWidth + sliderSize.width() + 6, y, 60, kRowHeight));
  // Hidden until `SelectPlug` finds a dimmer plug.
  level_->hide();
  levelText_->hide();
  y += kRowHeight + 8;
  keyLabel_ = label(kKeyLabel, QRect(kRight, y, kLabelWidth, kRowHeight));
  keyBox_ = combo(kKey, QRect(kRight + kLabelWidth, y, kFieldWidth, kRowHeight));
  keyLabel_->setBuddy(keyBox_);
  y += kRowHeight + 4;
  learntOnly_ = new QCheckBox(this);
  SetCtrlId(learntOnly_, kLearntOnly);
  learntOnly_->setGeometry(kRight + kLabelWidth, y, kFieldWidth, kRowHeight);
  // Checked before the `toggled` connection is made, so it triggers no `ReloadKeys` here.
  learntOnly_->setChecked(true);
  y += kRowHeight + 8;
  delayCaption_ = label(kDelayCaption, QRect(kRight, y, kLabelWidth, kRowHeight));
  delay_ = new CXBmpSlider(this);
  SetCtrlId(delay_, kDelay);
  delay_->UseHorizontalStyle();
  delay_->SetBackground(kBackground);
  delay_->SetRange(99, 0);
  delay_->SetRange(100, 1);
  // The delay slider starts at position 1, which `DelayStep` turns into a wait of 1.
  delay_->SetPos(1);
  delay_->setGeometry(kRight + kLabelWidth, y + (kRowHeight - sliderSize.height()) / 2,
                      sliderSize.width(), sliderSize.height());
  delayText_ =
      label(kDelayText, QRect(kRight + kLabelWidth + sliderSize.width() + 6, y, 60, kRowHeight));
  // A larger gap separates the step controls from the buttons.
  y += kRowHeight + 22;

  int i = 0;
  for (int id : kButtons) {
    auto* b = new QPushButton(this);
    SetCtrlId(b, id);
    b->setAutoDefault(false);
    // Index `i` 0–11 walks `kButtons`; `i % 3` gives the column, and `rowsDown` skips one extra
    // row from the seventh button on.
    const int rowsDown = i / 3 + (i >= 6 ? 1 : 0);  // a gap between adding and the rest
    // Example: buttons 3–5 get 34 (one row of 28 + 6). Button 6 gets 3 × 34 − 12 = 90 instead of
    // 68, so the delete/up/down row sits 22 px lower. Button 9 gets 4 × 34 − 12 = 124.
    b->setGeometry(kRight + (i % 3) * (kButtonWidth + kButtonGap),
                   y + rowsDown * (kButtonHeight + kButtonGap) - (i >= 6 ? kButtonGap * 2 : 0),
                   kButtonWidth, kButtonHeight);
    ++i;
  }
  // Finds a button by control id, so each id connected below must be in `kButtons`.
  auto button = [this](int id) { return qobject_cast<QPushButton*>(FindCtrl(this, id)); };
  connect(button(kAddValue), &QPushButton::clicked, this, &CDialogZwaveRemoter::AddValue);
  connect(button(kAddKey), &QPushButton::clicked, this, &CDialogZwaveRemoter::AddKey);
  connect(button(kAddDelay), &QPushButton::clicked, this, &CDialogZwaveRemoter::AddDelay);
  connect(button(kResetValue), &QPushButton::clicked, this, &CDialogZwaveRemoter::ResetValue);
  connect(button(kResetKey), &QPushButton::clicked, this, &CDialogZwaveRemoter::ResetKey);
  connect(button(kResetDelay), &QPushButton::clicked, this, &CDialogZwaveRemoter::ResetDelay);
  connect(button(kDelete), &QPushButton::clicked, this, &CDialogZwaveRemoter::DeleteStep);
  connect(button(kUp), &QPushButton::clicked, this, &CDialogZwaveRemoter::MoveUp);
  connect(button(kDown), &QPushButton::clicked, this, &CDialogZwaveRemoter::MoveDown);
  connect(button(kClear), &QPushButton::clicked, this, &CDialogZwaveRemoter::ClearList);
  // The lambda discards `Save`'s result.
  connect(button(kSave), &QPushButton::clicked, this, [this] { Save(); });
  connect(button(kTest), &QPushButton::clicked, this, &CDialogZwaveRemoter::Test);

  // `activated` fires only on the user's choice, not on `setCurrentIndex`, so `ReloadSceneNames`
  // and `SelectScene` do not reload the scene a second time.
  connect(sceneBox_, &QComboBox::activated, this, [this](int index) { SelectScene(index); });
  // `currentIndexChanged` also fires on changes made in code; `ReloadPlugs` blocks it while
  // refilling and then calls `SelectPlug` once itself.
  connect(plugBox_, &QComboBox::currentIndexChanged, this,
          [this](int index) { SelectPlug(index); });
  connect(learntOnly_, &QCheckBox::toggled, this, [this] { ReloadKeys(); });
  connect(level_, &CXBmpSlider::SliderMoved, this,
          [this](int, int position) { ShowLevelText(position); });
  connect(delay_, &CXBmpSlider::SliderMoved, this,
          [this](int, int position) { ShowDelayText(position); });

  // Ends the test through `EndTest` even when `PlugMessage` never receives an end event.
  runWatch_ = new QTimer(this);
  runWatch_->setInterval(kRunWatchMs);
  connect(runWatch_, &QTimer::timeout, this, [this] {
    if (!context_.session.PlugRuns().Active()) EndTest();
  });

  // The minimum size equals `sizeHint`.
  setMinimumSize(kWidth, kHeight);
  // `ReloadPlugs` fills the plug and key boxes before `Retext` reads label texts and rebuilds the
  // rows; `LoadScene` then loads scene `scene_` (0 at first) from the store.
  ReloadPlugs();
  Retext();
  LoadScene();
}

// `progress_` is a `QPointer`, so it is null once the progress window is gone, and only a test
// still showing one is cancelled.
CDialogZwaveRemoter::~CDialogZwaveRemoter() {
  // A test run still going stops with the page.
  if (progress_) context_.session.PlugRuns().Cancel();
}

QSize CDialogZwaveRemoter::sizeHint() const {
  return {kWidth, kHeight};
}

// Example: a page 500 high gives the list 500 − 44 − 12 = 444; a shorter page keeps it at 318.
void CDialogZwaveRemoter::resizeEvent(QResizeEvent* event) {
  // The list takes the height the window gives the page.
  rows_->setGeometry(kMargin, kListTop, kListWidth,
                     std::max(kListHeight, height() - kListTop - kMargin));
  QWidget::resizeEvent(event);
}

// Language texts come first, then the fallback captions fill any blanks. It ends by rebuilding the
// scene names and rows, and it keeps the selected row, so texts such as ON/OFF and seconds follow
// the language.
void CDialogZwaveRemoter::Retext() {
  const UiLanguage& lang = context_.language;
  lang.ApplyDialogTexts(this, kDialog);
  if (windowTitle().isEmpty()) setWindowTitle(lang.Pick("情景列表", "Scene list"));
  for (const Caption& c : kCaptions) {
    QWidget* w = FindCtrl(this, c.id);
    // `QAbstractButton` covers both the push buttons and the check boxes.
    if (auto* b = qobject_cast<QAbstractButton*>(w); b != nullptr && b->text().isEmpty()) {
      b->setText(lang.Pick(c.text.chinese, c.text.english));
    } else if (auto* l = qobject_cast<QLabel*>(w); l != nullptr && l->text().isEmpty()) {
      l->setText(lang.Pick(c.text.chinese, c.text.english));
    }
  }
  rows_->setHeaderLabels(
      {lang.Pick("序号", "Index"), lang.Pick("设备名称", "Name"), lang.Pick("参数", "Parameter")});
  // The parameter header's centring is set again after its labels are replaced.
  rows_->headerItem()->setTextAlignment(2, Qt::AlignCenter);
  rows_->setAccessibleName(lang.Pick("情景指令", "Scene steps"));
  SetAccessibleLabel(sceneBox_, sceneLabel_->text());
  SetAccessibleLabel(plugBox_, plugLabel_->text());
  SetAccessibleLabel(keyBox_, keyLabel_->text());
  SetAccessibleLabel(level_, lang.Pick("调光值", "Dimmer value"));
  SetAccessibleLabel(delay_, delayCaption_->text());
  ReloadSceneNames();
  ShowRows(SelectedRow());
  ShowLevelText(level_->GetPos());
  ShowDelayText(delay_->GetPos());
}

// Signals stay blocked while the box is refilled, and the selection returns to `scene_`.
void CDialogZwaveRemoter::ReloadSceneNames() {
  const UiLanguage& lang = context_.language;
  const QSignalBlocker block(sceneBox_);
  sceneBox_->clear();
  for (const Pair& p : kSceneNames) sceneBox_->addItem(lang.Pick(p.chinese, p.english));
  sceneBox_->setCurrentIndex(scene_);
}

// Remembers the selected node, refills the box, and reselects that node by item data. If the node
// is gone it picks the first plug, or −1 when there is none. Example: nodes 3, 5, 7 with 5
// selected and 5 removed gives index 0 (node 3).
void CDialogZwaveRemoter::ReloadPlugs() {
  const core::plugs::PlugStore& store = context_.session.PlugStore();
  const int before = CurrentNode();
  {
    const QSignalBlocker block(plugBox_);
    plugBox_->clear();
    for (int node : store.PlugNodes()) {
      QString name = QString::fromStdU16String(store.Record(node).Name());
      // A plug nobody named yet still shows as something to pick.
      if (name.isEmpty()) name = QString::number(node);
      plugBox_->addItem(name, node);
    }
    const int again = plugBox_->findData(before);
    plugBox_->setCurrentIndex(again >= 0 ? again : (plugBox_->count() > 0 ? 0 : -1));
  }
  // Called by hand because the box's signals were blocked during the refill.
  SelectPlug(plugBox_->currentIndex());
}

// Replaces the working copy from the store, which drops unsaved edits, and leaves no row selected.
void CDialogZwaveRemoter::LoadScene() {
  list_.Load(context_.session.PlugStore(), scene_);
  ShowRows(-1);
}

void CDialogZwaveRemoter::SelectScene(int scene) {
  // Out-of-range scene numbers are ignored.
  if (scene < 0 || scene >= static_cast<int>(core::plugs::kSceneCount)) return;
  scene_ = scene;
  if (sceneBox_->currentIndex() != scene) {
    const QSignalBlocker block(sceneBox_);
    sceneBox_->setCurrentIndex(scene);
  }
  LoadScene();
}

// 0 stands for "no plug" in every caller.
int CDialogZwaveRemoter::CurrentNode() const {
  return plugBox_->currentIndex() >= 0 ? plugBox_->currentData().toInt() : 0;
}

void CDialogZwaveRemoter::SelectPlug(int index) {
  if (index >= 0 && plugBox_->currentIndex() != index) {
    const QSignalBlocker block(plugBox_);
    plugBox_->setCurrentIndex(index);
  }
  const int node = CurrentNode();
  // A plug that is neither a switch nor a dimmer leaves the value controls as they were.
  if (node != 0) {
    const std::uint8_t type = context_.session.PlugStore().Record(node).Type();
    if (type == core::plugs::kSwitchPlug) {
      on_->show();
      level_->hide();
      levelText_->hide();
    } else if (type == core::plugs::kDimmerPlug) {
      on_->hide();
      level_->show();
      levelText_->show();
    }
  }
  ReloadKeys();
}

// With no plug the key box is emptied; if the key file cannot be read, the box keeps its old
// entries.
void CDialogZwaveRemoter::ReloadKeys() {
  const int node = CurrentNode();
  if (node == 0) {
    keyBox_->clear();
    return;
  }
  // Makes sure the plug has a key file before it is read.
  keys_.EnsureKeyFile(node);
  std::vector<core::plugs::KeyFiles::Key> keys;
  if (keys_.ReadKeys(node, keys) != core::plugs::KeyFiles::Result::Ok) return;
  keyBox_->clear();
  for (const auto& key : keys) {
    // While "learnt only" is checked, keys with status 0 are left out; each item's data is the key
    // index.
    if (learntOnly_->isChecked() && key.status == 0) continue;
    keyBox_->addItem(QString::fromStdString(key.name), key.index);
  }
}

// Order matters: a wait step always shows seconds, whatever its value. Example for a plug step: 50
// gives lround(50 / 99 × 100) = 51, and 98 gives 99. Key values show the key name, looked up with
// the index relative to `kSendKeyBase`.
QString CDialogZwaveRemoter::ValueText(int id, int value) const {
  const UiLanguage& lang = context_.language;
  if (id == core::plugs::kWaitStep) return QString::number(value) + lang.Pick("秒", "s");
  if (value == core::plugs::kValueOff) return lang.Pick("关", "OFF");
  if (value == core::plugs::kValueFull) return lang.Pick("开", "ON");
  if (value >= core::plugs::kSendKeyBase && value < core::plugs::kLearnKeyBase) {
    return lang.Pick("遥控键:", "Key:") +
           QString::fromStdString(keys_.GetKeyName(id, value - core::plugs::kSendKeyBase));
  }
  if (value >= 1 && value <= 98) return QString::number(std::lround(value / 99.0 * 100.0));
  return QString::number(value);
}

// Clears and refills every item from `list_`; the first column counts from 1, and the step's item
// value goes into `UserRole`.
void CDialogZwaveRemoter::ShowRows(int selected) {
  const UiLanguage& lang = context_.language;
  const core::plugs::PlugStore& store = context_.session.PlugStore();
  rows_->clear();
  const auto& steps = list_.Steps();
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const SceneStep& s = steps[i];
    QString name = s.id == core::plugs::kWaitStep
                       ? lang.Pick("延时", "Delay")
                       : QString::fromStdU16String(store.Record(s.id).Name());
    // A plug with no name shows its node number.
    if (name.isEmpty()) name = QString::number(s.id);
    auto* item = new QTreeWidgetItem(
        rows_, {QString::number(static_cast<int>(i) + 1), name, ValueText(s.id, s.value)});
    item->setTextAlignment(2, Qt::AlignCenter);
    item->setData(0, Qt::UserRole, SceneList::ItemValue(s));
  }
  SelectRow(selected);
}

// −1 when nothing is selected.
int CDialogZwaveRemoter::SelectedRow() const {
  const auto chosen = rows_->selectedItems();
  return chosen.isEmpty() ? -1 : rows_->indexOfTopLevelItem(chosen.front());
}

// −1, or a row past the end, clears the selection.
void CDialogZwaveRemoter::SelectRow(int row) {
  QTreeWidgetItem* item = row >= 0 ? rows_->topLevelItem(row) : nullptr;
  if (item == nullptr) {
    rows_->clearSelection();
    return;
  }
  rows_->setCurrentItem(item);
  item->setSelected(true);
  rows_->scrollToItem(item);
}

void CDialogZwaveRemoter::ShowLevelText(int position) {
  levelText_->setText(ValueText(0, position));
}

void CDialogZwaveRemoter::ShowDelayText(int position) {
  // Shows the raw slider position followed by "s".
  delayText_->setText(QStringLiteral("%1s").arg(position));
}

void CDialogZwaveRemoter::Notice(const char* chinese, const char* english) {
  // Shows nothing when the host gave no notice handler.
  if (context_.showNotice) context_.showNotice(context_.language.Pick(chinese, english), 1100);
}

// A switch gives full or off according to `on_`, and a dimmer gives the slider position; any other
// type gives 0.
bool CDialogZwaveRemoter::ValueStep(SceneStep& step) {
  const int node = CurrentNode();
  if (node == 0) {
    Notice("请选择一个插座", "Please select a plug");
    return false;
  }
  int value = 0;
  const std::uint8_t type = context_.session.PlugStore().Record(node).Type();
  if (type == core::plugs::kSwitchPlug) {
    value = on_->isChecked() ? core::plugs::kValueFull : core::plugs::kValueOff;
  } else if (type == core::plugs::kDimmerPlug) {
    value = level_->GetPos();
  }
  step = {static_cast<std::uint8_t>(node), static_cast<std::uint8_t>(value)};
  return true;
}

bool CDialogZwaveRemoter::KeyStep(SceneStep& step) {
  const int node = CurrentNode();
  if (node == 0) {
    Notice("请选择一个插座", "Please select a plug");
    return false;
  }
  // The key index comes from the item data, or −1 when the box is empty.
  const int key = keyBox_->currentIndex() >= 0 ? keyBox_->currentData().toInt() : -1;
  // Key values 128..191: key indexes 0..63.
  if (key < 0 || key >= core::plugs::kLearnKeyBase - core::plugs::kSendKeyBase) {
    Notice("请选择一个遥控键名", "Please select a remote key");
    return false;
  }
  step = {static_cast<std::uint8_t>(node),
          static_cast<std::uint8_t>(core::plugs::kSendKeyBase + key)};
  return true;
}

SceneStep CDialogZwaveRemoter::DelayStep() const {
  // The slider position becomes the step's value, cast to one byte.
  return {core::plugs::kWaitStep, static_cast<std::uint8_t>(delay_->GetPos())};
}

// Wraps `DelayStep` in the bool-returning form that `AddStep` and `ResetStep` take.
bool CDialogZwaveRemoter::MakeDelay(SceneStep& step) {
  step = DelayStep();
  return true;
}

// `Full` is checked before the step is built, so a full list only gives the over-range notice. The
// new last row is selected after a successful add.
void CDialogZwaveRemoter::AddStep(bool (CDialogZwaveRemoter::*make)(SceneStep&)) {
  if (list_.Full()) {
    Notice("情景指令已达最大数量", "command over range");
    return;
  }
  SceneStep step;
  if (!(this->*make)(step)) return;
  if (list_.Add(step) == SceneList::Result::Ok) ShowRows(list_.Count() - 1);
}

bool CDialogZwaveRemoter::RequireRow(int& row, const char* chinese, const char* english) {
  row = SelectedRow();
  if (row >= 0) return true;
  Notice(chinese, english);
  return false;
}

// The step is built before the row is checked, so a missing plug or key is reported before a
// missing selection. The replaced row stays selected.
void CDialogZwaveRemoter::ResetStep(bool (CDialogZwaveRemoter::*make)(SceneStep&)) {
  SceneStep step;
  if (!(this->*make)(step)) return;
  int row = -1;
  if (!RequireRow(row, "请选择列表项", "Please select a item")) return;
  if (list_.Replace(row, step) == SceneList::Result::Ok) ShowRows(row);
}

void CDialogZwaveRemoter::AddValue() {
  AddStep(&CDialogZwaveRemoter::ValueStep);
}
void CDialogZwaveRemoter::AddKey() {
  AddStep(&CDialogZwaveRemoter::KeyStep);
}
void CDialogZwaveRemoter::AddDelay() {
  AddStep(&CDialogZwaveRemoter::MakeDelay);
}
void CDialogZwaveRemoter::ResetValue() {
  ResetStep(&CDialogZwaveRemoter::ValueStep);
}
void CDialogZwaveRemoter::ResetKey() {
  ResetStep(&CDialogZwaveRemoter::KeyStep);
}
void CDialogZwaveRemoter::ResetDelay() {
  ResetStep(&CDialogZwaveRemoter::MakeDelay);
}

void CDialogZwaveRemoter::DeleteStep() {
  int row = -1;
  if (!RequireRow(row, "请先选择列表项", "Please select a item")) return;
  // No row is selected after a delete.
  if (list_.Delete(row) == SceneList::Result::Ok) ShowRows(-1);
}

void CDialogZwaveRemoter::MoveUp() {
  int row = -1;
  if (!RequireRow(row, "请先选择列表项", "Please select a item")) return;
  // The selection follows the moved row, and focus returns to the list; other results are ignored
  // silently.
  switch (list_.MoveUp(row)) {
    case SceneList::Result::AtFirst:
      Notice("已移至首项", "Already be first");
      break;
    case SceneList::Result::Ok:
      ShowRows(row - 1);
      rows_->setFocus();
      break;
    default:
      break;
  }
}

void CDialogZwaveRemoter::MoveDown() {
  int row = -1;
  if (!RequireRow(row, "请先选择列表项", "Please select a item")) return;
  switch (list_.MoveDown(row)) {
    case SceneList::Result::AtLast:
      Notice("已移至尾项", "Already be last");
      break;
    case SceneList::Result::Ok:
      ShowRows(row + 1);
      rows_->setFocus();
      break;
    default:
      break;
  }
}

// Empties only the working copy; the store keeps the scene until `Save`.
void CDialogZwaveRemoter::ClearList() {
  list_.Clear();
  ShowRows(-1);
}

// Copies the working copy into the plug store with `StoreInto`, then `WriteScene` sends that
// scene. The notice follows without checking what `WriteScene` did.
bool CDialogZwaveRemoter::Save() {
  core::Session& session = context_.session;
  // Without the processor the scene would only seem saved.
  if (!session.IsOpen()) {
    Notice("请先连接设备!", "Please connect device!");
    return false;
  }
  if (!list_.StoreInto(session.PlugStore(), scene_)) return false;
  session.Plugs().WriteScene(scene_);
  Notice("保存完成", "Save finished");
  return true;
}

// Checks in this order: connection, no test already showing progress, then a modified list must be
// saved after the user agrees. `StartScene` is given only the scene number, not the list.
void CDialogZwaveRemoter::Test() {
  core::Session& session = context_.session;
  const UiLanguage& lang = context_.language;
  if (!session.IsOpen()) {
    Notice("请先连接设备!", "Please connect device!");
    return;
  }
  if (progress_) return;
  if (list_.Modified()) {
    if (!context_.prompts.Question(
            this, QString(),
            lang.Pick("情景已更改，保存并测试？", "Scene changed! Are you sure save and load?"))) {
      return;
    }
    if (!Save()) return;
  }
  if (!session.PlugRuns().StartScene(scene_)) {
    Notice("插座正忙，请稍后再试", "The plugs are busy, please try again later");
    return;
  }
  // The progress window is window-modal over this page, and `runWatch_` starts polling the run.
  progress_ = ShowPlugRunProgress(this, context_, lang.Pick("载入情景中……", "Loading scene..."),
                                  lang.Pick("测试当前情景", "Test"), Qt::WindowModal);
  progress_->setObjectName(QStringLiteral("SceneTestProgress"));
  runWatch_->start();
}

void CDialogZwaveRemoter::PlugMessage(const core::plugs::PlugEvent& event) {
  // Only the end of a scene run counts, and only while a test's progress window exists.
  if (event.kind == core::plugs::PlugEvent::Kind::SceneRun && event.ended && progress_) EndTest();
}

// May be reached from both the timer and `PlugMessage`; the second call only stops the timer, so
// `SceneRunEnded` fires once per run.
void CDialogZwaveRemoter::EndTest() {
  runWatch_->stop();
  if (!progress_) return;
  ClosePlugRunProgress(progress_);
  progress_ = nullptr;
  emit SceneRunEnded();
}

}  // namespace ui
