#pragma once

#include <cstdint>
#include <string>

namespace core::plugs {

// What the plug controller and the plug runs report to the user interface.
struct PlugEvent {
  enum class Kind : std::uint8_t {
    NodeValue,        // a node reported `value` (node, value); infra-red status codes too
    Transmit,         // a set-node-value request completed (callbackId, status 0) or
                      // was not acknowledged by the node (status 1)
    ControllerReset,  // the controller finished its factory reset
    Inclusion,        // inclusion progress: status 1 ready, 2 found, 5 added (node), 7 failed
    Exclusion,        // exclusion progress: status 6 removed (node), 7 failed, others
    SceneRun,         // a scene run started (ended false) or ended (ended true)
    SyncEnded,        // a plug read or reset run ended; synchronised says whether the
                      // controller answered
  };

  Kind kind = Kind::NodeValue;
  std::uint8_t node = 0;
  std::uint8_t value = 0;
  std::uint8_t status = 0;
  std::uint8_t callbackId = 0;
  bool ended = false;
  bool synchronised = false;

  friend bool operator==(const PlugEvent&, const PlugEvent&) = default;
};

// Infra-red blaster statuses, reported as a node's value.
inline constexpr std::uint8_t kIrReady = 2;
inline constexpr std::uint8_t kIrLearnt = 3;
inline constexpr std::uint8_t kIrChecksumError = 4;
inline constexpr std::uint8_t kIrTimedOut = 5;
inline constexpr std::uint8_t kIrSent = 6;
inline constexpr std::uint8_t kIrSendFailed = 7;

// Inclusion and exclusion statuses.
inline constexpr std::uint8_t kLearnReady = 1;
inline constexpr std::uint8_t kLearnNodeFound = 2;
inline constexpr std::uint8_t kLearnAdded = 5;
inline constexpr std::uint8_t kLearnRemoved = 6;
inline constexpr std::uint8_t kLearnFailed = 7;

// One line for traces and tests, e.g. "transmit 0x43 status 1".
std::string Describe(const PlugEvent& event);

}  // namespace core::plugs
