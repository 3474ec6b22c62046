// dsptunectl: the processor's settings from the command line.
#include <CLI/CLI.hpp>
#include <cstring>
#include <iostream>

#include "cli/align_command.h"
#include "cli/dump.h"
#include "cli/eq_commands.h"
#include "cli/file_commands.h"
#include "cli/machine_commands.h"
#include "cli/messages.h"
#include "cli/net_commands.h"
#include "cli/param_value.h"
#include "cli/plug_commands.h"
#include "cli/safe_text.h"
#include "cli/settings_file.h"
#include "core/params/device_image.h"
#include "core/presets/file_io.h"
#include "core/session.h"

namespace {

using cli::Exit;
using cli::kBadUsage;
using cli::kDone;
using cli::kFailed;

// Writes the built-in default image without any processor. On failure, r.error is an errno value,
// printed through strerror.
Exit WriteDefaults(const std::string& path) {
  // The image is value-initialised before BuildDefaultImage fills it, so any byte that
  // BuildDefaultImage does not set is zero.
  core::params::DeviceImage image{};
  core::params::BuildDefaultImage(image);
  const core::presets::FileResult r = core::presets::WriteFileSafely(path, image);
  if (!r) {
    std::cerr << "dsptunectl: " << path << ": cannot write the image: " << std::strerror(r.error)
              << "\n";
    return kFailed;
  }
  return kDone;
}

// A fresh Session whose link is never opened serves only as a decoder: its parameter model is
// loaded from the file's image, so DumpText and DumpJson can read parameters, bands and derived
// values. The file header is passed separately for the identity fields.
Exit Dump(const std::string& path, bool json) {
  cli::SettingsFile file;
  if (!cli::ReadSettingsFile(path, file)) return kFailed;
  core::Session session;
  session.Params().SetImage(file.image);
  session.Params().DecodeImage();
  if (json) {
    std::cout << cli::JsonText(cli::DumpJson(session, file.header)) << "\n";
  } else {
    std::cout << cli::DumpText(session, file.header);
  }
  return std::cout.good() ? kDone : kFailed;
}

constexpr const char* kHostHelp = "Processor address, HOST or HOST:PORT (port 30303 by default)";

// Every verb that talks to a processor takes --host or --usb.
void AddHost(CLI::App* verb, std::string& host, bool& usb) {
  // The pointer returned for --host lets --usb exclude it, so CLI11 rejects a command line that
  // gives both.
  auto* h = verb->add_option("--host", host, kHostHelp);
  verb->add_flag("--usb", usb, "The processor plugged in by USB")->excludes(h);
}

}  // namespace

