#include "ui/plugs/home_theater_dlg.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QStandardPaths>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>

#include "core/plugs/callback_ids.h"
#include "core/plugs/key_files.h"
#include "core/session.h"
#include "core/trace.h"
#include "ui/controls/ctrl_id.h"
#include "ui/controls/tab_wnd.h"
#include "ui/plugs/plug_run_progress.h"
#include "ui/plugs/remote_learn_dlg.h"
#include "ui/plugs/scene_editor_page.h"
#include "ui/plugs/zwave_dialogs.h"
#include "ui/shell/page_context.h"
#include "ui/shell/prompts.h"
#include "ui/shell/ui_language.h"

namespace ui {

namespace plugs = core::plugs;
using Kind = plugs::PlugEvent::Kind;

namespace {

constexpr int kPowerOnScene = 4;
constexpr int kPowerOffScene = 5;
constexpr std::uint8_t kInclusion = 0x4A;
constexpr std::uint8_t kExclusion = 0x4B;

// The codes of the window's two report handlers.
constexpr int kSceneRunEnded = 1;
constexpr int kSyncFinished = 8;
constexpr int kInclusionCode = 74;
constexpr int kExclusionCode = 75;

const QColor kBackground(240, 240, 240);
const QColor kSelectedPage(0, 0, 255);
const QColor kPressColour(130, 0, 255);
const QColor kDoneColour(255, 0, 210);
const QColor kFailColour(255, 0, 0);

// The model without a plug controller.
constexpr char kModelWithoutPlugs[] = "5P620II";

// The picture of a scene button: a power symbol in a disc, green for the
// power-on scene and red for the power-off one, drawn at `dpr`.
QPixmap ScenePixmap(bool on, qreal dpr) {
  const int side = 40;
  QPixmap pm(QSize(side, side) * dpr);
  pm.setDevicePixelRatio(dpr);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  const QColor colour = on ? QColor(30, 150, 60) : QColor(200, 40, 40);
  p.setPen(Qt::NoPen);
  p.setBrush(colour);
  p.drawEllipse(QRectF(2, 2, side - 4, side - 4));
  p.setPen(QPen(Qt::white, 3.4, Qt::SolidLine, Qt::RoundCap));
  p.setBrush(Qt::NoBrush);
  p.drawArc(QRectF(11, 12, 18, 18), 125 * 16, 290 * 16);
  p.drawLine(QPointF(20, 8), QPointF(20, 19));
  return pm;
}

// Sharp on every screen: drawn for the usual pixel ratios.
QIcon SceneIcon(bool on) {
  QIcon icon;
  for (qreal dpr : {1.0, 1.5, 2.0, 3.0}) icon.addPixmap(ScenePixmap(on, dpr));
  return icon;
}

// Fills a caption the language file left empty.
void Fallback(QAbstractButton* b, const UiLanguage& lang, const char* chinese,
              const char* english) {
  if (b->text().isEmpty()) b->setText(lang.Pick(chinese, english));
}

}  // namespace

CDialogHomeTheater::CDialogHomeTheater(PageContext& context, PlugWindowHost& host,
                                       std::filesystem::path keyFolder, QWidget* parent)
    : QDialog(parent),
      context_(context),
      host_(host),
      keyFolder_(std::move(keyFolder)),
      powerOn_(new QToolButton(this)),
      powerOff_(new QToolButton(this)),
      pageGroup_(new QButtonGroup(this)),
      reset_(new QPushButton(this)),
      help_(new QPushButton(this)),
      tabs_(new CTabWnd(this)),
      runWatch_(new QTimer(this)) {
  using namespace ids::home_theater;
  setObjectName(QStringLiteral("CDialogHomeTheater"));
  SetDialogId(this, kDialog);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, kBackground);
  setPalette(pal);
  setAutoFillBackground(true);
  setSizeGripEnabled(true);

  for (auto [button, id, on] :
       {std::tuple{powerOn_, kPowerOn, true}, {powerOff_, kPowerOff, false}}) {
    SetCtrlId(button, id);
    button->setIcon(SceneIcon(on));
    button->setIconSize(QSize(40, 40));
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setAutoRaise(true);
    button->setMinimumWidth(84);
  }
  connect(powerOn_, &QToolButton::clicked, this, &CDialogHomeTheater::PowerOn);
  connect(powerOff_, &QToolButton::clicked, this, &CDialogHomeTheater::PowerOff);

