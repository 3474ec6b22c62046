/*
 * Checks the plug request layer. BuildSerialApiFrame wraps a payload as 0x01, a length, 0x00, the
 * payload and an XOR checksum, and refuses an empty or oversize payload. SetNodeValueRequest
 * builds a set payload whose last byte depends on the value. SendPlugRequest writes the frame to
 * the open link's transport during the call, after 0x12 and the frame length on USB or after 0x80
 * on TCP, with nothing left in the link's queue.
 */
#include "core/plugs/zwave_frames.h"

#include <gtest/gtest.h>

#include "core/link/link.h"
#include "core/link/recording_transport.h"

namespace core::plugs {

using link::Link;
using link::LinkType;
using link::RecordingTransport;
namespace {

using Bytes = std::vector<std::uint8_t>;

// The length is the payload size plus 2. For payload 0x02 it is 0x03, and the checksum is 0xFF ^
// 0x03 ^ 0x00 ^ 0x02 = 0xFE.
TEST(PlugRequests, SerialApiFramesCarryLengthTypeAndChecksum) {
  struct Case {
    Bytes payload;
    Bytes frame;
  };
  const Case cases[] = {
      {{0x02}, {0x01, 0x03, 0x00, 0x02, 0xFE}},  // get the node list
      {{0x4A, 0x01, 0x30}, {0x01, 0x05, 0x00, 0x4A, 0x01, 0x30, 0x81}},
      {{0x4B, 0x01, 0x09}, {0x01, 0x05, 0x00, 0x4B, 0x01, 0x09, 0xB9}},
      {{0x13, 0x05, 0x03, 0x20, 0x01, 0x63, 0x25, 0x43},
       {0x01, 0x0A, 0x00, 0x13, 0x05, 0x03, 0x20, 0x01, 0x63, 0x25, 0x43, 0xC4}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BuildSerialApiFrame(c.payload), c.frame);
    // A receiver checks: the XOR of LEN, type, payload and checksum is 0xFF.
    std::uint8_t x = 0;
    // Starting at index 1 skips the 0x01 start byte.
    for (std::size_t i = 1; i < c.frame.size(); ++i) x ^= c.frame[i];
    EXPECT_EQ(x, 0xFF);
  }
  // An empty payload gives no frame, and kMaxPlugPayload bytes is the largest payload accepted.
  EXPECT_FALSE(BuildSerialApiFrame({}));
  EXPECT_TRUE(BuildSerialApiFrame(Bytes(kMaxPlugPayload, 1)));
  EXPECT_FALSE(BuildSerialApiFrame(Bytes(kMaxPlugPayload + 1, 1)));
}

TEST(PlugRequests, NodeValueCallbackIdMarksInfraRedValues) {
  struct Case {
    std::uint8_t value, callback;
  };
  // The last byte is 0x43 for values 0..127 and for 255, and 0x44 for 128..254.
  for (const Case c : {Case{0, 0x43},
                       {99, 0x43},
                       {127, 0x43},
                       {128, 0x44},
                       {192, 0x44},
                       {254, 0x44},
                       {255, 0x43}}) {
    const auto r = SetNodeValueRequest(7, c.value);
    EXPECT_EQ(Bytes(r.begin(), r.end()),
              (Bytes{0x13, 7, 0x03, 0x20, 0x01, c.value, 0x25, c.callback}))
        << int(c.value);
  }
}

TEST(PlugRequests, SentAtOnceOnEitherTransportNeverCoalesced) {
  Link link;
  RecordingTransport usb{LinkType::Usb}, tcp{LinkType::Tcp};
  link.SetTransport(LinkType::Usb, &usb);
  link.SetTransport(LinkType::Tcp, &tcp);
  const auto a = SetNodeValueRequest(5, 99), b = SetNodeValueRequest(6, 0);

  EXPECT_FALSE(SendPlugRequest(link, a)) << "closed";
  link.State().open = true;
  link.State().networkMode = false;
  ASSERT_TRUE(SendPlugRequest(link, kStartInclusionRequest));
  ASSERT_EQ(usb.Count(), 1u);
  EXPECT_EQ(usb.Bodies()[0], (Bytes{0x12, 0x07, 0x01, 0x05, 0x00, 0x4A, 0x01, 0x30, 0x81}));

  // The TCP queue is on, but two requests that differ only after the
  // queue's key both go out, in order.
  link.State().networkMode = true;
  // Although the queue is enabled, both requests reach the transport during their calls and the
  // queue stays empty.
  ASSERT_TRUE(link.QueueEnabled());
  ASSERT_TRUE(SendPlugRequest(link, a));
  ASSERT_TRUE(SendPlugRequest(link, b));
  EXPECT_EQ(link.State().queue.Size(), 0u);
  ASSERT_EQ(tcp.Count(), 2u);
  // On TCP the body is 0x80 then the frame, with no length byte. Index 5 of the second body is the
  // node, after 0x80, 0x01, the length, 0x00 and 0x13.
  Bytes first = {0x80};
  const auto fa = *BuildSerialApiFrame(a);
  first.insert(first.end(), fa.begin(), fa.end());
  EXPECT_EQ(tcp.Bodies()[0], first);
  EXPECT_EQ(tcp.Bodies()[1][5], 6) << "the second node";
  // An oversize payload is refused and nothing more is written.
  EXPECT_FALSE(SendPlugRequest(link, Bytes(kMaxPlugPayload + 1, 0)));
  EXPECT_EQ(tcp.Count(), 2u);
}

}  // namespace
}  // namespace core::plugs
