/*
 * Runs the network and USB subcommands. Each command opens a Connection, identifies the processor,
 * acts through its session and maps the outcome to an Exit code. Errors go to stderr through Error
 * or Connection::Failed, results to stdout, and progress notes to stderr. Commands that send a
 * file or a value read and check it before connecting, so bad input sends nothing. Commands that
 * save to a file first read everything from the processor. ParseHostPort fills the HostPort the
 * other commands take.
 */
#include "cli/net_commands.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <nlohmann/json.hpp>

#include "cli/connection.h"
#include "cli/format.h"
#include "cli/param_value.h"
#include "cli/safe_text.h"
#include "core/params/param_table.h"
#include "core/presets/mode_file.h"
#include "core/presets/remote_file.h"
#include "core/session.h"

namespace cli {

// The last colon splits host from port, so "dsp:8080" gives host "dsp" and port 8080. Text with no
// colon is all host and keeps the default port. The port must be all digits in 1..65535, so "dsp:"
// and "dsp:0" fail, and ":80" fails for lack of a host.
bool ParseHostPort(const std::string& text, HostPort& out, std::string& error) {
  out.host = text;
  out.port = core::link::kDefaultTcpPort;
  const auto colon = text.rfind(':');
  if (colon != std::string::npos) {
    out.host = text.substr(0, colon);
    const std::string port = text.substr(colon + 1);
    unsigned value = 0;
    const auto [end, ec] = std::from_chars(port.data(), port.data() + port.size(), value);
    if (ec != std::errc() || end != port.data() + port.size() || value == 0 || value > 65535) {
      error = "bad port in '" + text + "'";
      return false;
    }
    out.port = static_cast<std::uint16_t>(value);
  }
  if (out.host.empty()) {
    error = "no host in '" + text + "'";
    return false;
  }
  return true;
}

Exit InfoCommand(const HostPort& host, bool json) {
  Connection c(host);
  if (!c.Connect()) return kFailed;
  if (!c.Identify()) return kFailed;
  // Identity, board and mode are taken from the session's records once Identify has succeeded.
  const core::link::DeviceIdentity id = c.session().Records().Identity();
  const core::link::BoardInfo board = c.session().Records().Board();
  const std::string boardHex = Hex(board);
  // CurrentMode counts from 0, so both outputs add 1: mode 0 is shown as M1.
  const int mode = c.session().Records().CurrentMode();
  if (json) {
    // In JSON, each text passes through ValidUtf8, and the model name comes with the valid flag
    // that NameShown returns beside its text.
    const ShownName model = NameShown(id.ModelName());
    std::cout << JsonText({{"host", ValidUtf8(c.Where())},
                           {"model", model.text},
                           {"modelNameValid", model.valid},
                           {"protocol", id.ProtocolVersion()},
                           {"mcuVersion", ValidUtf8(id.McuVersion())},
                           {"dspVersion", ValidUtf8(id.DspVersion())},
                           {"mode", mode + 1},
                           {"board", board}})
              << "\n";
  } else {
    std::cout << "host      " << c.Where() << "\nmodel     " << NameText(id.ModelName())
              << "\nprotocol  " << id.ProtocolVersion() << "\nMCU       " << Shown(id.McuVersion())
              << "\nDSP       " << Shown(id.DspVersion()) << "\nmode      M" << mode + 1
              << "\nboard     " << boardHex << "\n";
  }
  return kDone;
}

Exit ReadCommand(const HostPort& host, const std::string& path) {
  Connection c(host);
  if (!ReadEverything(c)) return kFailed;
  // Reached only after ReadEverything succeeded, so the file gets the settings as they were just
  // read.
  const auto saved = core::presets::SaveModeFileAsRead(c.session(), path);
  if (!saved) {
    Error(FileError(saved));
    return kFailed;
  }
  std::cerr << "saved " << NameText(c.session().Records().Identity().ModelName()) << " M"
            << c.session().Records().CurrentMode() + 1 << " to " << path << "\n";
  return kDone;
}

Exit WriteCommand(const HostPort& host, const std::string& path, const WriteOptions& options) {
  // The store slot is chosen in this order: --no-store means none, then an explicit slot 1..4
  // becomes 0..3 (slot 2 gives 1), and otherwise ModeSlotFromFileName decides from the path.
  const int slot = options.noStore        ? core::presets::kNoModeSlot
                   : options.slot != 0    ? options.slot - 1
                                          : core::presets::ModeSlotFromFileName(path);
  // Size, version and every value are checked before any connection.
  core::presets::ModeFile file;
  const auto read = core::presets::ReadModeFile(path, file);
  if (!read) {
    Error(FileError(read) + "; nothing was written");
    return kFailed;
  }
  Connection c(host);
  if (!c.Connect()) return kFailed;
  if (!c.Identify()) return kFailed;  // the model decides the music input adaptation
  // Unless --force is given, a file saved from another model is refused. SameModel compares
  // against the identity that Identify just filled.
  if (!options.force && !core::presets::SameModel(file, c.session())) {
    Error(path + ": saved from a " + NameText(file.header.ModelName()) +
          ", but the processor is a " + NameText(c.session().Records().Identity().ModelName()) +
          "; nothing was written (--force writes it anyway)");
    return kFailed;
  }
  // The file's values are put into the session first. WatchTransfer is set up before WriteAll, so
  // the transfer is watched under the label "write".
  core::presets::ApplyModeFile(c.session(), file);
  c.WatchTransfer("write");
  if (const core::link::SyncResult r = c.session().Sync().WriteAll(); !r) {
    return c.Failed(r);
  }
  // After a full write the processor holds the session's settings, so the changed flag is cleared
  // before any store.
  c.session().Records().SetSettingsChanged(false);
  std::cerr << "wrote " << path << " to " << c.Where() << "\n";
  if (slot == core::presets::kNoModeSlot) return kDone;

  // The store runs only after the write succeeded. It counts as failed if the session closed or
  // its answer does not arrive within kAnswerWait.
  c.session().NameAndStoreMode(slot);
  if (!c.session().IsOpen() || !c.session().AwaitLastAnswer(kAnswerWait)) {
    return c.Failed("store");
  }
  std::cerr << "stored into M" << slot + 1 << "\n";
  return kDone;
}

Exit SetCommand(const HostPort& host, int module, int param, const std::string& text) {
  core::params::ParamValue value;
  std::string error;
  // The value is parsed and range-checked before connecting, so a bad value exits as bad usage and
  // nothing is sent.
  if (!ParseParamValue(module, param, text, value, error)) {
    Error(error);
    return kBadUsage;
  }
  Connection c(host);
  if (!c.Connect()) return kFailed;
  if (!c.Identify()) return kFailed;
  c.session().Params().SetParam(module, param, value);
  if (!c.session().AwaitLastAnswer(kAnswerWait)) return c.Failed("set");
  std::cout << DescribeSetting(module, param, value) << "\n";
  return kDone;
}

Exit ModeCommand(const HostPort& host, const std::string& action, int slot) {
  // Slots are 1..4 on the command line and 0..3 in the request: slot 3 sends 2.
  if (slot < 1 || slot > 4) {
    Error("mode slot must be 1..4 (M1..M4)");
    return kBadUsage;
  }
  const auto n = static_cast<std::uint8_t>(slot - 1);
  Connection c(host);
  if (!c.Connect()) return kFailed;
  if (!c.Identify()) return kFailed;
  // Any action other than "store" is treated as load.
  if (action == "store") {
    c.session().StoreMode(n);
    if (!c.session().AwaitLastAnswer(kAnswerWait)) return c.Failed("store");
    std::cout << "stored the current settings into M" << slot << "\n";
    return kDone;
  }
  // Loading: the processor answers and the answer starts a read-all.
  c.session().LoadMode(n);
  if (!c.session().AwaitLastAnswer(kAnswerWait)) return c.Failed("load");
  // The read that the load triggers is given up to three minutes. The mode printed comes from the
  // records that read refreshed.
  if (!c.WaitSyncDone(std::chrono::minutes(3)) || !c.session().IsOpen()) {
    return c.Failed("read after load");
  }
  std::cout << "loaded M" << c.session().Records().CurrentMode() + 1 << "\n";
  return kDone;
}

Exit RemoteReadCommand(const HostPort& host, const std::string& path) {
  Connection c(host);
  if (!ReadEverything(c)) return kFailed;
  // Written under the name given, whatever its extension.
  const auto saved = core::presets::WriteFileSafely(path, c.session().Records().RemoteKeys());
  if (!saved) {
    Error(FileError(saved));
    return kFailed;
  }
  std::cerr << "saved the remote keys of " << NameText(c.session().Records().Identity().ModelName())
            << " to " << saved.path << "\n"
            << "note: the processor reports the codes of functions 1..15 only; functions 16..25"
               " are saved as not learnt\n";
  return kDone;
}

Exit RemoteApplyCommand(const HostPort& host, const std::string& path) {
  // The file named is read, whatever its extension; a remote data file
  // the name might have meant is only pointed at.
  core::link::RemoteKeyTable keys{};
  const auto loaded = core::presets::ReadFileExact(path, keys);
  if (!loaded) {
    std::string message = FileError(loaded) + "; nothing was sent";
    const std::string remo = core::presets::RemoteFileName(path);
    std::error_code ec;
    // The hint is added only when the named file was missing, RemoteFileName gives a different
    // name, and that name exists. The error_code overload of exists reports a filesystem error
    // through ec instead of throwing.
    if (loaded.error == ENOENT && remo != path && std::filesystem::exists(remo, ec)) {
      message += " (did you mean " + remo + "?)";
    }
    Error(message);
    return kFailed;
  }
  Connection c(host);
  if (!c.Connect()) return kFailed;
  if (!c.Identify()) return kFailed;
  c.session().ApplyRemoteKeys(keys);
  if (!c.session().IsOpen() || !c.session().AwaitLastAnswer(kAnswerWait)) {
    return c.Failed("apply");
  }
  std::cerr << "applied " << loaded.path << " to " << c.Where() << "\n";
  return kDone;
}

Exit ScanCommand() {
  auto backend = core::link::MakeHidapiBackend();
  // Enumerate lists the devices that match the processor's USB IDs. Each one is then opened once
  // to learn whether it can be used.
  const auto entries = backend->Enumerate(core::link::kUsbVendorId, core::link::kUsbProductId);
  if (entries.empty()) {
    Error("no processor found on USB (vendor 2010, product 1031)");
    return kFailed;
  }
  bool usable = false;
  for (const auto& e : entries) {
    core::link::HidOpenError error = core::link::HidOpenError::None;
    // The handle Open returns is not kept. Only whether it succeeded, and the reason when it did
    // not, is used.
    const bool opens = backend->Open(e.path, error) != nullptr;
    usable = usable || opens;
    char ids[16];
    // Each ID is printed as four lowercase hex digits, which fits in the 16-byte buffer with its
    // terminator.
    std::snprintf(ids, sizeof ids, "%04x:%04x", e.vendorId, e.productId);
    std::cout << e.path << "  " << ids << "  "
              << (opens ? "ready"
                  : error == core::link::HidOpenError::PermissionDenied ? "no permission"
                                                                         : "cannot be opened")
              << "\n";
    if (error == core::link::HidOpenError::PermissionDenied) {
      Error(e.path + ": this user may not open it; install the udev rule: " +
            core::link::kUdevRuleInstallHint);
    }
  }
  // The command succeeds if at least one device opened. Devices that failed are still listed but
  // do not fail the command on their own.
  return usable ? kDone : kFailed;
}

Exit UdevRulesCommand() {
  std::cout << core::link::UdevRuleText();
  // The exit code reflects whether stdout took the text, so a failed write gives kFailed.
  return std::cout.good() ? kDone : kFailed;
}

}  // namespace cli
