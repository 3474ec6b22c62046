/*
 * Runs a wait whose bar cycles rather than measures progress: a step timer adds 10 every kStepMs
 * and wraps past 100 to 0. A single-shot time-out ends the wait by running the cancel action,
 * rejecting, then calling onTimeout. A successful wait ends through Finish, which stops the step
 * and time-out timers and either accepts at once or fills the bar and accepts when the single-shot
 * finish timer fires. WaitFor retargets the stored request, so a later cancel or time-out acts on
 * the new operation.
 */
#include "ui/app/wait_dlg.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "ui/shell/command_ids.h"
#include "ui/controls/ctrl_id.h"
#include "ui/app/dialog_style.h"
#include "ui/shell/ui_language.h"

namespace ui {

CWaitDlg::CWaitDlg(const UiLanguage& language, const QString& text, Request request,
                   std::function<void(Request)> cancelAction, std::function<void()> onTimeout,
                   QWidget* parent, int timeoutMs)
    : QDialog(parent),
      bar_(new QProgressBar(this)),
      text_(new QLabel(this)),
      cancel_(new QPushButton(this)),
      step_(new QTimer(this)),
      timeout_(new QTimer(this)),
      finish_(new QTimer(this)),
      request_(request),
      cancelAction_(std::move(cancelAction)),
      onTimeout_(std::move(onTimeout)) {
  SetDialogBackground(this);
  setWindowTitle(language.Pick("请稍候", "Please wait"));
  // Without the title-bar close button, the dialog is left through Cancel, Escape, the time-out or
  // Finish.
  setWindowFlag(Qt::WindowCloseButtonHint, false);
  SetCtrlId(bar_, ids::progress::kBar);
  bar_->setRange(0, 100);
  bar_->setValue(0);
  bar_->setTextVisible(false);
  SetCtrlId(text_, ids::progress::kText);
  text_->setText(text);
  text_->setAlignment(Qt::AlignCenter);
  text_->setWordWrap(true);
  SetCtrlId(cancel_, ids::progress::kCancel);
  cancel_->setText(language.Pick("取消", "Cancel"));
  // Keeps the button from becoming the default, so Enter does not press Cancel and run the cancel
  // action.
  cancel_->setAutoDefault(false);
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(20, 16, 20, 12);
  layout->addWidget(text_);
  layout->addWidget(bar_);
  layout->addWidget(cancel_, 0, Qt::AlignRight);
  setFixedSize(380, 140);

  connect(step_, &QTimer::timeout, this, &CWaitDlg::Step);
  timeout_->setSingleShot(true);
  connect(timeout_, &QTimer::timeout, this, &CWaitDlg::OnTimeout);
  finish_->setSingleShot(true);
  // Fires once, after Finish's delay has shown a full bar; it accepts, so the cancel action does
  // not run.
  connect(finish_, &QTimer::timeout, this, [this] {
    StopTimers();
    accept();
  });
  // The first wait uses the constructor's time-out (kTimeoutMs unless given); later Rearm calls
  // default to kRearmTimeoutMs.
  Rearm(timeoutMs);
}

void CWaitDlg::Rearm(int timeoutMs) {
  // QTimer::start restarts a running timer, so Rearm in the middle of a wait sets the full
  // timeoutMs again rather than adding to what is left.
  step_->start(kStepMs);
  timeout_->start(timeoutMs);
}

int CWaitDlg::RemainingMs() const { return timeout_->remainingTime(); }

void CWaitDlg::Finish(int delayMs) {
  step_->stop();
  timeout_->stop();
  // A zero or negative delay accepts at once, without a full bar and without starting the finish
  // timer.
  if (delayMs <= 0) {
    accept();
    return;
  }
  // Example: Finish(500) stops the cycling, shows 100 and accepts half a second later.
  bar_->setValue(100);
  finish_->start(delayMs);
}

int CWaitDlg::Progress() const { return bar_->value(); }
QString CWaitDlg::Text() const { return text_->text(); }

void CWaitDlg::SetMessage(const QString& text, const QColor& color) {
  text_->setText(text);
  QPalette pal = palette();
  if (color.isValid()) pal.setColor(QPalette::WindowText, color);
  text_->setPalette(pal);
}

QColor CWaitDlg::TextColor() const { return text_->palette().color(QPalette::WindowText); }

// Only the function changes; node and value stay from the earlier request.
void CWaitDlg::WaitFor(std::uint8_t function) {
  request_.function = function;
  Rearm();
}

void CWaitDlg::Step() {
  // Example: 90 becomes 100, then 110 wraps to 0, so the bar repeats every 11 steps (about 1.65 s
  // at 150 ms).
  const int v = bar_->value() + 10;
  bar_->setValue(v > 100 ? 0 : v);
}

// Cancel and Escape run the cancel action with the current request before closing.
void CWaitDlg::reject() {
  if (cancelAction_) cancelAction_(request_);
  StopTimers();
  QDialog::reject();
}

// Calls QDialog::reject directly rather than this class's reject, so the cancel action runs once;
// onTimeout runs after the dialog has closed.
void CWaitDlg::OnTimeout() {
  if (cancelAction_) cancelAction_(request_);
  StopTimers();
  QDialog::reject();
  if (onTimeout_) onTimeout_();
}

void CWaitDlg::StopTimers() {
  step_->stop();
  timeout_->stop();
  finish_->stop();
}

}  // namespace ui
