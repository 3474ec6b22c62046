/*
 * Builds the smart-plug page and its three dialogs: a list of plug icons, an edit dialog for a
 * plug's type and name, a switch dialog with on and off buttons, and a dimmer dialog with a
 * slider. The list reads the session's plug store and keeps each node in its item. A click opens
 * the switch or dimmer dialog and a right click opens the edit dialog, and the page holds at most
 * one of each through guarded pointers. Commands go through StartCommand, which uses the window's
 * startPlugCommand when it is set and otherwise calls the session directly. Each Retext clears
 * captions, lets the language table fill them, then gives any still empty a built-in text.
 */
#include "ui/plugs/zwave_dialogs.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>
#include <algorithm>
#include <utility>

#include "core/plugs/plug_store.h"
#include "core/session.h"
#include "ui/controls/ctrl_id.h"
#include "ui/controls/x_bmp_slider.h"
#include "ui/shell/page_context.h"
#include "ui/shell/prompts.h"
#include "ui/shell/ui_language.h"

namespace ui {

namespace {

namespace plugs = core::plugs;

// Logical side of a list icon in pixels; PlugIcon draws in a 48-unit space and the list's icon
// size uses the same value.
constexpr int kIconSize = 48;
constexpr int kNoticeMs = 1100;
constexpr int kNameLimit = 12;   // what the name edit takes
constexpr int kReadLimit = 256;  // what OK reads of it
// Command codes passed to StartCommand: kSetValue by the switch and dimmer dialogs, kExclusion by
// both add and delete.
constexpr std::uint8_t kSetValue = 0x13;
constexpr std::uint8_t kExclusion = 0x4B;
// Delay handed to startPlugCommand with value commands; the direct session path drops it.
constexpr int kValueDelayMs = 100;

// Converts the stored UTF-16 name unchanged, so surrogate pairs survive.
QString NameOf(const PageContext& context, int node) {
  const std::u16string name = context.session.PlugStore().Record(node).Name();
  return QString::fromStdU16String(name);
}

// With the window's callback, the text and delay reach it; without it, only code, node and value
// go to the session, so no wait text appears and the delay is lost. The node is narrowed to 8
// bits, so only 0..255 pass unchanged.
void StartCommand(const PlugServices& s, const QString& text, std::uint8_t code, int node,
                  std::uint8_t value, int delayMs) {
  if (s.startPlugCommand) {
    s.startPlugCommand(text, code, static_cast<std::uint8_t>(node), value, delayMs);
  } else {
    s.context->session.StartPlugCommand(code, static_cast<std::uint8_t>(node), value);
  }
}

// Does nothing when the page has no notice callback; otherwise shows the text for the current
// language for kNoticeMs.
void ShowNotice(const PageContext& context, const char* chinese, const char* english) {
  if (context.showNotice) context.showNotice(context.language.Pick(chinese, english), kNoticeMs);
}

// The title key's text (or the built-in one) followed by the plug's name.
void TitleWithName(QDialog* dialog, const PageContext& context, int dialogId, const char* chinese,
                   const char* english, int node) {
  // Clearing first means an empty title after ApplyDialogTexts shows the table had no entry.
  // Example: built-in prefix "Switch: " and name "Lamp" give "Switch: Lamp".
  dialog->setWindowTitle(QString());
  context.language.ApplyDialogTexts(dialog, dialogId);
  QString prefix = dialog->windowTitle();
  if (prefix.isEmpty()) prefix = context.language.Pick(chinese, english);
  dialog->setWindowTitle(prefix + NameOf(context, node));
}

// Fills an empty caption with the built-in text.
void Fallback(QWidget* w, const UiLanguage& lang, const char* chinese, const char* english) {
  // Only push buttons and labels are handled; any other widget is left alone, and a caption the
  // language table already set is kept.
  if (auto* b = qobject_cast<QPushButton*>(w)) {
    if (b->text().isEmpty()) b->setText(lang.Pick(chinese, english));
  } else if (auto* l = qobject_cast<QLabel*>(w)) {
    if (l->text().isEmpty()) l->setText(lang.Pick(chinese, english));
  }
}

// An image button's picture: a power symbol, green for on, grey for off.
QIcon PowerIcon(bool on) {
  // A fixed ratio of 2 is used whatever the screen, giving 64 x 64 device pixels for a 32 x 32
  // logical icon.
  const qreal dpr = 2.0;
  QPixmap pm(QSize(32, 32) * dpr);
  pm.setDevicePixelRatio(dpr);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  const QColor colour = on ? QColor(30, 160, 60) : QColor(120, 120, 120);
  p.setPen(QPen(colour, 3.2, Qt::SolidLine, Qt::RoundCap));
  // Qt angles are in sixteenths of a degree: starting at 120 and spanning 300 degrees leaves a
  // 60-degree gap centred at the top, where the vertical stroke sits.
  p.drawArc(QRectF(6, 7, 20, 20), 120 * 16, 300 * 16);
  p.drawLine(QPointF(16, 4), QPointF(16, 16));
  return QIcon(pm);
}

}  // namespace

// Paints at the caller's ratio so the icon stays sharp: dpr 1.5 gives a 72 x 72 pixel map drawn in
// 48 x 48 logical units.
QPixmap PlugIcon(int type, qreal dpr) {
  QPixmap pm(QSize(kIconSize, kIconSize) * dpr);
  pm.setDevicePixelRatio(dpr);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  QColor body;
  // Only the switch and dimmer types get colours and faces; every other value draws grey with a
  // question mark.
  switch (type) {
    case plugs::kSwitchPlug:
      body = QColor(46, 139, 87);
      break;
    case plugs::kDimmerPlug:
      body = QColor(230, 140, 20);
      break;
    default:
      body = QColor(150, 150, 150);
      break;
  }
  // The plug's housing with its two pins.
  p.setPen(QPen(body.darker(140), 1.5));
  p.setBrush(body);
  p.drawRoundedRect(QRectF(6, 8, 36, 34), 7, 7);
  p.setBrush(body.darker(150));
  p.drawRect(QRectF(16, 2, 4, 7));
  p.drawRect(QRectF(28, 2, 4, 7));
  // The face: a rocker for a switch, a knob for a dimmer, a question mark
  // for a plug without a record.
  p.setPen(QPen(Qt::white, 2.5, Qt::SolidLine, Qt::RoundCap));
  p.setBrush(Qt::NoBrush);
  if (type == plugs::kSwitchPlug) {
    p.drawRoundedRect(QRectF(17, 15, 14, 20), 3, 3);
    p.drawLine(QPointF(24, 19), QPointF(24, 25));
  } else if (type == plugs::kDimmerPlug) {
    p.drawEllipse(QPointF(24, 25), 9, 9);
    p.drawLine(QPointF(24, 25), QPointF(29, 19));
  } else {
    QFont f = p.font();
    f.setPixelSize(24);
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRectF(6, 8, 36, 34), Qt::AlignCenter, QStringLiteral("?"));
  }
  return pm;
}

