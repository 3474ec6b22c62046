/*
 * Caches a chart background pixmap that matches the widget's device pixels and pixel ratio, and
 * raises an accessibility event only when the announced text really changes.
 */
#include "ui/controls/chart_support.h"

#include <QSizeF>
#include <QWidget>

namespace ui {

namespace {

// Logical size times the pixel ratio, rounded: 200×100 at a ratio of 1.5 gives 300×150 device
// pixels.
QSize DeviceSize(const QWidget& widget) {
  return (QSizeF(widget.size()) * widget.devicePixelRatioF()).toSize();
}

}  // namespace

bool BackgroundCache::Fits(const QWidget& widget) const {
  return !pixmap_.isNull() && pixmap_.devicePixelRatio() == widget.devicePixelRatioF() &&
         pixmap_.size() == DeviceSize(widget);
}

QPixmap& BackgroundCache::Restart(const QWidget& widget, const QColor& fill) {
  pixmap_ = QPixmap(DeviceSize(widget));
  pixmap_.setDevicePixelRatio(widget.devicePixelRatioF());
  pixmap_.fill(fill);
  return pixmap_;
}

void AnnounceChange(QObject* object, QAccessible::Event event, const QString& text,
                    QString& announced) {
  // Repeating the same text raises no event, so callers may call this on every repaint.
  if (text == announced) return;
  announced = text;
  QAccessibleEvent change(object, event);
  QAccessible::updateAccessibility(&change);
}

}  // namespace ui
