// The ribbon's master controls and texts, against the in-process simulator. Offscreen.
#include <QSignalSpy>
#include <QTabBar>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>

#include "app_test_support.h"
#include "ui/app/master_controls.h"
#include "ui/app/ribbon_bar.h"
#include "ui/app/ribbon_category.h"
#include "ui/app/ribbon_panel.h"
#include "ui/app/ribbon_step_slider.h"
#include "ui/app/status_pane.h"

using namespace apptest;

// Each test builds its own AppRig, so the simulator, session and window start fresh. Most tests
// connect and synchronise first, so that a slider change has a live link to send its parameter
// word over.
class AppMasterControlsTest : public QObject {
  Q_OBJECT
 private slots:
  void sliderMovesBothCopiesAndSends_data();
  void sliderMovesBothCopiesAndSends();
  void micVolumeClampedToMaximum();
  void muteBoxesToggle();
  void pitchWords_data();
  void pitchWords();
  void noiseGateLabelInEnglish();
  void trackClickStepsByOne();
  void wheelOverPanelMovesBothCopies();
  void languageSwitchRetextsRibbon();
  void decodedExtremesShowClamped();
};

// Each row names a master control, which copy the drag starts from, the value, the label both
// copies must then show, the module and parameter the value lands in, and the word the processor
// must finally receive. The labels keep each control's own padding: the effect label shows 5 as "
// 5", while the mic label shows 80 after one space.
void AppMasterControlsTest::sliderMovesBothCopiesAndSends_data() {
  QTest::addColumn<int>("master");
  QTest::addColumn<bool>("fromOutput");
  QTest::addColumn<int>("value");
  QTest::addColumn<QString>("label");
  QTest::addColumn<int>("module");
  QTest::addColumn<int>("param");
  QTest::addColumn<std::uint32_t>("word");
  QTest::newRow("mic from output")
      << int(ui::kMic) << true << 80 << QString::fromUtf8("话筒音量: 80") << 1 << 14
      << PercentWord(80);
  QTest::newRow("effect from input")
      << int(ui::kEffect) << false << 5 << QString::fromUtf8("效果总音量:  5") << 1 << 16
      << PercentWord(5);
  QTest::newRow("reverb from output")
      << int(ui::kReverb) << true << 33 << QString::fromUtf8("混响音量:   33") << 3 << 24
      << PercentWord(33);
  QTest::newRow("echo from input")
      << int(ui::kEcho) << false << 99 << QString::fromUtf8("回声音量: 99") << 2 << 28
      << PercentWord(99);
  QTest::newRow("music from output")
      << int(ui::kMusic) << true << 50 << QString::fromUtf8("音乐音量: 50") << 4 << 12
      << PercentWord(50);
  // The noise gate is the one row whose expected word comes from GateWord rather than PercentWord.
  QTest::newRow("noise gate from input")
      << int(ui::kNoiseGate) << false << 100 << QString::fromUtf8("音乐噪声门:100") << 4 << 22
      << GateWord(100);
}

void AppMasterControlsTest::sliderMovesBothCopiesAndSends() {
  QFETCH(int, master);
  QFETCH(bool, fromOutput);
  QFETCH(int, value);
  QFETCH(QString, label);
  QFETCH(int, module);
  QFETCH(int, param);
  QFETCH(std::uint32_t, word);
  AppRig rig;
  rig.Start();
  QVERIFY(rig.ConnectAndSync());
  // kMasterControls is indexed by the same enum the rows store as int, and for one control it
  // holds both slider ids and both label ids.
  const ui::MasterControl& c = ui::kMasterControls[static_cast<std::size_t>(master)];
  // The moved slider's category (0 input, 1 output) is made active first, so the change starts
  // from the copy that is shown.
  rig.Frame().Ribbon().SetActiveCategory(fromOutput ? 1 : 0);
  auto* moved = Slider(rig, fromOutput ? c.sliderOut : c.sliderIn);
  auto* other = Slider(rig, fromOutput ? c.sliderIn : c.sliderOut);
  // One setValue on the moved copy must, by the time it returns, move the other copy, rewrite both
  // labels and update the parameter mirror.
  moved->setValue(value);  // as a drag does
  QCOMPARE(other->Pos(), value);
  QCOMPARE(LabelText(rig, c.labelIn), label);
  QCOMPARE(LabelText(rig, c.labelOut), label);
  QCOMPARE(rig.session.Params().Mirror(module, param).AsInt(), value);
  // The word reaches the simulator through the link after the slider call has returned, so it is
  // polled for up to three seconds instead of being compared at once.
  QVERIFY(QTest::qWaitFor([&] { return rig.LastParamWord(module, param) == word; }, 3000));
}

