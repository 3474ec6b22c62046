#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "core/plugs/callback_ids.h"

namespace core::link {
class Link;
}

namespace core::plugs {

// The smart-plug controller speaks the Z-Wave Serial API; its frames are
// tunnelled through the device link (USB body 12, length, frame; TCP body
// 80, frame). The processor tunnels the controller's frames back as
// command 0x12.

// The longest request payload one USB report carries (60-byte body, six
// bytes of wrapping).
inline constexpr std::size_t kMaxPlugPayload = 54;

inline constexpr std::uint8_t kStartOfFrame = 0x01;
inline constexpr std::uint8_t kAckByte = 0x06;
inline constexpr std::uint8_t kRequestType = 0x00;

// 01 (start of frame), LEN = n + 2, 00 (request), the payload, and the
// checksum 0xFF ^ LEN ^ 00 ^ every payload byte. Nothing for an empty or
// too long payload.
std::optional<std::vector<std::uint8_t>> BuildSerialApiFrame(std::span<const std::uint8_t> payload);

// Serial API functions.
inline constexpr std::uint8_t kGetInitDataFunction = 0x02;
inline constexpr std::uint8_t kCommandHandlerFunction = 0x04;
inline constexpr std::uint8_t kSendDataFunction = 0x13;
inline constexpr std::uint8_t kSetDefaultFunction = 0x42;
inline constexpr std::uint8_t kAddNodeFunction = 0x4A;
inline constexpr std::uint8_t kRemoveNodeFunction = 0x4B;

// Callback ids of the requests.
inline constexpr std::uint8_t kSetDefaultCallback = 0x02;
inline constexpr std::uint8_t kInclusionCallback = 0x30;
inline constexpr std::uint8_t kExclusionCallback = 0x09;

// Send data: the Basic Set of `value` to `node`, transmit options 0x25,
// callback id 0x44 for the infra-red values 128..254, else 0x43.
std::array<std::uint8_t, 8> SetNodeValueRequest(std::uint8_t node, std::uint8_t value);
inline constexpr std::array<std::uint8_t, 1> kGetNodeListRequest = {kGetInitDataFunction};
inline constexpr std::array<std::uint8_t, 2> kSetDefaultRequest = {kSetDefaultFunction,
                                                                   kSetDefaultCallback};
inline constexpr std::array<std::uint8_t, 3> kStartInclusionRequest = {kAddNodeFunction, 0x01,
                                                                       kInclusionCallback};
inline constexpr std::array<std::uint8_t, 3> kStartExclusionRequest = {kRemoveNodeFunction, 0x01,
                                                                       kExclusionCallback};
inline constexpr std::array<std::uint8_t, 2> kStopExclusionRequest = {kRemoveNodeFunction, 0x05};
// What stops the operation a plug wait waits for: (function, 05, 00) for
// send data, inclusion and exclusion; nothing for other functions.
std::optional<std::array<std::uint8_t, 3>> PlugWaitStopRequest(std::uint8_t function);

// Sends one request frame at once, asynchronously: on TCP past the write
// queue, whose coalescing keys on the first bytes and would merge
// requests to different nodes. False, sending nothing, while the link is
// closed or for a payload BuildSerialApiFrame refuses.
bool SendPlugRequest(link::Link& link, std::span<const std::uint8_t> payload);
// Acknowledges a frame of the controller (USB 12 01 06, TCP 80 06), at once.
bool SendPlugAck(link::Link& link);

}  // namespace core::plugs
