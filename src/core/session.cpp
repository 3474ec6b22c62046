/*
 * Ties the link, its TCP and USB transports, the dispatcher, the sync and plug runs and the
 * records together, and turns each user-level operation into command bytes sent through the link.
 * The constructor registers the transports, the plug sink and the read-all starter. The destructor
 * closes the transports, stops the writer and joins every run before it unregisters them, so no
 * thread is left holding a cleared pointer. The ModeLoad hold on the poll gate is taken in
 * LoadModeWith and handed to the read-all starter, and each connect or disconnect releases it.
 */
#include "core/session.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

#include "core/link/commands.h"
#include "core/plugs/zwave_frames.h"

namespace core {

// usb_ is built with *hid_, so hid_ must already be set at that point; it is declared before usb_
// in the class, which makes this dereference valid.
Session::Session(std::unique_ptr<link::HidBackend> hid)
    : hid_(hid ? std::move(hid) : link::MakeHidapiBackend()),
      usb_(link_, dispatcher_, records_, *hid_) {
  records_.ResetToStartup();
  params_.BuildDefaultImage();
  params_.DecodeImage();
  link_.SetTransport(link::LinkType::Tcp, &tcp_);
  link_.SetTransport(link::LinkType::Usb, &usb_);
  dispatcher_.SetPlugSink(&plugLink_);
  dispatcher_.SetReadAllStarter([this] {
    // The run holds the poll gate from here on: a mode load's hold is
    // handed over to it.
    sync_.StartReadAll();
    link_.Gate().Release(link::PollGate::Holder::ModeLoad);
  });
}

// Transports close and the writer stops before the runs are joined. Sinks and transports are
// unregistered only after every thread has been joined.
Session::~Session() {
  tcp_.TcpClose(false);
  usb_.UsbClose(false);
  link_.State().open = false;
  link_.StopWriter();  // also one a test started without a transport link
  sync_.JoinAll();
  plugRuns_.Join();
  dispatcher_.SetPlugSink(nullptr);
  dispatcher_.SetReadAllStarter(nullptr);
  link_.SetTransport(link::LinkType::Tcp, nullptr);
  link_.SetTransport(link::LinkType::Usb, nullptr);
}

void Session::SetTcpTarget(const std::string& address, std::uint16_t port) {
  tcpAddress_ = address;
  tcpPort_ = port;
}

void Session::UseNetwork(const std::string& address, std::uint16_t port) {
  SetTcpTarget(address, port);
  // While a link is open only the target changes, so an open USB link never switches to network
  // mode under its own frames.
  if (!link_.IsOpen()) link_.State().networkMode = true;
}

void Session::ForgetModeLoad() {
  // A load whose answer never came holds the poll no longer than its link.
  link_.Gate().Release(link::PollGate::Holder::ModeLoad);
}

int Session::Connect() {
  if (link_.State().networkMode.load()) return ConnectNetwork(tcpAddress_, tcpPort_);
  return ConnectUsbDevice();
}

int Session::ConnectNetwork(const std::string& address, std::uint16_t port) {
  // Only an open USB link is closed here; an open TCP link is not closed before TcpConnect.
  if (link_.IsOpen() && !link_.State().networkMode.load()) usb_.UsbClose(false);
  link_.State().networkMode = true;
  SetTcpTarget(address, port);
  ForgetModeLoad();
  return tcp_.TcpConnect(address, port);
}

int Session::ConnectUsbDevice() {
  // Switching the mode under an open TCP link would send its frames the
  // USB way; UsbLink::Connect refuses an open link.
  if (link_.IsOpen()) return usb_.Connect();
  link_.State().networkMode = false;
  ForgetModeLoad();
  return usb_.Connect();
}

void Session::Disconnect(bool sendNotice) {
  // TCP is closed only when its link is running, while UsbClose is always called.
  if (tcp_.Running()) tcp_.TcpClose(sendNotice);
  usb_.UsbClose(sendNotice);
  ForgetModeLoad();
}

bool Session::HandleDeviceRemoved(const std::string& path) {
  if (!usb_.IsOpenDevice(path)) return false;
  return usb_.UsbCloseOnRemoval();
}

namespace {
// Out-of-range modes are clamped rather than refused: -1 becomes 0 and 7 becomes 3.
std::uint8_t ModeNumber(int mode) { return static_cast<std::uint8_t>(std::clamp(mode, 0, 3)); }
}  // namespace

bool Session::LoadMode(int mode) { return LoadModeWith(link::cmd::kLoadModeMenu, mode); }

bool Session::LoadModeWith(std::uint8_t command, int mode) {
  if (!link_.IsOpen()) return false;
  const std::uint8_t n = ModeNumber(mode);
  records_.ClearStatus();
  // The hold is taken before the pause and the send, so a status poll cannot go out between the
  // load command and the read-all its answer starts.
  link_.Gate().Hold(link::PollGate::Holder::ModeLoad);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  records_.SetCurrentMode(n);
  Send({command, n});
  return true;
}

void Session::StoreMode(int mode) {
  const std::uint8_t n = ModeNumber(mode);
  // The settings count as saved as soon as the store command is queued, without waiting for any
  // answer.
  records_.SetSettingsChanged(false);
  records_.SetCurrentMode(n);
  Send({link::cmd::kStoreMode, n});
}

void Session::NameAndStoreMode(int mode) {
  const std::uint8_t n = ModeNumber(mode);
  records_.SetCurrentMode(n);
  Send({link::cmd::kNameModeSlot, n});
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  Send({link::cmd::kStoreMode, n});
}

bool Session::RestoreDeviceMode(int mode) { return LoadModeWith(link::cmd::kLoadModeButton, mode); }

void Session::RequestMachineSettings() { Send({link::cmd::kGetMachineSettings}); }

link::MachineSettings Session::ApplyMachineSettings() {
  // Returns the committed copy, and these same bytes follow the 91 command byte.
  const link::MachineSettings settings = records_.CommitSettingEdits();
  std::vector<std::uint8_t> body = {link::cmd::kWriteMachineSettings};
  body.insert(body.end(), settings.begin(), settings.end());
  link_.SendCommandBytes(body);
  return settings;
}

bool Session::PollStatus() {
  // A link whose reader has ended gets no poll even while it still counts as open.
  if (!link_.Gate().Open() || !link_.IsOpen() || link_.State().readerEnded.load()) return false;
  Send({link::cmd::kGetStatus});
  return true;
}

void Session::FactoryReset() { Send({link::cmd::kFactoryReset, link::cmd::kFactoryResetKey}); }

void Session::RequestIdentity() {
  using namespace link::cmd;
  // These five requests go out one after another in this order, each as its own command.
  for (std::uint8_t c : {kGetModelName, kGetProtocol, kGetMcuVersion, kGetDspVersion, kGetMode}) {
    Send({c});
  }
}

void Session::ApplyRemoteKeys(const link::RemoteKeyTable& keys) {
  records_.SetRemoteKeys(keys);
  std::vector<std::uint8_t> body = {link::cmd::kApplyRemoteKeys};
  body.insert(body.end(), keys.begin(), keys.end());
  link_.SendCommandBytes(body);
}

// Unlike the overload above, this writes nothing to the records; it sends the table they already
// hold.
void Session::ApplyRemoteKeys() {
  const link::RemoteKeyTable keys = records_.RemoteKeys();
  std::vector<std::uint8_t> body = {link::cmd::kApplyRemoteKeys};
  body.insert(body.end(), keys.begin(), keys.end());
  link_.SendCommandBytes(body);
}

bool Session::LearnRemoteKey(int function) {
  // The range 1..kRemoteFunctionCount is inclusive, so function 0 is refused.
  if (function < 1 || function > link::kRemoteFunctionCount) return false;
  Send({link::cmd::kLearnKey, static_cast<std::uint8_t>(function)});
  return true;
}

void Session::EndRemoteLearning() {
  // The processor answers a learn request only when a key arrives: without
  // this the end of learning would wait out the reply timeout.
  link_.ReplyReceived();
  Send({link::cmd::kEndLearn});
}

bool Session::StartPlugCommand(std::uint8_t code, std::uint8_t node, std::uint8_t value) {
  using namespace plugs;
  if (code == kSendDataFunction) {
    // Node 0 is refused before any request is built, so no frame goes out for it.
    return node != 0 && SendPlugRequest(link_, SetNodeValueRequest(node, value));
  }
  if (code == kAddNodeFunction) return SendPlugRequest(link_, kStartInclusionRequest);
  if (code == kRemoveNodeFunction) return SendPlugRequest(link_, kStartExclusionRequest);
  return false;
}

bool Session::StopPlugExclusion() {
  return plugs::SendPlugRequest(link_, plugs::kStopExclusionRequest);
}

bool Session::StopPlugWait(std::uint8_t code) {
  const auto stop = plugs::PlugWaitStopRequest(code);
  // A code with no stop request yields an empty optional, and nothing is sent.
  return stop && plugs::SendPlugRequest(link_, *stop);
}

}  // namespace core
