/*
 * Renders PNG snapshots of the main window, its pages and its dialogs, first in Chinese and then
 * in English, against the in-process simulator. RenderAppSnapshots builds one AppRig per language
 * and hands the simulator a prepared device image before the rig starts, so the first sync shows
 * non-default values. It then walks pages and dialogs, setting values, resizing the frame and
 * calling Save for each shot. Save shows a widget, grabs it and writes it to outDir, with the
 * file-scope suffix appended to the name, and counts each written file. The first failure ends the
 * run with -1; otherwise the number of images is returned.
 */
#include "app_snapshots.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPixmap>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <filesystem>

#include "app_test_support.h"
#include "core/params/named_params.h"
#include "core/plugs/key_files.h"
#include "ui/app/about_dlg.h"
#include "ui/app/dialog_ip.h"
#include "ui/app/info_dlg.h"
#include "ui/app/set_dlg.h"
#include "ui/app/syn_dlg.h"
#include "ui/app/wait_dlg.h"
#include "ui/controls/ctrl_id.h"
#include "ui/controls/x_bmp_slider.h"
#include "ui/editors/auto_sub_dlg.h"
#include "ui/editors/band_editor.h"
#include "ui/editors/compressor_page.h"
#include "ui/editors/delay_page.h"
#include "ui/editors/effects_page.h"
#include "ui/editors/eq_panel.h"
#include "ui/editors/loudness_dlg.h"
#include "ui/editors/music_input_dlg.h"
#include "ui/editors/music_input_set_dlg.h"
#include "ui/editors/music_page.h"
#include "ui/editors/output_page.h"
#include "ui/editors/record_page.h"
#include "ui/editors/sound_field_page.h"
#include "ui/editors/sound_field_panel.h"
#include "ui/plugs/home_theater_dlg.h"
#include "ui/plugs/remote_learn_dlg.h"
#include "ui/shell/command_ids.h"
#include "ui/shell/page_state.h"