QString DefaultPlugName(const PageContext& context, int type) {
  // Only the dimmer type gets the dimmer prefix; any other type value gets the switch prefix.
  const QString prefix = QString::fromUtf8(type == plugs::kDimmerPlug ? "调压" : "开关");
  const plugs::PlugStore& store = context.session.PlugStore();
  QStringList taken;
  // Names of every present plug; the search below compares with them exactly.
  for (int node : store.PlugNodes()) taken << QString::fromStdU16String(store.Record(node).Name());
  // Example: with prefix+1 and prefix+2 taken, the loop returns prefix+3. If all 254 are taken,
  // the line after the loop returns prefix+1 even though it is in use.
  for (int n = 1; n <= 254; ++n) {
    const QString name = prefix + QString::number(n);
    if (!taken.contains(name)) return name;
  }
  return prefix + QString::number(1);
}

// ---------------------------------------------------------------- edit

CDlgZwaveEdit::CDlgZwaveEdit(PlugServices services, int node, QWidget* parent)
    : QDialog(parent), services_(std::move(services)) {
  using namespace ids::zwave_edit;
  SetDialogId(this, kDialog);
  typeLabel_ = new QLabel(this);
  SetCtrlId(typeLabel_, kTypeLabel);
  type_ = new QComboBox(this);
  SetCtrlId(type_, kType);
  // Two empty entries: index 0 is the switch type and index 1 the dimmer type. Retext fills their
  // text, and Submit turns the index into a type.
  type_->addItems({QString(), QString()});
  typeLabel_->setBuddy(type_);
  nameLabel_ = new QLabel(this);
  SetCtrlId(nameLabel_, kNameLabel);
  name_ = new QLineEdit(this);
  SetCtrlId(name_, kName);
  // The edit takes at most 12 characters, so names typed here never reach Submit's too-long
  // message.
  name_->setMaxLength(kNameLimit);
  nameLabel_->setBuddy(name_);
  ok_ = new QPushButton(this);
  SetCtrlId(ok_, kOk);
  // OK is the default button so Enter submits; Cancel is kept from becoming default when it gets
  // focus.
  ok_->setDefault(true);
  cancel_ = new QPushButton(this);
  SetCtrlId(cancel_, kCancel);
  cancel_->setAutoDefault(false);

  typeLabel_->setGeometry(16, 18, 60, 24);
  type_->setGeometry(80, 18, 170, 26);
  nameLabel_->setGeometry(16, 56, 60, 24);
  name_->setGeometry(80, 56, 170, 26);
  ok_->setGeometry(80, 100, 80, 28);
  cancel_->setGeometry(170, 100, 80, 28);
  setFixedSize(270, 144);
  setTabOrder(type_, name_);
  setTabOrder(name_, ok_);
  setTabOrder(ok_, cancel_);

  connect(type_, &QComboBox::activated, this, &CDlgZwaveEdit::TypeChosen);
  // OK passes at most kReadLimit characters. Submit's result is ignored here because Submit closes
  // the dialog itself when it succeeds.
  connect(ok_, &QPushButton::clicked, this, [this] { Submit(name_->text().left(kReadLimit)); });
  connect(cancel_, &QPushButton::clicked, this, &QDialog::close);
  // SetNode runs last because it needs every control and calls Retext.
  SetNode(node);
}

