/*
 * Builds the key page of one infra-red blaster plug and runs its learn, send, rename and clear
 * commands. The plug combo lists the session's plug nodes. FillKeys reads the selected node's key
 * file through KeyFiles, making sure the file exists first, and shows one row per key with its
 * name and learnt status. Learn and Transmit send the set-node-value plug command and start a 100
 * ms tick that fills the progress bar up to kWaitLimitMs. PlugMessage ends the wait from the
 * node's reports, while CancelWait and the time limit also stop the controller's wait. Only one
 * wait runs at a time: waiting_ guards both commands, and EndWait resets it.
 */
#include "ui/plugs/remote_learn_dlg.h"

#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardPaths>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "core/plugs/plug_store.h"
#include "core/session.h"
#include "ui/controls/artwork.h"
#include "ui/controls/ctrl_id.h"
#include "ui/shell/page_context.h"
#include "ui/shell/prompts.h"
#include "ui/shell/ui_language.h"

namespace ui {

namespace {

using namespace ids::remote_learn;
using core::plugs::KeyFiles;
namespace plugs = core::plugs;

// The session's plug command that sets a node's value (and the wait it
// stops).
constexpr std::uint8_t kSetNodeValue = 0x13;

// kDoneColour colours the success texts (learnt, sent); kFailColour colours failures, cancelling
// and the file-state label.
const QColor kDoneColour(255, 0, 210);
const QColor kFailColour(255, 0, 0);

// Converts through UTF-16 so that non-ASCII characters in folder names are kept in the QString.
QString FromPath(const std::filesystem::path& p) {
  return QString::fromStdU16String(p.u16string());
}

}  // namespace

// Only computes the path from the platform's writable documents location; it creates no folder.
std::filesystem::path CRemoteLearnDlg::DefaultKeyFolder() {
  const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  return std::filesystem::path(docs.toStdU16String()) / "620" / "Plug";
}

// keys_ takes the folder by move, and every key-file path shown to the user comes from
// keys_.PathFor(node).
CRemoteLearnDlg::CRemoteLearnDlg(PageContext& context, std::filesystem::path keyFolder,
                                 QWidget* parent)
    : QWidget(parent), context_(context), keys_(std::move(keyFolder)) {
  setObjectName(QStringLiteral("CRemoteLearnDlg"));
  // The ids on the page and its controls let ApplyDialogTexts in Retext find their texts.
  SetDialogId(this, kDialog);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, art::PageBackground());
  setPalette(pal);
  setAutoFillBackground(true);

  plugLabel_ = new QLabel(this);
  SetCtrlId(plugLabel_, kPlugLabel);
  plug_ = new QComboBox(this);
  SetCtrlId(plug_, kPlug);
  plug_->setMinimumWidth(160);
  plugLabel_->setBuddy(plug_);

  // Three columns: 0 is the 1-based row number, 1 the key name, 2 the learnt status.
  list_ = new QTreeWidget(this);
  SetCtrlId(list_, kKeyList);
  list_->setRootIsDecorated(false);
  list_->setUniformRowHeights(true);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->setSelectionBehavior(QAbstractItemView::SelectRows);
  list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list_->setColumnCount(3);
  // With last-section stretch off, the name column is the only one that grows.
  list_->header()->setStretchLastSection(false);
  // The name column takes what the window gives beyond the other two.
  list_->header()->setSectionResizeMode(1, QHeaderView::Stretch);
  // The three columns (45 + 120 + 100) and the scroll bar.
  list_->setMinimumWidth(300);
  list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

  nameLabel_ = new QLabel(this);
  SetCtrlId(nameLabel_, kNameLabel);
  name_ = new QLineEdit(this);
  SetCtrlId(name_, kName);
  name_->setMinimumWidth(160);
  nameLabel_->setBuddy(name_);

  // Auto-default is off so that no button becomes the one Return presses; Return in the name edit
  // is wired to Rename instead.
  const auto button = [this](int id) {
    auto* b = new QPushButton(this);
    SetCtrlId(b, id);
    b->setAutoDefault(false);
    b->setMinimumWidth(100);
    return b;
  };
  learn_ = button(kLearn);
  transmit_ = button(kTransmit);
  rename_ = button(kRename);
  clear_ = button(kClear);

