/*
 * Shows the small learning dialog for one remote function: the function's learning text, a
 * read-only field for the code the processor reports, and a Cancel button that turns into Close
 * once a code has arrived. ShowCode writes each code in hex and, on the first code, starts a timer
 * that accepts the dialog after kCloseDelayMs. Every way out of the dialog goes through done, and
 * the destructor covers destruction without done. ended_ makes onCancel_ run at most once, and
 * only when no code had arrived.
 */
#include "ui/plugs/remote_study_dlg.h"

#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "ui/controls/artwork.h"
#include "ui/controls/ctrl_id.h"
#include "ui/shell/ui_language.h"

namespace ui {

namespace {

using namespace ids::remote_study;

// What the dialog says while function k (index k - 1) is learnt. Kept as
// the processor's documentation has them, spelling included.
struct LearningTexts {
  // Both strings are UTF-8 and are decoded by LearningText.
  const char* chinese;
  const char* english;
};
constexpr LearningTexts kLearningTexts[] = {
    {"您正在学习的键：电源开关", "Learning key:Power"},
    {"您正在学习的键：Android主页", "Learning key:Android Home"},
    {"您正在学习的键：输入选择", "Learning key:Input"},
    {"您正在学习的键：向上选择", "Learning key:Up"},
    {"您正在学习的键：向下选择", "Learning key:Down"},
    {"您正在学习的键：向左选择", "Learning key:Left"},
    {"您正在学习的键：向右选择", "Learning key:Rgith"},
    {"您正在学习的键：确认/进入", "Learning key:OK/Enter"},
    {"您正在学习的键：Android菜单", "Learning key:Android Menu"},
    {"您正在学习的键：静音", "Learning key:Mute"},
    {"您正在学习的键：返回/取消", "Learning key:Back/Esc"},
    {"您正在学习的键：话筒音量+", "Learning key:Mic Vol+"},
    {"您正在学习的键：话筒音量-", "Learning key:Mic Vol-"},
    {"您正在学习的键：效果音量+", "Learning key:Effect Vol+"},
    {"您正在学习的键：效果音量-", "Learning key:Effect Vol-"},
    {"您正在学习的键：音乐音量+", "Learning key:Music Vol+"},
    {"您正在学习的键：音乐音量-", "Learning key:Music Vol-"},
    {"您正在学习的键：录音", "Learning key:Record"},
    {"您正在学习的键：模式一", "Learning key:Mode1"},
    {"您正在学习的键：模式二", "Learning key:Mode2"},
    {"您正在学习的键：模式三", "Learning key:Mode3"},
    {"您正在学习的键：模式四", "Learning key:Mode4"},
    {"您正在学习的键：升调", "Learning key:Up tone"},
    {"您正在学习的键：原调", "Learning key:Original tone"},
    {"您正在学习的键：降调", "Learning key:Down tone"},
};
// Ties the table to the 25 learnable functions.
static_assert(std::size(kLearningTexts) == 25);

}  // namespace

// Functions outside 1..25 give an empty string. Function 7 reads entry 6.
QString CRemoteStudyDlg::LearningText(int function, bool english) {
  if (function < 1 || function > static_cast<int>(std::size(kLearningTexts))) return {};
  const LearningTexts& t = kLearningTexts[function - 1];
  return QString::fromUtf8(english ? t.english : t.chinese);
}

CRemoteStudyDlg::CRemoteStudyDlg(const UiLanguage& language, int function,
                                 std::function<void()> onCancel, QWidget* parent)
    : QDialog(parent), language_(language), function_(function), onCancel_(std::move(onCancel)) {
  setObjectName(QStringLiteral("CRemoteStudyDlg"));
  // Its own texts: the remote dialog's re-text leaves it alone.
  SetDialogId(this, kDialog);
  // Only a title and a close button. Closing from the title bar rejects the dialog, which ends in
  // done like the buttons do.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, art::PageBackground());
  setPalette(pal);
  setAutoFillBackground(true);

  learningText_ = new QLabel(this);
  SetCtrlId(learningText_, kLearningText);
  QFont bold = learningText_->font();
  bold.setBold(true);
  learningText_->setFont(bold);
  keyCodeLabel_ = new QLabel(this);
  SetCtrlId(keyCodeLabel_, kKeyCodeLabel);
  keyCode_ = new QLineEdit(this);
  SetCtrlId(keyCode_, kKeyCode);
  keyCode_->setReadOnly(true);
  keyCode_->setAlignment(Qt::AlignCenter);
  keyCode_->setFixedWidth(64);
  keyCodeLabel_->setBuddy(keyCode_);
  closingNotice_ = new QLabel(this);
  SetCtrlId(closingNotice_, kClosingNotice);
  cancel_ = new QPushButton(this);
  SetCtrlId(cancel_, kCancel);
  close_ = new QPushButton(this);
  SetCtrlId(close_, kClose);
  // Close stays hidden until a code arrives, and Cancel is hidden then.
  close_->hide();
  cancel_->setAutoDefault(false);
  close_->setAutoDefault(false);

  auto* codeRow = new QHBoxLayout;
  codeRow->setSpacing(12);
  codeRow->addWidget(keyCodeLabel_);
  codeRow->addWidget(keyCode_);
  codeRow->addStretch(1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(cancel_);
  buttons->addWidget(close_);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(20, 16, 20, 14);
  layout->setSpacing(10);
  layout->addWidget(learningText_);
  layout->addLayout(codeRow);
  layout->addWidget(closingNotice_);
  layout->addStretch(1);
  layout->addLayout(buttons);

  closeTimer_ = new QTimer(this);
  closeTimer_->setSingleShot(true);
  // The automatic close and the Close button accept the dialog; Cancel rejects it. Only a close
  // that comes before a code reaches onCancel_.
  connect(closeTimer_, &QTimer::timeout, this, &QDialog::accept);
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
  connect(close_, &QPushButton::clicked, this, &QDialog::accept);
  Retext();
}

CRemoteStudyDlg::~CRemoteStudyDlg() {
  // Gone with its owner while the processor still waits for a key.
  if (!ended_ && !codeArrived_ && onCancel_) onCancel_();
}

QSize CRemoteStudyDlg::sizeHint() const {
  return QDialog::sizeHint().expandedTo(QSize(380, 170));
}

// Texts from ApplyDialogTexts win, and the fallbacks fill only empty ones. The learning text
// always comes from the table. The closing notice is set only after a code has arrived, so it
// stays blank before that.
void CRemoteStudyDlg::Retext() {
  language_.ApplyDialogTexts(this, kDialog);
  if (windowTitle().isEmpty()) setWindowTitle(language_.Pick("学习中……", "Learning"));
  if (keyCodeLabel_->text().isEmpty()) {
    keyCodeLabel_->setText(language_.Pick("请您按下遥控器上的对应的按键", "Key code:"));
  }
  if (cancel_->text().isEmpty()) cancel_->setText(language_.Pick("放弃学习", "Cancel"));
  if (close_->text().isEmpty()) close_->setText(language_.Pick("关闭", "Close"));
  learningText_->setText(LearningText(function_, language_.English()));
  if (codeArrived_)
    closingNotice_->setText(language_.Pick("窗口将自动关闭", "Window will be closed!"));
  keyCode_->setAccessibleName(language_.Pick("键码", "Key code"));
}

void CRemoteStudyDlg::ShowCode(std::uint8_t code) {
  // Two upper-case hex digits, zero-padded: 10 becomes "0A" and 255 becomes "FF". A repeated code
  // updates the field but does not restart the close timer.
  keyCode_->setText(QStringLiteral("%1").arg(code, 2, 16, QLatin1Char('0')).toUpper());
  if (codeArrived_) return;
  codeArrived_ = true;
  cancel_->hide();
  close_->show();
  close_->setFocus();
  closingNotice_->setText(language_.Pick("窗口将自动关闭", "Window will be closed!"));
  closeTimer_->start(kCloseDelayMs);
}

void CRemoteStudyDlg::done(int result) {
  // The timer is stopped so that it cannot accept the dialog again after a manual close. ended_
  // keeps onCancel_ from running both here and in the destructor.
  closeTimer_->stop();
  if (!ended_) {
    ended_ = true;
    if (!codeArrived_ && onCancel_) onCancel_();
  }
  QDialog::done(result);
}

}  // namespace ui
