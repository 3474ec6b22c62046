// The machine settings dialog (335) against the in-process simulator:
// what it shows, what it sends and when. Offscreen.
#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include "app_test_support.h"
#include "ui/app/set_dlg.h"
#include "ui/controls/ctrl_id.h"
#include "ui/controls/gdip_button.h"
#include "ui/controls/x_bmp_slider.h"
#include "ui/editors/accessible_editors.h"

using namespace apptest;
using Settings = core::link::MachineSettings;

namespace {

// 0x91 and the 14 bytes.
sim::Bytes Applied(const Settings& s) {
  // Builds the apply message: a buffer one longer than the settings, filled with 0x91, then the
  // settings copied from index 1 on. So settings byte k sits at message index k + 1, and 14
  // settings bytes give a 15-byte message.
  sim::Bytes b(s.size() + 1, 0x91);
  std::copy(s.begin(), s.end(), b.begin() + 1);
  return b;
}

// The 0x91 messages the processor got, in order.
std::vector<sim::Bytes> AppliedMessages(const AppRig& rig) {
  // Collected in request order, so comparing with a one-element vector also proves exactly one
  // apply was sent; empty requests are skipped before byte 0 is read.
  std::vector<sim::Bytes> out;
  for (const auto& r : rig.processor.Requests()) {
    if (!r.empty() && r[0] == 0x91) out.push_back(r);
  }
  return out;
}

template <typename T>
T* Ctrl(QWidget* dialog, int id) {
  return qobject_cast<T*>(ui::FindCtrl(dialog, id));
}

// Only for ids that name a QLabel.
QString Text(QWidget* dialog, int id) {
  return Ctrl<QLabel>(dialog, id)->text();
}

}  // namespace

// Each slot builds its own AppRig, so no processor, session or dialog state carries from one slot
// to the next; QtTest runs the slots in the order declared.
class MachineSettingsTest : public QObject {
  Q_OBJECT
 private slots:
  // Runs once before the first slot, so every rig's dialog is built with the accessible editors
  // installed, which the accessibility checks query.
  void initTestCase() { ui::InstallAccessibleEditors(); }
  void f7OpensOneDialogAndNotDuringASync();
  void showsTheDeviceCopy();
  void maximumLimitsThePowerOnSlider();
  void loweringTheMaximumDragsThePowerOnVolume();
  void tickingAndUntickingThePowerOnVolume();
  // Supplies the rows for byteTwelve, which QtTest runs once per row.
  void byteTwelve_data();
  void byteTwelve();
  void otherControlsEditTheirBytes();
  void cancelThenApplySendsTheProcessorsValues();
  // Supplies one row per model name, each with whether that model shows the HDMI group.
  void hdmiGroupFollowsTheModel_data();
  void hdmiGroupFollowsTheModel();
  void factoryModeRestoresAndSynchronises();
  void wheelTurnsTheFocusedSlider();
  void refreshedAfterASyncAndClosedOnArrival();
  void everyControlIsNamedInBothLanguages();
  void applyWithoutAProcessor();
};

// Connected, synchronised, and the processor's settings as given.
static void Prepare(AppRig& rig, const Settings& processorSettings, int language = 0) {
  // Language 0 gives the Chinese texts and 1 the English ones, as the text comparisons in the
  // slots show.
  rig.Start(language);
  QVERIFY(rig.started);
  QVERIFY(rig.ConnectAndSync());
  // As the dispatcher takes an answer 0x92.
  rig.session.Records().ReceiveSettings(processorSettings);
  // Cleared after the synchronisation so AppliedMessages and Requests hold only what the dialog
  // sends afterwards.
  rig.processor.ClearRequests();
}

static ui::CSetDlg* Open(AppRig& rig) {
  // A second F7 keeps the existing dialog, so this returns the open one if there is one; the cast
  // gives null when no dialog is registered.
  rig.app->HandleF7();
  return qobject_cast<ui::CSetDlg*>(rig.app->Dialog(ui::ModelessDialog::MachineSettings));
}

