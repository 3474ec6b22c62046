// The scene editor page on a recording session: its list edits, what Save
// writes to the plug memory and a test run. Offscreen.
#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QProgressDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include "page_test_support.h"
#include "ui/controls/accessible_controls.h"
#include "ui/controls/x_bmp_slider.h"
#include "ui/plugs/scene_editor_page.h"

using core::plugs::Scene;
using core::plugs::SceneStep;
using ui::CDialogZwaveRemoter;
namespace sid = ui::ids::scene;
using Bytes = std::vector<std::uint8_t>;

namespace {

// A page over three plugs: 2 a switch "Lamp", 3 a dimmer "Light", 4 a
// blaster "TV box" whose key 5 "Power" is learnt.
struct SceneRig : pagetest::PageRig<CDialogZwaveRemoter> {
  // Language defaults to 1, so the notices and value texts are English unless a test passes 0.
  explicit SceneRig(int language = 1) : PageRig(language) {
    auto& store = session.PlugStore();
    for (int n : {2, 3, 4}) store.SetPresent(n, true);
    store.SetRecord(2, core::plugs::PlugRecord::Make(1, u"Lamp"));
    store.SetRecord(3, core::plugs::PlugRecord::Make(2, u"Light"));
    store.SetRecord(4, core::plugs::PlugRecord::Make(3, u"TV box"));
    // Node 4's key file has key 5, renamed "Power", and key 9 marked learnt, so its learnt-only
    // key list holds exactly two entries.
    core::plugs::KeyFiles files(keyDir.path().toStdString());
    files.CreateKeyFile(4);
    files.RenameKey(4, 5, "Power");
    files.SetKeyStatus(4, 5, 1);
    files.SetKeyStatus(4, 9, 1);
  }
  // The page is built only when Open is called, so a test can put scenes into the store first; the
  // page reads them when it is created.
  void Open() {
    page = std::make_unique<CDialogZwaveRemoter>(
        context, core::plugs::KeyFiles(keyDir.path().toStdString()));
    page->show();
  }
  void Click(int id) { QTest::mouseClick(Ctrl<QPushButton>(id), Qt::LeftButton); }
  QTreeWidget* Rows() { return Ctrl<QTreeWidget>(sid::kList); }
  // The fourth entry is the row's UserRole data, which packs a step as value × 256 + node; for
  // example {2, 99} gives 99 × 256 + 2 = 25346. A missing row yields an empty list.
  QStringList Row(int r) {
    QTreeWidgetItem* item = Rows()->topLevelItem(r);
    if (item == nullptr) return {};
    return {item->text(0), item->text(1), item->text(2),
            QString::number(item->data(0, Qt::UserRole).toInt())};
  }
  // Selects the plug by its node data; a node that is not listed gives index -1, which clears the
  // selection.
  void PickPlug(int node) {
    auto* box = Ctrl<QComboBox>(sid::kPlug);
    box->setCurrentIndex(box->findData(node));
  }
  QString LastNotice() const { return notices.isEmpty() ? QString() : notices.back(); }
  QTemporaryDir keyDir;
};

// Fills the first count steps with waits of 1 s, 2 s, and so on (node 240, value i + 1); the
// remaining steps stay zero.
Scene Waits(int count) {
  Scene s{};
  for (int i = 0; i < count; ++i) s[i] = {240, static_cast<std::uint8_t>(i + 1)};
  return s;
}

}  // namespace

class SceneEditorTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { ui::InstallAccessibleControls(); }

  // Of seven stored steps, the 254 step and the step for the absent node 9 are hidden, so five
  // rows remain. Packed values follow value × 256 + node: {3, 50} gives 12803 and the wait {240,
  // 7} gives 2032.
  void loadsOnlyWaitsAndPresentPlugsWithTheirValueTexts() {
    for (int language : {0, 1}) {
      SceneRig rig(language);
      Scene s{};
      s[0] = {2, 99};
      s[1] = {254, 1};  // HDMI: not shown
      s[2] = {3, 50};
      s[3] = {9, 99};  // a removed plug: not shown
      s[4] = {240, 7};
      s[5] = {4, 133};
      s[6] = {2, 0};
      store(rig).SetScene(0, s);
      rig.Open();
      QCOMPARE(rig.Rows()->topLevelItemCount(), 5);
      const bool en = language == 1;
      QCOMPARE(rig.Row(0), (QStringList{"1", "Lamp", en ? "ON" : "开", "25346"}));
      QCOMPARE(rig.Row(1), (QStringList{"2", "Light", "51", "12803"}));
      QCOMPARE(rig.Row(2), (QStringList{"3", en ? "Delay" : "延时", en ? "7s" : "7秒", "2032"}));
      QCOMPARE(rig.Row(3),
               (QStringList{"4", "TV box", en ? "Key:Power" : "遥控键:Power", "34052"}));
      QCOMPARE(rig.Row(4), (QStringList{"5", "Lamp", en ? "OFF" : "关", "2"}));
      QVERIFY(!rig.page->Modified());
      // For the dimmer, ValueText maps 1 to "1", 98 to "99" and 200 to "200", while the row above
      // shows the stored 50 as "51".
      QCOMPARE(rig.page->ValueText(3, 1), QStringLiteral("1"));
      QCOMPARE(rig.page->ValueText(3, 98), QStringLiteral("99"));
      QCOMPARE(rig.page->ValueText(3, 200), QStringLiteral("200"));
    }
  }

  void aFullSceneRefusesAnAdditionButAllowsReplaceMoveAndDelete() {
    SceneRig rig;
    // With 28 waits stored, each add button is refused with a notice and the list stays
    // unmodified.
    store(rig).SetScene(0, Waits(28));
    rig.Open();
    QCOMPARE(rig.Rows()->topLevelItemCount(), 28);
    for (int id : {sid::kAddValue, sid::kAddKey, sid::kAddDelay}) {
      rig.notices.clear();
      rig.Click(id);
      QCOMPARE(rig.LastNotice(), QStringLiteral("command over range 1100"));
      QCOMPARE(rig.Rows()->topLevelItemCount(), 28);
      QVERIFY(!rig.page->Modified());
    }
    // Replace row 4 by switching the lamp on.
    rig.PickPlug(2);
    rig.Ctrl<QCheckBox>(sid::kOn)->setChecked(true);
    // Reset replaces the selected step: row 4, a 4 s wait, becomes the lamp switched on.
    rig.page->SelectRow(3);
    rig.Click(sid::kResetValue);
    QCOMPARE(rig.Row(3), (QStringList{"4", "Lamp", "ON", "25346"}));
    QVERIFY(rig.page->Modified());
    // Up swaps the step with the one above and moves the selection with it, so the 3 s wait (3 ×
    // 256 + 240 = 1008) drops to row 4.
    rig.Click(sid::kUp);
    QCOMPARE(rig.page->SelectedRow(), 2);
    QCOMPARE(rig.Row(2), (QStringList{"3", "Lamp", "ON", "25346"}));
    QCOMPARE(rig.Row(3), (QStringList{"4", "Delay", "3s", "1008"}));
    // Delete removes the selected row, the lamp step at index 2, and the 3 s wait moves up into
    // its place.
    rig.Click(sid::kDelete);
    QCOMPARE(rig.Rows()->topLevelItemCount(), 27);
    QCOMPARE(rig.Row(2), (QStringList{"3", "Delay", "3s", "1008"}));
    // With a free place again the delay is appended at the end; the untouched slider gives 1 s,
    // packed as 256 + 240 = 496.
    rig.Click(sid::kAddDelay);
    QCOMPARE(rig.Rows()->topLevelItemCount(), 28);
    QCOMPARE(rig.Row(27), (QStringList{"28", "Delay", "1s", "496"}));
    // Nothing went to the processor or the store before Save.
    QCOMPARE(rig.usb.Count(), std::size_t{0});
    // Edits stay in the page: no body went over USB and the stored scene is still the 28 waits.
    QVERIFY(store(rig).SceneAt(0) == Waits(28));
  }

  void editsNeedTheirInputsAndSay() {
    struct Case {
      const char* what;
      int button;
      bool select;
      int plug;  // 0: none
      const char* notice;
    };
    // Each case builds a fresh rig with two waits; plug 0 means all plugs are marked absent, so
    // the plug box is empty.
    const Case cases[] = {
        {"delete without a row", sid::kDelete, false, 2, "Please select a item 1100"},
        {"up without a row", sid::kUp, false, 2, "Please select a item 1100"},
        {"down without a row", sid::kDown, false, 2, "Please select a item 1100"},
        {"reset without a row", sid::kResetDelay, false, 2, "Please select a item 1100"},
        {"up on the first", sid::kUp, true, 2, "Already be first 1100"},
        {"add a value without plugs", sid::kAddValue, false, 0, "Please select a plug 1100"},
        {"add a key without plugs", sid::kAddKey, false, 0, "Please select a plug 1100"},
        {"a switch has no learnt keys", sid::kAddKey, false, 2, "Please select a remote key 1100"},
    };
    for (const Case& c : cases) {
      SceneRig rig;
      if (c.plug == 0) {
        for (int n : {2, 3, 4}) store(rig).SetPresent(n, false);
      }
      Scene s{};
      s[0] = {240, 5};
      s[1] = {240, 6};
      store(rig).SetScene(0, s);
      rig.Open();
      if (c.plug != 0) rig.PickPlug(c.plug);
      if (c.select) rig.page->SelectRow(0);
      rig.Click(c.button);
      QVERIFY2(rig.LastNotice() == QString::fromUtf8(c.notice),
               qPrintable(QStringLiteral("%1: %2").arg(c.what, rig.LastNotice())));
      QVERIFY2(!rig.page->Modified(), c.what);
      // A refused edit leaves both steps in the list.
      QCOMPARE(rig.page->List().Count(), 2);
    }
    // Down on the last row.
    SceneRig rig;
    store(rig).SetScene(0, Waits(2));
    rig.Open();
    rig.page->SelectRow(1);
    rig.Click(sid::kDown);
    QCOMPARE(rig.LastNotice(), QStringLiteral("Already be last 1100"));
  }

  void saveWritesTheSceneWithoutHiddenStepsToPlugMemory() {
    SceneRig rig;
    // Besides the lamp step, the 254 step and the step for node 9 are stored; only the lamp step
    // is shown as a row.
    Scene s{};
    s[0] = {2, 99};
    s[1] = {254, 1};
    s[2] = {9, 99};
    store(rig).SetScene(2, s);
    rig.Open();
    rig.page->SelectScene(2);
    QCOMPARE(rig.Rows()->topLevelItemCount(), 1);
    // A key step for key 5 and a wait of 3 s.
    rig.PickPlug(4);
    auto* keys = rig.Ctrl<QComboBox>(sid::kKey);
    QCOMPARE(keys->count(), 2);  // only the learnt keys
    keys->setCurrentIndex(keys->findData(5));
    rig.Click(sid::kAddKey);
    QCOMPARE(rig.Row(1), (QStringList{"2", "TV box", "Key:Power", "34052"}));
    // Dragging the delay slider to 3 makes the next added wait 3 s.
    QVERIFY(rig.Ctrl<ui::CXBmpSlider>(sid::kDelay)->DragTo(3));
    rig.Click(sid::kAddDelay);
    QVERIFY(rig.page->Modified());
    rig.Click(sid::kSave);
    QCOMPARE(rig.LastNotice(), QStringLiteral("Save finished 1100"));
    QVERIFY(!rig.page->Modified());
    // 6524 + 2 x 56 = 6636 = 0x19EC; three steps, then 50 zeros.
    Bytes expected = {0x13, 0x19, 0xEC, 56, 0x02, 0x63, 0x04, 0x85, 0xF0, 0x03};
    expected.resize(4 + 56, 0);
    QCOMPARE(rig.usb.Count(), std::size_t{1});
    QVERIFY(rig.usb.Bodies()[0] == expected);
    // After saving, the store holds the written steps, so the key step is now step 1 of scene 2.
    QVERIFY((store(rig).SceneAt(2)[1] == SceneStep{4, 133}));
  }

  void saveWithoutTheProcessorSavesNothing() {
    SceneRig rig;
    rig.Open();
    rig.Click(sid::kAddDelay);
    // Closing the link state makes Save and Test both refuse; the edit stays unsaved and the store
    // stays empty.
    rig.session.Link().State().open = false;
    rig.Click(sid::kSave);
    QCOMPARE(rig.LastNotice(), QStringLiteral("Please connect device! 1100"));
    QVERIFY(rig.page->Modified());
    QVERIFY(store(rig).SceneAt(0) == Scene{});
    rig.Click(sid::kTest);
    QCOMPARE(rig.LastNotice(), QStringLiteral("Please connect device! 1100"));
    QVERIFY(rig.page->TestProgress() == nullptr);
  }

  void testRunsTheSceneShowsProgressAndCanBeCancelled() {
    SceneRig rig;
    Scene s{};
    s[0] = {2, 99};
    s[1] = {3, 40};
    store(rig).SetScene(1, s);
    rig.Open();
    rig.page->SelectScene(1);
    // An unsaved edit: No leaves everything as it was.
    rig.Click(sid::kAddDelay);
    rig.prompts.yes = false;
    rig.Click(sid::kTest);
    QCOMPARE(rig.prompts.questions.size(), std::size_t{1});
    QCOMPARE(rig.prompts.questions[0].caption, QString());
    QCOMPARE(rig.prompts.questions[0].text,
             QStringLiteral("Scene changed! Are you sure save and load?"));
    // Answering No neither saves nor runs: no progress dialog is shown and nothing goes over USB.
    QVERIFY(rig.page->TestProgress() == nullptr);
    QCOMPARE(rig.usb.Count(), std::size_t{0});
    // Yes saves, then runs; the plugs of the recording session never answer.
    rig.prompts.yes = true;
    QSignalSpy ended(rig.page.get(), &CDialogZwaveRemoter::SceneRunEnded);
    rig.Click(sid::kTest);
    QProgressDialog* progress = rig.page->TestProgress();
    QVERIFY(progress != nullptr);
    QVERIFY(progress->isVisible());
    QCOMPARE(progress->labelText(), QStringLiteral("Loading scene..."));
    // The scene to run is published in the plug store as soon as the run starts.
    QCOMPARE(rig.session.PlugStore().sceneToRun.load(), 1);
    // The saved scene went first, then the first step's set-node-value request.
    QVERIFY(QTest::qWaitFor([&] { return rig.usb.Count() >= 2; }, 3000));
    const Bytes save = rig.usb.Bodies()[0];
    QCOMPARE(int{save[0]}, 0x13);
    // Scene 1 is written at 6524 + 1 × 56.
    QCOMPARE(save[1] * 256 + save[2], 6524 + 56);
    const Bytes request = rig.usb.Bodies()[1];
    QCOMPARE(int{request[0]}, 0x12);
    // In the set-value request the node is byte 6 and the value byte 10, here from the first step
    // {2, 99}.
    QCOMPARE(int{request[6]}, 2);    // node
    QCOMPARE(int{request[10]}, 99);  // value
    // The window stays responsive; Cancel ends the run.
    QTest::qWait(100);
    QVERIFY(rig.page->TestProgress() != nullptr);
    auto* cancel = progress->findChild<QPushButton*>();
    QVERIFY(cancel != nullptr);
    QCOMPARE(cancel->text(), QStringLiteral("Cancel"));
    QTest::mouseClick(cancel, Qt::LeftButton);
    // Cancel closes the progress, emits SceneRunEnded exactly once and leaves no plug run active.
    QVERIFY(QTest::qWaitFor([&] { return rig.page->TestProgress() == nullptr; }, 3000));
    QCOMPARE(ended.count(), 1);
    QVERIFY(!rig.session.PlugRuns().Active());
  }

  void theRunsEndMessageClosesTheProgress() {
    SceneRig rig;
    rig.Open();  // scene 0 is empty: the run ends at once
    rig.Click(sid::kTest);
    QVERIFY(rig.page->TestProgress() != nullptr);
    // A SceneRun event with ended set is what closes the progress dialog, even though no plug
    // answered.
    core::plugs::PlugEvent end;
    end.kind = core::plugs::PlugEvent::Kind::SceneRun;
    end.ended = true;
    rig.page->PlugMessage(end);
    QVERIFY(rig.page->TestProgress() == nullptr);
    QVERIFY(rig.session.PlugRuns().WaitIdle(std::chrono::seconds(2)));
  }

  void switchAndDimmerControlsAndTheKeyFilter() {
    SceneRig rig;
    rig.Open();
    rig.PickPlug(3);
    // A dimmer shows the level slider and hides the On box; a switch shows the reverse.
    QVERIFY(rig.Ctrl<QWidget>(sid::kLevel)->isVisible());
    QVERIFY(!rig.Ctrl<QWidget>(sid::kOn)->isVisible());
    // Dragging the level to 50 shows "51" in the text but stores 50 in the step.
    QVERIFY(rig.Ctrl<ui::CXBmpSlider>(sid::kLevel)->DragTo(50));
    pagetest::Settle();
    QCOMPARE(rig.Ctrl<QLabel>(sid::kLevelText)->text(), QStringLiteral("51"));
    rig.Click(sid::kAddValue);
    QVERIFY((rig.page->List().Steps().back() == SceneStep{3, 50}));
    rig.PickPlug(2);
    QVERIFY(!rig.Ctrl<QWidget>(sid::kLevel)->isVisible());
    QVERIFY(rig.Ctrl<QWidget>(sid::kOn)->isVisible());
    // The On box is unchecked, so the switch step stores 0.
    rig.Click(sid::kAddValue);
    QVERIFY((rig.page->List().Steps().back() == SceneStep{2, 0}));
    // Every key once the filter is off; a missing key file is made.
    QVERIFY(QFile::exists(rig.keyDir.filePath("2.xml")));
    rig.PickPlug(4);
    QCOMPARE(rig.Ctrl<QComboBox>(sid::kKey)->count(), 2);
    rig.Ctrl<QCheckBox>(sid::kLearntOnly)->setChecked(false);
    // Turning off the learnt-only filter lists all 32 keys of node 4.
    QCOMPARE(rig.Ctrl<QComboBox>(sid::kKey)->count(), 32);
  }

  void everyControlIsNamedInTheLanguage() {
    for (int language : {0, 1}) {
      SceneRig rig(language);
      rig.Open();
      // The naming helper must count more than 15 controls.
      QVERIFY(pagetest::CheckEveryControlNamed(rig.page.get()) > 15);
      QAccessibleInterface* scene =
          QAccessible::queryAccessibleInterface(rig.Ctrl<QWidget>(sid::kScene));
      // On Linux a combo box is named by its label through the label relation.
      QStringList labels;
      // The scene combo's label is found through its label relations, and its value is the name of
      // the first scene in the page's language.
      for (const auto& rel : scene->relations(QAccessible::Label)) {
        labels << rel.first->text(QAccessible::Name);
      }
      QVERIFY2(labels.contains(language == 1 ? QStringLiteral("Scene") : QStringLiteral("情景")),
               qPrintable(labels.join(',')));
      QCOMPARE(scene->text(QAccessible::Value),
               language == 1 ? QStringLiteral("TV") : QStringLiteral("电视"));
      QAccessibleInterface* delay =
          QAccessible::queryAccessibleInterface(rig.Ctrl<QWidget>(sid::kDelay));
      QCOMPARE(delay->role(), QAccessible::Slider);
      QVERIFY(delay->valueInterface() != nullptr);
      // Setting the slider through its accessible value interface updates the delay text once
      // events have settled.
      delay->valueInterface()->setCurrentValue(9);
      pagetest::Settle();
      QCOMPARE(rig.Ctrl<QLabel>(sid::kDelayText)->text(), QStringLiteral("9s"));
      QCOMPARE(rig.Ctrl<QPushButton>(sid::kTest)->text(),
               language == 1 ? QStringLiteral("Test") : QStringLiteral("测试当前情景"));
    }
  }

 private:
  // Shorthand for the session's plug store, which the page reads from and Save writes to.
  static core::plugs::PlugStore& store(SceneRig& rig) { return rig.session.PlugStore(); }
};

QTEST_MAIN(SceneEditorTest)
#include "scene_editor_test.moc"