  const int pageIds[] = {kPlugList, kSceneList, kLearn};
  for (int i = 0; i < 3; ++i) {
    auto* b = new QPushButton(this);
    SetCtrlId(b, pageIds[i]);
    b->setCheckable(true);
    b->setAutoDefault(false);
    b->setMinimumHeight(34);
    pageGroup_->addButton(b, i);
    pageButtons_[i] = b;
  }
  pageGroup_->setExclusive(true);
  connect(pageGroup_, &QButtonGroup::idClicked, this, &CDialogHomeTheater::SelectPage);
  SetCtrlId(reset_, kReset);
  SetCtrlId(help_, kHelp);
  for (QPushButton* b : {reset_, help_}) {
    b->setAutoDefault(false);
    b->setMinimumHeight(34);
  }
  connect(reset_, &QPushButton::clicked, this, &CDialogHomeTheater::Reset);
  connect(help_, &QPushButton::clicked, this, &CDialogHomeTheater::Help);

  // The pages: the plug list, the scene editor and the key page.
  PlugServices services;
  services.context = &context_;
  services.startPlugCommand = [this](const QString& text, std::uint8_t code, std::uint8_t node,
                                     std::uint8_t value, int delayMs) {
    host_.StartPlugCommand(text, code, node, value, delayMs);
  };
  services.reloadLists = [this] { Refresh(); };
  SetCtrlId(tabs_, kTabs);
  plugs_ = new CDlgZwaveList(services);
  scenes_ = new CDialogZwaveRemoter(context_, plugs::KeyFiles(keyFolder_));
  learn_ = new CRemoteLearnDlg(context_, keyFolder_);
  for (QWidget* page : std::initializer_list<QWidget*>{plugs_, scenes_, learn_})
    tabs_->AddPage(page);
  QSize pages;
  for (QWidget* page : std::initializer_list<QWidget*>{plugs_, scenes_, learn_}) {
    pages = pages.expandedTo(page->sizeHint());
  }
  tabs_->setMinimumSize(pages);
  tabs_->Arrange();
  connect(scenes_, &CDialogZwaveRemoter::SceneRunEnded, this, &CDialogHomeTheater::Refresh);

  auto* bar = new QHBoxLayout;
  bar->setSpacing(6);
  bar->addWidget(powerOn_);
  bar->addWidget(powerOff_);
  bar->addSpacing(12);
  for (QPushButton* b : pageButtons_) bar->addWidget(b, 0, Qt::AlignVCenter);
  bar->addStretch(1);
  bar->addWidget(reset_, 0, Qt::AlignVCenter);
  bar->addWidget(help_, 0, Qt::AlignVCenter);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(10, 8, 10, 10);
  layout->addLayout(bar);
  layout->addWidget(tabs_, 1);

  // A cancelled or timed-out addition or removal may have changed the
  // controller's nodes half-way: the lists show what it now has.
  host_.SetWaitCancelled(this, [this](std::uint8_t code) {
    if (code == kInclusion || code == kExclusion) Refresh();
  });

  // A run that ended without its report (the link closed) leaves no busy
  // window behind: gone when the runs have been idle for two looks.
  runWatch_->setInterval(kRunWatchMs);
  connect(runWatch_, &QTimer::timeout, this, [this] {
    if (context_.session.PlugRuns().Active()) {
      idleTicks_ = 0;
    } else if (++idleTicks_ >= 2) {
      EndBusy();
      Refresh();
    }
  });

  SelectPage(kPlugsPage);
  Refresh();
  QTimer::singleShot(kSyncDelayMs, this, &CDialogHomeTheater::SynchroniseOnce);
}

CDialogHomeTheater::~CDialogHomeTheater() {
  host_.ClearWaitCancelled(this);
  // A run still going stops with the window.
  if (running_ != Run::None) context_.session.PlugRuns().Cancel();
}

QSize CDialogHomeTheater::sizeHint() const {
  return QDialog::sizeHint().expandedTo(QSize(760, 540));
}

