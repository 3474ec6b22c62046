/*
 * Carries out the device-mode and mode-file commands: loading and storing the four device modes,
 * reading a mode file into the session, writing one out, and the factory reset. Each command does
 * nothing, or only shows a notice, while the session is closed, and it asks before replacing
 * settings. Loading a file applies it to the session, starts a write-all and remembers the mode
 * slot the file name gives. SyncEnded consumes that slot and stores it only when the sync was a
 * write-all that ended with protocolOk.
 */
#include "ui/app/mode_commands.h"

#include <QApplication>
#include <QFileInfo>
#include <QTimer>
#include <algorithm>
#include <cstring>
#include <utility>

#include "core/presets/mode_file.h"
#include "core/session.h"
#include "core/trace.h"
#include "ui/app/main_frame.h"
#include "ui/shell/prompts.h"
#include "ui/app/rv4470v13_app.h"

namespace ui {

namespace {

// Indexed by ClampMode's result, so any mode number picks one of these four names.
const char* const kModeZh[] = {"一", "二", "三", "四"};
const char* const kModeDigits[] = {"1", "2", "3", "4"};

// Out-of-range numbers are pulled to the nearest mode, e.g. 7 gives 3 and -1 gives 0.
int ClampMode(int n) {
  return std::clamp(n, 0, 3);
}

}  // namespace

ModeCommands::ModeCommands(CRV4470v13App& app, CMainFrame& frame, QWidget* owner)
    : QObject(owner), app_(app), frame_(frame), session_(app.Session()), owner_(owner) {}

void ModeCommands::LoadMode(int n) {
  if (!session_.IsOpen()) return;
  const UiLanguage& lang = app_.Language();
  const int m = ClampMode(n);
  // The user is asked only when the settings have changed. The sync dialog opens only when the
  // session accepts the load.
  if (session_.Records().SettingsChanged()) {
    const QString text =
        lang.English()
            ? QStringLiteral("Setting changed ! Are you sure load mode%1?").arg(kModeDigits[m])
            : QString::fromUtf8("参数已更改，确定要直接载入模式%1?")
                  .arg(QString::fromUtf8(kModeZh[m]));
    if (!app_.Prompter().Question(owner_, lang.Pick("信息", "Information"), text)) return;
  }
  if (session_.LoadMode(m)) app_.ShowSyncDialog(QString());
}

void ModeCommands::StoreMode(int n) {
  if (!session_.IsOpen()) return;
  const UiLanguage& lang = app_.Language();
  const int m = ClampMode(n);
  // Storing always asks first, because it overwrites a device mode.
  const QString text =
      lang.English()
          ? QStringLiteral("Save to machine mode %1?").arg(kModeDigits[m])
          : QString::fromUtf8("确定要保存至机器模式%1?").arg(QString::fromUtf8(kModeZh[m]));
  if (!app_.Prompter().Question(owner_, lang.Pick("信息", "Information"), text)) return;
  SaveToMode(m);
  // The delayed notice is bound to this object and reads the language again when it fires, so a
  // language switch in between is honoured.
  QTimer::singleShot(kSavingNoticeDelayMs, this, [this, m] {
    const UiLanguage& l = app_.Language();
    app_.ShowNotice(
        l.English() ? QStringLiteral("Saving Mode %1 ……").arg(kModeDigits[m])
                    : QString::fromUtf8("正在储存模式%1,请稍等").arg(QString::fromUtf8(kModeZh[m])),
        2500);
  });
}

void ModeCommands::SaveToMode(int mode) {
  session_.StoreMode(mode);
}

void ModeCommands::LoadModeFileCommand() {
  if (!session_.IsOpen()) {
    app_.ShowNotice(app_.Language().Pick("请先连接设备!", "Please connect device!"), 1100);
    return;
  }
  const QString path = app_.Prompter().OpenFile(owner_, QStringLiteral("Mode Files (*.mode)"));
  // An empty path means the file dialog was cancelled.
  if (path.isEmpty()) return;
  LoadModeFileAt(path);
}

void ModeCommands::LoadModeFileAt(const QString& path) {
  using Code = core::presets::FileResult::Code;
  const UiLanguage& lang = app_.Language();
  const QString name = QFileInfo(path).fileName();
  // Checked before anything changes: a refused file leaves the session as
  // it was and sends nothing.
  core::presets::ModeFile file;
  const auto result = core::presets::ReadModeFile(path.toStdString(), file);
  switch (result.code) {
    case Code::Ok:
      break;
    case Code::OpenFailed:
      FileError(path, result.error, "无法读取模式文件“%1”：%2",
                "The mode file \"%1\" could not be read: %2");
      return;
    case Code::WrongSize:
      app_.Prompter().Message(
          owner_, lang.Pick("错误", "Error"),
          lang.Pick("模式文件“%1”有%2字节，不是%3字节的模式文件，未载入。",
                    "The mode file \"%1\" is %2 bytes long, not the %3 bytes of a mode file; "
                    "nothing was loaded.")
              .arg(name)
              .arg(static_cast<qulonglong>(result.size))
              .arg(static_cast<qulonglong>(core::presets::kModeFileSize)),
          Prompts::Icon::Error);
      return;
    case Code::BadImage:
      app_.Prompter().Message(
          owner_, lang.Pick("错误", "Error"),
          lang.Pick("模式文件“%1”中有控件无法设置的数值，未载入：\n%2",
                    "The mode file \"%1\" holds a value no control can set; nothing was "
                    "loaded:\n%2")
              .arg(name, QString::fromStdString(result.detail)),
          Prompts::Icon::Error);
      return;
    // Every result code not handled above is reported as an unsupported version, in a box parented
    // to the active window rather than owner_.
    default:
      app_.Prompter().Message(QApplication::activeWindow(), QStringLiteral("Info"),
                              QStringLiteral("Mode file version not support!"),
                              Prompts::Icon::Information);
      return;
  }
  // The music input adaptation assumes a model of the same family: a file
  // of another model goes in only when the user says so.
  if (!core::presets::SameModel(file, session_)) {
    // An empty model name is shown as "?".
    const auto model = [](const std::string& text) {
      return text.empty() ? QStringLiteral("?") : QString::fromStdString(text);
    };
    const QString text =
        lang.Pick("模式文件“%1”保存自型号%2，而连接的机器是%3。\n确定要写入机器吗?",
                  "The mode file \"%1\" was saved from a %2, but the connected processor is a "
                  "%3.\nWrite it into the processor anyway?")
            .arg(name, model(file.header.ModelName()),
                 model(session_.Records().Identity().ModelName()));
    if (!app_.Prompter().Question(owner_, lang.Pick("信息", "Information"), text)) return;
    if (!session_.IsOpen()) return;  // the link went while the box was up
  }
  core::presets::ApplyModeFile(session_, file);
  // Only a file that was taken is stored into the device mode its name
  // gives: a refused one must not leave its slot to the next read-all.
  pendingModeSlot_ = core::presets::ModeSlotFromFileName(path.toStdString());
  // The recent-file list gets only files that were applied.
  app_.Settings().AddRecentFile(path);
  frame_.RefreshRecentFiles();
  session_.Sync().StartWriteAll();
  app_.ShowSyncDialog(QString());
}

void ModeCommands::SyncEnded(bool afterWrite, bool protocolOk) {
  // The slot of a loaded mode file is for the write-all that pushed it; a
  // read-all ending instead means the processor holds something else.
  const int slot = std::exchange(pendingModeSlot_, -1);
  // exchange clears the slot at the end of every sync, so a slot lasts for at most one sync. A
  // read-all, a failed protocol or no pending slot stores nothing.
  if (slot != -1 && afterWrite && protocolOk) session_.NameAndStoreMode(slot);
}

void ModeCommands::OfferCommandLineFile(const QString& path) {
  // Asked, not pushed: the processor's settings are replaced only when the
  // user says so, and a file named m1..m4 overwrites that device mode too.
  const UiLanguage& lang = app_.Language();
  const QString name = QFileInfo(path).fileName();
  const int slot = core::presets::ModeSlotFromFileName(path.toStdString());
  QString text = lang.English()
                     ? QStringLiteral("Write the mode file \"%1\" into the processor?").arg(name)
                     : QString::fromUtf8("要把模式文件“%1”写入机器吗？").arg(name);
  // A file whose name gives a slot adds a warning, shown one-based: slot 0 is reported as M1.
  if (slot >= 0) {
    text += lang.English()
                ? QStringLiteral(
                      "\nIt will also be stored into machine mode M%1, replacing what M%1 holds.")
                      .arg(slot + 1)
                : QString::fromUtf8("\n它还会保存到机器模式M%1，覆盖M%1原有的设置。").arg(slot + 1);
  }
  if (!app_.Prompter().Question(owner_, lang.Pick("信息", "Information"), text)) return;
  // Opening goes through the application's document path.
  app_.OpenDocumentFile(path);
}

void ModeCommands::SaveModeFileCommand() {
  if (!session_.IsOpen()) {
    app_.ShowNotice(app_.Language().Pick("请先连接设备!", "Please connect device!"), 1100);
    return;
  }
  const QString path =
      app_.Prompter().SaveFile(owner_, QStringLiteral("name"), QStringLiteral("mode"),
                               QStringLiteral("Mode Files (*.mode)"));
  if (path.isEmpty()) return;
  // The current settings are stored into the current device mode before the file is written.
  SaveToMode(session_.Records().CurrentMode());
  SaveModeFileAt(path);
}

bool ModeCommands::SaveModeFileAt(const QString& path) {
  const auto result = core::presets::SaveModeFile(session_, path.toStdString());
  // On failure the path is traced and the error shown; the recent-file list is updated only on
  // success.
  if (result.code != core::presets::FileResult::Code::Ok) {
    core::Trace("mode file not written: " + path.toStdString());
    FileError(path, result.error, "无法保存模式文件“%1”：%2",
              "The mode file \"%1\" could not be saved: %2");
    return false;
  }
  app_.Settings().AddRecentFile(path);
  frame_.RefreshRecentFiles();
  return true;
}

void ModeCommands::FileError(const QString& path, int error, const char* zh, const char* en) {
  const UiLanguage& lang = app_.Language();
  // error is an errno value, turned into text with strerror.
  const QString reason = QString::fromLocal8Bit(std::strerror(error));
  app_.Prompter().Message(owner_, lang.Pick("错误", "Error"),
                          lang.Pick(zh, en).arg(QFileInfo(path).fileName(), reason),
                          Prompts::Icon::Error);
}

void ModeCommands::MachineReset() {
  if (!session_.IsOpen()) return;
  const UiLanguage& lang = app_.Language();
  if (!app_.Prompter().Question(owner_, QString::fromUtf8("提示"),
                                lang.Pick("您确定要将机器复位吗? \n机器复位后请手动重启机器.",
                                          "Are you sure reset machine? "))) {
    return;
  }
  // After the reset, the speaker link options go back to their defaults and are written to the
  // settings. The long notice asks for a manual restart.
  session_.FactoryReset();
  app_.State().speakerLinks = LinkOptions::Defaults();
  app_.Settings().WriteLinkOptions(app_.State().speakerLinks);
  app_.ShowNotice(lang.Pick("请手动重启……", "Please restart……"), 10000);
}

}  // namespace ui