  // Shows key-file errors in red under the buttons. FillKeys hides it on every refill and
  // ReportFileResult shows it again.
  fileState_ = new QLabel(this);
  fileState_->setObjectName(QStringLiteral("keyFileState"));
  fileState_->setWordWrap(true);
  QPalette red = fileState_->palette();
  red.setColor(QPalette::WindowText, kFailColour);
  fileState_->setPalette(red);
  fileState_->hide();

  // Holds the progress text, bar and cancel button. StartWait shows it, and finish_ or
  // Finish(true) hides it.
  progressBox_ = new QWidget(this);
  progressBox_->setObjectName(QStringLiteral("learnProgress"));
  progressText_ = new QLabel(progressBox_);
  progressText_->setObjectName(QStringLiteral("learnProgressText"));
  progressText_->setWordWrap(true);
  progress_ = new QProgressBar(progressBox_);
  progress_->setObjectName(QStringLiteral("learnProgressBar"));
  // One step per 100 ms tick: 20000 / 100 gives 200 steps, so the bar fills exactly when the time
  // limit is reached.
  progress_->setRange(0, kWaitLimitMs / 100);
  progress_->setTextVisible(false);
  cancel_ = new QPushButton(progressBox_);
  cancel_->setObjectName(QStringLiteral("learnCancel"));
  cancel_->setAutoDefault(false);
  auto* progressRow = new QHBoxLayout;
  progressRow->addWidget(progress_, 1);
  progressRow->addWidget(cancel_);
  auto* progressLayout = new QVBoxLayout(progressBox_);
  progressLayout->setContentsMargins(0, 0, 0, 0);
  progressLayout->addWidget(progressText_);
  progressLayout->addLayout(progressRow);
  progressBox_->hide();

  auto* top = new QHBoxLayout;
  top->addWidget(plugLabel_);
  top->addWidget(plug_);
  top->addStretch(1);
  auto* nameRow = new QHBoxLayout;
  nameRow->addWidget(nameLabel_);
  nameRow->addWidget(name_, 1);
  auto* buttons = new QGridLayout;
  buttons->addWidget(learn_, 0, 0);
  buttons->addWidget(transmit_, 0, 1);
  buttons->addWidget(rename_, 1, 0);
  buttons->addWidget(clear_, 1, 1);
  auto* side = new QVBoxLayout;
  side->addLayout(nameRow);
  side->addLayout(buttons);
  side->addWidget(fileState_);
  side->addWidget(progressBox_);
  side->addStretch(1);
  auto* body = new QHBoxLayout;
  body->addWidget(list_, 1);
  body->addLayout(side);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(12, 10, 12, 10);
  layout->addLayout(top);
  layout->addLayout(body, 1);

  // limit_ ticks every 100 ms while a wait runs; finish_ hides the progress box once, kFinishMs
  // after a result.
  limit_ = new QTimer(this);
  limit_->setInterval(100);
  finish_ = new QTimer(this);
  finish_->setSingleShot(true);
  // Each tick adds one step. The 200th tick, about 20 s after the command, gives the wait up.
  connect(limit_, &QTimer::timeout, this, [this] {
    progress_->setValue(progress_->value() + 1);
    if (progress_->value() < progress_->maximum()) return;
    // The blaster never answered: stop the controller's wait as well.
    context_.session.StopPlugWait(kSetNodeValue);
    ShowProgress(context_.language.Pick("发生错误，操作超时……", "Error: the operation timed out"),
                 kFailColour);
    Finish(false);
  });
  connect(finish_, &QTimer::timeout, this, [this] { progressBox_->hide(); });

  // filling_ stops a refill for every item while Refresh rebuilds the combo; Refresh calls
  // FillKeys once itself afterwards.
  connect(plug_, &QComboBox::currentIndexChanged, this, [this] {
    if (!filling_) FillKeys();
  });
  // Selecting a row copies its name into the edit, so Rename starts from the current text.
  connect(list_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
    if (item != nullptr) name_->setText(item->text(1));
  });
  connect(learn_, &QPushButton::clicked, this, &CRemoteLearnDlg::Learn);
  connect(transmit_, &QPushButton::clicked, this, &CRemoteLearnDlg::Transmit);
  connect(rename_, &QPushButton::clicked, this, &CRemoteLearnDlg::Rename);
  connect(clear_, &QPushButton::clicked, this, &CRemoteLearnDlg::Clear);
  connect(cancel_, &QPushButton::clicked, this, &CRemoteLearnDlg::CancelWait);
  connect(name_, &QLineEdit::returnPressed, this, &CRemoteLearnDlg::Rename);
  Retext();
}

