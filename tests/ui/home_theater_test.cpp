// The smart-plug window in the application, against the simulated
// processor and its plug controller over TCP. Offscreen.
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <filesystem>
#include <fstream>

#include "app_test_support.h"
#include "core/plugs/key_files.h"
#include "ui/controls/ctrl_id.h"
#include "ui/plugs/home_theater_dlg.h"
#include "ui/plugs/remote_learn_dlg.h"
#include "ui/plugs/scene_editor_page.h"
#include "ui/plugs/zwave_dialogs.h"
#include "ui/shell/command_ids.h"

using namespace apptest;
using ui::CDialogHomeTheater;
namespace hid = ui::ids::home_theater;
namespace fs = std::filesystem;
using core::plugs::PlugEvent;

namespace {

// The application's key for the smart-plug window, used to look the open window up.
constexpr auto kPlugWindow = ui::ModelessDialog::SmartPlug;

// Controller frames as the processor receives them: SOF, length, request,
// the payload, and the checksum (0xFF xor'ed with everything from the
// length on).
const sim::Bytes kStopExclusion = {0x01, 0x04, 0x00, 0x4B, 0x05, 0xB5};
// Worked checksum for kStopExclusion: 0xFF ^ 0x04 ^ 0x00 ^ 0x4B ^ 0x05 = 0xB5. For
// kStartInclusion, the bytes 05 00 4A 01 30 give 0x81 the same way.
const sim::Bytes kStartInclusion = {0x01, 0x05, 0x00, 0x4A, 0x01, 0x30, 0x81};
const sim::Bytes kStartExclusion = {0x01, 0x05, 0x00, 0x4B, 0x01, 0x09, 0xB9};

// The application with a simulated processor whose plug buttons are pressed
// `pressAfterMs` after an inclusion or exclusion starts (never when
// negative), and a key folder of its own.
struct PlugRig : AppRig {
  // Each rig starts the application in the given language and points it at a key folder inside its
  // own QTemporaryDir, so key files written by one test are removed with its rig. The defaults are
  // Chinese, presses 150 ms after each start reporting node 0, a controller present, model NR620,
  // and a network link.
  explicit PlugRig(int language = 0, int pressAfterMs = 150, int pressNode = 0,
                   bool controller = true, std::string model = "NR620", bool usb = false)
      : AppRig(Options(pressAfterMs, pressNode, controller, std::move(model)), {}, usb) {
    Start(language);
    keys = fs::path(keyDir.path().toStdString()) / "620" / "Plug";
    app->SetPlugKeyFolder(keys);
  }
  // Simulator options. These are the press delay in milliseconds, where a negative value means
  // nobody presses; the node the press reports; and whether a plug controller answers at all.
  static sim::ProcessorOptions Options(int pressAfterMs, int pressNode, bool controller,
                                       std::string model) {
    sim::ProcessorOptions o;
    o.modelName = std::move(model);
    o.zwave.pressAfter = std::chrono::milliseconds(pressAfterMs);
    o.zwave.pressNode = pressNode;
    o.zwave.present = controller;
    return o;
  }
  // Opens the window as the ribbon does, and lets its first
  // synchronisation run to its end.
  CDialogHomeTheater* Open() {
    View().OnCommand(ui::ids::kSmartPlugs);
    auto* w = qobject_cast<CDialogHomeTheater*>(app->Dialog(kPlugWindow));
    if (w == nullptr) return nullptr;
    // The busy dialog is null until the synchronisation starts, so a fixed wait past the window's
    // start delay comes first. Polling at once could see no busy dialog and return before any read
    // began.
    QTest::qWait(CDialogHomeTheater::kSyncDelayMs + 100);
    // Allows up to 10 s for the synchronisation to end. A window still busy after that gives null,
    // which each test checks.
    if (!QTest::qWaitFor([&] { return w->BusyDialog() == nullptr; }, 10000)) return nullptr;
    return w;
  }
  QStringList ListNames(CDialogHomeTheater* w) const {
    QStringList names;
    QListWidget* list = w->PlugList()->List();
    for (int i = 0; i < list->count(); ++i) names << list->item(i)->text();
    return names;
  }
  // The controller frames the processor received, in order.
  std::vector<sim::Bytes> PlugRequests() const {
    std::vector<sim::Bytes> out;
    for (const auto& r : processor.Requests()) {
      if (r.size() > 3 && r[0] == 0x01) out.push_back(r);
    }
    return out;
  }
  // Returns the index of the first matching frame, or -1. Tests use it to compare the order of two
  // requests or to check that a frame was never sent.
  int IndexOfPlug(const sim::Bytes& frame) const {
    const auto frames = PlugRequests();
    for (std::size_t i = 0; i < frames.size(); ++i) {
      if (frames[i] == frame) return static_cast<int>(i);
    }
    return -1;
  }
  // Every text the wait dialog shows (with its colour), as it changes.
  void RecordWaitTexts() {
    QObject::connect(&waitWatch, &QTimer::timeout, [this] {
      ui::CWaitDlg* w = app->WaitDialog();
      if (w == nullptr) return;
      const QString seen = w->Text() + QLatin1Char(' ') + w->TextColor().name();
      if (waitTexts.isEmpty() || waitTexts.last() != seen) waitTexts << seen;
    });
    waitWatch.start(10);
  }
  template <typename T = QWidget>
  static T* Ctrl(QWidget* root, int id) {
    return qobject_cast<T*>(ui::FindCtrl(root, id));
  }
  // A control of the window itself (its pages use the same ids).
  template <typename T = QWidget>
  static T* Own(QWidget* window, int id) {
    for (QWidget* child : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
      if (ui::CtrlId(child) == id) return qobject_cast<T*>(child);
    }
    return nullptr;
  }

  QTemporaryDir keyDir;
  fs::path keys;
  QTimer waitWatch;
  QStringList waitTexts;
};

// The busy window's Cancel button, as the user presses it.
void PressCancel(QProgressDialog* busy) {
  const auto buttons = busy->findChildren<QPushButton*>();
  QVERIFY(buttons.size() == 1);
  buttons.first()->click();
}

// Creates any missing parent folders, then writes a one-byte file.
void WriteFile(const fs::path& path) {
  fs::create_directories(path.parent_path());
  std::ofstream(path) << "x";
}

}  // namespace

class HomeTheaterTest : public QObject {
  Q_OBJECT

