// Runs the dsptunectl binary as a user would and checks what it prints,
// writes and returns.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cli_runner.h"
#include "core/link/device_records.h"
#include "core/params/device_image.h"
#include "core/params/eq_kinds.h"
#include "core/params/param_table.h"
#include "core/params/value_codec.h"

namespace {

namespace fs = std::filesystem;

using Bytes = std::vector<std::uint8_t>;

using testcli::Q;
using testcli::Result;
using testcli::Slurp;
using testcli::WriteFile;

// A fixture that gives each test its own scratch folder and runs the built binary against it; the
// tests only ever look at its exit code, its standard output and error, and the files it leaves
// behind.
class Cli : public ::testing::Test {
 protected:
  void SetUp() override {
    // The folder name joins the process id and the test's name, so two test processes running at
    // once, or two tests of one run, never share or delete each other's files.
    dir = fs::temp_directory_path() /
          ("dsptunectl-test-" + std::to_string(::getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir);
  }
  // Everything a test wrote, pipes and folders included, goes with the folder, so no test can see
  // an earlier test's files.
  void TearDown() override { fs::remove_all(dir); }

  // Every test goes through here except the pipe test, which puts `timeout` in front of the
  // binary; `args` is one string, so paths with spaces must be passed through Q.
  Result Run(const std::string& args) { return testcli::Run(DSPTUNECTL_PATH, dir, args); }

  fs::path dir;
};

// A mode file of the default image from an NR620.
struct ModeFile {
  // The identity header is filled field by field and the image is the default one, so two ModeFile
  // objects start byte for byte equal and a test's edit is the only difference between them.
  ModeFile() {
    identity.SetProtocolVersion(20);
    identity.SetModelName("NR620");
    identity.SetMcuVersion("2016-10-03");
    identity.SetDspVersion("2016-11-30");
    core::params::BuildDefaultImage(image);
  }
  // The image alone, without the identity header: what the tool's image files hold.
  Bytes ImageBytes() const { return Bytes(image.begin(), image.end()); }
  // The header comes first and the image follows it, which is why the tests add 60 to an image
  // offset when they look into a mode file's bytes.
  Bytes FileBytes() const {
    Bytes b(identity.bytes.begin(), identity.bytes.end());
    b.insert(b.end(), image.begin(), image.end());
    return b;
  }
  // Stores `w` big-endian at image offset `at`, the byte order the tool reads back, so Word(1495,
  // 0x3F400002) puts 3F 40 00 02 at image bytes 1495..1498.
  void Word(std::size_t at, core::params::Word w) { core::params::StoreBe32(image.data() + at, w); }

