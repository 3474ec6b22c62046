// dsptunectl against a simulated processor on a loopback port.
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>

#include "core/params/biquad.h"
#include "core/params/eq_kinds.h"
#include "core/presets/mode_file.h"
#include "core/presets/remote_file.h"
#include "cli_runner.h"
#include "sim_fixture.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

using testcli::FileBytes;
using testcli::Q;
using testcli::Result;
using testcli::Slurp;
using testcli::WriteFile;

// Each test gets a simulated processor server started before it and its own temporary directory.
// The directory is named after the process id and the test name, so concurrent runs do not share
// files.
class CliNet : public SimFixture {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("dsptunectl-net-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir);
    StartServer();
    // host is the loopback address with the port the server actually bound.
    host = "127.0.0.1:" + std::to_string(server->Port());
  }
  // Removes the test directory with every file the tool wrote there.
  void TearDown() override { fs::remove_all(dir); }

  // Runs the built tool with the test directory and the argument string, and returns its exit
  // code, standard output and standard error.
  Result Run(const std::string& args) { return testcli::Run(DSPTUNECTL_PATH, dir, args); }

  // The requests after the write-all's end mark.
  std::vector<Bytes> RequestsAfterWriteAll() {
    // Looks for the first request that is exactly {0x32}. It returns the requests after it, or
    // nothing if no write-all ended.
    const auto req = processor.Requests();
    auto end = std::find(req.begin(), req.end(), Bytes{0x32});
    if (end == req.end()) return {};
    return std::vector<Bytes>(end + 1, req.end());
  }
  // Waits until the tool's connection has gone from the server, so the next run does not overlap
  // the previous one.
  void WaitForHangUp() { ASSERT_TRUE(WaitFor([&] { return !server->HasClient(); })); }

  fs::path dir;
  std::string host;
};

core::params::DeviceImage DefaultImage() {
  core::params::DeviceImage image{};
  core::params::BuildDefaultImage(image);
  return image;
}

// Labels are padded so that values start in one column, hence the spaces in the searched texts.
TEST_F(CliNet, InfoShowsTheIdentity) {
  const Result r = Run("info --host " + host);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("model     NR620"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("protocol  20"), std::string::npos);
  EXPECT_NE(r.out.find("mode      M1"), std::string::npos);
}

// The processor's texts are shown, never obeyed: a model name with bytes
// that are not UTF-8 and terminal controls is printed escaped and flagged.
TEST_F(CliNet, InfoShowsAModelNameThatIsNotTextEscaped) {
  const Result plain = Run("info --json --host " + host);
  ASSERT_EQ(plain.exitCode, 0) << plain.err;
  const auto plainDoc = nlohmann::json::parse(plain.out);
  EXPECT_EQ(plainDoc["model"], "NR620");
  EXPECT_EQ(plainDoc["modelNameValid"], true);

  // A second processor and server, whose model name starts with 0xFF (not valid UTF-8) and whose
  // two texts hold control bytes.
  sim::ProcessorOptions odd;
  odd.modelName = "\xFF\x1B]0;owned\x07NR";
  odd.dspVersion = "2016\x1B[2J";
  sim::ProcessorSim oddProcessor(odd);
  sim::SimTcpServer oddServer(oddProcessor, {});
  std::string error;
  ASSERT_TRUE(oddServer.Start(error)) << error;
  const std::string oddHost = "127.0.0.1:" + std::to_string(oddServer.Port());
  // Each such byte appears as a four-character \xHH escape.
  const std::string escaped = "\\xFF\\x1B]0;owned\\x07NR";

  const Result text = Run("info --host " + oddHost);
  ASSERT_EQ(text.exitCode, 0) << text.err;
  EXPECT_NE(text.out.find("model     " + escaped + " (not text; shown escaped)\n"),
            std::string::npos)
      << text.out;
  // The DSP version is escaped too, but only the model name carries the not-text note.
  EXPECT_NE(text.out.find("DSP       2016\\x1B[2J\n"), std::string::npos) << text.out;
  // No raw ESC or BEL byte reaches standard output.
  EXPECT_EQ(text.out.find('\x1B'), std::string::npos);
  EXPECT_EQ(text.out.find('\x07'), std::string::npos);
  // The odd server's client must hang up before the next run connects to it.
  ASSERT_TRUE(WaitFor([&] { return !oddServer.HasClient(); }));

  const Result json = Run("info --json --host " + oddHost);
  ASSERT_EQ(json.exitCode, 0) << json.err;
  const auto doc = nlohmann::json::parse(json.out);
  EXPECT_EQ(doc["model"], escaped);
  EXPECT_EQ(doc["modelNameValid"], false);
  ASSERT_TRUE(WaitFor([&] { return !oddServer.HasClient(); }));

  const Result read = Run("read --host " + oddHost + " -o " + Q(dir / "odd.mode"));
  ASSERT_EQ(read.exitCode, 0) << read.err;
  // The saved message on standard error uses the same escaped name.
  EXPECT_NE(read.err.find("saved " + escaped + " (not text; shown escaped) M1"), std::string::npos)
      << read.err;
  EXPECT_EQ(read.err.find('\x1B'), std::string::npos);
}