namespace apptest {

namespace {

// Set at the start of each RenderAppSnapshots call and appended by Save just before ".png". Every
// file name therefore depends on the latest call.
QString g_suffix;

// The widget is shown and 30 ms of events are processed before the grab. On a failed write the
// path is printed and false is returned without counting. For example, name "dialog_100_en" with
// suffix "_b" becomes dialog_100_en_b.png.
bool Save(QWidget& w, const QString& dir, const QString& name, int& count) {
  w.show();
  QTest::qWait(30);
  const QString path = QDir(dir).filePath(name + g_suffix + QStringLiteral(".png"));
  if (!w.grab().save(path)) {
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    return false;
  }
  ++count;
  return true;
}

}  // namespace

int RenderAppSnapshots(const QString& outDir, const QString& fileSuffix) {
  g_suffix = fileSuffix;
  // The result of mkpath is not checked. A folder that cannot be made shows up as the first failed
  // Save.
  QDir().mkpath(outDir);
  int count = 0;
  const char* const suffix[] = {"zh", "en"};
  // Language index 0 is Chinese and 1 is English. The index is used both for Start and for the
  // "zh"/"en" part of every file name.
  for (int language = 0; language < 2; ++language) {
    const QString lang = QString::fromLatin1(suffix[language]);
    AppRig rig;
    // A rig that reports it did not start ends the whole run with -1.
    if (!rig.started) return -1;
    {
      // The values are built in a separate session. Only its image is handed to the simulator; the
      // rig's own session learns them through the sync.
      core::Session scratch;
      scratch.Params().SetParam(1, 14, 72);
      scratch.Params().SetParam(1, 16, 55);
      scratch.Params().SetParam(3, 24, 40);
      scratch.Params().SetParam(2, 28, 38);
      scratch.Params().SetParam(4, 12, 80);
      scratch.Params().SetParam(4, 22, 7);
      scratch.Params().SetParam(2, 29, 0);
      // Delays spread over the chart, some channels' delay switched on.
      const float delays[8] = {1.5f, 1.5f, 12.4f, 12.4f, 25.0f, 37.8f, 58.2f, 100.0f};
      // The eight delays go to groups 5 to 12, one per channel, indexed 18.
      for (int c = 0; c < 8; ++c) scratch.Params().SetParam(5 + c, 18, delays[c]);
      for (int c : {0, 1, 4, 5}) scratch.Params().SetParam(5 + c, 19, 0);
      // The features dialog's values: an exciter low band below its
      // slider, the mic bass boost on at 9 dB, the music bass low-pass at
      // 80 Hz, the music input level on with its compressor.
      scratch.Params().SetParam(14, 0, 60.0f);
      scratch.Params().SetParam(14, 1, 6.0f);
      scratch.Params().SetParam(14, 6, 42);
      scratch.Params().SetParam(1, 43, 0);
      scratch.Params().SetParam(1, 70, 0);
      scratch.Params().SetParam(1, 12, 1);
      scratch.Params().SetParam(1, 13, 35);
      scratch.Params().SetParam(4, 15, 0);
      scratch.Params().SetParam(4, 39, 4.0f);
      scratch.Params().SetParam(4, 40, 120);
      scratch.Eq().SendEqBand(6, 10, 2, 80, 0.0f, 0.707f);
      scratch.Eq().SetLoudnessLevel(-9.0f);
      scratch.Eq().SetMusicCompressor(-18.0f, 4.0f, 20.0f, 300.0f);
      // The stored values are copied into the image first, so the image given to the simulator
      // carries everything set above.
      scratch.Params().CopyStoreToImage();
      rig.processor.SetImage(scratch.Params().Image());
    }
    // Start and sync come after SetImage, so the first read-all returns the prepared image.
    rig.Start(language);
    rig.Frame().resize(1180, 760);
    if (!rig.ConnectAndSync()) return -1;
    rig.View().UpdateStatus();
    if (!Save(rig.Frame(), outDir, QStringLiteral("main_128_%1").arg(lang), count)) return -1;
    // The second main-window shot shows ribbon category 1, with the status refreshed for it.
    rig.Frame().Ribbon().SetActiveCategory(1);
    rig.View().UpdateStatus();
    if (!Save(rig.Frame(), outDir, QStringLiteral("main_128_output_%1").arg(lang), count))
      return -1;

    // The output page: at the smallest size it is meant for and on a full
    // HD screen, a channel with a selected composite band (the band editor
    // and its crossover), and the question of the link boxes.
    rig.Frame().resize(1040, 700);
    if (!Save(rig.Frame(), outDir, QStringLiteral("page_385_ch1_1040x700_%1").arg(lang), count))
      return -1;
    // Channels and bands are counted from 0 here: page index 2 is named "ch3" and band 9 is named
    // "band10".
    rig.View().ShowPage(ui::ids::kOutputPage, 2);
    // If the current page is not the output page, the setup is skipped and the shot is still
    // taken.
    if (auto* page = qobject_cast<ui::CDialogOutput*>(rig.View().CurrentPage())) {
      ui::BandEditor& bands = page->Bands();
      bands.Select(9);
      bands.Panel()->SetCompositeType(9, 2);
      bands.Panel()->SetCrossoverSlope(9, 9);
      bands.SendBand(9);
      page->Reload();
      // The band is selected again after Reload, so the band editor shows it in the shot.
      bands.Select(9);
      bands.Panel()->update();
    }
    if (!Save(rig.Frame(), outDir, QStringLiteral("page_385_ch3_band10_1040x700_%1").arg(lang),
              count))
      return -1;
    rig.Frame().resize(1920, 1080);
    if (!Save(rig.Frame(), outDir, QStringLiteral("page_385_ch3_band10_1920x1080_%1").arg(lang),
              count))
      return -1;
    rig.View().ShowPage(ui::ids::kOutputPage, 0);
    if (!Save(rig.Frame(), outDir, QStringLiteral("page_385_ch1_1920x1080_%1").arg(lang), count))
      return -1;
    {
      // The link question is built here as a plain box with the language's text, only to be
      // pictured. It is destroyed at the end of the block.
      QMessageBox ask(QMessageBox::Question, QString(),
                      rig.app->Language().Pick("参数不一致，同步参数吗？", "Set same?"),
                      QMessageBox::Yes | QMessageBox::No, &rig.Frame());
      if (!Save(ask, outDir, QStringLiteral("page_385_link_question_%1").arg(lang), count))
        return -1;
    }

    // The record page (the band list, then a band in the editor) and the
    // compressor page (a channel whose compressor is on, then one that is
    // off), at the smallest size and on a full HD screen.
    rig.View().ShowPage(ui::ids::kRecordPage, 0);
    rig.Frame().resize(1040, 700);
    if (!Save(rig.Frame(), outDir, QStringLiteral("page_522_1040x700_%1").arg(lang), count))
      return -1;
    // Band index 1 is the "band2" of the file names.
    if (auto* page = qobject_cast<ui::CDialogRec*>(rig.View().CurrentPage()))
      page->Bands().Select(1);
    if (!Save(rig.Frame(), outDir, QStringLiteral("page_522_band2_1040x700_%1").arg(lang), count))
      return -1;
    rig.Frame().resize(1920, 1080);
    if (!Save(rig.Frame(), outDir, QStringLiteral("page_522_band2_1920x1080_%1").arg(lang), count))
      return -1;
    // The compressor is turned on for channel index 2 (the "ch3" shots). Index 0 is then shown as
    // "ch1_off".
    rig.session.Eq().SetChannelCompressor(2, -24.0f, 4.0f, 10.0f, 150.0f);
    rig.session.Params().SetParam(7, 28, 0);
    rig.View().ShowPage(ui::ids::kCompressorPage, 2);
    if (!Save(rig.Frame(), outDir, QStringLiteral("page_346_ch3_1920x1080_%1").arg(lang), count))
      return -1;
    rig.Frame().resize(1040, 700);
    if (!Save(rig.Frame(), outDir, QStringLiteral("page_346_ch3_1040x700_%1").arg(lang), count))
      return -1;
    rig.View().ShowPage(ui::ids::kCompressorPage, 0);
    if (!Save(rig.Frame(), outDir, QStringLiteral("page_346_ch1_off_1040x700_%1").arg(lang), count))
      return -1;
    // The delay page, with speaker distances typed and aligned (CH6 too
    // far to align: marked).
    rig.Frame().resize(1040, 700);
    rig.View().ShowPage(ui::ids::kDelayPage, 0);
    if (auto* page = qobject_cast<ui::CDelayDlg*>(rig.View().CurrentPage())) {
      // CH7 gets an empty string, so its edit stays empty after clear().
      const char* distances[8] = {"4.2", "4.2", "3.1", "3.1", "2.5", "0.5", "", "36"};
      for (int c = 0; c < 8; ++c) {
        auto* edit =
            qobject_cast<QLineEdit*>(ui::FindCtrl(page, ui::ids::delay::kDistanceFirst + c));
        if (edit == nullptr) return -1;
        edit->clear();
        // keyClicks types the distance character by character, as a user would, instead of setting
        // the text.
        QTest::keyClicks(edit, QString::fromLatin1(distances[c]));
      }
      // Align runs once, after all eight distances are in.
      page->Align();
    }
    if (!Save(rig.Frame(), outDir, QStringLiteral("page_333_1040x700_%1").arg(lang), count))
      return -1;
    rig.Frame().resize(1920, 1080);
    if (!Save(rig.Frame(), outDir, QStringLiteral("page_333_1920x1080_%1").arg(lang), count))
      return -1;

    // The sound-field page: a 6 x 5 m room with the listener and a few
    // sources moved, CH3 located, some levels raised; the smallest size it is
    // meant for and a full HD screen.
    rig.Frame().resize(1040, 700);
    rig.View().ShowPage(ui::ids::kSoundFieldPage, 0);
    if (auto* page = qobject_cast<ui::CSSVCDlg*>(rig.View().CurrentPage())) {
      auto* width = qobject_cast<QLineEdit*>(ui::FindCtrl(page, ui::ids::field::kWidthEdit));
      auto* length = qobject_cast<QLineEdit*>(ui::FindCtrl(page, ui::ids::field::kLengthEdit));
      // A missing edit ends the run with -1 rather than taking a shot of an unset room.
      if (width == nullptr || length == nullptr) return -1;
      width->setText(QStringLiteral("6"));
      length->setText(QStringLiteral("5"));
      // ApplyRoomSize is called after both edits hold their text, so it uses 6 and 5.
      page->ApplyRoomSize();
      page->PointMoved(0, 0.4f, -0.6f);
      page->PointMoved(1, -2.2f, 1.9f);
      page->PointMoved(3, 2.2f, 1.9f);
      page->PointMoved(4, -1.8f, -2.1f);
      page->PointMoved(6, 1.8f, -2.1f);
      page->PointMoved(7, -2.5f, 0.2f);
      page->PointMoved(8, 2.5f, 0.2f);
      page->LocateClicked(2, true);
      for (int c : {0, 1, 4})
        rig.session.Params().SetParam(core::params::OutputFieldLevel(c), 80 + 60 * c);
      // Reload runs after the parameters are set, so the page shows the raised levels.
      page->Reload();
    }
    if (!Save(rig.Frame(), outDir, QStringLiteral("page_334_1040x700_%1").arg(lang), count))
      return -1;
    rig.Frame().resize(1920, 1080);
    if (!Save(rig.Frame(), outDir, QStringLiteral("page_334_1920x1080_%1").arg(lang), count))
      return -1;

    // The effect EQ page of each type (shaped curves, echo B bypassed), one
    // with a band in the editor, and echo B on a full HD screen.
    rig.session.Eq().SendEqBand(4, 1, 1, 180, 4.5f, 1.2f);
    rig.session.Eq().SendEqBand(4, 5, 5, 2500, -6.0f, 0.7f);
    rig.session.Eq().SendEqBand(5, 3, 2, 6000, 0.0f, 0.7f);
    rig.session.Eq().SendEqBand(2, 0, 3, 120, 0.0f, 0.7f);
    rig.session.Eq().SendEqBand(2, 4, 1, 1200, -8.0f, 3.0f);
    rig.session.Eq().SendEqBand(3, 2, 4, 300, 5.0f, 0.7f);
    rig.session.Params().SetParam(2, 21, 1);
    rig.Frame().resize(1040, 700);
    // One shot per effect type, named type0 to type3. The page left current is type 3.
    for (int type = 0; type < 4; ++type) {
      rig.View().ShowPage(ui::ids::kEffectsPage, type);
      if (!Save(rig.Frame(), outDir,
                QStringLiteral("page_421_type%1_1040x700_%2").arg(type).arg(lang), count))
        return -1;
    }
    if (auto* page = qobject_cast<ui::CDialogEfx*>(rig.View().CurrentPage())) {
      rig.View().UpdateStatus();
      rig.Frame().resize(1920, 1080);
      if (!Save(rig.Frame(), outDir, QStringLiteral("page_421_type3_1920x1080_%1").arg(lang),
                count))
        return -1;
      // Back to type 0 with band index 1 in the editor, shot as "type0_band2".
      page->Reselect(0);
      page->Bands().Select(1);
      rig.Frame().resize(1040, 700);
      if (!Save(rig.Frame(), outDir, QStringLiteral("page_421_type0_band2_1040x700_%1").arg(lang),
                count))
        return -1;
    }
    // Every source dialog: the model templates, then the input-set dialog
    // for a board describing HDMI, Android, SPDIF, coax and Bluetooth.
    rig.session.Params().SetParam(4, 23, 5);
    // Fourteen values from 100 down by 5 to 35, at indices 24 to 37.
    for (int k = 0; k < 14; ++k) rig.session.Params().SetParam(4, 24 + k, 100 - 5 * k);
    // Each template dialog is built on the page context, refreshed, shot and destroyed within its
    // iteration.
    for (int templateId : {512, 527, 528, 529, 530, 532, 534, 535, 536, 537, 538, 539, 540, 541}) {
      ui::CDialogMusicInput dialog(rig.app->PageContextRef(), templateId);
      dialog.Refresh();
      if (!Save(dialog, outDir, QStringLiteral("dialog_%1_%2").arg(templateId).arg(lang), count))
        return -1;
    }
    {
      // The synced board is kept and set back after the shot, so later dialogs see it again.
      const core::link::BoardInfo board = rig.session.Records().Board();
      rig.session.Records().SetBoard({0x55, 0x2F, 0x19, 0x01, 0x01, 0x00});
      ui::CDialogMusicInputSet dialog(rig.app->PageContextRef());
      dialog.Refresh();
      if (!Save(dialog, outDir, QStringLiteral("dialog_542_%1").arg(lang), count)) return -1;
      rig.session.Records().SetBoard(board);
    }
    // The features dialog as the view opens it, refreshed from what the
    // simulator holds; the auto-sub dialog as it opens and switched on.
    {
      QWidget* features =
          rig.app->OpenDialog(ui::ModelessDialog::Loudness, ui::ids::kLoudnessDialog);
      // OpenDialog returning null ends the run. The dialog is closed after its shot.
      if (features == nullptr) return -1;
      if (!Save(*features, outDir, QStringLiteral("dialog_515_%1").arg(lang), count)) return -1;
      rig.app->CloseDialog(ui::ModelessDialog::Loudness);
    }
    {
      ui::CAutoSubDlg sub(rig.app->PageContextRef());
      if (!Save(sub, outDir, QStringLiteral("dialog_410_%1").arg(lang), count)) return -1;
      sub.Switch()->click();
      sub.Slider()->DragTo(35);
      // A zero wait processes the events posted by the click and the drag before the second grab.
      QTest::qWait(0);
      if (!Save(sub, outDir, QStringLiteral("dialog_410_on_%1").arg(lang), count)) return -1;
    }
    // The machine settings: a mic power-on volume under a lowered maximum,
    // the music one not set, M1 marked; then a model without HDMI.
    {
      // Settings and identity are kept and restored after the loop, so later shots see the synced
      // values.
      const core::link::MachineSettings kept = rig.session.Records().DeviceSettings();
      const core::link::DeviceIdentity identity = rig.session.Records().Identity();
      rig.session.Records().ReceiveSettings(
          core::link::MachineSettings{1, 1, 1, 40, 0, 80, 99, 1, 0, 0, 0, 2, 0x11, 0});
      // An empty model keeps the synced identity's name and the file name carries no model.
      // "NR580" gives, for example, dialog_335_NR580_en.
      for (const char* model : {"", "NR580"}) {
        core::link::DeviceIdentity shown = identity;
        if (*model != 0) shown.SetModelName(model);
        rig.session.Records().SetIdentity(shown);
        // The settings dialog is built directly, then refreshed, given the language's texts and
        // retexted before the shot.
        ui::CSetDlg dialog(rig.session, rig.app->Language(), {}, {});
        dialog.Refresh();
        rig.app->Language().ApplyDialogTexts(&dialog, ui::ids::kMachineSettingsDialog);
        dialog.Retext();
        const QString name =
            *model != 0 ? QStringLiteral("dialog_335_%1_%2").arg(QString::fromLatin1(model), lang)
                        : QStringLiteral("dialog_335_%1").arg(lang);
        if (!Save(dialog, outDir, name, count)) return -1;
      }
      rig.session.Records().SetIdentity(identity);
      rig.session.Records().ReceiveSettings(kept);
    }
    // The mic and music page: each tab, the meters at several levels, a
    // selected band, the effect list with a row chosen; the smallest size
    // it is meant for and a full HD screen.
    for (const QSize size : {QSize(1040, 700), QSize(1920, 1080)}) {
      rig.Frame().resize(size);
      const QString at = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
      for (int tab = 0; tab < 3; ++tab) {
        rig.View().ShowPage(ui::ids::kMusicPage, tab);
        auto* page = qobject_cast<ui::CDialogMusic*>(rig.View().CurrentPage());
        if (page == nullptr) return -1;
        // The status record is copied, its meter bytes changed for the tab, and written back
        // before the page updates.
        auto status = rig.session.Records().Status();
        const std::uint8_t levels[3][6] = {
            {12, 47, 0, 0, 30, 33}, {58, 20, 0, 0, 52, 60}, {0, 0, 0, 0, 41, 44}};
        for (int m = 0; m < 6; ++m) status[static_cast<std::size_t>(m)] = levels[tab][m];
        // Byte 7 is 1 only on tab 2.
        status[7] = static_cast<std::uint8_t>(tab == 2 ? 1 : 0);
        rig.session.Records().SetStatus(status);
        if (tab == 1) {
          page->SelectEffectRow(2);
          page->Bands().Select(4);
        }
        page->UpdateStatus();
        // Names such as page_313_tab1_1920x1080_en.
        if (!Save(rig.Frame(), outDir,
                  QStringLiteral("page_313_tab%1_%2_%3").arg(tab).arg(at, lang), count))
          return -1;
      }
    }
    // The page and size are set back before the stand-alone dialogs below.
    rig.View().ShowPage(ui::ids::kMusicPage, 0);
    rig.Frame().resize(1180, 760);

    ui::UiLanguage& l = rig.app->Language();
    {
      ui::CInfoDlg notice(l);
      // The dialog lives on the stack, so Qt must not delete it when it closes.
      notice.setAttribute(Qt::WA_DeleteOnClose, false);
      notice.ShowText(l.Pick("正在储存模式二,请稍等", "Saving Mode 2 ……"), 60000);
      if (!Save(notice, outDir, QStringLiteral("dialog_344_%1").arg(lang), count)) return -1;
    }
    {
      ui::CDialogIP ip(l, *rig.settings, {});
      // The same applies here: the stack object is not deleted on close.
      ip.setAttribute(Qt::WA_DeleteOnClose, false);
      l.ApplyDialogTexts(&ip, ui::ids::kConnectDialog);
      // The first shot shows the dialog with only the port set. The second shows it after a failed
      // connect.
      ip.SetPort(30303);
      if (!Save(ip, outDir, QStringLiteral("dialog_521_%1").arg(lang), count)) return -1;
      ip.SetAddress(QStringLiteral("10.0.0.254"));
      ip.SetPort(1);
      ip.TryConnect();  // no connector: error 0
      if (!Save(ip, outDir, QStringLiteral("dialog_521_error_%1").arg(lang), count)) return -1;
    }
    {
      ui::CSynDlg syn(l, QString(), {});
      if (!Save(syn, outDir, QStringLiteral("dialog_syn_%1").arg(lang), count)) return -1;
    }
    {
      ui::CWaitDlg wait(l, l.Pick("正在添加插座，请稍候……", "Adding a plug, please wait……"),
                        {0x4A, 0, 0}, {}, {});
      // Both wait dialogs run for 400 ms before they are grabbed.
      QTest::qWait(400);
      if (!Save(wait, outDir, QStringLiteral("dialog_wait_%1").arg(lang), count)) return -1;
    }
    {
      ui::CWaitDlg wait(l, l.Pick("添加设备……", "Adding plug..."), {0x4A, 0, 0}, {}, {});
      // The second message is shown in the colour (130, 0, 255).
      wait.SetMessage(l.Pick("请长按3秒第二次确认", "Press and hold 3 second"),
                      QColor(130, 0, 255));
      QTest::qWait(400);
      if (!Save(wait, outDir, QStringLiteral("dialog_wait_press_%1").arg(lang), count)) return -1;
    }
    // The smart-plug window over the simulator's plugs (read when it
    // opens), each of its three pages, and a key learnt on the blaster.
    {
      // The key folder is removed when this block ends, after the window has been closed.
      QTemporaryDir keyDir;
      const std::filesystem::path keys =
          std::filesystem::path(keyDir.path().toStdString()) / "620" / "Plug";
      // Key file 4 is created, its key 0 is renamed in the current language and given status 1.
      // This is the key selected on the learn page.
      core::plugs::KeyFiles files(keys);
      files.CreateKeyFile(4);
      files.RenameKey(4, 0, language == 1 ? "TV power" : "电视电源");
      files.SetKeyStatus(4, 0, 1);
      rig.app->SetPlugKeyFolder(keys);
      rig.View().OnCommand(ui::ids::kSmartPlugs);
      auto* plugs =
          qobject_cast<ui::CDialogHomeTheater*>(rig.app->Dialog(ui::ModelessDialog::SmartPlug));
      if (plugs == nullptr) return -1;
      // The test waits past the window's sync delay, then up to 10 s for its busy dialog to go. A
      // timeout ends the run with -1.
      QTest::qWait(ui::CDialogHomeTheater::kSyncDelayMs + 100);
      if (!QTest::qWaitFor([&] { return plugs->BusyDialog() == nullptr; }, 10000)) return -1;
      // The first three shots use the window's size hint. Scenes is shot again at 1100×720.
      plugs->resize(plugs->sizeHint());
      const char* pages[] = {"plugs", "scenes", "learn"};
      for (int page = 0; page < 3; ++page) {
        plugs->SelectPage(page);
        if (page == ui::CDialogHomeTheater::kLearnPage) {
          plugs->LearnPage()->SelectNode(4);
          plugs->LearnPage()->SelectKey(0);
        }
        if (!Save(*plugs, outDir,
                  QStringLiteral("dialog_479_%1_%2").arg(QString::fromLatin1(pages[page]), lang),
                  count))
          return -1;
      }
      plugs->resize(1100, 720);
      plugs->SelectPage(ui::CDialogHomeTheater::kScenesPage);
      if (!Save(*plugs, outDir, QStringLiteral("dialog_479_scenes_1100x720_%1").arg(lang), count))
        return -1;
      // The window is closed and 20 ms of events run before the key folder is removed.
      rig.app->CloseDialog(ui::ModelessDialog::SmartPlug);
      QTest::qWait(20);
    }
    {
      auto status = rig.session.Records().Status();
      status[16] = 1;
      status[22] = 2;
      status[20] = 1;
      status[19] = 2;
      status[18] = 3;
      status[17] = 9;
      // ChipCodesOf is dereferenced directly on the status set above.
      ui::CAboutDlg about(l, true, rig.session.Records().Identity(), *ui::ChipCodesOf(status),
                          rig.session.PollGate());
      if (!Save(about, outDir, QStringLiteral("dialog_100_%1").arg(lang), count)) return -1;
      // The key release goes straight to the dialog. The shot taken after it is named "revealed".
      QKeyEvent release(QEvent::KeyRelease, Qt::Key_F11, Qt::ControlModifier | Qt::ShiftModifier);
      QApplication::sendEvent(&about, &release);
      if (!Save(about, outDir, QStringLiteral("dialog_100_revealed_%1").arg(lang), count))
        return -1;
    }
  }
  // The count covers both languages. The -1 returns above report a failure instead.
  return count;
}

}  // namespace apptest