void CDialogHomeTheater::Retext() {
  using namespace ids::home_theater;
  const UiLanguage& lang = context_.language;
  const LanguageFile& file = lang.File();
  setWindowTitle(file.Title(kDialog));
  if (windowTitle().isEmpty()) setWindowTitle(lang.Pick("智能插座", "Smart plug"));
  powerOn_->setText(file.Control(kDialog, kPowerOnCaption));
  powerOff_->setText(file.Control(kDialog, kPowerOffCaption));
  for (QAbstractButton* b : pageGroup_->buttons()) b->setText(QString());
  reset_->setText(QString());
  help_->setText(QString());
  lang.ApplyDialogTexts(this, kDialog);
  Fallback(powerOn_, lang, "开机情景", "Power ON");
  Fallback(powerOff_, lang, "关机情景", "Power OFF");
  Fallback(pageButtons_[kPlugsPage], lang, "插座列表", "Plug list");
  Fallback(pageButtons_[kScenesPage], lang, "情景编辑", "Scene list");
  Fallback(pageButtons_[kLearnPage], lang, "遥控学习", "Learn");
  Fallback(reset_, lang, "复位插座", "Reset");
  Fallback(help_, lang, "查看帮助", "Help");
  tabs_->setAccessibleName(lang.Pick("插座页面", "Plug pages"));
  plugs_->Retext();
  scenes_->Retext();
  learn_->Retext();
}

void CDialogHomeTheater::Refresh() {
  plugs_->Reload();
  scenes_->ReloadPlugs();
  scenes_->ReloadSceneNames();
  // Steps not saved yet stay: Save, or choosing the scene again, decides
  // about them, not a plug being added elsewhere.
  if (!scenes_->Modified()) scenes_->LoadScene();
  learn_->Refresh();
}

void CDialogHomeTheater::SelectPage(int page) {
  if (page < kPlugsPage || page > kLearnPage) return;
  page_ = page;
  tabs_->Select(page);
  for (int i = 0; i < 3; ++i) {
    QPushButton* b = pageButtons_[i];
    b->setChecked(i == page);
    QPalette pal = b->palette();
    pal.setColor(QPalette::ButtonText, i == page ? kSelectedPage : QColor(Qt::black));
    b->setPalette(pal);
  }
}

void CDialogHomeTheater::closeEvent(QCloseEvent* event) {
  plugs_->CloseDialogs();
  QDialog::closeEvent(event);
}

void CDialogHomeTheater::CloseAll() {
  plugs_->CloseDialogs();
  close();
}

void CDialogHomeTheater::Notice(const char* chinese, const char* english) {
  if (context_.showNotice) context_.showNotice(context_.language.Pick(chinese, english), kNoticeMs);
}

void CDialogHomeTheater::StartBusy(Run run, const QString& text) {
  running_ = run;
  cancelled_ = false;
  idleTicks_ = 0;
  // The rest of the application waits: the run needs the link to itself.
  busy_ =
      ShowPlugRunProgress(this, context_, text, context_.language.Pick("智能插座", "Smart plug"),
                          Qt::ApplicationModal, [this] { cancelled_ = true; });
  busy_->setObjectName(QStringLiteral("PlugRunBusy"));
  runWatch_->start();
}

void CDialogHomeTheater::EndBusy() {
  running_ = Run::None;
  runWatch_->stop();
  ClosePlugRunProgress(busy_);
  busy_ = nullptr;
}

void CDialogHomeTheater::SynchroniseOnce() {
  core::Session& session = context_.session;
  if (running_ != Run::None || !session.IsOpen() || session.PlugStore().synchronised) return;
  if (!session.PlugRuns().StartReadPlugs()) return;
  StartBusy(Run::Sync, context_.language.Pick("同步插座数据，请稍等……", "synchronize data..."));
}

void CDialogHomeTheater::RunScene(int scene) {
  core::Session& session = context_.session;
  if (!session.IsOpen()) {
    Notice("请先连接设备!", "Please connect device!");
    return;
  }
  if (running_ != Run::None || !session.PlugRuns().StartScene(scene)) {
    Notice("插座正忙，请稍后再试", "The plugs are busy, please try again later");
    return;
  }
  StartBusy(Run::Scene, scene == kPowerOnScene
                            ? context_.language.Pick("调用开机情景……", "Power on ")
                            : context_.language.Pick("调用关机情景……", "Power off"));
}

