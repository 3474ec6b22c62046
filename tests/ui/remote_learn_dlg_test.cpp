// The infra-red key page of the smart-plug window against the simulated
// processor over TCP (its Z-Wave controller has a blaster at node 4), with
// the key files in a temporary folder. Offscreen.
#include "ui/plugs/remote_learn_dlg.h"

#include <QAccessible>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <deque>
#include <mutex>

#include "app_test_support.h"
#include "page_test_support.h"
#include "ui/shell/page_context.h"

using core::plugs::KeyFiles;
using core::plugs::PlugEvent;
using ui::CRemoteLearnDlg;
namespace lid = ui::ids::remote_learn;

namespace {

// Node of the simulated infra-red blaster; every key file, learn and send in these tests goes
// through it, and its key file is "4.xml" in the rig's folder.
constexpr int kBlaster = 4;

// Plug reports from the receiving thread, handed to the page on the test's
// thread as the smart-plug window would.
class EventQueue final : public core::link::LinkEvents {
 public:
  void PlugProgress(const PlugEvent& e) override {
    std::lock_guard lock(mutex_);
    events_.push_back(e);
  }
  // Swaps the whole queue out under the lock, so each report is handed over exactly once and in
  // arrival order; an empty queue yields an empty deque.
  std::deque<PlugEvent> Take() {
    std::lock_guard lock(mutex_);
    return std::exchange(events_, {});
  }

 private:
  std::mutex mutex_;
  std::deque<PlugEvent> events_;
};

struct Rig {
  // Language 0 gives the Chinese texts and 1 the English ones. With connect false the page is
  // built with no link and no plugs, which the tests of refused actions need.
  explicit Rig(int language = 0, bool connect = true)
      : processor(Options()), server(processor, {}) {
    std::string error;
    started = server.Start(error);
    lang.SetLanguage(language);
    lang.LoadFile();
    session.SetEvents(&events);
    if (connect) {
      // Plugs are read only when the TCP link comes up, and the rig waits up to 10 s for that read
      // to finish so that the page finds nodes 2, 3 and 4 when it is built.
      connected = session.ConnectNetwork("127.0.0.1", server.Port()) == core::link::kTcpConnected;
      if (connected) {
        session.PlugRuns().StartReadPlugs();
        session.PlugRuns().WaitIdle(std::chrono::milliseconds(10000));
      }
    }
    // The page is created after the plug read, and Refresh fills its controls from the session's
    // current state.
    page = std::make_unique<CRemoteLearnDlg>(context, Folder());
    page->Refresh();
    page->show();
  }
  // Teardown order matters: the page goes first so it stops using the session, the plug runs are
  // joined after disconnecting, and the events pointer is cleared before the server stops so no
  // report reaches a queue that is going away.
  ~Rig() {
    page.reset();
    session.Disconnect(false);
    session.PlugRuns().Join();
    session.SetEvents(nullptr);
    server.Stop();
  }
  static sim::ProcessorOptions Options() {
    sim::ProcessorOptions o;
    // A 40 ms learn delay keeps a successful learning well inside the PumpUntil time-outs.
    o.zwave.learnDelay = std::chrono::milliseconds(40);
    return o;
  }
  std::filesystem::path Folder() const {
    // Key files live under the temporary directory, one "<node>.xml" per plug, so each rig starts
    // with no key files and removes them when it is destroyed.
    return std::filesystem::path(dir.path().toStdString()) / "620" / "Plug";
  }
  // Pumps the reports into the page until `done` holds.
  bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 5000) {
    return QTest::qWaitFor(
        [&] {
          for (const PlugEvent& e : events.Take()) page->PlugMessage(e);
          return done();
        },
        timeoutMs);
  }
  template <typename T = QWidget>
  T* Ctrl(int id) {
    // qobject_cast yields null if the control with that id is not of type T.
    return qobject_cast<T*>(ui::FindCtrl(page.get(), id));
  }
  QTreeWidget* List() { return Ctrl<QTreeWidget>(lid::kKeyList); }
  // Column 0 holds the 1-based key number, column 1 the key name and column 2 the learnt status
  // text.
  QString Cell(int row, int column) { return List()->topLevelItem(row)->text(column); }
  void Click(int id) { QTest::mouseClick(Ctrl<QPushButton>(id), Qt::LeftButton); }
  // Reads the file fresh on each call, so the result is what is on disk rather than what the page
  // shows; keys are indexed from 0.
  std::vector<KeyFiles::Key> FileKeys(int node) {
    std::vector<KeyFiles::Key> keys;
    KeyFiles(Folder()).ReadKeys(node, keys);
    return keys;
  }

