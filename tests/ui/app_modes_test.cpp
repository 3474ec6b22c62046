// Device modes and mode files, against the in-process simulator. Offscreen.
#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include "app_test_support.h"
#include "ui/app/ribbon_bar.h"
#include "ui/app/status_pane.h"

using namespace apptest;

// Each test builds its own AppRig, starts it (language 0 for the Chinese rows, 1 for the English
// ones) and usually connects and syncs with the simulated processor. It then drives the view and
// checks two things: the questions and messages the rig's prompts recorded, and the requests the
// processor received.
class AppModesTest : public QObject {
  Q_OBJECT
 private slots:
  void loadModeWithoutChanges();
  void loadModeWithChangesAsks_data();
  void loadModeWithChangesAsks();
  void storeModeTwo_data();
  void storeModeTwo();
  void modeFileSlotRule();
  void closePrompt_data();
  void closePrompt();
  void closeKeepsTheWindowWhenTheSaveFails();
  void openDocumentFile();
  void commandLineFileWaitsForSync_data();
  void commandLineFileWaitsForSync();
  void refusedModeFileStoresNothing();
  void modeFileThatIsNoSettingIsRefused_data();
  void modeFileThatIsNoSettingIsRefused();
  void otherModelsFileAsksFirst_data();
  void otherModelsFileAsksFirst();
};

namespace {

// A file that cannot be opened reads as an empty array, so a missing file shows up in later checks
// as size 0 rather than as an error.
QByteArray ReadAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// QVERIFY and QCOMPARE inside this void helper only return from the helper. The calling test is
// already marked failed but runs on.
void WriteAll(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  QCOMPARE(f.write(bytes), bytes.size());
}

// Whether the processor got any block of a write-all (0x31) or its end.
bool GotWriteAll(const AppRig& rig) {
  // Only the first byte of each recorded request is matched, so every block of the write-all
  // counts, whatever follows it.
  for (const auto& r : rig.processor.Requests()) {
    if (!r.empty() && (r[0] == 0x31 || r[0] == 0x32)) return true;
  }
  return false;
}

}  // namespace

// Loading M3 with no unsaved changes asks nothing. CurrentMode() reading 2 for M3 shows that
// device modes are counted from 0.
void AppModesTest::loadModeWithoutChanges() {
  AppRig rig;
  rig.Start();
  QVERIFY(rig.ConnectAndSync());
  // Clearing first means Got() only sees the requests caused by the command below, not those of
  // the initial sync.
  rig.processor.ClearRequests();
  rig.View().OnCommand(32912);  // M3
  QVERIFY(rig.prompts.questions.empty());
  QVERIFY(rig.Got({0x05, 0x02}));
  QVERIFY(rig.WaitSynced());
  QCOMPARE(rig.session.Records().CurrentMode(), 2);
  // The mode pane is only refreshed by UpdateStatus, so its text is read after that call.
  rig.View().UpdateStatus();
  QCOMPARE(rig.Frame().ModePane().text(), QString::fromUtf8("当前模式:M3"));
}

void AppModesTest::loadModeWithChangesAsks_data() {
  QTest::addColumn<int>("language");
  QTest::addColumn<bool>("yes");
  QTest::addColumn<QString>("caption");
  QTest::addColumn<QString>("text");
  QTest::newRow("zh, no") << 0 << false << QString::fromUtf8("信息")
                          << QString::fromUtf8("参数已更改，确定要直接载入模式三?");
  QTest::newRow("en, yes") << 1 << true << "Information"
                           << "Setting changed ! Are you sure load mode3?";
}

void AppModesTest::loadModeWithChangesAsks() {
  QFETCH(int, language);
  QFETCH(bool, yes);
  QFETCH(QString, caption);
  QFETCH(QString, text);
  AppRig rig;
  rig.Start(language);
  QVERIFY(rig.ConnectAndSync());
  rig.processor.ClearRequests();
  // Marking the settings as changed is what makes the load ask before it sends anything.
  rig.session.Records().SetSettingsChanged(true);
  rig.prompts.yes = yes;
  rig.View().OnCommand(32912);
  QCOMPARE(rig.prompts.questions.size(), std::size_t{1});
  QCOMPARE(rig.prompts.questions[0].caption, caption);
  QCOMPARE(rig.prompts.questions[0].text, text);
  if (yes) {
    QVERIFY(rig.Got({0x05, 0x02}));
    QVERIFY(rig.WaitSynced());
  } else {
    // On No, the test waits 100 ms so that any request sent after the answer would have reached
    // the simulator before the check that none came.
    QTest::qWait(100);
    QVERIFY(!rig.Got({0x05, 0x02}));
  }
}

