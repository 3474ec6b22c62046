/*
 * Renders the parameters held by a session as a readable report or as a JSON document, with the
 * same sections in both: an optional identity header, every parameter table row, each equaliser's
 * bands, the compressors, derived display values and the sound field. Both entry points first copy
 * the image, the equaliser store and the display values from the session's parameters, then format
 * only from those copies plus the mirror and geometry read from the session. Each row's value
 * comes from one of three sources: the session's mirror, the display's music pitch, or the raw
 * words of the record in the image.
 */
#include "cli/dump.h"

#include <cmath>
#include <cstdio>

#include "cli/format.h"
#include "cli/safe_text.h"
#include "core/params/param_table.h"
#include "core/params/sound_field.h"

namespace cli {

using namespace core::params;

namespace {

// Reads e.words big-endian words starting at e.slot, 4 bytes apart; a row without a slot gives an
// empty list.
std::vector<Word> RecordWords(const DeviceImage& image, const ParamEntry& e) {
  std::vector<Word> w;
  if (!e.HasSlot()) return w;
  for (int i = 0; i < e.words; ++i) w.push_back(LoadBe32(image.data() + e.slot + 4 * i));
  return w;
}

// A mirrored row shows the mirror's value plus its unit when the unit text is not empty; a row
// without a slot shows the display's music pitch; any other row shows each record word as a float,
// e.g. two words read "1, 0.5".
std::string ValueText(const core::Session& s, const DeviceImage& image, std::size_t row) {
  const ParamEntry& e = kParamTable[row];
  if (e.HasMirror()) {
    const ParamValue v = s.Params().MirrorAt(row);
    std::string t = v.IsFloat() ? Num(v.AsFloat()) : std::to_string(v.AsInt());
    if (*e.unit) t += std::string(" ") + e.unit;
    return t;
  }
  if (!e.HasSlot()) return "pitch " + std::to_string(s.Params().Display().musicPitch);
  std::string t;
  for (Word w : RecordWords(image, e)) {
    if (!t.empty()) t += ", ";
    t += Num(BitsFloat(w));
  }
  return t;
}

// Makes the same choice of source as ValueText but returns numbers, with raw record words as a
// JSON array.
nlohmann::json JsonValue(const core::Session& s, const DeviceImage& image, std::size_t row) {
  const ParamEntry& e = kParamTable[row];
  if (e.HasMirror()) {
    const ParamValue v = s.Params().MirrorAt(row);
    return v.IsFloat() ? JsonNum(v.AsFloat()) : nlohmann::json(v.AsInt());
  }
  if (!e.HasSlot()) return s.Params().Display().musicPitch;
  nlohmann::json words = nlohmann::json::array();
  for (Word w : RecordWords(image, e)) words.push_back(JsonNum(BitsFloat(w)));
  return words;
}

BandRecord BandAt(const EqStore& store, int kind, int band) {
  // Reads kBandRecordSize bytes at the offset of this kind and band within the store.
  const int at = EqBandOffset(kind, band);
  return ReadBandRecord(std::span<const std::uint8_t, kBandRecordSize>(store.data() + at,
                                                                       kBandRecordSize));
}

float FieldLevel(const EqStore& store, int channel) {
  // Each output's level is a big-endian float word, 4 bytes apart from kFieldLevelsOffset.
  return BitsFloat(LoadBe32(store.data() + kFieldLevelsOffset + 4 * channel));
}

// Indices below kOutputCount are named by channel, e.g. 0 gives "CH1"; any higher index gives
// "record".
std::string CompressorName(int i) { return i < kOutputCount ? "CH" + std::to_string(i + 1) : "record"; }

}  // namespace

std::string DumpText(const core::Session& s,
                     const std::optional<core::link::DeviceIdentity>& header) {
  // Copies taken once, so every section reads from the same copies.
  const DeviceImage image = s.Params().Image();
  const EqStore store = s.Params().Store();
  const DisplayValues d = s.Params().Display();
  std::string out;

  // The identity section appears only when a header was passed.
  if (header) {
    out += "# Identity (mode file header)\n";
    out += "protocol " + std::to_string(header->ProtocolVersion()) + "\nmodel    " +
           NameText(header->ModelName()) + "\nMCU      " + Shown(header->McuVersion()) +
           "\nDSP      " + Shown(header->DspVersion()) + "\n\n";
  }

  out += "# Parameters\n";
  // The column widths match the row format below, so headings line up with values.
  out += Printf("%-9s %5s  %-44s %-15s %s\n", "module", "param", "meaning", "kind", "value");
  for (std::size_t row = 0; row < kParamCount; ++row) {
    const ParamEntry& e = kParamTable[row];
    // The module name and number are formatted into one string first, so the 9-column width
    // applies to both together.
    out += Printf("%-9s %5d  %-44s %-15s ", Printf("%s(%d)", ModuleName(e.module), e.module).c_str(),
                  e.param, e.meaning, ValueKindName(e.kind));
    out += ValueText(s, image, row) + "\n";
  }

  out += "\n# Equalisers (type, frequency Hz, gain dB, Q)\n";
  for (int kind = 0; kind < kEqKindCount; ++kind) {
    out += Printf("EQ %d %s\n", kind, EqKindName(kind));
    for (int b = 0; b < EqKindBands(kind).bandCount; ++b) {
      const BandRecord r = BandAt(store, kind, b);
      out += Printf("  band %2d  type %2d  %5u Hz  %+5.1f dB  Q %.3f\n", b, r.type, r.frequency,
                    r.GainDb(), r.Q());
    }
  }

  out += "\n# Compressors (threshold, ratio, attack ms, release ms)\n";
  auto comp = [&](const std::string& name, const CompressorDisplay& c) {
    out += Printf("%-7s threshold %s  ratio %s  attack %s ms  release %s ms\n", name.c_str(),
                  Num(c.threshold).c_str(), Num(c.ratio).c_str(), Num(c.attackMs).c_str(),
                  Num(c.releaseMs).c_str());
  };
  // The channel compressors come first, then the music compressor.
  for (int i = 0; i < kChannelCompressorCount; ++i) comp(CompressorName(i), d.compressors[i]);
  comp("music", d.musicCompressor);

  out += "\n# Derived values\n";
  for (int c = 0; c < kOutputCount; ++c) {
    // A nonzero delay mode reads "channel delay", zero reads "high-frequency delay".
    out += Printf("CH%d delay mode %d (%s)\n", c + 1, d.delayMode[c],
                  d.delayMode[c] ? "channel delay" : "high-frequency delay");
  }
  out += Printf("music pitch %d\nloudness level %d dB\n", d.musicPitch, d.loudnessLevel);
  out += Printf("frequency shift A %d Hz\nfrequency shift B %d Hz\n", d.shiftFrequency[0],
                d.shiftFrequency[1]);

  const SoundFieldGeometry g = s.Params().Geometry();
  out += "\n# Sound field\n";
  out += Printf("room %d m x %d m\n", g.width, g.length);
  for (std::size_t p = 0; p < g.points.size(); ++p) {
    out += Printf("point %zu %-20s x %+.1f m  y %+.1f m\n", p, FieldPointName(p), g.points[p].x,
                  g.points[p].y);
  }
  for (int c = 0; c < kOutputCount; ++c) {
    out += Printf("CH%d level %s dB\n", c + 1, Num(FieldLevel(store, c)).c_str());
  }
  // The located speaker code is the store's single byte at kFieldSettingOffset.
  out += Printf("located speaker code %d\n", store[kFieldSettingOffset]);
  return out;
}

nlohmann::json DumpJson(const core::Session& s,
                        const std::optional<core::link::DeviceIdentity>& header) {
  using nlohmann::json;
  const DeviceImage image = s.Params().Image();
  const EqStore store = s.Params().Store();
  const DisplayValues d = s.Params().Display();
  json doc;
  if (header) {
    // The JSON keeps the shown model name with a flag for its validity, and the version texts are
    // made valid UTF-8 as JSON strings require.
    const ShownName model = NameShown(header->ModelName());
    doc["identity"] = {{"protocol", header->ProtocolVersion()},
                       {"model", model.text},
                       {"modelNameValid", model.valid},
                       {"mcuVersion", ValidUtf8(header->McuVersion())},
                       {"dspVersion", ValidUtf8(header->DspVersion())}};
  }

  json params = json::array();
  for (std::size_t row = 0; row < kParamCount; ++row) {
    const ParamEntry& e = kParamTable[row];
    params.push_back({{"module", e.module},
                      {"moduleName", ModuleName(e.module)},
                      {"param", e.param},
                      {"meaning", e.meaning},
                      {"kind", ValueKindName(e.kind)},
                      {"unit", e.unit},
                      {"value", JsonValue(s, image, row)}});
  }
  doc["parameters"] = std::move(params);

  json eqs = json::array();
  for (int kind = 0; kind < kEqKindCount; ++kind) {
    json bands = json::array();
    for (int b = 0; b < EqKindBands(kind).bandCount; ++b) {
      const BandRecord r = BandAt(store, kind, b);
      bands.push_back({{"band", b},
                       {"type", r.type},
                       {"frequency", r.frequency},
                       {"gain", r.GainDb()},
                       {"q", r.Q()}});
    }
    eqs.push_back({{"kind", kind}, {"name", EqKindName(kind)}, {"bands", std::move(bands)}});
  }
  doc["equalisers"] = std::move(eqs);

  auto comp = [](const std::string& name, const CompressorDisplay& c) {
    return json{{"name", name},
                {"threshold", JsonNum(c.threshold)},
                {"ratio", JsonNum(c.ratio)},
                {"attackMs", JsonNum(c.attackMs)},
                {"releaseMs", JsonNum(c.releaseMs)}};
  };
  json comps = json::array();
  for (int i = 0; i < kChannelCompressorCount; ++i) comps.push_back(comp(CompressorName(i), d.compressors[i]));
  comps.push_back(comp("music", d.musicCompressor));
  doc["compressors"] = std::move(comps);

  // delayMode and shiftFrequency go out as JSON arrays, one entry per element.
  doc["derived"] = {{"delayMode", d.delayMode},
                    {"musicPitch", d.musicPitch},
                    {"loudnessLevel", d.loudnessLevel},
                    {"shiftFrequency", d.shiftFrequency}};

  const SoundFieldGeometry g = s.Params().Geometry();
  json points = json::array();
  for (std::size_t p = 0; p < g.points.size(); ++p) {
    points.push_back({{"point", p}, {"name", FieldPointName(p)}, {"x", g.points[p].x},
                      {"y", g.points[p].y}});
  }
  json levels = json::array();
  for (int c = 0; c < kOutputCount; ++c) levels.push_back(JsonNum(FieldLevel(store, c)));
  // locatedCode is the raw store byte, the same one the text report prints.
  doc["soundField"] = {{"width", g.width},
                       {"length", g.length},
                       {"points", std::move(points)},
                       {"levels", std::move(levels)},
                       {"locatedCode", store[kFieldSettingOffset]}};
  return doc;
}

}  // namespace cli
