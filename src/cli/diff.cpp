/*
 * Compares two settings files field by field and lists each difference as a Difference that
 * carries a name, both values as shown text and a JSON entry. DiffSettings builds a Differ over
 * both files, and Run walks the identity headers (only when both files have one), the equaliser
 * bands, the sound-field and loudness values, and then each parameter record, appending to one
 * output vector in that order. Each comparison first checks the raw bytes at one offset in both
 * images and skips the field when they match, so only changed bytes produce entries. DiffText and
 * DiffJson then render that list as lines or as grouped JSON.
 */
#include "cli/diff.h"

#include <algorithm>
#include <span>

#include "cli/format.h"
#include "cli/safe_text.h"
#include "core/params/param_model.h"
#include "core/params/param_table.h"
#include "core/params/sound_field.h"

namespace cli {

using namespace core::params;
using nlohmann::json;

namespace {

using Kind = Difference::Kind;

// A value as the user reads it and as JSON carries it.
struct ShownValue {
  std::string text;
  json value;
};

// Holds references to both files, so they must outlive the Differ; Run moves the collected list
// out, so one Differ yields one result.
class Differ {
 public:
  Differ(const SettingsFile& a, const SettingsFile& b) : a_(a), b_(b) {}

  std::vector<Difference> Run() {
    if (a_.header && b_.header) Identity(*a_.header, *b_.header);
    Bands();
    SoundFieldAndLoudness();
    Records();
    return std::move(out_);
  }

 private:
  // Views of n bytes at offset `at` in either image; callers pass only offsets and sizes from the
  // image layout, which the image must cover.
  std::span<const std::uint8_t> A(std::size_t at, std::size_t n) const {
    return {a_.image.data() + at, n};
  }
  std::span<const std::uint8_t> B(std::size_t at, std::size_t n) const {
    return {b_.image.data() + at, n};
  }
  // Compares the same byte range in both images; it relies on b's image being at least as long as
  // at + n, like a's.
  bool Same(std::size_t at, std::size_t n) const {
    return std::equal(a_.image.begin() + at, a_.image.begin() + at + n, b_.image.begin() + at);
  }

  // Two values that print alike although their bytes differ (a sign of
  // zero, a NaN, bits the unit does not show) are told apart by the bytes.
  static void Distinguish(ShownValue& a, ShownValue& b, const std::string& hexA,
                          const std::string& hexB) {
    // Only texts that already read alike get their hex appended, e.g. +0.0 and -0.0 both shown as
    // "0 dB" become "0 dB [00000000]" and "0 dB [80000000]".
    if (a.text != b.text) return;
    a.text += " [" + hexA + "]";
    b.text += " [" + hexB + "]";
  }

  void Add(Kind kind, std::string name, std::string a, std::string b, json entry) {
    out_.push_back(Difference{kind, std::move(name), std::move(a), std::move(b), std::move(entry)});
  }

  // Reports the protocol number, the three text fields and the bytes after the DSP version field,
  // each only when it differs between the two headers.
  void Identity(const core::link::DeviceIdentity& a, const core::link::DeviceIdentity& b) {
    // The texts as they are shown: the model name escaped when it is not
    // text, the versions made valid.
    enum class Shows { Name, Version, Bytes };
    auto text = [&](const char* field, const std::string& x, const std::string& y, Shows how) {
      // The raw strings decide whether an entry is added; the shown forms are made afterwards, so
      // two different raw strings can still show alike.
      if (x == y) return;
      auto show = [how](const std::string& s) {
        return how == Shows::Name ? NameShown(s).text : how == Shows::Version ? Shown(s) : s;
      };
      const std::string sx = show(x), sy = show(y);
      Add(Kind::Identity, std::string("identity ") + field, sx, sy,
          {{"field", field}, {"a", sx}, {"b", sy}});
    };
    if (a.ProtocolVersion() != b.ProtocolVersion()) {
      Add(Kind::Identity, "identity protocol", std::to_string(a.ProtocolVersion()),
          std::to_string(b.ProtocolVersion()),
          {{"field", "protocol"}, {"a", a.ProtocolVersion()}, {"b", b.ProtocolVersion()}});
    }
    text("model", a.ModelName(), b.ModelName(), Shows::Name);
    text("mcuVersion", a.McuVersion(), b.McuVersion(), Shows::Version);
    text("dspVersion", a.DspVersion(), b.DspVersion(), Shows::Version);
    // Everything after the end of the DSP version field is compared as one block and shown as hex
    // on both sides.
    constexpr std::size_t kReserved = core::link::DeviceIdentity::kDspOffset +
                                      core::link::DeviceIdentity::kDspSize;
    const auto ra = std::span(a.bytes).subspan(kReserved);
    const auto rb = std::span(b.bytes).subspan(kReserved);
    if (!std::equal(ra.begin(), ra.end(), rb.begin())) {
      text("reserved", Hex(ra), Hex(rb), Shows::Bytes);
    }
  }