TEST_F(CliNet, ReadThenWriteRoundTrip) {
  core::params::DeviceImage image{};
  core::params::BuildDefaultImage(image);
  // One changed byte keeps the round trip from passing on default values.
  image[1495] = 0x3E;
  processor.SetImage(image);
  const fs::path file = dir / "backup.mode";
  const Result read = Run("read --host " + host + " -o " + file.string());
  ASSERT_EQ(read.exitCode, 0) << read.err;
  // The file is a 60-byte header, starting 0x14 with the model name at bytes 4..8, followed by the
  // image. The size check shows nothing else is in it.
  EXPECT_NE(read.err.find("read 63/63 blocks"), std::string::npos) << read.err;
  const std::string bytes = Slurp(file);
  ASSERT_EQ(bytes.size(), core::presets::kModeFileSize);
  EXPECT_EQ(bytes[0], 0x14);
  EXPECT_EQ(bytes.substr(4, 5), "NR620");
  EXPECT_EQ(bytes.substr(60), std::string(image.begin(), image.end()));
  const Result dump = Run("dump " + file.string());
  ASSERT_EQ(dump.exitCode, 0) << dump.err;
  EXPECT_NE(dump.out.find("model    NR620"), std::string::npos);
  EXPECT_NE(dump.out.find("mic master volume"), std::string::npos);

  core::params::DeviceImage other{};
  core::params::BuildDefaultImage(other);
  // The processor is reset to defaults so the write has something to change back.
  processor.SetImage(other);
  ASSERT_TRUE(WaitFor([&] { return !server->HasClient(); }));
  const Result write = Run("write " + file.string() + " --host " + host);
  ASSERT_EQ(write.exitCode, 0) << write.err;
  EXPECT_EQ(processor.Image(), image);
}

// Against every fault of the simulated processor a backup is either the
// processor's image or no backup: the file that was there stays as it was
// and the tool says why.
TEST_F(CliNet, ReadUnderEveryFaultSavesTheRightImageOrNothing) {
  struct Case {
    const char* name;
    std::function<void(sim::SimTcpServer&, sim::ProcessorSim&)> fault;
    bool saves;
    const char* message;  // for the failures
  };
  const Case cases[] = {
      {"one answer in 20 dropped", [](auto& s, auto&) { s.SetDropEvery(20); }, true, ""},
      {"one checksum in 3 broken", [](auto& s, auto&) { s.SetBadChecksumEvery(3); }, true, ""},
      {"answers 30 ms late", [](auto& s, auto&) { s.SetLatencyMs(30); }, true, ""},
      {"silent in the middle of the image",
       [](auto& s, auto&) {
         s.SetLatencyMs(20);
         s.SetSilentAfterMs(700);
       },
       // "stopped answering" or "the connection ... was lost", as the
       // silence watchdog's close and the read's end meet.
       false, " (image block "},
      {"every answer dropped", [](auto& s, auto&) { s.SetDropEvery(1); }, false,
       "did not answer the request for the model name"},
  };
  core::params::DeviceImage image = DefaultImage();
  // Every fifth byte is XORed with 0x5A, so a backup holding defaults would not match.
  for (std::size_t i = 0; i < image.size(); i += 5) image[i] ^= 0x5A;
  processor.SetImage(image);
  const fs::path file = dir / "backup.mode";
  const Bytes old = {'o', 'l', 'd'};
  for (const Case& c : cases) {
    // Server and processor keep their state between cases. All faults are first set back to the
    // values that turn them off (0, and -1 for silence), then the case's fault is applied.
    WaitForHangUp();
    server->SetDropEvery(0);
    server->SetBadChecksumEvery(0);
    server->SetLatencyMs(0);
    server->SetSilentAfterMs(-1);
    c.fault(*server, processor);
    // The target already holds three bytes, so a failed read can be seen to leave it alone.
    WriteFile(file, old);
    const Result r = Run("read --host " + host + " -o " + file.string());
    if (c.saves) {
      EXPECT_EQ(r.exitCode, 0) << c.name << ": " << r.err;
      const Bytes bytes = FileBytes(file);
      ASSERT_EQ(bytes.size(), core::presets::kModeFileSize) << c.name;
      // mismatch returns the first differing pair. got reaching the end means the whole image
      // matched, and want's distance from the start gives the first bad offset.
      const auto [got, want] = std::mismatch(bytes.begin() + 60, bytes.end(), image.begin());
      EXPECT_EQ(got, bytes.end()) << c.name << ": differs from image offset "
                                  << (want - image.begin());
    } else {
      EXPECT_EQ(r.exitCode, 1) << c.name;
      EXPECT_EQ(FileBytes(file), old) << c.name << ": the old file changed";
      EXPECT_NE(r.err.find(c.message), std::string::npos) << c.name << ": [" << r.err << "]";
      // A failed read never reports all 63/63 blocks.
      EXPECT_EQ(r.err.find("63/63"), std::string::npos) << c.name << ": " << r.err;
    }
  }
}

TEST_F(CliNet, AProcessorThatNeverAnswersIsNotSaidToSpeakAProtocol) {
  // With every answer dropped, the tool stops at the model name and says nothing of a protocol
  // version it never received.
  server->SetDropEvery(1);
  const Result r = Run("info --host " + host);
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("did not answer the request for the model name"), std::string::npos)
      << r.err;
  EXPECT_EQ(r.err.find("protocol version"), std::string::npos) << r.err;
}

TEST_F(CliNet, SetSendsOneParameterInItsUserUnit) {
  // Module 1, parameter 14, value 75 ends up at image offset 1495 as the four bytes 3F 40 00 02.
  const Result r = Run("set --host " + host + " 1 14 75");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("mic master volume = 75 %"), std::string::npos) << r.out;
  const auto image = processor.Image();
  EXPECT_EQ(Bytes(image.begin() + 1495, image.begin() + 1499),
            (Bytes{0x3F, 0x40, 0x00, 0x02}));  // 0.75 + bias

  // Exit code 2 marks arguments the tool refuses before connecting: parameter 44, a
  // module-parameter pair not in the table, a non-numeric value.
  EXPECT_EQ(Run("set --host " + host + " 1 44 1").exitCode, 2) << "a block parameter";
  EXPECT_EQ(Run("set --host " + host + " 5 0 1").exitCode, 2) << "not in the table";
  EXPECT_EQ(Run("set --host " + host + " 1 14 loud").exitCode, 2);
}