 private slots:
  void opensWithoutDeviceAndSynchronisesNothing();
  void opensConnectedSynchronisesOnceAndHoldsPolling();
  void addFlowRemovesThenIncludesAndWritesTheRecord();
  void removeFlowClosesTheWaitAndDeletesTheKeyFile();
  void failedAdditionShowsRedAndClosesAfterASecond();
  void plugWaitGivesUpAfterTwentySeconds();
  void confirmedFirstPressTurnsTheWaitIntoInclusion();
  void setValueReportsCloseTheWait_data();
  void setValueReportsCloseTheWait();
  void waitTextsFollowTheControllerTable_data();
  void waitTextsFollowTheControllerTable();
  void removedPlugWithoutWaitStartsNoInclusion();
  void powerScenesNeedAConnectionAndRunTheScene();
  void resetAsksThenEmptiesTheKeyFolder();
  void failedResetKeepsTheKeys();
  void failedSynchronisationSaysWhy_data();
  void failedSynchronisationSaysWhy();
  void cancelledSynchronisationSaysNothing();
  void refreshKeepsUnsavedSceneSteps();
  void pageButtonsSwitchPagesThroughAccessibility();
  void englishTextsAndHelp();
  void disconnectionClosesThePlugDialogsAndTheWindow_data();
  void disconnectionClosesThePlugDialogsAndTheWindow();
  void windowOutlivesAMessageLoopOfItsOwn();
  void bothLanguageFilesHoldTheWindowsTexts();
};

// With no connection, the window still opens and shows the notice, but no plug data is read.
void HomeTheaterTest::opensWithoutDeviceAndSynchronisesNothing() {
  PlugRig rig;
  CDialogHomeTheater* w = rig.Open();
  QVERIFY(w != nullptr);
  QCOMPARE(NoticeText(rig), QString::fromUtf8("请先连接机器"));
  QVERIFY(w->isVisible());
  QCOMPARE(w->windowTitle(), QString::fromUtf8("智能插座"));
  QVERIFY(rig.ListNames(w).isEmpty());
  // No read was started (Open waited past the first look at the link).
  QVERIFY(w->BusyDialog() == nullptr);
  // Neither a scene run nor a received node list exists, so no read took place.
  QVERIFY(!rig.session.PlugRuns().Active());
  QVERIFY(!rig.session.PlugStore().nodeListReceived);
  QCOMPARE(w->SelectedPage(), int{CDialogHomeTheater::kPlugsPage});
  // The scene buttons say why they do nothing.
  w->PowerOn();
  QCOMPARE(NoticeText(rig), QString::fromUtf8("请先连接设备!"));
}

// Plugs are read when the window opens, not when the processor connects: synchronised is still
// false after ConnectAndSync.
void HomeTheaterTest::opensConnectedSynchronisesOnceAndHoldsPolling() {
  PlugRig rig;
  QVERIFY(rig.ConnectAndSync());
  QVERIFY(!rig.session.PlugStore().synchronised);
  QString busyText;
  QTimer watch;
  // A 5 ms timer captures the busy label while it is up, since Open returns only after the busy
  // dialog has closed.
  QObject::connect(&watch, &QTimer::timeout, [&] {
    auto* w = qobject_cast<CDialogHomeTheater*>(rig.app->Dialog(kPlugWindow));
    if (w != nullptr && w->BusyDialog() != nullptr) busyText = w->BusyDialog()->labelText();
  });
  watch.start(5);
  CDialogHomeTheater* w = rig.Open();
  QVERIFY(w != nullptr);
  QCOMPARE(busyText, QString::fromUtf8("同步插座数据，请稍等……"));
  QVERIFY(rig.session.PlugStore().synchronised);
  QCOMPARE(rig.ListNames(w), (QStringList{QStringLiteral("Switch2"), QStringLiteral("Knob3"),
                                          QStringLiteral("IR4")}));
  // While open, the window holds the poll gate under its own holder, and closing the window
  // releases it.
  QVERIFY(rig.session.PollGate().Held(core::link::PollGate::Holder::SmartPlugDialog));
  // Opened again: the plug data is there, nothing is read again.
  w->close();
  // Gives the close time to be processed before the gate is checked.
  QTest::qWait(50);
  QVERIFY(!rig.session.PollGate().Held(core::link::PollGate::Holder::SmartPlugDialog));
  // Counted before reopening. An unchanged count, together with no busy text, shows that the
  // second opening used the stored data.
  const std::size_t frames = rig.PlugRequests().size();
  busyText.clear();
  w = rig.Open();
  QVERIFY(busyText.isEmpty());
  QCOMPARE(rig.PlugRequests().size(), frames);
  QCOMPARE(rig.ListNames(w).size(), 3);
}

void HomeTheaterTest::addFlowRemovesThenIncludesAndWritesTheRecord() {
  // The plug button is pressed 200 ms after each exclusion or inclusion starts, so both halves of
  // the add run without help from the test.
  PlugRig rig(0, 200);
  QVERIFY(rig.ConnectAndSync());
  CDialogHomeTheater* w = rig.Open();
  QVERIFY(w != nullptr);
  rig.RecordWaitTexts();
  w->PlugList()->AddPlug();
  ui::CDlgZwaveEdit* edit = w->PlugList()->EditDialog();
  QVERIFY(edit != nullptr);
  edit->TypeCombo()->setCurrentIndex(1);  // dimmer
  QVERIFY(edit->Submit(QStringLiteral("Lamp")));
  // The list grows to four once the new node is stored, and the wait dialog must then close on its
  // own.
  QVERIFY(QTest::qWaitFor([&] { return rig.ListNames(w).size() == 4; }, 10000));
  QVERIFY(QTest::qWaitFor([&] { return rig.app->WaitDialog() == nullptr; }, 3000));
  QCOMPARE(rig.ListNames(w).last(), QStringLiteral("Lamp"));
  // Exclusion first (the plug leaves any network), then inclusion, each
  // asking for its press; the plug joined as node 5.
  QCOMPARE(rig.waitTexts.first(), QString::fromUtf8("添加设备…… #000000"));
  QVERIFY2(rig.waitTexts.contains(QString::fromUtf8("请长按3秒第二次确认 #8200ff")),
           qPrintable(rig.waitTexts.join(QLatin1Char('|'))));
  const int exclusion = rig.IndexOfPlug(kStartExclusion);
  const int stop = rig.IndexOfPlug(kStopExclusion);
  const int inclusion = rig.IndexOfPlug(kStartInclusion);
  // The order of the three frames in the processor's log: the exclusion starts, the exclusion
  // stops, and only then does the inclusion start.
  QVERIFY(exclusion >= 0 && exclusion < stop && stop < inclusion);
  QVERIFY(rig.session.PlugStore().Present(5));
  // Node 5's record in the processor's plug memory: dimmer, "Lamp" in
  // UTF-16 little-endian, the rest zero.
  const std::uint8_t want[28] = {2, 0, 0, 0, 'L', 0, 'a', 0, 'm', 0, 'p', 0};
  QVERIFY(QTest::qWaitFor([&] {
    const auto m = rig.processor.PlugMemory();
    return std::equal(std::begin(want), std::end(want), m.begin() + 5 * 28);
  }));
  // The new plug is in the scene editor's and the key page's combos too.
  QVERIFY(rig.Ctrl<QComboBox>(w->SceneEditor(), ui::ids::scene::kPlug)
              ->findText(QStringLiteral("Lamp")) >= 0);
}

