/*
 * Implements the equaliser verbs: showing one kind's bands from a settings file, setting one band,
 * and importing REW filter settings into a kind. Kind and filter type arguments are parsed from
 * numbers or folded names, and bands are checked before anything is written. Apply then either
 * rewrites the settings file or sends each band over a connection, printing the bands only after
 * every write has landed. The import verb reads a bounded text file, plans band assignments from
 * its filters and, unless asked to keep them, resets the remaining user bands.
 */
#include "cli/eq_commands.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <iostream>
#include <vector>

#include "cli/connection.h"
#include "cli/format.h"
#include "cli/safe_text.h"
#include "cli/settings_file.h"
#include "core/params/eq_kinds.h"
#include "core/params/rew_import.h"

namespace cli {
namespace {

using core::params::BandSettings;

// Lower case without spaces, '-' and '_': "Mic A" and "mic-a" read alike.
std::string Folded(const std::string& text) {
  std::string out;
  // Bytes go through tolower as unsigned char, so bytes above 127 never reach it as negative
  // values.
  for (unsigned char c : text) {
    if (c != ' ' && c != '-' && c != '_') out += static_cast<char>(std::tolower(c));
  }
  return out;
}

std::optional<int> WholeNumber(const std::string& text) {
  int value = 0;
  // The whole text must parse: "3x", " 3" and "" give nullopt; from_chars accepts "-1" but not
  // "+1".
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// One band as a line: "band  0  PEQ       63 Hz   -3.5 dB  Q 4.000".
std::string BandLine(int band, const BandSettings& b) {
  return Printf("band %2d  %-8s %5d Hz  %+5.1f dB  Q %.3f", band,
                core::params::FilterTypeName(b.type), b.frequency, b.gain, b.q);
}

std::string KindTitle(int kind) {
  return Printf("EQ %d %s", kind, core::params::EqKindName(kind));
}

bool KindArg(const std::string& text, int& kind) {
  // On failure the error is printed and `kind` is left untouched.
  const auto k = ParseEqKind(text);
  if (!k) {
    Error("unknown equaliser '" + Shown(text) +
          "'; use 0..15 or micA, micB, echoA, echoB, reverbA, reverbB, music, CH1..CH8, record");
    return false;
  }
  kind = *k;
  return true;
}

// A band to write, in band order.
struct BandWrite {
  int band;
  BandSettings settings;
};

// Writes the bands into a settings file, or sends each as one band message
// and its store write; the lines go to stdout once everything has landed.
Exit Apply(const EqTarget& target, int kind, const std::vector<BandWrite>& writes) {
  // A non-empty file path chooses the file; otherwise the host is used. A failed read or write
  // returns before any line is printed.
  if (!target.file.empty()) {
    SettingsFile file;
    if (!ReadSettingsFile(target.file, file)) return kFailed;
    // All bands are written into the image in memory, and the file is written once at the end.
    for (const BandWrite& w : writes) core::params::WriteBand(file.image, kind, w.band, w.settings);
    if (!WriteSettingsFile(target.file, file)) return kFailed;
    std::cout << KindTitle(kind) << " in " << target.file << "\n";
  } else {
    // The connection closes on destruction, so every return below also closes it.
    Connection c(target.host);
    if (!c.Connect() || !c.Identify()) return kFailed;
    // Each send waits for the answer to the one before; a wait that timed
    // out means a band message or store write went unanswered.
    for (const BandWrite& w : writes) {
      c.session().Eq().SendEqBand(kind, w.band, w.settings);
      // Checked after each send, so the first band that failed is the one named.
      if (!c.session().IsOpen() || c.session().ConsecutiveReplyTimeouts() > 0) {
        return c.Failed("equaliser band " + std::to_string(w.band));
      }
    }
    // The last send's answer is waited for separately, since the loop only sees the answers to the
    // sends before it.
    if (!c.session().IsOpen() || !c.session().AwaitLastAnswer(kAnswerWait)) {
      return c.Failed("equaliser");
    }
    std::cout << KindTitle(kind) << " on " << c.Where() << "\n";
  }
  for (const BandWrite& w : writes) {
    // The printed lines show each band as ClampBand leaves it.
    std::cout << "  " << BandLine(w.band, core::params::ClampBand(w.settings)) << "\n";
  }
  // A failed write to stdout turns success into kFailed.
  return std::cout.good() ? kDone : kFailed;
}

// A REW export is a few kilobytes of text; anything far larger is not one.
constexpr std::streamsize kMaxRewFileSize = 1 << 20;

bool ReadText(const std::string& path, std::string& text) {
  // A FIFO or a device would block or never end; only a file is read. One
  // byte more than the limit tells a larger file without reading it.
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(kMaxRewFileSize) + 1);
  const core::presets::FileResult r = core::presets::ReadFilePrefix(path, bytes);
  if (!r) {
    Error(FileError(r));
    return false;
  }
  text.assign(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(r.size));
  // Exactly 1 MiB is accepted; 1 MiB + 1 bytes is rejected.
  if (static_cast<std::streamsize>(text.size()) > kMaxRewFileSize) {
    Error(path + ": more than 1 MiB; not a REW filter settings export");
    return false;
  }
  return true;
}

}  // namespace

std::optional<int> ParseEqKind(const std::string& text) {
  // A number is tried first; an out-of-range number gives nullopt without trying the names.
  if (const auto n = WholeNumber(text)) {
    if (core::params::IsEqKind(*n)) return *n;
    return std::nullopt;
  }
  const std::string t = Folded(text);
  for (int kind = 0; kind < core::params::kEqKindCount; ++kind) {
    if (t == Folded(core::params::EqKindName(kind))) return kind;
  }
  // "out1".."out8" (in any case, with spaces, '-' or '_') map to the output kinds 0..7, e.g.
  // "Out-3" gives OutputEqKind(2).
  if (t.size() == 4 && t.starts_with("out") && t[3] >= '1' && t[3] <= '8') {
    return core::params::OutputEqKind(t[3] - '1');
  }
  return std::nullopt;
}

std::optional<int> ParseFilterType(const std::string& text) {
  // Types are the numbers 0..21.
  constexpr int kTypeCount = 22;
  if (const auto n = WholeNumber(text)) {
    if (*n >= 0 && *n < kTypeCount) return *n;
    return std::nullopt;
  }
  const std::string t = Folded(text);
  // The aliases are checked before the table names and all map to type 1.
  if (t == "pk" || t == "peak" || t == "peaking") return 1;
  for (int type = 0; type < kTypeCount; ++type) {
    if (t == Folded(core::params::FilterTypeName(type))) return type;
  }
  return std::nullopt;
}

Exit EqShowCommand(const std::string& path, const std::string& kindText, bool json) {
  int kind = 0;
  if (!KindArg(kindText, kind)) return kBadUsage;
  SettingsFile file;
  if (!ReadSettingsFile(path, file)) return kFailed;
  // The bands listed come from the store count, while the title shows the count of plain user
  // bands; bands ReadBand cannot read are skipped.
  const int count = core::params::EqStoreBandCount(kind);
  if (json) {
    nlohmann::json bands = nlohmann::json::array();
    for (int b = 0; b < count; ++b) {
      const auto s = core::params::ReadBand(file.image, kind, b);
      if (!s) continue;
      // Gain is rounded to 0.1 dB and Q to 0.001, e.g. gain 2.34999 becomes 2.3.
      bands.push_back({{"band", b},
                       {"type", s->type},
                       {"typeName", core::params::FilterTypeName(s->type)},
                       {"frequency", s->frequency},
                       // To the record's steps, not the single's digits.
                       {"gain", JsonNum(std::round(s->gain * 10.0) / 10.0)},
                       {"q", JsonNum(std::round(s->q * 1000.0) / 1000.0)}});
    }
    std::cout << JsonText({{"kind", kind},
                           {"name", core::params::EqKindName(kind)},
                           {"bands", std::move(bands)}})
              << "\n";
  } else {
    std::cout << KindTitle(kind) << " (" << core::params::EqPlainBandCount(kind)
              << " user bands)\n";
    for (int b = 0; b < count; ++b) {
      const auto s = core::params::ReadBand(file.image, kind, b);
      if (s) std::cout << "  " << BandLine(b, *s) << "\n";
    }
  }
  return std::cout.good() ? kDone : kFailed;
}

Exit EqSetCommand(const EqTarget& target, const EqBandArgs& args) {
  using namespace core::params;
  int kind = 0;
  if (!KindArg(args.kind, kind)) return kBadUsage;
  const int count = EqStoreBandCount(kind);
  // Valid bands run from 0 to the store band count minus one; the error names that range.
  if (args.band < 0 || args.band >= count) {
    Error(KindTitle(kind) + " has bands 0.." + std::to_string(count - 1));
    return kBadUsage;
  }
  const auto type = ParseFilterType(args.type);
  if (!type) {
    Error("unknown filter type '" + Shown(args.type) + "'; use 0..21 or OFF, PEQ, LP, HP, LS, HS");
    return kBadUsage;
  }
  // Only one failed limit is reported, and on success the band written is check.band as
  // CheckUserBand returned it.
  const UserBandCheck check = CheckUserBand(*type, args.frequency, args.gain, args.q);
  switch (check.failed) {
    case BandLimit::Frequency:
      Error(Printf("frequency %g Hz is outside 20..20000 Hz", args.frequency));
      return kBadUsage;
    case BandLimit::Gain:
      Error(Printf("gain %g dB is outside -15..+15 dB", args.gain));
      return kBadUsage;
    case BandLimit::Q:
      Error(Printf("Q %g is outside 0.1..%g for %s", args.q, MaxBandQ(*type), FilterTypeName(*type)));
      return kBadUsage;
    case BandLimit::None: break;
  }
  return Apply(target, kind, {BandWrite{args.band, check.band}});
}

Exit EqImportCommand(const EqTarget& target, const std::string& kindText,
                     const std::string& rewFile, bool keep) {
  using namespace core::params;
  int kind = 0;
  if (!KindArg(kindText, kind)) return kBadUsage;
  std::string text;
  if (!ReadText(rewFile, text)) return kFailed;
  const RewParseResult parsed = ParseRewFilters(text);
  if (!parsed.Ok()) {
    Error(rewFile + ": " + Shown(parsed.error) + "; nothing was sent");
    return kFailed;
  }
  // A file without a single filter line is not an export; flattening the
  // whole equaliser for it would lose the installer's bands.
  if (parsed.filters.empty()) {
    Error(rewFile + ": no \"Filter N:\" lines; not a REW filter settings export");
    return kFailed;
  }
  const RewImportPlan plan = PlanRewImport(parsed.filters, kind);
  if (!plan.Ok()) {
    Error(rewFile + ": " + Shown(plan.error) + "; nothing was sent");
    return kFailed;
  }
  std::vector<BandWrite> writes;
  for (const RewAssignment& a : plan.bands) writes.push_back({a.band, a.settings});
  // Without `keep`, the plain bands after the planned ones are reset, e.g. 3 planned bands of 10
  // reset bands 3..9.
  if (!keep) {
    for (int b = static_cast<int>(plan.bands.size()); b < EqPlainBandCount(kind); ++b) {
      writes.push_back({b, ResetBand(kind, b)});
    }
  }
  // Writes are empty only when the plan assigned no band and nothing was left to reset.
  if (writes.empty()) {
    std::cout << KindTitle(kind) << ": the file switches no filter on; nothing to do\n";
    return kDone;
  }
  return Apply(target, kind, writes);
}

}  // namespace cli
