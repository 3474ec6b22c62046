/*
 * Fills a PageRegistry with factories and builds nothing itself; the registry calls the lambdas
 * later. RegisterEditorPages maps each editor page id to a lambda that creates the page widget
 * from the page context, the parent and a sub-page number, and leaves the entry's remaining three
 * slots empty. RegisterEditorDialogs adds modeless dialogs as ModelessFactory entries, whose
 * create, retext and refresh callbacks build a dialog and later update its texts and values.
 */
#include "ui/editors/editor_pages.h"

#include "ui/editors/auto_sub_dlg.h"
#include "ui/editors/compressor_page.h"
#include "ui/editors/delay_page.h"
#include "ui/editors/effects_page.h"
#include "ui/editors/loudness_dlg.h"
#include "ui/editors/music_input_dlg.h"
#include "ui/editors/music_input_set_dlg.h"
#include "ui/editors/music_page.h"
#include "ui/editors/output_page.h"
#include "ui/editors/record_page.h"
#include "ui/editors/sound_field_page.h"
#include "ui/shell/command_ids.h"
#include "ui/shell/page_registry.h"

namespace ui {

void RegisterEditorPages(PageRegistry& registry) {
  // Pages whose constructor takes a sub-page get the number passed through; the record, delay and
  // sound field factories ignore it.
  registry.Register(ids::kMusicPage,
                    {[](PageContext& context, QWidget* parent, int sub) -> QWidget* {
                       return new CDialogMusic(context, parent, sub);
                     },
                     {},
                     {},
                     {}});
  registry.Register(ids::kOutputPage,
                    {[](PageContext& context, QWidget* parent, int sub) -> QWidget* {
                       return new CDialogOutput(context, parent, sub);
                     },
                     {},
                     {},
                     {}});
  registry.Register(ids::kRecordPage,
                    {[](PageContext& context, QWidget* parent, int) -> QWidget* {
                       return new CDialogRec(context, parent);
                     },
                     {},
                     {},
                     {}});
  registry.Register(ids::kCompressorPage,
                    {[](PageContext& context, QWidget* parent, int sub) -> QWidget* {
                       return new CCompDlg(context, parent, sub);
                     },
                     {},
                     {},
                     {}});
  registry.Register(ids::kDelayPage,
                    {[](PageContext& context, QWidget* parent, int) -> QWidget* {
                       return new CDelayDlg(context, parent);
                     },
                     {},
                     {},
                     {}});
  registry.Register(ids::kSoundFieldPage,
                    {[](PageContext& context, QWidget* parent, int) -> QWidget* {
                       return new CSSVCDlg(context, parent);
                     },
                     {},
                     {},
                     {}});
  registry.Register(ids::kEffectsPage,
                    {[](PageContext& context, QWidget* parent, int sub) -> QWidget* {
                       return new CDialogEfx(context, parent, sub);
                     },
                     {},
                     {},
                     {}});
}

void RegisterEditorDialogs(PageRegistry& registry) {
  // Both dialogs re-text themselves: a model's template has texts of its own
  // and the input-set dialog names its rows after the processor's report.
  ModelessFactory source;
  // The dialog is chosen by template id: the settings id builds the input-set dialog, and any
  // other id builds the input dialog with that id as its template.
  source.create = [](PageContext& context, int templateId) -> QWidget* {
    if (templateId == ids::kInputSourceSettingsDialog) return new CDialogMusicInputSet(context);
    return new CDialogMusicInput(context, templateId);
  };
  // qobject_cast returns null for a widget that is not a CDialogMusicInput, so the call is skipped
  // for such a dialog.
  source.retext = [](QWidget* dialog) {
    if (auto* d = qobject_cast<CDialogMusicInput*>(dialog)) d->Retext();
  };
  source.refresh = [](QWidget* dialog) {
    if (auto* d = qobject_cast<CDialogMusicInput*>(dialog)) d->Refresh();
  };
  registry.RegisterDialog(ModelessDialog::InputSource, source);
  // The settings entry copies the source entry's retext and refresh callbacks as they are. Only
  // create is replaced, and it builds the set dialog whatever template id arrives.
  ModelessFactory set = source;
  set.create = [](PageContext& context, int) -> QWidget* {
    return new CDialogMusicInputSet(context);
  };
  registry.RegisterDialog(ModelessDialog::InputSourceSettings, set);

  // "Features" and the auto-sub dialog: each re-texts itself (the
  // accessible names follow the captions).
  ModelessFactory loudness;
  // Built from the context alone; the template id is ignored.
  loudness.create = [](PageContext& context, int) -> QWidget* { return new CloudnessDlg(context); };
  loudness.retext = [](QWidget* dialog) {
    if (auto* d = qobject_cast<CloudnessDlg*>(dialog)) d->Retext();
  };
  loudness.refresh = [](QWidget* dialog) {
    if (auto* d = qobject_cast<CloudnessDlg*>(dialog)) d->Refresh();
  };
  registry.RegisterDialog(ModelessDialog::Loudness, loudness);
  // Follows the same pattern as the loudness entry: create ignores the template id, and the two
  // callbacks act only after a successful cast.
  ModelessFactory autoSub;
  autoSub.create = [](PageContext& context, int) -> QWidget* { return new CAutoSubDlg(context); };
  autoSub.retext = [](QWidget* dialog) {
    if (auto* d = qobject_cast<CAutoSubDlg*>(dialog)) d->Retext();
  };
  autoSub.refresh = [](QWidget* dialog) {
    if (auto* d = qobject_cast<CAutoSubDlg*>(dialog)) d->Refresh();
  };
  registry.RegisterDialog(ModelessDialog::AutoSub, autoSub);
}

}  // namespace ui