void AppModesTest::storeModeTwo_data() {
  QTest::addColumn<int>("language");
  QTest::addColumn<QString>("question");
  QTest::addColumn<QString>("notice");
  QTest::newRow("zh") << 0 << QString::fromUtf8("确定要保存至机器模式二?")
                      << QString::fromUtf8("正在储存模式二,请稍等");
  QTest::newRow("en") << 1 << "Save to machine mode 2?" << QString::fromUtf8("Saving Mode 2 ……");
}

// Storing to M2 with changes asks once, then sends the store request within 3 s. It clears the
// changed flag and sets the current mode to 1, which is M2 counted from 0.
void AppModesTest::storeModeTwo() {
  QFETCH(int, language);
  QFETCH(QString, question);
  QFETCH(QString, notice);
  AppRig rig;
  rig.Start(language);
  QVERIFY(rig.ConnectAndSync());
  rig.session.Records().SetSettingsChanged(true);
  rig.View().OnCommand(32915);  // M2
  QCOMPARE(rig.prompts.questions.size(), std::size_t{1});
  QCOMPARE(rig.prompts.questions[0].text, question);
  QVERIFY(QTest::qWaitFor([&] { return rig.Got({0x04, 0x01}); }, 3000));
  QVERIFY(!rig.session.Records().SettingsChanged());
  QCOMPARE(rig.session.Records().CurrentMode(), 1);
  // The notice follows 500 ms later.
  QVERIFY(NoticeText(rig) != notice);
  QVERIFY(QTest::qWaitFor([&] { return NoticeText(rig) == notice; }, 2000));
  // Once shown, the notice has more than 2 s left before it goes.
  QVERIFY(rig.app->Notice()->RemainingMs() > 2000);
  // M2 is ticked in the mode menus of both categories.
  rig.View().UpdateStatus();
  // Each id has one action per ribbon category, hence two items. Here 32911 and 32915 must be
  // ticked and their neighbours 32910 and 32914 unticked.
  for (int id : {32911, 32915}) {
    const QList<QAction*> items = rig.Frame().Ribbon().Actions(id);
    QCOMPARE(items.size(), 2);
    for (QAction* a : items) QVERIFY(a->isChecked());
    for (QAction* a : rig.Frame().Ribbon().Actions(id - 1)) QVERIFY(!a->isChecked());
  }
}

// Only a file whose name begins with a device mode such as "M2" is stored into that mode after it
// is pushed. "my m2.mode" is pushed but stored nowhere.
void AppModesTest::modeFileSlotRule() {
  AppRig rig;
  rig.Start();
  QVERIFY(rig.ConnectAndSync());
  const QString named = rig.dir.filePath(QStringLiteral("M2 living room.mode"));
  const QString other = rig.dir.filePath(QStringLiteral("my m2.mode"));
  // Both files are saved from the same synced state. The one saved last heads the recent-files
  // list.
  rig.View().Modes().SaveModeFileAt(named);
  rig.View().Modes().SaveModeFileAt(other);
  QCOMPARE(rig.settings->RecentFiles().first(), other);

  rig.processor.ClearRequests();
  rig.View().Modes().LoadModeFileAt(other);
  // The push is done when the sync dialog has closed and the end of the write-all (0x32) has
  // arrived. Up to 10 s is allowed.
  QVERIFY(
      QTest::qWaitFor([&] { return rig.app->SyncDialog() == nullptr && rig.Got({0x32}); }, 10000));
  QTest::qWait(100);
  // For "my m2.mode" no store follows the push, even after a further 100 ms.
  QVERIFY(!rig.Got({0x03, 0x01}));

  rig.processor.ClearRequests();
  rig.View().Modes().LoadModeFileAt(named);
  QVERIFY(QTest::qWaitFor([&] { return rig.Got({0x04, 0x01}); }, 10000));
  // For the named file the order must be: write-all end, then the request beginning 0x03 0x01,
  // then the store 0x04 0x01. IndexOf with a start index searches after that point.
  const int named03 = rig.IndexOf({0x03, 0x01});
  QVERIFY(named03 >= 0);
  QVERIFY(rig.IndexOf({0x04, 0x01}, named03) > named03);
  QVERIFY(rig.IndexOf({0x32}) < named03);
  // The pending slot is cleared once the store has gone out.
  QCOMPARE(rig.View().Modes().PendingModeSlot(), -1);
  QCOMPARE(rig.session.Records().CurrentMode(), 1);
}