  core::link::DeviceIdentity identity;
  core::params::DeviceImage image{};
};

// `defaults` must write exactly the bytes BuildDefaultImage gives, with no header, since the whole
// file is compared.
TEST_F(Cli, DefaultsWritesTheDefaultImage) {
  const fs::path img = dir / "default.img";
  const Result r = Run("defaults -o " + img.string());
  ASSERT_EQ(r.exitCode, 0) << r.err;
  core::params::DeviceImage expected{};
  core::params::BuildDefaultImage(expected);
  EXPECT_EQ(Slurp(img), std::string(expected.begin(), expected.end()));
}

// Each string only has to appear somewhere in the text dump, so the layout around it may change; a
// missing one names itself in the failure.
TEST_F(Cli, DumpPrintsParametersBandsAndDerivedValues) {
  const fs::path img = dir / "default.img";
  ASSERT_EQ(Run("defaults -o " + img.string()).exitCode, 0);
  const Result r = Run("dump " + img.string());
  ASSERT_EQ(r.exitCode, 0) << r.err;
  for (const char* line : {"mic master volume", "50 %", "echo A time", "247 ms",
                           "EQ 7 CH1", "band  0  type  1     31 Hz", "ratio 30.0003",
                           "frequency shift A 5 Hz", "room 4 m x 4 m", "front left"}) {
    EXPECT_NE(r.out.find(line), std::string::npos) << "missing: " << line;
  }
}

// The output has to parse as a single JSON document; any stray line of text before or after it
// would make parse throw and fail the test.
TEST_F(Cli, DumpJsonIsOneDocumentWithEverything) {
  const fs::path img = dir / "default.img";
  ASSERT_EQ(Run("defaults -o " + img.string()).exitCode, 0);
  const Result r = Run("dump --json " + img.string());
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const auto doc = nlohmann::json::parse(r.out);
  // The default image lists 230 parameters; entry 10 is module 1, parameter 14, holding 50, the
  // same mic master volume the text dump shows as "50 %".
  ASSERT_EQ(doc["parameters"].size(), 230u);
  const auto& micMaster = doc["parameters"][10];
  EXPECT_EQ(micMaster["module"], 1);
  EXPECT_EQ(micMaster["param"], 14);
  EXPECT_EQ(micMaster["value"], 50);
  // Sixteen equalisers; the last, kind 15, has only 5 bands, which is why band 5 of `record` is
  // refused in the `eq set` test.
  ASSERT_EQ(doc["equalisers"].size(), 16u);
  EXPECT_EQ(doc["equalisers"][15]["bands"].size(), 5u);
  EXPECT_EQ(doc["equalisers"][0]["bands"][8]["frequency"], 998);
  // A ratio is a derived float, so it is compared within 1e-6 rather than for equality.
  EXPECT_NEAR(doc["compressors"][9]["ratio"].get<double>(), 4.0, 1e-6);  // music
  EXPECT_EQ(doc["derived"]["shiftFrequency"][0], 5);
  EXPECT_EQ(doc["soundField"]["points"][1]["x"], -1.0);
}

TEST_F(Cli, InfiniteCompressorTimesAreNullInJson) {
  core::params::DeviceImage image{};
  core::params::BuildDefaultImage(image);
  // Zeroes the four bytes of CH1's attack coefficient; the tool must turn the time it derives from
  // a zero coefficient into null in JSON and "inf" in text, not into a number.
  for (int i = 0; i < 4; ++i) image[2133 + 88 + 20 + i] = 0;  // CH1 attack coefficient
  const fs::path img = dir / "zero.img";
  std::ofstream(img, std::ios::binary).write(reinterpret_cast<const char*>(image.data()),
                                             image.size());
  const Result r = Run("dump --json " + img.string());
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_TRUE(nlohmann::json::parse(r.out)["compressors"][0]["attackMs"].is_null());
  EXPECT_NE(Run("dump " + img.string()).out.find("attack inf ms"), std::string::npos);
}

// Exit 1 is a failure with the named file or the system, exit 2 is a command line the tool will
// not run; `--help` on its own or after a verb is neither and exits 0.
TEST_F(Cli, ErrorsNameTheFileAndUsageErrorsExitTwo) {
  const Result missing = Run("dump " + (dir / "nothing.img").string());
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_NE(missing.err.find("nothing.img"), std::string::npos) << missing.err;

  const fs::path small = dir / "small.img";
  // "too short" is 9 bytes, the count the message must quote.
  std::ofstream(small) << "too short";
  const Result shortFile = Run("dump " + small.string());
  EXPECT_EQ(shortFile.exitCode, 1);
  EXPECT_NE(shortFile.err.find("neither a device image nor a mode file (9 bytes"),
            std::string::npos)
      << shortFile.err;

  // A path whose folders do not exist makes the write fail: exit 1, not usage.
  EXPECT_EQ(Run("defaults -o " + (dir / "no/such/dir/x.img").string()).exitCode, 1);
  EXPECT_EQ(Run("").exitCode, 2);
  EXPECT_EQ(Run("frobnicate").exitCode, 2);
  EXPECT_EQ(Run("dump").exitCode, 2);
  EXPECT_EQ(Run("dump --bogus x").exitCode, 2);
  // The empty verb gives " --help", the tool's own help.
  for (const char* verb : {"", "defaults", "dump"}) {
    const Result help = Run(std::string(verb) + " --help");
    EXPECT_EQ(help.exitCode, 0) << verb;
    EXPECT_NE(help.out.find("Usage"), std::string::npos) << verb;
  }
}


// Every case fails on its arguments alone; if one reached the network it would fail to connect to
// port 1 and exit 1 instead of 2, as the last case shows.
TEST_F(Cli, PlugsVerbsRefuseBadUsageBeforeConnecting) {
  // Exit 2, and no connection attempt: nothing listens on port 1.
  const char* cases[] = {
      "plugs",
      "plugs list",                         // no processor named
      "plugs set 5 99",                     // no processor named
      "plugs set 1 99 --host 127.0.0.1:1",  // node 1 is the controller
      "plugs set 233 99 --host 127.0.0.1:1",
      "plugs set 5 256 --host 127.0.0.1:1",
      "plugs set 5 --host 127.0.0.1:1",
      "plugs scene --host 127.0.0.1:1",
      "plugs scene show 0 --host 127.0.0.1:1",
      "plugs scene run 7 --host 127.0.0.1:1",
      "plugs backup --host 127.0.0.1:1",   // no -o
      "plugs restore --host 127.0.0.1:1",  // no file
      "plugs list --host 127.0.0.1:1 --usb",
  };
  // The error text is printed with each case so a wrong exit code shows what the tool said.
  for (const char* args : cases) {
    const Result r = Run(args);
    EXPECT_EQ(r.exitCode, 2) << args << "\n" << r.err;
  }
  // A processor that is not there: failed, not bad usage.
  const Result r = Run("plugs list --host 127.0.0.1:1");
  // An unreachable processor is a failure, and the message must name the host and port that were
  // tried.
  EXPECT_EQ(r.exitCode, 1) << r.err;
  EXPECT_NE(r.err.find("127.0.0.1:1"), std::string::npos) << r.err;
}

TEST_F(Cli, DiffNamesEachDifferenceWithBothValues) {
  using core::params::FloatBits;
  // The (4, 17) offset is worked out from (4, 15)'s slot and word count rather than written out,
  // so it follows the table.
  const auto* music15 = core::params::FindParam(4, 15);
  ASSERT_NE(music15, nullptr);
  // (4, 16) and (4, 17) follow (4, 15): three header bytes before each word.
  const std::size_t music17 = music15->slot + 4 * music15->words + 3 + 4 + 3;
  struct Case {
    const char* what;
    std::function<void(ModeFile&)> edit;
    std::string expected;
  };
  // Each case edits one thing in a fresh copy of the default mode file, and the whole output must
  // be that single line, so an edit that touched a second field would show up as an extra line.
  const Case cases[] = {
      {"parameter", [](ModeFile& f) { f.Word(1495, 0x3F400002); },
       "Mic(1) 14 mic master volume: 50 % -> 75 %"},
      {"band", [](ModeFile& f) { f.image[core::params::EqBandOffset(7, 3) + 1] = 180; },
       "EQ 7 CH1 band 3: type 1, 250 Hz, +0.0 dB, Q 1.414 -> type 1, 250 Hz, +3.0 dB, Q 1.414"},
      {"model", [](ModeFile& f) { f.identity.SetModelName("NR580"); },
       "identity model: NR620 -> NR580"},
      {"protocol", [](ModeFile& f) { f.identity.SetProtocolVersion(17); },
       "identity protocol: 20 -> 17"},
      {"DSP version", [](ModeFile& f) { f.identity.SetDspVersion("2020-01-01"); },
       "identity dspVersion: 2016-11-30 -> 2020-01-01"},
      {"pitch", [](ModeFile& f) { f.image[core::params::kPitchByteOffset] = 7; },
       "Music(4) 21 music pitch (low byte is pitch + 5): pitch 0 -> pitch 2"},
      {"record no row names", [&](ModeFile& f) { f.Word(music17, FloatBits(-20.0f)); },
       "Music(4) 17: -25 -> -20"},
      {"block word", [](ModeFile& f) { f.Word(1558, FloatBits(0.001f)); },
       "Mic(1) 38 channel A frequency shift coefficient: 0.000654498 -> 0.001"},
      {"bits the value does not show", [](ModeFile& f) { f.Word(2014, 0x0100000B); },
       "Music(4) 23 music input source, 0..13: 11 [00 00 00 0B] -> 11 [01 00 00 0B]"},
      {"sound-field level", [](ModeFile& f) { f.Word(1358 + 4, FloatBits(-3.0f)); },
       "sound field CH2 level: 0 dB -> -3 dB"},
      {"sound-field point", [](ModeFile& f) { f.image[1390 + 2 + 2 * 1] = 0x94; },
       "sound field front left x: -1.0 m -> -2.0 m"},
      {"room", [](ModeFile& f) { f.image[1391] = 6; }, "sound field room length: 4 m -> 6 m"},
      {"loudness level", [](ModeFile& f) { f.Word(1410, FloatBits(6.0f)); },
       "loudness level: 0 dB -> 6 dB"},
      {"located speaker", [](ModeFile& f) { f.image[1414] = 3; }, "located speaker code: 0 -> 3"},
      {"spare byte", [](ModeFile& f) { f.image[1416] = 1; },
       "spare bytes 1415..1421: 00 00 00 00 00 00 00 -> 00 01 00 00 00 00 00"},
      {"record header", [](ModeFile& f) { f.image[1422] = 2; },
       "record header of Mic(1) 4 Mic 1 volume: 01 04 01 -> 02 04 01"},
  };
  // `base` is written once; only b.mode is rewritten for each case.
  const ModeFile base;
  WriteFile(dir / "a.mode", base.FileBytes());
  for (const Case& c : cases) {
    ModeFile edited;
    c.edit(edited);
    WriteFile(dir / "b.mode", edited.FileBytes());
    // Q quotes each path so it survives being split into arguments.
    const Result r = Run("diff " + Q(dir / "a.mode") + " " + Q(dir / "b.mode"));
    // diff exits 1 when the files differ, 0 when they hold the same settings, 2 when one cannot be
    // read.
    EXPECT_EQ(r.exitCode, 1) << c.what << r.err;
    EXPECT_EQ(r.out, c.expected + "\n") << c.what;
  }
}

// Three edits in three areas: the identity header, an EQ band and a parameter word; the expected
// text must list them in that order and nothing else.
TEST_F(Cli, DiffListsSeveralDifferencesInFileOrderAndExitsZeroWhenEqual) {
  ModeFile a, b;
  b.identity.SetModelName("NR580");
  b.Word(1495, 0x3F400002);
  // Byte 6 of band 4 of EQ 15 is its type, 1 in the default image; set to 3 it prints as "type 3",
  // everything else of the band unchanged.
  b.image[core::params::EqBandOffset(15, 4) + 6] = 3;  // record band 4: high pass
  WriteFile(dir / "a.mode", a.FileBytes());
  WriteFile(dir / "b.mode", b.FileBytes());
  // The expected output puts the identity first, then the EQ 15 band, then the word at 1495.
  const Result r = Run("diff " + Q(dir / "a.mode") + " " + Q(dir / "b.mode"));
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.out,
            "identity model: NR620 -> NR580\n"
            "EQ 15 record band 4: type 1, 500 Hz, +0.0 dB, Q 1.414 -> type 3, 500 Hz, +0.0 dB, Q 1.414\n"
            "Mic(1) 14 mic master volume: 50 % -> 75 %\n");