// The verb named on the command line, run.
Exit Run(int argc, char** argv) {
  CLI::App app{"dsptunectl - back up, restore and inspect the settings of a dsptuner processor"};
  // Exactly one top-level verb must be named; a missing verb is a parse error and ends as bad
  // usage.
  app.require_subcommand(1);

  std::string defaultsOut;
  auto* defaults = app.add_subcommand("defaults", "Write the built-in default device image");
  defaults->add_option("-o,--output", defaultsOut, "Image file to write (3518 bytes)")->required();

  std::string dumpFile;
  bool dumpJson = false;
  auto* dump =
      app.add_subcommand("dump", "Print every parameter, band and derived value of an image or mode file");
  dump->add_option("file", dumpFile, "Device image (3518 bytes) or mode file (3578 bytes)")
      ->required();
  dump->add_flag("--json", dumpJson, "Print one JSON document instead of text");

  std::string diffA, diffB;
  bool diffJson = false;
  auto* diff = app.add_subcommand(
      "diff",
      "Show the parameters, bands and identity fields that differ between two images or mode "
      "files. Exit code 0: equal, 1: different, 2: bad usage or a file that cannot be read");
  diff->add_option("a", diffA, "First image or mode file")->required();
  diff->add_option("b", diffB, "Second image or mode file")->required();
  diff->add_flag("--json", diffJson, "Print one JSON document instead of text");

  // All processor verbs bind to this one host and usb pair. Only one verb runs per invocation, so
  // sharing them cannot mix values.
  std::string host;
  bool usb = false;
  bool infoJson = false;
  auto* info = app.add_subcommand("info", "Show a processor's identity, protocol and mode");
  AddHost(info, host, usb);
  info->add_flag("--json", infoJson, "Print JSON");

  std::string readOut;
  auto* read = app.add_subcommand("read", "Back up a network processor's settings into a mode file");
  AddHost(read, host, usb);
  read->add_option("-o,--output", readOut, "Mode file to write (3578 bytes)")->required();

  std::string writeFile;
  cli::WriteOptions writeOptions;
  auto* write = app.add_subcommand(
      "write",
      "Restore a mode file into a network processor. A file whose name begins with m1..m4 "
      "(any case, e.g. \"M2 living room.mode\") is then stored into that device mode");
  // A missing file is refused while parsing, before any connection is tried.
  write->add_option("file", writeFile, "Mode file to send")->required()->check(CLI::ExistingFile);
  AddHost(write, host, usb);
  auto* slotOption =
      write->add_option("--slot", writeOptions.slot, "Store into device mode N (1..4, M1..M4) instead")
          ->check(CLI::Range(1, 4));
  // --no-store and --slot exclude each other, and --slot is limited to 1..4.
  write->add_flag("--no-store", writeOptions.noStore, "Store into no device mode")
      ->excludes(slotOption);
  write->add_flag("--force", writeOptions.force,
                  "Write a file saved from another model too (its settings may not fit)");

  std::string setFile, setOut;
  auto* set = app.add_subcommand(
      "set",
      "Set one parameter, in its user unit (percent, ms, ...) and within its range, on a processor "
      "or in a file: NAME VALUE (mic-volume 40) or MODULE PARAM VALUE (1 14 40); dsptunectl params "
      "lists the names, numbers and ranges. Prints the value as the processor will give it back");
  // Set declares its own --host and --usb instead of calling AddHost, because --file has to
  // exclude both and needs their option pointers.
  auto* setHost = set->add_option("--host", host, kHostHelp);
  auto* setUsb = set->add_flag("--usb", usb, "The processor plugged in by USB")->excludes(setHost);
  auto* setFileOption =
      set->add_option("--file", setFile, "Image or mode file to edit instead of a processor")
          ->excludes(setHost)
          ->excludes(setUsb);
  // -o is accepted only together with --file.
  set->add_option("-o,--output", setOut, "With --file: write the result here, not over the file")
      ->needs(setFileOption);
  // Three words or two: MODULE PARAM VALUE, or NAME VALUE.
  std::string setWords[3];
  // Positional words fill setWords in order. The third is optional, and whether it was given
  // decides between the two-word and three-word forms further down.
  set->add_option("name-or-module", setWords[0],
                  "Parameter name, or module number (1 mic ... 14 loudness)")
      ->required();
  set->add_option("param-or-value", setWords[1],
                  "Parameter number within the module, or the value after a name ('--' before a "
                  "negative value)")
      ->required();
  set->add_option("value", setWords[2], "The value after a module and parameter number")
      ->allow_extra_args(false);

  auto* params = app.add_subcommand(
      "params", "List the parameters set takes: name, module and parameter number, unit, range");

  std::string modeAction;
  int modeSlot = 0;
  auto* mode = app.add_subcommand("mode", "Load a device mode (M1..M4) or store the current settings into one");
  AddHost(mode, host, usb);
  mode->add_option("action", modeAction, "load or store")
      ->required()
      ->check(CLI::IsMember({"load", "store"}));
  // The mode action is limited to load or store, and the slot to 1..4, while parsing.
  mode->add_option("slot", modeSlot, "Mode slot 1..4")->required()->check(CLI::Range(1, 4));

  auto* machine = app.add_subcommand(
      "settings", "Show or change a processor's machine settings (power-on and maximum volumes, "
                  "panel lock, power-on mode, HDMI mute, surround route)");
  // `settings` on its own is refused: show or set must follow. The footer lists the names and
  // values that set takes.
  machine->require_subcommand(1);
  machine->footer(cli::kMachineSettingsHelp);
  bool machineJson = false;
  auto* machineShow = machine->add_subcommand("show", "Print the machine settings the processor holds");
  AddHost(machineShow, host, usb);
  machineShow->add_flag("--json", machineJson, "Print JSON");
  std::string machineName, machineValue;
  auto* machineSet = machine->add_subcommand(
      "set", "Change one machine setting; the processor's other settings are sent back as they are");
  AddHost(machineSet, host, usb);
  machineSet->add_option("name", machineName, "Setting name (listed below)")->required();
  machineSet->add_option("value", machineValue, "Its value")->required();
  machineSet->footer(cli::kMachineSettingsHelp);

  std::string remoteOut, remoteFile;
  auto* remote = app.add_subcommand("remote", "Back up or restore the learnt remote-control keys");
  remote->require_subcommand(1);
  auto* remoteRead = remote->add_subcommand(
      "read", "Save a network processor's remote-key table into a remote data file");
  AddHost(remoteRead, host, usb);
  remoteRead
      ->add_option("-o,--output", remoteOut,
                   "Remote data file to write (30 bytes), under exactly this name; the "
                   "window names them NAME.remo")
      ->required();
  auto* remoteApply =
      remote->add_subcommand("apply", "Send the keys of a remote data file to a network processor");
  remoteApply
      ->add_option("file", remoteFile, "Remote data file (30 bytes), read under exactly this name")
      ->required();
  AddHost(remoteApply, host, usb);

  auto* plugs = app.add_subcommand("plugs", "The smart plugs of a processor's plug controller");
  plugs->require_subcommand(1);
  bool plugsJson = false;
  int plugNode = 0, plugValue = 0, sceneNumber = 1;
  std::string plugsFile;
  auto* plugsList = plugs->add_subcommand(
      "list", "List the plugs: the controller's nodes with their types and names from plug memory");
  AddHost(plugsList, host, usb);
  plugsList->add_flag("--json", plugsJson, "Print a JSON array of {node, type, name, value}");
  auto* plugsSet = plugs->add_subcommand(
      "set", "Send a value to a plug and wait for its acknowledgement (0 off, 1..98 dimmer, 99 "
             "on, 128+k send key k, 192+k learn key k, 255 on)");
  AddHost(plugsSet, host, usb);
  // Node and value ranges are checked by CLI11, so the plug commands receive only node 2..232 and
  // value 0..255.
  plugsSet->add_option("node", plugNode, "Node id, 2..232")->required()->check(CLI::Range(2, 232));
  plugsSet->add_option("value", plugValue, "Node value, 0..255")->required()->check(CLI::Range(0, 255));
  auto* plugsScene = plugs->add_subcommand("scene", "Show or run one of the six scenes");
  plugsScene->require_subcommand(1);
  auto* sceneShow = plugsScene->add_subcommand("show", "Print the steps of a scene");
  auto* sceneRun = plugsScene->add_subcommand(
      "run", "Run a scene; exit 0 when every node step was acknowledged");
  // Show and run share the same options and write the same sceneNumber. Only one of them can run,
  // so they do not clash.
  for (CLI::App* verb : {sceneShow, sceneRun}) {
    AddHost(verb, host, usb);
    verb->add_option("scene", sceneNumber, "Scene 1..6 (TV, Movie, Karaoke, Music, Power on, Power off)")
        ->required()
        ->check(CLI::Range(1, 6));
  }
  // The output path is shared with restore's input through plugsFile, which is safe because only
  // one of the two runs.
  auto* plugsBackup = plugs->add_subcommand("backup", "Save the 6860-byte plug memory to a file");
  AddHost(plugsBackup, host, usb);
  plugsBackup->add_option("-o,--output", plugsFile, "File to write (6860 bytes)")->required();
  auto* plugsRestore = plugs->add_subcommand(
      "restore", "Write a plug memory backup into the processor and read it back to verify");
  AddHost(plugsRestore, host, usb);
  plugsRestore->add_option("file", plugsFile, "Backup written by plugs backup")->required();

  auto* eq = app.add_subcommand("eq", "Show, set or import the bands of one equaliser");
  eq->require_subcommand(1);
  constexpr const char* kKindHelp =
      "Equaliser: 0..15 or micA, micB, echoA, echoB, reverbA, reverbB, music, CH1..CH8, record";
  std::string eqFile, eqKind;
  bool eqJson = false;
  auto* eqShow = eq->add_subcommand("show", "Print the bands of one equaliser of an image or mode file");
  eqShow->add_option("file", eqFile, "Device image or mode file")->required();
  eqShow->add_option("kind", eqKind, kKindHelp)->required();
  eqShow->add_flag("--json", eqJson, "Print JSON");

  // set and import write to a processor or, with --mode, into a file.
  auto addEqTarget = [&](CLI::App* verb) {
    // --host, --usb and --mode exclude one another. The returned --mode pointer lets the dispatch
    // below tell a file run from a processor run. eq set, eq import and align all store their mode
    // path in eqFile.
    auto* h = verb->add_option("--host", host, kHostHelp);
    auto* u = verb->add_flag("--usb", usb, "The processor plugged in by USB")->excludes(h);
    return verb
        ->add_option("--mode", eqFile,
                     "Write into this mode file (or device image) instead of a processor")
        ->excludes(h)
        ->excludes(u);
  };
  cli::EqBandArgs eqBand;
  auto* eqSet = eq->add_subcommand(
      "set", "Set one band (numbered from 0, as dump prints them): its band message and record");
  auto* eqSetMode = addEqTarget(eqSet);
  eqSet->add_option("kind", eqBand.kind, kKindHelp)->required();
  eqSet->add_option("band", eqBand.band, "Band number, from 0")->required();
  eqSet->add_option("type", eqBand.type, "Filter type: PEQ, LP, HP, LS, HS, OFF or 0..21")
      ->required();
  eqSet->add_option("frequency", eqBand.frequency, "Frequency, 20..20000 Hz")->required();
  eqSet->add_option("gain", eqBand.gain, "Gain, -15..+15 dB")->required();
  eqSet->add_option("q", eqBand.q, "Q, 0.1..30 (PEQ) or 0.1..2")->required();

  std::string rewFile;
  bool eqKeep = false;
  auto* eqImport = eq->add_subcommand(
      "import",
      "Put the filters of a REW filter settings export (text) into the user bands of one "
      "equaliser, in order; nothing is sent if any filter does not fit");
  auto* eqImportMode = addEqTarget(eqImport);
  eqImport->add_option("kind", eqKind, kKindHelp)->required();
  eqImport->add_option("rew", rewFile, "REW filter settings text file")->required();
  eqImport->add_flag("--keep", eqKeep,
                     "Keep the bands after the file's filters (by default they become flat)");

  std::vector<std::string> alignDistances;
  std::string alignOut;
  auto* align = app.add_subcommand(
      "align",
      "Time-align the output channels by their speakers' distances from the listening position: "
      "each channel gets the delay that makes its sound arrive with the farthest speaker's "
      "(343 m/s); prints the delays set");
  auto* alignMode = addEqTarget(align);
  // -o is accepted only with --mode; the processor form of align passes an empty output.
  align->add_option("-o,--output", alignOut, "With --mode: write the result here, not over the file")
      ->needs(alignMode);
  align->add_option("distances", alignDistances,
                    "Distance in metres of CH1, CH2, ... in order (up to 8); '-' leaves a channel "
                    "out")
      ->required();

  auto* scan = app.add_subcommand("scan", "List the processors plugged in by USB");
  auto* udevRules = app.add_subcommand(
      "udev-rules",
      "Print the udev rule that lets the logged-in user open the processor; install it with: "
      "dsptunectl udev-rules | sudo tee /etc/udev/rules.d/70-dsptuner.rules");

  try {
    // CLI11 reports bad arguments and requests for help as exceptions derived from ParseError.
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // app.exit prints the help or the error and returns a status. 0 (as for --help) maps to done;
    // anything else is bad usage.
    return app.exit(e) == 0 ? kDone : kBadUsage;
  }

  // Verbs that need no processor are dispatched first, so they run without --host or --usb.
  if (*defaults) return WriteDefaults(defaultsOut);
  if (*scan) return cli::ScanCommand();
  if (*udevRules) return cli::UdevRulesCommand();
  if (*dump) return Dump(dumpFile, dumpJson);
  if (*diff) return cli::DiffCommand(diffA, diffB, diffJson);
  if (*eqShow) return cli::EqShowCommand(eqFile, eqKind, eqJson);
  // With --mode, the EqTarget gets an empty HostPort and the file path; a non-empty file is what
  // makes these commands write to the file.
  if (*eqSet && *eqSetMode) return cli::EqSetCommand({{}, eqFile}, eqBand);
  if (*eqImport && *eqImportMode) return cli::EqImportCommand({{}, eqFile}, eqKind, rewFile, eqKeep);
  if (*align && *alignMode) return cli::AlignCommand({{}, eqFile}, alignDistances, alignOut);
  if (*params) {
    std::cout << cli::ParamsListing();
    return std::cout.good() ? kDone : kFailed;
  }
  int setModule = 0, setParam = 0;
  std::string setValue;
  if (*set) {
    std::string error;
    std::vector<std::string> words(std::begin(setWords), std::end(setWords));
    // When no third word was given, the empty slot is dropped, so ParseSetArgs sees ["mic-volume",
    // "40"], while "1 14 40" keeps all three words.
    if (set->get_option("value")->count() == 0) words.pop_back();
    // Arguments are resolved for both the file form and the processor form, so an unknown name or
    // a bad value is bad usage before any file or connection is touched.
    if (!cli::ParseSetArgs(words, setModule, setParam, setValue, error)) {
      cli::Error(error);
      return kBadUsage;
    }
  }
  if (*set && *setFileOption) {
    return cli::SetFileCommand(setFile, setOut, setModule, setParam, setValue);
  }
  // Without this check, set with no target would reach the general message below, which does not
  // mention --file.
  if (*set && !*setHost && !usb) {
    std::cerr << "dsptunectl: set needs --host HOST, --usb or --file FILE\n";
    return kBadUsage;
  }

  cli::HostPort target;
  target.usb = usb;
  std::string error;
  // Every verb still unhandled talks to a processor: without --usb, a host is required.
  if (!usb && host.empty()) {
    std::cerr << "dsptunectl: say where the processor is: --host HOST[:PORT] or --usb\n";
    return kBadUsage;
  }
  // ParseHostPort fills the host and port of target from HOST[:PORT], or explains in `error` why
  // it cannot.
  if (!usb && !cli::ParseHostPort(host, target, error)) {
    std::cerr << "dsptunectl: " << error << "\n";
    return kBadUsage;
  }
  if (*info) return cli::InfoCommand(target, infoJson);
  if (*read) return cli::ReadCommand(target, readOut);
  if (*write) return cli::WriteCommand(target, writeFile, writeOptions);
  if (*set) return cli::SetCommand(target, setModule, setParam, setValue);
  if (*mode) return cli::ModeCommand(target, modeAction, modeSlot);
  // Reached only without --mode, since the --mode forms returned above; the empty file tells
  // EqSetCommand to send to the processor.
  if (*eqSet) return cli::EqSetCommand({target, {}}, eqBand);
  if (*eqImport) return cli::EqImportCommand({target, {}}, eqKind, rewFile, eqKeep);
  if (*align) return cli::AlignCommand({target, {}}, alignDistances, {});
  if (*machineShow) return cli::SettingsShowCommand(target, machineJson);
  if (*machineSet) return cli::SettingsSetCommand(target, machineName, machineValue);
  if (*remoteRead) return cli::RemoteReadCommand(target, remoteOut);
  if (*remoteApply) return cli::RemoteApplyCommand(target, remoteFile);
  if (*plugsList) return cli::PlugsListCommand(target, plugsJson);
  if (*plugsSet) return cli::PlugsSetCommand(target, plugNode, plugValue);
  if (*sceneShow) return cli::PlugsSceneShowCommand(target, sceneNumber);
  if (*sceneRun) return cli::PlugsSceneRunCommand(target, sceneNumber);
  if (*plugsBackup) return cli::PlugsBackupCommand(target, plugsFile);
  if (*plugsRestore) return cli::PlugsRestoreCommand(target, plugsFile);
  // Reached only when none of the parsed verbs matched a branch above.
  return kBadUsage;
}

int main(int argc, char** argv) {
  // The only place an Exit becomes the process's integer status.
  return cli::ExitStatus(Run(argc, argv));
}
