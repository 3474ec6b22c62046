// Link figures against the in-process simulator over loopback:
//  1. edit latency: SetParam call until the frame reached the simulator,
//     p50 and p99 over 2000 edits on an idle link;
//  2. read-all wall time, and the transfer alone without the run's pauses;
//  3. a slider flood: 10 000 edits of one parameter spread over one second,
//     the frames that reached the simulator, and the time from the last
//     call until the last value had arrived;
//  4. the same edit latency and a 63-block transfer over the in-process USB
//     device;
//  5. with the USB device answering 2 ms after each report: how long one
//     SetParam call keeps the calling thread (p50, p99; goal p99 < 50 us),
//     and a burst of 50 edits of different parameters: the 50 calls
//     together (goal < 1 ms) and the time until the last frame reached the
//     device (goal within 50 answer times, 100 ms);
//  6. the plug data read the smart-plug window waits for when it opens
//     (node list, every plug's record, the scenes) over TCP, wall time.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/params/named_params.h"
#include "core/params/param_table.h"
#include "core/session.h"
#include "sim/processor_sim.h"
#include "sim/sim_hid_backend.h"
#include "sim/sim_tcp_server.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

double Us(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }
double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

struct Events final : core::link::LinkEvents {
  void SyncDone(int) override { ++done; }
  std::atomic<int> done{0};
};

template <typename F>
void SpinUntil(F ready) {
  while (!ready()) std::this_thread::yield();
}

// For waits of many milliseconds: polls without taking a core from the
// link's threads.
template <typename F>
void PollUntil(F ready) {
  while (!ready()) std::this_thread::sleep_for(std::chrono::microseconds(20));
}

}  // namespace