void AppModesTest::closePrompt_data() {
  QTest::addColumn<int>("answer");
  QTest::addColumn<bool>("closed");
  // The answers travel through the data table as ints and are cast back to ui::Prompts::Answer in
  // the test.
  QTest::newRow("cancel keeps running") << int(ui::Prompts::Answer::Cancel) << false;
  QTest::newRow("no closes with 8A") << int(ui::Prompts::Answer::No) << true;
  QTest::newRow("yes saves, stores, closes") << int(ui::Prompts::Answer::Yes) << true;
}

void AppModesTest::closePrompt() {
  QFETCH(int, answer);
  QFETCH(bool, closed);
  AppRig rig;
  rig.Start();
  QVERIFY(rig.ConnectAndSync());
  rig.session.Records().SetSettingsChanged(true);
  rig.prompts.closeAnswer = static_cast<ui::Prompts::Answer>(answer);
  rig.prompts.savePath = rig.dir.filePath(QStringLiteral("preset.mode"));
  rig.processor.ClearRequests();
  // close() returns whether the window accepted closing. Cancel keeps the window open; No and Yes
  // close it.
  QCOMPARE(rig.Frame().close(), closed);
  QCOMPARE(rig.prompts.questions.size(), std::size_t{1});
  QCOMPARE(rig.prompts.questions[0].caption, QString::fromUtf8("保存?"));
  // The link stays open exactly when the window was kept.
  QCOMPARE(rig.session.Link().IsOpen(), !closed);
  if (closed)
    QVERIFY(QTest::qWaitFor([&] { return rig.processor.Counters().disconnectNotices >= 1; }, 3000));
  const bool saved = answer == int(ui::Prompts::Answer::Yes);
  // Only Yes writes the file the prompt returned as its save path.
  QCOMPARE(QFile::exists(rig.prompts.savePath), saved);
  if (saved) {
    // 3578 bytes is the size of a mode file, as the refusal messages further down state. A
    // successful save also clears the changed flag.
    QCOMPARE(QFileInfo(rig.prompts.savePath).size(), qint64{3578});
    QVERIFY(!rig.session.Records().SettingsChanged());
  }
}

void AppModesTest::closeKeepsTheWindowWhenTheSaveFails() {
  AppRig rig;
  rig.Start(1);
  QVERIFY(rig.ConnectAndSync());
  rig.session.Records().SetSettingsChanged(true);
  rig.prompts.closeAnswer = ui::Prompts::Answer::Yes;
  // The folder does not exist under rig.dir, so saving there fails.
  rig.prompts.savePath = rig.dir.filePath(QStringLiteral("no such folder/preset.mode"));
  // A failed save keeps the window open and the link up. It shows one error box whose text names
  // the file and appends the reason after the colon.
  QVERIFY(!rig.Frame().close());
  QVERIFY(rig.session.Link().IsOpen());
  QCOMPARE(rig.prompts.messages.size(), std::size_t{1});
  QCOMPARE(rig.prompts.messages[0].caption, QStringLiteral("Error"));
  QVERIFY(rig.prompts.messages[0].text.startsWith(
      QStringLiteral("The mode file \"preset.mode\" could not be saved: ")));
}

