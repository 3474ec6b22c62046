/*
 * Drives the connection life cycle between the session and the main window. A single-shot startup
 * timer tries a USB connect, and ConnectNetwork tries a network host; success leads to
 * AfterConnect, which starts status and pitch polling and a read-all synchronisation. OnSyncDone
 * decides from the sync result whether to refresh the view or disconnect with an error box.
 * hostBusy_ is cleared before each attempt and set by OnHostBusy, and while set it suppresses the
 * connect notice and the synchronisation. Hot-plug, link-loss and device-error callbacks stop
 * timers, end plug work and report.
 */
#include "ui/app/connection_controller.h"

#include <QTimer>

#include "core/session.h"
#include "ui/app/main_view.h"
#include "ui/app/master_controls_handler.h"
#include "ui/app/mode_commands.h"
#include "ui/app/plug_wait.h"
#include "ui/app/rv4470v13_app.h"
#include "ui/app/tray_notice.h"
#include "ui/app/wait_dlg.h"
#include "ui/shell/prompts.h"

namespace ui {

// Both timers are children of the controller, which is itself a child of the view; startup_ fires
// once, while statusPoll_ repeats.
ConnectionController::ConnectionController(CRV4470v13App& app, CRV4470v13View& view)
    : QObject(&view),
      app_(app),
      view_(view),
      session_(app.Session()),
      startup_(new QTimer(this)),
      statusPoll_(new QTimer(this)) {
  startup_->setSingleShot(true);
  connect(startup_, &QTimer::timeout, this, &ConnectionController::StartupConnect);
  connect(statusPoll_, &QTimer::timeout, this, &ConnectionController::PollStatus);
}

// Nothing is tried automatically unless the start options ask for a USB attempt, and then only
// after kStartupDelayMs.
void ConnectionController::FrameReady() {
  if (app_.StartOptions().startUsbAttempt) startup_->start(kStartupDelayMs);
}

// Asks only while the poll gate is open: a synchronisation run, a mode
// load, the smart-plug and the remote dialogs and the user's switch each
// close it on their own.
void ConnectionController::PollStatus() {
  session_.PollStatus();
}

bool ConnectionController::StatusPollActive() const {
  return statusPoll_->isActive();
}

// Stopping the timer means a direct call also cancels a pending timed attempt; an already open
// session is left alone.
void ConnectionController::StartupConnect() {
  startup_->stop();
  if (session_.IsOpen()) return;
  hostBusy_ = false;
  if (session_.Connect() != 1) {
    if (!session_.NetworkMode() &&
        session_.LastUsbOpenResult() == core::link::UsbOpenResult::PermissionDenied) {
      NoticeUsbPermission();
    }
    return;
  }
  AfterConnect(5000);
}

void ConnectionController::NoticeUsbPermission() {
  // Shows the permission message at most once per controller.
  if (permissionNoticeShown_) return;
  permissionNoticeShown_ = true;
  app_.Prompter().Message(
      &view_, app_.Language().Pick("信息", "Information"),
      app_.Language().Pick(
          "找到了USB设备，但没有权限打开它。请以管理员身份运行：\n"
          "dsptunectl udev-rules | sudo tee /etc/udev/rules.d/70-dsptuner.rules\n"
          "然后重新插入设备。",
          "A USB processor is present but may not be opened (no permission). Run:\n"
          "dsptunectl udev-rules | sudo tee /etc/udev/rules.d/70-dsptuner.rules\n"
          "then plug the device in again."),
      Prompts::Icon::Warning);
}

int ConnectionController::ConnectNetwork(const QString& address, int port) {
  hostBusy_ = false;
  const int r = session_.ConnectNetwork(address.toStdString(), static_cast<std::uint16_t>(port));
  // A result of 1 means connected. AfterConnect is queued to the event loop, so it runs after this
  // call has returned its result.
  if (r == 1) QTimer::singleShot(0, this, [this] { AfterConnect(5000); });
  return r;
}

void ConnectionController::AfterConnect(int balloonMs) {
  const UiLanguage& lang = app_.Language();
  // A host that already said it serves another client keeps its notice.
  if (!hostBusy_) {
    view_.Tray().Show(lang.Pick("信息", "Information"),
                      lang.Pick("设备已连接，同步中……", "Device connected!"), balloonMs);
  }
  statusPoll_->start(kStatusPollMs);
  view_.Masters().StartPitchPoll();
  if (!hostBusy_) {
    // hostBusy_ is checked again after StartReadAll, so a busy report arriving during that call
    // keeps the sync dialog closed.
    session_.Sync().StartReadAll();
    if (!hostBusy_) app_.ShowSyncDialog(QString());
  }
}

void ConnectionController::StopStatusTimers() {
  statusPoll_->stop();
  view_.Masters().StopPitchPoll();
}

namespace {

// What a failed run did not get, in the UI language.
QString FailedItemText(const UiLanguage& lang, const core::link::SyncResult& r) {
  using I = core::link::SyncResult::Item;
  // Block numbers are shown 1-based, so block 0 reads "parameter block 1 of N"; Item::None yields
  // an empty string.
  const int blocks = core::params::kImageBlockCount;
  switch (r.item) {
    case I::ModelName:
      return lang.Pick("型号", "the model name");
    case I::ProtocolVersion:
      return lang.Pick("通信版本", "the protocol version");
    case I::McuVersion:
      return lang.Pick("MCU版本", "the MCU version");
    case I::DspVersion:
      return lang.Pick("DSP版本", "the DSP version");
    case I::CurrentMode:
      return lang.Pick("当前模式", "the current mode");
    case I::ImageBlock:
      return lang.English() ? QStringLiteral("parameter block %1 of %2").arg(r.block + 1).arg(blocks)
                            : QString::fromUtf8("参数第%1/%2块").arg(r.block + 1).arg(blocks);
    case I::MachineSettings:
      return lang.Pick("机器设置", "the machine settings");
    case I::RemoteKeys:
      return lang.Pick("遥控按键", "the remote keys");
    case I::ImageWrite:
      return lang.English()
                 ? QStringLiteral("writing parameter block %1 of %2").arg(r.block + 1).arg(blocks)
                 : QString::fromUtf8("写入参数第%1/%2块").arg(r.block + 1).arg(blocks);
    case I::WriteEnd:
      return lang.Pick("写入结束", "the end of the write");
    case I::None:
      break;
  }
  return {};
}

}  // namespace

void ConnectionController::OnSyncDone(int afterWrite) {
  app_.CloseSyncDialog();
  const auto identity = session_.Records().Identity();
  const core::link::SyncResult result = session_.Sync().LastResult();
  using O = core::link::SyncResult::Outcome;
  if (result.outcome == O::NoAnswer) {
    // The processor stopped answering: the image it was sending or being
    // sent is incomplete. A read keeps the image from before; a mode file
    // written only in part is not stored into a device mode.
    view_.Modes().SyncEnded(afterWrite != 0, false);
    const UiLanguage& lang = app_.Language();
    // Only a failure at the model name or protocol version disconnects; failures at later items
    // keep the link open.
    const bool identityMissing = result.item == core::link::SyncResult::Item::ModelName ||
                                 result.item == core::link::SyncResult::Item::ProtocolVersion;
    QString text =
        afterWrite != 0
            ? lang.Pick("写入机器失败：机器没有应答（%1）。机器中的设置可能不完整，请重新写入。",
                        "Writing to the processor failed: it did not answer (%1). Its settings "
                        "may be incomplete; write them again.")
            : lang.Pick("读取机器失败：机器没有应答（%1）。界面仍显示读取之前的设置。",
                        "Reading the processor failed: it did not answer (%1). The window still "
                        "shows the settings from before the read.");
    text = text.arg(FailedItemText(lang, result));
    if (identityMissing) {
      session_.Disconnect(true);
      StopStatusTimers();
    }
    view_.UpdateStatus();
    // The flag is cleared while the message runs, so another failure reported meanwhile does not
    // open a second box; it is restored afterwards.
    if (errorBoxAllowed_) {
      errorBoxAllowed_ = false;
      app_.Prompter().Message(&view_, lang.Pick("错误", "Error"), text, Prompts::Icon::Error);
      errorBoxAllowed_ = true;
    }
    return;
  }
  // Both the identity's version and the sync outcome must agree; the mode list is told of success
  // only when the outcome is also Done.
  const bool protocolOk = identity.ProtocolVersion() == core::link::kProtocolVersion &&
                          result.outcome != O::WrongProtocol;
  view_.Modes().SyncEnded(afterWrite != 0, protocolOk && result.outcome == O::Done);
  if (protocolOk) {
    view_.RefreshAll();
    if (const QString file = app_.TakePendingOpen(); !file.isEmpty()) {
      QTimer::singleShot(0, this, [this, file] { view_.Modes().OfferCommandLineFile(file); });
    }
    return;
  }
  // The message shows the low byte of the version as two hex digits; for example, 0x0105 shows as
  // "05".
  const QString text = QString::fromUtf8("E:%1_%2 通信版本不匹配!")
                           .arg(QString::fromLatin1(identity.ModelName()))
                           .arg(identity.ProtocolVersion() & 0xFF, 2, 16, QLatin1Char('0'));
  session_.Disconnect(true);
  StopStatusTimers();
  view_.UpdateStatus();
  if (errorBoxAllowed_) {
    errorBoxAllowed_ = false;
    app_.Prompter().Message(&view_, QString::fromUtf8("错误"), text, Prompts::Icon::Error);
    errorBoxAllowed_ = true;
  }
}

void ConnectionController::EndPlugWork() {
  // Nothing answers a plug command now: its wait ends without a stop
  // request, and the plug window with its plug dialogs closes.
  view_.PlugWaits().Cancel();
  // Any wait dialog is finished with 0 instead of waiting for an answer.
  if (CWaitDlg* wait = app_.WaitDialog()) wait->Finish(0);
  app_.CloseDialog(ModelessDialog::SmartPlug);
}

void ConnectionController::OnLinkLost() {
  // Timers stop first so no poll goes out on the lost link before the user is told.
  StopStatusTimers();
  EndPlugWork();
  view_.UpdateStatus();
  app_.Prompter().Message(&view_, QString::fromUtf8(CRV4470v13App::kTitle),
                          app_.Language().Pick("主机超时，网络断开!", "Host timeout,Disconnected!"),
                          Prompts::Icon::Warning);
}

void ConnectionController::OnHostBusy() {
  app_.CloseSyncDialog();
  // Set before the notice, so AfterConnect runs that follow skip the tray balloon and the
  // read-all.
  hostBusy_ = true;
  app_.ShowNotice(app_.Language().Pick("主机已连接其他设备，请先断开!", "Host is connected!"),
                  3000);
}

void ConnectionController::OnDeviceError(std::uint8_t code, std::uint8_t command1,
                                         std::uint8_t command2) {
  // Shown without a parent; each byte prints as two hex digits, for example code 5 gives "0x:05".
  app_.Prompter().Message(nullptr, QStringLiteral("Error"),
                          QString::asprintf("参数错误,代码0x:%02X,指令1:0x%02X,指令2:0x%02X ", code,
                                            command1, command2),
                          Prompts::Icon::Error);
}

void ConnectionController::OnDeviceArrived(const std::string& /*path*/) {
  if (session_.IsOpen()) return;
  // A network host that said it serves someone else says nothing about
  // this processor.
  hostBusy_ = false;
  // On success, open modeless dialogs are closed before AfterConnect, and the balloon lasts 4000
  // ms instead of 5000.
  if (session_.ConnectUsbDevice() != 1) {
    if (session_.LastUsbOpenResult() == core::link::UsbOpenResult::PermissionDenied)
      NoticeUsbPermission();
    return;
  }
  view_.CloseModelessDialogs();
  AfterConnect(4000);
}

void ConnectionController::OnDeviceRemoved(const std::string& path) {
  // A removal is ignored while a network session is open, and when the session reports that the
  // path was not its device.
  if (session_.NetworkMode() && session_.IsOpen()) return;
  if (!session_.HandleDeviceRemoved(path)) return;
  StopStatusTimers();
  app_.CloseSyncDialog();
  EndPlugWork();
  const UiLanguage& lang = app_.Language();
  view_.Tray().Show(lang.Pick("信息", "Information"),
                    lang.Pick("设备已断开!", "Device Disconnected!"), 5000);
  view_.UpdateStatus();
}

}  // namespace ui