// Values outside a parameter's range are refused before anything is sent;
// what is printed is what the processor gives back.
TEST_F(CliNet, SetChecksTheRangeAndPrintsTheValueAsItReadsBack) {
  processor.ClearRequests();
  // The "--" lets -5 pass as a value rather than an option. Every case is out of range, and the
  // error contains " takes ".
  for (const char* args :
       {"-- 1 14 -5", "5 18 500", "1 14 150", "mic-volume 100", "echo-a-time 100"}) {
    const Result r = Run("set --host " + host + " " + args);
    EXPECT_EQ(r.exitCode, 2) << args;
    EXPECT_NE(r.err.find(" takes "), std::string::npos) << args << ": " << r.err;
  }
  // Range checks run before connecting, so the processor's request list stays empty.
  EXPECT_TRUE(processor.Requests().empty()) << "nothing sent, not even a connection made";

  const Result named = Run("set --host " + host + " mic-volume 75");
  ASSERT_EQ(named.exitCode, 0) << named.err;
  EXPECT_EQ(named.out, "Mic(1) 14 mic master volume = 75 %\n");
  WaitForHangUp();
  // 2.01 ms becomes 96 samples (0x60) at 48 samples per ms, the rate the align test also shows
  // with 1.5 ms = 72. It reads back as 2 ms.
  const Result delay = Run("set --host " + host + " ch2-delay 2.01");
  ASSERT_EQ(delay.exitCode, 0) << delay.err;
  EXPECT_EQ(delay.out, "Output2(6) 18 channel delay = 2 ms\n");
  WaitForHangUp();
  const auto image = processor.Image();
  // Both writes remain in the processor's image, at offsets 1495 and 2311.
  EXPECT_EQ(Bytes(image.begin() + 1495, image.begin() + 1499), (Bytes{0x3F, 0x40, 0x00, 0x02}));
  EXPECT_EQ(Bytes(image.begin() + 2311, image.begin() + 2315), (Bytes{0x00, 0x00, 0x00, 0x60}));
}

TEST_F(CliNet, AlignSendsTheDelayOfEachChannelWithADistance) {
  // "-" gives a channel no distance, so only CH2 and CH4 get delays. 2.401 m prints as 2.40.
  const Result r = Run("align --host " + host + " - 3.43 - 2.401");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("  CH2    3.43 m  delay   1.50 ms\n  CH4    2.40 m  delay   4.50 ms\n"),
            std::string::npos)
      << r.out;
  // Parameter 18 of modules 6 and 7 only: 1.5 ms = 72 samples, 4.5 ms = 216.
  std::vector<Bytes> delays;
  for (const Bytes& b : processor.Requests()) {
    // Picks messages with first byte 0x09 and parameter 18 in byte 3.
    if (b.size() >= 4 && b[0] == 0x09 && b[3] == 18) delays.push_back(b);
  }
  // Value bytes: 0x48 = 72 samples for 1.5 ms, and 0xD8 = 216 for 4.5 ms. The same words land at
  // image offsets 2311 and 2617.
  EXPECT_EQ(delays, (std::vector<Bytes>{{0x09, 0x00, 0x06, 0x12, 0x01, 0x00, 0x00, 0x00, 0x48},
                                        {0x09, 0x00, 0x08, 0x12, 0x01, 0x00, 0x00, 0x00, 0xD8}}));
  const auto image = processor.Image();
  EXPECT_EQ(Bytes(image.begin() + 2311, image.begin() + 2315), (Bytes{0x00, 0x00, 0x00, 0x48}));
  EXPECT_EQ(Bytes(image.begin() + 2617, image.begin() + 2621), (Bytes{0x00, 0x00, 0x00, 0xD8}));
}

// The band messages (0x09 to the equaliser's module) and store writes
// (0x85) the processor received, in order.
struct EqFrames {
  std::vector<int> params;                             // band message parameters
  std::vector<std::array<core::params::Word, 5>> words;  // and their words
  std::vector<int> storeOffsets;                       // 0x85 offsets
  std::string order;                                   // "bsbs..." b = band message, s = store write
};
// A band message is exactly 25 bytes: 0x09, a byte, the module, the parameter, 5, then five
// big-endian 32-bit words. A store write carries its offset big-endian in bytes 1 and 2. Messages
// are taken in request order, so order records how the two kinds interleave.
EqFrames CollectEqFrames(const std::vector<Bytes>& requests, int module) {
  EqFrames f;
  for (const Bytes& r : requests) {
    if (r.size() == 5 + 20 && r[0] == 0x09 && r[2] == module && r[4] == 5) {
      std::array<core::params::Word, 5> w{};
      for (int i = 0; i < 5; ++i) w[i] = core::params::LoadBe32(r.data() + 5 + 4 * i);
      f.params.push_back(r[3]);
      f.words.push_back(w);
      f.order += 'b';
    } else if (r.size() >= 4 && r[0] == 0x85) {
      f.storeOffsets.push_back(r[1] << 8 | r[2]);
      f.order += 's';
    }
  }
  return f;
}

