// dsptuner-sim: a processor in software, listening on TCP, for demos and
// for testing the application without hardware.
#include <pthread.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <climits>
#include <csignal>
#include <iostream>
#include <string>

#include "core/link/tcp_link.h"
#include "sim/processor_sim.h"
#include "sim/sim_tcp_server.h"

namespace {

// 0 is returned after a signal or a help request, 1 when the server cannot start, and 2 for bad
// options or plug kinds.
constexpr int kDone = 0;
constexpr int kFailed = 1;
constexpr int kBadUsage = 2;

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"dsptuner-sim - a simulated audio processor that dsptuner can connect to over TCP"};
  sim::ProcessorOptions processor;
  sim::ServerOptions server;
  server.port = core::link::kDefaultTcpPort;
  // The port and protocol are parsed into int so that the range checks reject values that would
  // wrap when narrowed to uint16_t and uint8_t. They are narrowed only after parsing succeeds.
  int port = server.port;
  int protocol = processor.protocolVersion;

  app.add_option("--port", port, "TCP port to listen on (0: any free port)")
      ->capture_default_str()
      ->check(CLI::Range(0, 65535));
  app.add_option("--bind", server.bindAddress, "IPv4 address to listen on")
      ->capture_default_str()
      ->check(CLI::ValidIPV4);
  app.add_option("--model", processor.modelName, "Model name the processor reports")
      ->capture_default_str();
  app.add_option("--protocol", protocol, "Protocol version the processor reports")
      ->capture_default_str()
      ->check(CLI::Range(0, 255));
  app.add_option("--heartbeat-ms", server.heartbeatMs,
                 "Idle time before a heartbeat is sent (0: never)")
      ->capture_default_str()
      ->check(CLI::NonNegativeNumber);
  app.add_option("--latency-ms", server.latencyMs, "Delay before every answer")
      ->capture_default_str()
      ->check(CLI::NonNegativeNumber);
  app.add_option("--silent-after-ms", server.silentAfterMs,
                 "Send nothing once a connection is this old (-1: never)")
      ->capture_default_str()
      ->check(CLI::Range(-1, INT_MAX));
  app.add_option("--bad-checksum-every", server.badChecksumEvery,
                 "Corrupt the checksum of every Nth answer (0: never)")
      ->capture_default_str()
      ->check(CLI::NonNegativeNumber);
  app.add_option("--drop-every", server.dropEvery, "Leave out every Nth answer (0: never)")
      ->capture_default_str()
      ->check(CLI::NonNegativeNumber);

  // By default the network holds a switch, a dimmer and an IR blaster, and one switch is waiting
  // to be included.
  std::string plugs = "switch,dimmer,ir";
  std::string sparePlugs = "switch";
  bool noPlugController = false;
  int pressAfterMs = -1;
  int pressNode = 0;
  std::vector<int> unreachable;
  app.add_option("--plugs", plugs,
                 "Plugs in the plug controller's network, as nodes 2, 3, ...: a comma list of "
                 "switch, dimmer, ir (infra-red blaster); empty for none")
      ->capture_default_str();
  app.add_option("--spare-plugs", sparePlugs,
                 "Plugs in no network yet, which an inclusion can add (same kinds)")
      ->capture_default_str();
  app.add_flag("--no-plug-controller", noPlugController,
               "The processor has no plug controller: plug frames get no answer");
  app.add_option("--press-after-ms", pressAfterMs,
                 "Press a plug's button this long after an inclusion or exclusion starts "
                 "(-1: never; inclusion presses the first spare plug)")
      ->capture_default_str()
      ->check(CLI::Range(-1, 600000));
  app.add_option("--press-node", pressNode,
                 "The node whose button an exclusion's press presses (0: a spare plug, which "
                 "belongs to no network)")
      ->capture_default_str()
      ->check(CLI::Range(0, 232));
  // The range starts at 2, the first node number a networked plug gets.
  app.add_option("--unreachable", unreachable, "Nodes that never acknowledge a value")
      ->check(CLI::Range(2, 232));

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // app.exit prints the help or the parse error and returns 0 for a help request. A help request
    // therefore ends with kDone, and a real error ends with kBadUsage.
    const int code = app.exit(e);
    return code == 0 ? kDone : kBadUsage;
  }
  server.port = static_cast<std::uint16_t>(port);
  processor.protocolVersion = static_cast<std::uint8_t>(protocol);
  std::vector<sim::VirtualPlug> networked, spare;
  // Either list failing to parse stops the program with a usage error before anything is started.
  if (!sim::ParsePlugKinds(plugs, true, networked) ||
      !sim::ParsePlugKinds(sparePlugs, false, spare)) {
    std::cerr << "dsptuner-sim: plug kinds are switch, dimmer and ir\n";
    return kBadUsage;
  }
  // The unreachable list is applied only to the networked plugs, before the spare plugs are
  // appended.
  for (sim::VirtualPlug& p : networked) {
    if (std::find(unreachable.begin(), unreachable.end(), p.node) != unreachable.end()) {
      p.reachable = false;
    }
  }
  // Networked plugs come first and spare plugs after them, all in one list.
  networked.insert(networked.end(), spare.begin(), spare.end());
  processor.zwave.plugs = networked;
  processor.zwave.present = !noPlugController;
  // The default of -1 becomes a negative duration, which stands for "never press".
  processor.zwave.pressAfter = std::chrono::milliseconds(pressAfterMs);
  processor.zwave.pressNode = pressNode;

  // The signals are taken by sigwait below; the server thread inherits the mask.
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  // The mask must be set before the server thread is created, because a thread takes the mask it
  // has at creation and a later change would not reach it.
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);

  sim::ProcessorSim sim(processor);
  sim::SimTcpServer tcp(sim, server);
  std::string error;
  if (!tcp.Start(error)) {
    std::cerr << "dsptuner-sim: " << error << "\n";
    return kFailed;
  }
  std::cout << "dsptuner-sim: " << processor.modelName << " (protocol " << protocol
            << ") listening on " << server.bindAddress << ":" << tcp.Port() << std::endl;

  int received = 0;
  // Blocks the main thread until SIGINT or SIGTERM is pending; which of the two arrived is not
  // looked at.
  sigwait(&signals, &received);
  // The server is stopped the same way for either signal, and the program exits with kDone.
  tcp.Stop();
  return kDone;
}