// Waits until the link has sent everything and the answers are in.
static void Drain(AppRig& rig) {
  // The short wait lets events the UI has queued run first, so the messages they send are among
  // those awaited; the answer wait is bounded at three seconds.
  QTest::qWait(20);
  QVERIFY(rig.session.AwaitLastAnswer(std::chrono::seconds(3)));
}

// Needs no connection: F7 opens the dialog on a bare start.
void MachineSettingsTest::f7OpensOneDialogAndNotDuringASync() {
  AppRig rig;
  rig.Start();
  QVERIFY(rig.app->HandleF7());
  // The QPointer turns null when the dialog is deleted, which is how the close is seen to destroy
  // it.
  QPointer<ui::CSetDlg> first =
      qobject_cast<ui::CSetDlg*>(rig.app->Dialog(ui::ModelessDialog::MachineSettings));
  QVERIFY(first);
  QVERIFY(first->isVisible());
  QCOMPARE(first->windowTitle(), QString::fromUtf8("机器设置"));
  QVERIFY(rig.app->HandleF7());
  // F7 still reports success while the same dialog stays registered.
  QCOMPARE(rig.app->Dialog(ui::ModelessDialog::MachineSettings), first.data());
  first->close();
  QVERIFY(QTest::qWaitFor([&] { return first.isNull(); }));

  // While a synchronisation dialog runs, F7 opens nothing.
  bool opened = true;
  // ShowSyncDialog does not return until the sync dialog closes, so the F7 attempt is queued to
  // run inside its event loop, and the same callback closes it. opened starts true, so a callback
  // that never ran fails the check.
  QTimer::singleShot(0, [&] {
    opened = rig.app->HandleF7();
    rig.app->CloseSyncDialog();
  });
  rig.app->ShowSyncDialog(QString());
  QVERIFY(!opened);
  QVERIFY(rig.app->Dialog(ui::ModelessDialog::MachineSettings) == nullptr);
}

void MachineSettingsTest::showsTheDeviceCopy() {
  AppRig rig;
  // Byte by byte: bytes 3 and 4 feed sliders 1014 and 1015 with labels 1145 and 1146. Bytes 5 and
  // 6 feed sliders 1016 and 1019. Byte 7 ticks 1046 and byte 11 picks list entry 3. Byte 12 = 0x21
  // ticks 1049 and selects 1199. Bytes 0 to 2, all 1, select 1191.
  Prepare(rig, {1, 1, 1, 40, 0, 70, 80, 1, 0x10, 0, 0, 3, 0x21, 0});
  ui::CSetDlg* d = Open(rig);
  QVERIFY(d);
  QCOMPARE(d->Slider(1014)->GetPos(), 40);
  QCOMPARE(Text(d, 1145), QStringLiteral("40"));
  QVERIFY(Ctrl<QCheckBox>(d, 1039)->isChecked());
  QVERIFY(d->Slider(1014)->isEnabled());
  QCOMPARE(d->Slider(1015)->GetPos(), 0);
  // A zero in byte 4 shows the invalid text instead of a number, leaves its box unticked and its
  // label disabled.
  QCOMPARE(Text(d, 1146), QString::fromUtf8("无效"));
  QVERIFY(!Ctrl<QCheckBox>(d, 1040)->isChecked());
  QVERIFY(!Ctrl<QLabel>(d, 1002)->isEnabled());
  QVERIFY(!Ctrl<QLabel>(d, 1146)->isEnabled());
  QCOMPARE(d->Slider(1016)->GetPos(), 70);
  QCOMPARE(d->Slider(1019)->GetPos(), 80);
  QCOMPARE(Text(d, 1147), QStringLiteral("70"));
  QCOMPARE(Text(d, 1150), QStringLiteral("80"));
  QVERIFY(Ctrl<QCheckBox>(d, 1046)->isChecked());
  QCOMPARE(Ctrl<QComboBox>(d, 1134)->currentIndex(), 3);
  QCOMPARE(Ctrl<QComboBox>(d, 1134)->currentText(), QStringLiteral("M3"));
  QVERIFY(Ctrl<QRadioButton>(d, 1191)->isChecked());
  QVERIFY(Ctrl<QCheckBox>(d, 1049)->isChecked());
  QVERIFY(Ctrl<QRadioButton>(d, 1199)->isChecked());
  // Mode M1 is current after the synchronisation.
  QVERIFY(d->ModeButton(0)->IsAltShown());
  for (int k = 1; k < 4; ++k) QVERIFY(!d->ModeButton(k)->IsAltShown());
  // Opening only shows the copy; nothing is applied.
  QVERIFY(AppliedMessages(rig).empty());
}