void CDialogHomeTheater::Reset() {
  core::Session& session = context_.session;
  if (!session.IsOpen()) return;
  const UiLanguage& lang = context_.language;
  // Everything the controller knows goes, and the learnt keys with it:
  // the user says so first.
  QPointer<CDialogHomeTheater> alive(this);
  const bool yes = context_.prompts.Question(
      this, lang.Pick("复位插座", "Reset"),
      lang.Pick("复位将删除所有插座、情景和学习过的遥控键，确定复位吗？",
                "Resetting removes every plug, scene and learnt key. Reset the plugs?"));
  // The processor may have gone while the question was up.
  if (!yes || !alive || !session.IsOpen()) return;
  if (running_ != Run::None || !session.PlugRuns().StartResetPlugs()) {
    Notice("插座正忙，请稍后再试", "The plugs are busy, please try again later");
    return;
  }
  StartBusy(Run::Reset, lang.Pick("正在复位，请稍等……", "Resetting, wait a moment"));
}

bool CDialogHomeTheater::ResetEnded(bool answered) {
  // The key files belong to nodes the controller no longer has; a reset
  // the controller did not carry out leaves them to the plugs still there.
  return !answered || plugs::KeyFiles(keyFolder_).DeleteAll();
}

QString CDialogHomeTheater::HelpPath() const {
  const QString mine = context_.language.Pick("smart-plugs-zh.html", "smart-plugs-en.html");
  const QString other = context_.language.Pick("smart-plugs-en.html", "smart-plugs-zh.html");
  // The data folders, then beside the program (an installation outside
  // them, or the build tree).
  const QString beside =
      QCoreApplication::applicationDirPath() + QStringLiteral("/../share/doc/dsptuner/");
  for (const QString& name : {mine, other}) {
    QString path = QStandardPaths::locate(QStandardPaths::GenericDataLocation,
                                          QStringLiteral("doc/dsptuner/") + name);
    if (path.isEmpty() && QFileInfo::exists(beside + name))
      path = QFileInfo(beside + name).canonicalFilePath();
    if (!path.isEmpty()) return path;
  }
  return {};
}

