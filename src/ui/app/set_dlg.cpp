/*
 * Builds and runs a non-modal dialog for the processor's machine settings: power-on and maximum
 * mic and music volumes, volume save mode, surround route, power-on mode, panel lock, HDMI mute
 * and the four factory modes. Refresh fills every control from the settings that
 * DiscardSettingEdits returns. Each user change then edits the working copy through
 * UpdateWorkingSettings, and Apply calls the session's ApplyMachineSettings. Closing or rejecting
 * discards pending edits once, guarded by dropped_. A power-on slider also drives its master
 * volume, and each maximum slider bounds its power-on slider.
 */
#include "ui/app/set_dlg.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>

#include "core/link/machine_settings.h"
#include "core/params/named_params.h"
#include "core/session.h"
#include "ui/app/dialog_style.h"
#include "ui/controls/artwork.h"
#include "ui/controls/ctrl_id.h"
#include "ui/controls/fonts.h"
#include "ui/controls/gdip_button.h"
#include "ui/controls/x_bmp_slider.h"
#include "ui/shell/command_ids.h"
#include "ui/shell/ui_language.h"
#include "ui/shell/focus_wheel.h"

namespace ui {

namespace {

namespace m = ids::machine;
namespace ml = core::link;
using ml::MachineSettings;

// Row indexes used by every two-element array here: 0 is the mic and 1 is music.
constexpr int kMic = 0, kMusic = 1;
constexpr int kStartSlider[2] = {m::kMicStartSlider, m::kMusicStartSlider};
constexpr int kMaxSlider[2] = {m::kMicMaxSlider, m::kMusicMaxSlider};
// The master volume parameter that each row's power-on slider sets in PowerOnMoved and reads in
// PowerOnTicked.
constexpr core::params::ParamName kMaster[2] = {core::params::kMicMasterVolume,
                                                core::params::kMusicMasterVolume};

// Models whose template hides the HDMI mute group.
constexpr const char* kNoHdmiModels[] = {"NR240", "NR580", "NR230", "B470", "ZR07", "B580II"};

// Minimum sizes for DialogButton; Apply and Cancel widen theirs to 84.
constexpr int kModeButtonWidth = 64;
constexpr int kButtonHeight = 28;

// Right-aligned read-out of a slider's value, at least 52 pixels wide.
QLabel* ValueText(QWidget* parent, int id) {
  auto* l = new QLabel(parent);
  SetCtrlId(l, id);
  l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  l->setMinimumWidth(52);
  return l;
}

// Pictured push button used for the four factory modes and for Apply and Cancel; StrongFocus lets
// it take focus by Tab as well as by click.
CGdipButton* DialogButton(QWidget* parent, int id, const QString& caption) {
  auto* b = new CGdipButton(parent);
  SetCtrlId(b, id);
  b->LoadStdImage(art::kDialogButton);
  b->SetCaptionFont(MakeFont(QString::fromUtf8("宋体"), 12));
  b->SetTextColor(Qt::white);
  b->setText(caption);
  b->setFocusPolicy(Qt::StrongFocus);
  b->setMinimumSize(kModeButtonWidth, kButtonHeight);
  return b;
}

}  // namespace

// True unless the model name exactly matches (case-sensitive) one of kNoHdmiModels.
bool CSetDlg::HasHdmi(const std::string& model) {
  return std::none_of(std::begin(kNoHdmiModels), std::end(kNoHdmiModels),
                      [&model](const char* name) { return model == name; });
}

// Either callback may be empty; Apply and RestoreMode test them before calling.
CSetDlg::CSetDlg(core::Session& session, UiLanguage& language,
                 std::function<void(const QString&, int)> showNotice,
                 std::function<void()> showSyncDialog, QWidget* parent)
    : QDialog(parent),
      session_(session),
      language_(language),
      showNotice_(std::move(showNotice)),
      showSyncDialog_(std::move(showSyncDialog)) {
  setObjectName(QStringLiteral("CSetDlg"));
  setModal(false);
  SetDialogBackground(this);
  SetCtrlId(this, ids::kMachineSettingsDialog);
  setWindowTitle(QString::fromUtf8("机器设置"));
  Build();
  // The wheel anywhere over the dialog turns the focused slider.
  qApp->installEventFilter(this);
}

// Removes the application-wide filter that the constructor installed, so no further events reach a
// destroyed dialog.
CSetDlg::~CSetDlg() {
  qApp->removeEventFilter(this);
}

// Two columns sit above a row of buttons. SetFixedSize fixes the dialog at its layout's size hint,
// so showing or hiding the HDMI group resizes it.
void CSetDlg::Build() {
  auto* root = new QVBoxLayout(this);
  root->setSizeConstraint(QLayout::SetFixedSize);
  auto* columns = new QHBoxLayout;
  root->addLayout(columns);
  auto* left = new QVBoxLayout;
  auto* right = new QVBoxLayout;
  columns->addLayout(left);
  columns->addLayout(right);

  // Power-on volumes, then the maximum volumes below them.
  auto* start = new QGroupBox(QString::fromUtf8("开机音量"), this);
  SetCtrlId(start, m::kStartVolumeGroup);
  auto* startGrid = new QGridLayout(start);
  const int startLabels[2] = {m::kMicStartLabel, m::kMusicStartLabel};
  const int startTexts[2] = {m::kMicStartText, m::kMusicStartText};
  const int enables[2] = {m::kMicStartEnable, m::kMusicStartEnable};
  const char* startNames[2] = {"话筒开机音量", "音乐开机音量"};
  // Each power-on row is a label, a slider, a value text and an enable box in grid columns 0 to 3.
  // The box's clicked signal drives PowerOnTicked, and setChecked in Refresh does not emit it.
  for (int row : {kMic, kMusic}) {
    PowerOnRow& r = powerOn_[row];
    r.label = new QLabel(QString::fromUtf8(startNames[row]), start);
    SetCtrlId(r.label, startLabels[row]);
    r.slider = new CXBmpSlider(start);
    SetCtrlId(r.slider, kStartSlider[row]);
    r.text = ValueText(start, startTexts[row]);
    r.enable = new QCheckBox(QString::fromUtf8("启用"), start);
    SetCtrlId(r.enable, enables[row]);
    startGrid->addWidget(r.label, row, 0);
    startGrid->addWidget(r.slider, row, 1);
    startGrid->addWidget(r.text, row, 2);
    startGrid->addWidget(r.enable, row, 3);
    connect(r.enable, &QCheckBox::clicked, this, [this, row](bool on) { PowerOnTicked(row, on); });
  }
  left->addWidget(start);

  auto* maxima = new QGroupBox(this);
  auto* maxGrid = new QGridLayout(maxima);
  const int maxLabels[2] = {m::kMicMaxLabel, m::kMusicMaxLabel};
  const int maxTexts[2] = {m::kMicMaxText, m::kMusicMaxText};
  const char* maxNames[2] = {"话筒最大音量", "音乐最大音量"};
  for (int row : {kMic, kMusic}) {
    maxLabel_[row] = new QLabel(QString::fromUtf8(maxNames[row]), maxima);
    SetCtrlId(maxLabel_[row], maxLabels[row]);
    maxSlider_[row] = new CXBmpSlider(maxima);
    SetCtrlId(maxSlider_[row], kMaxSlider[row]);
    maxText_[row] = ValueText(maxima, maxTexts[row]);
    maxGrid->addWidget(maxLabel_[row], row, 0);
    maxGrid->addWidget(maxSlider_[row], row, 1);
    maxGrid->addWidget(maxText_[row], row, 2);
  }
  // The check boxes' column of the group above: the sliders line up.
  maxGrid->setColumnMinimumWidth(3, powerOn_[0].enable->sizeHint().width());
  left->addWidget(maxima);

  for (CXBmpSlider* s : {powerOn_[0].slider, powerOn_[1].slider, maxSlider_[0], maxSlider_[1]}) {
    s->UseHorizontalStyle();
    // The group boxes have a fill of their own: the slider lets it show.
    s->SetBackground(Qt::transparent);
    // Arguments are maximum first, then minimum, as in ShowPowerOn and MaximumMoved. The initial
    // range is 1..kMaxVolume until Refresh narrows the power-on sliders.
    s->SetRange(ml::machine::kMaxVolume, 1);
    s->setFocusPolicy(Qt::StrongFocus);
    // All four sliders report to SliderMoved, which tells them apart by control id.
    connect(s, &CXBmpSlider::SliderMoved, this, &CSetDlg::SliderMoved);
  }

  // How volumes are saved.
  auto* save = new QGroupBox(QString::fromUtf8("音量保存模式"), this);
  SetCtrlId(save, m::kSaveModeGroup);
  auto* saveLayout = new QHBoxLayout(save);
  saveModeLabel_ = new QLabel(QString::fromUtf8("主音量和输入源："), save);
  SetCtrlId(saveModeLabel_, m::kSaveModeLabel);
  byPower_ = new QRadioButton(QString::fromUtf8("随开关机保存"), save);
  SetCtrlId(byPower_, m::kSaveByPower);
  byMode_ = new QRadioButton(QString::fromUtf8("随模式保存"), save);
  SetCtrlId(byMode_, m::kSaveByMode);
  saveLayout->addWidget(saveModeLabel_);
  saveLayout->addWidget(byPower_);
  saveLayout->addWidget(byMode_);
  saveLayout->addStretch();
  // Id 0 means by power and id 1 means by mode. idClicked fires only on user clicks, so checking a
  // button in Refresh writes nothing back.
  auto* saveGroup = new QButtonGroup(save);
  saveGroup->addButton(byPower_, 0);
  saveGroup->addButton(byMode_, 1);
  connect(saveGroup, &QButtonGroup::idClicked, this, [this](int id) {
    session_.Records().UpdateWorkingSettings([id](MachineSettings& w) {
      ml::SetVolumeSaveMode(w, id == 0 ? ml::VolumeSaveMode::ByPower : ml::VolumeSaveMode::ByMode);
    });
  });
  left->addWidget(save);

  // The surround route.
  auto* route = new QGroupBox(QString::fromUtf8("DTS/AC3 环绕输出路由"), this);
  SetCtrlId(route, m::kRouteGroup);
  auto* routeLayout = new QVBoxLayout(route);
  routes_ = new QButtonGroup(route);
  const int routeIds[3] = {m::kRouteSide, m::kRouteBack, m::kRouteBoth};
  const char* routeNames[3] = {"输出至SL/SR", "输出至SBL/SBR", "输出至SL/SR和SBL/SBR"};
  // Button ids 0..2 are cast directly to SurroundRoute here and in Refresh, so this order must
  // match that enum's values.
  for (int k = 0; k < 3; ++k) {
    route_[k] = new QRadioButton(QString::fromUtf8(routeNames[k]), route);
    SetCtrlId(route_[k], routeIds[k]);
    routes_->addButton(route_[k], k);
    routeLayout->addWidget(route_[k]);
  }
  connect(routes_, &QButtonGroup::idClicked, this, [this](int k) {
    session_.Records().UpdateWorkingSettings(
        [k](MachineSettings& w) { ml::SetSurroundRoute(w, static_cast<ml::SurroundRoute>(k)); });
  });
  left->addWidget(route);
  left->addStretch();

  // Right column: power-on mode, lock, HDMI, factory modes.
  auto* powerOn = new QGroupBox(QString::fromUtf8("开机指定模式"), this);
  SetCtrlId(powerOn, m::kPowerOnGroup);
  auto* powerOnLayout = new QHBoxLayout(powerOn);
  powerOnModeLabel_ = new QLabel(QString::fromUtf8("机器开机指定模式"), powerOn);
  SetCtrlId(powerOnModeLabel_, m::kPowerOnLabel);
  powerOnMode_ = new QComboBox(powerOn);
  SetCtrlId(powerOnMode_, m::kPowerOnMode);
  powerOnMode_->addItems({QStringLiteral("Auto"), QStringLiteral("M1"), QStringLiteral("M2"),
                          QStringLiteral("M3"), QStringLiteral("M4")});
  powerOnModeLabel_->setBuddy(powerOnMode_);
  powerOnLayout->addWidget(powerOnModeLabel_);
  powerOnLayout->addWidget(powerOnMode_);
  // currentIndexChanged also fires on setCurrentIndex in Refresh, hence the refreshing_ guard; an
  // index of -1 (an emptied list) is ignored.
  connect(powerOnMode_, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (refreshing_ || index < 0) return;
    session_.Records().UpdateWorkingSettings(
        [index](MachineSettings& w) { ml::SetPowerOnMode(w, index); });
  });
  right->addWidget(powerOn);

