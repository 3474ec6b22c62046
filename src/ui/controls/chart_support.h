#pragma once

#include <QAccessible>
#include <QColor>
#include <QPixmap>
#include <QString>

class QObject;
class QWidget;

namespace ui {

// The background of a painted chart (grid, labels, axes), drawn once for
// the widget's size and device pixel ratio and painted under every frame.
// The chart clears it when what the background shows changes; it is drawn
// again when the widget's size or pixel ratio (another screen) differs.
class BackgroundCache {
 public:
  // True while the pixmap was drawn for `widget`'s size at its pixel ratio.
  bool Fits(const QWidget& widget) const;
  // A new pixmap of `widget`'s size in device pixels at its pixel ratio,
  // filled with `fill`, for the chart to draw its background on.
  QPixmap& Restart(const QWidget& widget, const QColor& fill);
  void Clear() { pixmap_ = QPixmap(); }
  bool IsNull() const { return pixmap_.isNull(); }
  const QPixmap& Pixmap() const { return pixmap_; }

 private:
  QPixmap pixmap_;
};

// Tells assistive technology that `object`'s text of the kind `event` names
// (its name, description, ...) changed, when `text` differs from
// `announced`, which then holds it. Callers build `text` only while
// QAccessible::isActive().
void AnnounceChange(QObject* object, QAccessible::Event event, const QString& text,
                    QString& announced);

}  // namespace ui