bool CDialogHomeTheater::Help() {
  const QString path = HelpPath();
  if (path.isEmpty()) return false;
  return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

// ---- Reports

void CDialogHomeTheater::PlugMessage(const plugs::PlugEvent& event) {
  // The pages first: what the window does next may show a message, and
  // the window may be gone by the time that returns.
  scenes_->PlugMessage(event);
  learn_->PlugMessage(event);
  switch (event.kind) {
    case Kind::SceneRun:
      if (event.ended) ProcessDlgMsg(kSceneRunEnded, 1);
      break;
    case Kind::SyncEnded:
      ProcessDlgMsg(kSyncFinished, event.synchronised ? 1 : 0);
      break;
    case Kind::NodeValue:
    case Kind::Transmit:
    case Kind::Inclusion:
    case Kind::Exclusion:
      ProcessZwaveMsg(event);
      break;
    case Kind::ControllerReset:
      break;
  }
}

void CDialogHomeTheater::ProcessDlgMsg(int code, int value) {
  core::Trace("ProcessDlgMsg\n");
  if (code == kSceneRunEnded) {
    core::Trace("ZWAVE_LOADMODE\n");
    if (value != 1) return;
    if (running_ == Run::Scene) EndBusy();
    Refresh();
  } else if (code == kSyncFinished) {
    core::Trace("ZWAVE_SYNFINISH\n");
    const Run run = running_;
    const bool cancelled = cancelled_;
    // Whether the controller answered this run (a reset leaves the store's
    // flag as the last read set it).
    const bool answered = value != 0;
    EndBusy();
    const bool keysGone = run != Run::Reset || cancelled || ResetEnded(answered);
    Refresh();
    // The messages come last: the window may be gone once they return.
    const UiLanguage& lang = context_.language;
    if (!keysGone) {
      context_.prompts.Message(
          this, lang.Pick("提示", "Tip"),
          lang.Pick("部分遥控键文件无法删除", "Some key files could not be deleted"),
          Prompts::Icon::Warning);
      return;
    }
    // A run the user stopped needs no explanation.
    if (answered || cancelled) return;
    const bool noPlugs = context_.session.Records().Identity().ModelName() == kModelWithoutPlugs;
    context_.prompts.Message(this, lang.Pick("提示", "Tip"),
                             noPlugs ? lang.Pick("同步失败！该机型无此功能！", "Please don't try.")
                                     : lang.Pick("同步失败！可能智能模块未就绪，请稍等片刻重试！",
                                                 "Please try again later."),
                             Prompts::Icon::Warning);
  }
}

void CDialogHomeTheater::ProcessZwaveMsg(const plugs::PlugEvent& event) {
  core::Trace("ProcessZwaveMsg\n");
  switch (event.kind) {
    case Kind::Transmit:
      // A plug's value was set (or the node did not acknowledge it).
      if (event.callbackId == plugs::kValueCallback ||
          (event.callbackId == plugs::kInfraRedCallback && event.status == 1)) {
        host_.StopWaitTimer();
        if (host_.WaitOpen()) host_.FinishWait(0);
        if (event.status == 1) Notice("设置超时", "set timeout");
      }
      break;
    case Kind::Inclusion:
      Inclusion(event.node, event.status);
      break;
    case Kind::Exclusion:
      Exclusion(event.node, event.status);
      break;
    default:
      // The blaster's learning and sending reports are the key page's.
      break;
  }
}

void CDialogHomeTheater::ShowText(const QString& text, const QColor& color) {
  host_.ShowWaitText(text, color);
}

void CDialogHomeTheater::FailWait(const QString& text) {
  if (!host_.WaitOpen()) return;
  host_.ShowWaitText(text, kFailColour);
  host_.FinishWait(kFinishMs);
}

void CDialogHomeTheater::Inclusion(int node, int status) {
  const UiLanguage& lang = context_.language;
  plugs::PlugStore& store = context_.session.PlugStore();
  switch (status) {
    case plugs::kLearnReady:
      ShowText(store.addRemoveStep == 0
                   ? lang.Pick("请长按3秒确认添加", "Press and hold 3 second")
                   : lang.Pick("请长按3秒第二次确认", "Press and hold 3 second"),
               kPressColour);
      break;
    case plugs::kLearnNodeFound:
      ShowText(lang.Pick("已确认，请稍等", "Confirmed! Please wait..."), kDoneColour);
      break;
    case plugs::kLearnAdded: {
      // The store already holds the pending record at the new node: it
      // goes to the plug memory.
      const plugs::PlugRecord record = store.Record(node);
      context_.session.Plugs().WritePlugRecord(node, record.Type(), record.Name());
      host_.StopWaitTimer();
      if (host_.WaitOpen()) host_.FinishWait(0);
      Refresh();
      break;
    }
    case plugs::kLearnFailed:
      FailWait(lang.Pick("添加失败，请重试", "Add failed,please retry"));
      break;
    default:
      break;
  }
}

void CDialogHomeTheater::Exclusion(int node, int status) {
  const UiLanguage& lang = context_.language;
  core::Session& session = context_.session;
  plugs::PlugStore& store = session.PlugStore();
  const bool adding = store.addRemoveStep != 0;
  switch (status) {
    case plugs::kLearnRemoved:
      session.StopPlugExclusion();
      plugs::KeyFiles(keyFolder_).DeleteKeyFile(node);
      if (!adding) {
        host_.StopWaitTimer();
        if (host_.WaitOpen()) host_.FinishWait(0);
        Refresh();
      } else if (host_.WaitOpen()) {
        // The plug has left whatever network it was in: now it joins ours,
        // with the second press.
        session.StartPlugCommand(kInclusion, 0, 0);
        host_.ContinueWait(kInclusion);
      }
      break;
    case plugs::kLearnFailed:
      host_.StopWaitTimer();
      FailWait(lang.Pick("删除失败，请重试", "Remove failed,please retry"));
      break;
    default:
      ShowText(adding ? lang.Pick("请长按3秒第一次确认", "Press and hold 3 second")
                      : lang.Pick("请长按3秒确认删除", "Press and hold 3 second"),
               kPressColour);
      break;
  }
}

}  // namespace ui
