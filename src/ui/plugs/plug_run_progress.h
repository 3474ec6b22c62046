#pragma once

#include <QString>
#include <Qt>
#include <functional>

class QProgressDialog;
class QWidget;

namespace ui {

struct PageContext;

// The busy window of a plug run (a scene, reading the plugs, the reset):
// a moving bar, `text`, and a Cancel that stops the run at its next pause.
// After a cancel the window stays, saying so, until its owner closes it at
// the run's end; `cancelled` runs first. Shown at once; deleted on close.
QProgressDialog* ShowPlugRunProgress(QWidget* owner, PageContext& context, const QString& text,
                                     const QString& title, Qt::WindowModality modality,
                                     std::function<void()> cancelled = {});
// Closes it at the run's end, without that counting as a cancel (a
// progress window's close would otherwise say it was cancelled).
void ClosePlugRunProgress(QProgressDialog* progress);

}  // namespace ui