void MachineSettingsTest::maximumLimitsThePowerOnSlider() {
  AppRig rig;
  Prepare(rig, {0, 0, 0, 50, 0, 60, 99, 0, 0, 0, 0, 0, 0, 0});
  ui::CSetDlg* d = Open(rig);
  QCOMPARE(d->Slider(1016)->GetPos(), 60);
  // Slider 1014's maximum is byte 5 (60), so dragging it to 99 stops at 60 and the working copy's
  // byte 3 takes 60.
  QCOMPARE(d->Slider(1014)->Maximum(), 60);
  QVERIFY(d->Slider(1014)->DragTo(99));
  QCOMPARE(d->Slider(1014)->GetPos(), 60);
  Drain(rig);
  QCOMPARE(Text(d, 1145), QStringLiteral("60"));
  QCOMPARE(rig.session.Records().WorkingSettings()[3], 60);
  // The mic master volume follows at 60 %.
  QCOMPARE(rig.LastParamWord(1, 14), std::optional<std::uint32_t>(PercentWord(60)));
  QVERIFY(AppliedMessages(rig).empty());  // nothing applies before Apply
}

void MachineSettingsTest::loweringTheMaximumDragsThePowerOnVolume() {
  AppRig rig;
  Prepare(rig, {0, 0, 0, 50, 0, 60, 99, 0, 0x83, 9, 10, 0, 0, 13});
  ui::CSetDlg* d = Open(rig);
  // Moving slider 1016 from 60 to 30 leaves slider 1014, at 50, above its new maximum, so it is
  // pulled to 30; the wait covers that following step.
  QVERIFY(d->Slider(1016)->DragTo(30));
  QVERIFY(QTest::qWaitFor([&] { return d->Slider(1014)->GetPos() == 30; }));
  Drain(rig);
  QCOMPARE(Text(d, 1145), QStringLiteral("30"));
  QCOMPARE(Text(d, 1147), QStringLiteral("30"));
  QCOMPARE(d->Slider(1014)->Maximum(), 30);
  QCOMPARE(rig.LastParamWord(1, 14), std::optional<std::uint32_t>(PercentWord(30)));
  QCOMPARE(rig.session.Params().Mirror(1, 14).AsInt(), 30);

  // Control 1073 is Apply; only now is a 0x91 message sent.
  QTest::mouseClick(Ctrl<ui::CGdipButton>(d, 1073), Qt::LeftButton);
  Drain(rig);
  // The bytes the dialog does not edit go back as they came.
  const Settings want{0, 0, 0, 30, 0, 30, 99, 0, 0x83, 9, 10, 0, 0, 13};
  QCOMPARE(AppliedMessages(rig), std::vector<sim::Bytes>{Applied(want)});
  // After the apply, the processor and the session's device copy both hold the sent bytes.
  QCOMPARE(rig.processor.Settings(), want);
  QCOMPARE(rig.session.Records().DeviceSettings(), want);
  QCOMPARE(NoticeText(rig), QString::fromUtf8("机器设置已生效!"));
  QVERIFY(d->isVisible());  // the dialog stays open
}