  auto* lock = new QGroupBox(QString::fromUtf8("锁定"), this);
  SetCtrlId(lock, m::kLockGroup);
  auto* lockLayout = new QVBoxLayout(lock);
  panelLock_ = new QCheckBox(QString::fromUtf8("锁定面板"), lock);
  SetCtrlId(panelLock_, m::kPanelLock);
  lockLayout->addWidget(panelLock_);
  connect(panelLock_, &QCheckBox::clicked, this, [this](bool on) {
    session_.Records().UpdateWorkingSettings(
        [on](MachineSettings& w) { ml::SetPanelLocked(w, on); });
  });
  right->addWidget(lock);

  hdmiGroup_ = new QGroupBox(QString::fromUtf8("HDMI静音"), this);
  SetCtrlId(hdmiGroup_, m::kHdmiGroup);
  auto* hdmiLayout = new QVBoxLayout(hdmiGroup_);
  hdmiMute_ = new QCheckBox(QString::fromUtf8("HDMI输出口静音"), hdmiGroup_);
  SetCtrlId(hdmiMute_, m::kHdmiMute);
  hdmiLayout->addWidget(hdmiMute_);
  connect(hdmiMute_, &QCheckBox::clicked, this, [this](bool on) {
    session_.Records().UpdateWorkingSettings([on](MachineSettings& w) { ml::SetHdmiMute(w, on); });
  });
  right->addWidget(hdmiGroup_);