  // Formats a band record, e.g. type 1 at 1000 Hz with -3 dB and Q 0.707 reads "type 1, 1000 Hz,
  // -3.0 dB, Q 0.707".
  static ShownValue Band(const BandRecord& r) {
    return {Printf("type %d, %u Hz, %+.1f dB, Q %.3f", r.type, r.frequency, r.GainDb(), r.Q()),
            {{"type", r.type}, {"frequency", r.frequency}, {"gain", r.GainDb()}, {"q", r.Q()}}};
  }

  // Walks every equaliser kind and each of its bands at the offset EqBandOffset gives; whole
  // records that match byte for byte are skipped, and a changed record is reported as one entry
  // with both decoded bands.
  void Bands() {
    for (int kind = 0; kind < kEqKindCount; ++kind) {
      for (int band = 0; band < EqKindBands(kind).bandCount; ++band) {
        const auto at = static_cast<std::size_t>(EqBandOffset(kind, band));
        if (Same(at, kBandRecordSize)) continue;
        auto record = [](std::span<const std::uint8_t> bytes) {
          return ReadBandRecord(bytes.first<kBandRecordSize>());
        };
        ShownValue a = Band(record(A(at, kBandRecordSize)));
        ShownValue b = Band(record(B(at, kBandRecordSize)));
        Add(Kind::Band, Printf("EQ %d %s band %d", kind, EqKindName(kind), band), a.text, b.text,
            {{"kind", kind}, {"name", EqKindName(kind)}, {"band", band}, {"a", a.value},
             {"b", b.value}});
      }
    }
  }

  // A value of the image's first part, outside the bands.
  void Field(const std::string& name, std::size_t at, std::size_t n,
             ShownValue (*show)(std::span<const std::uint8_t>)) {
    // Decodes each side with `show`; both hex strings always go into the JSON entry, and into the
    // text only when Distinguish finds the decoded texts equal.
    if (Same(at, n)) return;
    ShownValue a = show(A(at, n));
    ShownValue b = show(B(at, n));
    const std::string hexA = Hex(A(at, n)), hexB = Hex(B(at, n));
    Distinguish(a, b, hexA, hexB);
    Add(Kind::Other, name, a.text, b.text,
        {{"name", name}, {"offset", at}, {"size", n}, {"a", a.value}, {"b", b.value},
         {"aHex", hexA}, {"bHex", hexB}});
  }

  static ShownValue Decibels(std::span<const std::uint8_t> p) {
    // The four bytes are a big-endian word read as float bits.
    const float v = BitsFloat(LoadBe32(p.data()));
    return {Num(v) + " dB", JsonNum(v)};
  }
  static ShownValue Metres(std::span<const std::uint8_t> p) {
    // One byte as whole metres, e.g. byte 5 reads "5 m".
    return {std::to_string(p[0]) + " m", p[0]};
  }
  static ShownValue Coordinate(std::span<const std::uint8_t> p) {
    // One byte decoded by DecodeCoordinate and shown signed with one decimal.
    const float v = DecodeCoordinate(p[0]);
    return {Printf("%+.1f m", v), v};
  }
  static ShownValue Code(std::span<const std::uint8_t> p) { return {std::to_string(p[0]), p[0]}; }
  static ShownValue Raw(std::span<const std::uint8_t> p) { return {Hex(p), Hex(p)}; }

  // Order follows the image: each output's 4-byte level, the room width and length bytes, the
  // point coordinates, the loudness level, the located speaker code, and all bytes up to the
  // parameter records as one spare field.
  void SoundFieldAndLoudness() {
    for (int c = 0; c < kOutputCount; ++c) {
      Field(Printf("sound field CH%d level", c + 1), kFieldLevelsOffset + 4 * c, 4, Decibels);
    }
    Field("sound field room width", kFieldRecordOffset, 1, Metres);
    Field("sound field room length", kFieldRecordOffset + 1, 1, Metres);
    // The `<=` makes one more point than kFieldSourceCount; point p's x byte sits at
    // kFieldRecordOffset + 2 + 2p and its y byte right after, e.g. p = 1 gives offsets +4 and +5.
    for (std::size_t p = 0; p <= static_cast<std::size_t>(kFieldSourceCount); ++p) {
      const std::size_t at = kFieldRecordOffset + 2 + 2 * p;
      Field(std::string("sound field ") + FieldPointName(p) + " x", at, 1, Coordinate);
      Field(std::string("sound field ") + FieldPointName(p) + " y", at + 1, 1, Coordinate);
    }
    Field("loudness level", kLoudnessLevelOffset, 4, Decibels);
    Field("located speaker code", kFieldSettingOffset, 1, Code);
    const std::size_t spare = kFieldSettingOffset + 1;
    // The spare field runs from kFieldSettingOffset + 1 up to but not including
    // kParamRecordsOffset; the name shows both ends inclusively.
    Field(Printf("spare bytes %zu..%zu", spare, kParamRecordsOffset - 1), spare,
          kParamRecordsOffset - spare, Raw);
  }

