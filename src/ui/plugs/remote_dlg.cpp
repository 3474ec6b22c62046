/*
 * Shows the device remote's learning window: a picture of the remote, one button for each key
 * function in three columns of nine, and the Apply, Load file and Save file commands. A click on a
 * key, or on its spot in the picture, starts learning that function on the session and opens a
 * modal learning dialog. The learnt code arrives through KeyLearnt, which rebuilds the tooltips
 * and the picture from the session's key table. The picture is drawn again whenever the learnt
 * keys or the lit key change; the lit key is the hovered one, else the focused one. Every command
 * first needs an open session.
 */
#include "ui/plugs/remote_dlg.h"

#include <QEvent>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <cstring>

#include "core/presets/remote_file.h"
#include "core/session.h"
#include "ui/controls/artwork.h"
#include "ui/controls/ctrl_id.h"
#include "ui/plugs/remote_picture.h"
#include "ui/plugs/remote_study_dlg.h"
#include "ui/shell/page_context.h"
#include "ui/shell/prompts.h"
#include "ui/shell/ui_language.h"

namespace ui {

namespace {

using namespace ids::remote;

// The key captions, in case the language file has none.
struct Caption {
  const char* chinese;
  const char* english;
};
// Indexed by function minus one; used only for buttons whose caption the language file left empty.
constexpr Caption kCaptions[kKeyCount] = {
    {"电源开关", "Power"},        {"Android主页", "Home"},
    {"输入选择", "Input"},        {"向上选择", "Up"},
    {"向下选择", "Down"},         {"向左选择", "Left"},
    {"向右选择", "Right"},        {"确认/进入", "OK/Enter"},
    {"Android菜单", "Menu"},      {"静音", "Mute"},
    {"取消/返回", "Esc"},         {"话筒音量+", "Mic Vol+"},
    {"话筒音量-", "Mic Vol-"},    {"效果音量+", "Effect Vol+"},
    {"效果音量-", "Effect Vol-"}, {"音乐音量+", "Music Vol+"},
    {"音乐音量-", "Music Vol-"},  {"录音", "Record"},
    {"模式一", "Mode1"},          {"模式二", "Mode2"},
    {"模式三", "Mode3"},          {"模式四", "Mode4"},
    {"升调", "UP Tone"},          {"原调", "Org Tone"},
    {"降调", "Down Tone"},
};

const QString kFilter = QStringLiteral("Remote Data File(*.remo)");
const QString kExtension = QStringLiteral("remo");

// Layout: the picture on the left, the keys in three columns of nine in
// function order, the three commands below them.
constexpr int kMargin = 16;
constexpr int kKeysLeft = kMargin + RemotePicture::kSize.width() + 24;
constexpr int kKeyWidth = 124;
constexpr int kKeyHeight = 30;
constexpr int kKeyGapX = 10;
constexpr int kKeyGapY = 10;
constexpr int kRows = 9;
constexpr int kCommandWidth = 112;
constexpr int kCommandHeight = 32;
// Three key columns and their two gaps, 3 × 124 + 2 × 10 = 392 pixels, then the right margin, all
// counted from kKeysLeft.
constexpr int kWidth = kKeysLeft + 3 * kKeyWidth + 2 * kKeyGapX + kMargin;
// The height follows the picture alone; the key grid and the command row are placed inside it.
constexpr int kHeight = kMargin + RemotePicture::kSize.height() + kMargin;

}  // namespace

CRemoteDlg::CRemoteDlg(PageContext& context, QWidget* parent) : QDialog(parent), context_(context) {
  setObjectName(QStringLiteral("CRemoteDlg"));
  setModal(false);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, art::PageBackground());
  setPalette(pal);
  setAutoFillBackground(true);

  picture_ = new QLabel(this);
  SetCtrlId(picture_, kPicture);
  picture_->setGeometry(QRect(QPoint(kMargin, kMargin), RemotePicture::kSize));
  picture_->installEventFilter(this);