  // An image and a mode file holding it: the settings are equal.
  WriteFile(dir / "a.img", a.ImageBytes());
  // An image compared with itself, and with a mode file that wraps it: both must count as equal,
  // so the header only a mode file has is not compared here.
  for (const char* other : {"a.mode", "a.img"}) {
    const Result same = Run("diff " + Q(dir / "a.img") + " " + Q(dir / other));
    EXPECT_EQ(same.exitCode, 0) << other << same.err;
    EXPECT_EQ(same.out, "") << other;
  }
}

// The same kind of edits as above, read through JSON: each difference falls into the group of its
// kind, with both values.
TEST_F(Cli, DiffJsonCarriesBothValuesByKind) {
  ModeFile a, b;
  b.identity.SetModelName("NR580");
  b.Word(1495, 0x3F400002);
  b.image[core::params::EqBandOffset(7, 3) + 1] = 180;
  WriteFile(dir / "a.mode", a.FileBytes());
  WriteFile(dir / "b.mode", b.FileBytes());
  const Result r = Run("diff --json " + Q(dir / "a.mode") + " " + Q(dir / "b.mode"));
  EXPECT_EQ(r.exitCode, 1) << r.err;
  const auto doc = nlohmann::json::parse(r.out);
  // "equal" is false because there are differences; the exit code says the same.
  EXPECT_EQ(doc["equal"], false);
  ASSERT_EQ(doc["identity"].size(), 1u);
  EXPECT_EQ(doc["identity"][0], (nlohmann::json{{"field", "model"}, {"a", "NR620"}, {"b", "NR580"}}));
  ASSERT_EQ(doc["parameters"].size(), 1u);
  const auto& p = doc["parameters"][0];
  EXPECT_EQ(p["module"], 1);
  EXPECT_EQ(p["param"], 14);
  EXPECT_EQ(p["meaning"], "mic master volume");
  EXPECT_EQ(p["a"], 50);
  EXPECT_EQ(p["b"], 75);
  // bHex shows b's word as its four bytes, 3F 40 00 02, the word Word(1495, 0x3F400002) stored.
  EXPECT_EQ(p["bHex"], "3F 40 00 02");
  ASSERT_EQ(doc["bands"].size(), 1u);
  const auto& band = doc["bands"][0];
  EXPECT_EQ(band["kind"], 7);
  EXPECT_EQ(band["band"], 3);
  EXPECT_EQ(band["a"]["gain"], 0.0);
  EXPECT_EQ(band["b"]["gain"], 3.0);
  EXPECT_EQ(band["b"]["frequency"], 250);
  // No difference falls outside identity, parameters and bands, so "other" stays empty.
  EXPECT_TRUE(doc["other"].empty());

  // A file diffed with itself: every group is present and empty, and "equal" is true.
  const Result same = Run("diff --json " + Q(dir / "a.mode") + " " + Q(dir / "a.mode"));
  EXPECT_EQ(same.exitCode, 0);
  const auto equal = nlohmann::json::parse(same.out);
  EXPECT_EQ(equal["equal"], true);
  for (const char* group : {"identity", "parameters", "bands", "other"}) {
    EXPECT_TRUE(equal[group].empty()) << group;
  }
}

// For diff a file that is missing or too short is bad usage, exit 2, unlike `dump`, which exits 1
// for the same fault.
TEST_F(Cli, DiffOfFilesThatCannotBeReadIsBadUsage) {
  const Bytes bytes = ModeFile().FileBytes();
  WriteFile(dir / "a.mode", bytes);
  // 3000 bytes, far short of a mode file's 3578.
  WriteFile(dir / "short.mode", Bytes(bytes.begin(), bytes.begin() + 3000));
  const std::string good = Q(dir / "a.mode");
  // The third case gives one file only.
  for (const std::string& args :
       {"diff " + good + " " + Q(dir / "missing.mode"), "diff " + Q(dir / "short.mode") + " " + good,
        "diff " + good}) {
    const Result r = Run(args);
    // Nothing is printed on standard output when a file cannot be read, so no partial diff comes
    // out.
    EXPECT_EQ(r.exitCode, 2) << args;
    EXPECT_EQ(r.out, "") << args;
  }
}

// After `set` the whole file must equal the original with the one word stored, so any other byte
// changed fails the test.
TEST_F(Cli, SetEditsOneParameterOfAFileAndKeepsEveryOtherByte) {
  struct Case {
    const char* file;  // "mode" or "img"
    int module, param;
    const char* value;
    std::size_t slot;
    core::params::Word word;
    const char* printed;
  };
  // The values are written as the processor stores them: 200.5 ms at 48 kHz is 200.5 × 48 = 9624
  // samples; 2.01 ms is 96.48, stored as 96 and printed as 2 ms.
  const Case cases[] = {
      {"mode", 1, 14, "75", 1495, 0x3F400002, "Mic(1) 14 mic master volume = 75 %"},
      {"img", 1, 14, "75", 1495, 0x3F400002, "Mic(1) 14 mic master volume = 75 %"},
      {"mode", 2, 11, "200.5", 1759, 9624, "Echo(2) 11 echo A time = 200.5 ms"},
      {"mode", 4, 23, "13", 2014, 0x0D, "Music(4) 23 music input source, 0..13 = 13"},
      // Printed as the processor will give it back: -100 % reads back as
      // -99, 2.01 ms is 96 samples, that is 2 ms.
      {"img", 5, 25, "-100", 2207, 0xBF7FFFFE,
       "Output1(5) 25 phase: +100 normal, -100 inverted = -99 %"},
      {"mode", 5, 18, "2.01", 2158, 96, "Output1(5) 18 channel delay = 2 ms"},
  };
  // Each case starts from a fresh default file, so no case depends on another.
  for (const Case& c : cases) {
    const ModeFile original;
    const bool mode = std::string(c.file) == "mode";
    const Bytes before = mode ? original.FileBytes() : original.ImageBytes();
    const fs::path file = dir / (std::string("room.") + c.file);
    WriteFile(file, before);
    // The "--" ends the options so a negative value such as -100 is read as a value.
    const std::string args = std::to_string(c.module) + " " + std::to_string(c.param) + " -- " + c.value;
    const Result r = Run("set --file " + Q(file) + " " + args);
    ASSERT_EQ(r.exitCode, 0) << args << r.err;
    EXPECT_EQ(r.out, std::string(c.printed) + "\n");
    Bytes expected = before;
    // The header shifts the slot by 60 bytes in a mode file; an image holds the slot at its own
    // offset.
    core::params::StoreBe32(expected.data() + (mode ? 60 : 0) + c.slot, c.word);
    const std::string after = Slurp(file);
    EXPECT_EQ(after, std::string(expected.begin(), expected.end())) << args;

    // With -o the edit goes elsewhere and the file stays.
    WriteFile(file, before);
    // With -o the original must stay byte for byte as it was and the output must hold the edited
    // bytes.
    const fs::path out = dir / "edited";
    ASSERT_EQ(Run("set --file " + Q(file) + " -o " + Q(out) + " " + args).exitCode, 0);
    EXPECT_EQ(Slurp(file), std::string(before.begin(), before.end()));
    EXPECT_EQ(Slurp(out), std::string(expected.begin(), expected.end()));
  }
}

// Each case must fail with something on standard error; after all of them the file must be
// unchanged, the short file still 100 bytes, and no file created where none existed.
TEST_F(Cli, SetOnAFileRefusesBadInputAndLeavesTheFile) {
  const ModeFile original;
  const fs::path file = dir / "room.mode";
  const Bytes bytes = original.FileBytes();
  WriteFile(file, bytes);
  WriteFile(dir / "short.mode", Bytes(bytes.begin(), bytes.begin() + 100));
  struct Case {
    std::string args;
    int exitCode;
  };
  const std::string f = "--file " + Q(file) + " ";
  // Exit 2 for a value, name or option the tool refuses; exit 1 only where the file itself cannot
  // be used, missing or only 100 bytes long; --host with --file, -o with --host, and no target at
  // all are usage errors.
  const Case cases[] = {
      {f + "1 44 1", 2},  // a block of words
      {f + "5 0 1", 2},   // not in the table
      {f + "1 14 loud", 2},
      {f + "1 14 7.5", 2},  // percent is a whole number
      {f + "14 0 nan", 2},
      {f + "14 0 inf", 2},
      {f + "-- 1 14 -5", 2},  // below the range
      {f + "1 14 150", 2},    // above it
      {f + "2 11 -5", 2},     // no negative time
      {f + "4 23 300", 2},
      {f + "mic-volume 100", 2},  // the mic master volume ends at 99
      {f + "no-such-name 3", 2},
      {f + "5 25 50", 2},  // the phase is -100 or 100
      {f + "1 15 1", 2},   // mic on is 0 or 100
      {f + "--host 127.0.0.1 1 14 5", 2},
      {"-o " + Q(dir / "x.mode") + " --host 127.0.0.1 1 14 5", 2},
      {"1 14 5", 2},
      {"--file " + Q(dir / "missing.mode") + " 1 14 5", 1},
      {"--file " + Q(dir / "short.mode") + " 1 14 5", 1},
  };
  for (const Case& c : cases) {
    const Result r = Run("set " + c.args);
    EXPECT_EQ(r.exitCode, c.exitCode) << c.args << r.err;
    EXPECT_FALSE(r.err.empty()) << c.args;
  }
  // Each refusal happens before anything is written, so the file keeps all its bytes.
  EXPECT_EQ(Slurp(file), std::string(bytes.begin(), bytes.end()));
  EXPECT_EQ(Slurp(dir / "short.mode").size(), 100u);
  // Neither the missing input nor the -o target of a refused command may be created.
  EXPECT_FALSE(fs::exists(dir / "missing.mode"));
  EXPECT_FALSE(fs::exists(dir / "x.mode"));
}

// A name from `params` works like the module and parameter pair: mic-volume 75 stores the same
// word at 1495 as "1 14 75" does.
TEST_F(Cli, SetTakesNamesAndRefusesWhatIsOutsideTheRangeSayingIt) {
  const ModeFile original;
  const Bytes bytes = original.FileBytes();
  const fs::path file = dir / "room.mode";
  WriteFile(file, bytes);
  // Only the name and the value are given; the tool finds module 1, parameter 14 from the name.
  const Result named = Run("set --file " + Q(file) + " mic-volume 75");
  ASSERT_EQ(named.exitCode, 0) << named.err;
  EXPECT_EQ(named.out, "Mic(1) 14 mic master volume = 75 %\n");
  Bytes expected = bytes;
  // Offset 60 + 1495: slot 1495 inside a mode file.
  core::params::StoreBe32(expected.data() + 60 + 1495, 0x3F400002);
  EXPECT_EQ(Slurp(file), std::string(expected.begin(), expected.end()));

  WriteFile(file, bytes);
  struct Case {
    std::string args;
    std::string message;
  };
  // Each refusal must say what the parameter takes, or that no parameter has that name.
  const Case cases[] = {
      {"1 14 150", "takes 0..99 %"},
      {"-- mic-volume -5", "takes 0..99 %"},
      {"5 18 500", "takes 1.4..100 ms"},
      {"ch1-delay 1", "takes 1.4..100 ms"},
      {"2 11 100", "takes 160..260 ms"},
      {"5 25 0", "takes -100 or 100"},
      {"14 0 20000", "takes 70..450 Hz"},
      {"4 23 14", "takes 0..13"},
      {"mic-volum 5", "no parameter named 'mic-volum'"},
  };
  // A refusal prints nothing on standard output and exits 2.
  for (const Case& c : cases) {
    const Result r = Run("set --file " + Q(file) + " " + c.args);
    EXPECT_EQ(r.exitCode, 2) << c.args;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args << ": " << r.err;
    EXPECT_EQ(r.out, "") << c.args;
  }
  EXPECT_EQ(Slurp(file), std::string(bytes.begin(), bytes.end()));
}

// Every name `params` lists is taken by `set`, with its range's ends, and
// the rows are the table's scalar parameters, each once.
TEST_F(Cli, ParamsListsEveryScalarParameterByNameWithItsRange) {
  // Three rows are checked word for word, spaces included, so the column widths are part of what
  // is tested.
  const Result r = Run("params");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("\nmic-volume              1  14  %    0..99         mic master volume\n"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("\nch8-delay              12  18  ms   1.4..100      channel delay\n"),
            std::string::npos);
  EXPECT_NE(r.out.find("\nch3-phase               7  25  %    -100 or 100   "), std::string::npos);

  // The table entries with both a mirror and a slot; `params` must list each of them once, no
  // more.
  std::size_t scalarRows = 0;
  // The bool sum counts one for each entry where both are true.
  for (const auto& e : core::params::kParamTable) scalarRows += e.HasMirror() && e.HasSlot();
  std::istringstream lines(r.out);
  std::string line;
  std::getline(lines, line);  // the heading
  std::set<std::string> names;
  std::set<std::pair<int, int>> pairs;
  const fs::path file = dir / "room.img";
  WriteFile(file, ModeFile().ImageBytes());
  std::string args;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::string name, unit, range;
    int module = 0, param = 0;
    // The first three columns are the name, the module and the parameter.
    fields >> name >> module >> param;
    // insert returns false for a second copy, so a name or a pair listed twice fails.
    EXPECT_TRUE(names.insert(name).second) << name;
    EXPECT_TRUE(pairs.insert({module, param}).second) << line;
    ASSERT_NE(core::params::FindParam(module, param), nullptr) << line;
    const auto* e = core::params::FindParam(module, param);
    // A unit column is there only when the table gives the parameter a unit; otherwise the next
    // field is the range.
    if (*e->unit) fields >> unit;
    EXPECT_EQ(unit, e->unit) << line;
    // A range such as "-100 or 100" is read up to its first space, so range is "-100" and only
    // that end is tried.
    fields >> range;
    // "0..99" splits into low "0" and high "99"; without ".." the whole field is the low end and
    // high stays empty.
    const auto dots = range.find("..");
    const std::string low = dots == std::string::npos ? range : range.substr(0, dots);
    const std::string high = dots == std::string::npos ? "" : range.substr(dots + 2);
    // Both ends go through `set` on one image file, so each named end of each range must be
    // accepted.
    for (const std::string& v : {low, high}) {
      if (v.empty()) continue;
      // "--" lets a negative end such as -100 pass as a value.
      const Result set = Run("set --file " + Q(file) + " -- " + name + " " + v);
      EXPECT_EQ(set.exitCode, 0) << line << ": " << set.err;
    }
  }
  // With duplicates already refused, equal sizes mean every scalar row of the table is listed.
  EXPECT_EQ(names.size(), scalarRows);
}