void HomeTheaterTest::removeFlowClosesTheWaitAndDeletesTheKeyFile() {
  // Pressing node 2 matches Switch2, the plug the removal takes out.
  PlugRig rig(0, 150, 2);
  QVERIFY(rig.ConnectAndSync());
  core::plugs::KeyFiles files(rig.keys);
  // Key files exist for nodes 2 and 4 before the removal, and only the removed node's file must
  // go.
  QCOMPARE(files.CreateKeyFile(2), core::plugs::KeyFiles::Result::Ok);
  QCOMPARE(files.CreateKeyFile(4), core::plugs::KeyFiles::Result::Ok);
  CDialogHomeTheater* w = rig.Open();
  QVERIFY(w != nullptr);
  rig.RecordWaitTexts();
  w->PlugList()->DeletePlug();
  QVERIFY(QTest::qWaitFor([&] { return rig.ListNames(w).size() == 2; }, 10000));
  QVERIFY(QTest::qWaitFor([&] { return rig.app->WaitDialog() == nullptr; }, 3000));
  QCOMPARE(rig.ListNames(w), (QStringList{QStringLiteral("Knob3"), QStringLiteral("IR4")}));
  QCOMPARE(rig.waitTexts.first(), QString::fromUtf8("删除设备 #000000"));
  QVERIFY(rig.IndexOfPlug(kStopExclusion) > rig.IndexOfPlug(kStartExclusion));
  // A removal is exclusion only, so the inclusion never starts.
  QVERIFY(rig.IndexOfPlug(kStartInclusion) < 0);
  QVERIFY(!files.Exists(2));
  QVERIFY(files.Exists(4));
}

void HomeTheaterTest::failedAdditionShowsRedAndClosesAfterASecond() {
  PlugRig rig(0, -1);  // nobody presses the plug's button
  QVERIFY(rig.ConnectAndSync());
  CDialogHomeTheater* w = rig.Open();
  QVERIFY(w != nullptr);
  QString text;
  QColor colour;
  int progress = -1;
  bool openHalfASecondOn = false;
  // The test plays the controller here. 300 ms after the add starts, it reports a failed inclusion
  // with status 7 and reads the wait dialog at that moment.
  QTimer::singleShot(300, [&] {
    QVERIFY(rig.app->WaitDialog() != nullptr);
    // What the controller reports when the inclusion fails.
    rig.View().OnPlugProgress({.kind = PlugEvent::Kind::Inclusion, .status = 7});
    ui::CWaitDlg* wait = rig.app->WaitDialog();
    text = wait->Text();
    colour = wait->TextColor();
    progress = wait->Progress();
    // Half a second after the failure the wait must still be open, so the red text stays on screen
    // for a while before it closes.
    QTimer::singleShot(500, [&] { openHalfASecondOn = rig.app->WaitDialog() != nullptr; });
  });
  w->PlugList()->AddPlug();
  QVERIFY(w->PlugList()->EditDialog()->Submit(QStringLiteral("Fan")));
  // The wait must close by itself within 5 s, after the values above were read.
  QVERIFY(QTest::qWaitFor([&] { return progress >= 0 && rig.app->WaitDialog() == nullptr; }, 5000));
  QCOMPARE(text, QString::fromUtf8("添加失败，请重试"));
  QCOMPARE(colour, QColor(255, 0, 0));
  // A failure fills the progress bar to 100 and leaves the list at its three plugs.
  QCOMPARE(progress, 100);
  QVERIFY(openHalfASecondOn);
  QCOMPARE(rig.ListNames(w).size(), 3);
}

void HomeTheaterTest::plugWaitGivesUpAfterTwentySeconds() {
  PlugRig rig(0, -1);
  QVERIFY(rig.ConnectAndSync());
  CDialogHomeTheater* w = rig.Open();
  QVERIFY(w != nullptr);
  // The wait of a plug command is given 20 s.
  int remaining = -1;
  // After 200 ms the test reads the remaining time and rejects the wait, as the cancel button
  // would.
  QTimer::singleShot(200, [&] {
    if (ui::CWaitDlg* wait = rig.app->WaitDialog()) {
      remaining = wait->RemainingMs();
      wait->reject();  // the cancel button
    }
  });
  w->PlugList()->DeletePlug();
  QVERIFY(
      QTest::qWaitFor([&] { return remaining >= 0 && rig.app->WaitDialog() == nullptr; }, 5000));
  // Coarse timers may report up to 5 % more than they were given.
  QVERIFY2(remaining > 18000 && remaining <= 21000, qPrintable(QString::number(remaining)));
  // Cancelled: the controller is told to stop the exclusion (4B 05 00).
  QVERIFY(QTest::qWaitFor([&] {
    // This stop frame carries one more byte than kStopExclusion, and it is the form expected after
    // a cancel.
    return rig.IndexOfPlug({0x01, 0x05, 0x00, 0x4B, 0x05, 0x00, 0xB4}) >= 0;
  }));
  // A limit that runs out: the wait closes, says so and stops the exclusion.
  rig.app->SetWaitTimeout(300);
  // At least two new frames must arrive after this point: the exclusion's start and its stop.
  const std::size_t before = rig.PlugRequests().size();
  w->PlugList()->DeletePlug();
  QVERIFY(QTest::qWaitFor(
      [&] { return rig.app->WaitDialog() == nullptr && rig.PlugRequests().size() >= before + 2; },
      5000));
  QCOMPARE(NoticeText(rig), QString::fromUtf8("发生错误，操作超时……"));
  // The stop frame is the last request, so nothing follows the timeout.
  QCOMPARE(rig.PlugRequests().back(), (sim::Bytes{0x01, 0x05, 0x00, 0x4B, 0x05, 0x00, 0xB4}));
}

