// The plug list page and the plug dialogs against a session on a recording
// USB transport: names kept, cut or refused, the add flow's start, the
// switch and dimmer values on the wire, the list's icons per type, and what
// the accessibility interface sees. Offscreen.
#include "ui/plugs/zwave_dialogs.h"

#include <QAccessible>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>

#include "app_test_support.h"
#include "core/plugs/plug_store.h"
#include "page_test_support.h"
#include "ui/controls/accessible_controls.h"
#include "ui/controls/x_bmp_slider.h"

using pagetest::Bytes;
namespace eid = ui::ids::zwave_edit;
namespace lid = ui::ids::zwave_list;
namespace sid = ui::ids::zwave_switch;
namespace did = ui::ids::zwave_light;

namespace {

// Builds on the shared page rig: it supplies the session, USB recorder, prompts and notices the
// tests read. The plug services here point into that rig.
struct Rig : pagetest::PageRig<ui::CDlgZwaveList> {
  explicit Rig(int language = 0) : PageRig(language) {
    services.context = &context;
    // Each plug command is logged as text and also started on the session, so a test can check
    // both the log line and the bytes the USB recorder received.
    services.startPlugCommand = [this](const QString& text, std::uint8_t code, std::uint8_t node,
                                       std::uint8_t value, int delay) {
      commands
          << QStringLiteral("%1 %2 %3 %4 %5").arg(text).arg(code).arg(node).arg(value).arg(delay);
      session.StartPlugCommand(code, node, value);
    };
    // Counts list reloads instead of doing one, so tests can tell whether a change asked the page
    // to reload.
    services.reloadLists = [this] { ++reloads; };
  }
  // A present plug with its record.
  void AddPlug(int node, std::uint8_t type, const char16_t* name) {
    auto& store = session.PlugStore();
    // Presence and record are set separately. A record on a node that is not present does not make
    // it a listed plug.
    store.SetPresent(node, true);
    store.SetRecord(node, core::plugs::PlugRecord::Make(type, name));
  }
  // Marks the link closed. The dialogs then only post a notice and send nothing.
  void Disconnect() { session.Link().State().open = false; }

  ui::PlugServices services;
  // For example, "设备开启操作 19 5 255 100".
  QStringList commands;  // "text code node value delay"
  int reloads = 0;
};

// A plug-memory write of node's record: 13, offset, 28, type, 0 0 0, the
// name in UTF-16LE units, zeros.
// 01 05 00 4B 01 09 behind 12 07; checksum FF^05^00^4B^01^09 = B9.
const Bytes kStartExclusion{0x12, 0x07, 0x01, 0x05, 0x00, 0x4B, 0x01, 0x09, 0xB9};

// The record starts node × 28 bytes into plug memory. For example, node 5 gives offset 140, sent
// as 0x00 0x8C. After the four header bytes come type, three zeros and the name bytes. Resizing to
// 32 pads with zeros: eleven UTF-16 units take 22 bytes, which fit.
Bytes RecordWrite(int node, std::uint8_t type, const Bytes& nameBytes) {
  const int offset = node * 28;
  Bytes b{0x13,
          static_cast<std::uint8_t>(offset >> 8),
          static_cast<std::uint8_t>(offset & 0xFF),
          28,
          type,
          0,
          0,
          0};
  b.insert(b.end(), nameBytes.begin(), nameBytes.end());
  b.resize(4 + 28, 0);
  return b;
}

QString Name(QWidget* w) {
  QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
  // A widget without an accessible interface reads as an empty name instead of crashing the test.
  return a != nullptr ? a->text(QAccessible::Name) : QString();
}

}  // namespace

class ZwaveDialogsTest : public QObject {
  Q_OBJECT

 private slots:
  // Installed once before any test, so the custom controls have interfaces when they are queried.
  void initTestCase() { ui::InstallAccessibleControls(); }

  void modifyKeepsCutsOrRefusesTheName_data();
  void modifyKeepsCutsOrRefusesTheName();
  void nameEditTakesTwelveCharacters();
  void addModeProposesDefaultNamesAndStartsTheFlow();
  void notConnectedOkOnlyTellsAndCloses();
  void switchSendsOnAs255AndOffAsZero();
  void dimmerSendsOnReleaseOnly();
  void dimmerOffAndMaxSendTheEnds();
  void dimmerLabelTexts_data();
  void dimmerLabelTexts();
  void listShowsAnIconPerTypeAndOpensByType();
  void listButtonsNeedAConnection();
  void everyControlIsNamed_data();
  void everyControlIsNamed();
};