// Texts from a file's header are shown, never obeyed: bytes that are not
// UTF-8 and control characters come out escaped in text and in JSON, and
// a model name that is not text says so.
TEST_F(Cli, HeaderTextsThatAreNotTextAreShownEscaped) {
  // The model name is copied in raw, past SetModelName, so the header can hold bytes that are not
  // text.
  ModeFile odd;
  constexpr std::size_t kModel = core::link::DeviceIdentity::kModelOffset;
  const std::string model = "\xFF\x1B[2JNR\x07";
  std::copy(model.begin(), model.end(), odd.identity.bytes.begin() + kModel);
  // A lone 0xC3 byte is not complete UTF-8 and must come out as U+FFFD.
  odd.identity.SetDspVersion("2016\xC3-11");
  WriteFile(dir / "odd.mode", odd.FileBytes());
  WriteFile(dir / "plain.mode", ModeFile().FileBytes());
  // The form every output must use for the model: each byte that is not printable text written as
  // \x and two hex digits.
  const std::string escaped = "\\xFF\\x1B[2JNR\\x07";

  const Result text = Run("dump " + Q(dir / "odd.mode"));
  ASSERT_EQ(text.exitCode, 0) << text.err;
  EXPECT_NE(text.out.find("model    " + escaped + " (not text; shown escaped)\n"),
            std::string::npos)
      << text.out.substr(0, 200);
  // The DSP version is shown with the replacement character rather than being called not text,
  // unlike the model.
  EXPECT_NE(text.out.find("DSP      2016\uFFFD-11\n"), std::string::npos);
  // No raw escape or bell byte may reach the terminal anywhere in the output.
  EXPECT_EQ(text.out.find('\x1B'), std::string::npos);
  EXPECT_EQ(text.out.find('\x07'), std::string::npos);

  const Result json = Run("dump --json " + Q(dir / "odd.mode"));
  ASSERT_EQ(json.exitCode, 0) << json.err;
  const auto doc = nlohmann::json::parse(json.out);
  EXPECT_EQ(doc["identity"]["model"], escaped);
  // JSON says whether the model name is text; a plain file says true, as checked below.
  EXPECT_EQ(doc["identity"]["modelNameValid"], false);
  EXPECT_EQ(doc["identity"]["dspVersion"], "2016\uFFFD-11");
  const Result plainJson = Run("dump --json " + Q(dir / "plain.mode"));
  EXPECT_EQ(nlohmann::json::parse(plainJson.out)["identity"]["modelNameValid"], true);

  // diff escapes the same way in JSON and in text, and the escaped text holds no raw control byte.
  const Result diff = Run("diff --json " + Q(dir / "plain.mode") + " " + Q(dir / "odd.mode"));
  ASSERT_EQ(diff.exitCode, 1) << diff.err;
  const auto d = nlohmann::json::parse(diff.out);
  EXPECT_EQ(d["identity"][0], (nlohmann::json{{"field", "model"}, {"a", "NR620"}, {"b", escaped}}));
  EXPECT_EQ(d["identity"][1]["b"], "2016\uFFFD-11");
  const Result diffText = Run("diff " + Q(dir / "plain.mode") + " " + Q(dir / "odd.mode"));
  EXPECT_NE(diffText.out.find("identity model: NR620 -> " + escaped + "\n"), std::string::npos)
      << diffText.out;
  EXPECT_EQ(diffText.out.find('\x1B'), std::string::npos);
}