void CDlgZwaveEdit::Retext() {
  using namespace ids::zwave_edit;
  const UiLanguage& lang = services_.context->language;
  // Saved and restored so relabelling the entries never changes the chosen type.
  const int index = type_->currentIndex();
  setWindowTitle(QString());
  // Captions are cleared so Fallback can tell which ones the language table left unset.
  for (QWidget* w : std::initializer_list<QWidget*>{typeLabel_, nameLabel_, ok_, cancel_}) {
    if (auto* b = qobject_cast<QPushButton*>(w)) b->setText(QString());
    if (auto* l = qobject_cast<QLabel*>(w)) l->setText(QString());
  }
  lang.ApplyDialogTexts(this, kDialog);
  if (windowTitle().isEmpty()) setWindowTitle(lang.Pick("插座编辑", "Plug property"));
  Fallback(typeLabel_, lang, "类型", "Type");
  Fallback(nameLabel_, lang, "名称", "Name");
  Fallback(cancel_, lang, "取消", "Cancel");
  // The OK caption says what it does.
  ok_->setText(node_ == 0 ? lang.Pick("添加", "Add") : lang.Pick("修改", "Modify"));
  type_->setItemText(0, lang.Pick("开关插座", "Switch"));
  type_->setItemText(1, lang.Pick("调压插座", "Knob"));
  type_->setCurrentIndex(index);
  // Accessible names copy the final label texts, so they are set after the fallbacks.
  type_->setAccessibleName(typeLabel_->text());
  name_->setAccessibleName(nameLabel_->text());
}