void HomeTheaterTest::confirmedFirstPressTurnsTheWaitIntoInclusion() {
  // No presses happen, so the test supplies the first press itself.
  PlugRig rig(0, -1);
  QVERIFY(rig.ConnectAndSync());
  CDialogHomeTheater* w = rig.Open();
  QVERIFY(w != nullptr);
  std::uint8_t waitsFor = 0;
  int remaining = -1;
  QTimer::singleShot(300, [&] {
    ui::CWaitDlg* wait = rig.app->WaitDialog();
    QVERIFY(wait != nullptr);
    // The first press: the plug left whatever network it was in.
    rig.View().OnPlugProgress({.kind = PlugEvent::Kind::Exclusion, .node = 0, .status = 6});
    // After the first press, the same wait dialog now waits for function 0x4A, the inclusion, and
    // its timer starts over.
    waitsFor = wait->CurrentRequest().function;
    remaining = wait->RemainingMs();
    wait->reject();
  });
  w->PlugList()->AddPlug();
  QVERIFY(w->PlugList()->EditDialog()->Submit(QStringLiteral("Fan")));
  QVERIFY(
      QTest::qWaitFor([&] { return remaining >= 0 && rig.app->WaitDialog() == nullptr; }, 5000));
  QCOMPARE(waitsFor, std::uint8_t{0x4A});
  // Because the timer started over, about 20 s remain even 300 ms in.
  QVERIFY2(remaining > 18000 && remaining <= 21000, qPrintable(QString::number(remaining)));
  // Cancelled now: the inclusion is what stops (4A 05 00), after it started.
  QVERIFY(QTest::qWaitFor([&] {
    // The inclusion's stop must come after the inclusion started, and the inclusion must have
    // started after the exclusion stopped.
    return rig.IndexOfPlug({0x01, 0x05, 0x00, 0x4A, 0x05, 0x00, 0xB5}) >
           rig.IndexOfPlug(kStartInclusion);
  }));
  QVERIFY(rig.IndexOfPlug(kStartInclusion) > rig.IndexOfPlug(kStopExclusion));
}

// Transmit reports carry a callback id and a status. With 0x43, the wait closes on both success
// and failure, and a failure adds the timeout notice. With 0x44, the wait closes only on failure
// and stays open when the key was sent.
void HomeTheaterTest::setValueReportsCloseTheWait_data() {
  QTest::addColumn<int>("callback");
  QTest::addColumn<int>("status");
  QTest::addColumn<int>("language");
  QTest::addColumn<bool>("closes");
  QTest::addColumn<QString>("notice");
  QTest::newRow("value set") << 0x43 << 0 << 0 << true << "";
  QTest::newRow("value not acknowledged") << 0x43 << 1 << 0 << true << "设置超时";
  QTest::newRow("value not acknowledged, English") << 0x43 << 1 << 1 << true << "set timeout";
  QTest::newRow("key not acknowledged") << 0x44 << 1 << 0 << true << "设置超时";
  QTest::newRow("key sent") << 0x44 << 0 << 0 << false << "";
}

void HomeTheaterTest::setValueReportsCloseTheWait() {
  QFETCH(int, callback);
  QFETCH(int, status);
  QFETCH(int, language);
  QFETCH(bool, closes);
  QFETCH(QString, notice);
  // Not connected: nothing answers the command, only the report below.
  PlugRig rig(language, -1);
  CDialogHomeTheater* w = rig.Open();
  QVERIFY(w != nullptr);
  bool checked = false, open = true;
  QTimer::singleShot(200, [&] {
    ui::CWaitDlg* wait = rig.app->WaitDialog();
    if (wait != nullptr) {
      rig.View().OnPlugProgress({.kind = PlugEvent::Kind::Transmit,
                                 .status = static_cast<std::uint8_t>(status),
                                 .callbackId = static_cast<std::uint8_t>(callback)});
      open = wait->isVisible();
      // A wait still open after the report is finished by hand, so the test's wait for it to
      // vanish can end.
      if (open) wait->Finish(0);
    }
    checked = true;
  });
  // Opens a wait directly through the view, so the report above has an open wait to act on.
  rig.View().PlugWaits().Start(QStringLiteral("switching"), 0x13, 2, 255, 0);
  QVERIFY(QTest::qWaitFor([&] { return checked && rig.app->WaitDialog() == nullptr; }, 5000));
  QCOMPARE(open, !closes);
  if (!notice.isEmpty()) {
    QCOMPARE(NoticeText(rig), notice);
  } else {
    // With no expected notice, neither language's timeout text may be showing.
    QVERIFY(NoticeText(rig) != QString::fromUtf8("设置超时") &&
            NoticeText(rig) != QLatin1String("set timeout"));
  }
}

// step is the phase (0 removing, 1 adding, per the rows), and the same status gives different
// texts in each phase. Status 1 asks for the press, 2 confirms, and 7 fails in red.
void HomeTheaterTest::waitTextsFollowTheControllerTable_data() {
  QTest::addColumn<int>("step");
  QTest::addColumn<int>("kind");
  QTest::addColumn<int>("status");
  QTest::addColumn<int>("language");
  QTest::addColumn<QString>("text");
  QTest::addColumn<QColor>("colour");
  const int inc = static_cast<int>(PlugEvent::Kind::Inclusion);
  const int exc = static_cast<int>(PlugEvent::Kind::Exclusion);
  // The three text colours: purple asks for a press, pink follows a confirmation, and red marks a
  // failure.
  const QColor press(130, 0, 255), done(255, 0, 210), red(255, 0, 0);
  QTest::newRow("inclusion ready, removing") << 0 << inc << 1 << 0 << "请长按3秒确认添加" << press;
  QTest::newRow("inclusion ready, adding") << 1 << inc << 1 << 0 << "请长按3秒第二次确认" << press;
  QTest::newRow("inclusion ready, English")
      << 1 << inc << 1 << 1 << "Press and hold 3 second" << press;
  QTest::newRow("node found") << 1 << inc << 2 << 0 << "已确认，请稍等" << done;
  QTest::newRow("node found, English") << 1 << inc << 2 << 1 << "Confirmed! Please wait..." << done;
  QTest::newRow("exclusion waiting, removing")
      << 0 << exc << 1 << 0 << "请长按3秒确认删除" << press;
  QTest::newRow("exclusion waiting, adding")
      << 1 << exc << 1 << 0 << "请长按3秒第一次确认" << press;
  QTest::newRow("exclusion failed") << 0 << exc << 7 << 0 << "删除失败，请重试" << red;
  QTest::newRow("exclusion failed, English")
      << 0 << exc << 7 << 1 << "Remove failed,please retry" << red;
  QTest::newRow("inclusion failed, English")
      << 1 << inc << 7 << 1 << "Add failed,please retry" << red;
}