// A file name that is not UTF-8 goes into JSON as text, not as an abort.
TEST_F(Cli, DiffJsonTakesFileNamesThatAreNotUtf8) {
  // The file name itself holds a lone 0xE9 byte, which is not UTF-8.
  WriteFile(dir / "a\xE9.mode", ModeFile().FileBytes());
  const Result r = Run("diff --json " + Q(dir / "a\xE9.mode") + " " + Q(dir / "a\xE9.mode"));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const auto doc = nlohmann::json::parse(r.out);
  // The JSON "a" field holds the path with U+FFFD in place of the bad byte, so the document still
  // parses.
  EXPECT_EQ(doc["a"], (dir / "a\uFFFD.mode").string());
}

// A REW export's bytes are quoted in messages escaped and cut short.
TEST_F(Cli, RewMessagesShowTheFilesBytesEscapedAndShort) {
  // A valid mode file, so the only fault the import can report is in the REW text.
  const fs::path file = dir / "room.mode";
  WriteFile(file, ModeFile().FileBytes());
  // Control bytes inside the filter line must be quoted escaped in the error, never written raw.
  std::ofstream(dir / "esc.txt") << "Filter 1: \x1B]2;owned\x07ON PK Fc 63 Hz Gain 1 dB Q 1\n";
  const Result esc = Run("eq import --mode " + Q(file) + " CH1 " + Q(dir / "esc.txt"));
  EXPECT_EQ(esc.exitCode, 1);
  EXPECT_NE(esc.err.find("\\x1B]2;owned\\x07ON"), std::string::npos) << esc.err;
  EXPECT_EQ(esc.err.find('\x1B'), std::string::npos);
  EXPECT_EQ(esc.err.find('\x07'), std::string::npos);

  // A 900000-byte token must be quoted cut short: the whole error stays under 400 bytes and ends
  // the quote with an ellipsis.
  std::ofstream(dir / "long.txt") << "Filter 1: " << std::string(900000, 'A') << " PK Fc 63 Hz\n";
  const Result big = Run("eq import --mode " + Q(file) + " CH1 " + Q(dir / "long.txt"));
  EXPECT_EQ(big.exitCode, 1);
  EXPECT_LT(big.err.size(), 400u) << big.err.substr(0, 400);
  EXPECT_NE(big.err.find("line 1: filter 1: expected ON or OFF, found 'AAAA"), std::string::npos)
      << big.err.substr(0, 400);
  EXPECT_NE(big.err.find("\u2026"), std::string::npos);
}