  QTemporaryDir dir;
  sim::ProcessorSim processor;
  sim::SimTcpServer server;
  bool started = false;
  bool connected = false;
  EventQueue events;
  core::Session session;
  ui::UiLanguage lang;
  apptest::FakePrompts prompts;
  ui::PageState state;
  QStringList notices;
  // The notice callback records each notice as its text, a space and its display time, which is
  // why expected notices end in " 1100".
  ui::PageContext context{
      session,
      lang,
      prompts,
      state,
      [this](const QString& text, int ms) { notices << QStringLiteral("%1 %2").arg(text).arg(ms); },
      {},
      {}};
  std::unique_ptr<CRemoteLearnDlg> page;
};

// Yields an empty array if the file cannot be opened, so a missing file compares unequal to any
// saved content.
QByteArray ReadAll(const std::filesystem::path& path) {
  QFile f(QString::fromStdString(path.string()));
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

class RemoteLearnDlgTest : public QObject {
  Q_OBJECT
 private slots:
  void newPlugShowsThirtyTwoDefaultKeys_data();
  void newPlugShowsThirtyTwoDefaultKeys();
  void learnThirdRowMarksItLearntThenSendsIt();
  void failedSendOfAnUnlearntKey();
  void silentBlasterCanBeCancelled();
  void checksumErrorMarksNotLearnt();
  void renameWritesTheFileAndBlankNameIsRefused();
  void damagedFileIsReportedAndKeptAsItIs();
  void actionsNeedConnectionPlugAndRow();
  void clearMarksNotLearntWithoutSending();
  void everyControlIsNamed();
};

void RemoteLearnDlgTest::newPlugShowsThirtyTwoDefaultKeys_data() {
  QTest::addColumn<int>("language");
  QTest::addColumn<QString>("status");
  QTest::addColumn<QString>("header");
  QTest::newRow("zh") << 0 << QStringLiteral("未学习") << QStringLiteral("遥控键名称");
  QTest::newRow("en") << 1 << QStringLiteral("Not Ready") << QStringLiteral("Key name");
}

// Selecting a plug with no key file creates one with 32 default keys, numbered 1 to 32 and named
// Key1 to Key32, all shown as not learnt.
void RemoteLearnDlgTest::newPlugShowsThirtyTwoDefaultKeys() {
  QFETCH(int, language);
  QFETCH(QString, status);
  QFETCH(QString, header);
  Rig rig(language);
  QVERIFY(rig.connected);
  auto* combo = rig.Ctrl<QComboBox>(lid::kPlug);
  // The combo's item data is the node and its text the plug name, so index 2 is node 4, "IR4".
  QCOMPARE(combo->count(), 3);  // the nodes 2, 3 and 4
  QCOMPARE(combo->itemData(2).toInt(), kBlaster);
  QCOMPARE(combo->itemText(2), QStringLiteral("IR4"));
  rig.page->SelectNode(kBlaster);
  QCOMPARE(rig.List()->topLevelItemCount(), 32);
  QCOMPARE(rig.List()->headerItem()->text(1), header);
  QCOMPARE(rig.Cell(0, 0), QStringLiteral("1"));
  QCOMPARE(rig.Cell(0, 1), QStringLiteral("Key1"));
  QCOMPARE(rig.Cell(31, 0), QStringLiteral("32"));
  QCOMPARE(rig.Cell(31, 1), QStringLiteral("Key32"));
  for (int r = 0; r < 32; ++r) QCOMPARE(rig.Cell(r, 2), status);
  QVERIFY(std::filesystem::exists(rig.Folder() / "4.xml"));
  const QByteArray text = ReadAll(rig.Folder() / "4.xml");
  // The new file must start with an XML declaration ending in CRLF.
  QVERIFY(text.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"));
}

void RemoteLearnDlgTest::learnThirdRowMarksItLearntThenSendsIt() {
  Rig rig;
  QVERIFY(rig.connected);
  rig.page->SelectNode(kBlaster);
  // Key indexes are 0-based: key 2 is the third row.
  rig.page->SelectKey(2);
  rig.Click(lid::kLearn);
  QCOMPARE(rig.page->WaitingFor(), CRemoteLearnDlg::Waiting::Learning);
  // The learning key is published in the shared plug store as soon as Learn is clicked, before any
  // report comes back.
  QCOMPARE(rig.session.PlugStore().learningKey.load(), 2);
  QVERIFY(
      rig.PumpUntil([&] { return rig.page->WaitingFor() == CRemoteLearnDlg::Waiting::Nothing; }));
  QCOMPARE(rig.page->ProgressText(), QStringLiteral("学习完成"));
  // The blaster was asked to learn 192 + 2.
  QVERIFY(rig.processor.Plugs()[2].learnt[2]);
  // Only the learnt key's status in the file becomes 1; its neighbour stays 0, and the selection
  // stays on the same row.
  QCOMPARE(rig.FileKeys(kBlaster)[2].status, 1);
  QCOMPARE(rig.FileKeys(kBlaster)[1].status, 0);
  QCOMPARE(rig.Cell(2, 2), QStringLiteral("已学习"));
  QCOMPARE(rig.page->SelectedKey(), 2);

  // Sending 128 + 2 finds the learnt key: success closes the progress.
  rig.Click(lid::kTransmit);
  QCOMPARE(rig.page->WaitingFor(), CRemoteLearnDlg::Waiting::Sending);
  QVERIFY(
      rig.PumpUntil([&] { return rig.page->WaitingFor() == CRemoteLearnDlg::Waiting::Nothing; }));
  // A successful send ends with an empty progress text and raises no prompt.
  QVERIFY(rig.page->ProgressText().isEmpty());
  QVERIFY(rig.prompts.messages.empty());
}

void RemoteLearnDlgTest::failedSendOfAnUnlearntKey() {
  Rig rig(1);
  QVERIFY(rig.connected);
  rig.page->SelectNode(kBlaster);
  rig.page->SelectKey(5);
  // Key 5 was never learnt, so the blaster reports a failure; the page shows the failure text and
  // leaves the file status at 0.
  rig.Click(lid::kTransmit);
  QVERIFY(
      rig.PumpUntil([&] { return rig.page->WaitingFor() == CRemoteLearnDlg::Waiting::Nothing; }));
  QCOMPARE(rig.page->ProgressText(), QStringLiteral("Sending the key failed"));
  QCOMPARE(rig.FileKeys(kBlaster)[5].status, 0);
}

void RemoteLearnDlgTest::silentBlasterCanBeCancelled() {
  Rig rig;
  QVERIFY(rig.connected);
  // An unreachable blaster never reports, so the learning can only end through Cancel.
  rig.processor.SetPlugReachable(kBlaster, false);
  rig.page->SelectNode(kBlaster);
  rig.page->SelectKey(0);
  rig.Click(lid::kLearn);
  QVERIFY(!rig.PumpUntil(
      [&] { return rig.page->WaitingFor() == CRemoteLearnDlg::Waiting::Nothing; }, 300));
  // The window still answers: the cancel button ends the wait.
  auto* cancel = rig.page->findChild<QPushButton*>(QStringLiteral("learnCancel"));
  QVERIFY(cancel != nullptr && cancel->isVisible());
  QTest::mouseClick(cancel, Qt::LeftButton);
  QCOMPARE(rig.page->WaitingFor(), CRemoteLearnDlg::Waiting::Nothing);
  QCOMPARE(rig.page->ProgressText(), QStringLiteral("已取消"));
  // Cancelling leaves the key not learnt.
  QCOMPARE(rig.FileKeys(kBlaster)[0].status, 0);
  // And a new learning may start.
  rig.processor.SetPlugReachable(kBlaster, true);
  // The selection still holds key 0, so this second learning marks key 0 once the blaster is
  // reachable again.
  rig.Click(lid::kLearn);
  QVERIFY(
      rig.PumpUntil([&] { return rig.page->WaitingFor() == CRemoteLearnDlg::Waiting::Nothing; }));
  QCOMPARE(rig.FileKeys(kBlaster)[0].status, 1);
}

void RemoteLearnDlgTest::checksumErrorMarksNotLearnt() {
  // Reports handed in directly: a checksum error and a late time-out of the
  // learnt node mark its key not learnt; the same statuses from another
  // node (a dimmer at that level) touch no key file.
  Rig rig;
  QVERIFY(rig.connected);
  // Node 3's key file gets key 7 marked learnt so the test can show that node 3's report leaves
  // that file untouched.
  KeyFiles files(rig.Folder());
  QCOMPARE(files.CreateKeyFile(3), KeyFiles::Result::Ok);
  QCOMPARE(files.SetKeyStatus(3, 7, 1), KeyFiles::Result::Ok);
  rig.page->SelectNode(kBlaster);
  rig.page->SelectKey(7);
  QCOMPARE(files.SetKeyStatus(kBlaster, 7, 1), KeyFiles::Result::Ok);
  // With the blaster unreachable, only the reports handed in below reach the page.
  rig.processor.SetPlugReachable(kBlaster, false);
  rig.Click(lid::kLearn);
  // Value 4 from node 3 is ignored: the page is still learning and node 3's file is unchanged.
  rig.page->PlugMessage({.kind = PlugEvent::Kind::NodeValue, .node = 3, .value = 4});
  QCOMPARE(rig.page->WaitingFor(), CRemoteLearnDlg::Waiting::Learning);
  QCOMPARE(rig.FileKeys(3)[7].status, 1);
  // Value 2 from the blaster only updates the progress text to the ready prompt; the learning goes
  // on.
  rig.page->PlugMessage({.kind = PlugEvent::Kind::NodeValue, .node = kBlaster, .value = 2});
  QCOMPARE(rig.page->ProgressText(), QStringLiteral("准备就绪，请按下遥控器按键"));
  // Value 4 from the blaster ends the learning with the checksum text and sets key 7 back to not
  // learnt, both in the file and in the list.
  rig.page->PlugMessage({.kind = PlugEvent::Kind::NodeValue, .node = kBlaster, .value = 4});
  QCOMPARE(rig.page->WaitingFor(), CRemoteLearnDlg::Waiting::Nothing);
  QCOMPARE(rig.page->ProgressText(), QStringLiteral("校验错误，请重新学习"));
  QCOMPARE(rig.FileKeys(kBlaster)[7].status, 0);
  QCOMPARE(rig.Cell(7, 2), QStringLiteral("未学习"));
  // A learnt report without a learning changes nothing.
  rig.page->PlugMessage({.kind = PlugEvent::Kind::NodeValue, .node = kBlaster, .value = 3});
  QCOMPARE(rig.FileKeys(kBlaster)[7].status, 0);
}

void RemoteLearnDlgTest::renameWritesTheFileAndBlankNameIsRefused() {
  Rig rig;
  rig.page->SelectNode(kBlaster);
  rig.page->SelectKey(3);
  // The name box follows the selected row, so index 3 shows "Key4".
  auto* name = rig.Ctrl<QLineEdit>(lid::kName);
  QCOMPARE(name->text(), QStringLiteral("Key4"));
  // Leading and trailing spaces are trimmed while the inner space is kept, and renaming leaves the
  // learnt status as it was.
  name->setText(QStringLiteral("  电视 开关 "));
  rig.Click(lid::kRename);
  QCOMPARE(rig.Cell(3, 1), QStringLiteral("电视 开关"));
  QCOMPARE(rig.FileKeys(kBlaster)[3].name, std::string("电视 开关"));
  QCOMPARE(rig.FileKeys(kBlaster)[3].status, 0);

  // The file bytes are kept to prove that the refused rename below writes nothing.
  const QByteArray before = ReadAll(rig.Folder() / "4.xml");
  name->setText(QStringLiteral("   "));
  rig.Click(lid::kRename);
  // A name of spaces only trims to empty: one prompt is shown and both the file and the list keep
  // the old name.
  QCOMPARE(rig.prompts.messages.size(), std::size_t{1});
  QCOMPARE(rig.prompts.messages[0].text, QStringLiteral("遥控键名称不能为空字符串!"));
  QCOMPARE(ReadAll(rig.Folder() / "4.xml"), before);
  QCOMPARE(rig.Cell(3, 1), QStringLiteral("电视 开关"));
}

void RemoteLearnDlgTest::damagedFileIsReportedAndKeptAsItIs() {
  Rig rig(1);
  QVERIFY(rig.connected);
  std::filesystem::create_directories(rig.Folder());
  // The file is cut off in the middle of an element, so it cannot be parsed.
  const QByteArray damaged(
      "<?xml version=\"1.0\"?>\r\n<Keys><Key Index=\"0\" Name=\"TV\" Status=\"1\"");
  {
    QFile f(QString::fromStdString((rig.Folder() / "4.xml").string()));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(damaged);
  }
  rig.page->SelectNode(kBlaster);
  // A file that cannot be parsed leaves the list empty and shows the visible state label instead.
  QCOMPARE(rig.List()->topLevelItemCount(), 0);
  auto* state = rig.page->findChild<QLabel*>(QStringLiteral("keyFileState"));
  QVERIFY(state != nullptr && state->isVisible());
  QVERIFY(state->text().startsWith(QStringLiteral("The key file is damaged")));
  // Nothing on the page writes over it.
  rig.Ctrl<QLineEdit>(lid::kName)->setText(QStringLiteral("New"));
  // With no rows nothing can be selected, so rename, clear and learn only give the select-a-row
  // notice; together with the report and Refresh, they leave the damaged bytes exactly as written.
  rig.Click(lid::kRename);
  rig.Click(lid::kClear);
  rig.Click(lid::kLearn);
  rig.page->PlugMessage({.kind = PlugEvent::Kind::NodeValue, .node = kBlaster, .value = 5});
  rig.page->Refresh();
  QCOMPARE(ReadAll(rig.Folder() / "4.xml"), damaged);
  QVERIFY(rig.notices.contains(QStringLiteral("Please select a row 1100")));
}

void RemoteLearnDlgTest::actionsNeedConnectionPlugAndRow() {
  {
    // Learn, transmit and clear each need a connection first, while rename, which does not talk to
    // the plug, is refused for lack of a selected plug.
    Rig rig(0, false);  // not connected, no plugs
    rig.Click(lid::kLearn);
    rig.Click(lid::kTransmit);
    rig.Click(lid::kClear);
    rig.Ctrl<QLineEdit>(lid::kName)->setText(QStringLiteral("x"));
    rig.Click(lid::kRename);
    QCOMPARE(
        rig.notices,
        (QStringList{QStringLiteral("请先连接设备! 1100"), QStringLiteral("请先连接设备! 1100"),
                     QStringLiteral("请先连接设备! 1100"), QStringLiteral("请选择一个插座 1100")}));
    QCOMPARE(rig.page->WaitingFor(), CRemoteLearnDlg::Waiting::Nothing);
  }
  Rig rig(1);
  QVERIFY(rig.connected);
  rig.page->SelectNode(kBlaster);
  // Connected with a plug but no row, Learn is refused with a notice and no learning starts.
  rig.Click(lid::kLearn);
  QCOMPARE(rig.notices, QStringList{QStringLiteral("Please select a row 1100")});
  QCOMPARE(rig.page->WaitingFor(), CRemoteLearnDlg::Waiting::Nothing);
}

void RemoteLearnDlgTest::clearMarksNotLearntWithoutSending() {
  Rig rig;
  QVERIFY(rig.connected);
  KeyFiles files(rig.Folder());
  QCOMPARE(files.CreateKeyFile(kBlaster), KeyFiles::Result::Ok);
  QCOMPARE(files.SetKeyStatus(kBlaster, 9, 1), KeyFiles::Result::Ok);
  rig.page->SelectNode(kBlaster);
  QCOMPARE(rig.Cell(9, 2), QStringLiteral("已学习"));
  // Waiting first lets requests already pending settle, so the count below covers only what Clear
  // might send.
  QTest::qWait(100);
  const std::size_t requests = rig.processor.Requests().size();
  rig.page->SelectKey(9);
  // Clear sets the status to 0 in the file and in the list without starting any wait.
  rig.Click(lid::kClear);
  QCOMPARE(rig.FileKeys(kBlaster)[9].status, 0);
  QCOMPARE(rig.Cell(9, 2), QStringLiteral("未学习"));
  QCOMPARE(rig.page->WaitingFor(), CRemoteLearnDlg::Waiting::Nothing);
  // Waiting again gives any request Clear might have sent time to reach the processor before the
  // count is compared.
  QTest::qWait(100);
  QCOMPARE(rig.processor.Requests().size(), requests);  // nothing went to the plug
}

void RemoteLearnDlgTest::everyControlIsNamed() {
  for (int language : {0, 1}) {
    Rig rig(language, false);
    // The naming helper's count of controls must be exactly 7.
    QVERIFY(pagetest::CheckEveryControlNamed(rig.page.get()) == 7);
    QAccessibleInterface* learn = QAccessible::queryAccessibleInterface(rig.Ctrl(lid::kLearn));
    QCOMPARE(learn->role(), QAccessible::Button);
    // Accessible names follow the page language.
    QCOMPARE(learn->text(QAccessible::Name),
             language == 0 ? QStringLiteral("学习键码") : QStringLiteral("Learn"));
    QAccessibleInterface* name = QAccessible::queryAccessibleInterface(rig.Ctrl(lid::kName));
    QCOMPARE(name->text(QAccessible::Name),
             language == 0 ? QStringLiteral("遥控键名称") : QStringLiteral("Key name"));
    QCOMPARE(QAccessible::queryAccessibleInterface(rig.Ctrl(lid::kKeyList))->role(),
             QAccessible::Tree);
  }
}

QTEST_MAIN(RemoteLearnDlgTest)
#include "remote_learn_dlg_test.moc"
