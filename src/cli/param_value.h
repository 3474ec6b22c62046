#pragma once

#include <string>
#include <vector>

#include "core/params/param_ranges.h"
#include "core/params/value_codec.h"

namespace cli {

// The parameter `set` names: NAME VALUE (a name `params` lists) or
// MODULE PARAM VALUE. False with the reason for anything else.
bool ParseSetArgs(const std::vector<std::string>& args, int& module, int& param, std::string& value,
                  std::string& error);

// Reads `text` as the value of (module, param) in the parameter's user
// unit and checks it against the parameter's range. False with the reason
// for a pair that is not one value of the table, text that is not a number
// of the parameter's kind, or a value outside the range (the message gives
// the range).
bool ParseParamValue(int module, int param, const std::string& text,
                     core::params::ParamValue& value, std::string& error);

// "Mic(1) 14 mic master volume = 75 %", with the value as the processor
// will give it back: after its word's quantisation (2.01 ms is 96
// samples, 2 ms; -100 % reads back as -99).
std::string DescribeSetting(int module, int param, core::params::ParamValue value);

// "0..99 %", "1.4..100 ms", "-100 or 100 %".
std::string RangeText(const core::params::ParamRange& range, const char* unit);

// The `params` listing: a heading, then one line per name with module and
// parameter numbers, unit, range and meaning.
std::string ParamsListing();

}  // namespace cli