TEST_F(CliNet, EqImportPutsARewFilterSetIntoAnOutputChannelExactly) {
  using core::params::BandSettings;
  // EqKind 10 supplies the module and first band parameter that the band messages are matched
  // against.
  constexpr int kKind = 10;  // CH4
  const auto info = *core::params::EqKind(kKind);
  // The processor's CH4 bands before: none at its defaults, so flattening shows.
  auto before = DefaultImage();
  // All store bands are set away from their defaults (300 + b Hz at -6 dB), so bands the import
  // resets can be told from bands it leaves alone.
  for (int b = 0; b < core::params::EqStoreBandCount(kKind); ++b) {
    core::params::WriteBand(before, kKind, b, {1, 300 + b, -6.0f, 3.0f});
  }
  processor.SetImage(before);
  // Filter 2 is OFF and skipped, so filters 1, 3 and 4 become bands 0, 1 and 2.
  std::ofstream(dir / "ch4.txt") << "Filter Settings file\n\nEqualiser: Generic\n"
                                    "Filter  1: ON  PK       Fc   41.5 Hz  Gain  -7.0 dB  Q  6.50\n"
                                    "Filter  2: OFF PK       Fc  100.0 Hz  Gain   3.0 dB  Q  1.00\n"
                                    "Filter  3: ON  HSC      Fc 6000   Hz  Gain  -2.5 dB\n"
                                    "Filter  4: ON  LPQ      Fc 18000  Hz           Q  0.80\n";
  processor.ClearRequests();
  const Result r = Run("eq import --host " + host + " CH4 " + Q(dir / "ch4.txt"));
  ASSERT_EQ(r.exitCode, 0) << r.err;

  // Expected records: 41.5 Hz is stored as 42, HSC as type 5 with Q 0.7071, and LPQ as type 2 with
  // gain 0 and Q 0.8. Later plain bands take ResetBand values. Store bands past EqPlainBandCount
  // are never written, so they keep their before values.
  std::vector<BandSettings> want = {{1, 42, -7.0f, 6.5f}, {5, 6000, -2.5f, 0.7071f}, {2, 18000, 0.0f, 0.8f}};
  for (int b = 3; b < core::params::EqPlainBandCount(kKind); ++b) {
    want.push_back(core::params::ResetBand(kKind, b));
  }
  // The processor's store holds exactly those records; nothing else in
  // its image moved, the crossover and the high-frequency split included.
  auto expected = before;
  for (std::size_t b = 0; b < want.size(); ++b) {
    core::params::WriteBand(expected, kKind, static_cast<int>(b), want[b]);
  }
  EXPECT_TRUE(processor.Image() == expected);
  // Each record came with its band message, carrying the coefficients of
  // that band: the filter the processor runs is the one imported.
  const EqFrames frames = CollectEqFrames(processor.Requests(), info.module);
  ASSERT_EQ(frames.params.size(), want.size());
  std::string order;
  // Each band sends one band message, then its store write, giving "bs" repeated.
  for (std::size_t b = 0; b < want.size(); ++b) order += "bs";
  EXPECT_EQ(frames.order, order);
  for (std::size_t b = 0; b < want.size(); ++b) {
    const int band = static_cast<int>(b);
    // Coefficients are computed from the clamped settings at kEqSampleRate, and the five words
    // must match exactly.
    const BandSettings sent = core::params::ClampBand(want[b]);
    const auto c = core::params::ComputeBiquad(sent.gain, sent.frequency, sent.q, 0.0,
                                               core::params::kEqSampleRate, sent.type);
    EXPECT_EQ(frames.params[b], info.firstParam + band);
    EXPECT_EQ(frames.words[b], core::params::BandMessageWords(c)) << "band " << b;
    EXPECT_EQ(frames.storeOffsets[b], core::params::EqBandOffset(kKind, band));
  }

  // With --keep, a refused file and one band set by hand.
  std::ofstream(dir / "one.txt") << "Filter 1: ON PK Fc 1000 Hz Gain 4 dB Q 2\n";
  processor.ClearRequests();
  // With --keep only the file's one band is sent, and the channel is given here by its number 10.
  ASSERT_EQ(Run("eq import --keep --host " + host + " 10 " + Q(dir / "one.txt")).exitCode, 0);
  EXPECT_EQ(CollectEqFrames(processor.Requests(), info.module).order, "bs");
  std::ofstream(dir / "bad.txt") << "Filter 1: ON PK Fc 1000 Hz Gain 4 dB Q 2\nFilter 2: ON PK Fc 9 Hz Gain 1 dB Q 1\n";
  processor.ClearRequests();
  const Result refused = Run("eq import --host " + host + " CH4 " + Q(dir / "bad.txt"));
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_NE(refused.err.find("line 2"), std::string::npos) << refused.err;
  EXPECT_TRUE(processor.Requests().empty()) << "refused before connecting";
  // Sets band 9 to LP-B at 90 Hz, which is stored as type 8 and sent as one band message and one
  // store write.
  ASSERT_EQ(Run("eq set --host " + host + " CH4 9 LP-B 90 0 0.7").exitCode, 0);
  const EqFrames set = CollectEqFrames(processor.Requests(), info.module);
  EXPECT_EQ(set.order, "bs");
  EXPECT_EQ(set.params, std::vector<int>{info.firstParam + 9});
  EXPECT_EQ(core::params::ReadBand(processor.Image(), kKind, 9), (BandSettings{8, 90, 0.0f, 0.7f}));
}

TEST_F(CliNet, EqImportFailsWhenABandGoesUnanswered) {
  sim::ServerOptions lossy;
  lossy.dropEvery = 8;  // past the identity, inside the bands
  // The server is restarted with the lossy options, so host must take the new port.
  server->Stop();
  StartServer(lossy);
  host = "127.0.0.1:" + std::to_string(server->Port());
  std::ofstream(dir / "one.txt") << "Filter 1: ON PK Fc 1000 Hz Gain 4 dB Q 2\n";
  const Result r = Run("eq import --host " + host + " CH1 " + Q(dir / "one.txt"));
  EXPECT_EQ(r.exitCode, 1);
  // The failure names the equaliser band, and nothing goes to standard output.
  EXPECT_NE(r.err.find("stopped answering (equaliser band"), std::string::npos) << r.err;
  EXPECT_EQ(r.out, "") << "no success report";
}