void ZwaveDialogsTest::modifyKeepsCutsOrRefusesTheName_data() {
  QTest::addColumn<QString>("typed");
  QTest::addColumn<Bytes>("nameBytes");  // empty: nothing written
  QTest::addColumn<QString>("message");
  QTest::addColumn<bool>("closes");
  QTest::newRow("short") << "Lamp" << Bytes{'L', 0, 'a', 0, 'm', 0, 'p', 0} << "" << true;
  // Twelve characters fit the edit; the record keeps eleven, silently.
  QTest::newRow("twelve") << "ABCDEFGHIJKL" << Bytes{'A', 0, 'B', 0, 'C', 0, 'D', 0, 'E', 0, 'F', 0,
                                                     'G', 0, 'H', 0, 'I', 0, 'J', 0, 'K', 0}
                          << "" << true;
  // Thirteen characters are also cut to the same eleven. This time the user is told, in the prompt
  // text, and the dialog still closes.
  QTest::newRow("thirteen") << "ABCDEFGHIJKLM"
                            << Bytes{'A', 0,   'B', 0,   'C', 0,   'D', 0,   'E', 0,   'F',
                                     0,   'G', 0,   'H', 0,   'I', 0,   'J', 0,   'K', 0}
                            << "名字太长，只保留12个字符长度" << true;
  // UTF-16LE: 客 is U+5BA2, stored low byte first as A2 5B, and likewise 厅 (U+5385) and 灯 (U+706F).
  QTest::newRow("chinese") << "客厅灯" << Bytes{0xA2, 0x5B, 0x85, 0x53, 0x6F, 0x70} << "" << true;
  // An empty name is refused with a prompt, and the dialog stays open.
  QTest::newRow("empty") << "" << Bytes{} << "名称不能为空" << false;
}

void ZwaveDialogsTest::modifyKeepsCutsOrRefusesTheName() {
  QFETCH(QString, typed);
  QFETCH(Bytes, nameBytes);
  QFETCH(QString, message);
  QFETCH(bool, closes);
  Rig rig;
  rig.AddPlug(5, core::plugs::kSwitchPlug, u"Old");
  ui::CDlgZwaveList page(rig.services);
  page.show();
  page.EditPlug(5);
  ui::CDlgZwaveEdit* edit = page.EditDialog();
  QVERIFY(edit != nullptr);
  QCOMPARE(edit->NameEdit()->text(), QStringLiteral("Old"));
  QCOMPARE(qobject_cast<QPushButton*>(ui::FindCtrl(edit, eid::kOk))->text(),
           QStringLiteral("修改"));
  // Index 1 of the type combo is the dimmer, so the written record carries type 2.
  edit->TypeCombo()->setCurrentIndex(1);  // a dimmer now
  // Clearing the recorder here leaves only what Submit sends.
  rig.usb.Clear();
  // Submit's result is whether the dialog closes: true for every name except the empty one.
  QCOMPARE(edit->Submit(typed), closes);
  if (message.isEmpty()) {
    QVERIFY(rig.prompts.messages.empty());
  } else {
    QCOMPARE(rig.prompts.messages.size(), std::size_t{1});
    QCOMPARE(rig.prompts.messages[0].caption, QStringLiteral("提示"));
    QCOMPARE(rig.prompts.messages[0].text, message);
  }
  if (nameBytes.empty()) {
    QVERIFY(rig.usb.Bodies().empty());
    QCOMPARE(rig.session.PlugStore().Record(5).Name(), std::u16string(u"Old"));
    QCOMPARE(rig.reloads, 0);
    QVERIFY(edit->isVisible());
  } else {
    QCOMPARE(rig.usb.Bodies(), std::vector<Bytes>{RecordWrite(5, 2, nameBytes)});
    QCOMPARE(rig.session.PlugStore().Record(5).Type(), core::plugs::kDimmerPlug);
    QCOMPARE(rig.reloads, 1);
    // The dialog goes away after Submit returns, so the test waits for the page to drop it.
    QVERIFY(QTest::qWaitFor([&] { return page.EditDialog() == nullptr; }));
  }
}

