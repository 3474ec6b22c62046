// The features dialog (515) and the auto-sub dialog (410): the frames each
// gesture sends on a recording USB transport, what reopening and refreshing
// show, undo, the wheel, the names assistive technology hears; and against
// the simulator through the application (the ribbon button, the refresh
// after a synchronisation).
#include "ui/editors/loudness_dlg.h"

#include <QAccessible>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QTest>
#include <QWheelEvent>

#include "app_test_support.h"
#include "core/params/named_params.h"
#include "page_test_support.h"
#include "ui/app/ribbon_bar.h"
#include "ui/controls/accessible_controls.h"
#include "ui/controls/ctrl_id.h"
#include "ui/controls/x_bmp_slider.h"
#include "ui/editors/auto_sub_dlg.h"
#include "ui/shell/command_ids.h"

namespace {

using apptest::AppRig;
using pagetest::Bytes;
using pagetest::Param;
using pagetest::Settle;
namespace ld = ui::ids::loudness;
namespace cp = core::params;

// Page rig for the features dialog. Open replaces any earlier dialog through make_unique, so the
// old one is destroyed first, then shows the new one. It clears the recording transport last, so
// frames sent while building and showing the dialog never reach a test's assertions.
struct Rig : pagetest::PageRig<ui::CloudnessDlg> {
  explicit Rig(int language = 0) : PageRig(language) {}
  ui::CloudnessDlg& Open() {
    page = std::make_unique<ui::CloudnessDlg>(context);
    page->show();
    usb.Clear();
    return *page;
  }
  // Every body sent since the last Clear.
  std::vector<Bytes> Bodies() const { return usb.Bodies(); }
};

// The store write (85) of the music EQ's band 10 record: 0 dB, `hz`, Q
// 0.707, low-pass.
Bytes MusicBassRecord(int hz) {
  // The frequency goes out high byte first, then low byte: 120 gives 0x00, 0x78, and 300 gives
  // 0x01, 0x2C. Every other byte is fixed, so a record built here matches only a write with
  // exactly this frequency.
  return {0x85,
          0x01,
          0xDC,
          7,
          0x00,
          0x96,
          static_cast<std::uint8_t>(hz >> 8),
          static_cast<std::uint8_t>(hz),
          0x02,
          0xC3,
          0x02};
}

// Gives an empty string when the widget has no accessible interface, so a name comparison fails as
// a test failure instead of dereferencing null.
QString Name(QWidget* w) {
  QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
  return a != nullptr ? a->text(QAccessible::Name) : QString();
}

}  // namespace

class LoudnessDlgTest : public QObject {
  Q_OBJECT

 private slots:
  // Runs once before every test, so each later queryAccessibleInterface call finds the installed
  // accessible controls that Name and the value interface checks depend on.
  void initTestCase() { ui::InstallAccessibleControls(); }
  void lpfSendsBandTenAndIsShownOnReopening();
  void micMaxBassTickSendsBothSwitchesInverted();
  void boxesSendTheirSwitches_data();
  void boxesSendTheirSwitches();
  void exciterBelowItsRangeShowsTheStoredValue();
  void micBassLevelSendsTheNegatedLevel();
  void attackReplacesOnlyItsCompressorValue();
  void hiddenControlsFollowTheModel();
  void undoSendsTheEarlierValuesAndRefreshShowsThem();
  void wheelTurnsTheFocusedSlider();
  void keysAndNamesInBothLanguages();
  void autoSubDialogShowsAndSendsNothing();
  void viewOpensAndRefreshesFromTheSimulator();
};

