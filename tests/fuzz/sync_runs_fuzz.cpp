// The synchronisation runs against a processor whose answers the input
// decides. The scripted processor answers every request the session
// writes; for each request the fault hook takes a decision byte from the
// input (low four bits) and delivers accordingly:
//    0, 14, 15  the answer
//    1          nothing (the answer is lost)
//    2          nothing, and a write request is lost too: it never lands
//    3 k (p v)* the answer with k % 4 + 1 bytes replaced (position p, value v;
//               a position one past the end appends)
//    4 n v      the answer cut or lengthened to n % (size + 8) bytes (with v)
//    5 n ..     a frame made of the next n % 64 input bytes instead
//    6 n ..     that frame, then the answer
//    7 n ..     the answer, then that frame
//    8          the answer twice
//    9          the answer to the request before instead
//   10          the answer to the request before, then the answer
//   11          a damaged frame (Answers().Damaged()), nothing else
//   12          a damaged frame, then the answer
//   13          the answer, then a damaged frame
// The first input byte picks the transport (bit 0: TCP) and the runs, in
// this order: read-all (bit 1), write-all (bit 2), plug memory read
// (bit 3), plug memory write (bit 4). Once the input is used up every
// answer is delivered.
//
// Each run either brings every byte right or fails: a read-all that
// succeeds leaves the model's image equal to the processor's, one that
// fails leaves it as it was (but see below); a write-all that succeeds
// leaves the processor's image equal to the model's, one that fails at a
// block has every block before it written; a plug memory read that
// succeeds leaves the plug store's memory equal to the processor's, a
// plug memory write that succeeds leaves the processor's equal to what was
// written.
//
// What no host can tell from the real thing is kept out, as otherwise the
// invariants would not hold for any implementation: a frame other than
// the processor's own answer that the pending request's pattern accepts
// (for image and plug memory reads: its command, offset and count, with
// other data; for their writes, whose acknowledgement is the bare command:
// any acknowledgement of a write that was lost) gets its command changed
// to one nobody waits for. On USB that comparison is made on the padded
// report, since there an answer cut short reads as one padded with zeros.
// Plug serial frames (0x12) are changed the same way: the scripted
// processor answers on the writing thread, and the plug link's
// acknowledgement of such a frame would write again from inside the write.
//
// A missing answer costs the reply timeout (1 ms here); after 8 requests
// without their own answer, every further one also gets a damaged frame,
// which has the run ask again at once, so that no input takes long.
#include <algorithm>
#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "core/link/frames.h"
#include "core/session.h"
#include "scripted_processor.h"
#include "no_hid_backend.h"

namespace {

using namespace std::chrono_literals;
using core::link::LinkType;
using core::link::SyncResult;
using testsupport::ScriptedProcessor;
using Bytes = ScriptedProcessor::Bytes;

constexpr std::uint8_t kInert = 0xEE;  // a command code nobody sends or waits for

using fuzzcheck::NoHid;

struct Input {
  const std::uint8_t* data;
  std::size_t size;
  std::size_t at = 0;
  bool Empty() const { return at >= size; }
  std::uint8_t Next() { return at < size ? data[at++] : 0; }
  Bytes Take(std::size_t n) {
    n = std::min(n, size - std::min(at, size));
    Bytes b(data + at, data + at + n);
    at += n;
    return b;
  }
};

// An answer body as the dispatcher sees it.
Bytes Dispatched(const Bytes& body, LinkType type) {
  if (type == LinkType::Tcp) {
    Bytes f = {core::link::kTcpPrefix};
    f.insert(f.end(), body.begin(), body.end());
    return f;
  }
  const core::link::UsbReport r = core::link::MakeUsbReport(body);
  return Bytes(r.begin(), r.end());
}

class Faults {
 public:
  Faults(Input& in, ScriptedProcessor& processor, core::Session& session, LinkType type)
      : in_(in), processor_(processor), session_(session), type_(type) {
    Resync();
  }

  // The processor's memories changed outside a request.
  void Resync() {
    imageShadow_ = processor_.image;
    plugShadow_ = processor_.plugMemory;
  }

  std::vector<Bytes> operator()(int, const Bytes& request, Bytes answer) {
    const std::uint8_t command = request.empty() ? 0 : request[0];
    const std::uint8_t decision = in_.Empty() ? 0 : in_.Next() & 0x0F;

    // A write the processor has taken already; a lost one is undone.
    const bool lost = decision == 2;
    if (command == 0x31) {
      if (lost) processor_.image = imageShadow_;
      imageShadow_ = processor_.image;
    } else if (command == 0x13) {
      if (lost) processor_.plugMemory = plugShadow_;
      plugShadow_ = processor_.plugMemory;
    }

    std::vector<Bytes> out;
    bool damagedAfter = false;
    auto frame = [&] { return in_.Take(in_.Next() % 64); };
    switch (decision) {
      case 1:
      case 2:
        break;
      case 3: {
        Bytes a = answer;
        const int k = in_.Next() % 4 + 1;
        for (int i = 0; i < k; ++i) {
          const std::size_t p = in_.Next() % (a.size() + 1);
          const std::uint8_t v = in_.Next();
          if (p == a.size()) {
            a.push_back(v);
          } else {
            a[p] = v;
          }
        }
        out = {a};
        break;
      }
      case 4: {
        Bytes a = answer;
        const std::size_t n = in_.Next() % (a.size() + 8);
        a.resize(n, in_.Next());
        out = {a};
        break;
      }
      case 5:
        out = {frame()};
        break;
      case 6:
        out = {frame(), answer};
        break;
      case 7:
        out = {answer, frame()};
        break;
      case 8:
        out = {answer, answer};
        break;
      case 9:
        out = {previous_};
        break;
      case 10:
        out = {previous_, answer};
        break;
      case 11:
        session_.Link().Answers().Damaged();
        break;
      case 12:
        session_.Link().Answers().Damaged();
        out = {answer};
        break;
      case 13:
        out = {answer};
        damagedAfter = true;
        break;
      default:
        out = {answer};
        break;
    }

    bool answered = false;
    for (Bytes& a : out) {
      if (a == answer) answered = true;
      Guard(request, answer, lost, a);
    }
    // An attempt without its answer may wait out the reply timeout; past
    // the budget it is cut short.
    if (damagedAfter || (!answered && ++unanswered_ > 8)) session_.Link().Answers().Damaged();
    previous_ = answer;
    return out;
  }

