// The mic and music page against a session on a recording USB transport:
// the frames of the routing radios, the effect list and its slider, the
// band editor; the tabs, the inputs a model has, the meters and the
// previews; undo of a slider gesture; accessible names.
#include "ui/editors/music_page.h"

#include <QAccessible>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QWheelEvent>

#include "core/link/recording_transport.h"
#include "core/params/device_image.h"
#include "core/session.h"
#include "page_test_support.h"
#include "ui/controls/ctrl_id.h"
#include "ui/controls/gdip_button.h"
#include "ui/controls/grid/grid_list_ctrl.h"
#include "ui/controls/peak_meter_ctrl.h"
#include "ui/controls/report_ctrl.h"
#include "ui/controls/x_bmp_slider.h"
#include "ui/editors/accessible_editors.h"
#include "ui/editors/band_editor.h"
#include "ui/editors/eq_panel.h"
#include "ui/editors/small_eq_panel.h"
#include "ui/shell/command_ids.h"
#include "ui/shell/page_context.h"
#include "ui/shell/ui_language.h"

namespace {

namespace mu = ui::ids::music;
using pagetest::Bytes;
using pagetest::Param;
using pagetest::Settle;

// Adds to the shared page rig an opener for a chosen tab and a model switch; each test builds its
// own rig.
struct PageRig : pagetest::PageRig<ui::CDialogMusic> {
  using pagetest::PageRig<ui::CDialogMusic>::PageRig;
  ui::CDialogMusic& Open(int tab) {
    // Replaces any page already open with one built on the shared context for the chosen tab.
    page = std::make_unique<ui::CDialogMusic>(context, nullptr, tab);
    page->resize(1180, 620);
    page->show();
    // Cleared after show, so frames sent while the page builds are dropped and ParamFrames holds
    // only what the test triggers.
    usb.Clear();
    return *page;
  }
  void SetModel(const char* name) {
    // The identity is copied, renamed and stored back; an open page shows the new model only after
    // Reload.
    core::link::DeviceIdentity id = session.Records().Identity();
    id.SetModelName(name);
    session.Records().SetIdentity(id);
  }
};

void DragTo(ui::CXBmpSlider* slider, int position) {
  // Settle lets the frames and display updates the drag queued finish before anything is checked.
  slider->DragTo(position);
  Settle();
}

}  // namespace

class MusicPageTest : public QObject {
  Q_OBJECT

 private slots:
  // Runs once before the first slot, so the accessible-name check sees the installed editors.
  void initTestCase() { ui::InstallAccessibleEditors(); }
  void channelBForMic2SendsBothWords();
  void tabsRowsAndDisabledEffects();
  void modelZr07ShowsFourInputs();
  void reverbTimeRowShowsMsSendsPosition();
  void frequencyShiftPositions();
  void typedFrequencyIsClamped();
  void sliderGestureIsOneUndoStep();
  void metersAndStreamFormat();
  void previewsOpenTheEffectPage();
  void everyControlIsNamed();
};

void MusicPageTest::channelBForMic2SendsBothWords() {
  PageRig rig;
  rig.Open(0);
  QRadioButton* chB = rig.Ctrl<QRadioButton>(mu::kChannelBFirst + 2);  // 1193: mic 2 "CH B"
  QVERIFY(chB != nullptr);
  // The text is the Chinese label, language 0 being the default here.
  QCOMPARE(chB->text(), QStringLiteral("通道B"));
  QTest::mouseClick(chB, Qt::LeftButton);
  // One click gives two frames in this order: parameter (1, 35) set to 0, then (1, 62).
  QCOMPARE(rig.ParamFrames(),
           (std::vector<Bytes>{Param(1, 35, 0x00000000), Param(1, 62, 0x3F800001)}));
  QVERIFY(!rig.session.Mics().RoutedToA(1));
  // Reload redraws from the session, so the radios' state comes from the stored routing, not from
  // the click.
  rig.page->Reload();
  QVERIFY(chB->isChecked());
  QVERIFY(!rig.Ctrl<QRadioButton>(mu::kChannelAFirst + 2)->isChecked());
}

