/*
 * Runs the plug subcommands: list the plugs, set a node's value, show or run a scene, and back up
 * or restore the plug controller's whole memory. Every command connects and identifies the
 * processor. List, set and the scene commands also read the node list and need the controller node
 * to be present. List and the scene commands then read all plug data into the session's PlugStore
 * and take their output from it. Restore checks its file before connecting and confirms its write
 * by reading the memory back.
 */
#include "cli/plug_commands.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <iostream>
#include <nlohmann/json.hpp>

#include "cli/connection.h"
#include "cli/messages.h"
#include "cli/safe_text.h"
#include "core/plugs/callback_ids.h"
#include "core/presets/file_io.h"
#include "core/presets/plug_memory_file.h"

namespace cli {
namespace {

using namespace std::chrono_literals;
using namespace core::plugs;

const char* TypeName(std::uint8_t type) {
  switch (type) {
    case kSwitchPlug:
      return "switch";
    case kDimmerPlug:
      return "dimmer";
    default:
      return "unnamed";
  }
}

// A plug's name from plug memory, as JSON takes it and as a line shows it.
std::string JsonName(const PlugStore& store, int node) {
  // Plug names are converted from UTF-16. JSON gets valid UTF-8, and a line gets Shown's escaped
  // form.
  return ValidUtf8(Utf8FromUtf16(store.Record(node).Name()));
}
std::string Name(const PlugStore& store, int node) {
  return Shown(Utf8FromUtf16(store.Record(node).Name()));
}

// Connects and identifies the processor; false (with the reason printed)
// when the link fails or the processor speaks another protocol.
bool ConnectAndIdentify(Connection& c) {
  return c.Connect() && c.Identify();
}

// Connects, identifies and reads the node list; false (with the reason
// printed) when the link or the plug controller fails.
bool ConnectPlugs(Connection& c) {
  if (!ConnectAndIdentify(c)) return false;
  // A failed node-list read and a missing controller node give the same message.
  if (!c.session().Plugs().GetNodeList() || !c.session().PlugStore().Present(kControllerNode)) {
    Error(c.Where() + ": the plug controller does not answer");
    return false;
  }
  return true;
}

bool ReadPlugData(Connection& c) {
  if (c.session().Plugs().ReadAllPlugData()) return true;
  c.ExplainFailure(c.session().Plugs().LastTransferFailure());
  return false;
}

// Maps a node value to text. 0 is off, and 99 and 255 are on. 128..191 are send key 1..64, and
// 192..254 are learn key 1..63. Any other value is scaled by 100/99 with integer division, so 50
// shows "50%" and 120 shows "121%".
std::string ValueText(std::uint8_t value) {
  if (value == 0) return "off";
  if (value == 99) return "on";
  if (value == 255) return "on (255)";
  if (value >= 128 && value < 192) return "send key " + std::to_string(value - 128 + 1);
  if (value >= 192) return "learn key " + std::to_string(value - 192 + 1);
  return std::to_string(value * 100 / 99) + "%";
}

}  // namespace

Exit PlugsListCommand(const HostPort& host, bool json) {
  Connection c(host);
  if (!ConnectPlugs(c) || !ReadPlugData(c)) return kFailed;
  const PlugStore& store = c.session().PlugStore();
  nlohmann::json list = nlohmann::json::array();
  // Type and name come from the node's record in plug memory. The JSON value comes from
  // Node(node).
  for (int node : store.PlugNodes()) {
    const PlugRecord r = store.Record(node);
    if (json) {
      list.push_back({{"node", node},
                      {"type", TypeName(r.Type())},
                      {"name", JsonName(store, node)},
                      {"value", store.Node(node).value}});
    } else {
      std::cout << node << "\t" << TypeName(r.Type()) << "\t" << Name(store, node) << "\n";
    }
  }
  if (json) std::cout << JsonText(list) << "\n";
  return std::cout.good() ? kDone : kFailed;
}

Exit PlugsSetCommand(const HostPort& host, int node, int value) {
  Connection c(host);
  if (!ConnectPlugs(c)) return kFailed;
  if (!c.session().PlugStore().Present(node)) {
    Error("node " + std::to_string(node) + " is not in the plug controller's network");
    return kFailed;
  }
  // The value is narrowed to a byte, and its callback id is what marks the controller's transmit
  // event for this set.
  const auto v = static_cast<std::uint8_t>(value);
  // Earlier events are cleared before sending, so an old transmit with the same callback id cannot
  // be taken as this set's answer.
  c.ClearPlugEvents();
  if (!c.session().Plugs().SetNodeValue(static_cast<std::uint8_t>(node), v)) return c.Failed("set");
  const std::uint8_t callback = NodeValueCallbackId(v);
  // Waits up to 6 s for a Transmit event with the matching callback id. A nonzero status means the
  // node did not acknowledge.
  const auto e = c.WaitPlugEvent(
      [&](const PlugEvent& e) {
        return e.kind == PlugEvent::Kind::Transmit && e.callbackId == callback;
      },
      6s);
  if (!e) {
    Error("node " + std::to_string(node) + ": no answer from the plug controller");
    return kFailed;
  }
  if (e->status != 0) {
    Error("node " + std::to_string(node) + " is not reachable (it did not acknowledge the value)");
    return kFailed;
  }
  return kDone;
}

Exit PlugsSceneShowCommand(const HostPort& host, int scene) {
  Connection c(host);
  if (!ConnectPlugs(c) || !ReadPlugData(c)) return kFailed;
  const PlugStore& store = c.session().PlugStore();
  int n = 0;
  // Scenes are numbered from 1 on the command line and from 0 in the store. The first empty step
  // ends the listing.
  for (const SceneStep& s : store.SceneAt(scene - 1)) {
    if (s.id == kEmptyStep) break;
    std::cout << ++n << "\t";
    if (s.id == kWaitStep) {
      std::cout << "wait\t" << int(s.value) << " s\n";
    } else if (s.id == kHdmiStep) {
      std::cout << "hdmi\t-\n";
    } else {
      // A node step whose node is not in the network is still listed, with "(absent)" in place of
      // a name.
      std::cout << "node " << int(s.id) << "\t" << ValueText(s.value) << "\t"
                << (store.Present(s.id) ? Name(store, s.id) : std::string("(absent)")) << "\n";
    }
  }
  if (n == 0) std::cout << "scene " << scene << " is empty\n";
  return std::cout.good() ? kDone : kFailed;
}

Exit PlugsSceneRunCommand(const HostPort& host, int scene) {
  Connection c(host);
  if (!ConnectPlugs(c) || !ReadPlugData(c)) return kFailed;
  // A cancelled run exits through Failed. Otherwise every node step must be acknowledged, so 3 of
  // 4 exits kFailed.
  const auto result = c.session().Plugs().RunScene(scene - 1);
  if (result.cancelled) return c.Failed("scene");
  std::cerr << "scene " << scene << ": " << result.acknowledged << " of " << result.nodeSteps
            << " node steps acknowledged\n";
  return result.acknowledged == result.nodeSteps ? kDone : kFailed;
}

Exit PlugsBackupCommand(const HostPort& host, const std::string& path) {
  Connection c(host);
  if (!ConnectAndIdentify(c)) return kFailed;
  c.WatchTransfer("plug memory read");
  if (!c.session().Plugs().ReadWholeMemory()) {
    return c.Failed(c.session().Plugs().LastTransferFailure());
  }
  const PlugMemory memory = c.session().PlugStore().Memory();
  const auto r = core::presets::WriteFileSafely(path, memory);
  if (!r) {
    Error(path + ": cannot write the plug memory: " + std::strerror(r.error));
    return kFailed;
  }
  return kDone;
}

Exit PlugsRestoreCommand(const HostPort& host, const std::string& path) {
  PlugMemory memory{};
  const auto r = core::presets::LoadPlugMemoryFile(path, memory);
  // A wrong-sized file gets its own message before the general file error.
  if (r.code == core::presets::PlugMemoryFileResult::Code::WrongSize) {
    Error(path + ": not a plug memory backup (" + std::to_string(memory.size()) + " bytes)");
    return kFailed;
  }
  if (!r) {
    Error(FileError(r.file));
    return kFailed;
  }
  Connection c(host);
  if (!ConnectAndIdentify(c)) return kFailed;
  c.WatchTransfer("plug memory");
  if (!c.session().Plugs().WriteWholeMemory(memory)) {
    return c.Failed(c.session().Plugs().LastTransferFailure());
  }
  // The store's memory is cleared before the read-back, so the comparison sees only what the
  // controller returned and not the copy just written.
  c.session().PlugStore().SetMemory(PlugMemory{});
  if (!c.session().Plugs().ReadWholeMemory()) {
    return c.Failed(c.session().Plugs().LastTransferFailure());
  }
  // Any difference between the read-back and the file fails the restore, even though the write
  // itself reported success.
  if (c.session().PlugStore().Memory() != memory) {
    Error(c.Where() + ": the plug memory read back differs from " + path);
    return kFailed;
  }
  return kDone;
}

}  // namespace cli