TEST_F(CliNet, ModeLoadAndStore) {
  core::params::DeviceImage image{};
  core::params::BuildDefaultImage(image);
  image[3517] = 0x42;
  processor.SetImage(image);
  // Mode slots on the processor count from 0, so M3 is ModeImage(2). Loading mode 5 is a usage
  // error.
  const Result store = Run("mode --host " + host + " store 3");
  ASSERT_EQ(store.exitCode, 0) << store.err;
  EXPECT_EQ(processor.ModeImage(2)[3517], 0x42);
  ASSERT_TRUE(WaitFor([&] { return !server->HasClient(); }));
  const Result load = Run("mode --host " + host + " load 3");
  ASSERT_EQ(load.exitCode, 0) << load.err;
  EXPECT_NE(load.out.find("loaded M3"), std::string::npos) << load.out;
  EXPECT_EQ(Run("mode --host " + host + " load 5").exitCode, 2);
}

// The machine settings: shown by name, each change sent back with the
// processor's other bytes as they were (byte 1 and the lock flags of the
// simulator's defaults included).
TEST_F(CliNet, SettingsShowAndSetByName) {
  const Result show = Run("settings show --host " + host);
  ASSERT_EQ(show.exitCode, 0) << show.err;
  EXPECT_EQ(show.out,
            "volume-save            power\n"
            "mic-power-on-volume    off\n"
            "music-power-on-volume  off\n"
            "max-mic-volume         99\n"
            "max-music-volume       99\n"
            "panel-lock             off\n"
            "power-on-mode          auto\n"
            "hdmi-mute              off\n"
            "surround-route         sl-sr\n"
            "volume-lock            on (read only)\n"
            "mode-lock              off (read only)\n");

  struct Case {
    std::string args;
    Bytes sent;  // the 0x91 message
    std::string note;
  };
  // Cases run in order against one processor, so each expected message carries what the cases
  // before it left. Counting 0x91 as byte 0: byte 6 is max-mic-volume, byte 4 mic-power-on-volume,
  // byte 5 music-power-on-volume, byte 12 power-on-mode. sbl-sbr puts 0x10 in byte 13, and
  // hdmi-mute on then adds 0x01, giving 0x11.
  const Case cases[] = {
      {"max-mic-volume 60", {0x91, 0, 1, 0, 0, 0, 60, 99, 0, 1, 0, 0, 0, 0, 0}, ""},
      // Above the maximum: limited to it.
      {"mic-power-on-volume 80",
       {0x91, 0, 1, 0, 60, 0, 60, 99, 0, 1, 0, 0, 0, 0, 0},
       "above the maximum (60): set to 60"},
      // A lower maximum brings the power-on volume down.
      {"max-mic-volume 30",
       {0x91, 0, 1, 0, 30, 0, 30, 99, 0, 1, 0, 0, 0, 0, 0},
       "mic-power-on-volume 60 comes down to 30"},
      {"music-power-on-volume 45", {0x91, 0, 1, 0, 30, 45, 30, 99, 0, 1, 0, 0, 0, 0, 0}, ""},
      {"volume-save mode", {0x91, 1, 1, 1, 30, 45, 30, 99, 0, 1, 0, 0, 0, 0, 0}, ""},
      {"panel-lock on", {0x91, 1, 1, 1, 30, 45, 30, 99, 1, 1, 0, 0, 0, 0, 0}, ""},
      {"power-on-mode M3", {0x91, 1, 1, 1, 30, 45, 30, 99, 1, 1, 0, 0, 3, 0, 0}, ""},
      {"surround-route sbl-sbr", {0x91, 1, 1, 1, 30, 45, 30, 99, 1, 1, 0, 0, 3, 0x10, 0}, ""},
      {"hdmi-mute on", {0x91, 1, 1, 1, 30, 45, 30, 99, 1, 1, 0, 0, 3, 0x11, 0}, ""},
      {"music-power-on-volume off", {0x91, 1, 1, 1, 30, 0, 30, 99, 1, 1, 0, 0, 3, 0x11, 0}, ""},
  };
  for (const Case& c : cases) {
    WaitForHangUp();
    processor.ClearRequests();
    const Result r = Run("settings set --host " + host + " " + c.args);
    ASSERT_EQ(r.exitCode, 0) << c.args << ": " << r.err;
    const auto req = processor.Requests();
    const auto sent = std::find_if(req.begin(), req.end(),
                                   [](const Bytes& b) { return !b.empty() && b[0] == 0x91; });
    ASSERT_NE(sent, req.end()) << c.args;
    EXPECT_EQ(*sent, c.sent) << c.args;
    // Exactly one 0x91 per change: the whole settings block goes in one message.
    EXPECT_EQ(std::count_if(req.begin(), req.end(),
                            [](const Bytes& b) { return !b.empty() && b[0] == 0x91; }),
              1)
        << c.args;
    const core::link::MachineSettings held = processor.Settings();
    // The processor now holds the 14 bytes that followed 0x91.
    EXPECT_TRUE(std::equal(held.begin(), held.end(), c.sent.begin() + 1)) << c.args;
    if (!c.note.empty()) {
      EXPECT_NE(r.err.find(c.note), std::string::npos) << c.args << ": " << r.err;
    }
  }

  WaitForHangUp();
  const Result json = Run("settings show --json --host " + host);
  ASSERT_EQ(json.exitCode, 0) << json.err;
  const auto doc = nlohmann::json::parse(json.out);
  EXPECT_EQ(doc["maxMicVolume"], 30);
  EXPECT_EQ(doc["micPowerOnVolume"], 30);
  // An "off" power-on volume, 0 on the wire, is null in the JSON.
  EXPECT_TRUE(doc["musicPowerOnVolume"].is_null());
  EXPECT_EQ(doc["powerOnMode"], "M3");
  EXPECT_EQ(doc["surroundRoute"], "sbl-sbr");
  EXPECT_EQ(doc["hdmiMute"], true);
  EXPECT_EQ(doc["volumeSave"], "mode");

  // Bad names and values are refused before anything is sent.
  WaitForHangUp();
  processor.ClearRequests();
  // Each is refused with exit 2 and a message prefixed with the tool name. Maximum volumes of 0
  // and 100 are refused while 30, 60 and 99 are taken.
  for (const char* bad : {"volume 3", "max-mic-volume 0", "max-mic-volume 100", "panel-lock maybe",
                          "power-on-mode M5", "surround-route rear", "mic-power-on-volume -1"}) {
    const Result r = Run("settings set --host " + host + " " + bad);
    EXPECT_EQ(r.exitCode, 2) << bad;
    EXPECT_NE(r.err.find("dsptunectl: "), std::string::npos) << bad;
  }
  EXPECT_TRUE(processor.Requests().empty());
  // Naming no processor is a usage error, and so is a setting given without a value.
  EXPECT_EQ(Run("settings show").exitCode, 2) << "no processor named";
  EXPECT_EQ(Run("settings set --host " + host + " panel-lock").exitCode, 2);

  // A processor that stops answering: failed.
  server->SetSilentAfterMs(0);
  // A processor silent from its first request makes the change fail with exit 1. Once the server
  // is stopped, show fails to connect, also with 1.
  const Result silent = Run("settings set --host " + host + " panel-lock off");
  EXPECT_EQ(silent.exitCode, 1);
  server->Stop();
  EXPECT_EQ(Run("settings show --host " + host).exitCode, 1);
}