void CDlgZwaveEdit::SetNode(int node) {
  node_ = node;
  const PageContext& context = *services_.context;
  // Node 0 is add mode: switch type and the first free switch name. Otherwise the record's type
  // picks the entry, and any type but dimmer shows as switch.
  if (node == 0) {
    type_->setCurrentIndex(0);
    name_->setText(DefaultPlugName(context, plugs::kSwitchPlug));
  } else {
    const int type = context.session.PlugStore().Record(node).Type();
    type_->setCurrentIndex(type == plugs::kDimmerPlug ? 1 : 0);
    name_->setText(NameOf(context, node));
  }
  // Retext comes after node_ is set because the OK caption depends on it.
  Retext();
  name_->setFocus();
  name_->end(false);
}

void CDlgZwaveEdit::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // The caret after the name, nothing selected: typing adds to it.
  name_->setFocus();
  name_->deselect();
  name_->end(false);
}

void CDlgZwaveEdit::TypeChosen(int index) {
  // Only in add mode does choosing a type replace the name with that type's default, discarding
  // what was typed. An existing plug keeps its name.
  if (node_ != 0) return;
  const int type = index == 1 ? plugs::kDimmerPlug : plugs::kSwitchPlug;
  name_->setText(DefaultPlugName(*services_.context, type));
  name_->end(false);
}

void CDlgZwaveEdit::Notice(const char* chinese, const char* english) {
  ShowNotice(*services_.context, chinese, english);
}

// Without a session the dialog shows a notice, closes and returns true, the same result as a
// success.
bool CDlgZwaveEdit::Submit(const QString& typed) {
  PageContext& context = *services_.context;
  const UiLanguage& lang = context.language;
  if (!context.session.IsOpen()) {
    Notice("请先连接设备!", "Please connect device!");
    close();
    return true;
  }
  // Cut again because Submit can be called with text that did not come through the OK button.
  const QString name = typed.left(kReadLimit);
  const QString caption = lang.Pick("提示", "Tip");
  // Empty name: a warning and false, so the dialog stays open for another try.
  if (name.isEmpty()) {
    context.prompts.Message(this, caption, lang.Pick("名称不能为空", "The name can't be empty"),
                            Prompts::Icon::Warning);
    return false;
  }
  // Over 12 characters only informs; the longer name is still passed on.
  if (name.size() > kNameLimit) {
    context.prompts.Message(
        this, caption,
        lang.Pick("名字太长，只保留12个字符长度", "The name is too long; 12 characters are kept"),
        Prompts::Icon::Information);
  }
  // Index plus one: the switch entry gives type 1, the dimmer entry type 2.
  const auto type = static_cast<std::uint8_t>(type_->currentIndex() + 1);
  // The record cuts the name to 11 characters and keeps a pair of
  // surrogates whole.
  const std::u16string units = name.toStdU16String();
  // Existing plug: its record is written at once. New plug: the record waits in the store as
  // pending, addRemoveStep 1 marks an add, and the command goes to node 0 with value 0 and no
  // delay.
  if (node_ != 0) {
    context.session.Plugs().WritePlugRecord(node_, type, units);
  } else {
    plugs::PlugStore& store = context.session.PlugStore();
    store.SetPendingRecord(plugs::PlugRecord::Make(type, units));
    store.addRemoveStep = 1;
    StartCommand(services_, lang.Pick("添加设备……", "Adding plug..."), kExclusion, 0, 0, 0);
  }
  // In both modes the lists reload before the dialog closes.
  if (services_.reloadLists) services_.reloadLists();
  close();
  return true;
}

// ---------------------------------------------------------------- switch

CDlgZwaveSwitch::CDlgZwaveSwitch(PlugServices services, int node, QWidget* parent)
    : QDialog(parent), services_(std::move(services)) {
  using namespace ids::zwave_switch;
  SetDialogId(this, kDialog);
  on_ = new QPushButton(this);
  SetCtrlId(on_, kOn);
  off_ = new QPushButton(this);
  SetCtrlId(off_, kOff);
  // Both buttons get their power icon, lit for on, and never become default, so Enter presses
  // neither.
  for (auto [b, lit] : {std::pair{on_, true}, std::pair{off_, false}}) {
    b->setIcon(PowerIcon(lit));
    b->setIconSize(QSize(32, 32));
    b->setAutoDefault(false);
  }
  on_->setGeometry(20, 20, 110, 56);
  off_->setGeometry(150, 20, 110, 56);
  setFixedSize(280, 96);
  connect(on_, &QPushButton::clicked, this, &CDlgZwaveSwitch::TurnOn);
  connect(off_, &QPushButton::clicked, this, &CDlgZwaveSwitch::TurnOff);
  SetNode(node);
}