void LoudnessDlgTest::lpfSendsBandTenAndIsShownOnReopening() {
  Rig rig;
  ui::CloudnessDlg& dlg = rig.Open();
  ui::CXBmpSlider* lpf = dlg.Slider(ld::kMusicBassFrequency);
  QVERIFY(lpf != nullptr);
  QCOMPARE(lpf->Minimum(), 20);
  QCOMPARE(lpf->Maximum(), 300);
  // One drag to 120 must give exactly two bodies: the band message first, then the store record.
  // The order is checked by index below.
  QVERIFY(lpf->DragTo(120));
  Settle();
  const auto bodies = rig.Bodies();
  QCOMPARE(bodies.size(), std::size_t{2});
  // The band message of (4, 10) with its five coefficients, then the record.
  QCOMPARE(Bytes(bodies[0].begin(), bodies[0].begin() + 5), (Bytes{0x09, 0x00, 4, 10, 5}));
  // After the five-byte head, the remaining 20 bytes carry the five coefficients, four bytes each.
  QCOMPARE(bodies[0].size(), std::size_t{25});
  QCOMPARE(bodies[1], MusicBassRecord(120));
  QCOMPARE(dlg.ValueLabel(ld::kMusicBassFrequency)->text(), QStringLiteral("120Hz"));
  // The whole drag counts as one undo step, however many positions the slider passed.
  QCOMPARE(rig.session.History().UndoCount(), std::size_t{1});

  // Closed and opened again: 120 from the equaliser store.
  rig.page.reset();
  // The old dialog was destroyed above, so this new one can only get 120 by reading the equaliser
  // store, not from any state left in a widget.
  ui::CloudnessDlg& again = rig.Open();
  QCOMPARE(again.Slider(ld::kMusicBassFrequency)->GetPos(), 120);
  QCOMPARE(again.ValueLabel(ld::kMusicBassFrequency)->text(), QStringLiteral("120Hz"));
  QVERIFY(rig.Bodies().empty());
}

void LoudnessDlgTest::micMaxBassTickSendsBothSwitchesInverted() {
  Rig rig;
  ui::CloudnessDlg& dlg = rig.Open();
  QCheckBox* box = dlg.Check(ld::kMicMaxBass);
  QVERIFY(!box->isChecked());  // (1, 43) is 1 by default: off
  QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
  QVERIFY(box->isChecked());
  // Ticking sends two frames, (1, 43) then (1, 70), both with the inverted word: ticked sends 0.
  // Unticking sends 1 on both.
  QCOMPARE(rig.ParamFrames(), (std::vector<Bytes>{Param(1, 43, 0u), Param(1, 70, 0u)}));
  rig.usb.Clear();
  QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
  QCOMPARE(rig.ParamFrames(), (std::vector<Bytes>{Param(1, 43, 1u), Param(1, 70, 1u)}));
  // Each click is its own undo step, so two clicks give two steps.
  QCOMPARE(rig.session.History().UndoCount(), std::size_t{2});
}

// tickedWord is the word sent when a box becomes ticked. The music level row is inverted and sends
// 0 when ticked, while the other three rows send 1.
void LoudnessDlgTest::boxesSendTheirSwitches_data() {
  QTest::addColumn<int>("id");
  QTest::addColumn<int>("module");
  QTest::addColumn<int>("param");
  QTest::addColumn<int>("tickedWord");
  QTest::newRow("Exciter ON") << ld::kExciterOn << 14 << 11 << 1;
  QTest::newRow("EQ ON") << ld::kExciterEqOn << 14 << 10 << 1;
  QTest::newRow("Auto SUB ON") << ld::kAutoSubOn << 1 << 12 << 1;
  QTest::newRow("Auto music level ON") << ld::kMusicLevelOn << 4 << 15 << 0;
}

void LoudnessDlgTest::boxesSendTheirSwitches() {
  QFETCH(int, id);
  QFETCH(int, module);
  QFETCH(int, param);
  QFETCH(int, tickedWord);
  Rig rig;
  ui::CloudnessDlg& dlg = rig.Open();
  QCheckBox* box = dlg.Check(id);
  const bool was = box->isChecked();
  box->click();
  // Worked case: a box that was ticked with tickedWord 1 becomes unticked and must send 1 − 1 = 0.
  // A box that was unticked sends tickedWord itself.
  const auto word = static_cast<std::uint32_t>(was ? 1 - tickedWord : tickedWord);
  QCOMPARE(rig.ParamFrames(), (std::vector<Bytes>{Param(module, param, word)}));
  // The model agrees: a refresh keeps the box as clicked.
  dlg.Refresh();
  QCOMPARE(box->isChecked(), !was);
}