// Files are read only when they are regular files: a named pipe, a device
// or a folder is refused at once, by name, instead of waiting forever.
TEST_F(Cli, ReadersRefuseWhatIsNotARegularFile) {
  // A named pipe with no writer would block a plain open or read forever; the tool must look at
  // the file's type first.
  ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
  fs::create_directory(dir / "folder");
  const std::string good = Q(dir / "good.mode");
  WriteFile(dir / "good.mode", ModeFile().FileBytes());
  struct Case {
    std::string args;
    std::string path;
    int exitCode;
  };
  const std::string pipe = (dir / "pipe").string(), folder = (dir / "folder").string();
  const std::string nowhere = " --host 127.0.0.1:1";
  // The expected code follows each verb's rule: diff calls an unusable file bad usage (2), the
  // other readers a failure (1); every message must name the path and say "not a regular file".
  const Case cases[] = {
      {"dump " + Q(pipe), pipe, 1},
      {"dump " + Q(folder), folder, 1},
      {"dump /dev/zero", "/dev/zero", 1},
      {"diff " + good + " " + Q(pipe), pipe, 2},
      {"eq show " + Q(pipe) + " CH1", pipe, 1},
      {"set --file " + Q(pipe) + " 1 14 5", pipe, 1},
      {"eq import --mode " + good + " CH1 " + Q(pipe), pipe, 1},
      {"eq import --mode " + Q(pipe) + " CH1 " + Q(dir / "rew.txt"), pipe, 1},
      {"align --mode " + Q(pipe) + " 3 2", pipe, 1},
      {"plugs restore " + Q(pipe) + nowhere, pipe, 1},
      {"remote apply " + Q(pipe) + nowhere, pipe, 1},
  };
  // rew.txt must exist so the import whose mode file is the pipe fails on the pipe, not on a
  // missing REW file.
  std::ofstream(dir / "rew.txt") << "Filter 1: ON PK Fc 63 Hz Gain 1 dB Q 1\n";
  for (const Case& c : cases) {
    // A reader stuck on the pipe is ended by timeout (124).
    const Result r = testcli::Run(std::string("timeout 10 ") + DSPTUNECTL_PATH, dir, c.args);
    EXPECT_EQ(r.exitCode, c.exitCode) << c.args << ": " << r.err;
    EXPECT_NE(r.err.find(c.path + ": not a regular file"), std::string::npos)
        << c.args << ": " << r.err;
  }
}

// Each verb and subverb answers --help with a usage text and exit 0.
TEST_F(Cli, NewVerbsHaveHelpAndRefuseBadUsage) {
  for (const char* verb :
       {"diff", "write", "set", "params", "remote", "remote read", "remote apply", "eq", "eq show",
        "eq set", "eq import", "settings", "settings show", "settings set"}) {
    const Result help = Run(std::string(verb) + " --help");
    EXPECT_EQ(help.exitCode, 0) << verb;
    EXPECT_NE(help.out.find("Usage"), std::string::npos) << verb;
  }
  // The machine settings' names are listed where they are used.
  const Result settingsHelp = Run("settings set --help");
  // Each machine-settings name must appear in the help of `settings set`.
  for (const char* name : {"volume-save", "mic-power-on-volume", "music-power-on-volume",
                           "max-mic-volume", "max-music-volume", "panel-lock", "power-on-mode",
                           "hdmi-mute", "surround-route"}) {
    EXPECT_NE(settingsHelp.out.find(name), std::string::npos) << name;
  }
  const fs::path file = dir / "a.mode";
  WriteFile(file, ModeFile().FileBytes());
  // Each line is refused on its arguments before any connection: a verb without its subverb, a
  // missing name or value, --slot 5 or 0, or --no-store with --slot 2.
  for (const std::string& args :
       {std::string("remote"), std::string("remote read -o x.remo"), std::string("remote apply k.remo"),
        std::string("settings"), std::string("settings show"),
        std::string("settings set --host 127.0.0.1 hdmi-mute"),
        std::string("settings set --host 127.0.0.1 loudness 3"),
        "write " + Q(file) + " --host 127.0.0.1 --slot 5",
        "write " + Q(file) + " --host 127.0.0.1 --slot 0",
        "write " + Q(file) + " --host 127.0.0.1 --slot 2 --no-store"}) {
    EXPECT_EQ(Run(args).exitCode, 2) << args;
  }
}