CRemoteLearnDlg::~CRemoteLearnDlg() {
  // Gone while the blaster still waits: let the controller stop too.
  if (waiting_ != Waiting::Nothing && context_.session.IsOpen()) {
    context_.session.StopPlugWait(kSetNodeValue);
  }
}

// Never smaller than 560 by 420, and larger when the layout asks for more.
QSize CRemoteLearnDlg::sizeHint() const {
  return QWidget::sizeHint().expandedTo(QSize(560, 420));
}

// Texts from ApplyDialogTexts come first; the fallbacks fill only controls it left empty. The
// cancel button has no control id, so its text is always set here. Accessible names copy the label
// texts after those are final. FillKeys runs last to rebuild the header and status words in the
// new language.
void CRemoteLearnDlg::Retext() {
  const UiLanguage& l = context_.language;
  l.ApplyDialogTexts(this, kDialog);
  const auto fallback = [](auto* w, const QString& text) {
    if (w->text().isEmpty()) w->setText(text);
  };
  fallback(plugLabel_, l.Pick("插座", "Plug"));
  fallback(nameLabel_, l.Pick("遥控键名称", "Key name"));
  fallback(learn_, l.Pick("学习键码", "Learn"));
  fallback(transmit_, l.Pick("发射测试", "Transmit"));
  fallback(rename_, l.Pick("重命名", "Rename"));
  fallback(clear_, l.Pick("清除键码", "Clear"));
  cancel_->setText(l.Pick("取消", "Cancel"));
  plug_->setAccessibleName(plugLabel_->text());
  name_->setAccessibleName(nameLabel_->text());
  list_->setAccessibleName(l.Pick("遥控键列表", "Keys"));
  progress_->setAccessibleName(l.Pick("进度", "Progress"));
  cancel_->setAccessibleName(l.Pick("取消学习或发射", "Cancel learning or sending"));
  FillKeys();
}

// keep is 0 when nothing was selected. If the kept node is gone, the first plug is chosen, or none
// when the combo is empty. Example: node 5 was selected and the store now lists 3 and 7, so node 3
// is selected.
void CRemoteLearnDlg::Refresh() {
  const int keep = SelectedNode();
  filling_ = true;
  plug_->clear();
  const plugs::PlugStore& store = context_.session.PlugStore();
  for (int node : store.PlugNodes()) {
    QString name = QString::fromStdU16String(store.Record(node).Name());
    // A plug without a name is listed by its node number.
    if (name.isEmpty()) name = QString::number(node);
    plug_->addItem(name, node);
  }
  const int at = plug_->findData(keep);
  plug_->setCurrentIndex(at >= 0 ? at : (plug_->count() > 0 ? 0 : -1));
  filling_ = false;
  FillKeys();
}

int CRemoteLearnDlg::SelectedNode() const {
  // An empty combo (index -1) gives 0, which every command treats as no plug selected.
  return plug_->currentIndex() < 0 ? 0 : plug_->currentData().toInt();
}

void CRemoteLearnDlg::SelectNode(int node) {
  // findData returns -1 for an unknown node, which clears the selection.
  plug_->setCurrentIndex(plug_->findData(node));
}

int CRemoteLearnDlg::SelectedKey() const {
  QTreeWidgetItem* item = list_->currentItem();
  // A current item that is not selected counts as no key. The row index is the 0-based key index
  // that the plug commands and key files use.
  return item == nullptr || !item->isSelected() ? -1 : list_->indexOfTopLevelItem(item);
}

void CRemoteLearnDlg::SelectKey(int key) {
  // topLevelItem gives null for an out-of-range key, which clears the current item.
  QTreeWidgetItem* item = list_->topLevelItem(key);
  list_->setCurrentItem(item);
}