void CDlgZwaveSwitch::Retext() {
  const PageContext& context = *services_.context;
  on_->setText(QString());
  off_->setText(QString());
  // The title is the table's text or the built-in prefix plus the plug's current name, so SetNode
  // refreshes it through Retext.
  TitleWithName(this, context, ids::zwave_switch::kDialog, "开关控制: ", "Switch: ", node_);
  Fallback(on_, context.language, "开", "ON");
  Fallback(off_, context.language, "关", "OFF");
}

void CDlgZwaveSwitch::SetNode(int node) {
  node_ = node;
  Retext();
}

void CDlgZwaveSwitch::TurnOn() {
  Send(plugs::kValueOn);
}

void CDlgZwaveSwitch::TurnOff() {
  Send(plugs::kValueOff);
}

void CDlgZwaveSwitch::Send(std::uint8_t value) {
  const PageContext& context = *services_.context;
  // Without a session only a notice appears and no command is sent.
  if (!context.session.IsOpen()) {
    ShowNotice(context, "请先连接设备!", "Please connect device!");
    return;
  }
  // Any value other than kValueOff is worded as turning on.
  const QString text = value == plugs::kValueOff
                           ? context.language.Pick("设备关闭操作", "Turning the plug off")
                           : context.language.Pick("设备开启操作", "Turning the plug on");
  StartCommand(services_, text, kSetValue, node_, value, kValueDelayMs);
}

// ---------------------------------------------------------------- dimmer

CDlgZwaveLight::CDlgZwaveLight(PlugServices services, int node, QWidget* parent)
    : QDialog(parent), services_(std::move(services)) {
  using namespace ids::zwave_light;
  SetDialogId(this, kDialog);
  caption_ = new QLabel(this);
  SetCtrlId(caption_, kCaption);
  value_ = new QLabel(this);
  SetCtrlId(value_, kValue);
  slider_ = new CXBmpSlider(this);
  SetCtrlId(slider_, kSlider);
  slider_->UseHorizontalStyle();
  slider_->SetRange(plugs::kValueFull, plugs::kValueOff);
  off_ = new QPushButton(this);
  SetCtrlId(off_, kOff);
  max_ = new QPushButton(this);
  SetCtrlId(max_, kMax);
  warningTitle_ = new QLabel(this);
  SetCtrlId(warningTitle_, kWarningTitle);
  warning1_ = new QLabel(this);
  SetCtrlId(warning1_, kWarning1);
  warning2_ = new QLabel(this);
  SetCtrlId(warning2_, kWarning2);
  tip_ = new QLabel(this);
  SetCtrlId(tip_, kTip);
  // The three longer texts wrap inside their fixed boxes.
  for (QLabel* l : {warning1_, warning2_, tip_}) l->setWordWrap(true);
  // The warning title is made red and bold through its own palette and font.
  QPalette red = warningTitle_->palette();
  red.setColor(QPalette::WindowText, QColor(200, 0, 0));
  warningTitle_->setPalette(red);
  QFont bold = warningTitle_->font();
  bold.setBold(true);
  warningTitle_->setFont(bold);
  for (QPushButton* b : {off_, max_}) b->setAutoDefault(false);

  caption_->setGeometry(16, 14, 90, 22);
  value_->setGeometry(110, 14, 80, 22);
  slider_->setGeometry(16, 42, 328, 30);
  off_->setGeometry(16, 82, 80, 28);
  max_->setGeometry(264, 82, 80, 28);
  warningTitle_->setGeometry(16, 122, 328, 20);
  warning1_->setGeometry(16, 144, 328, 36);
  warning2_->setGeometry(16, 182, 328, 36);
  tip_->setGeometry(16, 224, 328, 36);
  setFixedSize(360, 270);
  setTabOrder(slider_, off_);
  setTabOrder(off_, max_);

  // Dragging only updates the label. A level is sent on release, so one drag sends one command.
  connect(slider_, &CXBmpSlider::SliderMoved, this,
          [this](int, int position) { value_->setText(LevelText(position)); });
  connect(slider_, &CXBmpSlider::SliderReleased, this, [this](int, int) { Release(); });
  connect(off_, &QPushButton::clicked, this, &CDlgZwaveLight::SetOff);
  connect(max_, &QPushButton::clicked, this, &CDlgZwaveLight::SetMax);
  SetNode(node);
}

