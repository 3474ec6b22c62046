/*
 * Sends a smart-plug command at once and opens the application's wait dialog only if the
 * single-shot delay timer fires first. Start records the text and command for that dialog.
 * ReplaceText and Cancel stop the timer so the dialog does not open. The other methods forward to
 * an open wait dialog.
 */
#include "ui/app/plug_wait.h"

#include <QTimer>

#include "core/session.h"
#include "ui/app/rv4470v13_app.h"
#include "ui/app/wait_dlg.h"

namespace ui {

PlugWait::PlugWait(CRV4470v13App& app, QObject* parent)
    : QObject(parent), app_(app), delay_(new QTimer(this)) {
  delay_->setSingleShot(true);
  connect(delay_, &QTimer::timeout, this, [this] {
    delay_->stop();
    app_.ShowWaitDialog(text_, code_, node_, value_, color_);
  });
}

void PlugWait::Start(const QString& text, std::uint8_t code, std::uint8_t node, std::uint8_t value,
                     int delayMs) {
  text_ = text;
  // The colour is reset so one from an earlier wait does not carry over. Restarting the timer
  // replaces any pending delay.
  color_ = QColor();
  code_ = code;
  node_ = node;
  value_ = value;
  app_.Session().StartPlugCommand(code, node, value);
  delay_->start(delayMs);
}

void PlugWait::ReplaceText(const QString& text) {
  text_ = text;
  delay_->stop();
}

void PlugWait::Cancel() {
  delay_->stop();
}

bool PlugWait::WaitOpen() const {
  return app_.WaitDialog() != nullptr;
}

void PlugWait::ShowWaitText(const QString& text, const QColor& color) {
  if (CWaitDlg* wait = app_.WaitDialog()) {
    wait->SetMessage(text, color);
    return;
  }
  // With no dialog open, the text and colour are kept for the dialog the timer may still open.
  text_ = text;
  color_ = color;
}

void PlugWait::FinishWait(int delayMs) {
  if (CWaitDlg* wait = app_.WaitDialog()) wait->Finish(delayMs);
}

void PlugWait::ContinueWait(std::uint8_t code) {
  if (CWaitDlg* wait = app_.WaitDialog()) wait->WaitFor(code);
}

void PlugWait::SetWaitCancelled(const QObject* owner,
                                std::function<void(std::uint8_t code)> action) {
  cancelOwner_ = owner;
  app_.SetPlugCancelAction(
      [action = std::move(action)](CWaitDlg::Request request) { action(request.function); });
}

void PlugWait::ClearWaitCancelled(const QObject* owner) {
  // Only the owner that last set the cancel action can clear it.
  if (owner != cancelOwner_) return;
  cancelOwner_ = nullptr;
  app_.SetPlugCancelAction({});
}

}  // namespace ui