  auto* factory = new QGroupBox(QString::fromUtf8("出厂机器模式"), this);
  SetCtrlId(factory, m::kFactoryModeGroup);
  auto* factoryLayout = new QGridLayout(factory);
  // Four buttons in a 2x2 grid at (k/2, k%2), so M3 goes to row 1, column 0. Each button sends the
  // command kRestoreModeFirst + k.
  for (int k = 0; k < 4; ++k) {
    const int command = ids::kRestoreModeFirst + k;
    modes_[k] = DialogButton(factory, command, QStringLiteral("M%1").arg(k + 1));
    modes_[k]->LoadAltImage(art::kPageButtonSelected);
    factoryLayout->addWidget(modes_[k], k / 2, k % 2);
    connect(modes_[k], &CGdipButton::clicked, this, [this, command] { RestoreMode(command); });
  }
  right->addWidget(factory);
  right->addStretch();

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  apply_ = DialogButton(this, m::kApply, QString::fromUtf8("应用"));
  cancel_ = DialogButton(this, m::kCancel, QString::fromUtf8("取消"));
  apply_->setMinimumWidth(84);
  cancel_->setMinimumWidth(84);
  buttons->addWidget(apply_);
  buttons->addWidget(cancel_);
  root->addLayout(buttons);
  connect(apply_, &CGdipButton::clicked, this, &CSetDlg::Apply);
  connect(cancel_, &CGdipButton::clicked, this, &CSetDlg::Cancel);
  // Names come from the label texts as built; Retext names the controls again after a language
  // change.
  NameControls();
}

