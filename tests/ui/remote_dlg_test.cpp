// The device remote's learning dialogs in the application, against the
// simulated processor over TCP. Offscreen.
#include "ui/plugs/remote_dlg.h"

#include <QAccessible>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <future>
#include <thread>

#include "app_test_support.h"
#include "page_test_support.h"
#include "ui/plugs/remote_dialogs.h"
#include "ui/plugs/remote_study_dlg.h"
#include "ui/shell/command_ids.h"

using namespace apptest;
using ui::CRemoteDlg;
using ui::CRemoteStudyDlg;
namespace rid = ui::ids::remote;
namespace sid = ui::ids::remote_study;

namespace {

// Key under which the application keeps its single remote dialog. Tests use it with `app->Dialog`
// to ask whether that dialog is currently alive.
constexpr auto kRemote = ui::ModelessDialog::DeviceRemote;

// The application with the remote dialogs, connected and synchronised.
struct RemoteRig : AppRig {
  // Builds the application on a simulated processor with the given options, registers the remote
  // dialogs' pages and starts it. The expected strings show that language 0 gives the Chinese
  // texts and 1 the English ones. The default options make learning answer quickly.
  explicit RemoteRig(int language = 1, sim::ProcessorOptions options = FastLearning())
      : AppRig(options) {
    ui::RegisterRemoteDialogs(pages);
    Start(language);
  }
  // Sets a learn delay of 30 ms, so the simulated processor answers a learning request almost at
  // once and the waits in the tests stay short.
  static sim::ProcessorOptions FastLearning() {
    sim::ProcessorOptions o;
    o.learnDelay = std::chrono::milliseconds(30);
    return o;
  }
  // Opens through the same command the menu sends. When the application refuses, for example while
  // not connected, `Dialog(kRemote)` holds nothing and `qobject_cast` of null gives null, so the
  // caller sees null.
  CRemoteDlg* Open() {
    View().OnCommand(ui::ids::kRemoteLearning);
    return qobject_cast<CRemoteDlg*>(app->Dialog(kRemote));
  }
  // Looks up a control by its numeric id under `root`. `qobject_cast` gives null both when no
  // widget has that id and when the widget is not a `T`.
  template <typename T = QWidget>
  static T* Ctrl(QWidget* root, int id) {
    return qobject_cast<T*>(ui::FindCtrl(root, id));
  }
  // Every envelope the processor got with prefix 0x81, as prefix + body.
  std::vector<sim::Bytes> CommandEnvelopes() const {
    // Each envelope is flattened into one byte vector: the prefix first, then the body. Tests can
    // then compare whole frames such as 81 63 followed by the table.
    std::vector<sim::Bytes> out;
    for (const auto& e : server.Envelopes()) {
      sim::Bytes b{e.prefix};
      b.insert(b.end(), e.body.begin(), e.body.end());
      out.push_back(b);
    }
    return out;
  }
  // Fills the PC's table with consecutive bytes starting at `first`. With `first` = 0x30, index 0
  // gets 0x30, index 1 gets 0x31, and so on. The `uint8_t` cast wraps past 0xFF.
  void SetTable(std::uint8_t first) {
    core::link::RemoteKeyTable t;
    for (std::size_t i = 0; i < t.size(); ++i) t[i] = static_cast<std::uint8_t>(first + i);
    session.Records().SetRemoteKeys(t);
  }
  // Resolves a name inside the rig's directory `dir`, where the tests save, load and block files.
  QString Path(const QString& name) const { return dir.filePath(name); }
};

// Returns the whole file, or an empty array when it cannot be opened. A missing file therefore
// compares as size 0 instead of stopping the test.
QByteArray ReadAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

// QTest runs each private slot as its own test. Each slot builds a fresh `RemoteRig`, so no
// connection, table or file state carries from one to the next.
class RemoteDlgTest : public QObject {
  Q_OBJECT
 private slots:
  void opensOnlyWhileConnectedAndHoldsThePoll();
  void learnsAFunctionEndToEnd();
  void learningTextsPerFunctionAndLanguage();
  void cancelEndsTheLearning();
  void pictureKeysLearnAndLight();
  void keyReachesTheDialogQueued();
  void deviceTableChangesOnlyItsSixteenBytes();
  void applySendsTheTableOnTcp();
  void saveAndLoadRoundTrip();
  void txtNameIsSavedAsRemo();
  void unwritableFolderReportsAndKeepsTheTable();
  void loadFailureReported();
  void fileOfAnotherLengthRefused_data();
  void fileOfAnotherLengthRefused();
  void notConnectedCommands();
  void languageSwitchRetextsBoth();
  void everyControlAccessible();
};

// Four rules are checked: opening is refused with a notice while disconnected; the open dialog
// holds the poll gate for `RemoteDialog`, which pauses polling; a second open returns the same
// instance; closing deletes the dialog and gives polling back.
void RemoteDlgTest::opensOnlyWhileConnectedAndHoldsThePoll() {
  RemoteRig rig(0);
  QVERIFY(rig.started);
  // Language 0, so the refusal notice below is the Chinese one.
  QVERIFY(rig.Open() == nullptr);
  QCOMPARE(NoticeText(rig), QString::fromUtf8("请先连接机器再进行此操作!"));
  QVERIFY(rig.ConnectAndSync());
  // Waits until polling actually runs after the sync. The later check that the gate is closed then
  // shows that the dialog closed it, not that it was never open.
  QVERIFY(QTest::qWaitFor([&] { return rig.session.PollGate().Open(); }, 3000));
  CRemoteDlg* dlg = rig.Open();
  QVERIFY(dlg != nullptr);
  QCOMPARE(dlg->windowTitle(), QString::fromUtf8("遥控学习"));
  QCOMPARE(RemoteRig::Ctrl<QPushButton>(dlg, rid::KeyId(1))->text(), QString::fromUtf8("电源开关"));
  QCOMPARE(RemoteRig::Ctrl<QPushButton>(dlg, rid::KeyId(11))->text(),
           QString::fromUtf8("取消/返回"));
  QCOMPARE(RemoteRig::Ctrl<QPushButton>(dlg, rid::kApply)->text(), QString::fromUtf8("应用参数"));
  QCOMPARE(RemoteRig::Ctrl<QPushButton>(dlg, rid::kLoadFile)->text(),
           QString::fromUtf8("载入参数"));
  QCOMPARE(RemoteRig::Ctrl<QPushButton>(dlg, rid::kSaveFile)->text(),
           QString::fromUtf8("保存参数"));
  // The picture label must already carry an image when the dialog opens.
  QVERIFY(!RemoteRig::Ctrl<QLabel>(dlg, rid::kPicture)->pixmap().isNull());
  QVERIFY(rig.session.PollGate().Held(core::link::PollGate::Holder::RemoteDialog));
  QVERIFY(!rig.session.PollGate().Open());
  QCOMPARE(rig.Open(), dlg);  // one instance
  // The `QPointer` turns null when the dialog is deleted, which tells a deleted dialog apart from
  // a merely hidden one.
  QPointer<CRemoteDlg> gone(dlg);
  dlg->close();
  // The application forgets the dialog at once on close. Deletion itself is waited for on the next
  // line.
  QVERIFY(rig.app->Dialog(kRemote) == nullptr);
  QVERIFY(QTest::qWaitFor([&] { return gone.isNull(); }));
  QVERIFY(!rig.session.PollGate().Held(core::link::PollGate::Holder::RemoteDialog));
  // Once the dialog's hold is released, the gate is open again as it was before the dialog.
  QVERIFY2(rig.session.PollGate().Open(), "polling as before");
}

// The simulated processor is primed to report code 0x4A for function 7. Clicking key 7 then opens
// the learning dialog, the answer arrives, the code is shown and stored, and the learning dialog
// closes itself.
void RemoteDlgTest::learnsAFunctionEndToEnd() {
  RemoteRig rig(1);
  QVERIFY(rig.ConnectAndSync());
  // Primes before opening so the answer to the coming learning request carries 0x4A.
  rig.processor.SetRemoteCode(7, 0x4A);
  CRemoteDlg* dlg = rig.Open();
  QVERIFY(dlg);
  // Empties the processor's request log so the `Got` checks below see only requests made by this
  // learning.
  rig.processor.ClearRequests();
  QTest::mouseClick(dlg->KeyButton(7), Qt::LeftButton);
  CRemoteStudyDlg* study = dlg->StudyDialog();
  QVERIFY(study != nullptr);
  QVERIFY(study->isVisible());
  QCOMPARE(study->windowTitle(), QStringLiteral("Learning"));
  QCOMPARE(RemoteRig::Ctrl<QLabel>(study, sid::kLearningText)->text(),
           QStringLiteral("Learning key:Rgith"));
  QCOMPARE(RemoteRig::Ctrl<QLabel>(study, sid::kKeyCodeLabel)->text(), QStringLiteral("Key code:"));
  auto* cancel = RemoteRig::Ctrl<QPushButton>(study, sid::kCancel);
  auto* close = RemoteRig::Ctrl<QPushButton>(study, sid::kClose);
  QVERIFY(cancel->isVisible());
  // While learning, only Cancel is visible. After the code arrives the two buttons swap, as
  // checked below.
  QVERIFY(!close->isVisible());
  QPointer<CRemoteStudyDlg> watch(study);
  // The processor answers 60 01 07 4A once the remote's key arrives.
  QVERIFY(QTest::qWaitFor([&] { return watch && watch->CodeArrived(); }, 3000));
  // Starts timing when the code is seen. This is used further down to prove the learning dialog
  // stayed open for a while before closing itself.
  QElapsedTimer shown;
  shown.start();
  // The processor received the learning request for function 7.
  QVERIFY(rig.Got({0x60, 0x07}));
  QCOMPARE(RemoteRig::Ctrl<QLineEdit>(study, sid::kKeyCode)->text(), QStringLiteral("4A"));
  QVERIFY(!cancel->isVisible());
  QVERIFY(close->isVisible());
  QCOMPARE(RemoteRig::Ctrl<QLabel>(study, sid::kClosingNotice)->text(),
           QStringLiteral("Window will be closed!"));
  const auto table = rig.session.Records().RemoteKeys();
  // Index 0 is the state byte (see `deviceTableChangesOnlyItsSixteenBytes`). Indices 1 to 25
  // follow the function numbers, so function 7's code lands in `table[7]`.
  QCOMPARE(table[0], std::uint8_t{0x01});
  QCOMPARE(table[7], std::uint8_t{0x4A});
  // The main dialog's key button reports the learnt code in its tooltip, as two hex digits.
  QCOMPARE(dlg->KeyButton(7)->toolTip(), QStringLiteral("Learnt, code 4A"));
  // It closes itself a second later, without ending the learning again.
  QVERIFY(QTest::qWaitFor([&] { return watch.isNull(); }, 3000));
  // A 500 ms lower bound leaves room for timer slack while still catching a close that comes right
  // after the code.
  QVERIFY2(shown.elapsed() >= 500, "closed long before its second was up");
  // The self-close must not send the 0x61 request that Cancel sends in `cancelEndsTheLearning`.
  QVERIFY(!rig.Got({0x61}));
  // The main dialog drops its pointer to the closed learning dialog, so a new learning can start.
  QVERIFY(dlg->StudyDialog() == nullptr);
  // The next function can be learnt.
  QTest::mouseClick(dlg->KeyButton(25), Qt::LeftButton);
  // `LearntCode(25)` is the code the simulator reports for a function that was not primed with
  // `SetRemoteCode`.
  QVERIFY(dlg->StudyDialog() != nullptr);
  QVERIFY(QTest::qWaitFor(
      [&] { return rig.session.Records().RemoteKeys()[25] == sim::ProcessorSim::LearntCode(25); },
      3000));
}

// `LearningText` is static, so it is tested without a rig. The `bool` argument picks English when
// true.
void RemoteDlgTest::learningTextsPerFunctionAndLanguage() {
  // The texts as the processor's documentation gives them.
  const struct {
    int function;
    const char* zh;
    const char* en;
  } cases[] = {
      {1, "您正在学习的键：电源开关", "Learning key:Power"},
      {2, "您正在学习的键：Android主页", "Learning key:Android Home"},
      {7, "您正在学习的键：向右选择", "Learning key:Rgith"},
      {9, "您正在学习的键：Android菜单", "Learning key:Android Menu"},
      {11, "您正在学习的键：返回/取消", "Learning key:Back/Esc"},
      {14, "您正在学习的键：效果音量+", "Learning key:Effect Vol+"},
      {22, "您正在学习的键：模式四", "Learning key:Mode4"},
      {23, "您正在学习的键：升调", "Learning key:Up tone"},
      {24, "您正在学习的键：原调", "Learning key:Original tone"},
      {25, "您正在学习的键：降调", "Learning key:Down tone"},
  };
  // Each function is checked in both languages: `false` must give the Chinese text and `true` the
  // English one.
  for (const auto& c : cases) {
    QCOMPARE(CRemoteStudyDlg::LearningText(c.function, false), QString::fromUtf8(c.zh));
    QCOMPARE(CRemoteStudyDlg::LearningText(c.function, true), QString::fromUtf8(c.en));
  }
  // Numbers outside 1 to 25, such as 0 and 26, give an empty text in either language.
  QVERIFY(CRemoteStudyDlg::LearningText(0, true).isEmpty());
  QVERIFY(CRemoteStudyDlg::LearningText(26, false).isEmpty());
}

// With answers off, a learning dialog stays in the learning state until it is ended. The loop ends
// it first with the Cancel button, then by closing the window. Both ways must send exactly one
// 0x61.
void RemoteDlgTest::cancelEndsTheLearning() {
  RemoteRig rig(0);
  QVERIFY(rig.ConnectAndSync());
  // With learning answers off, the simulator never reports a learnt code, so only the user can end
  // the learning.
  rig.processor.SetAnswerLearning(false);  // nobody presses a key
  CRemoteDlg* dlg = rig.Open();
  QVERIFY(dlg);
  for (const bool byWindowClose : {false, true}) {
    rig.processor.ClearRequests();
    // Calls `Learn` directly, the same entry the key buttons reach. 12 is decimal here, not hex.
    dlg->Learn(12);
    QPointer<CRemoteStudyDlg> study = dlg->StudyDialog();
    QVERIFY(study);
    QCOMPARE(RemoteRig::Ctrl<QLabel>(study, sid::kLearningText)->text(),
             QString::fromUtf8("您正在学习的键：话筒音量+"));
    QCOMPARE(RemoteRig::Ctrl<QPushButton>(study, sid::kCancel)->text(),
             QString::fromUtf8("放弃学习"));
    QVERIFY(QTest::qWaitFor([&] { return rig.Got({0x60, 12}); }, 2000));
    // 300 ms is ten times the 30 ms learn delay. A dialog still alive after that shows it really
    // waits for an answer.
    QTest::qWait(300);
    QVERIFY2(study, "no answer: still learning");
    if (byWindowClose) {
      study->close();
    } else {
      QTest::mouseClick(RemoteRig::Ctrl<QPushButton>(study, sid::kCancel), Qt::LeftButton);
    }
    QVERIFY(QTest::qWaitFor([&] { return study.isNull(); }, 1000));
    // 61 goes out at once: the unanswered 60 no longer holds the link.
    QVERIFY(QTest::qWaitFor([&] { return rig.Got({0x61}); }, 1000));
    // Counts requests that are exactly the single byte 0x61. `ClearRequests` at the top of each
    // round makes the count per round, so 1 means cancel and close did not both send it.
    int ends = 0;
    for (const auto& r : rig.processor.Requests()) ends += r == sim::Bytes{0x61};
    QCOMPARE(ends, 1);
  }
}

// Two behaviours of the picture are checked: highlighting follows focus and hover, and clicking a
// key area starts learning that key's function.
void RemoteDlgTest::pictureKeysLearnAndLight() {
  RemoteRig rig(1);
  QVERIFY(rig.ConnectAndSync());
  rig.processor.SetAnswerLearning(false);
  CRemoteDlg* dlg = rig.Open();
  auto* picture = RemoteRig::Ctrl<QLabel>(dlg, rid::kPicture);
  // The unlit picture, used as the reference. The comparisons below are exact image equality.
  const QImage plain = picture->pixmap().toImage();
  // Focus on a key button lights its key on the picture.
  dlg->KeyButton(8)->setFocus();
  QFocusEvent focusIn(QEvent::FocusIn);
  // The focus event is sent by hand, so the highlighting does not depend on the offscreen window
  // being active.
  QCoreApplication::sendEvent(dlg->KeyButton(8), &focusIn);
  const QImage lit = picture->pixmap().toImage();
  QVERIFY(lit != plain);
  // The mouse over another key lights that one instead; leaving it gives
  // the light back to the focused key, and losing the focus puts it out.
  QEvent enter(QEvent::Enter), leave(QEvent::Leave);
  // Hovering key 20 must change the picture away from key 8's highlight.
  QCoreApplication::sendEvent(dlg->KeyButton(20), &enter);
  QVERIFY(picture->pixmap().toImage() != lit);
  QCoreApplication::sendEvent(dlg->KeyButton(20), &leave);
  // After leaving key 20, the picture must equal the focused-key image exactly.
  QCOMPARE(picture->pixmap().toImage(), lit);
  QFocusEvent focusOut(QEvent::FocusOut);
  QCoreApplication::sendEvent(dlg->KeyButton(8), &focusOut);
  // With no focus and no hover, the picture is back to the plain image.
  QCOMPARE(picture->pixmap().toImage(), plain);
  // Clicking a key of the picture learns it, as its button does: the red
  // power key at the top right, the record key in the middle.
  const struct {
    QPoint at;
    std::uint8_t function;
  } cases[] = {{{145, 42}, 1}, {{100, 314}, 18}, {{118, 358}, 21}};
  for (const auto& c : cases) {
    rig.processor.ClearRequests();
    // The click goes to the label itself at `c.at`, the same way a user clicks the image.
    QTest::mouseClick(picture, Qt::LeftButton, {}, c.at);
    QPointer<CRemoteStudyDlg> study = dlg->StudyDialog();
    QVERIFY(study);
    // `Function()` reports which function the learning dialog is learning. It must match the key
    // under the click.
    QCOMPARE(study->Function(), int{c.function});
    QVERIFY(QTest::qWaitFor([&] { return rig.Got({0x60, c.function}); }, 2000));
    // `reject` ends the learning like Cancel, so each case starts with no learning dialog open.
    study->reject();
    QVERIFY(QTest::qWaitFor([&] { return study.isNull(); }, 1000));
  }
  // Between the keys nothing happens.
  QTest::mouseClick(picture, Qt::LeftButton, {}, QPoint(100, 440 - 12));
  // A click outside every key area must not open a learning dialog.
  QVERIFY(dlg->StudyDialog() == nullptr);
}

// Checks that a learnt code reported on a non-GUI thread is stored at once and shown later through
// the event loop, without blocking the reporting thread.
void RemoteDlgTest::keyReachesTheDialogQueued() {
  RemoteRig rig(1);
  QVERIFY(rig.ConnectAndSync());
  rig.processor.SetAnswerLearning(false);
  CRemoteDlg* dlg = rig.Open();
  dlg->Learn(3);
  QPointer<CRemoteStudyDlg> study = dlg->StudyDialog();
  QVERIFY(study);
  // The receiving thread reports a learnt key while the window is busy:
  // it hands the key over and goes on, without waiting for the window.
  auto done = std::async(std::launch::async, [&] {
    // Frame with prefix 0x81 and body 60 01 03 E5. It has the same shape as the answer in
    // `learnsAFunctionEndToEnd`, here for function 3 with code E5.
    const std::uint8_t frame[] = {0x81, 0x60, 0x01, 0x03, 0xE5};
    rig.session.Dispatcher().DispatchFrame(frame, sizeof frame);
  });
  // The main thread is blocked in `wait_for` and runs no events. A dispatch that waited for the
  // window would therefore never finish, and the 5 s timeout fails the test.
  QVERIFY2(done.wait_for(std::chrono::seconds(5)) == std::future_status::ready,
           "the receiving thread waits for the window");
  // The records are updated on the dispatching thread itself, before the GUI has run any event.
  QCOMPARE(rig.session.Records().RemoteKeys()[3], std::uint8_t{0xE5});
  // The learning dialog has not processed the queued hand-over yet. `qWaitFor` below spins the
  // event loop so it can.
  QVERIFY2(!study->CodeArrived(), "handed over, not yet shown");
  QVERIFY(QTest::qWaitFor([&] { return study && study->CodeArrived(); }, 1000));
  QCOMPARE(RemoteRig::Ctrl<QLineEdit>(study, sid::kKeyCode)->text(), QStringLiteral("E5"));
  // A code below 0x10 keeps its two digits.
  study->ShowCode(0x07);
  QCOMPARE(RemoteRig::Ctrl<QLineEdit>(study, sid::kKeyCode)->text(), QStringLiteral("07"));
}

// A read-all from the processor must replace only indices 0 to 15 of the PC's 30-byte table.
// Indices 16 to 29 must keep the PC's values.
void RemoteDlgTest::deviceTableChangesOnlyItsSixteenBytes() {
  RemoteRig rig(1);
  QVERIFY(rig.ConnectAndSync());
  CRemoteDlg* dlg = rig.Open();
  QVERIFY(dlg);
  // The PC holds 0x30 + i at each index i.
  rig.SetTable(0x30);  // what the PC holds: 30 31 .. 4D
  // The processor's own table: functions 1..25 learnt as A1..B9.
  for (int k = 1; k <= 25; ++k)
    rig.processor.Handle(sim::Bytes{0x60, static_cast<std::uint8_t>(k)});
  // The processor's table is filled by calling its handler directly with learning requests. The
  // log is then cleared so the read-all's requests alone remain.
  rig.processor.ClearRequests();
  rig.session.Sync().StartReadAll();
  // 15 s allows for the whole read-all. The sync dialog vanishing marks its end.
  QVERIFY(QTest::qWaitFor([&] { return rig.RemoteKeysAsked() && rig.app->SyncDialog() == nullptr; },
                          15000));
  // Index 15 reaching 0xAF (0xA0 + 15) shows the processor's bytes have arrived.
  QVERIFY(QTest::qWaitFor([&] { return rig.session.Records().RemoteKeys()[15] == 0xAF; }, 3000));
  const auto table = rig.session.Records().RemoteKeys();
  // The resulting table: index 0 is 0x00 from the processor, indices 1 to 15 are 0xA1 to 0xAF, and
  // indices 16 to 29 keep the PC's 0x40 to 0x4D.
  QCOMPARE(table[0], std::uint8_t{0x00});  // the processor's state byte
  for (int k = 1; k <= 15; ++k)
    QCOMPARE(table[static_cast<std::size_t>(k)], static_cast<std::uint8_t>(0xA0 + k));
  for (int i = 16; i < 30; ++i)
    QCOMPARE(table[static_cast<std::size_t>(i)], static_cast<std::uint8_t>(0x30 + i));
  // The dialog is refreshed when the read-all ends.
  QVERIFY(QTest::qWaitFor(
      [&] { return dlg->KeyButton(15)->toolTip() == QStringLiteral("Learnt, code AF"); }, 3000));
  // Key 16 still shows the PC's 0x40, which proves the read stopped at index 15.
  QCOMPARE(dlg->KeyButton(16)->toolTip(), QStringLiteral("Learnt, code 40"));
}

// Apply sends the PC's table to the processor and reports success in the current language.
void RemoteDlgTest::applySendsTheTableOnTcp() {
  RemoteRig rig(0);
  QVERIFY(rig.ConnectAndSync());
  CRemoteDlg* dlg = rig.Open();
  rig.SetTable(0x20);
  QTest::mouseClick(RemoteRig::Ctrl<QPushButton>(dlg, rid::kApply), Qt::LeftButton);
  // The expected frame: prefix 0x81, command 0x63, then the 30 table bytes 0x20 to 0x3D.
  const sim::Bytes want = {0x81, 0x63, 0x20, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0x28,
                           0x29, 0x2A, 0x2B, 0x2C, 0x2D, 0x2E, 0x2F, 0x30, 0x31, 0x32, 0x33,
                           0x34, 0x35, 0x36, 0x37, 0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D};
  // Searches every envelope, since other traffic may come before or after the apply frame.
  QVERIFY(QTest::qWaitFor(
      [&] {
        const auto e = rig.CommandEnvelopes();
        return std::find(e.begin(), e.end(), want) != e.end();
      },
      3000));
  QCOMPARE(NoticeText(rig), QString::fromUtf8("遥控器键码保存成功!"));
  // After switching language, the same click must give the English notice, so the text is chosen
  // at click time.
  rig.View().OnCommand(ui::ids::kLanguageSwitch);
  QTest::mouseClick(RemoteRig::Ctrl<QPushButton>(dlg, rid::kApply), Qt::LeftButton);
  QCOMPARE(NoticeText(rig), QStringLiteral("Save successed !"));
}

// Saving writes the 30 raw table bytes. Loading puts them back into the records, refreshes the
// buttons and sends them to the processor. Cancelled file dialogs do nothing.
void RemoteDlgTest::saveAndLoadRoundTrip() {
  RemoteRig rig(0);
  QVERIFY(rig.ConnectAndSync());
  CRemoteDlg* dlg = rig.Open();
  rig.SetTable(0x61);
  const auto saved = rig.session.Records().RemoteKeys();
  rig.prompts.savePath = rig.Path(QStringLiteral("keys.remo"));
  QTest::mouseClick(RemoteRig::Ctrl<QPushButton>(dlg, rid::kSaveFile), Qt::LeftButton);
  QCOMPARE(NoticeText(rig), QString::fromUtf8("保存遥控文件成功"));
  const QByteArray bytes = ReadAll(rig.prompts.savePath);
  // The file has no header: byte i equals 0x61 + i.
  QCOMPARE(bytes.size(), 30);
  for (int i = 0; i < 30; ++i)
    QCOMPARE(static_cast<std::uint8_t>(bytes[i]), static_cast<std::uint8_t>(0x61 + i));

  // `{}` value-initialises the table to zeros, so the loaded values are clearly visible
  // afterwards.
  rig.session.Records().SetRemoteKeys({});
  rig.processor.ClearRequests();
  rig.prompts.openPath = rig.prompts.savePath;
  QTest::mouseClick(RemoteRig::Ctrl<QPushButton>(dlg, rid::kLoadFile), Qt::LeftButton);
  QCOMPARE(NoticeText(rig), QString::fromUtf8("载入遥控文件成功"));
  QCOMPARE(rig.session.Records().RemoteKeys(), saved);
  // Key 1 shows index 1, which is 0x62 (0x61 + 1), in the Chinese tooltip.
  QCOMPARE(dlg->KeyButton(1)->toolTip(), QString::fromUtf8("已学习，键码 62"));
  // Loaded tables go to the processor as Apply sends them.
  sim::Bytes apply = {0x63};
  // The processor logs bodies without the 0x81 prefix, so the expected request is 0x63 followed by
  // the 30 loaded bytes.
  apply.insert(apply.end(), saved.begin(), saved.end());
  QVERIFY(QTest::qWaitFor([&] { return rig.processor.RemoteKeys() == saved; }, 3000));
  // The apply must be the last request the processor saw.
  QCOMPARE(rig.processor.Requests().back(), apply);

  // Cancelled dialogs say nothing and change nothing.
  rig.app->ShowNotice(QString(), 1);
  // Empty paths make the prompt stubs answer like cancelled file dialogs.
  rig.prompts.openPath.clear();
  rig.prompts.savePath.clear();
  QTest::mouseClick(RemoteRig::Ctrl<QPushButton>(dlg, rid::kLoadFile), Qt::LeftButton);
  QTest::mouseClick(RemoteRig::Ctrl<QPushButton>(dlg, rid::kSaveFile), Qt::LeftButton);
  QCOMPARE(NoticeText(rig), QString());
  QVERIFY(rig.prompts.messages.empty());
}

// A name chosen with another extension is saved under the same base name with `.remo`. The
// overwrite question then concerns that `.remo` file.
void RemoteDlgTest::txtNameIsSavedAsRemo() {
  RemoteRig rig(1);
  QVERIFY(rig.ConnectAndSync());
  CRemoteDlg* dlg = rig.Open();
  rig.SetTable(0x01);
  rig.prompts.savePath = rig.Path(QStringLiteral("living room.txt"));
  auto* save = RemoteRig::Ctrl<QPushButton>(dlg, rid::kSaveFile);
  QTest::mouseClick(save, Qt::LeftButton);
  // No file is created under the `.txt` name itself.
  QVERIFY(!QFile::exists(rig.prompts.savePath));
  const QString remo = rig.Path(QStringLiteral("living room.remo"));
  QCOMPARE(ReadAll(remo).size(), 30);
  QCOMPARE(NoticeText(rig), QStringLiteral("Remote file saved"));
  // The `.remo` file did not exist before, so saving asks nothing.
  QVERIFY2(rig.prompts.questions.empty(), "a new file needs no question");

  // The file dialog asked about "living room.txt"; the file that would be
  // replaced is the .remo one, so that is asked about here.
  rig.SetTable(0x40);
  // Answering no to the overwrite question must leave the file as it was.
  rig.prompts.yes = false;
  QTest::mouseClick(save, Qt::LeftButton);
  QCOMPARE(rig.prompts.questions.size(), std::size_t{1});
  QCOMPARE(rig.prompts.questions[0].text,
           QStringLiteral("living room.remo already exists.\nDo you want to replace it?"));
  QCOMPARE(static_cast<std::uint8_t>(ReadAll(remo)[0]), std::uint8_t{0x01});  // kept
  // Answering yes replaces it; the first byte becomes the new table's 0x40.
  rig.prompts.yes = true;
  QTest::mouseClick(save, Qt::LeftButton);
  QCOMPARE(static_cast<std::uint8_t>(ReadAll(remo)[0]), std::uint8_t{0x40});  // replaced
}

void RemoteDlgTest::unwritableFolderReportsAndKeepsTheTable() {
  // Each language gets a fresh rig, so the message and notice texts are checked in both.
  for (const int language : {0, 1}) {
    RemoteRig rig(language);
    QVERIFY(rig.ConnectAndSync());
    CRemoteDlg* dlg = rig.Open();
    rig.SetTable(0x11);
    const auto before = rig.session.Records().RemoteKeys();
    // A "folder" that is a file cannot be written into, not even by root.
    QFile blocker(rig.Path(QStringLiteral("locked")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    rig.prompts.savePath = rig.Path(QStringLiteral("locked/keys.remo"));
    QTest::mouseClick(RemoteRig::Ctrl<QPushButton>(dlg, rid::kSaveFile), Qt::LeftButton);
    QCOMPARE(rig.prompts.messages.size(), std::size_t{1});
    const auto& m = rig.prompts.messages[0];
    // The message shows the OS error number as decimal text.
    const QString code = QString::number(ENOTDIR);
    if (language == 1) {
      QCOMPARE(m.caption, QStringLiteral("Can't write to file"));
      QCOMPARE(m.text,
               QStringLiteral("Errcode=%1,Can't write to file:\n%2\nProbaby it is write protected.")
                   .arg(code, rig.prompts.savePath));
      QCOMPARE(NoticeText(rig), QStringLiteral("Failed to save the remote file"));
    } else {
      QCOMPARE(m.caption, QString::fromUtf8("无法写入文件"));
      QCOMPARE(m.text, QString::fromUtf8("错误码=%1，无法写入文件：\n%2\n可能是写保护。")
                           .arg(code, rig.prompts.savePath));
      QCOMPARE(NoticeText(rig), QString::fromUtf8("保存遥控文件失败"));
    }
    // A failed save leaves the in-memory table untouched and creates no file.
    QCOMPARE(rig.session.Records().RemoteKeys(), before);
    QVERIFY(!QFile::exists(rig.prompts.savePath));
  }
}

// Loading a file that does not exist must report it, keep the table and send nothing to the
// processor.
void RemoteDlgTest::loadFailureReported() {
  RemoteRig rig(1);
  QVERIFY(rig.ConnectAndSync());
  CRemoteDlg* dlg = rig.Open();
  rig.SetTable(0x05);
  const auto before = rig.session.Records().RemoteKeys();
  rig.processor.ClearRequests();
  rig.prompts.openPath = rig.Path(QStringLiteral("missing.remo"));
  QTest::mouseClick(RemoteRig::Ctrl<QPushButton>(dlg, rid::kLoadFile), Qt::LeftButton);
  QCOMPARE(NoticeText(rig), QStringLiteral("Failed to load the remote file"));
  QCOMPARE(rig.prompts.messages.size(), std::size_t{1});
  QCOMPARE(rig.prompts.messages[0].caption, QStringLiteral("Can't read file"));
  QVERIFY(rig.prompts.messages[0].text.contains(rig.prompts.openPath));
  QCOMPARE(rig.session.Records().RemoteKeys(), before);
  // A 100 ms pause gives any queued apply time to reach the processor before checking that none
  // arrived.
  QTest::qWait(100);
  QVERIFY2(!rig.Got({0x63}) && rig.processor.Requests().empty(), "nothing applied");
}

// One row is a byte short (29) in Chinese, the other a byte long (31) in English. Both must be
// refused, with the actual byte count in the message.
void RemoteDlgTest::fileOfAnotherLengthRefused_data() {
  QTest::addColumn<int>("language");
  QTest::addColumn<int>("length");
  QTest::addColumn<QString>("caption");
  QTest::addColumn<QString>("text");
  QTest::newRow("zh, short") << 0 << 29 << QString::fromUtf8("无法读取文件")
                             << QString::fromUtf8(
                                    "遥控文件“keys.remo”有29字节，不是30字节的遥控文件，未载入。");
  QTest::newRow("en, long") << 1 << 31 << "Can't read file"
                            << "The remote file \"keys.remo\" is 31 bytes long, not the 30 bytes "
                               "of a remote data file; nothing was loaded.";
}

// A table of another length is no table: nothing taken, nothing applied.
void RemoteDlgTest::fileOfAnotherLengthRefused() {
  // Each data row is run as its own case with a fresh rig.
  QFETCH(int, language);
  QFETCH(int, length);
  QFETCH(QString, caption);
  QFETCH(QString, text);
  RemoteRig rig(language);
  QVERIFY(rig.ConnectAndSync());
  CRemoteDlg* dlg = rig.Open();
  rig.SetTable(0x05);
  const auto before = rig.session.Records().RemoteKeys();
  QFile f(rig.Path(QStringLiteral("keys.remo")));
  QVERIFY(f.open(QIODevice::WriteOnly));
  // Writes `length` bytes of 0x41, so only the length differs from a valid file.
  f.write(QByteArray(length, '\x41'));
  f.close();
  rig.processor.ClearRequests();
  rig.prompts.openPath = rig.Path(QStringLiteral("keys.remo"));
  QTest::mouseClick(RemoteRig::Ctrl<QPushButton>(dlg, rid::kLoadFile), Qt::LeftButton);
  QCOMPARE(rig.prompts.messages.size(), std::size_t{1});
  QCOMPARE(rig.prompts.messages[0].caption, caption);
  QCOMPARE(rig.prompts.messages[0].text, text);
  // A file of the wrong length is refused as a whole. Not even its first 30 bytes are taken.
  QCOMPARE(rig.session.Records().RemoteKeys(), before);
  QTest::qWait(100);
  QVERIFY2(!rig.Got({0x63}) && rig.processor.Requests().empty(), "nothing applied");
}

// After a disconnect, Apply, Load, Save and a key button must each show the connect-first notice
// and act on nothing.
void RemoteDlgTest::notConnectedCommands() {
  RemoteRig rig(0);
  QVERIFY(rig.ConnectAndSync());
  CRemoteDlg* dlg = rig.Open();
  rig.SetTable(0x10);
  rig.session.Disconnect(true);
  // Waits until the session reports it is closed, so every click below happens while disconnected.
  QVERIFY(QTest::qWaitFor([&] { return !rig.session.IsOpen(); }, 3000));
  rig.prompts.openPath = rig.Path(QStringLiteral("x.remo"));
  rig.prompts.savePath = rig.Path(QStringLiteral("x.remo"));
  // `KeyId(4)` is the control id of the key button for function 4.
  for (const int id : {rid::kApply, rid::kLoadFile, rid::kSaveFile, rid::KeyId(4)}) {
    // Blanks the notice each round, so every comparison sees only that click's notice.
    rig.app->ShowNotice(QString(), 1);
    // Only checked when the application still lists a remote dialog: in that case it must be this
    // same instance.
    if (auto* d = rig.app->Dialog(kRemote)) QCOMPARE(d, static_cast<QWidget*>(dlg));
    // `click()` fires the button programmatically, without any mouse position.
    RemoteRig::Ctrl<QPushButton>(dlg, id)->click();
    QCOMPARE(NoticeText(rig), QString::fromUtf8("请先连接机器再进行此操作!"));
  }
  QVERIFY(dlg->StudyDialog() == nullptr);
  // The save path was set, yet nothing was written there.
  QVERIFY(!QFile::exists(rig.prompts.savePath));
}

// One language switch must re-text both the open remote dialog and its open learning dialog, and
// swap the picture.
void RemoteDlgTest::languageSwitchRetextsBoth() {
  RemoteRig rig(0);
  QVERIFY(rig.ConnectAndSync());
  rig.processor.SetAnswerLearning(false);
  CRemoteDlg* dlg = rig.Open();
  dlg->Learn(7);
  CRemoteStudyDlg* study = dlg->StudyDialog();
  QVERIFY(study);
  // Language 0 gives the Chinese title and prompt before the switch.
  QCOMPARE(study->windowTitle(), QString::fromUtf8("学习中……"));
  QCOMPARE(RemoteRig::Ctrl<QLabel>(study, sid::kKeyCodeLabel)->text(),
           QString::fromUtf8("请您按下遥控器上的对应的按键"));
  const QImage zhPicture = RemoteRig::Ctrl<QLabel>(dlg, rid::kPicture)->pixmap().toImage();
  rig.View().OnCommand(ui::ids::kLanguageSwitch);
  QCOMPARE(dlg->windowTitle(), QStringLiteral("Learn remoter control"));
  // English button texts, indexed by function number minus 1.
  const char* english[] = {"Power",      "Home",       "Input",    "Up",          "Down",
                           "Left",       "Right",      "OK/Enter", "Menu",        "Mute",
                           "Esc",        "Mic Vol+",   "Mic Vol-", "Effect Vol+", "Effect Vol-",
                           "Music Vol+", "Music Vol-", "Record",   "Mode1",       "Mode2",
                           "Mode3",      "Mode4",      "UP Tone",  "Org Tone",    "Down Tone"};
  for (int k = 1; k <= 25; ++k)
    QCOMPARE(dlg->KeyButton(k)->text(), QString::fromLatin1(english[k - 1]));
  QCOMPARE(RemoteRig::Ctrl<QPushButton>(dlg, rid::kApply)->text(), QStringLiteral("Apply"));
  QCOMPARE(RemoteRig::Ctrl<QPushButton>(dlg, rid::kLoadFile)->text(), QStringLiteral("Load file"));
  QCOMPARE(RemoteRig::Ctrl<QPushButton>(dlg, rid::kSaveFile)->text(), QStringLiteral("Save file"));
  // Each language has its own picture, so the image must differ from the Chinese one.
  QVERIFY2(RemoteRig::Ctrl<QLabel>(dlg, rid::kPicture)->pixmap().toImage() != zhPicture,
           "one picture per language");
  QCOMPARE(study->windowTitle(), QStringLiteral("Learning"));
  QCOMPARE(RemoteRig::Ctrl<QLabel>(study, sid::kLearningText)->text(),
           QStringLiteral("Learning key:Rgith"));
  QCOMPARE(RemoteRig::Ctrl<QLabel>(study, sid::kKeyCodeLabel)->text(), QStringLiteral("Key code:"));
  QCOMPARE(RemoteRig::Ctrl<QPushButton>(study, sid::kCancel)->text(), QStringLiteral("Cancel"));
  QCOMPARE(RemoteRig::Ctrl<QPushButton>(study, sid::kClose)->text(), QStringLiteral("Close"));
  // Ends the learning so the rig is torn down with no learning dialog open.
  study->reject();
}

// In both languages, every control must have an accessible name. Pressing a key through
// accessibility must start learning like a click.
void RemoteDlgTest::everyControlAccessible() {
  for (const int language : {0, 1}) {
    RemoteRig rig(language);
    QVERIFY(rig.ConnectAndSync());
    rig.processor.SetAnswerLearning(false);
    CRemoteDlg* dlg = rig.Open();
    // `CheckEveryControlNamed` returns how many controls it checked: 25 keys, 3 commands and the
    // picture make 29.
    QCOMPARE(pagetest::CheckEveryControlNamed(dlg), 29);  // 25 keys, 3 commands, the picture
    QAccessibleInterface* picture =
        QAccessible::queryAccessibleInterface(RemoteRig::Ctrl<QWidget>(dlg, rid::kPicture));
    // The picture reports itself as a graphic, the keys as buttons.
    QCOMPARE(picture->role(), QAccessible::Graphic);
    QAccessibleInterface* key = QAccessible::queryAccessibleInterface(dlg->KeyButton(10));
    QCOMPARE(key->role(), QAccessible::Button);
    QCOMPARE(key->text(QAccessible::Name),
             language ? QStringLiteral("Mute") : QString::fromUtf8("静音"));
    // Pressing through the accessibility interface learns as a click does.
    rig.processor.ClearRequests();
    QVERIFY(key->actionInterface() != nullptr);
    // The press action must reach the same learning path as a mouse click.
    key->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QVERIFY(QTest::qWaitFor([&] { return rig.Got({0x60, 10}); }, 2000));
    CRemoteStudyDlg* study = dlg->StudyDialog();
    QVERIFY(study);
    // The processor never answers here, so `ShowCode` sets a code by hand to reach the state where
    // the code field and Close are shown.
    study->ShowCode(0x3C);
    QCOMPARE(pagetest::CheckEveryControlNamed(study), 2);  // the code and Close
    QAccessibleInterface* code =
        QAccessible::queryAccessibleInterface(RemoteRig::Ctrl<QWidget>(study, sid::kKeyCode));
    QCOMPARE(code->text(QAccessible::Value), QStringLiteral("3C"));
    QCOMPARE(code->text(QAccessible::Name),
             language ? QStringLiteral("Key code") : QString::fromUtf8("键码"));
    // The code field is read-only to assistive tools.
    QVERIFY(code->state().readOnly);
    // `accept` closes the learning dialog before the rig for this language is destroyed.
    study->accept();
  }
}

// `QTEST_MAIN` builds the application object and runs the private slots in declared order. The
// `.moc` include is needed because the `Q_OBJECT` class is declared in this `.cpp`.
QTEST_MAIN(RemoteDlgTest)
#include "remote_dlg_test.moc"