void LoudnessDlgTest::exciterBelowItsRangeShowsTheStoredValue() {
  Rig rig;
  // Both values are stored before the dialog opens, so the dialog's first read is what is under
  // test.
  rig.session.Params().SetParam(cp::kExciterLowFrequency, 60.0f);
  rig.session.Params().SetParam(cp::kExciterHighGain, 20.0f);
  ui::CloudnessDlg& dlg = rig.Open();
  // The stored 60 puts the slider at 70, while the label keeps the stored 60. In the same way the
  // stored gain of 20 puts its slider at 12 while the label shows 20dB.
  QCOMPARE(dlg.Slider(ld::kLowFrequency)->GetPos(), 70);
  QCOMPARE(dlg.ValueLabel(ld::kLowFrequency)->text(), QStringLiteral("60Hz"));
  QCOMPARE(dlg.Slider(ld::kHighGain)->GetPos(), 12);
  QCOMPARE(dlg.ValueLabel(ld::kHighGain)->text(), QStringLiteral("20dB"));
  // One key to the right: the move format of the position, the float sent.
  dlg.Slider(ld::kLowFrequency)->setFocus();
  // From 70, one key step reaches 71. The label and the sent float now follow the slider position,
  // not the old stored 60.
  QTest::keyClick(dlg.Slider(ld::kLowFrequency), Qt::Key_Right);
  Settle();
  QCOMPARE(dlg.ValueLabel(ld::kLowFrequency)->text(), QStringLiteral("71Hz"));
  QCOMPARE(rig.ParamFrames(), (std::vector<Bytes>{Param(14, 0, 0x428E0000u)}));  // 71.0
}

void LoudnessDlgTest::micBassLevelSendsTheNegatedLevel() {
  Rig rig;
  ui::CloudnessDlg& dlg = rig.Open();
  QVERIFY(dlg.Slider(ld::kMicBassLevel)->DragTo(12));
  Settle();
  QCOMPARE(dlg.ValueLabel(ld::kMicBassLevel)->text(), QStringLiteral("12dB"));
  const auto bodies = rig.Bodies();
  // A single drag to 12 produces seven bodies. Only the first and the third are checked here.
  QCOMPARE(bodies.size(), std::size_t{7});
  QCOMPARE(bodies[0], (Bytes{0x85, 0x05, 0x82, 4, 0xC1, 0x40, 0x00, 0x00}));  // -12.0 at 1410
  QCOMPARE(bodies[2], Param(1, 69, 0x3E809BCCu));                             // 10^(-12/20)
  // The model keeps the negated slider value: position 12 is stored as −12. Reopening turns it
  // back into 12.
  QCOMPARE(rig.session.Params().Display().loudnessLevel, -12);
  rig.page.reset();
  QCOMPARE(rig.Open().Slider(ld::kMicBassLevel)->GetPos(), 12);
}

void LoudnessDlgTest::attackReplacesOnlyItsCompressorValue() {
  Rig rig;
  // Threshold −20, ratio 4, attack 60 and release 600 are set before opening, so the dialog starts
  // from known compressor values.
  rig.session.Eq().SetMusicCompressor(-20.0f, 4.0f, 60.0f, 600.0f);
  ui::CloudnessDlg& dlg = rig.Open();
  QCOMPARE(dlg.Slider(ld::kAttack)->GetPos(), 60);
  QCOMPARE(dlg.ValueLabel(ld::kThreshold)->text(), QStringLiteral("-20dB"));
  QVERIFY(dlg.Slider(ld::kAttack)->DragTo(50));
  Settle();
  QCOMPARE(dlg.ValueLabel(ld::kAttack)->text(), QStringLiteral("50ms"));
  // The attack drag sends one (4, 14) frame carrying seven words. The other compressor values
  // travel in the same frame, and only the attack value differs from before.
  QCOMPARE(rig.ParamFrames(), (std::vector<Bytes>{Param(4, 14,
                                                        {0xC1A00000u, 0u, 0x3F400000u, 0x41A00000u,
                                                         0x3D4CCCCDu, 0x39DA6867u, 0x3811A20Eu})}));
}