// Maps a slider's control id to its widget; null for any other id.
CXBmpSlider* CSetDlg::Slider(int ctrlId) const {
  for (int row : {kMic, kMusic}) {
    if (ctrlId == kStartSlider[row]) return powerOn_[row].slider;
    if (ctrlId == kMaxSlider[row]) return maxSlider_[row];
  }
  return nullptr;
}

// refreshing_ keeps the combo box handler from writing back while controls are set. Clearing
// dropped_ lets the next close discard edits again.
void CSetDlg::Refresh() {
  refreshing_ = true;
  dropped_ = false;
  // What is shown is what the processor holds, and the edits start from it.
  const MachineSettings d = session_.Records().DiscardSettingEdits();
  hdmiGroup_->setVisible(HasHdmi(session_.Records().Identity().ModelName()));
  // Maxima must be shown before the power-on rows, because ShowPowerOn takes its upper bound from
  // the maximum slider's position.
  ShowMaximum(kMic, ml::MaxMicVolume(d));
  ShowMaximum(kMusic, ml::MaxMusicVolume(d));
  // A stored power-on volume of 0 means not set.
  ShowPowerOn(kMic, ml::MicPowerOnVolume(d) != 0, ml::MicPowerOnVolume(d));
  ShowPowerOn(kMusic, ml::MusicPowerOnVolume(d) != 0, ml::MusicPowerOnVolume(d));
  panelLock_->setChecked(ml::PanelLocked(d));
  // Clamped to the five entries Auto and M1..M4, so a stored 7 shows M4 and a negative value shows
  // Auto.
  powerOnMode_->setCurrentIndex(std::clamp(ml::PowerOnMode(d), 0, 4));
  (ml::VolumeSaveModeOf(d) == ml::VolumeSaveMode::ByPower ? byPower_ : byMode_)->setChecked(true);
  hdmiMute_->setChecked(ml::HdmiMute(d));
  // No value here means a route outside the three that the radios offer.
  if (const auto route = ml::SurroundRouteOf(d)) {
    route_[static_cast<int>(*route)]->setChecked(true);
  } else {
    // A route this dialog does not know: no radio chosen.
    routes_->setExclusive(false);
    for (QRadioButton* r : route_) r->setChecked(false);
    routes_->setExclusive(true);
  }
  ShowModeMarks();
  refreshing_ = false;
}