void HomeTheaterTest::waitTextsFollowTheControllerTable() {
  QFETCH(int, step);
  QFETCH(int, kind);
  QFETCH(int, status);
  QFETCH(int, language);
  QFETCH(QString, text);
  QFETCH(QColor, colour);
  PlugRig rig(language, -1);
  QVERIFY(rig.ConnectAndSync());
  CDialogHomeTheater* w = rig.Open();
  QVERIFY(w != nullptr);
  QString shown;
  QColor shownColour;
  QTimer::singleShot(200, [&] {
    ui::CWaitDlg* wait = rig.app->WaitDialog();
    QVERIFY(wait != nullptr);
    // The phase is set just before the report because the text chosen depends on it.
    rig.session.PlugStore().addRemoveStep = step;
    rig.View().OnPlugProgress(
        {.kind = static_cast<PlugEvent::Kind>(kind), .status = static_cast<std::uint8_t>(status)});
    shown = wait->Text();
    shownColour = wait->TextColor();
    wait->reject();
  });
  // Opens a wait for function 0x4B, an exclusion, so the report has an open wait to change.
  rig.View().PlugWaits().Start(QStringLiteral("waiting"), 0x4B, 0, 0, 0);
  QVERIFY(
      QTest::qWaitFor([&] { return !shown.isEmpty() && rig.app->WaitDialog() == nullptr; }, 5000));
  QCOMPARE(shown, text);
  QCOMPARE(shownColour, colour);
}

void HomeTheaterTest::removedPlugWithoutWaitStartsNoInclusion() {
  PlugRig rig(0, -1);
  QVERIFY(rig.ConnectAndSync());
  CDialogHomeTheater* w = rig.Open();
  QVERIFY(w != nullptr);
  core::plugs::KeyFiles files(rig.keys);
  QCOMPARE(files.CreateKeyFile(3), core::plugs::KeyFiles::Result::Ok);
  // An addition's first press arrives after its wait was cancelled: the
  // node's key file goes and exclusion stops, but no inclusion starts.
  rig.session.PlugStore().addRemoveStep = 1;
  // A first press, status 6, for node 3, arriving while no wait is open.
  rig.View().OnPlugProgress({.kind = PlugEvent::Kind::Exclusion, .node = 3, .status = 6});
  // A request sent after the report marks where its own requests end.
  rig.session.StartPlugCommand(0x13, 2, 0);
  const sim::Bytes marker = {0x01, 0x0A, 0x00, 0x13, 0x02, 0x03,
                             0x20, 0x01, 0x00, 0x25, 0x43, 0xA0};
  // Requests reach the processor in order, so once the marker is logged, any frame the report
  // caused is logged too. The absence of an inclusion below is therefore meaningful.
  QVERIFY(QTest::qWaitFor([&] { return rig.IndexOfPlug(marker) >= 0; }));
  QVERIFY(rig.IndexOfPlug(kStopExclusion) >= 0);
  QVERIFY(rig.IndexOfPlug(kStartInclusion) < 0);
  QVERIFY(!files.Exists(3));
  // The late report opened no wait dialog.
  QVERIFY(rig.app->WaitDialog() == nullptr);
}

void HomeTheaterTest::powerScenesNeedAConnectionAndRunTheScene() {
  PlugRig rig;
  QVERIFY(rig.ConnectAndSync());
  CDialogHomeTheater* w = rig.Open();
  QVERIFY(w != nullptr);
  // Power ON (scene 4) switches the switch on and sets the dimmer to 40.
  core::plugs::Scene scene{};
  // Each scene step is a node and a value: node 2 goes to 255 and node 3 to 40.
  scene[0] = {2, 255};
  scene[1] = {3, 40};
  rig.session.PlugStore().SetScene(4, scene);
  // Scene 5 is Power OFF. It only sets node 3 to 10 and leaves node 2 untouched.
  core::plugs::Scene off{};
  off[0] = {3, 10};
  rig.session.PlugStore().SetScene(5, off);
  rig.Own<QToolButton>(w, hid::kPowerOn)->click();
  QVERIFY(w->BusyDialog() != nullptr);
  QCOMPARE(w->BusyDialog()->labelText(), QString::fromUtf8("调用开机情景……"));
  // The busy dialog is modal, so the window cannot be used while the scene runs.
  QVERIFY(w->BusyDialog()->isModal());
  QVERIFY(
      QTest::qWaitFor([&] { return w->BusyDialog() == nullptr; }));  // closed with the run's end
  // The value the simulator holds for a node, or -1 if the node is absent.
  auto value = [&](int node) {
    for (const auto& p : rig.processor.Plugs()) {
      if (p.node == node) return int{p.value};
    }
    return -1;
  };
  QVERIFY2(QTest::qWaitFor([&] { return value(2) == 255 && value(3) == 40; }),
           qPrintable(QStringLiteral("%1 %2").arg(value(2)).arg(value(3))));
  // Power OFF: its own text and its own scene.
  rig.Own<QToolButton>(w, hid::kPowerOff)->click();
  QCOMPARE(w->BusyDialog()->labelText(), QString::fromUtf8("调用关机情景……"));
  QVERIFY(QTest::qWaitFor([&] { return w->BusyDialog() == nullptr; }));
  QVERIFY(QTest::qWaitFor([&] { return value(3) == 10; }));
  // Node 2 keeps 255 because the OFF scene does not touch it.
  QCOMPARE(value(2), 255);
  // A long scene can be stopped: Cancel ends the run at its pause, the
  // window closes, the rest of the scene is not sent and nothing is
  // reported as failed.
  scene[0] = {240, 30};  // wait 30 s
  scene[1] = {2, 0};
  rig.session.PlugStore().SetScene(4, scene);
  rig.Own<QToolButton>(w, hid::kPowerOn)->click();
  // Gives the run time to reach its 30 s pause before cancelling.
  QTest::qWait(200);
  QVERIFY(w->BusyDialog() != nullptr);
  PressCancel(w->BusyDialog());
  QVERIFY(QTest::qWaitFor([&] { return w->BusyDialog() == nullptr; }, 5000));
  QTest::qWait(100);
  // Node 2 is still 255, because the step that would set it to 0 was never sent.
  QCOMPARE(value(2), 255);
  QVERIFY(rig.prompts.messages.empty());
  QVERIFY(!rig.session.PlugRuns().Active());
}