// Levels at or below kValueOff read OFF, at or above kValueFull read Max, and others show as a
// percentage: 40 gives "40%".
QString CDlgZwaveLight::LevelText(int value) const {
  const UiLanguage& lang = services_.context->language;
  if (value <= plugs::kValueOff) return lang.Pick("关", "OFF");
  if (value >= plugs::kValueFull) return lang.Pick("最大", "Max");
  return QStringLiteral("%1%").arg(value);
}

void CDlgZwaveLight::Retext() {
  const PageContext& context = *services_.context;
  const UiLanguage& lang = context.language;
  // Cleared so Fallback fills only what the table leaves empty.
  for (QLabel* l : {caption_, warningTitle_, warning1_, warning2_, tip_}) l->setText(QString());
  for (QPushButton* b : {off_, max_}) b->setText(QString());
  TitleWithName(this, context, ids::zwave_light::kDialog, "电压控制: ", "Voltage: ", node_);
  Fallback(caption_, lang, "电压:", "Voltage:");
  Fallback(off_, lang, "关", "OFF");
  Fallback(max_, lang, "最大", "Max");
  Fallback(warningTitle_, lang, "警告", "Warning");
  Fallback(warning1_, lang, "某些设备无法工作在低电压状态，可能损坏设备",
           "Some devices can't work at a low voltage and may be damaged.");
  Fallback(warning2_, lang, "请您确保此插座上的设备允许调节电压",
           "Be sure work voltage of your device is adjustable.");
  Fallback(tip_, lang, "提示：松开滑动条后设置灯光亮度", "Tip：Release drag to set value");
  slider_->setAccessibleName(caption_->text());
  // The value label is rebuilt from the slider position so its wording follows a language change.
  value_->setText(LevelText(slider_->GetPos()));
}

void CDlgZwaveLight::SetNode(int node) {
  node_ = node;
  // The slider starts at the node's last stored value, clamped to 0..kValueFull, so a stored value
  // above kValueFull shows as full.
  const int last = services_.context->session.PlugStore().Node(node).value;
  slider_->SetPos(std::clamp(last, 0, static_cast<int>(plugs::kValueFull)));
  Retext();
}

bool CDlgZwaveLight::Connected() {
  if (services_.context->session.IsOpen()) return true;
  ShowNotice(*services_.context, "请先连接设备!", "Please connect device!");
  return false;
}

void CDlgZwaveLight::Release() {
  if (!Connected()) return;
  const int level = slider_->GetPos();
  value_->setText(LevelText(level));
  // The level is narrowed to 8 bits as the command value and sent with the 100 ms delay.
  StartCommand(services_, services_.context->language.Pick("正在设置……", "Setting..."), kSetValue,
               node_, static_cast<std::uint8_t>(level), kValueDelayMs);
}

void CDlgZwaveLight::SetOff() {
  // Checked before the slider moves, so without a session the slider keeps its place.
  if (!Connected()) return;
  slider_->SetPos(slider_->Minimum());
  Release();
}

void CDlgZwaveLight::SetMax() {
  if (!Connected()) return;
  slider_->SetPos(slider_->Maximum());
  Release();
}