void LoudnessDlgTest::hiddenControlsFollowTheModel() {
  Rig rig;
  ui::CloudnessDlg& dlg = rig.Open();
  for (int id : {ld::kRatio, ld::kHarmonicLevel}) {
    // Ratio and harmonic level are hidden, yet Refresh still updates them from the model below.
    QVERIFY(dlg.Slider(id)->isHidden());
    QVERIFY(dlg.ValueLabel(id)->isHidden());
  }
  rig.session.Eq().SetMusicCompressor(-10.0f, 2.5f, 5.0f, 50.0f);
  rig.session.Params().SetParam(cp::kHarmonicLevel, 64);
  dlg.Refresh();
  // A ratio of 2.5 sits at position 25, ten positions per unit, and its label shows "2.5:1". The
  // harmonic level of 64 shows unchanged as 64 and "64%".
  QCOMPARE(dlg.Slider(ld::kRatio)->GetPos(), 25);
  QCOMPARE(dlg.ValueLabel(ld::kRatio)->text(), QStringLiteral("2.5:1"));
  QCOMPARE(dlg.Slider(ld::kHarmonicLevel)->GetPos(), 64);
  QCOMPARE(dlg.ValueLabel(ld::kHarmonicLevel)->text(), QStringLiteral("64%"));
}

void LoudnessDlgTest::undoSendsTheEarlierValuesAndRefreshShowsThem() {
  Rig rig;
  ui::CloudnessDlg& dlg = rig.Open();
  ui::CXBmpSlider* gain = dlg.Slider(ld::kMusicBassGain);
  const int before = gain->GetPos();
  // A drag over several positions is one step.
  QTest::mousePress(gain, Qt::LeftButton, {}, gain->ThumbRect().center());
  for (int x : {20, 40, 60, 80}) QTest::mouseMove(gain, QPoint(x, gain->height() / 2));
  QTest::mouseRelease(gain, Qt::LeftButton, {}, QPoint(80, gain->height() / 2));
  Settle();
  QVERIFY(gain->GetPos() != before);
  QVERIFY(rig.ParamFrames().size() >= 2);
  QCOMPARE(rig.session.History().UndoCount(), std::size_t{1});
  rig.usb.Clear();
  // Undo reports which dialog and control the step came from, and sends the earlier value: (4, 40)
  // with word 0. The test calls Refresh before checking that the slider is back at its old
  // position.
  const auto origin = rig.session.History().Undo();
  QVERIFY(origin.has_value());
  QCOMPARE(origin->dialog, ui::ids::kLoudnessDialog);
  QCOMPARE(origin->control, ld::kMusicBassGain);
  QCOMPARE(rig.ParamFrames(), (std::vector<Bytes>{Param(4, 40, 0u)}));  // 0 % by default
  dlg.Refresh();
  QCOMPARE(gain->GetPos(), before);
  QCOMPARE(dlg.ValueLabel(ld::kMusicBassGain)->text(), QStringLiteral("0%"));
}