void HomeTheaterTest::resetAsksThenEmptiesTheKeyFolder() {
  PlugRig rig;
  QVERIFY(rig.ConnectAndSync());
  CDialogHomeTheater* w = rig.Open();
  QVERIFY(w != nullptr);
  // One file sits at the top of the key folder and one in a subfolder, to check that the reset
  // also reaches nested files.
  WriteFile(rig.keys / "Plug2.xml");
  WriteFile(rig.keys / "old" / "Plug9.xml");
  // Declined: nothing happens.
  rig.prompts.yes = false;
  w->Reset();
  // Exactly one question is asked, and a declined reset leaves the files and the list alone.
  QCOMPARE(rig.prompts.questions.size(), std::size_t{1});
  QVERIFY(fs::exists(rig.keys / "Plug2.xml"));
  QCOMPARE(rig.ListNames(w).size(), 3);
  // Accepted: the controller is reset, every file goes, the folders stay.
  rig.prompts.yes = true;
  w->Reset();
  // Accepting starts the reset at once, with its busy text.
  QCOMPARE(w->BusyDialog()->labelText(), QString::fromUtf8("正在复位，请稍等……"));
  QVERIFY(QTest::qWaitFor([&] { return w->BusyDialog() == nullptr; }, 10000));
  QVERIFY(rig.ListNames(w).isEmpty());
  QVERIFY(!fs::exists(rig.keys / "Plug2.xml"));
  QVERIFY(!fs::exists(rig.keys / "old" / "Plug9.xml"));
  // The files go, but the subfolder itself stays.
  QVERIFY(fs::is_directory(rig.keys / "old"));
  QVERIFY(rig.prompts.messages.empty());
}

void HomeTheaterTest::failedResetKeepsTheKeys() {
  PlugRig rig(0, 150, 0, false);  // a controller that never answers
  QVERIFY(rig.ConnectAndSync());
  CDialogHomeTheater* w = rig.Open();
  QVERIFY(w != nullptr);
  rig.prompts.messages.clear();
  // As after an earlier read that worked.
  rig.session.PlugStore().synchronised = true;
  WriteFile(rig.keys / "Plug2.xml");
  w->Reset();
  // The controller never answers, so the reset ends only on its own limit, hence the 20 s
  // allowance.
  QVERIFY(QTest::qWaitFor([&] { return w->BusyDialog() == nullptr; }, 20000));
  // The key file stays because the reset failed.
  QVERIFY(fs::exists(rig.keys / "Plug2.xml"));
  QCOMPARE(rig.prompts.messages.size(), std::size_t{1});
  QCOMPARE(rig.prompts.messages[0].text,
           QString::fromUtf8("同步失败！可能智能模块未就绪，请稍等片刻重试！"));
}

// The reason depends on the model. A model without plugs and a model whose controller does not
// answer each give their own exact message, in both languages.
void HomeTheaterTest::failedSynchronisationSaysWhy_data() {
  QTest::addColumn<QString>("model");
  QTest::addColumn<int>("language");
  QTest::addColumn<QString>("message");
  QTest::newRow("model without plugs") << "5P620II" << 0 << "同步失败！该机型无此功能！";
  QTest::newRow("model without plugs, English") << "5P620II" << 1 << "Please don't try.";
  QTest::newRow("controller not ready")
      << "NR620" << 0 << "同步失败！可能智能模块未就绪，请稍等片刻重试！";
  QTest::newRow("controller not ready, English") << "NR620" << 1 << "Please try again later.";
}

void HomeTheaterTest::failedSynchronisationSaysWhy() {
  QFETCH(QString, model);
  QFETCH(int, language);
  QFETCH(QString, message);
  // No controller is present, so the read fails, and the model decides which reason is shown.
  PlugRig rig(language, 150, 0, false, model.toStdString());
  QVERIFY(rig.ConnectAndSync());
  CDialogHomeTheater* w = rig.Open();
  QVERIFY(w != nullptr);
  // Allows up to 10 s for the failure message, and the last message is the one compared.
  QVERIFY(QTest::qWaitFor([&] { return !rig.prompts.messages.empty(); }, 10000));
  QCOMPARE(rig.prompts.messages.back().text, message);
  // The window stays usable, with an empty list.
  QVERIFY(w->isVisible());
  QVERIFY(rig.ListNames(w).isEmpty());
}

void HomeTheaterTest::cancelledSynchronisationSaysNothing() {
  PlugRig rig(0, 150, 0, false);  // a controller that never answers
  QVERIFY(rig.ConnectAndSync());
  // Opened through the command rather than through Open, which would wait for the synchronisation
  // to end.
  rig.View().OnCommand(ui::ids::kSmartPlugs);
  auto* w = qobject_cast<CDialogHomeTheater*>(rig.app->Dialog(kPlugWindow));
  QVERIFY(w != nullptr);
  // Waits for the busy dialog to appear before pressing Cancel.
  QVERIFY(QTest::qWaitFor([&] { return w->BusyDialog() != nullptr; }));
  PressCancel(w->BusyDialog());
  // Cancel does not close the dialog at once. The label turns to the cancelling text until the
  // read stops.
  QCOMPARE(w->BusyDialog()->labelText(), QString::fromUtf8("正在取消……"));
  QVERIFY(QTest::qWaitFor([&] { return w->BusyDialog() == nullptr; }, 5000));
  QTest::qWait(100);
  // A cancelled read reports no failure and leaves the store unsynchronised.
  QVERIFY(rig.prompts.messages.empty());
  QVERIFY(!rig.session.PlugStore().synchronised);
}

