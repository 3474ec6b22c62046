// The whole-image and plug-memory transfers against a processor whose
// answers go missing, arrive twice, arrive out of order, are cut short or
// belong to another request: a transfer either brings every byte right or
// fails naming the block, and a failed read leaves the image alone.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "core/session.h"
#include "scripted_processor.h"

namespace {

using namespace std::chrono_literals;
using core::link::LinkType;
using core::link::SyncResult;
using testsupport::ScriptedProcessor;
using Bytes = ScriptedProcessor::Bytes;
using Fault = ScriptedProcessor::Fault;

// Each test runs once per transport. The ScriptedProcessor is built from the session and the
// parameter, and is declared after the session so that the session exists when the processor is
// constructed.
class SyncRunsTest : public ::testing::TestWithParam<LinkType> {
 protected:
  SyncRunsTest() : processor(session, GetParam()) {
    // Short waits: a missing answer costs 40 ms here instead of 2 s.
    session.Link().SetReplyTimeout(40ms);
  }
  core::params::DeviceImage ModelImage() const { return session.Params().Image(); }
  // Compares both full ranges, so a difference in size also fails. b can be any container, such as
  // the processor's image.
  static bool SameImage(const core::params::DeviceImage& a, const auto& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
  }

  core::Session session;
  ScriptedProcessor processor;
};

// Faults a retry gets past: the read ends with the processor's image.
TEST_P(SyncRunsTest, ReadAllRecoversFromAnswersThatGoWrong) {
  // Each case runs a full read with its Fault in place. A Fault gets a running request number, the
  // request and the right answer, and returns the answers to deliver: none for a drop, several for
  // repeats or floods.
  struct Case {
    const char* name;
    Fault fault;
  };
  // Image block requests are requests 5..67 (model, protocol, MCU, DSP,
  // mode come first).
  auto isBlock = [](const Bytes& request) { return !request.empty() && request[0] == 0x30; };
  Bytes previous;  // the answer before, for the reordering case
  const Case cases[] = {
      {"one answer in 20 dropped",
       [](int i, const Bytes&, Bytes a) {
         return i % 20 == 19 ? std::vector<Bytes>{} : std::vector<Bytes>{a};
       }},
      {"one block answer in 3 with a wrong offset",
       [&](int i, const Bytes& r, Bytes a) {
         // Answers carry 0x30, the offset's high and low bytes, a length byte, then data. Flipping
         // bit 0 of the low byte makes the answer claim an offset one away from the one asked for.
         if (isBlock(r) && i % 3 == 0) a[2] ^= 0x01;
         return std::vector<Bytes>{a};
       }},
      {"block answers with length 0 and 0xFF once each",
       [&](int i, const Bytes& r, Bytes a) {
         // Requests 9 and 11 fall inside the block range 5..67, so each condition fires once per
         // read.
         if (isBlock(r) && i == 9) a[3] = 0;
         if (isBlock(r) && i == 11) a[3] = 0xFF;
         return std::vector<Bytes>{a};
       }},
      {"another command's answer instead, once in 4",
       [](int i, const Bytes&, Bytes a) {
         return i % 4 == 3 ? std::vector<Bytes>{Bytes{0x0E, 1, 2, 3}} : std::vector<Bytes>{a};
       }},
      {"every answer arrives twice",
       [](int, const Bytes&, Bytes a) {
         return std::vector<Bytes>{a, a};
       }},
      {"the answer to the request before comes first, once in 5",
       [&](int i, const Bytes&, Bytes a) {
         std::vector<Bytes> out;
         // previous is set after every call. On every fifth request the fresh answer is dropped
         // and the answer to the request before is delivered instead.
         if (i % 5 == 4 && !previous.empty()) {
           out = {previous};  // stale; the real one is lost
         } else {
           out = {a};
         }
         previous = a;
         return out;
       }},
      {"a flood of unasked-for blocks around every answer",
       [](int, const Bytes&, Bytes a) {
         std::vector<Bytes> out;
         // Offset 57 is no block's: these can never pass for an answer.
         for (int k = 0; k < 20; ++k) out.push_back(Bytes{0x30, 0x00, 0x39, 56, 0xEE});
         out.push_back(a);
         return out;
       }},
  };
  for (const Case& c : cases) {
    // The model image is reset before each case, so a case cannot pass on what the previous case
    // already read.
    session.Params().BuildDefaultImage();
    // Cleared so the stale-answer case never replays an answer from an earlier case's read.
    previous.clear();
    processor.SetFault(c.fault);
    const SyncResult r = session.Sync().ReadAll();
    EXPECT_TRUE(r) << c.name << ": " << core::link::Describe(r);
    EXPECT_TRUE(SameImage(ModelImage(), processor.image)) << c.name;
  }
}

// Faults that do not go away: the read fails naming what was not answered,
// and the image is the one from before.
TEST_P(SyncRunsTest, ReadAllFailsNamingTheBlockAndKeepsTheImage) {
  struct Case {
    const char* name;
    Fault fault;
    SyncResult::Outcome outcome;
    std::string what;
  };
  // True for an image block read request whose big-endian offset in bytes 1 and 2 equals offset.
  // The size check keeps r[2] in range.
  auto blockAt = [](const Bytes& r, int offset) {
    return r.size() > 2 && r[0] == 0x30 && r[1] * 256 + r[2] == offset;
  };
  // Block numbers in the expected texts count from 1 at 56 bytes each. Block 6 starts at 5 × 56 =
  // 280, and block 63 at 62 × 56 = 3472 holds the last 46 bytes, so the image is 3518 bytes.
  const Case cases[] = {
      {"silent processor", [](int, const Bytes&, Bytes) { return std::vector<Bytes>{}; },
       SyncResult::Outcome::NoAnswer, "model name"},
      {"block 6 always answered with length 0",
       [&](int, const Bytes& r, Bytes a) {
         if (blockAt(r, 280)) a[3] = 0;
         return std::vector<Bytes>{a};
       },
       SyncResult::Outcome::NoAnswer, "image block 6 of 63 (offset 280, 56 bytes)"},
      {"the last block always answered for the one before",
       [&](int, const Bytes& r, Bytes a) {
         // The replacement header claims offset 0x0D58 = 3416, which is block 62. The resize pads
         // it to a full 60-byte answer (4 header bytes plus 56 data bytes), so only its offset is
         // wrong.
         if (blockAt(r, 3472)) a = {0x30, 0x0D, 0x58, 56};  // offset 3416
         a.resize(std::max<std::size_t>(a.size(), 60), 0);
         return std::vector<Bytes>{a};
       },
       SyncResult::Outcome::NoAnswer, "image block 63 of 63 (offset 3472, 46 bytes)"},
      {"machine settings never answered",
       [](int, const Bytes& r, Bytes a) {
         // 0x92 is the request RequestMachineSettings sends in the session tests. Only it is
         // dropped, yet the image must still be left as it was.
         return r[0] == 0x92 ? std::vector<Bytes>{} : std::vector<Bytes>{a};
       },
       SyncResult::Outcome::NoAnswer, "machine settings"},
  };
  for (const Case& c : cases) {
    session.Params().BuildDefaultImage();
    // Copied before the read, so the check after it shows that a failed read stored none of the
    // blocks it did receive.
    const core::params::DeviceImage before = ModelImage();
    processor.SetFault(c.fault);
    const SyncResult r = session.Sync().ReadAll();
    EXPECT_EQ(r.outcome, c.outcome) << c.name;
    EXPECT_EQ(r.what, c.what) << c.name;
    EXPECT_EQ(ModelImage(), before) << c.name << ": the image changed";
  }
}

// Every block request goes unanswered, so the first block is asked for three times. At 40 ms per
// attempt, the run ends well inside the 2 s bound.
TEST_P(SyncRunsTest, UnansweredRequestsAreAskedThreeTimesThenTheRunStops) {
  processor.SetFault([](int, const Bytes& r, Bytes a) {
    return r[0] == 0x30 ? std::vector<Bytes>{} : std::vector<Bytes>{a};
  });
  const auto start = std::chrono::steady_clock::now();
  const SyncResult r = session.Sync().ReadAll();
  EXPECT_EQ(r.what, "image block 1 of 63 (offset 0, 56 bytes)");
  // RequestsOf counts requests by first byte. Exactly three 0x30 requests means no second block
  // was tried.
  EXPECT_EQ(processor.RequestsOf(0x30), 3);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
}

TEST_P(SyncRunsTest, ProtocolOfAProcessorThatNeverAnsweredIsNotReported) {
  // A processor that says protocol 19 is refused, and the result carries the 19 it gave.
  processor.protocol = 19;
  SyncResult r = session.Sync().ReadAll();
  EXPECT_EQ(r.outcome, SyncResult::Outcome::WrongProtocol);
  EXPECT_EQ(r.protocol, 19);

  // Only the 0x7F request, the protocol version's, is dropped. Describe must then speak of a
  // missing answer, not of a protocol.
  processor.SetFault([](int, const Bytes& r, Bytes a) {
    return r[0] == 0x7F ? std::vector<Bytes>{} : std::vector<Bytes>{a};
  });
  r = session.Identify();
  EXPECT_EQ(r.outcome, SyncResult::Outcome::NoAnswer);
  EXPECT_EQ(r.what, "protocol version");
  EXPECT_EQ(core::link::Describe(r), "no answer to the protocol version");
}

TEST_P(SyncRunsTest, WriteAllWaitsForEveryBlocksAcknowledgement) {
  session.Params().BuildDefaultImage();
  // Every seventh exchange is dropped. The write retries past those, and exactly one 0x32 end mark
  // follows.
  processor.SetFault([](int i, const Bytes&, Bytes a) {
    return i % 7 == 6 ? std::vector<Bytes>{} : std::vector<Bytes>{a};
  });
  EXPECT_TRUE(session.Sync().WriteAll());
  EXPECT_TRUE(SameImage(ModelImage(), processor.image)) << "every block arrived";
  EXPECT_EQ(processor.RequestsOf(0x32), 1);

  // Block 10's write, at offset 9 × 56 = 504, is never answered.
  processor.SetFault([](int, const Bytes& r, Bytes a) {
    const bool block10 = r[0] == 0x31 && r[1] * 256 + r[2] == 504;
    return block10 ? std::vector<Bytes>{} : std::vector<Bytes>{a};
  });
  const SyncResult r = session.Sync().WriteAll();
  EXPECT_EQ(r.what, "image write 10 of 63 (offset 504, 56 bytes)");
  // The count already stood at 1 after the first write. It stays there, so the failed write sent
  // no 0x32 of its own.
  EXPECT_EQ(processor.RequestsOf(0x32), 1) << "no end mark after a lost block";
}

TEST_P(SyncRunsTest, PlugMemoryTransfersCheckEveryBlock) {
  // Drops every eleventh answer and flips bit 2 of the offset's low byte in every thirteenth. The
  // size check keeps a[2] in range.
  processor.SetFault([](int i, const Bytes&, Bytes a) {
    if (i % 11 == 10) return std::vector<Bytes>{};
    if (i % 13 == 12 && a.size() > 3) a[2] ^= 0x04;  // wrong offset
    return std::vector<Bytes>{a};
  });
  ASSERT_TRUE(session.Plugs().ReadWholeMemory()) << session.Plugs().LastTransferFailure();
  // Compared over the read copy's length against the processor's memory.
  const core::plugs::PlugMemory read = session.PlugStore().Memory();
  EXPECT_TRUE(std::equal(read.begin(), read.end(), processor.plugMemory.begin()));

  core::plugs::PlugMemory other{};
  // Bytes run i % 251. Since 251 is prime and larger than the 28-byte block, no whole number of
  // blocks shifts the pattern onto itself, so a block stored at another block's offset would not
  // match.
  for (std::size_t i = 0; i < other.size(); ++i) other[i] = static_cast<std::uint8_t>(i % 251);
  ASSERT_TRUE(session.Plugs().WriteWholeMemory(other)) << session.Plugs().LastTransferFailure();
  EXPECT_TRUE(std::equal(other.begin(), other.end(), processor.plugMemory.begin()));

  // Every answer dropped: the transfer ends at its first block.
  processor.SetFault([](int, const Bytes&, Bytes) { return std::vector<Bytes>{}; });
  // Both transfers fail on their first block, and together they stay under 2 s.
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(session.Plugs().ReadWholeMemory());
  EXPECT_EQ(session.Plugs().LastTransferFailure(),
            "plug memory read, block 1 of 239 (offset 0, 28 bytes): no answer");
  EXPECT_FALSE(session.Plugs().WriteWholeMemory(other));
  EXPECT_EQ(session.Plugs().LastTransferFailure(),
            "plug memory write, block 1 of 239 (offset 0, 28 bytes): no answer");
  EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
}

TEST_P(SyncRunsTest, ALinkThatClosesEndsTheRunAtOnce) {
  int blocks = 0;
  // The tenth block request closes the link from inside the processor's reply, while that reply is
  // still delivered.
  processor.SetFault([&](int, const Bytes& r, Bytes a) {
    if (r[0] == 0x30 && ++blocks == 10) session.Link().State().open = false;
    return std::vector<Bytes>{a};
  });
  int lastProgress = 0;
  // The callback gets (done, total). lastProgress keeps the last done value.
  session.Sync().SetProgress([&](int done, int) { lastProgress = done; });
  const SyncResult r = session.Sync().ReadAll();
  EXPECT_EQ(r.outcome, SyncResult::Outcome::LinkClosed);
  EXPECT_EQ(lastProgress, 10) << "the progress counts blocks that came, never 63 of 63";
}

// A damaged answer (its checksum did not fit) is asked for again at once,
// not after the reply timeout.
TEST_P(SyncRunsTest, ADamagedAnswerIsAskedForAgainAtOnce) {
  // With the long timeout, any attempt that waited it out would push the run past the 2 s bound.
  session.Link().SetReplyTimeout(2s);
  processor.SetFault([&](int i, const Bytes&, Bytes a) {
    if (i % 3 == 2) {
      // Every third request gets no answer, only a Damaged() report to the link's answers. The
      // read must repeat that request without waiting.
      session.Link().Answers().Damaged();
      return std::vector<Bytes>{};
    }
    return std::vector<Bytes>{a};
  });
  const auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(session.Sync().ReadAll());
  EXPECT_LT(std::chrono::steady_clock::now() - start, 2s) << "some attempt waited it out";
  EXPECT_TRUE(SameImage(ModelImage(), processor.image));
}

// The suffixes Usb and Tcp name the two instances in test names.
INSTANTIATE_TEST_SUITE_P(Transports, SyncRunsTest, ::testing::Values(LinkType::Usb, LinkType::Tcp),
                         [](const auto& info) {
                           return info.param == LinkType::Usb ? std::string("Usb")
                                                              : std::string("Tcp");
                         });

// On TCP an answer that brings fewer bytes than it announces is seen as
// such and asked for again.
TEST(SyncRunsTcp, ABlockCutShortIsAskedForAgain) {
  core::Session session;
  ScriptedProcessor processor(session, LinkType::Tcp);
  session.Link().SetReplyTimeout(40ms);
  bool cut = false;
  processor.SetFault([&](int, const Bytes& r, Bytes a) {
    // r[2] == 0x38 picks requests whose offset low byte is 56, the first being block 2 at offset
    // 56. cut limits the damage to the first such answer.
    if (r[0] == 0x30 && r[2] == 0x38 && !cut) {
      cut = true;
      // Leaves 4 header bytes and 2 data bytes, against the 56 the length byte announces.
      a.resize(6);  // announces 56, brings 2
    }
    return std::vector<Bytes>{a};
  });
  EXPECT_TRUE(session.Sync().ReadAll());
  EXPECT_TRUE(cut);
  const auto image = session.Params().Image();
  EXPECT_TRUE(std::equal(image.begin(), image.end(), processor.image.begin()));
}

}  // namespace