TEST_F(CliNet, ErrorsAreClear) {
  server->Stop();
  const Result refused = Run("info --host " + host);
  EXPECT_EQ(refused.exitCode, 1);
  // A refused connection reports the host and the system's error text, with exit 1.
  EXPECT_NE(refused.err.find("cannot connect to " + host + ": Connection refused"),
            std::string::npos)
      << refused.err;

  // Protocol 17 is refused after connecting, and no file is created.
  processor.SetProtocolVersion(17);
  StartServer();
  host = "127.0.0.1:" + std::to_string(server->Port());
  const Result old = Run("read --host " + host + " -o " + (dir / "x.mode").string());
  EXPECT_EQ(old.exitCode, 1);
  EXPECT_NE(old.err.find("speaks protocol version 17"), std::string::npos) << old.err;
  EXPECT_FALSE(fs::exists(dir / "x.mode"));

  processor.SetProtocolVersion(20);
  server->SetSilentAfterMs(0);
  const Result silent = Run("info --host " + host);
  EXPECT_EQ(silent.exitCode, 1);
  EXPECT_NE(silent.err.find("stopped answering"), std::string::npos) << silent.err;

  // A port above 65535, or no host at all, is a usage error with exit 2.
  EXPECT_EQ(Run("info --host 127.0.0.1:99999").exitCode, 2);
  EXPECT_EQ(Run("info").exitCode, 2);
}


// A mode file read from the processor, edited offline, compared and
// written back, lands in the device mode its name gives.
TEST_F(CliNet, ReadEditDiffAndWriteBackIntoTheNamedMode) {
  core::params::DeviceImage image = DefaultImage();
  // Band 3 of kind 7 is changed so the read file is not all defaults.
  image[core::params::EqBandOffset(7, 3) + 1] = 180;  // CH1 band 3 at +3 dB
  processor.SetImage(image);
  // The edited copy's name, starting "m2", picks M2 as its target.
  const fs::path backup = dir / "backup.mode", edited = dir / "m2 living room.mode";
  ASSERT_EQ(Run("read --host " + host + " -o " + Q(backup)).exitCode, 0);
  WaitForHangUp();
  fs::copy_file(backup, edited);

  // set --file edits the mode file without a processor. diff exits 1 and prints the change with
  // the old and new values.
  const Result set = Run("set --file " + Q(edited) + " 1 14 75");
  ASSERT_EQ(set.exitCode, 0) << set.err;
  const Result diff = Run("diff " + Q(backup) + " " + Q(edited));
  EXPECT_EQ(diff.exitCode, 1) << diff.err;
  EXPECT_EQ(diff.out, "Mic(1) 14 mic master volume: 50 % -> 75 %\n");

  processor.ClearRequests();
  const Result write = Run("write " + Q(edited) + " --host " + host);
  ASSERT_EQ(write.exitCode, 0) << write.err;
  EXPECT_NE(write.err.find("stored into M2"), std::string::npos) << write.err;
  WaitForHangUp();
  core::params::DeviceImage expected = image;
  // 0x3F400002 is the word written for 75 % at offset 1495.
  core::params::StoreBe32(expected.data() + 1495, 0x3F400002);
  EXPECT_EQ(processor.Image(), expected);
  EXPECT_EQ(processor.ModeImage(1), expected);
  EXPECT_EQ(processor.ModeImage(0), DefaultImage()) << "no other mode is touched";
  EXPECT_EQ(processor.NamedSlot(), 1);
  EXPECT_EQ(processor.CurrentMode(), 1);
  // After the end mark come 0x03 and 0x04 for slot 1 (M2), then 0x8A.
  EXPECT_EQ(RequestsAfterWriteAll(), (std::vector<Bytes>{{0x03, 0x01}, {0x04, 0x01}, {0x8A}}));

  // Read back, the processor holds exactly the edited file.
  const fs::path after = dir / "after.mode";
  ASSERT_EQ(Run("read --host " + host + " -o " + Q(after)).exitCode, 0);
  const Result same = Run("diff " + Q(edited) + " " + Q(after));
  // diff exits 0 when both files hold the same settings.
  EXPECT_EQ(same.exitCode, 0) << same.out;
}