void HomeTheaterTest::refreshKeepsUnsavedSceneSteps() {
  PlugRig rig;
  QVERIFY(rig.ConnectAndSync());
  CDialogHomeTheater* w = rig.Open();
  QVERIFY(w != nullptr);
  ui::CDialogZwaveRemoter* scenes = w->SceneEditor();
  // One delay step is added in the editor and not saved.
  scenes->AddDelay();
  QCOMPARE(scenes->List().Count(), 1);
  // A plug was added meanwhile (the window refreshes its pages): the step
  // not saved yet is still there.
  w->Refresh();
  QCOMPARE(scenes->List().Count(), 1);
  QVERIFY(scenes->Modified());
  // Once saved, a refresh shows what the plug memory holds.
  QVERIFY(scenes->Save());
  w->Refresh();
  QCOMPARE(scenes->List().Count(), 1);
  QVERIFY(!scenes->Modified());
}

void HomeTheaterTest::pageButtonsSwitchPagesThroughAccessibility() {
  PlugRig rig;
  CDialogHomeTheater* w = rig.Open();
  QVERIFY(w != nullptr);
  const struct {
    int id, page;
    QWidget* shown;
  } cases[] = {{hid::kSceneList, CDialogHomeTheater::kScenesPage, w->SceneEditor()},
               {hid::kLearn, CDialogHomeTheater::kLearnPage, w->LearnPage()},
               {hid::kPlugList, CDialogHomeTheater::kPlugsPage, w->PlugList()}};
  for (const auto& c : cases) {
    auto* button = rig.Own<QPushButton>(w, c.id);
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(button);
    QVERIFY(a != nullptr);
    QVERIFY(!a->text(QAccessible::Name).isEmpty());
    QAccessibleActionInterface* actions = a->actionInterface();
    QVERIFY(actions != nullptr);
    // Each page button is pressed through its accessible press action rather than a mouse click.
    actions->doAction(QAccessibleActionInterface::pressAction());
    // QTRY_COMPARE polls, since the page switch may land after the action returns.
    QTRY_COMPARE(w->SelectedPage(), c.page);
    QVERIFY(c.shown->isVisible());
    QVERIFY(a->state().checked);
    // The checked page button's text is blue.
    QCOMPARE(button->palette().color(QPalette::ButtonText), QColor(0, 0, 255));
  }
  // The other page buttons are black and not checked.
  auto* scenes = rig.Own<QPushButton>(w, hid::kSceneList);
  QCOMPARE(scenes->palette().color(QPalette::ButtonText), QColor(Qt::black));
  QVERIFY(!QAccessible::queryAccessibleInterface(scenes)->state().checked);
  // The action buttons must expose the button role and a non-empty name.
  for (int id : {hid::kPowerOn, hid::kPowerOff, hid::kReset, hid::kHelp}) {
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(rig.Own(w, id));
    QVERIFY(a != nullptr);
    QCOMPARE(a->role(), QAccessible::Button);
    QVERIFY2(!a->text(QAccessible::Name).isEmpty(), qPrintable(QString::number(id)));
  }
}

// Catches what the window hands the desktop to open.
class UrlCatcher : public QObject {
  Q_OBJECT
 public:
  // The urls received through Open, in order.
  QList<QUrl> urls;
 public slots:
  // Registered below by name as the handler for file urls, so it must stay a slot.
  void Open(const QUrl& url) { urls << url; }
};

void HomeTheaterTest::englishTextsAndHelp() {
  // No help installed: the button does nothing.
  QTemporaryDir data;
  // Both data directory variables point at an empty temporary folder, so no help page can be
  // found.
  qputenv("XDG_DATA_DIRS", data.path().toLocal8Bit());
  qputenv("XDG_DATA_HOME", data.path().toLocal8Bit());
  UrlCatcher catcher;
  // QDesktopServices hands file urls to catcher's Open slot instead of to the desktop.
  QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "Open");
  PlugRig rig(1);
  CDialogHomeTheater* w = rig.Open();
  QVERIFY(w != nullptr);
  QCOMPARE(w->windowTitle(), QStringLiteral("Smart plug"));
  const std::pair<int, const char*> texts[] = {
      {hid::kPowerOn, "Power ON"},   {hid::kPowerOff, "Power OFF"},
      {hid::kPlugList, "Plug list"}, {hid::kSceneList, "Scene list"},
      {hid::kLearn, "Learn"},        {hid::kReset, "Reset"},
      {hid::kHelp, "Help"}};
  for (const auto& [id, text] : texts) {
    QCOMPARE(rig.Own<QAbstractButton>(w, id)->text(), QString::fromLatin1(text));
  }
  // With no help page installed, the path is empty and the click opens nothing.
  QVERIFY(w->HelpPath().isEmpty());
  rig.Own<QPushButton>(w, hid::kHelp)->click();
  QVERIFY(catcher.urls.isEmpty());
  // Installed: the page of the language opens.
  QVERIFY(QDir(data.path()).mkpath(QStringLiteral("doc/dsptuner")));
  // Empty files are enough, since only their presence is checked.
  for (const char* name : {"smart-plugs-en.html", "smart-plugs-zh.html"}) {
    QFile f(data.filePath(QStringLiteral("doc/dsptuner/") + QLatin1String(name)));
    QVERIFY(f.open(QIODevice::WriteOnly));
  }
  rig.Own<QPushButton>(w, hid::kHelp)->click();
  QCOMPARE(catcher.urls.size(), 1);
  // The English page is chosen because the rig runs in English.
  QVERIFY(
      catcher.urls[0].toLocalFile().endsWith(QStringLiteral("doc/dsptuner/smart-plugs-en.html")));
  // Switched to Chinese at run time: the texts and the help page follow.
  rig.View().OnCommand(ui::ids::kLanguageSwitch);
  QCOMPARE(w->windowTitle(), QString::fromUtf8("智能插座"));
  QCOMPARE(rig.Own<QAbstractButton>(w, hid::kPowerOn)->text(), QString::fromUtf8("开机情景"));
  QCOMPARE(rig.Own<QAbstractButton>(w, hid::kLearn)->text(), QString::fromUtf8("遥控学习"));
  QCOMPARE(rig.Ctrl<QAbstractButton>(w->PlugList(), ui::ids::zwave_list::kAdd)->text(),
           QString::fromUtf8("添加插座"));
  QVERIFY(w->HelpPath().endsWith(QStringLiteral("smart-plugs-zh.html")));
  // The handler is process-wide, so it is removed before the test ends.
  QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
}

