/*
 * Turns command-line text into a checked parameter value and turns values back into text.
 * ParseSetArgs resolves a name, or a module and param pair, to numbers. ParseParamValue looks the
 * pair up in the parameter table, reads the text as float or int according to the entry's kind,
 * and tests it against the range. DescribeSetting encodes and decodes the value to show what the
 * processor will hold. RangeText and ParamsListing format ranges and the whole name table.
 */
#include "cli/param_value.h"

#include <charconv>
#include <cmath>

#include "cli/format.h"
#include "cli/param_names.h"
#include "cli/safe_text.h"
#include "core/params/param_table.h"

namespace cli {

using core::params::ParamRange;
using core::params::ValueKind;

namespace {

// Only text that from_chars consumes entirely is accepted: "12" gives 12, while "12x", "" and "+3"
// fail.
bool WholeNumber(const std::string& text, int& out) {
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && end == text.data() + text.size();
}

std::string Label(int module, int param, const core::params::ParamEntry& e) {
  return std::string(core::params::ModuleName(module)) + "(" + std::to_string(module) + ") " +
         std::to_string(param) + " " + e.meaning;
}

std::string ValueText(core::params::ParamValue v) {
  return v.IsFloat() ? Num(v.AsFloat()) : std::to_string(v.AsInt());
}

}  // namespace

bool ParseSetArgs(const std::vector<std::string>& args, int& module, int& param, std::string& value,
                  std::string& error) {
  // Two arguments whose first is not a number are NAME VALUE. Two arguments with a numeric first
  // one fall through to the usage error, because the pair form needs three.
  if (args.size() == 2 && !WholeNumber(args[0], module)) {
    const auto named = FindNamedParam(args[0]);
    if (!named) {
      error = "no parameter named '" + Shown(args[0]) + "' (dsptunectl params lists them)";
      return false;
    }
    module = named->Module();
    param = named->Param();
    value = args[1];
    return true;
  }
  if (args.size() == 3 && WholeNumber(args[0], module) && WholeNumber(args[1], param)) {
    value = args[2];
    return true;
  }
  error = "set takes NAME VALUE or MODULE PARAM VALUE (dsptunectl params lists the names)";
  return false;
}

bool ParseParamValue(int module, int param, const std::string& text,
                     core::params::ParamValue& value, std::string& error) {
  const core::params::ParamEntry* e = core::params::FindParam(module, param);
  if (e == nullptr) {
    error = "no parameter " + std::to_string(module) + "/" + std::to_string(param);
    return false;
  }
  const auto range = core::params::RangeOf(module, param);
  if (!e->HasMirror() || !e->HasSlot() || !range) {
    error = std::to_string(module) + "/" + std::to_string(param) + " (" + e->meaning +
            ") is a block of words, not a single value";
    return false;
  }
  const char* begin = text.data();
  const char* end = text.data() + text.size();
  // Float and millisecond kinds are parsed as float, so "2.5" is accepted for them. Every other
  // kind needs a whole number.
  if (e->kind == ValueKind::Float || e->kind == ValueKind::Milliseconds) {
    float f = 0;
    const auto r = std::from_chars(begin, end, f);
    if (r.ec != std::errc() || r.ptr != end) {
      error = "'" + Shown(text) + "' is not a number";
      return false;
    }
    // Floating-point from_chars accepts "inf" and "nan", so they are refused here, before the
    // range check.
    if (!std::isfinite(f)) {
      error = "'" + Shown(text) + "' is not a finite number";
      return false;
    }
    value = f;
  } else {
    int i = 0;
    if (!WholeNumber(text, i)) {
      error = "'" + Shown(text) + "' is not a whole number";
      return false;
    }
    value = i;
  }
  if (!core::params::RangeHolds(*range, e->kind, value)) {
    error =
        Label(module, param, *e) + " takes " + RangeText(*range, e->unit) + ", not " + Shown(text);
    return false;
  }
  return true;
}

std::string DescribeSetting(int module, int param, core::params::ParamValue value) {
  const core::params::ParamEntry* e = core::params::FindParam(module, param);
  if (e == nullptr) return "?";
  const auto word = core::params::EncodeValue(e->kind, value);
  // When EncodeValue gives no word, the value is shown as given. Otherwise the round trip through
  // the word shows what the processor keeps.
  const core::params::ParamValue back = word ? core::params::DecodeWord(e->kind, *word) : value;
  return Label(module, param, *e) + " = " + ValueText(back) +
         (*e->unit ? std::string(" ") + e->unit : "");
}

std::string RangeText(const ParamRange& range, const char* unit) {
  // A step equal to the whole span leaves only two values. Minimum -100, step 200 and maximum 100
  // print "-100 or 100".
  const bool two = range.step != 0 && range.minimum + range.step == range.maximum;
  std::string text = Printf(two ? "%g or %g" : "%g..%g", range.minimum, range.maximum);
  if (*unit) text += std::string(" ") + unit;
  return text;
}

std::string ParamsListing() {
  std::string out =
      Printf("%-22s %2s %3s  %-4s %-13s %s\n", "name", "m", "p", "unit", "range", "meaning");
  for (const NamedParam& n : NamedParams()) {
    // The listing reads the table row and the range of each named parameter directly, taking both
    // to exist for every name.
    const core::params::ParamEntry& e = core::params::kParamTable[n.param.Row()];
    const ParamRange range = *core::params::RangeOf(n.param);
    out += Printf("%-22s %2d %3d  %-4s %-13s %s\n", n.name.c_str(), n.param.Module(),
                  n.param.Param(), e.unit, RangeText(range, "").c_str(), e.meaning);
  }
  return out;
}

}  // namespace cli
