#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/params/named_params.h"

namespace cli {

// A scalar parameter by the name `set` takes and `params` lists
// ("mic-volume", "ch3-delay").
struct NamedParam {
  std::string name;
  core::params::ParamName param;
};

// Every scalar parameter of the table, once, in table order.
const std::vector<NamedParam>& NamedParams();

// The parameter a name stands for; nothing for a name that is none.
std::optional<core::params::ParamName> FindNamedParam(std::string_view name);

}  // namespace cli
