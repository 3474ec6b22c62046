/*
 * Redirects a wheel event aimed at a widget inside owner to the focused widget inside owner, when
 * takes accepts that widget. It sends a copy placed in the focused widget's coordinates and
 * swallows the original. WheelToFocusedSlider applies this only to focused sliders.
 */
#include "ui/shell/focus_wheel.h"

#include <QApplication>
#include <QWheelEvent>

#include "ui/controls/x_bmp_slider.h"

namespace ui {

bool WheelToFocus(QWidget& owner, QObject* watched, QEvent* event,
                  const std::function<bool(QWidget& focus)>& takes) {
  if (event->type() != QEvent::Wheel || !watched->isWidgetType()) return false;
  auto* target = static_cast<QWidget*>(watched);
  if (target != &owner && !owner.isAncestorOf(target)) return false;
  QWidget* focus = QApplication::focusWidget();
  // focus == target also stops recursion, because the copy sent to focus comes back through this
  // filter with focus as its target.
  if (focus == nullptr || focus == target || !owner.isAncestorOf(focus)) return false;
  if (!takes(*focus)) return false;
  auto* wheel = static_cast<QWheelEvent*>(event);
  // The position is mapped so focus sees the wheel at its own coordinates.
  const QPointF local = focus->mapFromGlobal(wheel->globalPosition());
  QWheelEvent copy(local, wheel->globalPosition(), wheel->pixelDelta(), wheel->angleDelta(),
                   wheel->buttons(), wheel->modifiers(), wheel->phase(), wheel->inverted());
  QCoreApplication::sendEvent(focus, &copy);
  return true;
}

bool WheelToFocusedSlider(QWidget& owner, QObject* watched, QEvent* event) {
  return WheelToFocus(owner, watched, event,
                      [](QWidget& focus) { return qobject_cast<CXBmpSlider*>(&focus) != nullptr; });
}

}  // namespace ui
