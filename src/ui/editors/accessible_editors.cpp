/*
 * Registers an accessibility factory that gives five editor widgets their own interfaces: four are
 * charts whose value is the panel's text summary, and the small EQ preview is a pressable button.
 * The factory compares the class name Qt asks about, confirms the object with qobject_cast and
 * returns null otherwise, leaving that object to other factories or Qt's defaults.
 * InstallAccessibleEditors installs the shared controls' interfaces before this factory, so one
 * call covers both.
 */
#include "ui/editors/accessible_editors.h"

#include <QAccessible>
#include <QAccessibleWidget>

#include "ui/controls/accessible_controls.h"
#include "ui/editors/compress_panel_plus.h"
#include "ui/editors/delay_panel.h"
#include "ui/editors/eq_panel.h"
#include "ui/editors/small_eq_panel.h"
#include "ui/editors/sound_field_panel.h"

namespace ui {

namespace {

// The name falls back from the set accessible name to the panel's title and then to the widget
// default; the description falls back to the status line, and the value is always the status line.
class AccessibleEqPanel final : public QAccessibleWidget {
 public:
  explicit AccessibleEqPanel(CEqPanel* panel) : QAccessibleWidget(panel, QAccessible::Chart) {}

  QString text(QAccessible::Text t) const override {
    const CEqPanel& p = Panel();
    switch (t) {
      case QAccessible::Name:
        if (!p.accessibleName().isEmpty()) return p.accessibleName();
        return p.Title().isEmpty() ? QAccessibleWidget::text(t) : p.Title();
      case QAccessible::Description:
        return p.accessibleDescription().isEmpty() ? p.StatusLine() : p.accessibleDescription();
      case QAccessible::Value:
        return p.StatusLine();
      default:
        return QAccessibleWidget::text(t);
    }
  }

 private:
  // The widget is the CEqPanel that the factory checked with qobject_cast before building this
  // interface.
  CEqPanel& Panel() const { return *static_cast<CEqPanel*>(widget()); }
};

// The compressor's curve: a chart whose value is the page's summary of the
// four values and the switch.
class AccessibleCompressPanel final : public QAccessibleWidget {
 public:
  explicit AccessibleCompressPanel(CCompressPanelPlus* panel)
      : QAccessibleWidget(panel, QAccessible::Chart) {}

  QString text(QAccessible::Text t) const override {
    const auto& p = *static_cast<CCompressPanelPlus*>(widget());
    switch (t) {
      case QAccessible::Description:
        // An explicit description wins; otherwise the description repeats the summary that the
        // value also gives.
        return p.accessibleDescription().isEmpty() ? p.Summary() : p.accessibleDescription();
      case QAccessible::Value:
        return p.Summary();
      default:
        return QAccessibleWidget::text(t);
    }
  }
};

// The delay chart: its value is the list of the channels' delays.
class AccessibleDelayPanel final : public QAccessibleWidget {
 public:
  explicit AccessibleDelayPanel(CDelayPanel* panel) : QAccessibleWidget(panel, QAccessible::Chart) {}

  QString text(QAccessible::Text t) const override {
    const CDelayPanel& p = *static_cast<CDelayPanel*>(widget());
    switch (t) {
      case QAccessible::Name:
        // With no accessible name set, the name is this fixed English text rather than the widget
        // default.
        return p.accessibleName().isEmpty() ? QStringLiteral("Delay chart") : p.accessibleName();
      case QAccessible::Description:
        return p.accessibleDescription().isEmpty() ? p.DelaysText() : p.accessibleDescription();
      case QAccessible::Value:
        return p.DelaysText();
      default:
        return QAccessibleWidget::text(t);
    }
  }
};

// The room drawing of the sound-field page: its value is the room size and
// every point's position.
class AccessibleSoundFieldPanel final : public QAccessibleWidget {
 public:
  explicit AccessibleSoundFieldPanel(CSSVolumePanel* panel)
      : QAccessibleWidget(panel, QAccessible::Chart) {}

  QString text(QAccessible::Text t) const override {
    const CSSVolumePanel& p = *static_cast<CSSVolumePanel*>(widget());
    switch (t) {
      case QAccessible::Name:
        // Same fallback pattern as the delay chart: an explicit name or description wins,
        // otherwise the fixed name and the positions text.
        return p.accessibleName().isEmpty() ? QStringLiteral("Sound field") : p.accessibleName();
      case QAccessible::Description:
        return p.accessibleDescription().isEmpty() ? p.PositionsText() : p.accessibleDescription();
      case QAccessible::Value:
        return p.PositionsText();
      default:
        return QAccessibleWidget::text(t);
    }
  }
};

// The preview is the page's way to its effect EQ: a button to assistive
// technology, pressed as a click presses it.
class AccessibleSmallEqPanel final : public QAccessibleWidget {
 public:
  explicit AccessibleSmallEqPanel(CSmallEqPanel* panel)
      : QAccessibleWidget(panel, QAccessible::Button) {}

  // Adds the press action ahead of the actions the base interface already offers.
  QStringList actionNames() const override {
    return QStringList{pressAction()} + QAccessibleWidget::actionNames();
  }
  // A press clicks the panel only while it is enabled; any other action name goes to the base
  // handling.
  void doAction(const QString& name) override {
    if (name != pressAction()) {
      QAccessibleWidget::doAction(name);
    } else if (widget()->isEnabled()) {
      static_cast<CSmallEqPanel*>(widget())->Click();
    }
  }
};

QAccessibleInterface* EditorsFactory(const QString& className, QObject* object) {
  // The name check picks the interface, and qobject_cast confirms the object's type before it is
  // used as that panel.
  if (className == QLatin1String(CEqPanel::staticMetaObject.className())) {
    if (auto* panel = qobject_cast<CEqPanel*>(object)) return new AccessibleEqPanel(panel);
  } else if (className == QLatin1String(CCompressPanelPlus::staticMetaObject.className())) {
    if (auto* panel = qobject_cast<CCompressPanelPlus*>(object))
      return new AccessibleCompressPanel(panel);
  } else if (className == QLatin1String(CDelayPanel::staticMetaObject.className())) {
    if (auto* panel = qobject_cast<CDelayPanel*>(object)) return new AccessibleDelayPanel(panel);
  } else if (className == QLatin1String(CSSVolumePanel::staticMetaObject.className())) {
    if (auto* panel = qobject_cast<CSSVolumePanel*>(object))
      return new AccessibleSoundFieldPanel(panel);
  } else if (className == QLatin1String(CSmallEqPanel::staticMetaObject.className())) {
    if (auto* panel = qobject_cast<CSmallEqPanel*>(object))
      return new AccessibleSmallEqPanel(panel);
  }
  // Null for every other class, and for a name match whose object fails the cast.
  return nullptr;
}

}  // namespace

// The shared controls' factory goes in first, then this one for the editor panels.
void InstallAccessibleEditors() {
  InstallAccessibleControls();
  QAccessible::installFactory(EditorsFactory);
}

}  // namespace ui
