/*
 * Drives the Z-Wave controller simulator with serial API frames and records what it emits. Each
 * emission is a body plus a delay, captured in order by Out. The tests cover the acknowledgement
 * and node list, set-value callbacks and plug reports, inclusion and exclusion waiting for a
 * button press, parsing of plug kinds, and the processor's plug memory and tunnel, which hand
 * controller frames to the host through its push callback.
 */
#include "sim/zwave_controller_sim.h"

#include <gtest/gtest.h>

#include "core/plugs/zwave_frames.h"
#include "sim/processor_sim.h"

namespace sim {
namespace {

using namespace std::chrono_literals;

// What the controller hands the host, in order.
struct Out {
  std::vector<Bytes> bodies;
  std::vector<std::chrono::milliseconds> delays;
  // The lambda captures `this`, so the Out must outlive every Handle call that receives it; `out =
  // {}` empties it in place.
  ZwaveControllerSim::Emit Emit() {
    return [this](Bytes b, std::chrono::milliseconds d) {
      bodies.push_back(std::move(b));
      delays.push_back(d);
    };
  }
};

Bytes Request(std::initializer_list<std::uint8_t> payload) {
  // Dereferences the built frame without checking it, so the payload must be one
  // BuildSerialApiFrame accepts.
  return *core::plugs::BuildSerialApiFrame(Bytes(payload));
}

Bytes Tunnelled(Bytes frame) {
  // Prefixes 0x12 and the frame length, the same tunnel header the processor test sends as {0x12,
  // 5}.
  frame.insert(frame.begin(), {0x12, static_cast<std::uint8_t>(frame.size())});
  return frame;
}

TEST(ZwaveControllerSim, AcknowledgesThenListsTheControllerAndItsPlugs) {
  ZwaveControllerSim c;
  Out out;
  c.Handle(Request({0x02}), out.Emit());
  ASSERT_EQ(out.bodies.size(), 2u);
  // The first emission is the tunnelled acknowledgement byte 0x06.
  EXPECT_EQ(out.bodies[0], (Bytes{0x12, 0x01, 0x06}));
  const Bytes& list = out.bodies[1];
  // 12 n | 01 LEN 01 02 ver caps 1D mask(29) chip ver | checksum
  ASSERT_EQ(list.size(), 2u + 4 + 3 + 29 + 2 + 1);
  EXPECT_EQ(list[4], 0x01) << "a response";
  EXPECT_EQ(list[5], 0x02);
  EXPECT_EQ(list[8], 29);
  EXPECT_EQ(list[9], 0x0F) << "nodes 1..4";
  std::uint8_t x = 0xFF;
  // The checksum starts at 0xFF and XORs from the length byte at index 3 up to the byte before the
  // checksum.
  for (std::size_t i = 3; i + 1 < list.size(); ++i) x ^= list[i];
  EXPECT_EQ(x, list.back());

  out = {};
  c.Handle(Bytes{0x06}, out.Emit());
  // An acknowledgement and a frame with a bad checksum each get no reply; each only bumps its
  // counter.
  c.Handle(Bytes{0x01, 0x03, 0x00, 0x02, 0x00}, out.Emit());  // bad checksum
  EXPECT_TRUE(out.bodies.empty());
  EXPECT_EQ(c.AcksReceived(), 1u);
  EXPECT_EQ(c.BadFrames(), 1u);
}

TEST(ZwaveControllerSim, SendDataCallsBackWithStatusAndThePlugReports) {
  ZwaveControllerSim c;
  c.SetReachable(2, false);
  struct Case {
    std::uint8_t node, value;
    std::vector<Bytes> frames;  // after the acknowledgement and the response
  };
  // The cases run in order on one controller, so each node 4 case starts from the state the
  // previous one left. Node 2 is unreachable and node 9 is absent, so both get callback status 1
  // and no report.
  const Case cases[] = {
      {3,
       40,
       {Tunnelled(ZwaveControllerSim::Frame(0, 0x13, {0x43, 0})),
        Tunnelled(ZwaveControllerSim::Frame(0, 0x04, {0, 3, 3, 0x20, 0x03, 40}))}},
      {2, 99, {Tunnelled(ZwaveControllerSim::Frame(0, 0x13, {0x43, 1}))}},
      {9, 99, {Tunnelled(ZwaveControllerSim::Frame(0, 0x13, {0x43, 1}))}},
      {4,
       128 + 5,
       {Tunnelled(ZwaveControllerSim::Frame(0, 0x13, {0x44, 0})),
        Tunnelled(ZwaveControllerSim::Frame(0, 0x04, {0, 4, 3, 0x20, 0x03, 7}))}},
      {4,
       192 + 5,
       {Tunnelled(ZwaveControllerSim::Frame(0, 0x13, {0x44, 0})),
        Tunnelled(ZwaveControllerSim::Frame(0, 0x04, {0, 4, 3, 0x20, 0x03, 2})),
        Tunnelled(ZwaveControllerSim::Frame(0, 0x04, {0, 4, 3, 0x20, 0x03, 3}))}},
      {4,
       128 + 5,
       {Tunnelled(ZwaveControllerSim::Frame(0, 0x13, {0x44, 0})),
        Tunnelled(ZwaveControllerSim::Frame(0, 0x04, {0, 4, 3, 0x20, 0x03, 6}))}},
  };
  for (const Case& k : cases) {
    Out out;
    const auto req = core::plugs::SetNodeValueRequest(k.node, k.value);
    c.Handle(*core::plugs::BuildSerialApiFrame(req), out.Emit());
    ASSERT_GE(out.bodies.size(), 2u);
    // The second emission is always the response 01 13 01, after the acknowledgement.
    EXPECT_EQ(out.bodies[1], Tunnelled(ZwaveControllerSim::Frame(1, 0x13, {0x01})));
    EXPECT_EQ(std::vector<Bytes>(out.bodies.begin() + 2, out.bodies.end()), k.frames)
        << int(k.node) << " " << int(k.value);
    EXPECT_TRUE(std::is_sorted(out.delays.begin(), out.delays.end())) << "kept in order";
  }
  // The plug at index 1 still holds the 40 sent to node 3.
  EXPECT_EQ(c.Plugs()[1].value, 40);
}

TEST(ZwaveControllerSim, InclusionAndExclusionWaitForTheButton) {
  ZwaveControllerSim c;
  Out out;
  // PressButton returns false when no inclusion or exclusion is waiting.
  EXPECT_FALSE(c.PressButton(std::nullopt, out.Emit())) << "nothing to press for";
  c.Handle(Request({0x4B, 0x01, 0x09}), out.Emit());
  EXPECT_EQ(out.bodies.back(), Tunnelled(ZwaveControllerSim::Frame(0, 0x4B, {0x09, 1, 0, 0})));
  out = {};
  EXPECT_TRUE(c.PressButton(3, out.Emit()));
  EXPECT_EQ(out.bodies.back(), Tunnelled(ZwaveControllerSim::Frame(0, 0x4B, {0x09, 6, 3, 0})));
  c.Handle(Request({0x4A, 0x01, 0x30}), out.Emit());
  out = {};
  EXPECT_TRUE(c.PressButton(std::nullopt, out.Emit()));  // the first plug in no network
  // With nodes 1 to 4 taken, an unnamed plug joins as node 5.
  EXPECT_EQ(out.bodies.back(), Tunnelled(ZwaveControllerSim::Frame(0, 0x4A, {0x30, 5, 3, 0})))
      << "the lowest free node";
  c.Handle(Request({0x4A, 0x01, 0x30}), out.Emit());
  out = {};
  EXPECT_TRUE(c.PressButton(2, out.Emit()));
  EXPECT_EQ(out.bodies.back(), Tunnelled(ZwaveControllerSim::Frame(0, 0x4A, {0x30, 7, 0, 0})))
      << "a plug already in the network";
}

TEST(ZwaveControllerSim, AutomaticPressAndSetDefault) {
  ZwaveOptions o;
  o.pressAfter = 500ms;
  ZwaveControllerSim c(o);
  Out out;
  c.Handle(Request({0x4A, 0x01, 0x30}), out.Emit());
  // pressAfter makes the controller press the button by itself. The fourth emission is the
  // inclusion result, delayed by at least 500 ms.
  ASSERT_EQ(out.bodies.size(), 4u);
  EXPECT_EQ(out.bodies[3], Tunnelled(ZwaveControllerSim::Frame(0, 0x4A, {0x30, 5, 5, 0})));
  EXPECT_GE(out.delays[3], 500ms);
  out = {};
  c.Handle(Request({0x42, 0x02}), out.Emit());
  EXPECT_EQ(out.bodies.back(), Tunnelled(ZwaveControllerSim::Frame(0, 0x42, {0x02})));
  // After 0x42 every plug has node 0, meaning none is in the network.
  for (const VirtualPlug& p : c.Plugs()) EXPECT_EQ(p.node, 0);
}

TEST(ZwaveControllerSim, ParsesPlugKinds) {
  std::vector<VirtualPlug> plugs;
  // "ir" maps to the Blaster kind, and the third plug gets node 4.
  ASSERT_TRUE(ParsePlugKinds("switch,ir,dimmer", true, plugs));
  ASSERT_EQ(plugs.size(), 3u);
  EXPECT_EQ(plugs[1].kind, VirtualPlug::Kind::Blaster);
  EXPECT_EQ(plugs[2].node, 4);
  EXPECT_TRUE(ParsePlugKinds("", true, plugs));
  EXPECT_TRUE(plugs.empty());
  // An unknown word such as "lamp" makes parsing fail.
  EXPECT_FALSE(ParsePlugKinds("switch,lamp", true, plugs));
}

TEST(ProcessorSimPlugs, PlugMemoryBlocksAndTheTunnel) {
  ProcessorSim p;
  std::vector<Bytes> pushed;
  p.SetPush([&](const Bytes& b, std::chrono::milliseconds) { pushed.push_back(b); });
  // 0x008C is 140. A plug memory write is answered with its bare command, and a read echoes the
  // offset and count before the bytes.
  EXPECT_EQ(p.Handle(Bytes{0x13, 0x00, 0x8C, 2, 0x01, 0x00})->body, Bytes{0x13});
  auto read = p.Handle(Bytes{0x14, 0x00, 0x8C, 4});
  EXPECT_EQ(read->body, (Bytes{0x14, 0x00, 0x8C, 4, 0x01, 0x00, 0x00, 0x00}));
  read = p.Handle(Bytes{0x14, 0x1A, 0xC8, 8});  // 6856: four bytes left
  EXPECT_EQ(read->body, (Bytes{0x14, 0x1A, 0xC8, 8, 0, 0, 0, 0, 0, 0, 0, 0}));
  // 0x1ACA is 6858. Only two of the four bytes are written, since memory ends at 6860.
  EXPECT_EQ(p.Handle(Bytes{0x13, 0x1A, 0xCA, 4, 1, 2, 3, 4})->body, Bytes{0x13});  // cut at 6860
  EXPECT_EQ(p.PlugMemory()[6859], 2);

  Bytes usb = {0x12, 5};
  const Bytes frame = Request({0x02});
  usb.insert(usb.end(), frame.begin(), frame.end());
  // A tunnelled controller frame gets no direct answer; the acknowledgement and node list arrive
  // as two pushes.
  EXPECT_FALSE(p.Handle(usb)) << "the controller answers through the push";
  ASSERT_EQ(pushed.size(), 2u);
  EXPECT_FALSE(p.HandlePlugFrame(frame));
  EXPECT_EQ(pushed.size(), 4u);
  // Tunnelled and direct plug frames both count as plug frames.
  EXPECT_EQ(p.Counters().plugFrames, 2u);
  EXPECT_EQ(p.PlugMemory()[2 * 28], 1) << "node 2 named as a switch";
  // `pushed` is destroyed before `p`, so the callback that refers to it is dropped here first.
  p.SetPush(nullptr);
}

}  // namespace
}  // namespace sim