void HomeTheaterTest::disconnectionClosesThePlugDialogsAndTheWindow_data() {
  QTest::addColumn<bool>("usb");
  QTest::newRow("network link lost") << false;
  QTest::newRow("USB device removed") << true;
}

void HomeTheaterTest::disconnectionClosesThePlugDialogsAndTheWindow() {
  QFETCH(bool, usb);
  // Language 0, nobody presses, node 0, a controller present, model NR620, and USB when the row
  // says so.
  PlugRig rig(0, -1, 0, true, "NR620", usb);
  if (usb) {
    // Over USB, the device is announced as arrived and the test waits for its synchronisation
    // instead of connecting over the network.
    rig.View().OnDeviceArrived(sim::SimHidBackend::kDevicePath);
    QVERIFY(rig.WaitSynced());
  } else {
    QVERIFY(rig.ConnectAndSync());
  }
  QPointer<CDialogHomeTheater> w = rig.Open();
  QVERIFY(w != nullptr);
  if (usb) {
    // The rig's simulator hands its plug frames to its network server, so
    // over USB the plug data is not read: the switch is put in by hand.
    rig.session.PlugStore().SetPresent(2, true);
    rig.session.PlugStore().SetRecord(
        2, core::plugs::PlugRecord::Make(core::plugs::kSwitchPlug, u"Switch2"));
    w->Refresh();
  }
  // Node 2's switch dialog is opened so the test can check that it closes together with the
  // window.
  w->PlugList()->OpenPlug(2);
  QPointer<ui::CDlgZwaveSwitch> sw = w->PlugList()->SwitchDialog();
  QVERIFY(sw != nullptr && sw->isVisible());
  // A removal is waiting for its press when the processor goes away: the
  // wait ends at once, and sends nothing more.
  bool waitEnded = false;
  std::size_t frames = 0;
  QTimer::singleShot(200, [&] {
    QVERIFY(rig.app->WaitDialog() != nullptr);
    // The frames received so far. Nothing more may arrive after the link goes.
    frames = rig.processor.Requests().size();
    // Over USB, the simulated device is unplugged and the view is told of the removal. Over the
    // network, the session disconnects and the view is told the link is lost.
    if (usb) {
      rig.hid->Unplug();
      rig.View().OnDeviceRemoved(sim::SimHidBackend::kDevicePath);
    } else {
      rig.session.Disconnect(false);
      rig.View().OnLinkLost();
    }
    // The wait dialog must already be hidden when the handler returns.
    waitEnded = !rig.app->WaitDialog()->isVisible();
  });
  w->PlugList()->DeletePlug();
  // A QPointer becomes null once its object is deleted, so this waits until both windows are gone.
  QVERIFY(QTest::qWaitFor([&] { return w.isNull() && sw.isNull(); }));
  QVERIFY(waitEnded);
  QCOMPARE(rig.processor.Requests().size(), frames);
  QVERIFY(rig.app->Dialog(kPlugWindow) == nullptr);
  // The poll gate must be released once the window is gone.
  QVERIFY(!rig.session.PollGate().Held(core::link::PollGate::Holder::SmartPlugDialog));
}

void HomeTheaterTest::windowOutlivesAMessageLoopOfItsOwn() {
  PlugRig rig;
  QVERIFY(rig.ConnectAndSync());
  QPointer<CDialogHomeTheater> w = rig.Open();
  QVERIFY(w != nullptr);
  // The link goes while a message box of the window runs its loop (above
  // the application's own): the window hides, and goes only once that loop
  // has ended.
  bool hiddenButAlive = false;
  // Two nested event loops stand for the application's loop and a message box's loop running above
  // it.
  QEventLoop application;
  // Runs inside the application loop and starts the inner loop, so the disconnection below happens
  // inside that inner loop.
  QTimer::singleShot(0, [&] {
    QEventLoop messageBox;
    QTimer::singleShot(0, [&] {
      rig.session.Disconnect(false);
      rig.View().OnLinkLost();
      // After 200 ms the window must be hidden but not yet deleted. The inner loop then quits.
      QTimer::singleShot(200, [&] {
        hiddenButAlive = !w.isNull() && !w->isVisible();
        messageBox.quit();
      });
    });
    messageBox.exec();
    // Once the inner loop has ended, the outer loop runs 300 ms more so the window's removal can
    // complete.
    QTimer::singleShot(300, &application, &QEventLoop::quit);
  });
  application.exec();
  QVERIFY(hiddenButAlive);
  // The window is deleted only now, after the inner loop has ended.
  QVERIFY(w.isNull());
}

// Loads each language file directly, without the window, and compares the title and the texts of
// the seven buttons by control id.
void HomeTheaterTest::bothLanguageFilesHoldTheWindowsTexts() {
  const struct {
    int language;
    std::vector<std::pair<int, const char*>> controls;
    const char* title;
  } files[] = {
      {0,
       {{1005, "开机情景"},
        {1007, "关机情景"},
        {1074, "插座列表"},
        {1077, "情景编辑"},
        {1080, "遥控学习"},
        {1078, "复位插座"},
        {1079, "查看帮助"}},
       "智能插座"},
      {1,
       {{1005, "Power ON"},
        {1007, "Power OFF"},
        {1074, "Plug list"},
        {1077, "Scene list"},
        {1080, "Learn"},
        {1078, "Reset"},
        {1079, "Help"}},
       "Smart plug"},
  };
  for (const auto& f : files) {
    ui::UiLanguage lang;
    lang.SetLanguage(f.language);
    // Loading the file must succeed before any lookup is compared.
    QVERIFY(lang.LoadFile());
    QCOMPARE(lang.File().Title(hid::kDialog), QString::fromUtf8(f.title));
    for (const auto& [id, text] : f.controls) {
      QCOMPARE(lang.File().Control(hid::kDialog, id), QString::fromUtf8(text));
    }
  }
}

QTEST_MAIN(HomeTheaterTest)
#include "home_theater_test.moc"
