#pragma once

namespace ui {

class PageRegistry;

// The device remote's learning dialog (373) as the application's modeless
// remote dialog.
void RegisterRemoteDialogs(PageRegistry& registry);

}  // namespace ui