void MusicPageTest::tabsRowsAndDisabledEffects() {
  PageRig rig;
  rig.Open(2);
  ui::CGridListCtrl* grid = rig.Ctrl<ui::CGridListCtrl>(ui::BandEditor::kGrid);
  // On tab 2 the band grid has 10 rows, the effect controls are disabled and the panel is kind 6.
  QCOMPARE(grid->RowCount(), 10);
  QVERIFY(!rig.page->EchoTypeRadio(0)->isEnabled());
  QVERIFY(!rig.page->EchoTypeRadio(1)->isEnabled());
  QVERIFY(!rig.page->EffectList()->isEnabled());
  QVERIFY(!rig.page->EffectSlider()->isEnabled());
  QCOMPARE(rig.page->Bands().Panel()->Kind(), 6);
  QCOMPARE(rig.page->Bands().RowTextColour(), QColor(255, 200, 0));
  QVERIFY(rig.page->TabButton(2)->IsAltShown());

  // The mic B tab button: fifteen rows, effects enabled, remembered.
  QTest::mouseClick(rig.page->TabButton(1), Qt::LeftButton);
  QCOMPARE(rig.page->Tab(), 1);
  // The chosen tab is written into the rig's shared state as well as the page.
  QCOMPARE(rig.state.micTab, 1);
  QCOMPARE(grid->RowCount(), 15);
  QVERIFY(rig.page->EchoTypeRadio(1)->isEnabled());
  QVERIFY(rig.page->EffectList()->isEnabled());
  QCOMPARE(rig.page->Bands().Panel()->Kind(), 1);
  QVERIFY(!rig.page->TabButton(2)->IsAltShown());

  // Echo "Stereo" on tab 1 sends (2, 22) = 1; tab 0 sends (2, 8).
  rig.usb.Clear();
  QTest::mouseClick(rig.page->EchoTypeRadio(1), Qt::LeftButton);
  rig.page->Reselect(0);
  QTest::mouseClick(rig.page->EchoTypeRadio(1), Qt::LeftButton);
  QCOMPARE(rig.ParamFrames(), (std::vector<Bytes>{Param(2, 22, 1), Param(2, 8, 1)}));
}

void MusicPageTest::modelZr07ShowsFourInputs() {
  PageRig rig;
  rig.Open(0);
  // Before the model is set, mic 2's gate shows, but mic 3's gate and the fourth meter do not.
  QVERIFY(rig.Ctrl(mu::kNoiseGateFirst + 1)->isVisibleTo(rig.page.get()));
  QVERIFY(!rig.Ctrl(mu::kNoiseGateFirst + 2)->isVisibleTo(rig.page.get()));
  QVERIFY(!rig.Ctrl(mu::kMicMeterFirst + 3)->isVisibleTo(rig.page.get()));
  rig.SetModel("ZR07");
  // The model change shows only after Reload.
  rig.page->Reload();
  for (int id : {mu::kNoiseGateFirst + 3, mu::kVolumeFirst + 3, mu::kMicMeterFirst + 3,
                 mu::kChannelAFirst + 6, mu::kMicNameFirst + 2}) {
    QVERIFY2(rig.Ctrl(id)->isVisibleTo(rig.page.get()), qPrintable(QString::number(id)));
  }
  // Four inputs still fit the smallest page area (1024 x 520).
  const QSize least = rig.page->minimumSizeHint();
  // The failure message carries the size found.
  QVERIFY2(least.width() <= 1024 && least.height() <= 520,
           qPrintable(QStringLiteral("%1x%2").arg(least.width()).arg(least.height())));
  // The noise gate of mic 4 sends its own parameter, in ten-thousandths.
  rig.usb.Clear();
  // The gate slider of the fourth input, dragged to position 50.
  DragTo(rig.Ctrl<ui::CXBmpSlider>(mu::kNoiseGateFirst + 3), 50);
  QCOMPARE(rig.ParamFrames(), std::vector<Bytes>{Param(1, 11, 0x3BA3D70A)});  // 0.005f
  // Label 1158 shows the slider position, not the sent value.
  QCOMPARE(rig.Ctrl<QLabel>(1158)->text(), QStringLiteral("50"));
}