void ZwaveDialogsTest::nameEditTakesTwelveCharacters() {
  Rig rig;
  rig.AddPlug(3, core::plugs::kSwitchPlug, u"");
  ui::CDlgZwaveEdit edit(rig.services, 3);
  edit.show();
  QVERIFY(QTest::qWaitForWindowExposed(&edit));
  QLineEdit* name = edit.NameEdit();
  // The name edit has focus as soon as the dialog shows, so keyClicks type straight into it.
  QCOMPARE(edit.focusWidget(), name);
  QTest::keyClicks(name, QStringLiteral("ABCDEFGHIJKLMNOP"));
  // Sixteen letters are typed and the edit keeps twelve. The record then stores eleven, with one
  // memory write.
  QCOMPARE(name->text(), QStringLiteral("ABCDEFGHIJKL"));
  rig.usb.Clear();
  QTest::mouseClick(qobject_cast<QPushButton*>(ui::FindCtrl(&edit, eid::kOk)), Qt::LeftButton);
  QCOMPARE(rig.session.PlugStore().Record(3).Name(), std::u16string(u"ABCDEFGHIJK"));
  QCOMPARE(rig.usb.Bodies().size(), std::size_t{1});
}

void ZwaveDialogsTest::addModeProposesDefaultNamesAndStartsTheFlow() {
  Rig rig;
  rig.AddPlug(2, core::plugs::kDimmerPlug, u"调压1");
  rig.AddPlug(3, core::plugs::kSwitchPlug, u"开关2");
  // A name only an absent node has is free.
  rig.session.PlugStore().SetRecord(9, core::plugs::PlugRecord::Make(1, u"开关1"));
  ui::CDlgZwaveList page(rig.services);
  page.show();
  QTest::mouseClick(qobject_cast<QPushButton*>(ui::FindCtrl(&page, lid::kAdd)), Qt::LeftButton);
  ui::CDlgZwaveEdit* edit = page.EditDialog();
  QVERIFY(edit != nullptr);
  QCOMPARE(edit->Node(), 0);
  QCOMPARE(edit->windowTitle(), QStringLiteral("插座编辑"));
  QCOMPARE(qobject_cast<QPushButton*>(ui::FindCtrl(edit, eid::kOk))->text(),
           QStringLiteral("添加"));
  QCOMPARE(edit->TypeCombo()->currentText(), QStringLiteral("开关插座"));
  QCOMPARE(edit->NameEdit()->text(), QStringLiteral("开关1"));
  // The cursor is placed after the three proposed characters.
  QCOMPARE(edit->NameEdit()->cursorPosition(), 3);
  edit->TypeCombo()->setCurrentIndex(1);
  // setCurrentIndex does not emit activated, so the signal that renames the proposal is emitted by
  // hand. The next free dimmer name is 调压2, because node 2 holds 调压1.
  emit edit->TypeCombo()->activated(1);
  QCOMPARE(edit->NameEdit()->text(), QStringLiteral("调压2"));
  rig.usb.Clear();
  QVERIFY(edit->Submit(edit->NameEdit()->text()));
  QCOMPARE(rig.usb.Bodies(), std::vector<Bytes>{kStartExclusion});
  // 75 is 0x4B, the command byte in kStartExclusion. Node, value and delay are all 0.
  QCOMPARE(rig.commands, QStringList{QStringLiteral("添加设备…… 75 0 0 0")});
  const auto pending = rig.session.PlugStore().PendingRecord();
  QCOMPARE(pending.Type(), core::plugs::kDimmerPlug);
  QCOMPARE(pending.Name(), std::u16string(u"调压2"));
  // Adding only records a pending type and name and moves the add/remove step to 1.
  QCOMPARE(rig.session.PlugStore().addRemoveStep.load(), 1);
  // Nothing is written to plug memory before the controller adds the node.
  QCOMPARE(rig.session.PlugStore().Record(0).Type(), core::plugs::kNoPlug);
  QCOMPARE(rig.reloads, 1);
}

void ZwaveDialogsTest::notConnectedOkOnlyTellsAndCloses() {
  Rig rig(1);
  rig.AddPlug(4, core::plugs::kSwitchPlug, u"TV");
  ui::CDlgZwaveList page(rig.services);
  page.show();
  page.EditPlug(4);
  ui::CDlgZwaveEdit* edit = page.EditDialog();
  QCOMPARE(edit->windowTitle(), QStringLiteral("Plug property"));
  rig.Disconnect();
  rig.usb.Clear();
  // Submit still reports that the dialog closes, but a disconnected link sends nothing and keeps
  // the old name. The English notice is used because the rig is in language 1.
  QVERIFY(edit->Submit(QStringLiteral("Radio")));
  QCOMPARE(rig.notices, QStringList{QStringLiteral("Please connect device! 1100")});
  QVERIFY(rig.usb.Bodies().empty());
  QCOMPARE(rig.session.PlugStore().Record(4).Name(), std::u16string(u"TV"));
  QVERIFY(QTest::qWaitFor([&] { return page.EditDialog() == nullptr; }));
}