void AppMasterControlsTest::micVolumeClampedToMaximum() {
  AppRig rig;
  rig.Start();
  QVERIFY(rig.ConnectAndSync());
  // Here the device setting at index 5 acts as the mic's upper limit. With it lowered to 60, a
  // move to 75 is cut to 60 on both copies, raises the notice and sends the word for 60.
  auto settings = rig.session.Records().DeviceSettings();
  settings[5] = 60;
  rig.session.Records().SetDeviceSettings(settings);
  Slider(rig, 32829)->setValue(75);
  QCOMPARE(Slider(rig, 32829)->Pos(), 60);
  QCOMPARE(Slider(rig, 32858)->Pos(), 60);
  QCOMPARE(NoticeText(rig), QString::fromUtf8("不能超过最大话筒音量!"));
  QVERIFY(QTest::qWaitFor([&] { return rig.LastParamWord(1, 14) == PercentWord(60); }, 3000));
}

void AppMasterControlsTest::muteBoxesToggle() {
  AppRig rig;
  rig.Start();
  QVERIFY(rig.ConnectAndSync());
  QVERIFY(!Box(rig, 32847)->isChecked());
  // Muting writes 0 into module 1 parameter 15 and checks both mute boxes. Clicking the other copy
  // later unmutes, restores 100 and unchecks the first box.
  Box(rig, 32847)->click();
  QCOMPARE(rig.session.Params().Mirror(1, 15).AsInt(), 0);
  QVERIFY(Box(rig, 32847)->isChecked());
  QVERIFY(Box(rig, 32859)->isChecked());
  QVERIFY(QTest::qWaitFor([&] { return rig.LastParamWord(1, 15) == PercentWord(0); }, 3000));
  // Moving the muted mic says so; the effect says nothing.
  Slider(rig, 32829)->setValue(10);
  QCOMPARE(NoticeText(rig), QString::fromUtf8("当前是静音状态"));
  // The notice is closed and the event loop runs briefly, so that the null check after moving the
  // effect slider sees only what that move raised.
  rig.app->Notice()->close();
  QTest::qWait(10);
  Slider(rig, 32830)->setValue(10);
  QVERIFY(rig.app->Notice() == nullptr);
  Box(rig, 32859)->click();
  QCOMPARE(rig.session.Params().Mirror(1, 15).AsInt(), 100);
  QVERIFY(!Box(rig, 32847)->isChecked());
  QVERIFY(QTest::qWaitFor([&] { return rig.LastParamWord(1, 15) == PercentWord(100); }, 3000));
}

// The word is the pitch shifted by five: -5 gives 0, +1 gives 6 and +5 gives 10.
void AppMasterControlsTest::pitchWords_data() {
  QTest::addColumn<int>("pitch");
  QTest::addColumn<std::uint32_t>("word");
  QTest::addColumn<QString>("caption");
  QTest::newRow("-5") << -5 << std::uint32_t{0} << QString::fromUtf8("音乐变调:-5");
  QTest::newRow("+5") << 5 << std::uint32_t{10} << QString::fromUtf8("音乐变调:+5");
  QTest::newRow("+1") << 1 << std::uint32_t{6} << QString::fromUtf8("音乐变调:+1");
}

void AppMasterControlsTest::pitchWords() {
  QFETCH(int, pitch);
  QFETCH(std::uint32_t, word);
  QFETCH(QString, caption);
  AppRig rig;
  rig.Start();
  QVERIFY(rig.ConnectAndSync());
  // Moving the input pitch slider must update its output copy, the display pitch and the input
  // category's pitch caption, and it starts the pitch poll.
  Slider(rig, 32841)->setValue(pitch);
  QCOMPARE(Slider(rig, 32880)->Pos(), pitch);
  QCOMPARE(rig.session.Params().Display().musicPitch, pitch);
  QCOMPARE(rig.Frame().Ribbon().Category(0)->Panel(ui::kPitchPanel)->Name(), caption);
  QVERIFY(rig.View().Masters().PitchPollActive());
  QVERIFY(QTest::qWaitFor([&] { return rig.LastParamWord(4, 21) == word; }, 3000));
}

