// The plug list page, the plug dialogs and the scene editor page on a
// session connected over TCP to the simulated processor, after the plug
// data was read from it: what reaches the simulator's Z-Wave controller
// (the frames it received, its plugs' values) and its plug memory.
// Offscreen.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <algorithm>
#include <functional>

#include "app_test_support.h"
#include "page_test_support.h"
#include "ui/controls/x_bmp_slider.h"
#include "ui/plugs/scene_editor_page.h"
#include "ui/plugs/zwave_dialogs.h"
#include "ui/shell/page_context.h"

using Bytes = std::vector<std::uint8_t>;
namespace eid = ui::ids::zwave_edit;
namespace swid = ui::ids::zwave_switch;
namespace did = ui::ids::zwave_light;
namespace sid = ui::ids::scene;

Q_DECLARE_METATYPE(Bytes)

namespace {

// The simulator's plugs: switch "Switch2" at node 2, dimmer "Knob3" at
// node 3, blaster "IR4" at node 4 (stored as a switch plug).
constexpr int kSwitch = 2;
constexpr int kDimmer = 3;
constexpr int kBlaster = 4;

struct Rig {
  // `prepare` runs on the simulator before the session connects.
  explicit Rig(int language = 0, const std::function<void(sim::ProcessorSim&)>& prepare = {})
      : server(processor, {}) {
    if (prepare) prepare(processor);
    std::string error;
    started = server.Start(error);
    lang.SetLanguage(language);
    lang.LoadFile();
    connected =
        started && session.ConnectNetwork("127.0.0.1", server.Port()) == core::link::kTcpConnected;
    if (connected) ReadPlugs();
    services.context = &context;
  }
  ~Rig() {
    scenes.reset();
    list.reset();
    session.Disconnect(false);
    session.PlugRuns().Join();
    server.Stop();
  }
  bool ReadPlugs() {
    return session.PlugRuns().StartReadPlugs() &&
           session.PlugRuns().WaitIdle(std::chrono::milliseconds(10000)) &&
           session.PlugStore().synchronised.load();
  }
  void OpenList() {
    list = std::make_unique<ui::CDlgZwaveList>(services);
    list->show();
  }
  void OpenScenes() {
    scenes = std::make_unique<ui::CDialogZwaveRemoter>(context, core::plugs::KeyFiles(KeyFolder()));
    scenes->show();
  }
  std::filesystem::path KeyFolder() const { return dir.path().toStdString(); }

  std::uint8_t SimValue(int node) const {
    for (const sim::VirtualPlug& p : processor.Plugs()) {
      if (p.node == node) return p.value;
    }
    return 0xEE;
  }
  // The memory bytes [offset, offset + count) of the simulator.
  Bytes Memory(std::size_t offset, std::size_t count) const {
    const auto m = processor.PlugMemory();
    return Bytes(m.begin() + offset, m.begin() + offset + count);
  }
  bool MemoryBecomes(std::size_t offset, const Bytes& expected) {
    return QTest::qWaitFor([&] { return Memory(offset, expected.size()) == expected; }, 3000);
  }
  // Serial API requests the simulator received over TCP, as the bodies
  // 80 01 .. (the plug prefix, then the frame), in order; acknowledgements
  // (80 06) left out.
  std::vector<Bytes> PlugRequests() const {
    std::vector<Bytes> out;
    for (const sim::ReceivedFrame& f : server.Envelopes()) {
      if (f.prefix != 0x80 || f.body.empty() || f.body[0] != 0x01) continue;
      Bytes body{f.prefix};
      body.insert(body.end(), f.body.begin(), f.body.end());
      out.push_back(body);
    }
    return out;
  }