// Clamped to 1..kMaxVolume for both slider and text, so a stored 0 shows 1.
void CSetDlg::ShowMaximum(int row, int volume) {
  const int v = std::clamp(volume, 1, ml::machine::kMaxVolume);
  maxSlider_[row]->SetPos(v);
  maxText_[row]->setText(QString::number(v));
}

// The range upper bound is the maximum slider's current position, e.g. 20 when that slider shows
// 20.
void CSetDlg::ShowPowerOn(int row, bool set, int volume) {
  PowerOnRow& r = powerOn_[row];
  const int maximum = maxSlider_[row]->GetPos();
  // A set power-on volume is 1..maximum (0 would mean "not set"); the
  // slider of one that is not set rests at 0.
  r.slider->SetRange(maximum, set ? 1 : 0);
  r.slider->SetPos(set ? volume : 0);
  r.enable->setChecked(set);
  r.label->setEnabled(set);
  r.text->setEnabled(set);
  r.slider->SetEnabled(set);
  // The number is read back from the slider, so it shows what the slider holds after SetPos rather
  // than the raw volume.
  r.text->setText(set ? QString::number(r.slider->GetPos()) : language_.Pick("无效", "Invalid"));
}

// An id matches at most one of the four sliders; any other id does nothing.
void CSetDlg::SliderMoved(int ctrlId, int position) {
  for (int row : {kMic, kMusic}) {
    if (ctrlId == kStartSlider[row]) PowerOnMoved(row, position);
    if (ctrlId == kMaxSlider[row]) MaximumMoved(row, position);
  }
}

// Runs for a user drag, and from MaximumMoved when a lowered maximum pulls the power-on position
// down.
void CSetDlg::PowerOnMoved(int row, int position) {
  session_.Records().UpdateWorkingSettings([row, position](MachineSettings& w) {
    row == kMic ? ml::SetMicPowerOnVolume(w, position) : ml::SetMusicPowerOnVolume(w, position);
  });
  // The master volume follows, so that the installer hears the level.
  session_.Params().SetParam(kMaster[row], position);
  powerOn_[row].text->setText(QString::number(position));
}

// above is computed before SetRange changes the power-on slider; PowerOnMoved then stores whatever
// position the slider holds after the new range.
void CSetDlg::MaximumMoved(int row, int position) {
  session_.Records().UpdateWorkingSettings([row, position](MachineSettings& w) {
    row == kMic ? ml::SetMaxMicVolume(w, position) : ml::SetMaxMusicVolume(w, position);
  });
  maxText_[row]->setText(QString::number(position));
  PowerOnRow& r = powerOn_[row];
  const bool above = r.slider->GetPos() > position;
  // The minimum is kept, so it stays 1 for a set power-on volume and 0 for one that is not set.
  r.slider->SetRange(position, r.slider->Minimum());
  // A power-on volume above the new maximum comes down with it.
  if (above) PowerOnMoved(row, r.slider->GetPos());
}