// `write` and `remote apply` look at the file before they look for a
// processor: with none listening the file's fault is what is reported.
TEST_F(Cli, WriteAndRemoteApplyCheckTheFileBeforeConnecting) {
  // Three files that are wrong in different ways and one that is right: only the right one gets as
  // far as trying to connect.
  ModeFile mode;
  Bytes shorter = mode.FileBytes();
  // One byte short of the 3578 a mode file holds.
  shorter.resize(3577);
  ModeFile nan;
  // A NaN stored in a word that a control sets, so the file is refused as holding a value no
  // control can set.
  nan.Word(3437, 0x7FC00000);  // exciter frequency 1: not a number
  WriteFile(dir / "short.mode", shorter);
  WriteFile(dir / "nan.mode", nan.FileBytes());
  WriteFile(dir / "good.mode", mode.FileBytes());
  // 31 bytes where a remote data file holds 30.
  WriteFile(dir / "keys.remo", Bytes(31, 0x10));
  struct Case {
    std::string args;
    const char* message;
  };
  const std::string nobody = " --host 127.0.0.1:1";
  // Each message names the file and says nothing was written or sent; the good file fails with
  // "cannot connect", which shows the checks come first.
  const Case cases[] = {
      {"write " + Q(dir / "short.mode") + nobody,
       "short.mode: 3577 bytes, shorter than a mode file (3578); nothing was written"},
      {"write " + Q(dir / "nan.mode") + nobody,
       "nan.mode: holds a value no control can set: Loudness: loudness frequency 1 (14, 0) = nan"},
      {"remote apply " + Q(dir / "keys.remo") + nobody,
       "keys.remo: 31 bytes, longer than a remote data file (30); nothing was sent"},
      {"write " + Q(dir / "good.mode") + nobody, "cannot connect"},
  };
  for (const Case& c : cases) {
    const Result r = Run(c.args);
    EXPECT_EQ(r.exitCode, 1) << c.args;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
}

// A REW filter settings export as the measurement program writes it.
constexpr const char* kRewExport =
    "Filter Settings file\n"
    "\n"
    "Room EQ V5.20\n"
    "Dated: 10-Dec-2026 14:00:00\n"
    "\n"
    "Notes:living room\n"
    "\n"
    "Equaliser: Generic\n"
    "Filter  1: ON  PK       Fc   63.0 Hz  Gain  -3.5 dB  Q  4.00\n"
    "Filter  2: ON  LS       Fc   80.0 Hz  Gain   2.0 dB\n"
    "Filter  3: OFF PK       Fc  120.0 Hz  Gain  -6.0 dB  Q  2.00\n"
    "Filter  4: ON  HP       Fc   25.0 Hz\n"
    "Filter  5: ON  None\n";

// kRewExport's five filters become three bands: Filter 3 is OFF and Filter 5 is None, so PK 63 Hz,
// LS 80 Hz and HP 25 Hz fill bands 0, 1 and 2.
TEST_F(Cli, EqImportWritesTheFiltersIntoTheModeFileAndKeepsEveryOtherByte) {
  using core::params::BandSettings;
  // LS and HP give no Q in the export; the imported bands carry 0.7071.
  const std::vector<BandSettings> imported = {
      {1, 63, -3.5f, 4.0f}, {4, 80, 2.0f, 0.7071f}, {3, 25, 0.0f, 0.7071f}};
  struct Case {
    const char* options;
    int kind;
    bool flatten;
  };
  // Kinds 7 and 0 without --keep flatten the bands past the imported ones; kinds 7 and 15 with
  // --keep leave them.
  const Case cases[] = {{"", 7, true}, {"--keep", 7, false}, {"", 0, true}, {"--keep", 15, false}};
  for (const Case& c : cases) {
    ModeFile original;
    // Bands the import may flatten or keep, not all at their defaults.
    for (int b = 0; b < core::params::EqStoreBandCount(c.kind); ++b) {
      // Every stored band starts at gain 6 dB, so a flattened band (gain 0) and a kept one (gain
      // 6) can be told apart.
      core::params::WriteBand(original.image, c.kind, b, {1, 400 + b, 6.0f, 2.0f});
    }
    const fs::path file = dir / "room.mode";
    WriteFile(file, original.FileBytes());
    std::ofstream(dir / "rew.txt") << kRewExport;
    const std::string args = "eq import --mode " + Q(file) + " " + std::to_string(c.kind) + " " +
                             Q(dir / "rew.txt") + " " + c.options;
    const Result r = Run(args);
    ASSERT_EQ(r.exitCode, 0) << args << r.err;

    ModeFile expected = original;
    // The expected file is built with the same WriteBand calls, so the test compares bytes without
    // knowing the band layout.
    for (std::size_t b = 0; b < imported.size(); ++b) {
      core::params::WriteBand(expected.image, c.kind, static_cast<int>(b), imported[b]);
    }
    // Flattening resets bands 3 up to EqPlainBandCount with ResetBand; stored bands beyond the
    // plain count stay as set.
    for (int b = 3; c.flatten && b < core::params::EqPlainBandCount(c.kind); ++b) {
      core::params::WriteBand(expected.image, c.kind, b, core::params::ResetBand(c.kind, b));
    }
    const Bytes want = expected.FileBytes();
    EXPECT_EQ(Slurp(file), std::string(want.begin(), want.end())) << args;
    // The import prints each band it wrote; band 0 shows the PK filter as PEQ.
    EXPECT_NE(r.out.find("band  0  PEQ         63 Hz   -3.5 dB  Q 4.000"), std::string::npos) << r.out;

    // What was written reads back with eq show.
    const Result show = Run("eq show " + Q(file) + " " + std::to_string(c.kind) + " --json");
    ASSERT_EQ(show.exitCode, 0) << show.err;
    const auto doc = nlohmann::json::parse(show.out);
    // eq show lists every stored band of the kind, not only the three imported.
    EXPECT_EQ(doc["bands"].size(), static_cast<std::size_t>(core::params::EqStoreBandCount(c.kind)));
    EXPECT_EQ(doc["bands"][1]["typeName"], "LS");
    EXPECT_EQ(doc["bands"][1]["gain"], 2.0);
    // Q is shown to three decimals, so 0.7071 reads back as 0.707.
    EXPECT_EQ(doc["bands"][2]["q"], 0.707);
    // Band 3 was set to 6 dB above: 0 when the import flattened, 6 when it kept.
    EXPECT_EQ(doc["bands"][3]["gain"], c.flatten ? 0.0 : 6.0) << args;
  }
}

// Each case fails on the REW text, its size or the equaliser name, and the mode file must keep all
// its bytes afterwards.
TEST_F(Cli, EqImportRefusesBeforeWritingAnything) {
  const ModeFile original;
  const fs::path file = dir / "room.mode";
  const Bytes bytes = original.FileBytes();
  WriteFile(file, bytes);
  std::string tooMany = "Equaliser: Generic\n";
  for (int i = 1; i <= 10; ++i) {
    tooMany += "Filter " + std::to_string(i) + ": ON PK Fc 100 Hz Gain 1.0 dB Q 1.0\n";
  }
  struct Case {
    std::string name, text, kind;
    int exitCode;
    std::string message;
  };
  // A fault in the REW text exits 1 and names the line and filter; an unknown equaliser name such
  // as CH9 exits 2.
  const Case cases[] = {
      {"type", "Filter 1: ON PK Fc 63 Hz Gain 1 dB Q 1\nFilter 2: ON AP Fc 90 Hz\n", "CH1", 1,
       "line 2: filter 2: type AP"},
      {"gain", "\nFilter 1: ON PK Fc 63 Hz Gain -18 dB Q 1\n", "CH1", 1, "line 2: filter 1: gain"},
      {"q", "Filter 1: ON LPQ Fc 63 Hz Q 5\n", "music", 1, "line 1: filter 1: Q 5"},
      {"frequency", "Filter 1: ON PK Fc 25 kHz Gain 1 dB Q 1\n", "CH1", 1, "outside 20..20000"},
      {"count", tooMany, "CH1", 1, "line 11: filter 10: more filters than the 9 bands"},
      {"malformed", "Filter 1: ON PK Fc sixty Hz\n", "CH1", 1, "line 1"},
      {"empty", "Room EQ V5.20\nNotes:\n", "CH1", 1, "no \"Filter N:\" lines"},
      {"kind", "Filter 1: ON PK Fc 63 Hz Gain 1 dB Q 1\n", "CH9", 2, "unknown equaliser 'CH9'"},
  };
  for (const Case& c : cases) {
    std::ofstream(dir / "rew.txt") << c.text;
    const Result r = Run("eq import --mode " + Q(file) + " " + c.kind + " " + Q(dir / "rew.txt"));
    EXPECT_EQ(r.exitCode, c.exitCode) << c.name << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.name << ": " << r.err;
  }
  EXPECT_EQ(Run("eq import --mode " + Q(file) + " CH1 " + Q(dir / "missing.txt")).exitCode, 1);
  // /dev/zero never ends; it must be refused as not a regular file rather than read.
  const Result device = Run("eq import --mode " + Q(file) + " CH1 /dev/zero");  // never ends
  EXPECT_EQ(device.exitCode, 1);
  EXPECT_NE(device.err.find("not a regular file"), std::string::npos) << device.err;
  // One byte over 1 MiB is refused as more than 1 MiB.
  std::ofstream(dir / "big.txt") << std::string((1 << 20) + 1, ' ');
  EXPECT_NE(Run("eq import --mode " + Q(file) + " CH1 " + Q(dir / "big.txt")).err.find("more than 1 MiB"),
            std::string::npos);
  // None of the refused imports wrote the mode file.
  EXPECT_EQ(Slurp(file), std::string(bytes.begin(), bytes.end()));
}

// Both edits go into one image file; the refusals that follow are checked against the file as
// those two edits left it.
TEST_F(Cli, EqSetWritesOneBandOfAFileAndRefusesWhatTheBandCannotHold) {
  const ModeFile original;
  const fs::path file = dir / "room.img";
  WriteFile(file, original.ImageBytes());
  // The crossover band of CH3 by its section name, and a mic band by name.
  ASSERT_EQ(Run("eq set --mode " + Q(file) + " ch3 9 LP-B 90 0 0.7").exitCode, 0);
  // "mic b" is quoted so it arrives as one argument; it selects EQ 1, and 8000.4 Hz is stored and
  // printed as 8000 Hz.
  const Result mic = Run("eq set --mode " + Q(file) + " \"mic b\" 4 hs 8000.4 -4.5 0.5");
  ASSERT_EQ(mic.exitCode, 0) << mic.err;
  EXPECT_EQ(mic.out, "EQ 1 mic B in " + file.string() + "\n  band  4  HS        8000 Hz   -4.5 dB  Q 0.500\n");
  core::params::DeviceImage expected = original.image;
  // The crossover edit lands in kind 9, band 9, type 8, the code LP-B is given.
  core::params::WriteBand(expected, 9, 9, {8, 90, 0.0f, 0.7f});
  core::params::WriteBand(expected, 1, 4, {5, 8000, -4.5f, 0.5f});
  EXPECT_EQ(Slurp(file), std::string(expected.begin(), expected.end()));

  const std::string f = "eq set --mode " + Q(file) + " ";
  // Each case is refused with exit 2: a band past the kind's count (record has 5, so band 5), an
  // unknown or numeric type, a frequency outside 20..20000, a gain, Q or NaN the band cannot hold,
  // --host with --mode, or no target.
  for (const std::string& args :
       {f + "CH1 15 PEQ 1000 0 1", f + "CH1 -1 PEQ 1000 0 1", f + "CH1 0 XX 1000 0 1",
        f + "CH1 0 22 1000 0 1", f + "CH1 0 PEQ 19 0 1", f + "CH1 0 PEQ 20001 0 1",
        f + "CH1 0 PEQ 1000 15.5 1", f + "CH1 0 PEQ 1000 0 31", f + "CH1 0 LS 1000 0 2.5",
        f + "CH1 0 PEQ 1000 0 0.05", f + "CH1 0 PEQ 1000 nan 1", f + "CH1 0 PEQ 1000 0 1e300", f + "record 5 PEQ 1000 0 1",
        "eq set --host 127.0.0.1 --mode " + Q(file) + " CH1 0 PEQ 1000 0 1",
        std::string("eq set CH1 0 PEQ 1000 0 1")}) {
    const Result r = Run(args);
    EXPECT_EQ(r.exitCode, 2) << args;
    EXPECT_FALSE(r.err.empty()) << args;
  }
  EXPECT_EQ(Slurp(file), std::string(expected.begin(), expected.end()));
}

// The rule the tool prints is the one the install step puts in place.
// The delay of output channel c (parameter 18 of module 5 + c) is the
// image word at 2158 + 153c, in samples at 48 kHz.
std::size_t DelaySlot(int channel) { return 2158 + 153 * static_cast<std::size_t>(channel); }

// The farthest speaker gets 1.5 ms; each nearer one adds its distance difference at 343 m/s: CH3
// is 0.343 m nearer, 1 ms more, 2.5 ms.
TEST_F(Cli, AlignSetsTheDelaysOfAModeFileByDistance) {
  const ModeFile original;
  const Bytes before = original.FileBytes();
  const fs::path file = dir / "room.mode";
  WriteFile(file, before);
  // CH1 is farthest (40 m): 1.5 ms. CH2 at 5.7 m would need 101.5 ms: set
  // to 100 ms and marked. CH3 0.343 m nearer: 2.5 ms. CH4 and CH5 left out.
  const Result r = Run("align --mode " + Q(file) + " 40 5.7m 39.657 - x");
  // "5.7m" takes a unit suffix; "-" and "x" leave CH4 and CH5 out, and the out-of-range CH2 is
  // reported on standard error, not as a failure.
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out,
            "aligned to CH1 (40.00 m, 343 m/s) in " + file.string() + "\n"
            "  CH1   40.00 m  delay   1.50 ms\n"
            "  CH2    5.70 m  delay 100.00 ms  OUT OF RANGE: alignment needs 101.50 ms, the most "
            "is 100.0 ms\n"
            "  CH3   39.66 m  delay   2.50 ms\n"
            "  note: CH1's delay switch is off\n"
            "  note: CH2's delay switch is off\n"
            "  note: CH3's delay switch is off\n");
  EXPECT_NE(r.err.find("not aligned"), std::string::npos) << r.err;
  Bytes expected = before;
  // At 48 kHz: 1.5 ms is 72 samples, 100 ms is 4800 and 2.5 ms is 120.
  core::params::StoreBe32(expected.data() + 60 + DelaySlot(0), 72);    // 1.5 ms
  core::params::StoreBe32(expected.data() + 60 + DelaySlot(1), 4800);  // 100 ms
  core::params::StoreBe32(expected.data() + 60 + DelaySlot(2), 120);   // 2.5 ms
  EXPECT_EQ(Slurp(file), std::string(expected.begin(), expected.end()));

  // -o: the result goes elsewhere, the file stays; an image works alike.
  const fs::path img = dir / "room.img";
  const Bytes imageBefore = original.ImageBytes();
  WriteFile(img, imageBefore);
  const fs::path out = dir / "aligned.img";
  // 3.43 m against 2.401 m is 1.029 m, 3 ms at 343 m/s, so CH2 gets 1.5 + 3 = 4.5 ms, 216 samples.
  ASSERT_EQ(Run("align --mode " + Q(img) + " -o " + Q(out) + " 3.43 2.401").exitCode, 0);
  EXPECT_EQ(Slurp(img), std::string(imageBefore.begin(), imageBefore.end()));
  Bytes expectedImage = imageBefore;
  core::params::StoreBe32(expectedImage.data() + DelaySlot(0), 72);   // 1.5 ms
  // In an image the slot is at its own offset, without the 60-byte header.
  core::params::StoreBe32(expectedImage.data() + DelaySlot(1), 216);  // 4.5 ms
  EXPECT_EQ(Slurp(out), std::string(expectedImage.begin(), expectedImage.end()));
}