void MusicPageTest::reverbTimeRowShowsMsSendsPosition() {
  PageRig rig;
  // Set before Open so the page reads position 0 from the session.
  rig.session.Params().SetParam(3, 10, 0);
  rig.Open(0);
  ui::CReportCtrl* list = rig.page->EffectList();
  QCOMPARE(list->ItemCount(), 9);
  QCOMPARE(list->GetItemText(2, 1), QStringLiteral("混响时长"));
  // Position 0 reads 40ms and position 100 reads 5000ms; the list row and the edit show the same
  // text.
  QCOMPARE(list->GetItemText(2, 2), QStringLiteral("40ms"));
  rig.page->SelectEffectRow(2);
  QCOMPARE(rig.Ctrl<QLabel>(mu::kEffectName)->text(), QStringLiteral("混响时长"));
  QCOMPARE(rig.page->EffectSlider()->Maximum(), 100);
  QCOMPARE(rig.page->EffectSlider()->GetPos(), 0);
  QCOMPARE(rig.Ctrl<QLineEdit>(mu::kEffectValue)->text(), QStringLiteral("40ms"));
  DragTo(rig.page->EffectSlider(), 100);
  QCOMPARE(list->GetItemText(2, 2), QStringLiteral("5000ms"));
  QCOMPARE(rig.Ctrl<QLineEdit>(mu::kEffectValue)->text(), QStringLiteral("5000ms"));
  // One drag sends two parameters, (3, 10) and (3, 11), both with the same word.
  QCOMPARE(rig.ParamFrames(),
           (std::vector<Bytes>{Param(3, 10, 0x3F800001), Param(3, 11, 0x3F800001)}));
  // On the mic B tab the same row edits set B, one arrow key at a time.
  rig.page->SwitchTab(1);
  rig.page->SelectEffectRow(2);
  rig.usb.Clear();
  list->setFocus();
  // With the list focused, Down steps the slider by one position instead of moving the selection;
  // the expected position is read back from the session mirror of (3, 22).
  QTest::keyClick(list, Qt::Key_Down);
  Settle();
  const int b = rig.session.Params().Mirror(3, 22).AsInt();
  QCOMPARE(rig.Targets(), (std::vector<std::pair<int, int>>{{3, 22}, {3, 23}}));
  QCOMPARE(rig.page->EffectSlider()->GetPos(), b);
  QCOMPARE(list->SelectedRow(), 2);  // the key stepped the slider, not the selection
  // A wheel notch up over the list (the list focused) steps it back up.
  rig.usb.Clear();
  const QPoint over = list->viewport()->rect().center();
  // One notch up over the list viewport moves the slider one position up, from b to b + 1, and
  // sends the same pair again.
  QWheelEvent wheel(over, list->viewport()->mapToGlobal(over), QPoint(), QPoint(0, 120),
                    Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(list->viewport(), &wheel);
  Settle();
  QCOMPARE(rig.page->EffectSlider()->GetPos(), b + 1);
  QCOMPARE(rig.Targets(), (std::vector<std::pair<int, int>>{{3, 22}, {3, 23}}));
}

void MusicPageTest::frequencyShiftPositions() {
  PageRig rig;
  rig.Open(0);
  rig.page->SelectEffectRow(8);
  // Row 8's slider runs from 1 to 8.
  QCOMPARE(rig.page->EffectSlider()->Minimum(), 1);
  QCOMPARE(rig.page->EffectSlider()->Maximum(), 8);
  DragTo(rig.page->EffectSlider(), 1);
  // At position 1 only the switch, (1, 40) = 1, is sent, and the row reads the off text.
  QCOMPARE(rig.ParamFrames(), std::vector<Bytes>{Param(1, 40, 0x00000001)});
  QCOMPARE(rig.page->EffectList()->GetItemText(8, 2), QStringLiteral("关闭"));
  rig.usb.Clear();
  DragTo(rig.page->EffectSlider(), 2);
  // Switch on; phase step 2pi x 2 / 48000; delay 4800 samples.
  QCOMPARE(rig.ParamFrames(),
           (std::vector<Bytes>{Param(1, 40, 0x00000000), Param(1, 38, 0x3989421E),
                               Param(1, 39, 0x000012C0)}));
  // Position 2 reads 2Hz in the row.
  QCOMPARE(rig.page->EffectList()->GetItemText(8, 2), QStringLiteral("2Hz"));
}

void MusicPageTest::typedFrequencyIsClamped() {
  PageRig rig;
  rig.Open(0);
  // Selects band index 3, the fourth band.
  rig.page->Bands().Select(3);
  auto* edit = rig.Ctrl<QLineEdit>(ui::BandEditor::kFrequencyEdit);
  edit->setText(QStringLiteral("25000"));
  // Return commits the typed text; 25000 lies above the band's top.
  QTest::keyClick(edit, Qt::Key_Return);
  // Band 4 of mic A is parameter (1, 21); its record holds 20000 Hz.
  QCOMPARE(rig.Targets(), (std::vector<std::pair<int, int>>{{1, 21}}));
  const auto store = rig.session.Params().Store();
  const auto at = static_cast<std::size_t>(core::params::EqBandOffset(0, 3));
  // The record stores the frequency high byte first: 0x4E * 256 + 0x20 = 20000, the clamped value
  // the edit also shows.
  QCOMPARE(store[at + 2], std::uint8_t{0x4E});
  QCOMPARE(store[at + 3], std::uint8_t{0x20});
  QCOMPARE(edit->text(), QStringLiteral("20000Hz"));
}

void MusicPageTest::sliderGestureIsOneUndoStep() {
  PageRig rig;
  // Set before Open; on tab 1, row 0 edits (3, 20).
  rig.session.Params().SetParam(3, 20, 30);
  rig.Open(1);
  rig.page->SelectEffectRow(0);
  ui::CXBmpSlider& slider = *rig.page->EffectSlider();
  QCOMPARE(slider.GetPos(), 30);
  QTest::mousePress(&slider, Qt::LeftButton, {}, slider.ThumbRect().center());
  // The thumb rectangle is read again for each move, so the second move goes a further 30 pixels
  // above where the first one left the thumb.
  QTest::mouseMove(&slider, slider.ThumbRect().center() - QPoint(0, 30));
  QTest::mouseMove(&slider, slider.ThumbRect().center() - QPoint(0, 30));
  QTest::mouseRelease(&slider, Qt::LeftButton, {}, slider.ThumbRect().center());
  Settle();
  QVERIFY(slider.GetPos() > 30);
  // The gesture sends at least two frames yet leaves a single undo step.
  QVERIFY(rig.ParamFrames().size() >= 2);
  QCOMPARE(rig.session.History().UndoCount(), std::size_t{1});
  rig.usb.Clear();
  // Undo reports where the edit came from, the music page and tab 1, and sends (3, 20) back at its
  // starting value as one frame.
  const auto origin = rig.session.History().Undo();
  QVERIFY(origin.has_value());
  QCOMPARE(origin->dialog, ui::ids::kMusicPage);
  QCOMPARE(origin->sub, 1);
  QCOMPARE(rig.ParamFrames(), std::vector<Bytes>{Param(3, 20, 0x3E99999D)});  // 30 %
  // Reloaded to show the undone value: the row reads 30% and the slider 30.
  rig.page->Reload();
  QCOMPARE(rig.page->EffectList()->GetItemText(0, 2), QStringLiteral("30%"));
  QCOMPARE(slider.GetPos(), 30);
}

void MusicPageTest::metersAndStreamFormat() {
  PageRig rig;
  rig.Open(0);
  core::link::DeviceStatus status{};
  // Status byte 0 feeds meter 0, byte 1 meter 1 and byte 4 meter 4: 35 lights 8 LEDs, 50 lights 12
  // and 200 lights all 15.
  status[0] = 35;
  status[1] = 200;  // above the range: full
  status[4] = 50;
  status[7] = 0x32;  // DTS in the low bits
  rig.session.Records().SetStatus(status);
  rig.page->UpdateStatus();
  QCOMPARE(rig.page->Meter(0)->BandAt(0).value, 35);
  QCOMPARE(rig.page->Meter(0)->LitLeds(0), 8);
  QCOMPARE(rig.page->Meter(1)->LitLeds(0), 15);
  QCOMPARE(rig.page->Meter(4)->LitLeds(0), 12);
  QCOMPARE(rig.Ctrl<QLabel>(mu::kStreamFormat)->text(), QStringLiteral("DTS"));
  status[7] = 0x09;  // unknown: the text stays
  // Converter chips at 16 MIC, 17 CH78, 18 CH56, 19 CH34, 20 CH12, 22 Music;
  // kept in the text's order for the information dialog.
  status[16] = 2;
  status[17] = 4;
  status[18] = 3;
  status[19] = 1;
  status[20] = 2;
  status[22] = 3;
  rig.session.Records().SetStatus(status);
  rig.page->UpdateStatus();
  QCOMPARE(rig.Ctrl<QLabel>(mu::kStreamFormat)->text(), QStringLiteral("DTS"));
  // The codes come out in the order MIC, Music, CH12, CH34, CH56, CH78, that is status 16 (2), 22
  // (3), 20 (2), 19 (1), 18 (3), 17 (4).
  const std::array<int, 6> chips{2, 3, 2, 1, 3, 4};
  QVERIFY(rig.state.chipCodes == chips);
  // A status cleared around a synchronisation leaves the chips seen last.
  rig.session.Records().ClearStatus();
  rig.page->UpdateStatus();
  QVERIFY(rig.state.chipCodes == chips);
}

void MusicPageTest::previewsOpenTheEffectPage() {
  PageRig rig;
  rig.session.Params().SetParam(3, 19, 1);  // reverb B bypassed
  rig.Open(1);
  // On tab 1 the reverb preview shows the B bypass, while the echo preview is not bypassed.
  QCOMPARE(rig.page->ReverbPreview()->Bypassed(), 1);
  QCOMPARE(rig.page->EchoPreview()->Bypassed(), 0);
  QCOMPARE(rig.page->ReverbPreview()->CurveColour(), QColor(0x00, 0xDC, 0x00));
  // Preview clicks are recorded in pagesShown. Three clicks across tabs 1, 0 and 2 leave two
  // records, each naming the effects page and a sub-page.
  QTest::mouseClick(rig.page->ReverbPreview(), Qt::LeftButton);
  rig.page->SwitchTab(0);
  QTest::mouseClick(rig.page->EchoPreview(), Qt::LeftButton);
  rig.page->SwitchTab(2);
  // On tab 2 the reverb preview is not bypassed and its band 3 sits at 100 Hz.
  QCOMPARE(rig.page->ReverbPreview()->Bypassed(), 0);
  QCOMPARE(rig.page->ReverbPreview()->Band(3).frequency, 100.0f);
  QTest::mouseClick(rig.page->EchoPreview(), Qt::LeftButton);
  QCOMPARE(rig.pagesShown, (std::vector<std::pair<int, int>>{{ui::ids::kEffectsPage, 1},
                                                             {ui::ids::kEffectsPage, 2}}));
}

void MusicPageTest::everyControlIsNamed() {
  for (int language : {0, 1}) {
    PageRig rig(language);
    // ZR07, so the fourth input's controls exist and are checked too.
    rig.SetModel("ZR07");
    rig.Open(0);
    // Retext applies the rig's language to the page texts.
    rig.page->Retext();
    const auto widgets = rig.page->findChildren<QWidget*>();
    for (QWidget* w : widgets) {
      const int id = ui::CtrlId(w);
      // Labels, group boxes, controls without an id and hidden controls are skipped; a failure
      // names the id and the class.
      if (id < 0 || qobject_cast<QLabel*>(w) != nullptr || qobject_cast<QGroupBox*>(w) != nullptr ||
          w->isHidden()) {
        continue;
      }
      QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
      QVERIFY(a != nullptr);
      QVERIFY2(!a->text(QAccessible::Name).trimmed().isEmpty(),
               qPrintable(QStringLiteral("%1 %2").arg(id).arg(w->metaObject()->className())));
    }
  }
}

QTEST_MAIN(MusicPageTest)
#include "music_page_test.moc"
