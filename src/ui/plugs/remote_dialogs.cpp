#include "ui/plugs/remote_dialogs.h"

#include "ui/plugs/remote_dlg.h"
#include "ui/shell/page_registry.h"

namespace ui {

void RegisterRemoteDialogs(PageRegistry& registry) {
  ModelessFactory remote;
  remote.create = [](PageContext& context, int) -> QWidget* { return new CRemoteDlg(context); };
  // The dialog re-texts itself: the key captions, the picture and an open
  // learning dialog follow the language.
  remote.retext = [](QWidget* dialog) {
    if (auto* d = qobject_cast<CRemoteDlg*>(dialog)) d->Retext();
  };
  remote.refresh = [](QWidget* dialog) {
    if (auto* d = qobject_cast<CRemoteDlg*>(dialog)) d->Refresh();
  };
  remote.remoteKey = [](QWidget* dialog, std::uint8_t code) {
    if (auto* d = qobject_cast<CRemoteDlg*>(dialog)) d->KeyLearnt(code);
  };
  registry.RegisterDialog(ModelessDialog::DeviceRemote, std::move(remote));
}

}  // namespace ui