int main() {
  sim::ProcessorSim processor;
  sim::ServerOptions options;
  options.heartbeatMs = 0;
  sim::SimTcpServer server(processor, options);
  std::string error;
  if (!server.Start(error)) {
    std::fprintf(stderr, "link_bench: %s\n", error.c_str());
    return 1;
  }
  core::Session session;
  Events events;
  session.Link().SetEvents(&events);
  session.Link().State().networkMode = true;
  if (session.Tcp().TcpConnect("127.0.0.1", server.Port()) != core::link::kTcpConnected) {
    std::fprintf(stderr, "link_bench: cannot connect\n");
    return 1;
  }
  auto& reply = session.Link().State().replyEvent;

  // 1. Edit latency on an idle link (the write queue path, as the pages use it).
  std::vector<double> latencies;
  latencies.reserve(2000);
  for (int i = 0; i < 2000; ++i) {
    SpinUntil([&] { return reply.IsSet(); });  // the previous answer is in
    reply.WaitFor(0ms);
    const std::size_t before = processor.Counters().requests;
    const auto t0 = Clock::now();
    session.Params().SetParam(core::params::kMicMasterVolume, i % 101);
    SpinUntil([&] { return processor.Counters().requests > before; });
    latencies.push_back(Us(Clock::now() - t0));
  }
  std::sort(latencies.begin(), latencies.end());
  const double p50 = latencies[latencies.size() / 2];
  const double p99 = latencies[latencies.size() * 99 / 100];
  std::printf("edit latency (SetParam to simulator), 2000 edits: p50 %.1f us, p99 %.1f us\n", p50,
              p99);

  // Round trip: a synchronous request and its answer.
  SpinUntil([&] { return reply.IsSet(); });
  session.SetSynchronousSends(true);
  std::vector<double> trips;
  for (int i = 0; i < 200; ++i) {
    reply.WaitFor(0ms);
    const auto t0 = Clock::now();
    session.Link().NetSend(std::vector<std::uint8_t>{0x81, 0x07});
    SpinUntil([&] { return reply.IsSet(); });
    trips.push_back(Us(Clock::now() - t0));
  }
  std::sort(trips.begin(), trips.end());
  const double rtt = trips[trips.size() / 2];
  std::printf("round trip (request to answer dispatched): p50 %.1f us\n", rtt);
  session.SetSynchronousSends(false);

  // 2. Read-all.
  const int doneBefore = events.done.load();
  auto t0 = Clock::now();
  session.Sync().StartReadAll();
  SpinUntil([&] { return events.done.load() > doneBefore; });
  const auto wall = Clock::now() - t0;
  session.Sync().WaitIdle(5s);
  session.SetSynchronousSends(true);
  t0 = Clock::now();
  core::params::DeviceImage image{};
  if (!session.Sync().ReadImageBlocks(image)) std::printf("read-all: the transfer failed\n");
  const auto transfer = Clock::now() - t0;
  session.SetSynchronousSends(false);
  std::printf("read-all: wall %.1f ms (with its 150 ms of pauses), 63-block transfer %.2f ms\n",
              Ms(wall), Ms(transfer));

  // 3. Slider flood: 10 000 steps of one parameter within one second.
  SpinUntil([&] { return reply.IsSet(); });
  processor.ClearRequests();
  const int kSteps = 10000;
  const auto start = Clock::now();
  for (int i = 0; i < kSteps; ++i) {
    std::this_thread::sleep_until(start + std::chrono::microseconds(100 * i));
    session.Params().SetParam(core::params::kEffectMasterVolume, i % 101);
  }
  const auto lastCall = Clock::now();
  const int lastValue = (kSteps - 1) % 101;
  const core::params::Word want = core::params::EncodePercent(lastValue);
  SpinUntil([&] {
    const auto image = processor.Image();
    return core::params::LoadBe32(image.data() + 1509) == want;
  });
  const auto arrived = Clock::now();
  std::size_t frames = 0;
  for (const auto& r : processor.Requests()) frames += !r.empty() && r[0] == 0x09;
  std::printf(
      "slider flood: %d edits in %.0f ms, %zu frames reached the simulator, last value arrived "
      "%.1f us after the last call (%.1f round trips)\n",
      kSteps, Ms(lastCall - start), frames, Us(arrived - lastCall), Us(arrived - lastCall) / rtt);
  session.Tcp().TcpClose(false);

  // 4. The same over USB, through the in-process HID device.
  sim::ProcessorSim usbProcessor;
  auto backend = std::make_unique<sim::SimHidBackend>(usbProcessor);
  core::Session usb(std::move(backend));
  Events usbEvents;
  usb.Link().SetEvents(&usbEvents);
  if (usb.Connect() != 1) {
    std::fprintf(stderr, "link_bench: cannot open the simulated USB device\n");
    return 1;
  }
  auto& usbReply = usb.Link().State().replyEvent;
  std::vector<double> usbLatencies;
  for (int i = 0; i < 2000; ++i) {
    SpinUntil([&] { return usbReply.IsSet(); });
    const std::size_t before = usbProcessor.Counters().requests;
    const auto u0 = Clock::now();
    usb.Params().SetParam(core::params::kMicMasterVolume, i % 101);  // queued; the write thread sends it
    SpinUntil([&] { return usbProcessor.Counters().requests > before; });
    usbLatencies.push_back(Us(Clock::now() - u0));
  }
  std::sort(usbLatencies.begin(), usbLatencies.end());
  std::printf("USB edit latency, 2000 edits: p50 %.1f us, p99 %.1f us\n",
              usbLatencies[usbLatencies.size() / 2], usbLatencies[usbLatencies.size() * 99 / 100]);
  t0 = Clock::now();
  core::params::DeviceImage usbImage{};
  if (!usb.Sync().ReadImageBlocks(usbImage)) std::printf("USB: the transfer failed\n");
  std::printf("USB 63-block transfer %.2f ms\n", Ms(Clock::now() - t0));
  usb.Disconnect(false);

  // 5. USB with a device that answers 2 ms after each report.
  sim::ProcessorSim slowProcessor;
  auto slowBackend = std::make_unique<sim::SimHidBackend>(slowProcessor);
  slowBackend->SetLatencyMs(2);
  core::Session slow(std::move(slowBackend));
  if (slow.Connect() != 1) {
    std::fprintf(stderr, "link_bench: cannot open the simulated USB device\n");
    return 1;
  }
  std::vector<std::pair<int, int>> params;
  for (const core::params::ParamEntry& e : core::params::kParamTable) {
    const std::pair<int, int> p{e.module, e.param};
    if (params.size() < 50 && e.HasMirror() && e.HasSlot() &&
        std::find(params.begin(), params.end(), p) == params.end()) {
      params.push_back(p);
    }
  }
  std::vector<double> calls;
  for (int i = 0; i < 2000; ++i) {
    const auto [module, param] = params[static_cast<std::size_t>(i) % params.size()];
    const auto c0 = Clock::now();
    slow.Params().SetParam(module, param, i % 2);
    calls.push_back(Us(Clock::now() - c0));
    if (i % 10 == 9) slow.Link().AwaitLastAnswer(2s);  // now and then on an idle link
  }
  slow.Link().AwaitLastAnswer(2s);
  std::sort(calls.begin(), calls.end());
  std::printf("USB, answers after 2 ms: one SetParam call on the calling thread, 2000 calls: "
              "p50 %.2f us, p99 %.2f us (goal p99 < 50 us)\n",
              calls[calls.size() / 2], calls[calls.size() * 99 / 100]);

  // The simulated device's own answer time, without the link: one report
  // written, its answer read, on one thread.
  double answerMs = 0;
  {
    sim::ProcessorSim bare;
    sim::SimHidBackend bareBackend(bare);
    bareBackend.SetLatencyMs(2);
    core::link::HidOpenError openError{};
    const auto device = bareBackend.Open(sim::SimHidBackend::kDevicePath, openError);
    std::vector<double> answers;
    for (int i = 0; i < 200 && device; ++i) {
      const std::uint8_t body[] = {0x07};
      core::link::UsbReport in{};
      const auto a0 = Clock::now();
      device->Write(core::link::MakeUsbReport(body));
      while (device->Read(in, 100) == 0) {
      }
      answers.push_back(Ms(Clock::now() - a0));
    }
    std::sort(answers.begin(), answers.end());
    if (!answers.empty()) answerMs = answers[answers.size() / 2];
  }

  std::vector<double> bursts, arrivals;
  for (int round = 0; round < 20; ++round) {
    const std::size_t before = slowProcessor.Counters().requests;
    const auto b0 = Clock::now();
    for (const auto& [module, param] : params) slow.Params().SetParam(module, param, round % 2);
    const auto returned = Clock::now();
    PollUntil([&] { return slowProcessor.Counters().requests >= before + params.size(); });
    const auto last = Clock::now();
    bursts.push_back(Us(returned - b0));
    arrivals.push_back(Ms(last - b0));
    slow.Link().AwaitLastAnswer(2s);
  }
  std::sort(bursts.begin(), bursts.end());
  std::sort(arrivals.begin(), arrivals.end());
  std::printf("USB, answers after 2 ms: burst of %zu edits, 20 rounds: the calls together "
              "median %.1f us, max %.1f us (goal < 1 ms); last frame at the device median %.1f "
              "ms, max %.1f ms (goal < 100 ms)\n",
              params.size(), bursts[bursts.size() / 2], bursts.back(), arrivals[arrivals.size() / 2],
              arrivals.back());
  // The first frame goes at once; each further one waits for an answer.
  const double answersWaited = static_cast<double>(params.size() - 1);
  std::printf("  the device alone answers after %.3f ms (p50), so %zu answers take %.1f ms; the "
              "median burst took %.1f answer times (goal <= 50), the link adding %.1f us per "
              "frame\n",
              answerMs, params.size() - 1, answersWaited * answerMs,
              arrivals[arrivals.size() / 2] / answerMs,
              1000.0 * (arrivals[arrivals.size() / 2] - answersWaited * answerMs) / answersWaited);

  // 6. The plug data read, as the smart-plug window starts it, on a
  // session connected as the window's is.
  session.Disconnect(false);
  core::Session plugs;
  if (plugs.ConnectNetwork("127.0.0.1", server.Port()) != core::link::kTcpConnected) {
    std::fprintf(stderr, "link_bench: cannot connect for the plug read\n");
    return 1;
  }
  std::vector<double> reads;
  for (int round = 0; round < 5; ++round) {
    plugs.PlugStore().synchronised = false;
    const auto r0 = Clock::now();
    if (!plugs.PlugRuns().StartReadPlugs() || !plugs.PlugRuns().WaitIdle(30s) ||
        !plugs.PlugStore().synchronised) {
      std::fprintf(stderr, "link_bench: the plug read failed\n");
      return 1;
    }
    reads.push_back(Ms(Clock::now() - r0));
  }
  std::sort(reads.begin(), reads.end());
  std::printf("plug data read over TCP (%zu plugs), 5 rounds: median %.1f ms, max %.1f ms\n",
              plugs.PlugStore().PlugNodes().size(), reads[reads.size() / 2], reads.back());
  plugs.Disconnect(false);
  return 0;
}
