#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace sim {
class ProcessorSim;
class SimTcpServer;
}  // namespace sim

namespace ui {

// The processor of `dsptuner --demo`: the simulator on a free loopback port,
// with a switch, a dimmer and a blaster plug and two plugs waiting to be
// added. Nobody stands at those plugs: a moment after the window starts an
// addition or a removal, the simulator presses the button itself: a waiting
// plug's for an addition, and for a removal the one `removalNode` names.
class DemoProcessor {
 public:
  // `removalNode` says, when a removal starts, which node's button to press
  // (0: a waiting plug's); empty: always a waiting plug's.
  explicit DemoProcessor(std::function<int()> removalNode = {});
  ~DemoProcessor();

  // False, with the reason, when the server could not start.
  bool Start(std::string& error);
  std::uint16_t Port() const;
  sim::ProcessorSim& Processor() { return *processor_; }
  sim::SimTcpServer& Server() { return *server_; }

 private:
  std::unique_ptr<sim::ProcessorSim> processor_;
  std::unique_ptr<sim::SimTcpServer> server_;
};

}  // namespace ui