  // Functions count from 1. For k = 10: column (10 − 1) / 9 = 1 and row 9 % 9 = 0, so function 10
  // heads the second column.
  for (int k = 1; k <= kKeyCount; ++k) {
    auto* b = new QPushButton(this);
    SetCtrlId(b, KeyId(k));
    b->setAutoDefault(false);
    const int column = (k - 1) / kRows;
    const int row = (k - 1) % kRows;
    b->setGeometry(kKeysLeft + column * (kKeyWidth + kKeyGapX),
                   kMargin + row * (kKeyHeight + kKeyGapY), kKeyWidth, kKeyHeight);
    // The filter follows hover and focus on each key to light it on the picture.
    b->installEventFilter(this);
    connect(b, &QPushButton::clicked, this, [this, k] { Learn(k); });
    // keys_ is indexed by function minus one, which is the index KeyButton reads.
    keys_[static_cast<std::size_t>(k - 1)] = b;
  }

  auto* rule = new QFrame(this);
  rule->setFrameShape(QFrame::HLine);
  rule->setFrameShadow(QFrame::Sunken);
  // The command row rests on the bottom margin, with the rule 18 pixels above it.
  const int commandsTop = kHeight - kMargin - kCommandHeight;
  rule->setGeometry(kKeysLeft, commandsTop - 18, kWidth - kKeysLeft - kMargin, 2);
  apply_ = new QPushButton(this);
  SetCtrlId(apply_, kApply);
  load_ = new QPushButton(this);
  SetCtrlId(load_, kLoadFile);
  save_ = new QPushButton(this);
  SetCtrlId(save_, kSaveFile);
  // The commands are placed right to left: Save at the right edge, then Load and Apply, each one
  // width and one gap further left. Left to right they read Apply, Load, Save.
  int x = kWidth - kMargin - kCommandWidth;
  for (QPushButton* b : {save_, load_, apply_}) {
    b->setAutoDefault(false);
    b->setGeometry(x, commandsTop, kCommandWidth, kCommandHeight);
    x -= kCommandWidth + kKeyGapX;
  }
  // Tab moves from the last key to the commands in their on-screen order.
  setTabOrder(keys_.back(), apply_);
  setTabOrder(apply_, load_);
  setTabOrder(load_, save_);
  connect(apply_, &QPushButton::clicked, this, &CRemoteDlg::Apply);
  connect(load_, &QPushButton::clicked, this, &CRemoteDlg::LoadFile);
  connect(save_, &QPushButton::clicked, this, &CRemoteDlg::SaveFile);
  setFixedSize(kWidth, kHeight);
  Refresh();
  Retext();
}

CRemoteDlg::~CRemoteDlg() = default;

QSize CRemoteDlg::sizeHint() const {
  return {kWidth, kHeight};
}

// Null for any function outside 1..kKeyCount, so callers inside the loops can use it without a
// check.
QPushButton* CRemoteDlg::KeyButton(int function) const {
  if (function < 1 || function > kKeyCount) return nullptr;
  return keys_[static_cast<std::size_t>(function - 1)];
}

void CRemoteDlg::Retext() {
  const UiLanguage& lang = context_.language;
  // The language file's texts come first; the built-in captions below only fill what it left
  // empty.
  lang.ApplyDialogTexts(this, kDialog);
  if (windowTitle().isEmpty()) setWindowTitle(lang.Pick("遥控学习", "Learn remoter control"));
  for (int k = 1; k <= kKeyCount; ++k) {
    QPushButton* b = KeyButton(k);
    if (b->text().isEmpty()) {
      const Caption& c = kCaptions[k - 1];
      b->setText(lang.Pick(c.chinese, c.english));
    }
  }
  if (apply_->text().isEmpty()) apply_->setText(lang.Pick("应用参数", "Apply"));
  if (load_->text().isEmpty()) load_->setText(lang.Pick("载入参数", "Load file"));
  if (save_->text().isEmpty()) save_->setText(lang.Pick("保存参数", "Save file"));
  picture_->setAccessibleName(lang.Pick("遥控器图片", "Picture of the remote control"));
  // The tooltips and the picture hold language-dependent text, so they are built again.
  Refresh();
  if (study_) study_->Retext();
}