void ZwaveDialogsTest::switchSendsOnAs255AndOffAsZero() {
  Rig rig;
  rig.AddPlug(5, core::plugs::kSwitchPlug, u"Fan");
  ui::CDlgZwaveSwitch dlg(rig.services, 5);
  QCOMPARE(dlg.windowTitle(), QStringLiteral("开关控制: Fan"));
  rig.usb.Clear();
  QTest::mouseClick(qobject_cast<QPushButton*>(ui::FindCtrl(&dlg, sid::kOn)), Qt::LeftButton);
  QTest::mouseClick(qobject_cast<QPushButton*>(ui::FindCtrl(&dlg, sid::kOff)), Qt::LeftButton);
  // 01 0A 00 13 05 03 20 01 value 25 43, checksum over 0A..43.
  const std::vector<Bytes> expected{
      {0x12, 0x0C, 0x01, 0x0A, 0x00, 0x13, 0x05, 0x03, 0x20, 0x01, 0xFF, 0x25, 0x43, 0x58},
      {0x12, 0x0C, 0x01, 0x0A, 0x00, 0x13, 0x05, 0x03, 0x20, 0x01, 0x00, 0x25, 0x43, 0xA7}};
  // The checksum is an XOR, so switching the value byte from 00 to FF flips it by FF: 0xA7 ^ 0xFF
  // = 0x58. In the log, 19 is 0x13 (byte 5), 5 is the node and 100 the delay.
  QCOMPARE(rig.usb.Bodies(), expected);
  QCOMPARE(rig.commands, (QStringList{QStringLiteral("设备开启操作 19 5 255 100"),
                                      QStringLiteral("设备关闭操作 19 5 0 100")}));
  rig.Disconnect();
  rig.usb.Clear();
  // TurnOn is called directly, so the connection check is exercised without a click.
  dlg.TurnOn();
  QVERIFY(rig.usb.Bodies().empty());
  QCOMPARE(rig.notices, QStringList{QStringLiteral("请先连接设备! 1100")});
}