void AppModesTest::openDocumentFile() {
  AppRig rig;
  rig.Start();
  // Missing file.
  QVERIFY(!rig.app->OpenDocumentFile(rig.dir.filePath(QStringLiteral("gone.mode"))));
  QCOMPARE(rig.prompts.messages.size(), std::size_t{1});
  QCOMPARE(rig.prompts.messages[0].caption, QString::fromUtf8("文件打开错误"));
  QCOMPARE(rig.prompts.messages[0].text, QString::fromUtf8("文件不存在！"));
  QVERIFY(rig.ConnectAndSync());
  // An upper-case ".MODE" extension is accepted, both when saving and when opening.
  const QString upper = rig.dir.filePath(QStringLiteral("SHOW.MODE"));
  rig.View().Modes().SaveModeFileAt(upper);
  QVERIFY(QFile::exists(upper));
  rig.processor.ClearRequests();
  QVERIFY(rig.app->OpenDocumentFile(upper));
  QVERIFY(
      QTest::qWaitFor([&] { return rig.app->SyncDialog() == nullptr && rig.Got({0x32}); }, 10000));
  // Another extension is not taken.
  const QString text = rig.dir.filePath(QStringLiteral("notes.txt"));
  // An empty .txt file is created so that its refusal comes from the extension, not from a missing
  // file.
  QFile f(text);
  QVERIFY(f.open(QIODevice::WriteOnly));
  f.close();
  QVERIFY(!rig.app->OpenDocumentFile(text));
}

void AppModesTest::commandLineFileWaitsForSync_data() {
  QTest::addColumn<int>("language");
  QTest::addColumn<bool>("yes");
  QTest::addColumn<QString>("caption");
  QTest::newRow("zh, yes") << 0 << true << QString::fromUtf8("信息");
  QTest::newRow("en, no") << 1 << false << "Information";
}

void AppModesTest::commandLineFileWaitsForSync() {
  QFETCH(int, language);
  QFETCH(bool, yes);
  QFETCH(QString, caption);
  AppRig rig;
  rig.Start(language);
  const QString file = rig.dir.filePath(QStringLiteral("m4 party.mode"));
  // The identity is set to match the simulated processor before saving, so that loading the file
  // later raises no version or model question.
  auto identity = rig.session.Records().Identity();
  identity.SetProtocolVersion(20);
  identity.SetModelName("NR620");
  rig.session.Records().SetIdentity(identity);  // the file of the simulated processor
  rig.View().Modes().SaveModeFileAt(file);
  // OpenAfterFirstSync only queues the file. After 50 ms with no connection, nothing has been
  // pushed and nothing asked.
  rig.app->OpenAfterFirstSync(file);
  rig.prompts.yes = yes;
  QTest::qWait(50);
  QVERIFY(!rig.Got({0x32}));
  QVERIFY(rig.prompts.questions.empty());
  QVERIFY(rig.ConnectAndSync());
  // After the read-all the user is asked, naming the file and the device
  // mode its name will overwrite.
  QVERIFY(QTest::qWaitFor([&] { return !rig.prompts.questions.empty(); }, 5000));
  QCOMPARE(rig.prompts.questions.size(), std::size_t{1});
  QCOMPARE(rig.prompts.questions[0].caption, caption);
  QVERIFY(rig.prompts.questions[0].text.contains(QStringLiteral("m4 party.mode")));
  QVERIFY(rig.prompts.questions[0].text.contains(QStringLiteral("M4")));
  // The queued file was taken when the question was asked, so nothing is left pending.
  QVERIFY(rig.app->TakePendingOpen().isEmpty());
  if (yes) {
    // Pushed and, named m4, stored in mode 4.
    QVERIFY(QTest::qWaitFor([&] { return rig.Got({0x04, 0x03}); }, 10000));
    QVERIFY(rig.Got({0x32}));
  } else {
    // On No the test waits 300 ms, then checks that there was no push, no store to mode 4 and no
    // pending slot.
    QTest::qWait(300);
    QVERIFY(!rig.Got({0x32}));
    QVERIFY(!rig.Got({0x04, 0x03}));
    QCOMPARE(rig.View().Modes().PendingModeSlot(), -1);
  }
}

