// dsptunectl's file verbs on files the input makes: `dump FILE [--json]`
// (the file loader and both printers, the steps main.cpp takes) and
// `diff A B [--json]` (DiffCommand, and the differences behind it). What
// the verbs print goes to a buffer of ours, their complaints nowhere.
//
// The first byte: bit 0 --json, bit 1 diff (else dump). Then one file
// (two for diff), each: a byte choosing its form (mod 3: a mode file of
// 3578 bytes, a device image of 3518 bytes, or the bytes as they are), a
// 16-bit big-endian length n, then n bytes. For the first two forms the n
// bytes are patches on the default image with a fixed identity header, each
// an offset (16 bits, big-endian, mod the file size), a count and that many
// bytes; for the third they are the file itself.
//
// The loader takes exactly the files of the two sizes, byte for byte; the
// JSON documents print and parse back to themselves; the text dump has a
// line for every parameter; a file differs in nothing from itself; two
// files differ exactly when their images do or (both having one) their
// identity fields do; every difference shows two different values and
// is found again, the other way round, when the files swap places; the
// exit code and the printed document say the same as the differences.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "cli/diff.h"
#include "cli/dump.h"
#include "cli/file_commands.h"
#include "cli/settings_file.h"
#include "core/params/param_table.h"
#include "core/presets/mode_file.h"
#include "core/session.h"
#include "fuzz_file.h"
#include "no_hid_backend.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using core::link::DeviceIdentity;
using core::params::kImageSize;
using core::presets::kModeFileHeaderSize;
using core::presets::kModeFileSize;

using fuzzcheck::NoHid;

// Takes everything, keeps nothing.
class NullBuffer final : public std::streambuf {
 protected:
  int overflow(int c) override { return traits_type::not_eof(c); }
  std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

// std::cout into `out`, std::cerr nowhere, while it lives.
class Redirect {
 public:
  explicit Redirect(std::stringstream& out)
      : cout_(std::cout.rdbuf(out.rdbuf())), cerr_(std::cerr.rdbuf(&null_)) {}
  ~Redirect() {
    std::cout.rdbuf(cout_);
    std::cerr.rdbuf(cerr_);
    std::cout.clear();
    std::cerr.clear();
  }