void MachineSettingsTest::tickingAndUntickingThePowerOnVolume() {
  AppRig rig;
  // Language 1 here, so the invalid text is English.
  Prepare(rig, {0, 0, 0, 50, 0, 60, 99, 0, 0, 0, 0, 0, 0, 0}, 1);
  // Sets parameter (1, 14) before the dialog opens; re-ticking the box below takes its value from
  // it.
  rig.session.Params().SetParam(1, 14, 45);
  ui::CSetDlg* d = Open(rig);
  auto* enable = Ctrl<QCheckBox>(d, 1039);
  // Unticking writes 0 to byte 3, disables slider 1014 and label 1005 and shows the invalid text.
  enable->click();
  QCOMPARE(Text(d, 1145), QStringLiteral("Invalid"));
  QVERIFY(!d->Slider(1014)->isEnabled());
  QVERIFY(!Ctrl<QLabel>(d, 1005)->isEnabled());
  QCOMPARE(rig.session.Records().WorkingSettings()[3], 0);
  // Ticking again copies parameter (1, 14), here 45, into byte 3 and the slider.
  enable->click();
  QCOMPARE(rig.session.Records().WorkingSettings()[3], 45);
  QCOMPARE(d->Slider(1014)->GetPos(), 45);
  QCOMPARE(Text(d, 1145), QStringLiteral("45"));
  QVERIFY(d->Slider(1014)->isEnabled());
  // A master volume above the maximum is limited to it.
  enable->click();
  rig.session.Params().SetParam(1, 14, 90);
  enable->click();
  QCOMPARE(rig.session.Records().WorkingSettings()[3], 60);
  QCOMPARE(Text(d, 1145), QStringLiteral("60"));
}

void MachineSettingsTest::byteTwelve_data() {
  QTest::addColumn<int>("start");
  QTest::addColumn<QList<int>>("clicks");
  QTest::addColumn<int>("sent");
  // In byte 12 the high nibble holds the route (1192 gives 0, 1195 gives 1, 1199 gives 2) and the
  // low nibble holds mute box 1049. Unticking 1049 turns 0x2F into 0x20: it clears the whole low
  // nibble while the route stays.
  QTest::newRow("SBL/SBR with HDMI mute") << 0x01 << QList<int>{1195} << 0x11;
  QTest::newRow("mute on, then SBL/SBR") << 0x00 << QList<int>{1049, 1195} << 0x11;
  QTest::newRow("both, mute on") << 0x10 << QList<int>{1199, 1049} << 0x21;
  QTest::newRow("mute off keeps the route") << 0x2F << QList<int>{1049} << 0x20;
  QTest::newRow("back to SL/SR") << 0x13 << QList<int>{1192} << 0x03;
}

void MachineSettingsTest::byteTwelve() {
  QFETCH(int, start);
  QFETCH(QList<int>, clicks);
  QFETCH(int, sent);
  AppRig rig;
  // Bytes 5 and 6 at 99 keep the volume maxima from limiting anything while byte 12 is edited.
  Prepare(rig, {0, 0, 0, 0, 0, 99, 99, 0, 0, 0, 0, 0, static_cast<std::uint8_t>(start), 0});
  ui::CSetDlg* d = Open(rig);
  // Clicks run in the row's order; the mute-then-route row needs both clicks to reach 0x11.
  for (int id : clicks) Ctrl<QAbstractButton>(d, id)->click();
  Ctrl<ui::CGdipButton>(d, 1073)->click();
  Drain(rig);
  const auto applied = AppliedMessages(rig);
  QCOMPARE(applied.size(), std::size_t{1});
  // Index 13 of the message is settings byte 12, since Applied puts 0x91 in front.
  QCOMPARE(int{applied[0][13]}, sent);
}