void AppModesTest::refusedModeFileStoresNothing() {
  AppRig rig;
  rig.Start(1);
  QVERIFY(rig.ConnectAndSync());
  // A mode file of an older processor, named for device mode M2.
  const QString old = rig.dir.filePath(QStringLiteral("m2 old show.mode"));
  auto identity = rig.session.Records().Identity();
  // The file is saved while the identity claims protocol 17. The identity is then put back to 20,
  // so the file is older than the processor.
  identity.SetProtocolVersion(17);
  rig.session.Records().SetIdentity(identity);
  rig.View().Modes().SaveModeFileAt(old);
  identity.SetProtocolVersion(20);
  rig.session.Records().SetIdentity(identity);

  rig.processor.ClearRequests();
  rig.View().Modes().LoadModeFileAt(old);
  QCOMPARE(rig.prompts.messages.size(), std::size_t{1});
  QCOMPARE(rig.prompts.messages[0].text, QStringLiteral("Mode file version not support!"));
  // A refused file leaves no pending slot behind, even though its name begins with "m2".
  QCOMPARE(rig.View().Modes().PendingModeSlot(), -1);
  // The next read-all (loading device mode M1) stores into no mode.
  rig.View().OnCommand(32910);
  QVERIFY(rig.Got({0x05, 0x00}));
  QVERIFY(rig.WaitSynced());
  QTest::qWait(100);
  // If a slot had been left pending, this read-all after loading M1 would store into M2. Here no
  // store and no push may follow.
  QVERIFY(!rig.Got({0x03, 0x01}));
  QVERIFY(!rig.Got({0x04, 0x01}));
  QVERIFY(!rig.Got({0x32}));
}

void AppModesTest::modeFileThatIsNoSettingIsRefused_data() {
  QTest::addColumn<int>("language");
  QTest::addColumn<int>("length");  // 3578: a whole file with a value no control sets
  QTest::addColumn<QString>("caption");
  QTest::addColumn<QString>("text");
  QTest::newRow("zh, short") << 0 << 3000 << QString::fromUtf8("错误")
                             << QString::fromUtf8(
                                    "模式文件“m2 bad.mode”有3000字节，不是3578字节的模式文件，未载入。");
  QTest::newRow("en, long") << 1 << 8578 << "Error"
                            << "The mode file \"m2 bad.mode\" is 8578 bytes long, not the 3578 "
                               "bytes of a mode file; nothing was loaded.";
  // In the two "value" rows the file keeps its full 3578 bytes, and only the value inside it makes
  // it unusable.
  QTest::newRow("zh, value") << 0 << 3578 << QString::fromUtf8("错误")
                             << QString::fromUtf8(
                                    "模式文件“m2 bad.mode”中有控件无法设置的数值，未载入：\n"
                                    "Mic: mic master volume (1, 14) = -2.14748e+11 %");
  QTest::newRow("en, value") << 1 << 3578 << "Error"
                             << "The mode file \"m2 bad.mode\" holds a value no control can set; "
                                "nothing was loaded:\nMic: mic master volume (1, 14) = "
                                "-2.14748e+11 %";
}

// A short or long file, or one whose image holds a value no control could
// set (here the mic master volume as -2147483648 x 100 %), is refused with
// a box naming why: nothing loaded, nothing sent, no device mode stored.
void AppModesTest::modeFileThatIsNoSettingIsRefused() {
  QFETCH(int, language);
  QFETCH(int, length);
  QFETCH(QString, caption);
  QFETCH(QString, text);
  AppRig rig;
  rig.Start(language);
  QVERIFY(rig.ConnectAndSync());
  const QString good = rig.dir.filePath(QStringLiteral("good.mode"));
  // The saved file must be exactly 3578 bytes before it is altered, or the offsets below would be
  // wrong.
  QVERIFY(rig.View().Modes().SaveModeFileAt(good));
  QByteArray bytes = ReadAll(good);
  QCOMPARE(bytes.size(), 3578);
  if (length == 3578) {
    // The value rows overwrite 4 bytes at offset 1555 (60 + 1495). The other rows resize the file:
    // to 3000 bytes it is truncated, and to 8578 bytes it is padded with 5000 bytes of 0x33.
    bytes.replace(60 + 1495, 4, QByteArray("\xCF\x00\x00\x00", 4));
  } else {
    bytes.resize(length, '\x33');
  }
  const QString bad = rig.dir.filePath(QStringLiteral("m2 bad.mode"));
  WriteAll(bad, bytes);
  // The device image and the mic label are captured first, so the test can show that the refused
  // load changed neither.
  const core::params::DeviceImage before = rig.session.Params().Image();
  const QString micLabel = LabelText(rig, 32832);
  rig.processor.ClearRequests();

  rig.View().Modes().LoadModeFileAt(bad);
  QCOMPARE(rig.prompts.messages.size(), std::size_t{1});
  QCOMPARE(rig.prompts.messages[0].caption, caption);
  QCOMPARE(rig.prompts.messages[0].text, text);
  QVERIFY(rig.prompts.questions.empty());
  QCOMPARE(rig.session.Params().Image(), before);
  QCOMPARE(rig.View().Modes().PendingModeSlot(), -1);
  // A refused file is not added to the recent-files list.
  QVERIFY(!rig.settings->RecentFiles().contains(bad));
  // The 300 ms wait gives any wrongly started sync or write-all time to appear before the checks
  // that none did.
  QTest::qWait(300);
  QVERIFY(rig.app->SyncDialog() == nullptr);
  QVERIFY(!GotWriteAll(rig));
  QVERIFY(!rig.Got({0x04, 0x01}));
  QCOMPARE(LabelText(rig, 32832), micLabel);
}