// The label keeps its last text after the box is hidden, so the text counts only while the box is
// visible.
QString CRemoteLearnDlg::ProgressText() const {
  return progressBox_->isHidden() ? QString() : progressText_->text();
}

void CRemoteLearnDlg::FillKeys() {
  const UiLanguage& l = context_.language;
  // The row index is saved before clearing and restored below when the new list is long enough, so
  // switching plugs keeps the same row number.
  const int selected = SelectedKey();
  list_->clear();
  list_->setHeaderLabels(
      {l.Pick("序号", "Index"), l.Pick("遥控键名称", "Key name"), l.Pick("状态", "Status")});
  list_->headerItem()->setTextAlignment(2, Qt::AlignCenter);
  list_->setColumnWidth(0, 45);
  list_->setColumnWidth(1, 120);
  list_->setColumnWidth(2, 100);
  fileState_->hide();
  const int node = SelectedNode();
  // The name edit follows the selected row; without one it is emptied.
  if (node != node_) name_->clear();
  node_ = node;
  // With no plug selected, the list keeps only its headers.
  if (node == 0) return;
  // The file is ensured before it is read. If either step fails, the list stays empty and the
  // reason is shown.
  KeyFiles::Result made = keys_.EnsureKeyFile(node);
  if (made != KeyFiles::Result::Ok) {
    ReportFileResult(made, node);
    return;
  }
  std::vector<KeyFiles::Key> keys;
  const KeyFiles::Result read = keys_.ReadKeys(node, keys);
  if (read != KeyFiles::Result::Ok) {
    ReportFileResult(read, node);
    return;
  }
  // Rows are shown numbered from 1, while SelectedKey counts from 0.
  int row = 1;
  for (const KeyFiles::Key& k : keys) {
    auto* item = new QTreeWidgetItem(list_);
    item->setText(0, QString::number(row++));
    item->setText(1, QString::fromStdString(k.name));
    // Any non-zero status counts as learnt.
    item->setText(2, k.status != 0 ? l.Pick("已学习", "Ready") : l.Pick("未学习", "Not Ready"));
    item->setTextAlignment(2, Qt::AlignCenter);
  }
  if (selected >= 0 && selected < list_->topLevelItemCount()) {
    list_->setCurrentItem(list_->topLevelItem(selected));
  }
}

// Ok and BadNode show nothing. WriteFailed on a file that does not exist becomes a modal error
// about the folder instead of the red label. Every other result puts its text and the file path
// into fileState_.
void CRemoteLearnDlg::ReportFileResult(KeyFiles::Result result, int node) {
  const UiLanguage& l = context_.language;
  const QString path = FromPath(keys_.PathFor(node));
  switch (result) {
    case KeyFiles::Result::Ok:
      return;
    case KeyFiles::Result::WriteFailed:
      if (!keys_.Exists(node)) {
        context_.prompts.Message(this, l.Pick("提示", "Notice"),
                                 l.Pick("创建Key目录失败!", "Failed to create the key folder!"),
                                 Prompts::Icon::Error);
        return;
      }
      fileState_->setText(
          l.Pick("无法写入键文件：%1", "The key file cannot be written: %1").arg(path));
      break;
    case KeyFiles::Result::Damaged:
      fileState_->setText(
          l.Pick("键文件已损坏，未作改动：%1", "The key file is damaged and was left as it is: %1")
              .arg(path));
      break;
    case KeyFiles::Result::Missing:
      fileState_->setText(l.Pick("找不到键文件：%1", "The key file is missing: %1").arg(path));
      break;
    case KeyFiles::Result::NoSuchKey:
      fileState_->setText(
          l.Pick("键文件中没有这个按键：%1", "The key file has no such key: %1").arg(path));
      break;
    case KeyFiles::Result::BadNode:
      return;
  }
  // The accessible name mirrors the message so screen readers announce it.
  fileState_->setAccessibleName(fileState_->text());
  fileState_->show();
}