TEST_F(CliNet, WriteStoresIntoTheModeTheNameOrTheOptionsChoose) {
  struct Case {
    const char* name;
    const char* options;
    int slot;  // -1: stored nowhere
  };
  // The name rules, worked from the cases: a leading m1..m4 in either case picks slot 0..3, so
  // "M4.mode" is slot 3, while "my m2" and "backup" store nowhere. --slot n picks slot n - 1 over
  // the name, and --no-store stores nowhere.
  const Case cases[] = {
      {"m2 living room.mode", "", 1},  {"M4.mode", "", 3},
      {"my m2.mode", "", -1},          {"backup.mode", "", -1},
      {"backup.mode", "--slot 3", 2},  {"m1 bar.mode", "--slot 4", 3},
      {"m3.mode", "--no-store", -1},
  };
  // The marker rises by one per case, so each file's image differs from whatever the processor
  // held before.
  std::uint8_t marker = 0x40;
  for (const Case& c : cases) {
    core::params::DeviceImage image = DefaultImage();
    image[1498] = ++marker;  // the low bits of the mic master volume's float
    // Files are built by hand from the identity bytes for protocol 20 and model NR620, followed by
    // the image.
    core::link::DeviceIdentity id;
    id.SetProtocolVersion(20);
    id.SetModelName("NR620");
    Bytes file(id.bytes.begin(), id.bytes.end());
    file.insert(file.end(), image.begin(), image.end());
    WriteFile(dir / c.name, file);
    std::array<core::params::DeviceImage, 4> modesBefore;
    for (int m = 0; m < 4; ++m) modesBefore[m] = processor.ModeImage(m);
    processor.ClearRequests();

    const Result r = Run("write " + Q(dir / c.name) + " --host " + host + " " + c.options);
    ASSERT_EQ(r.exitCode, 0) << c.name << " " << c.options << r.err;
    WaitForHangUp();
    EXPECT_EQ(processor.Image(), image) << c.name;
    // With no slot chosen, only 0x8A follows the end mark.
    std::vector<Bytes> tail = {{0x8A}};
    if (c.slot >= 0) {
      const auto n = static_cast<std::uint8_t>(c.slot);
      tail = {{0x03, n}, {0x04, n}, {0x8A}};
    }
    EXPECT_EQ(RequestsAfterWriteAll(), tail) << c.name << " " << c.options;
    // Only the chosen slot changes, and every other mode image stays as it was.
    for (int m = 0; m < 4; ++m) {
      EXPECT_EQ(processor.ModeImage(m), m == c.slot ? image : modesBefore[m])
          << c.name << " " << c.options << ", mode " << m;
    }
  }
}