  QTemporaryDir dir;
  sim::ProcessorSim processor;
  sim::SimTcpServer server;
  bool started = false;
  bool connected = false;
  core::Session session;
  ui::UiLanguage lang;
  apptest::FakePrompts prompts;
  ui::PageState state;
  QStringList notices;  // "text ms"
  ui::PageContext context{
      session,
      lang,
      prompts,
      state,
      [this](const QString& text, int ms) { notices << QStringLiteral("%1 %2").arg(text).arg(ms); },
      {},
      {}};
  ui::PlugServices services;  // no wait dialog: requests go straight to the session
  std::unique_ptr<ui::CDlgZwaveList> list;
  std::unique_ptr<ui::CDialogZwaveRemoter> scenes;
};

void Click(QWidget* parent, int id) {
  auto* button = qobject_cast<QPushButton*>(ui::FindCtrl(parent, id));
  QVERIFY(button != nullptr);
  QTest::mouseClick(button, Qt::LeftButton);
}

// A mouse drag of `slider`'s thumb to `value`; `held` runs before the
// button is let go.
void DragWithMouse(ui::CXBmpSlider* slider, int value, const std::function<void()>& held) {
  const int y = slider->height() / 2;
  int x = 0;
  while (x < slider->width() && slider->ValueAt(QPoint(x, y)) != value) ++x;
  QVERIFY(x < slider->width());
  const QPoint thumb = slider->ThumbRect().center();
  const QPoint to(x, y);
  QMouseEvent press(QEvent::MouseButtonPress, thumb, slider->mapToGlobal(thumb), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(slider, &press);
  QMouseEvent move(QEvent::MouseMove, to, slider->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                   Qt::NoModifier);
  QCoreApplication::sendEvent(slider, &move);
  pagetest::Settle();
  held();
  QMouseEvent release(QEvent::MouseButtonRelease, to, slider->mapToGlobal(to), Qt::LeftButton,
                      Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(slider, &release);
}

// A set-node-value request as the TCP body: 80, then 01 0A 00 13 node 03
// 20 01 value 25 callback checksum.
Bytes SetValueBody(std::uint8_t node, std::uint8_t value, std::uint8_t callback,
                   std::uint8_t checksum) {
  return {0x80, 0x01, 0x0A, 0x00, 0x13, node, 0x03, 0x20, 0x01, value, 0x25, callback, checksum};
}

// A 28-byte plug record: type, three zeros, the name's UTF-16LE units,
// zeros to the end.
Bytes Record(std::uint8_t type, const Bytes& nameBytes) {
  Bytes r(28, 0);
  r[0] = type;
  std::copy_n(nameBytes.begin(), std::min<std::size_t>(nameBytes.size(), 24), r.begin() + 4);
  return r;
}

}  // namespace

class PlugPagesSimTest : public QObject {
  Q_OBJECT

 private slots:
  void listShowsTheSimulatorsPlugs();
  void switchAndDimmerDialogsSetTheSimulatorsNodes();
  void editWritesTheRecordIntoPlugMemory_data();
  void editWritesTheRecordIntoPlugMemory();
  void sceneSavedThenTestedReachesTheSimulator();
  void fullSceneRefusesAdditionsButItsEditsAreSaved_data();
  void fullSceneRefusesAdditionsButItsEditsAreSaved();
};

void PlugPagesSimTest::listShowsTheSimulatorsPlugs() {
  Rig rig;
  QVERIFY(rig.connected);
  QVERIFY(rig.session.PlugStore().synchronised.load());
  rig.OpenList();
  QListWidget* items = rig.list->List();
  QCOMPARE(items->count(), 3);
  const struct {
    const char* name;
    int node, type;
  } expected[] = {{"Switch2", kSwitch, 1}, {"Knob3", kDimmer, 2}, {"IR4", kBlaster, 1}};
  for (int i = 0; i < 3; ++i) {
    QCOMPARE(items->item(i)->text(), QString::fromLatin1(expected[i].name));
    QCOMPARE(items->item(i)->data(Qt::UserRole).toInt(), expected[i].node);
    QCOMPARE(items->item(i)->data(Qt::UserRole + 1).toInt(), expected[i].type);
  }
}

void PlugPagesSimTest::switchAndDimmerDialogsSetTheSimulatorsNodes() {
  Rig rig;
  QVERIFY(rig.connected);
  rig.OpenList();

  // Checksums: FF XOR every byte from LEN to the callback id.
  rig.list->OpenPlug(kSwitch);
  ui::CDlgZwaveSwitch* sw = rig.list->SwitchDialog();
  QVERIFY(sw != nullptr && sw->isVisible());
  QCOMPARE(sw->windowTitle(), QStringLiteral("开关控制: Switch2"));
  const struct {
    int button;
    std::uint8_t value;
    Bytes body;
  } switchCases[] = {
      {swid::kOn, 255, SetValueBody(kSwitch, 0xFF, 0x43, 0x5F)},
      {swid::kOff, 0, SetValueBody(kSwitch, 0x00, 0x43, 0xA0)},
  };
  for (const auto& c : switchCases) {
    Click(sw, c.button);
    QVERIFY2(QTest::qWaitFor([&] { return rig.SimValue(kSwitch) == c.value; }, 3000),
             qPrintable(QString::number(rig.SimValue(kSwitch))));
    QVERIFY(!rig.PlugRequests().empty());
    QCOMPARE(rig.PlugRequests().back(), c.body);
  }

  // The dimmer dialog replaces the switch dialog.
  rig.list->OpenPlug(kDimmer);
  QVERIFY(rig.list->SwitchDialog() == nullptr || !rig.list->SwitchDialog()->isVisible());
  ui::CDlgZwaveLight* dimmer = rig.list->LightDialog();
  QVERIFY(dimmer != nullptr && dimmer->isVisible());
  QCOMPARE(dimmer->windowTitle(), QStringLiteral("电压控制: Knob3"));
  const std::size_t before = rig.PlugRequests().size();
  const struct {
    const char* what;
    std::function<void()> act;
    std::uint8_t value;
    QString label;
    Bytes body;
  } dimmerCases[] = {
      {"release at 40",
       [&] {
         DragWithMouse(dimmer->Slider(), 40, [&] {
           // While the thumb is held only the label follows it.
           QCOMPARE(dimmer->ValueLabel()->text(), QStringLiteral("40%"));
           QTest::qWait(100);
           QCOMPARE(rig.PlugRequests().size(), before);
           QCOMPARE(rig.SimValue(kDimmer), std::uint8_t{0});
         });
       },
       40, QStringLiteral("40%"), SetValueBody(kDimmer, 40, 0x43, 0x89)},
      {"max", [&] { Click(dimmer, did::kMax); }, 99, QStringLiteral("最大"),
       SetValueBody(kDimmer, 99, 0x43, 0xC2)},
      {"off", [&] { Click(dimmer, did::kOff); }, 0, QStringLiteral("关"),
       SetValueBody(kDimmer, 0, 0x43, 0xA1)},
  };
  int sent = 0;
  for (const auto& c : dimmerCases) {
    c.act();
    pagetest::Settle();
    ++sent;
    QVERIFY2(QTest::qWaitFor([&] { return rig.SimValue(kDimmer) == c.value; }, 3000), c.what);
    QCOMPARE(dimmer->ValueLabel()->text(), c.label);
    // One request per gesture: a drag sends only on its release.
    QCOMPARE(rig.PlugRequests().size(), before + sent);
    QCOMPARE(rig.PlugRequests().back(), c.body);
  }
  QVERIFY(rig.notices.isEmpty());
}

void PlugPagesSimTest::editWritesTheRecordIntoPlugMemory_data() {
  QTest::addColumn<QString>("typed");
  QTest::addColumn<int>("typeIndex");
  QTest::addColumn<Bytes>("record");
  QTest::addColumn<QString>("shown");
  QTest::newRow("ascii") << "Lamp" << 0 << Record(1, {'L', 0, 'a', 0, 'm', 0, 'p', 0}) << "Lamp";
  QTest::newRow("chinese, as a dimmer")
      << "客厅灯" << 1 << Record(2, {0xA2, 0x5B, 0x85, 0x53, 0x6F, 0x70}) << "客厅灯";
  // Twelve characters fit the edit; the record keeps eleven and its zero.
  QTest::newRow("twelve") << "ABCDEFGHIJKL" << 0
                          << Record(1, {'A', 0,   'B', 0,   'C', 0,   'D', 0,   'E', 0,   'F',
                                        0,   'G', 0,   'H', 0,   'I', 0,   'J', 0,   'K', 0})
                          << "ABCDEFGHIJK";
}

void PlugPagesSimTest::editWritesTheRecordIntoPlugMemory() {
  QFETCH(QString, typed);
  QFETCH(int, typeIndex);
  QFETCH(Bytes, record);
  QFETCH(QString, shown);
  Rig rig;
  QVERIFY(rig.connected);
  rig.OpenList();
  const auto before = rig.processor.PlugMemory();
  // The simulator's own record of the switch: type 1, "Switch2".
  QCOMPARE(rig.Memory(56, 28), Record(1, {'S', 0, 'w', 0, 'i', 0, 't', 0, 'c', 0, 'h', 0, '2', 0}));

  rig.list->EditPlug(kSwitch);
  ui::CDlgZwaveEdit* edit = rig.list->EditDialog();
  QVERIFY(edit != nullptr && edit->isVisible());
  QCOMPARE(edit->NameEdit()->text(), QStringLiteral("Switch2"));
  QCOMPARE(edit->TypeCombo()->currentIndex(), 0);
  edit->TypeCombo()->setCurrentIndex(typeIndex);
  edit->NameEdit()->setText(typed);
  Click(edit, eid::kOk);
  QVERIFY(rig.prompts.messages.empty());
  QVERIFY(rig.list->EditDialog() == nullptr || !rig.list->EditDialog()->isVisible());

  // Node 2's record at 2 x 28, and nothing else of the memory.
  QVERIFY(rig.MemoryBecomes(56, record));
  auto expected = before;
  std::copy(record.begin(), record.end(), expected.begin() + 56);
  QVERIFY(rig.processor.PlugMemory() == expected);

  // Read back from the processor, the list shows the new name.
  rig.session.PlugStore().SetMemory({});
  QVERIFY(rig.ReadPlugs());
  rig.list->Reload();
  QCOMPARE(rig.list->List()->item(0)->text(), shown);
  QCOMPARE(rig.list->List()->item(0)->data(Qt::UserRole + 1).toInt(), typeIndex + 1);
}

void PlugPagesSimTest::sceneSavedThenTestedReachesTheSimulator() {
  Rig rig(1);
  QVERIFY(rig.connected);
  // The blaster's key 5 "Power" is learnt.
  core::plugs::KeyFiles files(rig.KeyFolder());
  QCOMPARE(files.CreateKeyFile(kBlaster), core::plugs::KeyFiles::Result::Ok);
  QCOMPARE(files.RenameKey(kBlaster, 5, "Power"), core::plugs::KeyFiles::Result::Ok);
  QCOMPARE(files.SetKeyStatus(kBlaster, 5, 1), core::plugs::KeyFiles::Result::Ok);
  rig.OpenScenes();
  ui::CDialogZwaveRemoter* page = rig.scenes.get();
  auto* plug = qobject_cast<QComboBox*>(ui::FindCtrl(page, sid::kPlug));
  auto pick = [&](int node) { plug->setCurrentIndex(plug->findData(node)); };

  page->SelectScene(2);  // "Karaoke"
  pick(kSwitch);
  qobject_cast<QCheckBox*>(ui::FindCtrl(page, sid::kOn))->setChecked(true);
  Click(page, sid::kAddValue);
  pick(kDimmer);
  QVERIFY(qobject_cast<ui::CXBmpSlider*>(ui::FindCtrl(page, sid::kLevel))->DragTo(40));
  pagetest::Settle();
  Click(page, sid::kAddValue);
  pick(kBlaster);
  auto* key = qobject_cast<QComboBox*>(ui::FindCtrl(page, sid::kKey));
  QCOMPARE(key->count(), 1);  // learnt keys only
  QCOMPARE(key->itemText(0), QStringLiteral("Power"));
  Click(page, sid::kAddKey);
  Click(page, sid::kAddDelay);  // the delay slider starts at 1 s
  auto* rows = qobject_cast<QTreeWidget*>(ui::FindCtrl(page, sid::kList));
  QCOMPARE(rows->topLevelItemCount(), 4);
  QCOMPARE(rows->topLevelItem(1)->text(2), QStringLiteral("40"));  // 40 / 99 x 100
  QCOMPARE(rows->topLevelItem(2)->text(2), QStringLiteral("Key:Power"));
  QVERIFY(rig.notices.isEmpty());

  // Scene 2 at 6524 + 2 x 56: {2, 99} {3, 40} {4, 128 + 5} {240, 1}, then
  // 24 empty steps.
  const auto before = rig.processor.PlugMemory();
  Click(page, sid::kSave);
  QCOMPARE(rig.notices, QStringList{QStringLiteral("Save finished 1100")});
  Bytes scene{0x02, 0x63, 0x03, 0x28, 0x04, 0x85, 0xF0, 0x01};
  scene.resize(56, 0);
  QVERIFY(rig.MemoryBecomes(6636, scene));
  auto expected = before;
  std::copy(scene.begin(), scene.end(), expected.begin() + 6636);
  QVERIFY(rig.processor.PlugMemory() == expected);
  QVERIFY(!page->Modified());

  // Test runs the saved scene: the steps go out in order and the plugs end
  // at its values.
  const std::size_t sent = rig.PlugRequests().size();
  Click(page, sid::kTest);
  QVERIFY(rig.prompts.questions.empty());  // saved: nothing to ask
  QVERIFY(page->TestProgress() != nullptr);
  QVERIFY(QTest::qWaitFor([&] { return page->TestProgress() == nullptr; }, 10000));
  QCOMPARE(rig.SimValue(kSwitch), std::uint8_t{99});
  QCOMPARE(rig.SimValue(kDimmer), std::uint8_t{40});
  // The key goes with callback id 44.
  const std::vector<Bytes> run{SetValueBody(kSwitch, 99, 0x43, 0xC3),
                               SetValueBody(kDimmer, 40, 0x43, 0x89),
                               SetValueBody(kBlaster, 0x85, 0x44, 0x24)};
  const std::vector<Bytes> all = rig.PlugRequests();
  QCOMPARE(std::vector<Bytes>(all.begin() + static_cast<std::ptrdiff_t>(sent), all.end()), run);
}

void PlugPagesSimTest::fullSceneRefusesAdditionsButItsEditsAreSaved_data() {
  QTest::addColumn<int>("language");
  QTest::addColumn<QString>("notice");
  QTest::newRow("zh") << 0 << QStringLiteral("情景指令已达最大数量 1100");
  QTest::newRow("en") << 1 << QStringLiteral("command over range 1100");
}

void PlugPagesSimTest::fullSceneRefusesAdditionsButItsEditsAreSaved() {
  QFETCH(int, language);
  QFETCH(QString, notice);
  // Scene 0 on the processor: 28 waits of 1..28 s.
  Rig rig(language, [](sim::ProcessorSim& p) {
    auto memory = p.PlugMemory();
    for (int i = 0; i < 28; ++i) {
      memory[6524 + 2 * i] = 240;
      memory[6524 + 2 * i + 1] = static_cast<std::uint8_t>(i + 1);
    }
    p.SetPlugMemory(memory);
  });
  QVERIFY(rig.connected);
  rig.OpenScenes();
  ui::CDialogZwaveRemoter* page = rig.scenes.get();
  auto* rows = qobject_cast<QTreeWidget*>(ui::FindCtrl(page, sid::kList));
  QCOMPARE(rows->topLevelItemCount(), 28);
  auto* plug = qobject_cast<QComboBox*>(ui::FindCtrl(page, sid::kPlug));
  plug->setCurrentIndex(plug->findData(kSwitch));
  qobject_cast<QCheckBox*>(ui::FindCtrl(page, sid::kOn))->setChecked(true);

  const auto before = rig.processor.PlugMemory();
  for (int id : {sid::kAddValue, sid::kAddKey, sid::kAddDelay}) {
    rig.notices.clear();
    Click(page, id);
    QCOMPARE(rig.notices, QStringList{notice});
    QCOMPARE(rows->topLevelItemCount(), 28);
  }
  QVERIFY(!page->Modified());

  // Replace the fourth wait by the switch on, move it up, delete the first
  // row, and add a 1 s wait at the end again.
  page->SelectRow(3);
  Click(page, sid::kResetValue);
  Click(page, sid::kUp);
  QCOMPARE(page->SelectedRow(), 2);
  page->SelectRow(0);
  Click(page, sid::kDelete);
  QCOMPARE(rows->topLevelItemCount(), 27);
  rig.notices.clear();
  Click(page, sid::kAddDelay);
  QVERIFY(rig.notices.isEmpty());
  QCOMPARE(rows->topLevelItemCount(), 28);
  QVERIFY(rig.processor.PlugMemory() == before);  // nothing written before Save

  Click(page, sid::kSave);
  const Bytes scene{0xF0, 0x02, 0x02, 0x63, 0xF0, 0x03, 0xF0, 0x05, 0xF0, 0x06, 0xF0, 0x07,
                    0xF0, 0x08, 0xF0, 0x09, 0xF0, 0x0A, 0xF0, 0x0B, 0xF0, 0x0C, 0xF0, 0x0D,
                    0xF0, 0x0E, 0xF0, 0x0F, 0xF0, 0x10, 0xF0, 0x11, 0xF0, 0x12, 0xF0, 0x13,
                    0xF0, 0x14, 0xF0, 0x15, 0xF0, 0x16, 0xF0, 0x17, 0xF0, 0x18, 0xF0, 0x19,
                    0xF0, 0x1A, 0xF0, 0x1B, 0xF0, 0x1C, 0xF0, 0x01};
  QCOMPARE(scene.size(), std::size_t{56});
  QVERIFY(rig.MemoryBecomes(6524, scene));
  auto expected = before;
  std::copy(scene.begin(), scene.end(), expected.begin() + 6524);
  QVERIFY(rig.processor.PlugMemory() == expected);
}

QTEST_MAIN(PlugPagesSimTest)
#include "plug_pages_sim_test.moc"