 private:
  // Whether the pattern of `request` accepts the dispatched frame `f`, as far
  // as the runs' patterns go (the command, and for block reads the offset,
  // the count and every announced byte).
  static bool Accepted(const Bytes& request, const Bytes& f) {
    if (request.empty() || f.size() < 2 || f[1] != request[0]) return false;
    if (request[0] != 0x30 && request[0] != 0x14) return true;
    if (request.size() < 4) return false;
    return f.size() >= 5u + request[3] && f[2] == request[1] && f[3] == request[2] &&
           f[4] == request[3];
  }

  // Keeps the frames out that no host could tell from the real answer (see
  // the top), and the plug serial frames.
  void Guard(const Bytes& request, const Bytes& answer, bool lost, Bytes& a) const {
    if (a.empty()) return;
    if (a[0] == core::link::cmd::kPlugFrame) {
      a[0] = kInert;
      return;
    }
    const std::uint8_t command = request.empty() ? 0 : request[0];
    const Bytes f = Dispatched(a, type_);
    if (!Accepted(request, f)) return;
    if (command == 0x30 || command == 0x14) {
      const Bytes real = Dispatched(answer, type_);
      const std::size_t n = 5u + request[3];
      if (!std::equal(f.begin() + 1, f.begin() + n, real.begin() + 1)) a[0] = kInert;
    } else if ((command == 0x31 || command == 0x13) && lost) {
      a[0] = kInert;
    }
  }

  Input& in_;
  ScriptedProcessor& processor_;
  core::Session& session_;
  const LinkType type_;
  std::array<std::uint8_t, ScriptedProcessor::kImageSize> imageShadow_{};
  std::array<std::uint8_t, ScriptedProcessor::kPlugMemorySize> plugShadow_{};
  Bytes previous_;
  int unanswered_ = 0;
};

bool SameBytes(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Input in{data, size};
  const std::uint8_t setup = in.Next();
  const LinkType type = (setup & 1) != 0 ? LinkType::Tcp : LinkType::Usb;

  core::Session session(std::make_unique<NoHid>());
  session.Dispatcher().SetReadAllStarter(nullptr);
  ScriptedProcessor processor(session, type);
  session.Link().SetReplyTimeout(1ms);
  Faults faults(in, processor, session, type);
  processor.SetFault(std::ref(faults));

  if ((setup & 2) != 0) {
    const core::params::DeviceImage before = session.Params().Image();
    const SyncResult r = session.Sync().ReadAll();
    const core::params::DeviceImage after = session.Params().Image();
    if (r) {
      if (!SameBytes(after, processor.image)) __builtin_trap();
    } else if (r.item == SyncResult::Item::RemoteKeys) {
      // The image is taken once every block has come, before the remote
      // keys are asked for: a read that fails at those has it already.
      if (!SameBytes(after, processor.image)) __builtin_trap();
    } else {
      if (after != before) __builtin_trap();
    }
  }

  if ((setup & 4) != 0) {
    // Every byte differs from the processor's, so that a block that did
    // not land shows.
    core::params::DeviceImage image{};
    for (std::size_t i = 0; i < image.size(); ++i) image[i] = processor.image[i] ^ 0x5A;
    session.Params().SetImage(image);
    const SyncResult r = session.Sync().WriteAll();
    if (r || r.item == SyncResult::Item::WriteEnd) {
      if (!SameBytes(image, processor.image)) __builtin_trap();
    } else if (r.item == SyncResult::Item::ImageWrite) {
      const std::size_t written =
          static_cast<std::size_t>(core::params::ImageBlockAt(r.block).offset);
      if (!SameBytes(std::span(image).first(written), std::span(processor.image).first(written))) {
        __builtin_trap();
      }
    } else {
      __builtin_trap();  // a write-all fails at a block or at its end, nowhere else
    }
  }

  if ((setup & 8) != 0) {
    session.PlugStore().SetMemory(core::plugs::PlugMemory{});
    if (session.Plugs().ReadWholeMemory()) {
      if (!SameBytes(session.PlugStore().Memory(), processor.plugMemory)) __builtin_trap();
    }
  }

  if ((setup & 16) != 0) {
    core::plugs::PlugMemory memory{};
    for (std::size_t i = 0; i < memory.size(); ++i) memory[i] = processor.plugMemory[i] ^ 0xA5;
    if (session.Plugs().WriteWholeMemory(memory)) {
      if (!SameBytes(memory, processor.plugMemory)) __builtin_trap();
    }
  }
  processor.SetFault(nullptr);
  return 0;
}