  // The table row that owns the record whose first word is at `first`.
  static const ParamEntry* RowAt(int module, int param, std::size_t first) {
    // Rows sharing module and param are told apart by slot; a row without a slot matches on module
    // and param alone. Returns null when no row matches.
    for (const ParamEntry& e : kParamTable) {
      if (e.module != module || e.param != param) continue;
      if (!e.HasSlot() || static_cast<std::size_t>(e.slot) == first) return &e;
    }
    return nullptr;
  }

  static ShownValue RecordValue(const ParamEntry* e, std::span<const std::uint8_t> words) {
    // A mirrored row with a slot decodes the first word by the row's value kind and appends the
    // unit when the unit text is not empty.
    if (e != nullptr && e->HasMirror() && e->HasSlot()) {
      const ParamValue v = DecodeWord(e->kind, LoadBe32(words.data()));
      const std::string unit = *e->unit ? std::string(" ") + e->unit : "";
      if (v.IsFloat()) return {Num(v.AsFloat()) + unit, JsonNum(v.AsFloat())};
      return {std::to_string(v.AsInt()) + unit, v.AsInt()};
    }
    if (e != nullptr && !e->HasSlot()) {  // the pitch: its word's low byte, plus 5
      // The value is the fourth byte of the first word minus 5, e.g. byte 7 reads "pitch 2".
      const int pitch = static_cast<int>(words[3]) - 5;
      return {"pitch " + std::to_string(pitch), pitch};
    }
    ShownValue s{"", json::array()};
    // Any other record shows every whole 4-byte word as a float, comma separated; bytes short of a
    // full word are left out.
    for (std::size_t i = 0; i + 4 <= words.size(); i += 4) {
      const float f = BitsFloat(LoadBe32(words.data() + i));
      if (!s.text.empty()) s.text += ", ";
      s.text += Num(f);
      s.value.push_back(JsonNum(f));
    }
    return s;
  }

  // Each record gets two separate checks, the 3-byte header at r.offset and the value words
  // starting at FirstWord, so a record whose header and value both changed yields two entries.
  void Records() {
    for (const ImageRecord& r : kImageRecords) {
      const std::size_t at = r.offset;
      const std::size_t first = r.FirstWord();
      const std::size_t size = 4u * r.words;
      const ParamEntry* e = RowAt(r.module, r.param, first);
      const std::string meaning = e != nullptr ? e->meaning : "";
      // The label reads the module name, its number in brackets and the param, plus the table
      // row's meaning when one was found.
      const std::string label = Printf("%s(%d) %d", ModuleName(r.module), r.module, r.param) +
                                (meaning.empty() ? "" : " " + meaning);
      if (!Same(at, 3)) {
        Add(Kind::Other, "record header of " + label, Hex(A(at, 3)), Hex(B(at, 3)),
            {{"name", "record header of " + label}, {"offset", at}, {"size", 3},
             {"a", Hex(A(at, 3))}, {"b", Hex(B(at, 3))}, {"aHex", Hex(A(at, 3))},
             {"bHex", Hex(B(at, 3))}});
      }
      if (!Same(first, size)) {
        ShownValue a = RecordValue(e, A(first, size));
        ShownValue b = RecordValue(e, B(first, size));
        const std::string hexA = Hex(A(first, size)), hexB = Hex(B(first, size));
        Distinguish(a, b, hexA, hexB);
        Add(Kind::Parameter, label, a.text, b.text,
            {{"module", r.module}, {"moduleName", ModuleName(r.module)}, {"param", r.param},
             {"meaning", meaning}, {"unit", e != nullptr ? e->unit : ""}, {"a", a.value},
             {"b", b.value}, {"aHex", hexA}, {"bHex", hexB}});
      }
    }
  }

  const SettingsFile& a_;
  const SettingsFile& b_;
  std::vector<Difference> out_;
};

}  // namespace

std::vector<Difference> DiffSettings(const SettingsFile& a, const SettingsFile& b) {
  return Differ(a, b).Run();
}

std::string DiffText(const std::vector<Difference>& differences) {
  std::string out;
  // One line per difference as "name: a -> b"; an empty list gives an empty string.
  for (const Difference& d : differences) out += d.name + ": " + d.a + " -> " + d.b + "\n";
  return out;
}

json DiffJson(const std::vector<Difference>& differences) {
  // "equal" is true only for an empty list, and all four groups are always present, even when
  // empty.
  json doc = {{"equal", differences.empty()},
              {"identity", json::array()},
              {"parameters", json::array()},
              {"bands", json::array()},
              {"other", json::array()}};
  for (const Difference& d : differences) {
    // Any kind other than Identity, Parameter or Band lands in "other".
    const char* group = d.kind == Kind::Identity    ? "identity"
                        : d.kind == Kind::Parameter ? "parameters"
                        : d.kind == Kind::Band      ? "bands"
                                                    : "other";
    doc[group].push_back(d.entry);
  }
  return doc;
}

}  // namespace cli
