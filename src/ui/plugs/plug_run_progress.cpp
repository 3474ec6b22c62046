/*
 * Builds and closes the busy window of a plug run. The window has a bar with no range, and its
 * Cancel asks the session's plug runs to stop, then keeps the window up with a cancelling text.
 * The closer first cuts the Cancel link, so closing the window is not taken as a cancel.
 */
#include "ui/plugs/plug_run_progress.h"

#include <QProgressDialog>

#include "core/session.h"
#include "ui/shell/page_context.h"
#include "ui/shell/ui_language.h"

namespace ui {

QProgressDialog* ShowPlugRunProgress(QWidget* owner, PageContext& context, const QString& text,
                                     const QString& title, Qt::WindowModality modality,
                                     std::function<void()> cancelled) {
  const UiLanguage& lang = context.language;
  // A range of 0 to 0 gives a moving bar with no value.
  auto* progress = new QProgressDialog(text, lang.Pick("取消", "Cancel"), 0, 0, owner);
  progress->setWindowTitle(title);
  progress->setWindowModality(modality);
  progress->setMinimumDuration(0);
  progress->setAutoClose(false);
  progress->setAutoReset(false);
  progress->setAttribute(Qt::WA_DeleteOnClose);
  QObject::connect(progress, &QProgressDialog::canceled, progress,
                   [&context, progress, cancelled = std::move(cancelled)] {
                     if (cancelled) cancelled();
                     context.session.PlugRuns().Cancel();
                     progress->setLabelText(context.language.Pick("正在取消……", "Cancelling..."));
                     // Shown again after the cancel, so the cancelling text stays up until the
                     // owner closes the window.
                     progress->show();
                   });
  progress->show();
  return progress;
}

void ClosePlugRunProgress(QProgressDialog* progress) {
  if (progress == nullptr) return;
  QObject::disconnect(progress, &QProgressDialog::canceled, nullptr, nullptr);
  progress->close();
}

}  // namespace ui