void ZwaveDialogsTest::dimmerSendsOnReleaseOnly() {
  Rig rig;
  rig.AddPlug(5, core::plugs::kDimmerPlug, u"Lamp");
  rig.session.PlugStore().SetNodeValue(5, 120);  // beyond the slider: shown as its end
  ui::CDlgZwaveLight dlg(rig.services, 5);
  dlg.show();
  QVERIFY(QTest::qWaitForWindowExposed(&dlg));
  QCOMPARE(dlg.windowTitle(), QStringLiteral("电压控制: Lamp"));
  ui::CXBmpSlider* slider = dlg.Slider();
  // A stored 120 is above the slider's range, so it shows the end, 99, labelled as maximum.
  QCOMPARE(slider->GetPos(), 99);
  QCOMPARE(dlg.ValueLabel()->text(), QStringLiteral("最大"));
  int x40 = -1;
  // Scans left to right at mid-height for the first pixel whose value is 40. The test does not
  // depend on the slider's pixel scale.
  for (int x = 0; x < slider->width() && x40 < 0; ++x) {
    if (slider->ValueAt(QPoint(x, slider->height() / 2)) == 40) x40 = x;
  }
  QVERIFY(x40 >= 0);
  const QPoint thumb = slider->ThumbRect().center();
  const QPoint at40(x40, slider->height() / 2);
  rig.usb.Clear();
  // Press on the thumb and drag with the left button held. The position and label follow the drag,
  // but nothing is sent until release.
  QMouseEvent press(QEvent::MouseButtonPress, thumb, slider->mapToGlobal(thumb), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(slider, &press);
  QMouseEvent move(QEvent::MouseMove, at40, slider->mapToGlobal(at40), Qt::NoButton, Qt::LeftButton,
                   Qt::NoModifier);
  QCoreApplication::sendEvent(slider, &move);
  pagetest::Settle();
  QCOMPARE(slider->GetPos(), 40);
  QCOMPARE(dlg.ValueLabel()->text(), QStringLiteral("40%"));
  QVERIFY(rig.usb.Bodies().empty());
  QMouseEvent release(QEvent::MouseButtonRelease, at40, slider->mapToGlobal(at40), Qt::LeftButton,
                      Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(slider, &release);
  pagetest::Settle();
  const std::vector<Bytes> expected{
      {0x12, 0x0C, 0x01, 0x0A, 0x00, 0x13, 0x05, 0x03, 0x20, 0x01, 0x28, 0x25, 0x43, 0x8F}};
  QCOMPARE(rig.usb.Bodies(), expected);
  QCOMPARE(rig.commands, QStringList{QStringLiteral("正在设置…… 19 5 40 100")});
  // The accessibility interface's value does what a drag does.
  rig.usb.Clear();
  QAccessibleInterface* a = QAccessible::queryAccessibleInterface(slider);
  QVERIFY(a != nullptr && a->valueInterface() != nullptr);
  // Setting 99 through the accessible value interface updates the label and sends one frame. Its
  // value byte (index 10) is 0x63, which is 99.
  a->valueInterface()->setCurrentValue(99);
  pagetest::Settle();
  QCOMPARE(dlg.ValueLabel()->text(), QStringLiteral("最大"));
  QCOMPARE(rig.usb.Bodies().size(), std::size_t{1});
  QCOMPARE(rig.usb.Bodies()[0][10], std::uint8_t{0x63});
}

void ZwaveDialogsTest::dimmerOffAndMaxSendTheEnds() {
  Rig rig;
  rig.AddPlug(5, core::plugs::kDimmerPlug, u"Lamp");
  // Starting at 50 means both end values differ from the start.
  rig.session.PlugStore().SetNodeValue(5, 50);
  ui::CDlgZwaveLight dlg(rig.services, 5);
  QCOMPARE(dlg.ValueLabel()->text(), QStringLiteral("50%"));
  rig.usb.Clear();
  QTest::mouseClick(qobject_cast<QPushButton*>(ui::FindCtrl(&dlg, did::kOff)), Qt::LeftButton);
  QCOMPARE(dlg.ValueLabel()->text(), QStringLiteral("关"));
  QTest::mouseClick(qobject_cast<QPushButton*>(ui::FindCtrl(&dlg, did::kMax)), Qt::LeftButton);
  QCOMPARE(dlg.ValueLabel()->text(), QStringLiteral("最大"));
  const std::vector<Bytes> expected{
      {0x12, 0x0C, 0x01, 0x0A, 0x00, 0x13, 0x05, 0x03, 0x20, 0x01, 0x00, 0x25, 0x43, 0xA7},
      {0x12, 0x0C, 0x01, 0x0A, 0x00, 0x13, 0x05, 0x03, 0x20, 0x01, 0x63, 0x25, 0x43, 0xC4}};
  // Off sends 0, and maximum sends 99 (0x63), not 255 as the switch does.
  QCOMPARE(rig.usb.Bodies(), expected);
  // Without a connection they only tell: the slider stays.
  rig.Disconnect();
  rig.usb.Clear();
  dlg.SetOff();
  // The slider is still at 99 from the maximum click, because SetOff without a link changes
  // nothing.
  QCOMPARE(dlg.Slider()->GetPos(), 99);
  QVERIFY(rig.usb.Bodies().empty());
  QCOMPARE(rig.notices, QStringList{QStringLiteral("请先连接设备! 1100")});
}

void ZwaveDialogsTest::dimmerLabelTexts_data() {
  QTest::addColumn<int>("language");
  QTest::addColumn<int>("value");
  QTest::addColumn<QString>("text");
  // Only 0 and 99 have words; every value between is shown as a percentage.
  QTest::newRow("zh off") << 0 << 0 << "关";
  QTest::newRow("zh 1") << 0 << 1 << "1%";
  QTest::newRow("zh 98") << 0 << 98 << "98%";
  QTest::newRow("zh max") << 0 << 99 << "最大";
  QTest::newRow("en off") << 1 << 0 << "OFF";
  QTest::newRow("en 7") << 1 << 7 << "7%";
  QTest::newRow("en max") << 1 << 99 << "Max";
}

void ZwaveDialogsTest::dimmerLabelTexts() {
  QFETCH(int, language);
  QFETCH(int, value);
  QFETCH(QString, text);
  Rig rig(language);
  rig.AddPlug(6, core::plugs::kDimmerPlug, u"L");
  rig.session.PlugStore().SetNodeValue(6, static_cast<std::uint8_t>(value));
  ui::CDlgZwaveLight dlg(rig.services, 6);
  QCOMPARE(dlg.ValueLabel()->text(), text);
}

void ZwaveDialogsTest::listShowsAnIconPerTypeAndOpensByType() {
  Rig rig;
  rig.AddPlug(2, core::plugs::kSwitchPlug, u"Fan");
  rig.AddPlug(7, core::plugs::kNoPlug, u"");
  rig.AddPlug(4, core::plugs::kDimmerPlug, u"Lamp");
  rig.session.PlugStore().SetPresent(1, true);  // the controller is never a plug
  ui::CDlgZwaveList page(rig.services);
  page.show();
  QVERIFY(QTest::qWaitForWindowExposed(&page));
  QListWidget* list = page.List();
  // Node 1 has no record and is left out. The other three are listed by node number, 2, 4 and 7,
  // not in the order they were added.
  QCOMPARE(list->count(), 3);
  const int types[] = {1, 2, 0};
  const int nodes[] = {2, 4, 7};
  const QString names[] = {"Fan", "Lamp", ""};
  for (int i = 0; i < 3; ++i) {
    QListWidgetItem* item = list->item(i);
    QCOMPARE(item->data(Qt::UserRole).toInt(), nodes[i]);
    QCOMPARE(item->text(), names[i]);
    // Each item's icon, drawn at 48 × 48 and ratio 1, must equal the icon for its type and differ
    // from the other two. Switch is 1, dimmer 2, and node 7's kNoPlug is 0.
    const QImage shown = item->icon().pixmap(QSize(48, 48), 1.0).toImage();
    QCOMPARE(shown, ui::PlugIcon(types[i], 1.0).toImage());
    for (int other = 0; other < 3; ++other) {
      if (other != types[i]) QVERIFY(shown != ui::PlugIcon(other, 1.0).toImage());
    }
  }
  // A plug without a record opens nothing.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                    list->visualItemRect(list->item(2)).center());
  QVERIFY(page.SwitchDialog() == nullptr && page.LightDialog() == nullptr);
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                    list->visualItemRect(list->item(0)).center());
  // A left click on a switch opens the switch dialog for that node.
  QVERIFY(page.SwitchDialog() != nullptr && page.SwitchDialog()->isVisible());
  QCOMPARE(page.SwitchDialog()->Node(), 2);
  // The dimmer closes the switch dialog: never both.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                    list->visualItemRect(list->item(1)).center());
  QVERIFY(page.LightDialog() != nullptr && page.LightDialog()->isVisible());
  QCOMPARE(page.LightDialog()->windowTitle(), QStringLiteral("电压控制: Lamp"));
  QVERIFY(QTest::qWaitFor([&] { return page.SwitchDialog() == nullptr; }));
  // Opened again for another plug, the same dialog is re-targeted.
  rig.AddPlug(9, core::plugs::kDimmerPlug, u"Spot");
  // Node 9 is added after the page was built, so the list is reloaded and the new dimmer becomes
  // the fourth item.
  page.Reload();
  ui::CDlgZwaveLight* light = page.LightDialog();
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                    list->visualItemRect(list->item(3)).center());
  QCOMPARE(page.LightDialog(), light);
  QCOMPARE(light->Node(), 9);
  QCOMPARE(light->windowTitle(), QStringLiteral("电压控制: Spot"));
  // A right click edits the plug.
  const QPoint fan = list->visualItemRect(list->item(0)).center();
  // The context menu event is sent to the viewport at the item's centre, the way a right click
  // would arrive.
  QContextMenuEvent menu(QContextMenuEvent::Mouse, fan, list->viewport()->mapToGlobal(fan));
  QCoreApplication::sendEvent(list->viewport(), &menu);
  QVERIFY(page.EditDialog() != nullptr);
  QCOMPARE(page.EditDialog()->Node(), 2);
  QCOMPARE(page.EditDialog()->NameEdit()->text(), QStringLiteral("Fan"));
  // The dialogs are closed asynchronously, so the test waits for both pointers to clear.
  page.CloseDialogs();
  QVERIFY(QTest::qWaitFor(
      [&] { return page.EditDialog() == nullptr && page.LightDialog() == nullptr; }));
}