// ---------------------------------------------------------------- list

CDlgZwaveList::CDlgZwaveList(PlugServices services, QWidget* parent)
    : QWidget(parent), services_(std::move(services)) {
  using namespace ids::zwave_list;
  SetDialogId(this, kDialog);
  list_ = new QListWidget(this);
  SetCtrlId(list_, kList);
  // Icon mode with a fixed grid, relayout on resize and static items: plugs flow as a grid of
  // icons the user can't drag.
  list_->setViewMode(QListView::IconMode);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->setIconSize(QSize(kIconSize, kIconSize));
  list_->setGridSize(QSize(112, 92));
  list_->setResizeMode(QListView::Adjust);
  list_->setMovement(QListView::Static);
  list_->setWordWrap(true);
  // The custom policy turns a right click or the menu key into customContextMenuRequested, which
  // is handled below as edit.
  list_->setContextMenuPolicy(Qt::CustomContextMenu);
  delete_ = new QPushButton(this);
  SetCtrlId(delete_, kDelete);
  add_ = new QPushButton(this);
  SetCtrlId(add_, kAdd);
  for (QPushButton* b : {delete_, add_}) {
    b->setAutoDefault(false);
    b->setMinimumSize(110, 28);
  }
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(8, 8, 8, 8);
  layout->addWidget(list_, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(delete_);
  buttons->addWidget(add_);
  layout->addLayout(buttons);
  setTabOrder(list_, delete_);
  setTabOrder(delete_, add_);

  connect(list_, &QListWidget::itemClicked, this,
          [this](QListWidgetItem* item) { OpenPlug(NodeOf(item)); });
  // Enter on the current item does what a click does.
  connect(list_, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
    // With a mouse button down, the activation came from a click that itemClicked already handles,
    // so only keyboard activation opens here.
    if (!QGuiApplication::mouseButtons()) OpenPlug(NodeOf(item));
  });
  connect(list_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    QListWidgetItem* item = list_->itemAt(at);
    // The menu key can report a point off every item; the current item is used then.
    if (item == nullptr) item = list_->currentItem();
    if (item != nullptr) EditPlug(NodeOf(item));
  });
  connect(delete_, &QPushButton::clicked, this, &CDlgZwaveList::DeletePlug);
  connect(add_, &QPushButton::clicked, this, &CDlgZwaveList::AddPlug);
  Retext();
  Reload();
}

// The dialogs are children: they go with the page.
CDlgZwaveList::~CDlgZwaveList() = default;

QSize CDlgZwaveList::sizeHint() const {
  return {520, 360};
}

int CDlgZwaveList::NodeOf(const QListWidgetItem* item) const {
  // No item means node 0, which OpenPlug ignores and EditPlug treats as add mode.
  return item == nullptr ? 0 : item->data(Qt::UserRole).toInt();
}

void CDlgZwaveList::Retext() {
  const UiLanguage& lang = services_.context->language;
  delete_->setText(QString());
  add_->setText(QString());
  lang.ApplyDialogTexts(this, ids::zwave_list::kDialog);
  Fallback(delete_, lang, "删除插座", "Delete plug");
  Fallback(add_, lang, "添加插座", "Add plug");
  list_->setAccessibleName(lang.Pick("设备列表", "Device list"));
  // Reloading rebuilds the kind text each item carries in the new language.
  Reload();
}

void CDlgZwaveList::Reload() {
  const PageContext& context = *services_.context;
  const plugs::PlugStore& store = context.session.PlugStore();
  const UiLanguage& lang = context.language;
  const qreal dpr = devicePixelRatioF();
  list_->clear();
  for (int node : store.PlugNodes()) {
    const plugs::PlugRecord record = store.Record(node);
    const QString name = QString::fromStdU16String(record.Name());
    auto* item = new QListWidgetItem(QIcon(PlugIcon(record.Type(), dpr)), name, list_);
    // UserRole holds the node that NodeOf reads; UserRole + 1 holds the type.
    item->setData(Qt::UserRole, node);
    item->setData(Qt::UserRole + 1, static_cast<int>(record.Type()));
    const QString kind = record.Type() == plugs::kSwitchPlug ? lang.Pick("开关插座", "Switch")
                         : record.Type() == plugs::kDimmerPlug
                             ? lang.Pick("调压插座", "Knob")
                             : lang.Pick("未知插座", "Unknown plug");
    // Screen readers and tooltips get "name, kind", or the kind alone when the name is empty.
    const QString spoken = name.isEmpty() ? kind : QStringLiteral("%1, %2").arg(name, kind);
    item->setData(Qt::AccessibleTextRole, spoken);
    item->setToolTip(spoken);
  }
}