// Ticking starts the power-on volume at the current master volume, within the row's maximum;
// unticking stores 0, meaning not set. The stored value is read back from the slider after
// ShowPowerOn.
void CSetDlg::PowerOnTicked(int row, bool ticked) {
  const int master = session_.Params().Mirror(kMaster[row]).AsInt();
  ShowPowerOn(row, ticked, master);
  const int stored = ticked ? powerOn_[row].slider->GetPos() : 0;
  session_.Records().UpdateWorkingSettings([row, stored](MachineSettings& w) {
    row == kMic ? ml::SetMicPowerOnVolume(w, stored) : ml::SetMusicPowerOnVolume(w, stored);
  });
}

// Edits stay in the working copy until this call. dropped_ is cleared so that a later close still
// discards edits made after applying.
void CSetDlg::Apply() {
  session_.ApplyMachineSettings();
  dropped_ = false;
  if (showNotice_) showNotice_(language_.Pick("机器设置已生效!", "Setting valid"), 1100);
}

// close() leads to closeEvent, which discards unapplied edits.
void CSetDlg::Cancel() {
  close();
}

// closeEvent and reject can both reach here for one dismissal; the flag makes repeat calls do
// nothing until Refresh or Apply clears it.
void CSetDlg::DropEdits() {
  if (dropped_) return;
  dropped_ = true;
  session_.Records().DiscardSettingEdits();
}

void CSetDlg::closeEvent(QCloseEvent* event) {
  DropEdits();
  QDialog::closeEvent(event);
}

void CSetDlg::reject() {
  DropEdits();
  QDialog::reject();
}

// Accepts only commands kRestoreModeFirst..kRestoreModeFirst+3. If RestoreDeviceMode fails, the
// marks stay as they are and no sync dialog opens.
void CSetDlg::RestoreMode(int command) {
  const int n = command - ids::kRestoreModeFirst;
  if (n < 0 || n > 3) return;
  if (!session_.RestoreDeviceMode(n)) return;  // no processor
  ShowModeMarks();
  if (showSyncDialog_) showSyncDialog_();
}

// The current mode's button shows its alternate picture; a current mode outside 0..3 marks none.
void CSetDlg::ShowModeMarks() {
  const int current = session_.Records().CurrentMode();
  for (int k = 0; k < 4; ++k) modes_[k]->SetAltImage(k == current);
}

void CSetDlg::Retext() {
  // Whatever the language file gave them, the "not set" texts are ours.
  for (int row : {kMic, kMusic}) {
    if (!powerOn_[row].enable->isChecked()) {
      powerOn_[row].text->setText(language_.Pick("无效", "Invalid"));
    }
  }
  // A title from the language file is kept; only an empty title gets the default.
  if (windowTitle().isEmpty()) setWindowTitle(language_.Pick("机器设置", "Machine Set"));
  NameControls();
}

// Called at the end of Build and from Retext, after the label texts may have changed.
void CSetDlg::NameControls() {
  // Sliders and value texts are named after their labels, the list after
  // its label; the rest carry their own texts.
  for (int row : {kMic, kMusic}) {
    const QString start = powerOn_[row].label->text();
    powerOn_[row].slider->setAccessibleName(start);
    powerOn_[row].text->setAccessibleName(start);
    const QString max = maxLabel_[row]->text();
    maxSlider_[row]->setAccessibleName(max);
    maxText_[row]->setAccessibleName(max);
  }
  powerOnMode_->setAccessibleName(powerOnModeLabel_->text());
  for (CGdipButton* b : modes_) {
    // With its built text, the first button is named "Default mode M1" in English.
    b->setAccessibleName(language_.Pick("出厂机器模式 ", "Default mode ") + b->text());
  }
}

// The filter is installed on the whole application, so it sees every object's events;
// WheelToFocusedSlider decides which ones to take.
bool CSetDlg::eventFilter(QObject* watched, QEvent* event) {
  return WheelToFocusedSlider(*this, watched, event);
}

}  // namespace ui