void ZwaveDialogsTest::listButtonsNeedAConnection() {
  Rig rig(1);
  ui::CDlgZwaveList page(rig.services);
  auto* del = qobject_cast<QPushButton*>(ui::FindCtrl(&page, lid::kDelete));
  auto* add = qobject_cast<QPushButton*>(ui::FindCtrl(&page, lid::kAdd));
  QCOMPARE(del->text(), QStringLiteral("Delete plug"));
  QCOMPARE(add->text(), QStringLiteral("Add plug"));
  // A pending add step is set first, to show that Delete resets it to 0. Delete sends the same
  // exclusion-start frame as Add, logged as "Remove plug 75 0 0 0".
  rig.session.PlugStore().addRemoveStep = 1;
  rig.usb.Clear();
  del->click();
  QCOMPARE(rig.usb.Bodies(), std::vector<Bytes>{kStartExclusion});
  QCOMPARE(rig.commands, QStringList{QStringLiteral("Remove plug 75 0 0 0")});
  QCOMPARE(rig.session.PlugStore().addRemoveStep.load(), 0);
  rig.Disconnect();
  rig.usb.Clear();
  // Without a link, each button posts its own notice. Neither sends anything, and Add opens no
  // edit dialog.
  del->click();
  add->click();
  QVERIFY(rig.usb.Bodies().empty());
  QVERIFY(page.EditDialog() == nullptr);
  QCOMPARE(rig.notices, (QStringList{QStringLiteral("Please connect device! 1100"),
                                     QStringLiteral("Please connect device! 1100")}));
}

