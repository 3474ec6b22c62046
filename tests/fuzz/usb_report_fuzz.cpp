// Input reports from a processor on USB, read by the USB link's own reader
// thread from a HID device that hands out the input and then fails, as an
// unplugged device does. Each report: a byte with its length (0 is a read
// that timed out), then that many bytes. Never a crash or a hang; the
// reader reads every report, ends on the failure, and the link closes.
// What the reports leave in the records is what the same reports, as full
// zero-padded reports, leave when handed to a dispatcher directly.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

#include "core/link/frames.h"
#include "core/session.h"

namespace {

using namespace core::link;
using Report = std::vector<std::uint8_t>;

// What the device has still to hand out, and whether the reader has
// reached the end of it.
struct Feed {
  std::mutex mutex;
  std::condition_variable cv;
  std::deque<Report> reports;
  bool drained = true;
};

class Device final : public HidDevice {
 public:
  explicit Device(Feed& feed) : feed_(feed) {}
  int Read(std::span<std::uint8_t> report, int) override {
    std::lock_guard lock(feed_.mutex);
    if (feed_.reports.empty()) {
      feed_.drained = true;
      feed_.cv.notify_all();
      return -1;
    }
    const Report next = std::move(feed_.reports.front());
    feed_.reports.pop_front();
    if (next.size() > report.size()) __builtin_trap();
    std::copy(next.begin(), next.end(), report.begin());
    return static_cast<int>(next.size());
  }
  int Write(std::span<const std::uint8_t> report) override {
    if (report.size() != kUsbReportSize) __builtin_trap();
    return static_cast<int>(report.size());
  }

 private:
  Feed& feed_;
};

class Backend final : public HidBackend {
 public:
  explicit Backend(Feed& feed) : feed_(feed) {}
  std::vector<HidDeviceEntry> Enumerate(std::uint16_t, std::uint16_t) override {
    return {{"/dev/hidraw-fuzz", kUsbVendorId, kUsbProductId, HidDeviceEntry::kActive}};
  }
  std::unique_ptr<HidDevice> Open(const std::string&, HidOpenError& error) override {
    error = HidOpenError::None;
    return std::make_unique<Device>(feed_);
  }

 private:
  Feed& feed_;
};

core::Session* MakeSession(std::unique_ptr<HidBackend> hid) {
  auto* s = new core::Session(std::move(hid));
  s->Dispatcher().SetReadAllStarter(nullptr);
  s->Plugs().SetAckPause(std::chrono::milliseconds(0));
  return s;
}

bool SameRecords(core::Session& a, core::Session& b) {
  const DeviceRecords& x = a.Records();
  const DeviceRecords& y = b.Records();
  return a.Params().Image() == b.Params().Image() && x.Identity() == y.Identity() &&
         x.Status() == y.Status() && x.Board() == y.Board() &&
         x.DeviceSettings() == y.DeviceSettings() && x.RemoteKeys() == y.RemoteKeys() &&
         x.CurrentMode() == y.CurrentMode() && a.PlugStore().Memory() == b.PlugStore().Memory();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Feed* feed = new Feed;
  static core::Session* session = MakeSession(std::make_unique<Backend>(*feed));
  static core::Session* direct = MakeSession(std::make_unique<Backend>(*feed));

  std::deque<Report> reports;
  for (std::size_t at = 0; at < size;) {
    const std::size_t n = data[at++] % (kUsbReportSize + 1);
    const std::size_t take = n < size - at ? n : size - at;
    Report r(data + at, data + at + take);
    // A short report reads as one of its length; a timeout carries none.
    if (n == 0) r.clear();
    reports.push_back(std::move(r));
    at += take;
  }
  for (const Report& r : reports) {
    if (r.empty()) continue;
    UsbReport full{};
    std::copy(r.begin(), r.end(), full.begin());
    direct->Dispatcher().DispatchFrame(full, kUsbReportSize);
  }
  {
    std::lock_guard lock(feed->mutex);
    feed->reports = std::move(reports);
    feed->drained = false;
  }
  if (session->ConnectUsbDevice() != 1) __builtin_trap();
  {
    std::unique_lock lock(feed->mutex);
    if (!feed->cv.wait_for(lock, std::chrono::seconds(10), [] { return feed->drained; })) {
      __builtin_trap();  // the reader stopped reading
    }
  }
  if (!SameRecords(*session, *direct)) __builtin_trap();
  session->Disconnect(false);
  if (session->IsOpen()) __builtin_trap();
  // Closing the link clears the status.
  direct->Records().ClearStatus();
  session->Records().SetErrorBoxShown(false);
  direct->Records().SetErrorBoxShown(false);
  return 0;
}