// Checks in order: the connection (only when needed), then a plug, then a row. The first failure
// posts a notice for kNoticeMs, if the host supplied showNotice, and returns false. Rename passes
// needConnection false, so it works while disconnected.
bool CRemoteLearnDlg::CheckSelection(bool needConnection, bool renaming) {
  const UiLanguage& l = context_.language;
  const auto notice = [this](const QString& text) {
    if (context_.showNotice) context_.showNotice(text, kNoticeMs);
  };
  if (needConnection && !context_.session.IsOpen()) {
    notice(l.Pick("请先连接设备!", "Please connect device!"));
    return false;
  }
  if (SelectedNode() == 0) {
    notice(l.Pick("请选择一个插座", "Please select a plug"));
    return false;
  }
  if (SelectedKey() < 0) {
    // Renaming asks for a key row, the other commands for a row.
    notice(l.Pick("请在列表中选择一个按键",
                  renaming ? "Please select a key row" : "Please select a row"));
    return false;
  }
  return true;
}

// The key goes into the session's PlugStore as learningKey, so MarkKey later marks that key even
// if the selection has changed. learnNode_ keeps the node for late reports. The value is
// kLearnKeyBase plus the 0-based key: the row shown as 4 sends kLearnKeyBase + 3.
void CRemoteLearnDlg::Learn() {
  if (waiting_ != Waiting::Nothing || !CheckSelection(true)) return;
  const int key = SelectedKey();
  context_.session.PlugStore().learningKey = key;
  learnNode_ = SelectedNode();
  StartWait(Waiting::Learning, learnNode_, plugs::kLearnKeyBase + key);
}

// The same guard as Learn, with kSendKeyBase. learningKey is left as it is, so late learning
// reports still mark the key learnt last.
void CRemoteLearnDlg::Transmit() {
  if (waiting_ != Waiting::Nothing || !CheckSelection(true)) return;
  StartWait(Waiting::Sending, SelectedNode(), plugs::kSendKeyBase + SelectedKey());
}

// finish_ is stopped so that a pending hide from the previous result cannot close the new
// progress. The wait state is set before sending so that a failed send ends through Finish like
// any other failure. The casts keep only the low 8 bits of node and value, and the time limit
// starts only once the command was accepted.
void CRemoteLearnDlg::StartWait(Waiting what, int node, int value) {
  const UiLanguage& l = context_.language;
  finish_->stop();
  waiting_ = what;
  waitNode_ = node;
  progress_->setValue(0);
  ShowProgress(what == Waiting::Learning ? l.Pick("遥控学习操作", "Learning the key")
                                         : l.Pick("遥控操作", "Sending the key"),
               palette().color(QPalette::WindowText));
  progressBox_->show();
  cancel_->show();
  if (!context_.session.StartPlugCommand(kSetNodeValue, static_cast<std::uint8_t>(node),
                                         static_cast<std::uint8_t>(value))) {
    ShowProgress(l.Pick("发送失败", "The request could not be sent"), kFailColour);
    Finish(false);
    return;
  }
  limit_->start();
}

// Sets the colour, text and accessible name only; it does not show the box.
void CRemoteLearnDlg::ShowProgress(const QString& text, const QColor& color) {
  QPalette pal = progressText_->palette();
  pal.setColor(QPalette::WindowText, color);
  progressText_->setPalette(pal);
  progressText_->setText(text);
  progressText_->setAccessibleName(text);
}

// Clearing waiting_ makes Learn and Transmit usable again and stops later reports from counting as
// waitingHere.
void CRemoteLearnDlg::EndWait() {
  waiting_ = Waiting::Nothing;
  limit_->stop();
  cancel_->hide();
}

// The bar is shown full. closeNow hides the box at once; otherwise the result stays readable for
// kFinishMs.
void CRemoteLearnDlg::Finish(bool closeNow) {
  EndWait();
  progress_->setValue(progress_->maximum());
  if (closeNow) {
    progressBox_->hide();
  } else {
    finish_->start(kFinishMs);
  }
}

// Does nothing while idle. learnNode_ is kept, so a late failure report still clears the key that
// was being learnt.
void CRemoteLearnDlg::CancelWait() {
  if (waiting_ == Waiting::Nothing) return;
  context_.session.StopPlugWait(kSetNodeValue);
  ShowProgress(context_.language.Pick("已取消", "Cancelled"), kFailColour);
  Finish(false);
}