void CRemoteDlg::Refresh() {
  const UiLanguage& lang = context_.language;
  // The table is read by function number, from 1 up; a code of 0 means the key is not learnt.
  const core::link::RemoteKeyTable table = context_.session.Records().RemoteKeys();
  for (int k = 1; k <= kKeyCount; ++k) {
    const std::uint8_t code = table[static_cast<std::size_t>(k)];
    const QString state =
        code == 0 ? lang.Pick("未学习", "Not learnt")
                  : lang.Pick("已学习，键码 %1", "Learnt, code %1")
                        .arg(QStringLiteral("%1").arg(code, 2, 16, QLatin1Char('0')).toUpper());
    QPushButton* b = KeyButton(k);
    b->setToolTip(state);
    b->setAccessibleDescription(state);
  }
  ShowPicture();
}

void CRemoteDlg::ShowPicture() {
  RemotePicture picture;
  picture.english = context_.language.English();
  const core::link::RemoteKeyTable table = context_.session.Records().RemoteKeys();
  for (int k = 1; k <= kKeyCount; ++k) {
    // picture.learnt counts from 0 while the table counts from 1, hence the shifted index.
    picture.learnt[static_cast<std::size_t>(k - 1)] = table[static_cast<std::size_t>(k)] != 0;
  }
  picture.highlighted = highlighted_;
  picture_->setPixmap(picture.Render(picture_->devicePixelRatioF()));
}

bool CRemoteDlg::eventFilter(QObject* watched, QEvent* event) {
  if (watched == picture_) {
    if (event->type() == QEvent::MouseButtonRelease) {
      const auto* mouse = static_cast<QMouseEvent*>(event);
      // FunctionAt gives 0 away from any key, and 0 starts nothing.
      const int function = RemotePicture::FunctionAt(mouse->position().toPoint());
      if (mouse->button() == Qt::LeftButton && function != 0) Learn(function);
    } else if (event->type() == QEvent::Show) {
      ShowPicture();
    }
    // Returning false lets every event reach its normal handling as well.
    return false;
  }
  // The key under the mouse, else the focused one, lights on the picture.
  int function = 0;
  for (int k = 1; k <= kKeyCount && function == 0; ++k) {
    if (watched == KeyButton(k)) function = k;
  }
  // Events of widgets other than the picture and the keys pass through untouched.
  if (function == 0) return false;
  switch (event->type()) {
    case QEvent::Enter:
      hovered_ = function;
      break;
    case QEvent::Leave:
      // Leave clears the hover only when it belongs to this key, so an Enter on the next key that
      // came first is kept.
      if (hovered_ == function) hovered_ = 0;
      break;
    case QEvent::FocusIn:
      focused_ = function;
      break;
    case QEvent::FocusOut:
      if (focused_ == function) focused_ = 0;
      break;
    default:
      return false;
  }
  // Hover wins over focus. With key 3 focused and key 12 under the mouse, key 12 is lit; when the
  // mouse leaves 12, key 3 is lit again.
  const int lit = hovered_ != 0 ? hovered_ : focused_;
  // Drawn again only when the lit key actually changes.
  if (lit != highlighted_) {
    highlighted_ = lit;
    ShowPicture();
  }
  return false;
}

void CRemoteDlg::Notice(const char* chinese, const char* english) {
  // With no notice sink set, the message is dropped.
  if (context_.showNotice) context_.showNotice(context_.language.Pick(chinese, english), 1100);
}

bool CRemoteDlg::RequireConnection() {
  if (context_.session.IsOpen()) return true;
  Notice("请先连接机器再进行此操作!", "Please connect the device first!");
  return false;
}

void CRemoteDlg::Learn(int function) {
  // A second learn is ignored while a learning dialog is open.
  if (function < 1 || function > kKeyCount || study_) return;
  // Without a processor nobody would ever answer the learning dialog.
  if (!RequireConnection()) return;
  core::Session& session = context_.session;
  // If the session does not start learning, no dialog opens.
  if (!session.LearnRemoteKey(function)) return;
  auto* study = new CRemoteStudyDlg(
      context_.language, function, [&session] { session.EndRemoteLearning(); }, this);
  study->setAttribute(Qt::WA_DeleteOnClose);
  // Application-modal, so no other key can start learning while this one waits.
  study->setWindowModality(Qt::ApplicationModal);
  study_ = study;
  study->adjustSize();
  // Centred on this window.
  study->move(geometry().center() - study->rect().center());
  study->show();
}