void MachineSettingsTest::otherControlsEditTheirBytes() {
  AppRig rig;
  Prepare(rig, {0, 0, 0, 0, 0, 99, 99, 0, 0, 0, 0, 0, 0, 0});
  ui::CSetDlg* d = Open(rig);
  // Radio 1191 sets bytes 0, 1 and 2 to 1 in the working copy at once, before any Apply.
  Ctrl<QRadioButton>(d, 1191)->click();
  QCOMPARE(rig.session.Records().WorkingSettings(),
           (Settings{1, 1, 1, 0, 0, 99, 99, 0, 0, 0, 0, 0, 0, 0}));
  Ctrl<QCheckBox>(d, 1046)->click();
  Ctrl<QComboBox>(d, 1134)->setCurrentIndex(4);
  QVERIFY(d->Slider(1019)->DragTo(75));
  // Lets the drag's update land before Apply reads the working copy.
  QTest::qWait(20);
  Ctrl<ui::CGdipButton>(d, 1073)->click();
  Drain(rig);
  QCOMPARE(AppliedMessages(rig),
           std::vector<sim::Bytes>{Applied({1, 1, 1, 0, 0, 99, 75, 1, 0, 0, 0, 4, 0, 0})});
  // Radio 1190 brings the three bytes back to 0.
  Ctrl<QRadioButton>(d, 1190)->click();
  QCOMPARE(rig.session.Records().WorkingSettings()[0] + rig.session.Records().WorkingSettings()[1] +
               rig.session.Records().WorkingSettings()[2],
           0);
}

void MachineSettingsTest::cancelThenApplySendsTheProcessorsValues() {
  AppRig rig;
  Prepare(rig, {0, 1, 0, 20, 0, 99, 99, 0, 1, 0, 0, 0, 0, 0});
  QPointer<ui::CSetDlg> d = Open(rig);
  QVERIFY(d->Slider(1019)->DragTo(40));
  QTest::qWait(20);
  Ctrl<QCheckBox>(d, 1046)->click();
  // The working copy already holds 40 before Cancel.
  QCOMPARE(rig.session.Records().WorkingSettings()[6], 40);
  // Control 2 is Cancel; it closes and deletes the dialog.
  Ctrl<ui::CGdipButton>(d, 2)->click();
  QVERIFY(QTest::qWaitFor([&] { return d.isNull(); }));
  QVERIFY(rig.app->Dialog(ui::ModelessDialog::MachineSettings) == nullptr);

  // Reopened, the dialog shows the device copy (99, unticked) rather than the cancelled edits, and
  // Apply sends the processor's own bytes unchanged.
  d = Open(rig);
  QCOMPARE(d->Slider(1019)->GetPos(), 99);
  QVERIFY(!Ctrl<QCheckBox>(d, 1046)->isChecked());
  Ctrl<ui::CGdipButton>(d, 1073)->click();
  Drain(rig);
  QCOMPARE(AppliedMessages(rig),
           std::vector<sim::Bytes>{Applied({0, 1, 0, 20, 0, 99, 99, 0, 1, 0, 0, 0, 0, 0})});

  // Closing the window (Esc) drops the edits as Cancel does.
  QVERIFY(d->Slider(1016)->DragTo(10));
  QTest::qWait(20);
  QTest::keyClick(d, Qt::Key_Escape);
  QVERIFY(QTest::qWaitFor([&] { return d.isNull(); }));
  // Afterwards the working copy matches the device copy again, and byte 5 keeps the applied 99
  // rather than the dragged 10.
  QCOMPARE(rig.session.Records().WorkingSettings(), rig.session.Records().DeviceSettings());
  QCOMPARE(rig.session.Records().DeviceSettings()[5], 99);
}