// A file that is not a mode file of this layout, or holds values no
// control could set, is refused before any connection: the processor
// hears nothing.
TEST_F(CliNet, WriteRefusesFilesThatAreNoSettingBeforeConnecting) {
  const Result read = Run("read --host " + host + " -o " + Q(dir / "full.mode"));
  ASSERT_EQ(read.exitCode, 0) << read.err;
  WaitForHangUp();
  const Bytes full = FileBytes(dir / "full.mode");
  // Variants of a good backup: cut to 3000 bytes, grown to 8578 with 0x33, every image byte set to
  // 0xFF, or a mic master volume word no control can produce.
  Bytes shorter = full, longer = full, ones = full, volume = full;
  shorter.resize(3000);
  longer.resize(3578 + 5000, 0x33);
  std::fill(ones.begin() + 60, ones.end(), 0xFF);
  const Bytes word = {0xCF, 0x00, 0x00, 0x00};  // mic master volume, -2147483648 x 100 %
  std::copy(word.begin(), word.end(), volume.begin() + 60 + 1495);
  struct Case {
    const char* name;
    const Bytes* bytes;
    const char* message;
  };
  const Case cases[] = {
      {"m1 short.mode", &shorter,
       "3000 bytes, shorter than a mode file (3578); nothing was written"},
      {"m1 long.mode", &longer, "8578 bytes, longer than a mode file (3578); nothing was written"},
      {"m1 ones.mode", &ones,
       "holds a value no control can set: EQ mic A band 1 filter type = 255; nothing was written"},
      {"m1 volume.mode", &volume,
       "holds a value no control can set: Mic: mic master volume (1, 14) = -2.14748e+11 %"},
  };
  // Checked after all four cases: no request reached the processor and its image is unchanged.
  const core::params::DeviceImage before = processor.Image();
  processor.ClearRequests();
  for (const Case& c : cases) {
    WriteFile(dir / c.name, *c.bytes);
    const Result r = Run("write " + Q(dir / c.name) + " --host " + host);
    EXPECT_EQ(r.exitCode, 1) << c.name;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
  EXPECT_TRUE(processor.Requests().empty()) << "not even a connection";
  EXPECT_EQ(processor.Image(), before);
}

// The music input adaptation assumes a model of the same family: a file
// saved from another model is written only when forced.
TEST_F(CliNet, WriteRefusesAnotherModelsFileUnlessForced) {
  // A file from model NR580, with byte 1498 changed so that a forced write is visible.
  core::params::DeviceImage image = DefaultImage();
  image[1498] = 0x42;  // the low bits of the mic master volume's float
  core::link::DeviceIdentity id;
  id.SetProtocolVersion(20);
  id.SetModelName("NR580");
  Bytes file(id.bytes.begin(), id.bytes.end());
  file.insert(file.end(), image.begin(), image.end());
  WriteFile(dir / "m3 other.mode", file);
  const core::params::DeviceImage before = processor.Image();
  processor.ClearRequests();

  // This refusal needs the processor's model, so a connection is made. Still, no block write
  // (0x31) and no store (0x04) may follow.
  const Result refused = Run("write " + Q(dir / "m3 other.mode") + " --host " + host);
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_NE(refused.err.find("saved from a NR580, but the processor is a NR620; nothing was "
                             "written (--force writes it anyway)"),
            std::string::npos)
      << refused.err;
  WaitForHangUp();
  EXPECT_EQ(processor.Image(), before);
  for (const Bytes& req : processor.Requests()) {
    EXPECT_NE(req[0], 0x31);
    EXPECT_NE(req[0], 0x04);
  }

  // --force writes the image and stores it into slot 2, since the file name starts with m3.
  const Result forced = Run("write " + Q(dir / "m3 other.mode") + " --host " + host + " --force");
  ASSERT_EQ(forced.exitCode, 0) << forced.err;
  WaitForHangUp();
  EXPECT_EQ(processor.Image(), image);
  EXPECT_EQ(processor.ModeImage(2), image);
}

TEST_F(CliNet, RemoteReadSavesTheKeyTableAfterAReadAll) {
  // Requests 0x60 with a key number, handled directly by the simulated processor, give keys 3, 12,
  // 15 and 20 learnt codes.
  for (std::uint8_t key : {3, 12, 15, 20}) processor.Handle(Bytes{0x60, key});
  const core::link::RemoteKeyTable onProcessor = processor.RemoteKeys();
  // The file is the one named: a remote file of the same stem stays.
  const Bytes other(30, 0x77);
  WriteFile(dir / "keys.remo", other);
  const Result r = Run("remote read --host " + host + " -o " + Q(dir / "keys.txt"));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(FileBytes(dir / "keys.remo"), other);
  EXPECT_NE(r.err.find(" to " + (dir / "keys.txt").string() + "\n"), std::string::npos) << r.err;
  const Bytes file = FileBytes(dir / "keys.txt");
  ASSERT_EQ(file.size(), 30u);
  // The processor reports table bytes 0..15; the rest is saved as not learnt.
  Bytes expected(onProcessor.begin(), onProcessor.begin() + 16);
  expected.resize(30, 0);
  EXPECT_EQ(file, expected);
  EXPECT_EQ(file[12], sim::ProcessorSim::LearntCode(12));
  EXPECT_NE(r.err.find("functions 1..15 only"), std::string::npos) << r.err;
  WaitForHangUp();
  const auto req = processor.Requests();
  ASSERT_GE(req.size(), 2u);
  // The table request 0x62 comes after the read-all, and 0x8A is the last request.
  EXPECT_EQ(req[req.size() - 2], Bytes{0x62}) << "the table is asked for after the image";
  EXPECT_EQ(req.back(), Bytes{0x8A});
}

TEST_F(CliNet, RemoteApplySendsTheWholeTable) {
  // Thirty distinct bytes from 0x10 upward make any shift or loss visible.
  Bytes keys(30);
  for (std::size_t i = 0; i < keys.size(); ++i) keys[i] = static_cast<std::uint8_t>(0x10 + i);
  // The file named is read, whatever its extension; never another one.
  WriteFile(dir / "keys.mode", keys);
  WriteFile(dir / "keys.remo", Bytes(30, 0x77));
  const Result r = Run("remote apply " + Q(dir / "keys.mode") + " --host " + host);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  WaitForHangUp();
  const core::link::RemoteKeyTable table = processor.RemoteKeys();
  EXPECT_EQ(Bytes(table.begin(), table.end()), keys);
  Bytes body = {0x63};
  body.insert(body.end(), keys.begin(), keys.end());
  const auto req = processor.Requests();
  // The 0x63 message with the 30 bytes is sent exactly once, and second to last.
  EXPECT_EQ(std::count(req.begin(), req.end(), body), 1);
  ASSERT_GE(req.size(), 2u);
  EXPECT_EQ(req[req.size() - 2], body);
}

TEST_F(CliNet, RemoteApplyRefusesFilesItCannotSendWhole) {
  WriteFile(dir / "short.remo", Bytes(29, 0x11));
  WriteFile(dir / "long.remo", Bytes(31, 0x11));
  struct Case {
    const char* file;
    const char* message;
  };
  // stem.remo exists, but the argument "stem" names no file. The tool does not read stem.remo, and
  // only hints at it.
  WriteFile(dir / "stem.remo", Bytes(30, 0x11));
  const Case cases[] = {
      {"short.remo", "29 bytes, shorter than a remote data file (30); nothing was sent"},
      {"long.remo", "31 bytes, longer than a remote data file (30); nothing was sent"},
      {"missing.remo", "missing.remo: cannot open"},
      // Only pointed at, not read.
      {"stem", "stem: cannot open: No such file or directory; nothing was sent (did you mean"}};
  for (const Case& c : cases) {
    const Result r = Run("remote apply " + Q(dir / c.file) + " --host " + host);
    EXPECT_EQ(r.exitCode, 1) << c.file;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
  // No case connects, and the processor's key table stays value-initialised.
  EXPECT_TRUE(processor.Requests().empty()) << "nothing is sent, not even a connection made";
  EXPECT_EQ(processor.RemoteKeys(), core::link::RemoteKeyTable{});
}

}  // namespace
}  // namespace e2e