 private:
  NullBuffer null_;
  std::streambuf* cout_;
  std::streambuf* cerr_;
};

struct Input {
  const std::uint8_t* data;
  std::size_t size;
  std::size_t at = 0;
  std::uint8_t Next() { return at < size ? data[at++] : 0; }
  Bytes Take(std::size_t n) {
    n = std::min(n, size - std::min(at, size));
    Bytes b(data + at, data + at + n);
    at += n;
    return b;
  }
};

Bytes DefaultModeFile() {
  DeviceIdentity id;
  id.SetProtocolVersion(core::link::kProtocolVersion);
  id.SetModelName("NR620");
  id.SetMcuVersion("MCU-1.2");
  id.SetDspVersion("2016-11-30");
  core::params::DeviceImage image{};
  core::params::BuildDefaultImage(image);
  Bytes file(id.bytes.begin(), id.bytes.end());
  file.insert(file.end(), image.begin(), image.end());
  return file;
}

Bytes MakeFile(Input& in) {
  static const Bytes kModeFile = DefaultModeFile();
  const int form = in.Next() % 3;
  std::size_t n = in.Next() << 8;
  n |= in.Next();
  const Bytes body = in.Take(n);
  if (form == 2) return body;
  Bytes file =
      form == 0 ? kModeFile : Bytes(kModeFile.begin() + kModeFileHeaderSize, kModeFile.end());
  for (std::size_t i = 0; i + 3 <= body.size();) {
    const std::size_t offset = (body[i] << 8 | body[i + 1]) % file.size();
    const std::size_t count = body[i + 2];
    i += 3;
    for (std::size_t k = 0; k < count && i < body.size(); ++k, ++i) {
      if (offset + k < file.size()) file[offset + k] = body[i];
    }
  }
  return file;
}

// The loader takes a file of either size exactly as it is, and no other.
cli::SettingsFile Load(const fuzz::ScratchFile& path, const Bytes& file, bool& loaded) {
  cli::SettingsFile s;
  std::string error;
  loaded = cli::LoadSettingsFile(path.Path(), s.image, s.header, error);
  const bool fits = file.size() == kImageSize || file.size() == kModeFileSize;
  if (loaded != fits || loaded != error.empty()) __builtin_trap();
  if (!loaded) return s;
  const std::size_t image = file.size() - kImageSize;
  if (s.header.has_value() != (image == kModeFileHeaderSize)) __builtin_trap();
  if (s.header && !std::equal(s.header->bytes.begin(), s.header->bytes.end(), file.begin())) {
    __builtin_trap();
  }
  if (!std::equal(s.image.begin(), s.image.end(), file.begin() + image)) __builtin_trap();
  return s;
}

// A JSON document prints, and reads back as itself.
std::string Printed(const nlohmann::json& doc) {
  const std::string text = doc.dump(2);
  if (nlohmann::json::parse(text) != doc) __builtin_trap();
  return text;
}

void CheckDump(const cli::SettingsFile& file, bool json) {
  // As `dsptunectl dump` does it.
  core::Session session(std::make_unique<NoHid>());
  session.Params().SetImage(file.image);
  session.Params().DecodeImage();
  if (session.Params().Image() != file.image) __builtin_trap();  // decoding changes nothing
  if (json) {
    const nlohmann::json doc = cli::DumpJson(session, file.header);
    Printed(doc);
    if (doc.contains("identity") != file.header.has_value()) __builtin_trap();
    if (doc.at("parameters").size() != core::params::kParamCount) __builtin_trap();
    return;
  }
  const std::string text = cli::DumpText(session, file.header);
  // The parameter table: a heading, the column titles, then one line each.
  // (The last heading of that name: an identity text could hold one too.)
  const std::size_t from = text.rfind("# Parameters\n");
  if (from == std::string::npos) __builtin_trap();
  const std::size_t to = text.find("\n# Equalisers", from);
  if (to == std::string::npos) __builtin_trap();
  const auto lines = std::count(text.begin() + from, text.begin() + to, '\n');
  if (static_cast<std::size_t>(lines) != core::params::kParamCount + 2) __builtin_trap();
}

bool SameIdentityFields(const DeviceIdentity& a, const DeviceIdentity& b) {
  constexpr std::size_t kReserved = DeviceIdentity::kDspOffset + DeviceIdentity::kDspSize;
  return a.ProtocolVersion() == b.ProtocolVersion() && a.ModelName() == b.ModelName() &&
         a.McuVersion() == b.McuVersion() && a.DspVersion() == b.DspVersion() &&
         std::equal(a.bytes.begin() + kReserved, a.bytes.end(), b.bytes.begin() + kReserved);
}

void CheckDiff(const cli::SettingsFile& a, const cli::SettingsFile& b) {
  using Kind = cli::Difference::Kind;
  if (!cli::DiffSettings(a, a).empty()) __builtin_trap();
  const std::vector<cli::Difference> ab = cli::DiffSettings(a, b);
  const std::vector<cli::Difference> ba = cli::DiffSettings(b, a);
  std::size_t identity = 0;
  for (const cli::Difference& d : ab) {
    if (d.kind == Kind::Identity) ++identity;
    if (d.a == d.b) __builtin_trap();  // shown as no difference at all
  }
  const bool sameImage = a.image == b.image;
  const bool sameIdentity = !a.header || !b.header || SameIdentityFields(*a.header, *b.header);
  if (sameImage != (ab.size() == identity)) __builtin_trap();
  if (sameIdentity != (identity == 0)) __builtin_trap();
  if (ba.size() != ab.size()) __builtin_trap();
  for (std::size_t i = 0; i < ab.size(); ++i) {
    if (ba[i].kind != ab[i].kind || ba[i].name != ab[i].name || ba[i].a != ab[i].b ||
        ba[i].b != ab[i].a) {
      __builtin_trap();
    }
  }
  const nlohmann::json doc = cli::DiffJson(ab);
  Printed(doc);
  if (doc.at("equal") != ab.empty()) __builtin_trap();
  const std::size_t listed = doc.at("identity").size() + doc.at("parameters").size() +
                             doc.at("bands").size() + doc.at("other").size();
  if (listed != ab.size() || doc.at("identity").size() != identity) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const fuzz::ScratchFile fileA("a.mode");
  static const fuzz::ScratchFile fileB("b.mode");
  Input in{data, size};
  const std::uint8_t options = in.Next();
  const bool json = (options & 1) != 0;
  const bool diff = (options & 2) != 0;

  const Bytes a = MakeFile(in);
  fileA.Write(a.data(), a.size());
  bool loadedA = false;
  const cli::SettingsFile sa = Load(fileA, a, loadedA);
  if (!diff) {
    if (loadedA) CheckDump(sa, json);
    return 0;
  }

  const Bytes b = MakeFile(in);
  fileB.Write(b.data(), b.size());
  bool loadedB = false;
  const cli::SettingsFile sb = Load(fileB, b, loadedB);
  if (loadedA && loadedB) CheckDiff(sa, sb);

  std::stringstream out;
  int code;
  {
    Redirect redirect(out);
    code = cli::ExitStatus(cli::DiffCommand(fileA.Path(), fileB.Path(), json));
  }
  // 0 equal, 1 different, 2 a file that cannot be read (and nothing printed).
  if (!loadedA || !loadedB) {
    if (code != 2 || !out.str().empty()) __builtin_trap();
    return 0;
  }
  const std::vector<cli::Difference> differences = cli::DiffSettings(sa, sb);
  if (code != (differences.empty() ? 0 : 1)) __builtin_trap();
  if (json) {
    const nlohmann::json doc = nlohmann::json::parse(out.str());
    if (doc.at("equal") != differences.empty() || doc.at("a") != fileA.Path() ||
        doc.at("b") != fileB.Path()) {
      __builtin_trap();
    }
  } else if (out.str() != cli::DiffText(differences)) {
    __builtin_trap();
  }
  return 0;
}