void AppModesTest::otherModelsFileAsksFirst_data() {
  QTest::addColumn<int>("language");
  QTest::addColumn<bool>("yes");
  QTest::addColumn<QString>("caption");
  QTest::addColumn<QString>("text");
  QTest::newRow("zh, no") << 0 << false << QString::fromUtf8("信息")
                          << QString::fromUtf8(
                                 "模式文件“m3 other.mode”保存自型号NR580，而连接的机器是NR620。\n"
                                 "确定要写入机器吗?");
  QTest::newRow("en, yes") << 1 << true << "Information"
                           << "The mode file \"m3 other.mode\" was saved from a NR580, but the "
                              "connected processor is a NR620.\nWrite it into the processor "
                              "anyway?";
}

// A file saved from another model goes into the processor only when the
// user says Yes (the box's default is No).
void AppModesTest::otherModelsFileAsksFirst() {
  QFETCH(int, language);
  QFETCH(bool, yes);
  QFETCH(QString, caption);
  QFETCH(QString, text);
  AppRig rig;
  rig.Start(language);
  QVERIFY(rig.ConnectAndSync());
  const QString other = rig.dir.filePath(QStringLiteral("m3 other.mode"));
  // The connected identity is kept so that it can be restored after saving under another model
  // name.
  const auto connected = rig.session.Records().Identity();
  auto identity = connected;
  identity.SetModelName("NR580");
  rig.session.Records().SetIdentity(identity);
  // The file carries mic master volume 33, while the session is set to 50 afterwards. That way a
  // load that went through is visible as 33.
  rig.session.Params().SetParam(core::params::kMicMasterVolume, 33);
  QVERIFY(rig.View().Modes().SaveModeFileAt(other));
  rig.session.Params().SetParam(core::params::kMicMasterVolume, 50);
  rig.session.Records().SetIdentity(connected);
  const core::params::DeviceImage before = rig.session.Params().Image();
  rig.processor.ClearRequests();
  rig.prompts.yes = yes;

  rig.View().Modes().LoadModeFileAt(other);
  QCOMPARE(rig.prompts.questions.size(), std::size_t{1});
  QCOMPARE(rig.prompts.questions[0].caption, caption);
  QCOMPARE(rig.prompts.questions[0].text, text);
  QVERIFY(rig.prompts.messages.empty());
  if (yes) {
    // On Yes the mirror already reads 33 when the answer returns. The store to mode index 2 (from
    // the "m3" name) and the write-all end follow.
    QCOMPARE(rig.session.Params().Mirror(core::params::kMicMasterVolume).AsInt(), 33);
    QVERIFY(QTest::qWaitFor([&] { return rig.Got({0x04, 0x02}); }, 10000));
    QVERIFY(rig.Got({0x32}));
  } else {
    // On No the device image is unchanged and no slot is pending. A 300 ms wait shows that nothing
    // was sent.
    QCOMPARE(rig.session.Params().Image(), before);
    QCOMPARE(rig.View().Modes().PendingModeSlot(), -1);
    QTest::qWait(300);
    QVERIFY(!GotWriteAll(rig));
    QVERIFY(!rig.Got({0x04, 0x02}));
  }
}

QTEST_MAIN(AppModesTest)
#include "app_modes_test.moc"