void ZwaveDialogsTest::everyControlIsNamed_data() {
  QTest::addColumn<int>("language");
  QTest::newRow("zh") << 0;
  QTest::newRow("en") << 1;
}

void ZwaveDialogsTest::everyControlIsNamed() {
  QFETCH(int, language);
  Rig rig(language);
  rig.AddPlug(2, core::plugs::kSwitchPlug, u"Fan");
  rig.AddPlug(3, core::plugs::kDimmerPlug, u"Lamp");
  ui::CDlgZwaveList page(rig.services);
  page.show();
  // Opens the page's switch dialog for plug 2 and its edit dialog for plug 3. A separate light
  // dialog is opened for plug 3 too, so all four windows are checked.
  page.OpenPlug(2);
  page.EditPlug(3);
  ui::CDlgZwaveLight light(rig.services, 3);
  light.show();
  for (QWidget* w :
       std::initializer_list<QWidget*>{&page, page.SwitchDialog(), page.EditDialog(), &light}) {
    // The check must report more than zero controls for each window.
    QVERIFY(pagetest::CheckEveryControlNamed(w) > 0);
  }
  const bool en = language == 1;
  QCOMPARE(Name(page.List()), en ? QStringLiteral("Device list") : QStringLiteral("设备列表"));
  // A combo box speaks its choice; its label is its name.
  QCOMPARE(page.EditDialog()->TypeCombo()->accessibleName(),
           en ? QStringLiteral("Type") : QStringLiteral("类型"));
  // Plug 3 is a dimmer, so the combo's accessible value is the dimmer type's name.
  QCOMPARE(QAccessible::queryAccessibleInterface(page.EditDialog()->TypeCombo())
               ->text(QAccessible::Value),
           en ? QStringLiteral("Knob") : QStringLiteral("调压插座"));
  QCOMPARE(Name(light.Slider()), en ? QStringLiteral("Voltage:") : QStringLiteral("电压:"));
  // The items speak their name and type.
  QAccessibleInterface* list = QAccessible::queryAccessibleInterface(page.List());
  QStringList spoken;
  for (int i = 0; i < list->childCount(); ++i) spoken << list->child(i)->text(QAccessible::Name);
  // On failure, the joined item texts are printed to show what was actually spoken.
  QVERIFY2(spoken.contains(en ? QStringLiteral("Lamp, Knob") : QStringLiteral("Lamp, 调压插座")),
           qPrintable(spoken.join('|')));
  QAccessibleInterface* value = QAccessible::queryAccessibleInterface(light.Slider());
  // No node value was set for plug 3, and the slider's accessible value reads 0.
  QCOMPARE(value->valueInterface()->currentValue().toInt(), 0);
}

QTEST_MAIN(ZwaveDialogsTest)
#include "zwave_dialogs_test.moc"