void AppMasterControlsTest::noiseGateLabelInEnglish() {
  AppRig rig;
  // Start(1) brings the window up in English with no connection; relabelling both copies needs no
  // link. The 7 is right-aligned in the label's value field.
  rig.Start(1);
  Slider(rig, 32846)->setValue(7);
  QCOMPARE(LabelText(rig, 32842), QStringLiteral("Noisegate:      7"));
  QCOMPARE(LabelText(rig, 32878), QStringLiteral("Noisegate:      7"));
}

void AppMasterControlsTest::trackClickStepsByOne() {
  AppRig rig;
  rig.Start();
  rig.Frame().resize(1200, 760);
  rig.Frame().show();
  auto* s = Slider(rig, 32829);
  // The spy is attached after SetPos, so it counts only the command raised by the click.
  s->SetPos(20);
  QSignalSpy commands(s, &ui::CMFCRibbonStepSlider::Command);
  // A click three pixels from the track's right end steps by one, from 20 to 21 with one command,
  // rather than jumping to the click point. A click near the left end steps back to 20, and the
  // second copy follows.
  QTest::mouseClick(s, Qt::LeftButton, {}, QPoint(s->width() - 3, s->height() / 2));
  QCOMPARE(s->Pos(), 21);
  QCOMPARE(commands.count(), 1);
  QTest::mouseClick(s, Qt::LeftButton, {}, QPoint(2, s->height() / 2));
  QCOMPARE(s->Pos(), 20);
  QCOMPARE(Slider(rig, 32858)->Pos(), 20);
}

void AppMasterControlsTest::wheelOverPanelMovesBothCopies() {
  AppRig rig;
  rig.Start();
  rig.Frame().show();
  rig.Frame().Ribbon().SetActiveCategory(1);
  // Both copies start at 30, so a single wheel notch (a vertical delta of 120) over panel 2 of the
  // output category must show as 31 on both copies and in module 3 parameter 24.
  Slider(rig, 32919)->SetPos(30);
  Slider(rig, 32918)->SetPos(30);
  ui::RibbonPanel* panel = rig.Frame().Ribbon().Category(1)->Panel(2);
  QWheelEvent wheel(QPointF(5, 5), panel->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, 120),
                    Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(panel, &wheel);
  QCOMPARE(Slider(rig, 32919)->Pos(), 31);
  QCOMPARE(Slider(rig, 32918)->Pos(), 31);
  QCOMPARE(rig.session.Params().Mirror(3, 24).AsInt(), 31);
  // Over the tabs the wheel does not switch categories.
  auto* tabs = rig.Frame().Ribbon().findChild<QTabBar*>();
  QWheelEvent tabWheel(QPointF(5, 5), tabs->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, 120),
                       Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(tabs, &tabWheel);
  QCOMPARE(rig.Frame().Ribbon().ActiveCategory(), 1);
}

