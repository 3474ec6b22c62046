#pragma once

#include <functional>

class QEvent;
class QObject;
class QWidget;

namespace ui {

// For an event filter installed on the application: a wheel turned anywhere
// over `owner` goes to the control that has the focus inside it, when
// `takes` accepts that control, so the slider being worked on turns
// wherever the cursor is. True when the wheel was handed on (the filter then
// swallows the original); false for every other event.
bool WheelToFocus(QWidget& owner, QObject* watched, QEvent* event,
                  const std::function<bool(QWidget& focus)>& takes);

// The same for dialogs whose wheel goes to a focused bitmap slider only.
bool WheelToFocusedSlider(QWidget& owner, QObject* watched, QEvent* event);

}  // namespace ui