void CDlgZwaveList::Notice(const char* chinese, const char* english) {
  ShowNotice(*services_.context, chinese, english);
}

void CDlgZwaveList::Place(QDialog* dialog) {
  // Closing destroys the dialog, which clears the matching QPointer, so the next open builds a new
  // one.
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  // Centred over the window when it is visible, else over the screen's available area, else left
  // where Qt puts it.
  const QRect area = window()->isVisible()         ? window()->geometry()
                     : dialog->screen() != nullptr ? dialog->screen()->availableGeometry()
                                                   : QRect();
  if (area.isValid()) dialog->move(area.center() - dialog->rect().center());
}

void CDlgZwaveList::OpenPlug(int node) {
  const int type = services_.context->session.PlugStore().Record(node).Type();
  if (node == 0) return;
  // Only switch and dimmer plugs open a dialog. At most one of the two is shown: the other is
  // closed first and so destroyed.
  if (type == plugs::kSwitchPlug) {
    if (light_) light_->close();
    // An open dialog is reused with the new node rather than duplicated.
    if (switch_) {
      switch_->SetNode(node);
    } else {
      switch_ = new CDlgZwaveSwitch(services_, node, this);
      Place(switch_);
    }
    switch_->show();
    switch_->raise();
  } else if (type == plugs::kDimmerPlug) {
    if (switch_) switch_->close();
    if (light_) {
      light_->SetNode(node);
    } else {
      light_ = new CDlgZwaveLight(services_, node, this);
      Place(light_);
    }
    light_->show();
    light_->raise();
  }
}

void CDlgZwaveList::EditPlug(int node) {
  if (edit_) {
    edit_->SetNode(node);
  } else {
    // The copy's reloadLists is wrapped so OK always reloads: the window's callback when it is
    // set, else this page alone.
    PlugServices services = services_;
    // After OK the page shows the change even when the window does not
    // reload it.
    auto reload = services_.reloadLists;
    services.reloadLists = [this, reload] {
      if (reload) {
        reload();
      } else {
        Reload();
      }
    };
    edit_ = new CDlgZwaveEdit(services, node, this);
    Place(edit_);
  }
  // Raised and activated so a reused dialog comes to the front with focus.
  edit_->show();
  edit_->raise();
  edit_->activateWindow();
}

void CDlgZwaveList::AddPlug() {
  if (!services_.context->session.IsOpen()) {
    Notice("请先连接设备!", "Please connect device!");
    return;
  }
  // Node 0 opens add mode; Submit checks the connection again.
  EditPlug(0);
}

void CDlgZwaveList::DeletePlug() {
  PageContext& context = *services_.context;
  if (!context.session.IsOpen()) {
    Notice("请先连接设备!", "Please connect device!");
    return;
  }
  // addRemoveStep 0 marks a removal; the same command and node 0 as an add follow.
  context.session.PlugStore().addRemoveStep = 0;
  StartCommand(services_, context.language.Pick("删除设备", "Remove plug"), kExclusion, 0, 0, 0);
}

void CDlgZwaveList::CloseDialogs() {
  // Guarded pointers are null for dialogs already destroyed; closing the others destroys them
  // through WA_DeleteOnClose.
  for (QDialog* d : std::initializer_list<QDialog*>{switch_.data(), light_.data(), edit_.data()}) {
    if (d != nullptr) d->close();
  }
}

}  // namespace ui
