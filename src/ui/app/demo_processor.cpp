/*
 * Sets up the demonstration processor: a simulator whose five plugs sit on nodes 2, 3, 4, 0 and 0,
 * served over TCP by a server built on a reference to it; the destructor stops that server.
 */
#include "ui/app/demo_processor.h"

#include "sim/processor_sim.h"
#include "sim/sim_tcp_server.h"

namespace ui {

namespace {

sim::ProcessorOptions DemoOptions(std::function<int()> removalNode) {
  sim::ProcessorOptions options;
  using Kind = sim::VirtualPlug::Kind;
  options.zwave.plugs = {{Kind::Switch, 2}, {Kind::Dimmer, 3}, {Kind::Blaster, 4},
                         {Kind::Switch, 0}, {Kind::Dimmer, 0}};
  options.zwave.pressAfter = std::chrono::milliseconds(2500);
  options.zwave.choosePressNode = std::move(removalNode);
  return options;
}

}  // namespace

// processor_ is declared before server_, so the simulator exists by the time the server is given a
// reference to it.
DemoProcessor::DemoProcessor(std::function<int()> removalNode)
    : processor_(std::make_unique<sim::ProcessorSim>(DemoOptions(std::move(removalNode)))),
      server_(std::make_unique<sim::SimTcpServer>(*processor_)) {}

DemoProcessor::~DemoProcessor() { server_->Stop(); }

bool DemoProcessor::Start(std::string& error) { return server_->Start(error); }
std::uint16_t DemoProcessor::Port() const { return server_->Port(); }

}  // namespace ui