void MachineSettingsTest::hdmiGroupFollowsTheModel_data() {
  QTest::addColumn<QString>("model");
  QTest::addColumn<bool>("shown");
  // Six models hide the group, two show it.
  for (const char* m : {"NR580", "NR240", "NR230", "B470", "ZR07", "B580II"}) {
    QTest::newRow(m) << QString::fromLatin1(m) << false;
  }
  QTest::newRow("NR620") << QStringLiteral("NR620") << true;
  QTest::newRow("5P620III") << QStringLiteral("5P620III") << true;
}

void MachineSettingsTest::hdmiGroupFollowsTheModel() {
  QFETCH(QString, model);
  QFETCH(bool, shown);
  sim::ProcessorOptions options;
  // The model name is set before the rig is built, since the rig takes these options at
  // construction; the synchronisation then carries the name into the session identity.
  options.modelName = model.toStdString();
  AppRig rig(options);
  Prepare(rig, {0, 0, 0, 0, 0, 99, 99, 0, 0, 0, 0, 0, 0, 0});
  QCOMPARE(QString::fromStdString(rig.session.Records().Identity().ModelName()), model);
  ui::CSetDlg* d = Open(rig);
  // isVisible only holds for a shown dialog, which Open gives. Group 1186 and box 1049 follow the
  // model; group 1187 shows for every model listed.
  QCOMPARE(Ctrl<QGroupBox>(d, 1186)->isVisible(), shown);
  QCOMPARE(Ctrl<QCheckBox>(d, 1049)->isVisible(), shown);
  QVERIFY(Ctrl<QGroupBox>(d, 1187)->isVisible());
}

void MachineSettingsTest::factoryModeRestoresAndSynchronises() {
  AppRig rig;
  // Started but not connected, so the mode buttons have no processor to talk to.
  rig.Start();
  ui::CSetDlg* d = Open(rig);
  // No processor: nothing.
  d->ModeButton(2)->click();
  QVERIFY(rig.processor.Requests().empty());
  QVERIFY(rig.app->SyncDialog() == nullptr);
  // Closing deletes the dialog, so d is reopened below rather than reused.
  d->close();

  QVERIFY(rig.ConnectAndSync());
  rig.processor.ClearRequests();
  d = Open(rig);
  bool syncShown = false;
  // The click blocks until the read-all ends, so this queued check runs inside it and sees whether
  // the sync dialog was up meanwhile.
  QTimer::singleShot(0, [&] { syncShown = rig.app->SyncDialog() != nullptr; });
  // M3: the button's click returns when the read-all has ended.
  d->ModeButton(2)->click();
  QVERIFY(syncShown);
  // Mode button 2 sends 0x06 followed by the mode index 2.
  QVERIFY(rig.Got({0x06, 0x02}));
  QVERIFY(rig.IndexOf({0x06, 0x02}) < rig.IndexOf({0x92}));  // the read-all followed
  QVERIFY(rig.WaitSynced());
  // CurrentMode counts from 0, so 2 is M3.
  QCOMPARE(rig.session.Records().CurrentMode(), 2);
  // The dialog was refreshed after the synchronisation: M3 is marked.
  QVERIFY(rig.app->Dialog(ui::ModelessDialog::MachineSettings) == d);
  QVERIFY(d->ModeButton(2)->IsAltShown());
  QVERIFY(!d->ModeButton(0)->IsAltShown());

  // The view routes the same commands to the open dialog.
  rig.processor.ClearRequests();
  // The command offset becomes the second byte: kRestoreModeFirst + 3 sends 0x06, 0x03.
  rig.View().OnCommand(ui::ids::kRestoreModeFirst + 3);
  QVERIFY(rig.Got({0x06, 0x03}));
  QVERIFY(rig.WaitSynced());
}