void CRemoteDlg::KeyLearnt(std::uint8_t code) {
  // The table already holds the code: the receiving thread wrote it first.
  Refresh();
  // The tooltips and picture update first; an open learning dialog then shows the code too.
  if (study_) study_->ShowCode(code);
}

void CRemoteDlg::Apply() {
  if (!RequireConnection()) return;
  // Sends the session's key table to the device.
  context_.session.ApplyRemoteKeys();
  Notice("遥控器键码保存成功!", "Save successed !");
}

void CRemoteDlg::LoadFile() {
  if (!RequireConnection()) return;
  const QString chosen = context_.prompts.OpenFile(this, kFilter);
  if (chosen.isEmpty()) return;
  const UiLanguage& lang = context_.language;
  const auto result =
      core::presets::LoadRemoteFile(chosen.toStdString(), context_.session.Records());
  if (!result) {
    const QString path = QString::fromStdString(result.path);
    if (result.code == core::presets::FileResult::Code::WrongSize) {
      // Nothing taken, nothing sent: a table of another length is no table.
      context_.prompts.Message(
          this, lang.Pick("无法读取文件", "Can't read file"),
          lang.Pick("遥控文件“%1”有%2字节，不是%3字节的遥控文件，未载入。",
                    "The remote file \"%1\" is %2 bytes long, not the %3 bytes of a remote data "
                    "file; nothing was loaded.")
              .arg(QFileInfo(path).fileName())
              .arg(static_cast<qulonglong>(result.size))
              .arg(static_cast<qulonglong>(core::presets::kRemoteFileSize)),
          Prompts::Icon::Warning);
    } else {
      // The error number is turned into the system's message text.
      const QString reason = QString::fromLocal8Bit(std::strerror(result.error));
      context_.prompts.Message(
          this, lang.Pick("无法读取文件", "Can't read file"),
          lang.Pick("无法读取文件：\n%1\n%2", "Can't read file:\n%1\n%2").arg(path, reason),
          Prompts::Icon::Warning);
    }
    Notice("载入遥控文件失败", "Failed to load the remote file");
    return;
  }
  // The table is sent to the device and the window rebuilt only after a successful load.
  context_.session.ApplyRemoteKeys();
  Refresh();
  Notice("载入遥控文件成功", "Remote file loaded");
}

void CRemoteDlg::SaveFile() {
  if (!RequireConnection()) return;
  const QString chosen =
      context_.prompts.SaveFile(this, QStringLiteral("remote"), kExtension, kFilter);
  if (chosen.isEmpty()) return;
  const UiLanguage& lang = context_.language;
  // The file dialog asked about the name it was given; a name whose
  // extension is replaced is asked about here.
  const QString target =
      QString::fromStdString(core::presets::RemoteFileName(chosen.toStdString()));
  // Asked only when the name changed and the new name already exists; answering no saves nothing.
  if (target != chosen && QFileInfo::exists(target) &&
      !context_.prompts.Question(
          this, lang.Pick("信息", "Information"),
          lang.Pick("“%1”已存在。\n要替换它吗?", "%1 already exists.\nDo you want to replace it?")
              .arg(QFileInfo(target).fileName()))) {
    return;
  }
  const auto result =
      core::presets::SaveRemoteFile(chosen.toStdString(), context_.session.Records().RemoteKeys());
  if (!result) {
    context_.prompts.Message(
        this, lang.Pick("无法写入文件", "Can't write to file"),
        lang.Pick("错误码=%1，无法写入文件：\n%2\n可能是写保护。",
                  "Errcode=%1,Can't write to file:\n%2\nProbaby it is write protected.")
            .arg(result.error)
            .arg(QString::fromStdString(result.path)),
        Prompts::Icon::Warning);
    // A failed save shows both the message box and the short notice.
    Notice("保存遥控文件失败", "Failed to save the remote file");
    return;
  }
  Notice("保存遥控文件成功", "Remote file saved");
}

}  // namespace ui
