#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include "core/link/frames.h"
#include "core/link/recording_transport.h"
#include "core/session.h"

namespace testsupport {

// A processor written out by hand for the runs' tests: it answers the
// requests a session writes to a recording transport by dispatching the
// answer frames straight back (on the writing thread), and a fault hook
// decides what of each answer arrives: nothing, a changed copy, several
// frames, a frame kept back for later. Its image, plug memory and texts are
// plain data the test fills in.
class ScriptedProcessor {
 public:
  using Bytes = std::vector<std::uint8_t>;
  // The answer bodies to deliver for the request with this index (from 0,
  // counting every request the processor saw); the default delivers the
  // processor's own answer.
  using Fault = std::function<std::vector<Bytes>(int index, const Bytes& request, Bytes answer)>;

  static constexpr std::size_t kImageSize = 3518;
  static constexpr std::size_t kPlugMemorySize = 6860;

  ScriptedProcessor(core::Session& session, core::link::LinkType type)
      : session_(session), transport_(type) {
    for (std::size_t i = 0; i < image.size(); ++i) image[i] = static_cast<std::uint8_t>(i * 7 + 3);
    for (std::size_t i = 0; i < plugMemory.size(); ++i) {
      plugMemory[i] = static_cast<std::uint8_t>(i * 13 + 1);
    }
    session.Link().State().networkMode = type == core::link::LinkType::Tcp;
    session.Link().SetTransport(type, &transport_);
    session.Link().State().open = true;
    session.SetSynchronousSends(true);
    session.Plugs().SetAckPause(std::chrono::milliseconds(0));
    transport_.SetOnWrite(
        [this](const core::link::RecordingTransport::Record& r) { Answer(r.body); });
  }
  ScriptedProcessor(const ScriptedProcessor&) = delete;
  ScriptedProcessor& operator=(const ScriptedProcessor&) = delete;
  ~ScriptedProcessor() {
    transport_.SetOnWrite(nullptr);
    session_.Link().State().open = false;
    session_.Link().SetTransport(transport_.Type(), nullptr);
  }

  void SetFault(Fault fault) {
    std::lock_guard lock(mutex_);
    fault_ = std::move(fault);
  }
  int Requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
  }
  // Requests seen of one command.
  int RequestsOf(std::uint8_t command) const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(std::count(commands_.begin(), commands_.end(), command));
  }

  std::array<std::uint8_t, kImageSize> image{};
  std::array<std::uint8_t, kPlugMemorySize> plugMemory{};
  std::array<std::uint8_t, 14> settings{1, 1, 1, 0, 0, 1, 1, 0, 0x82, 0, 0, 0, 0x30, 0};
  std::uint8_t protocol = 20;
  std::uint8_t mode = 2;

  // What the processor answers, before the fault hook.
  Bytes OwnAnswer(const Bytes& request) {
    if (request.empty()) return {};
    const std::uint8_t c = request[0];
    auto arg = [&](std::size_t i) -> std::uint8_t { return i < request.size() ? request[i] : 0; };
    const std::size_t offset = arg(1) * 256u + arg(2);
    switch (c) {
      case 0x80:
        return Text(c, "NR620");
      case 0x81:
        return Text(c, "MCU-1.2");
      case 0x7E:
        return Text(c, "2016-11-30");
      case 0x7F:
        return {c, protocol, 0, 1, 2, 3, 4, 5, 6, 7};
      case 0x07:
        return {c, mode};
      case 0x92: {
        Bytes a = {c};
        a.insert(a.end(), settings.begin(), settings.end());
        return a;
      }
      case 0x62: {
        Bytes a = {c};
        a.resize(17, 0x44);
        return a;
      }
      case 0x30:
      case 0x14: {
        const auto& memory = c == 0x30 ? std::span<const std::uint8_t>(image)
                                       : std::span<const std::uint8_t>(plugMemory);
        Bytes a = {c, arg(1), arg(2), arg(3)};
        for (std::size_t i = 0; i < arg(3); ++i) {
          a.push_back(offset + i < memory.size() ? memory[offset + i] : 0);
        }
        return a;
      }
      case 0x31:
      case 0x13: {
        auto memory =
            c == 0x31 ? std::span<std::uint8_t>(image) : std::span<std::uint8_t>(plugMemory);
        for (std::size_t i = 0; i < arg(3) && 4 + i < request.size() && offset + i < memory.size();
             ++i) {
          memory[offset + i] = request[4 + i];
        }
        return {c};
      }
      default:
        return {c};
    }
  }

 private:
  static Bytes Text(std::uint8_t command, const char* text) {
    Bytes a = {command};
    for (const char* p = text; *p != 0; ++p) a.push_back(static_cast<std::uint8_t>(*p));
    a.push_back(0);
    return a;
  }

  void Answer(const std::vector<std::uint8_t>& body) {
    const bool tcp = transport_.Type() == core::link::LinkType::Tcp;
    const Bytes request(body.begin() + (tcp ? 1 : 0), body.end());
    Fault fault;
    int index;
    {
      std::lock_guard lock(mutex_);
      index = requests_++;
      commands_.push_back(request.empty() ? 0 : request[0]);
      fault = fault_;
    }
    Bytes answer = OwnAnswer(request);
    const std::vector<Bytes> frames =
        fault ? fault(index, request, std::move(answer)) : std::vector<Bytes>{std::move(answer)};
    for (const Bytes& a : frames) Deliver(a, tcp);
  }

  void Deliver(const Bytes& answer, bool tcp) {
    if (tcp) {
      Bytes frame = {core::link::kTcpPrefix};
      frame.insert(frame.end(), answer.begin(), answer.end());
      session_.Dispatcher().DispatchFrame(frame, frame.size());
    } else {
      const core::link::UsbReport report = core::link::MakeUsbReport(answer);
      session_.Dispatcher().DispatchFrame(report, core::link::kUsbReportSize);
    }
  }

  core::Session& session_;
  core::link::RecordingTransport transport_;
  mutable std::mutex mutex_;
  Fault fault_;
  int requests_ = 0;
  std::vector<std::uint8_t> commands_;
};

}  // namespace testsupport