void MachineSettingsTest::wheelTurnsTheFocusedSlider() {
  AppRig rig;
  Prepare(rig, {0, 0, 0, 0, 0, 50, 99, 0, 0, 0, 0, 0, 0, 0});
  ui::CSetDlg* d = Open(rig);
  d->activateWindow();
  d->Slider(1016)->setFocus();
  // Focus arrives asynchronously after activateWindow, hence the wait.
  QVERIFY(QTest::qWaitFor([&] { return QApplication::focusWidget() == d->Slider(1016); }));
  // Over the "Lock" group, not over the slider.
  QWidget* over = Ctrl<QCheckBox>(d, 1046);
  const QPointF local(5, 5);
  // A vertical angle delta of 120 is one notch up. Sent to checkbox 1046, it still moves the
  // focused slider 1016 from 50 to 51, and byte 5 follows.
  QWheelEvent wheel(local, over->mapToGlobal(local), QPoint(), QPoint(0, 120), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(over, &wheel);
  QTRY_COMPARE(Text(d, 1147), QStringLiteral("51"));
  QCOMPARE(d->Slider(1016)->GetPos(), 51);
  QCOMPARE(rig.session.Records().WorkingSettings()[5], 51);
}

void MachineSettingsTest::refreshedAfterASyncAndClosedOnArrival() {
  AppRig rig;
  Prepare(rig, {0, 0, 0, 0, 0, 99, 99, 0, 0, 0, 0, 0, 0, 0});
  QPointer<ui::CSetDlg> d = Open(rig);
  // Dragged but never applied.
  QVERIFY(d->Slider(1016)->DragTo(20));
  QTest::qWait(20);
  // The processor's settings arrive (a read-all), then the view refreshes.
  rig.session.Records().ReceiveSettings(Settings{0, 0, 0, 0, 33, 99, 70, 0, 0, 0, 0, 0, 0, 0});
  // RefreshAll reloads the dialog from the received settings: the unapplied 20 gives way to 99,
  // and the working copy's byte 5 follows.
  rig.View().RefreshAll();
  QCOMPARE(d->Slider(1016)->GetPos(), 99);
  QCOMPARE(d->Slider(1015)->GetPos(), 33);
  QCOMPARE(d->Slider(1019)->GetPos(), 70);
  QCOMPARE(rig.session.Records().WorkingSettings()[5], 99);

  // A processor plugged in closes it.
  rig.View().CloseModelessDialogs();
  // The QPointer becomes null once the close deletes the dialog.
  QVERIFY(QTest::qWaitFor([&] { return d.isNull(); }));
}

void MachineSettingsTest::everyControlIsNamedInBothLanguages() {
  struct Expect {
    int id;
    const char* zh;
    const char* en;
  };
  // Each entry pairs a control id with its Chinese and English text; the table is checked in both
  // languages, with a fresh rig each time.
  const Expect texts[] = {
      {1197, "开机音量", "Start vol"},
      {1005, "话筒开机音量", "Mic start vol"},
      {1131, "音乐最大音量", "Music max vol"},
      {1191, "随模式保存", "By mode"},
      {1199, "输出至SL/SR和SBL/SBR", "Route to SL/SR和SBL/SBR"},
      {1049, "HDMI输出口静音", "HDMI Mute Options"},
      {1073, "应用", "Apply"},
      {2, "取消", "Cancel"},
      {1183, "出厂机器模式", "Default mode"},
  };
  for (int language : {0, 1}) {
    AppRig rig;
    Prepare(rig, {0, 0, 0, 0, 0, 99, 99, 0, 0, 0, 0, 0, 0, 0}, language);
    ui::CSetDlg* d = Open(rig);
    QCOMPARE(d->windowTitle(),
             language == 0 ? QString::fromUtf8("机器设置") : QStringLiteral("Machine Set"));
    for (const Expect& e : texts) {
      QWidget* w = ui::FindCtrl(d, e.id);
      QVERIFY(w != nullptr);
      QString text;
      // Buttons give text, labels give text and group boxes give title. An unmatched type leaves
      // the text empty, so the comparison fails.
      if (auto* b = qobject_cast<QAbstractButton*>(w)) text = b->text();
      if (auto* l = qobject_cast<QLabel*>(w)) text = l->text();
      if (auto* g = qobject_cast<QGroupBox*>(w)) text = g->title();
      // Trimmed so padding around a caption does not matter.
      QCOMPARE(text.trimmed(), QString::fromUtf8(language == 0 ? e.zh : e.en));
    }
    int named = 0;
    for (QWidget* w : d->findChildren<QWidget*>()) {
      // Controls without an id (negative CtrlId) and those hidden in the dialog are skipped;
      // isVisibleTo judges against the dialog, not the screen.
      if (ui::CtrlId(w) < 0 || !w->isVisibleTo(d)) continue;
      QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
      QVERIFY(a != nullptr);
      QVERIFY2(!a->text(QAccessible::Name).trimmed().isEmpty(),
               qPrintable(QStringLiteral("control %1 has no name").arg(ui::CtrlId(w))));
      ++named;
    }
    // Guards against the loop passing vacuously when few controls are found.
    QVERIFY(named >= 30);
    // The sliders: name, value, and a value set through the interface acts
    // as a drag.
    QAccessibleInterface* slider = QAccessible::queryAccessibleInterface(d->Slider(1016));
    QCOMPARE(slider->text(QAccessible::Name),
             language == 0 ? QString::fromUtf8("话筒最大音量") : QStringLiteral("Mic max vol"));
    QVERIFY(slider->valueInterface() != nullptr);
    QCOMPARE(slider->valueInterface()->currentValue().toInt(), 99);
    // A value set through the accessible interface reaches label 1147 and byte 5 as a drag would;
    // QTRY waits for the update.
    slider->valueInterface()->setCurrentValue(42);
    QTRY_COMPARE(Text(d, 1147), QStringLiteral("42"));
    QCOMPARE(rig.session.Records().WorkingSettings()[5], 42);
    // The list is labelled by its label (on Linux its name is its value).
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(Ctrl<QComboBox>(d, 1134));
    // The value reads "Auto" in both languages.
    QCOMPARE(list->text(QAccessible::Value), QStringLiteral("Auto"));
    bool labelled = false;
    for (const auto& [other, relation] : list->relations(QAccessible::Label)) {
      // Searches the combo box's label relations for control 1238.
      labelled = labelled || other->object() == ui::FindCtrl(d, 1238);
    }
    QVERIFY(labelled);
    QCOMPARE(Ctrl<QComboBox>(d, 1134)->accessibleName(), language == 0
                                                             ? QString::fromUtf8("机器开机指定模式")
                                                             : QStringLiteral("Power on mode"));
  }
}

void MachineSettingsTest::applyWithoutAProcessor() {
  AppRig rig;
  // Started with no connection, with English texts.
  rig.Start(1);
  ui::CSetDlg* d = Open(rig);
  // The start-up copy: the maxima at 99, nothing else set.
  QCOMPARE(d->Slider(1016)->GetPos(), 99);
  QCOMPARE(Text(d, 1145), QStringLiteral("Invalid"));
  QVERIFY(d->Slider(1016)->DragTo(70));
  QTRY_COMPARE(Text(d, 1147), QStringLiteral("70"));
  // Apply with no processor connected.
  Ctrl<ui::CGdipButton>(d, 1073)->click();
  QCOMPARE(NoticeText(rig), QStringLiteral("Setting valid"));
  // Kept for the master volumes even though nothing could be sent; the
  // other maximum stays 99 (the edits started from the shown copy).
  QCOMPARE(rig.session.Records().DeviceSettings()[5], 70);
  QCOMPARE(rig.session.Records().DeviceSettings()[6], 99);
  // No request reaches the simulator.
  QVERIFY(rig.processor.Requests().empty());
}

QTEST_MAIN(MachineSettingsTest)
#include "machine_settings_test.moc"