// Marks the key stored in learningKey, not the selected row. The list and any file error are
// refreshed only when that node is on display. FillKeys runs before ReportFileResult because
// FillKeys hides the error label.
void CRemoteLearnDlg::MarkKey(int node, int status) {
  const KeyFiles::Result r =
      keys_.SetKeyStatus(node, context_.session.PlugStore().learningKey, status);
  if (node == SelectedNode()) {
    FillKeys();
    if (r != KeyFiles::Result::Ok) ReportFileResult(r, node);
  }
}

// A finished sync rebuilds the plug combo. Otherwise only node-value reports matter, and they
// count for the wait only when they come from the node being waited on.
void CRemoteLearnDlg::PlugMessage(const plugs::PlugEvent& event) {
  using K = plugs::PlugEvent::Kind;
  if (event.kind == K::SyncEnded) {
    Refresh();
    return;
  }
  if (event.kind != K::NodeValue) return;
  const UiLanguage& l = context_.language;
  const int node = event.node;
  const bool waitingHere = waiting_ != Waiting::Nothing && node == waitNode_;
  const bool learning = waitingHere && waiting_ == Waiting::Learning;
  const bool sending = waitingHere && waiting_ == Waiting::Sending;
  switch (event.value) {
    // The ready report only updates the text; the wait and its time limit go on.
    case plugs::kIrReady:
      if (learning) {
        ShowProgress(l.Pick("准备就绪，请按下遥控器按键", "Ready: press the key on the remote"),
                     palette().color(QPalette::WindowText));
      }
      break;
    case plugs::kIrLearnt:
      if (!learning) break;
      MarkKey(node, 1);
      ShowProgress(l.Pick("学习完成", "Learnt"), kDoneColour);
      Finish(false);
      break;
    case plugs::kIrChecksumError:
    case plugs::kIrTimedOut:
      // Late reports of the last learning still mark its key; other
      // nodes (a dimmer at that level) leave the key files alone.
      if (node != learnNode_) break;
      // The key is cleared even when no wait runs here; the progress ends only if this page is
      // still learning.
      MarkKey(node, 0);
      if (learning) {
        ShowProgress(event.value == plugs::kIrChecksumError
                         ? l.Pick("校验错误，请重新学习", "Checksum error: learn the key again")
                         : l.Pick("等待遥控器按键超时", "No key from the remote in time"),
                     kFailColour);
        Finish(false);
      }
      break;
    // A successful send hides the progress at once; a failed one stays for kFinishMs.
    case plugs::kIrSent:
      if (!sending) break;
      ShowProgress(l.Pick("遥控按键发射成功", "Key sent"), kDoneColour);
      Finish(true);
      break;
    case plugs::kIrSendFailed:
      if (!sending) break;
      ShowProgress(l.Pick("遥控按键发射失败", "Sending the key failed"), kFailColour);
      Finish(false);
      break;
    default:
      break;
  }
}

// An empty name is refused with a modal warning before the selection is checked, and no connection
// is needed. Only after the file write succeeds is the row's text updated in place, without a
// refill. toStdString stores the name as UTF-8.
void CRemoteLearnDlg::Rename() {
  const UiLanguage& l = context_.language;
  const QString text = name_->text().trimmed();
  if (text.isEmpty()) {
    context_.prompts.Message(this, l.Pick("提示", "Notice"),
                             l.Pick("遥控键名称不能为空字符串!", "The key name cannot be empty!"),
                             Prompts::Icon::Warning);
    return;
  }
  if (!CheckSelection(false, true)) return;
  const int node = SelectedNode();
  const int key = SelectedKey();
  const KeyFiles::Result r = keys_.RenameKey(node, key, text.toStdString());
  if (r != KeyFiles::Result::Ok) {
    ReportFileResult(r, node);
    return;
  }
  list_->topLevelItem(key)->setText(1, text);
}

// FillKeys runs before ReportFileResult so that the refill does not hide the error. An Ok result
// shows nothing.
void CRemoteLearnDlg::Clear() {
  if (!CheckSelection(true)) return;
  const int node = SelectedNode();
  const KeyFiles::Result r = keys_.SetKeyStatus(node, SelectedKey(), 0);
  FillKeys();
  ReportFileResult(r, node);
}

}  // namespace ui