void AppMasterControlsTest::languageSwitchRetextsRibbon() {
  AppRig rig;
  rig.Start();
  ui::RibbonBar& ribbon = rig.Frame().Ribbon();
  QCOMPARE(ribbon.CategoryName(0), QString::fromUtf8("输入控制"));
  QCOMPARE(ribbon.Category(0)->Panel(0)->Name(), QString::fromUtf8("话筒音量"));
  // Command 32805 switches the language. Here it goes to English (Language() 1), and the second
  // call further down switches back to Chinese. Labels print the mirror value right-aligned in
  // three places, hence arg(value, 3).
  rig.View().OnCommand(32805);
  QCOMPARE(rig.settings->Language(), 1);
  QCOMPARE(ribbon.CategoryName(0), QStringLiteral("Input"));
  QCOMPARE(ribbon.CategoryName(1), QStringLiteral("Output"));
  const QStringList en = {"Mic  Vol",  "Effect Vol",    "Reverb Vol", "Echo Vol",
                          "Music Vol", "Music Pitch+0", "Load",       "Save"};
  for (int p = 0; p < en.size(); ++p) {
    QCOMPARE(ribbon.Category(0)->Panel(p)->Name(), en[p]);
    QCOMPARE(ribbon.Category(1)->Panel(p)->Name(), en[p]);
  }
  QCOMPARE(Box(rig, 32847)->text(), QStringLiteral("Mute"));
  QCOMPARE(LabelText(rig, 32832),
           QStringLiteral("Mic    Vol: %1").arg(rig.session.Params().Mirror(1, 14).AsInt(), 3));
  QCOMPARE(qobject_cast<QToolButton*>(ribbon.Element(32938))->text(), QStringLiteral("Connect IP"));
  rig.View().UpdateStatus();
  QCOMPARE(rig.Frame().ConnectionPane().text(), QStringLiteral("Disconnected"));
  QCOMPARE(rig.Frame().BypassBox().text(), QStringLiteral("Bypass"));
  rig.View().OnCommand(32805);
  QCOMPARE(ribbon.CategoryName(0), QString::fromUtf8("输入控制"));
  QCOMPARE(ribbon.CategoryName(1), QString::fromUtf8("输出调节"));
  QCOMPARE(ribbon.Category(1)->Panel(1)->Name(), QString::fromUtf8("效果总音量"));
  QCOMPARE(ribbon.Category(1)->Panel(5)->Name(), QString::fromUtf8("音乐变调+0"));
  QCOMPARE(LabelText(rig, 32920),
           QString::fromUtf8("混响音量:%1").arg(rig.session.Params().Mirror(3, 24).AsInt(), 3));
}

// Values the processor holds beyond every slider show as the slider's end,
// in the labels, the sliders and the pitch caption: never as -2147483648.
void AppMasterControlsTest::decodedExtremesShowClamped() {
  AppRig rig;
  // Builds the default image and overwrites four values at fixed offsets. The synchronisation then
  // decodes them as the processor's own settings.
  core::params::DeviceImage image{};
  core::params::BuildDefaultImage(image);
  core::params::StoreBe32(image.data() + 1495, 0xCF000000);  // mic: -2147483648 x 100 %
  core::params::StoreBe32(image.data() + 1934, 0x4F000000);  // music: 2147483648 x 100 %
  core::params::StoreBe32(image.data() + 2007, 0xFF800000);  // noise gate: -infinity
  image[2003] = 250;                                         // pitch +245
  rig.processor.SetImage(image);
  rig.Start();
  QVERIFY(rig.ConnectAndSync());
  // The mirror keeps the decoded extreme unchanged; only the display clamps it, to 0 for the mic
  // and the noise gate, 99 for music and +5 for pitch.
  QCOMPARE(rig.session.Params().Mirror(1, 14).AsInt(), INT32_MIN);  // the mirror keeps it
  for (int id : {32832, 32857}) QCOMPARE(LabelText(rig, id), QString::fromUtf8("话筒音量:  0"));
  for (int id : {32834, 32866}) QCOMPARE(LabelText(rig, id), QString::fromUtf8("音乐音量: 99"));
  for (int id : {32842, 32878}) QCOMPARE(LabelText(rig, id), QString::fromUtf8("音乐噪声门:  0"));
  QCOMPARE(Slider(rig, 32829)->Pos(), 0);
  QCOMPARE(Slider(rig, 32831)->Pos(), 99);
  QCOMPARE(Slider(rig, 32841)->Pos(), 5);
  QCOMPARE(rig.Frame().Ribbon().Category(0)->Panel(ui::kPitchPanel)->Name(),
           QString::fromUtf8("音乐变调:+5"));
  // After the switch to English, the English texts must show the same clamped values.
  rig.View().OnCommand(32805);  // English: re-texted the same way
  QCOMPARE(LabelText(rig, 32832), QStringLiteral("Mic    Vol:   0"));
  QCOMPARE(LabelText(rig, 32834), QStringLiteral("Music Vol: 99"));
  QCOMPARE(rig.Frame().Ribbon().Category(0)->Panel(ui::kPitchPanel)->Name(),
           QStringLiteral("Music Pitch+5"));
}

QTEST_MAIN(AppMasterControlsTest)
#include "app_master_controls_test.moc"