// Each refused distance list must exit 2, say why, and leave every byte of the file.
TEST_F(Cli, AlignRefusesWhatAreNoDistancesAndLeavesTheFile) {
  const ModeFile original;
  const Bytes before = original.FileBytes();
  const fs::path file = dir / "room.mode";
  WriteFile(file, before);
  // A ninth channel is refused: the tool aligns at most eight.
  const char* const refused[] = {
      "",                    // no distance at all
      " - x -",              // every channel left out
      " 3 abc",              // not a number
      " 3 2.5cm",            // not metres
      " 3 101",              // beyond a room
      " 1 2 3 4 5 6 7 8 9",  // a ninth channel
      " -- 3 -2",            // negative
  };
  for (const char* args : refused) {
    const Result r = Run("align --mode " + Q(file) + args);
    EXPECT_EQ(r.exitCode, 2) << args;
    EXPECT_FALSE(r.err.empty()) << args;
    EXPECT_EQ(Slurp(file), std::string(before.begin(), before.end())) << args;
  }
  // Without --mode and without a processor named there is nothing to align.
  EXPECT_EQ(Run("align 3 2").exitCode, 2) << "no processor and no file";
  EXPECT_EQ(Run("align --mode " + Q(dir / "missing.mode") + " 3 2").exitCode, 1);
}

// The rule printed must be the rules file from the source tree byte for byte.
TEST_F(Cli, UdevRulesPrintsTheInstalledRule) {
  const Result r = Run("udev-rules");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // DSPTUNER_SOURCE_DIR points at the source tree, so the test reads the same file the install
  // step copies.
  EXPECT_EQ(r.out, Slurp(fs::path(DSPTUNER_SOURCE_DIR) / "resources/70-dsptuner.rules"));
  EXPECT_NE(r.out.find("TAG+=\"uaccess\""), std::string::npos);
}

// Relies on the test machine having no processor on USB; with one plugged in these checks would
// fail.
TEST_F(Cli, UsbVerbsSayWhenNoProcessorIsPluggedIn) {
  // This machine has no processor on USB.
  const Result scan = Run("scan");
  EXPECT_EQ(scan.exitCode, 1);
  EXPECT_NE(scan.err.find("no processor found on USB"), std::string::npos) << scan.err;
  const Result info = Run("info --usb");
  EXPECT_EQ(info.exitCode, 1);
  EXPECT_NE(info.err.find("no processor found on USB"), std::string::npos) << info.err;
  // `info` needs --host or --usb; with neither it is bad usage, not a failed search.
  EXPECT_EQ(Run("info").exitCode, 2) << "neither --host nor --usb";
  // --usb and --host together are refused as well.
  EXPECT_EQ(Run("read --usb --host 127.0.0.1 -o x.mode").exitCode, 2);
}

}  // namespace
