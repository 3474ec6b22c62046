/*
 * Builds Z-Wave Serial API frames and request payloads for the plug controller. It sends finished
 * frames over the device link, wrapped for the active transport; requests are framed by
 * BuildSerialApiFrame first.
 */
#include "core/plugs/zwave_frames.h"

#include <mutex>
#include <string>

#include "core/link/commands.h"
#include "core/link/link.h"
#include "core/trace.h"

namespace core::plugs {

using link::LinkType;

std::optional<std::vector<std::uint8_t>> BuildSerialApiFrame(
    std::span<const std::uint8_t> payload) {
  if (payload.empty() || payload.size() > kMaxPlugPayload) return std::nullopt;
  // LEN counts the type byte, the payload and the checksum: the payload {02} gives LEN 3 and the
  // frame 01 03 00 02 FE, since 0xFF ^ 03 ^ 00 ^ 02 = FE.
  const auto length = static_cast<std::uint8_t>(payload.size() + 2);
  std::vector<std::uint8_t> frame = {kStartOfFrame, length, kRequestType};
  std::uint8_t checksum = 0xFF ^ length ^ kRequestType;
  for (std::uint8_t b : payload) {
    frame.push_back(b);
    checksum ^= b;
  }
  frame.push_back(checksum);
  return frame;
}

std::array<std::uint8_t, 8> SetNodeValueRequest(std::uint8_t node, std::uint8_t value) {
  // After the node come a command length of 3 and three command bytes: Basic (0x20), Set (0x01),
  // then the value.
  return {kSendDataFunction, node, 0x03, 0x20, 0x01, value, 0x25, NodeValueCallbackId(value)};
}

std::optional<std::array<std::uint8_t, 3>> PlugWaitStopRequest(std::uint8_t function) {
  if (function != kSendDataFunction && function != kAddNodeFunction &&
      function != kRemoveNodeFunction) {
    return std::nullopt;
  }
  return std::array<std::uint8_t, 3>{function, 0x05, 0x00};
}

namespace {

// The tunnel's bodies skip the write queue on both transports.
bool SendTunnelled(link::Link& link, std::span<const std::uint8_t> frame) {
  if (!link.IsOpen()) return false;
  std::vector<std::uint8_t> body;
  // USB puts a command byte and the frame length before the frame; TCP puts only its prefix and
  // sends under the link's lock.
  if (link.ActiveType() == LinkType::Usb) {
    body = {link::cmd::kPlugFrame, static_cast<std::uint8_t>(frame.size())};
    body.insert(body.end(), frame.begin(), frame.end());
    return link.WriteUsbData(body, false) > 0;
  }
  body = {link::kTcpPlugPrefix};
  body.insert(body.end(), frame.begin(), frame.end());
  std::lock_guard lock(link.State().linkLock);
  return link.NetSend(body) > 0;
}

}  // namespace

bool SendPlugRequest(link::Link& link, std::span<const std::uint8_t> payload) {
  const auto frame = BuildSerialApiFrame(payload);
  if (!frame) {
    Trace("SendPlugRequest: payload of " + std::to_string(payload.size()) + " bytes refused");
    return false;
  }
  return SendTunnelled(link, *frame);
}

bool SendPlugAck(link::Link& link) {
  const std::uint8_t ack[] = {kAckByte};
  // The acknowledgement is the bare byte 06, with no start of frame, length or checksum.
  return SendTunnelled(link, ack);
}

}  // namespace core::plugs
