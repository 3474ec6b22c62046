#include "core/link/machine_settings.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace core::link {
namespace {

constexpr std::uint8_t F = 0xEE;  // a byte no setter writes

TEST(MachineSettings, EachSetterWritesItsOwnBytes) {
  struct Case {
    const char* what;
    void (*set)(MachineSettings&);
    MachineSettings expected;
  };
  const Case cases[] = {
      {"save by mode",
       [](MachineSettings& s) { SetVolumeSaveMode(s, VolumeSaveMode::ByMode); },
       {1, 1, 1, F, F, F, F, F, F, F, F, F, F, F}},
      {"save by power",
       [](MachineSettings& s) { SetVolumeSaveMode(s, VolumeSaveMode::ByPower); },
       {0, 0, 0, F, F, F, F, F, F, F, F, F, F, F}},
      {"mic power-on",
       [](MachineSettings& s) { SetMicPowerOnVolume(s, 50); },
       {F, F, F, 50, F, F, F, F, F, F, F, F, F, F}},
      {"music power-on",
       [](MachineSettings& s) { SetMusicPowerOnVolume(s, 0); },
       {F, F, F, F, 0, F, F, F, F, F, F, F, F, F}},
      {"max mic",
       [](MachineSettings& s) { SetMaxMicVolume(s, 60); },
       {F, F, F, F, F, 60, F, F, F, F, F, F, F, F}},
      {"max music",
       [](MachineSettings& s) { SetMaxMusicVolume(s, 30); },
       {F, F, F, F, F, F, 30, F, F, F, F, F, F, F}},
      {"panel lock",
       [](MachineSettings& s) { SetPanelLocked(s, true); },
       {F, F, F, F, F, F, F, 1, F, F, F, F, F, F}},
      {"panel free",
       [](MachineSettings& s) { SetPanelLocked(s, false); },
       {F, F, F, F, F, F, F, 0, F, F, F, F, F, F}},
      {"power-on M3",
       [](MachineSettings& s) { SetPowerOnMode(s, 3); },
       {F, F, F, F, F, F, F, F, F, F, F, 3, F, F}},
      // Byte 12: HDMI mute in the low nibble, the route in the high one.
      {"hdmi off",
       [](MachineSettings& s) { SetHdmiMute(s, false); },
       {F, F, F, F, F, F, F, F, F, F, F, F, 0xE0, F}},
      {"route SL/SR",
       [](MachineSettings& s) { SetSurroundRoute(s, SurroundRoute::SideSurround); },
       {F, F, F, F, F, F, F, F, F, F, F, F, 0x0E, F}},
      {"route both",
       [](MachineSettings& s) { SetSurroundRoute(s, SurroundRoute::Both); },
       {F, F, F, F, F, F, F, F, F, F, F, F, 0x2E, F}},
      // Out of range is clamped.
      {"max mic 0",
       [](MachineSettings& s) { SetMaxMicVolume(s, 0); },
       {F, F, F, F, F, 1, F, F, F, F, F, F, F, F}},
      {"max music 150",
       [](MachineSettings& s) { SetMaxMusicVolume(s, 150); },
       {F, F, F, F, F, F, 99, F, F, F, F, F, F, F}},
      {"mic power-on -5",
       [](MachineSettings& s) { SetMicPowerOnVolume(s, -5); },
       {F, F, F, 0, F, F, F, F, F, F, F, F, F, F}},
      {"power-on mode 7",
       [](MachineSettings& s) { SetPowerOnMode(s, 7); },
       {F, F, F, F, F, F, F, F, F, F, F, 4, F, F}},
  };
  for (const Case& c : cases) {
    MachineSettings s;
    s.fill(F);
    c.set(s);
    EXPECT_EQ(s, c.expected) << c.what;
  }
}

TEST(MachineSettings, HdmiMuteOnWithRouteToTheBackMakesByte12Hex11) {
  MachineSettings s{};
  SetHdmiMute(s, true);
  SetSurroundRoute(s, SurroundRoute::BackSurround);
  EXPECT_EQ(s[12], 0x11);
  SetHdmiMute(s, false);
  EXPECT_EQ(s[12], 0x10);
}

TEST(MachineSettings, ReadsEveryByteItNames) {
  const MachineSettings s = {0, 1, 0, 30, 0, 60, 99, 1, 0x10, 0xAA, 0xBB, 4, 0x21, 0xCC};
  EXPECT_EQ(VolumeSaveModeOf(s), VolumeSaveMode::ByPower);  // byte 0 decides
  EXPECT_EQ(MicPowerOnVolume(s), 30);
  EXPECT_EQ(MusicPowerOnVolume(s), 0);  // not set
  EXPECT_EQ(MaxMicVolume(s), 60);
  EXPECT_EQ(MaxMusicVolume(s), 99);
  EXPECT_TRUE(PanelLocked(s));
  EXPECT_FALSE(VolumeLocked(s));
  EXPECT_TRUE(ModeLocked(s));
  EXPECT_EQ(PowerOnMode(s), 4);
  EXPECT_TRUE(HdmiMute(s));
  EXPECT_EQ(SurroundRouteOf(s), SurroundRoute::Both);

  const MachineSettings t = {1, 1, 1, 0, 0, 1, 1, 0, 0x82, 0, 0, 0, 0x30, 0};
  EXPECT_EQ(VolumeSaveModeOf(t), VolumeSaveMode::ByMode);
  EXPECT_FALSE(PanelLocked(t));
  EXPECT_TRUE(VolumeLocked(t));
  EXPECT_FALSE(ModeLocked(t));
  EXPECT_FALSE(HdmiMute(t));
  EXPECT_EQ(SurroundRouteOf(t), std::nullopt);  // 3 is no route
  for (std::uint8_t flags : {0x01, 0x02, 0x80}) {
    MachineSettings u{};
    u[8] = flags;
    EXPECT_TRUE(VolumeLocked(u)) << int{flags};
    EXPECT_FALSE(ModeLocked(u)) << int{flags};
  }
}

// The dialog edits the working copy on the UI thread while the receiving
// thread replaces both copies; every edit is one step on the records, so
// an edit never writes back bytes the processor has replaced meanwhile, and
// two edits never lose one another.
TEST(MachineSettingsRecords, EditsAndArrivalsLoseNothing) {
  DeviceRecords records;
  constexpr int kRounds = 20000;
  std::thread receiver([&] {
    for (int k = 1; k <= kRounds; ++k) {
      const auto b = static_cast<std::uint8_t>(k % 250 + 1);
      records.ReceiveSettings(std::vector<std::uint8_t>(14, b));
      // A second writer of the working copy (as a second dialog would be).
      records.UpdateWorkingSettings([](MachineSettings& w) { ++w[13]; });
    }
  });
  for (int k = 0; k < kRounds; ++k) {
    const MachineSettings seen =
        records.UpdateWorkingSettings([](MachineSettings& w) { w[7] = w[7] == 1 ? 0 : 1; });
    // Apart from the two edited bytes the copy is one whole record.
    for (int i = 1; i < 13; ++i) {
      if (i != 7) ASSERT_EQ(seen[i], seen[0]) << "byte " << i << ", round " << k;
    }
  }
  receiver.join();
  const MachineSettings last = records.WorkingSettings();
  const auto final = static_cast<std::uint8_t>(kRounds % 250 + 1);
  for (int i = 0; i < 13; ++i) {
    if (i != 7) EXPECT_EQ(last[i], final) << "byte " << i << " is the last record's";
  }
  EXPECT_EQ(records.DeviceSettings()[0], final);
  // The last arrival was followed by exactly one increment.
  EXPECT_EQ(last[13], static_cast<std::uint8_t>(final + 1));
}

// A record that arrives while an edit is being made waits for the edit and
// then replaces the copy: the edit never writes an older copy back over it.
TEST(MachineSettingsRecords, AnArrivalDuringAnEditIsNotLost) {
  DeviceRecords records;
  const std::vector<std::uint8_t> arrived{1, 1, 1, 20, 30, 40, 50, 1, 0x10, 9, 9, 2, 0x21, 7};
  std::atomic<bool> editing{false};
  std::thread receiver([&] {
    while (!editing.load()) std::this_thread::yield();
    records.ReceiveSettings(arrived);
  });
  records.UpdateWorkingSettings([&](MachineSettings& w) {
    w[7] = 1;
    editing = true;
    // Time for the receiving thread to deliver, were it not held off.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  });
  receiver.join();
  EXPECT_TRUE(std::equal(arrived.begin(), arrived.end(), records.WorkingSettings().begin()));
  EXPECT_TRUE(std::equal(arrived.begin(), arrived.end(), records.DeviceSettings().begin()));
}

TEST(MachineSettingsRecords, ConcurrentEditsAreAllKept) {
  DeviceRecords records;
  constexpr int kEdits = 50000;
  auto bump = [&](std::size_t index) {
    for (int k = 0; k < kEdits; ++k) {
      records.UpdateWorkingSettings([index](MachineSettings& w) {
        w[index] = static_cast<std::uint8_t>(w[index] + 1);
        if (w[index] == 0) ++w[index + 1];  // carry: a 16-bit count
      });
    }
  };
  std::atomic<bool> go{false};
  auto start = [&](std::size_t index) {
    while (!go.load()) std::this_thread::yield();
    bump(index);
  };
  std::thread a(start, 0), b(start, 2);
  go = true;
  bump(4);
  a.join();
  b.join();
  const MachineSettings w = records.WorkingSettings();
  for (std::size_t i : {0u, 2u, 4u}) {
    EXPECT_EQ(w[i] + 256 * w[i + 1], kEdits) << "count at " << i;
  }
}

TEST(MachineSettingsRecords, AShortRecordReplacesOnlyItsBytes) {
  DeviceRecords records;  // start-up: device copy 0 except bytes 5 and 6 (99)
  records.UpdateWorkingSettings([](MachineSettings& w) { w[11] = 2; });
  records.ReceiveSettings(std::vector<std::uint8_t>{1, 1, 1, 50});
  const MachineSettings want{1, 1, 1, 50, 0, 99, 99, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(records.DeviceSettings(), want);
  EXPECT_EQ(records.WorkingSettings(), want) << "the arrival replaces the edit";
}

}  // namespace
}  // namespace core::link