void LoudnessDlgTest::wheelTurnsTheFocusedSlider() {
  Rig rig;
  ui::CloudnessDlg& dlg = rig.Open();
  ui::CXBmpSlider* delay = dlg.Slider(ld::kMusicBassDelay);
  delay->setFocus();
  // Waiting for focus is needed because the wheel check below depends on the delay slider holding
  // focus when the event arrives.
  QVERIFY(QTest::qWaitFor([&] { return QApplication::focusWidget() == delay; }, 1000));
  const int before = delay->GetPos();
  // Over the exciter's group, far from the delay slider.
  QWidget* over = dlg.Slider(ld::kHighFrequency);
  const QPoint local(5, 5);
  // An angle delta of 120 is one notch. The event goes to the high frequency slider, not to the
  // focused one.
  QWheelEvent wheel(local, over->mapToGlobal(local), QPoint(), QPoint(0, 120), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(over, &wheel);
  Settle();
  QVERIFY(delay->GetPos() != before);
  // The slider under the pointer stays at 3200, and the only target sent is (4, 39). That target
  // is the delay's parameter, so the wheel turned the focused slider.
  QCOMPARE(dlg.Slider(ld::kHighFrequency)->GetPos(), 3200);
  QCOMPARE(rig.Targets(), (std::vector<std::pair<int, int>>{{4, 39}}));
}

void LoudnessDlgTest::keysAndNamesInBothLanguages() {
  // Language 0 shows the Chinese texts and language 1 the English ones, as the title and name
  // checks show.
  for (int language : {0, 1}) {
    Rig rig(language);
    ui::CloudnessDlg& dlg = rig.Open();
    QCOMPARE(dlg.windowTitle(),
             language == 0 ? QStringLiteral("特色功能") : QStringLiteral("Features"));
    // Every caption, box and group has its text from the language file.
    for (int id : {1237, 1132, 1138, 1139, 1140, 1141, 1142, 1144, 1143, 1002, 1003, 1131, 1133,
                   1134, 1136, 1137, 1021}) {
      auto* label = qobject_cast<QLabel*>(ui::FindCtrl(&dlg, id));
      QVERIFY2(label != nullptr && !label->text().isEmpty(), qPrintable(QString::number(id)));
    }
    for (int id :
         {ld::kExciterOn, ld::kExciterEqOn, ld::kMicMaxBass, ld::kAutoSubOn, ld::kMusicLevelOn})
      QVERIFY(!dlg.Check(id)->text().isEmpty());
    for (int id : {ld::kExciterGroup, ld::kMusicBassGroup, ld::kAutoSubGroup, ld::kMusicLevelGroup})
      QVERIFY(!qobject_cast<QGroupBox*>(ui::FindCtrl(&dlg, id))->title().isEmpty());
    // 17 sliders in sight, 5 boxes, 4 groups.
    QCOMPARE(pagetest::CheckEveryControlNamed(&dlg), 26);
    const bool en = language == 1;
    QCOMPARE(Name(dlg.Slider(ld::kLowGain)),
             en ? QStringLiteral("LowF Gain") : QStringLiteral("低频 增益"));
    QCOMPARE(Name(dlg.Check(ld::kMusicLevelOn)), en ? QStringLiteral("Auto Music Input Level ON")
                                                    : QStringLiteral("音乐输入电平自动控制 启用"));
    QCOMPARE(Name(dlg.Slider(ld::kMicBassLevel)),
             en ? QStringLiteral("Mic Max Bass boost") : QStringLiteral("话筒低频增强 增益"));
    // The value is read and set through the accessible value interface, as
    // a drag would.
    QAccessibleInterface* a =
        QAccessible::queryAccessibleInterface(dlg.Slider(ld::kMusicBassDelay));
    QVERIFY(a != nullptr && a->valueInterface() != nullptr);
    QCOMPARE(a->role(), QAccessible::Slider);
    // Setting 5 through the value interface sends 240, which is 48 samples per millisecond. Like a
    // drag, it makes exactly one undo step.
    a->valueInterface()->setCurrentValue(5);
    Settle();
    QCOMPARE(rig.ParamFrames(), (std::vector<Bytes>{Param(4, 39, 240u)}));  // 5 ms in samples
    QCOMPARE(dlg.ValueLabel(ld::kMusicBassDelay)->text(), QStringLiteral("5ms"));
    QCOMPARE(rig.session.History().UndoCount(), std::size_t{1});

    // Built on the same context, so the auto-sub dialog takes its texts from the language the rig
    // was opened with.
    ui::CAutoSubDlg sub(rig.context);
    QCOMPARE(sub.windowTitle(),
             en ? QStringLiteral("Auto SUB vol decay") : QStringLiteral("自动超低音量衰减"));
    sub.show();
    QVERIFY(!qobject_cast<QLabel*>(ui::FindCtrl(&sub, ui::ids::autosub::kText))->text().isEmpty());
    QCOMPARE(pagetest::CheckEveryControlNamed(&sub), 2);  // the box and the slider
    QCOMPARE(Name(sub.Slider()), en ? QStringLiteral("SUB Vol") : QStringLiteral("超低比例"));
  }
}

void LoudnessDlgTest::autoSubDialogShowsAndSendsNothing() {
  Rig rig;
  ui::CAutoSubDlg sub(rig.context);
  sub.show();
  // Clearing after show means every check below counts only frames sent by the clicks and drags.
  rig.usb.Clear();
  QCOMPARE(sub.Value()->text(), QStringLiteral("0%"));
  QVERIFY(!sub.Switch()->isChecked());
  // With the switch off, the value label is disabled and DragTo returns false, so the slider
  // refuses input.
  QVERIFY(!sub.Value()->isEnabled());
  // Disabled: a drag does nothing.
  QVERIFY(!sub.Slider()->DragTo(35));
  sub.Switch()->click();
  QVERIFY(sub.Value()->isEnabled());
  QVERIFY(sub.Slider()->DragTo(35));
  Settle();
  QCOMPARE(sub.Value()->text(), QStringLiteral("35%"));
  // Ticking the switch and dragging to 35 changed the display, but no body reached the transport
  // and no undo step was recorded.
  QVERIFY(rig.usb.Bodies().empty());
  QCOMPARE(rig.session.History().UndoCount(), std::size_t{0});
  // A synchronisation's refresh: the display as it opened, label and
  // slider agreeing.
  sub.Refresh();
  QCOMPARE(sub.Value()->text(), QStringLiteral("0%"));
  QCOMPARE(sub.Slider()->GetPos(), 0);
  QVERIFY(!sub.Switch()->isChecked());
  QVERIFY(!sub.Value()->isEnabled());
  QVERIFY(!sub.Slider()->DragTo(10));
}

void LoudnessDlgTest::viewOpensAndRefreshesFromTheSimulator() {
  AppRig rig;
  QVERIFY(rig.started);
  {
    // The processor's values for the dialog.
    core::Session scratch;
    scratch.Params().SetParam(cp::kExciterLowFrequency, 60.0f);
    scratch.Params().SetParam(cp::kMicAMaxBassOff, 0);
    scratch.Params().SetParam(cp::kAutoSubLevel, 35);
    scratch.Eq().SendEqBand(6, 10, 2, 150, 0.0f, 0.707f);
    scratch.Eq().SetLoudnessLevel(-9.0f);
    scratch.Eq().SetMusicCompressor(-24.0f, 3.0f, 30.0f, 400.0f);
    scratch.Params().CopyStoreToImage();
    rig.processor.SetImage(scratch.Params().Image());
  }
  rig.Start(1);
  QWidget* button = rig.Frame().Ribbon().Element(ui::ids::kFeatures);
  QVERIFY(button != nullptr);
  // The status is updated before the enabled check, so the check sees the current command state.
  rig.View().UpdateStatus();
  QVERIFY(button->isEnabled());
  // Opened before any processor answered: the built-in values.
  rig.View().OnCommand(ui::ids::kFeatures);
  auto* dlg = qobject_cast<ui::CloudnessDlg*>(rig.app->Dialog(ui::ModelessDialog::Loudness));
  QVERIFY(dlg != nullptr);
  QVERIFY(dlg->isVisible());
  QCOMPARE(dlg->windowTitle(), QStringLiteral("Features"));
  // Before synchronising, the dialog shows its built-in values, so the box is unticked.
  QVERIFY(!dlg->Check(ld::kMicMaxBass)->isChecked());
  // The view refreshes it after the synchronisation.
  QVERIFY(rig.ConnectAndSync());
  // After synchronising, the view refreshes the open dialog. The box is inverted, so the 0 stored
  // in the scratch session shows as ticked. The level of −9 shows at 9, and a ratio of 3 shows at
  // 30.
  QVERIFY(dlg->Check(ld::kMicMaxBass)->isChecked());
  QCOMPARE(dlg->Slider(ld::kLowFrequency)->GetPos(), 70);
  QCOMPARE(dlg->ValueLabel(ld::kLowFrequency)->text(), QStringLiteral("60Hz"));
  QCOMPARE(dlg->Slider(ld::kMusicBassFrequency)->GetPos(), 150);
  QCOMPARE(dlg->Slider(ld::kMicBassLevel)->GetPos(), 9);
  QCOMPARE(dlg->Slider(ld::kAutoSubLevel)->GetPos(), 35);
  QCOMPARE(dlg->ValueLabel(ld::kThreshold)->text(), QStringLiteral("-24dB"));
  QCOMPARE(dlg->Slider(ld::kRatio)->GetPos(), 30);
  // A change reaches the processor; undone from the main window.
  QVERIFY(dlg->Slider(ld::kAutoSubLevel)->DragTo(60));
  // The simulator answers asynchronously, so the test polls the last word it got for (1, 13)
  // instead of reading it straight away.
  QVERIFY(QTest::qWaitFor([&] { return rig.LastParamWord(1, 13) == 0x3F19999Cu; }, 3000));  // 0.6
  // Undo from the main window's command sends the earlier 0.35 and moves the dialog's slider back
  // to 35.
  rig.View().OnCommand(ui::ids::kEditUndo);
  QVERIFY(QTest::qWaitFor([&] { return rig.LastParamWord(1, 13) == 0x3EB33336u; }, 3000));  // 0.35
  QCOMPARE(dlg->Slider(ld::kAutoSubLevel)->GetPos(), 35);
  // The keys work in the dialog's own window as in the main window.
  dlg->activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(dlg));
  // In the dialog's own window, Ctrl+Shift+Z redoes back to 0.6 and Ctrl+Z undoes again, the same
  // as in the main window.
  QTest::keyClick(dlg, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  QVERIFY(QTest::qWaitFor([&] { return rig.LastParamWord(1, 13) == 0x3F19999Cu; }, 3000));
  QCOMPARE(dlg->Slider(ld::kAutoSubLevel)->GetPos(), 60);
  QTest::keyClick(dlg, Qt::Key_Z, Qt::ControlModifier);
  QVERIFY(QTest::qWaitFor([&] { return rig.LastParamWord(1, 13) == 0x3EB33336u; }, 3000));
  QCOMPARE(dlg->Slider(ld::kAutoSubLevel)->GetPos(), 35);
  // Opening again raises the same window.
  rig.View().OnCommand(ui::ids::kFeatures);
  // A second Features command returns the same dialog pointer instead of creating a new one.
  QCOMPARE(rig.app->Dialog(ui::ModelessDialog::Loudness), dlg);

  // Command 32883: the auto-sub dialog; Esc closes it.
  rig.View().OnCommand(ui::ids::kAutoSub);
  auto* sub = qobject_cast<ui::CAutoSubDlg*>(rig.app->Dialog(ui::ModelessDialog::AutoSub));
  QVERIFY(sub != nullptr);
  QCOMPARE(sub->windowTitle(), QStringLiteral("Auto SUB vol decay"));
  // The QPointer becomes null once Escape has destroyed the dialog. After that, the application no
  // longer reports an auto-sub dialog.
  QPointer<QWidget> gone(sub);
  QTest::keyClick(sub, Qt::Key_Escape);
  QVERIFY(QTest::qWaitFor([&] { return gone.isNull(); }, 2000));
  QVERIFY(rig.app->Dialog(ui::ModelessDialog::AutoSub) == nullptr);
  // Enter leaves the features dialog open.
  QTest::keyClick(dlg, Qt::Key_Return);
  // Return does not close the features dialog; it stays visible.
  QVERIFY(dlg->isVisible());
}

QTEST_MAIN(LoudnessDlgTest)
#include "loudness_dlg_test.moc"
