// Any text as a REW filter-settings export: parsed, then planned onto the
// user bands of every equaliser kind (and of numbers that are none).
// Never a crash; a refusal names its line and assigns nothing; what is
// assigned lies within the bands' ranges, in band order.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/params/eq_kinds.h"
#include "core/params/rew_import.h"

namespace {

using namespace core::params;

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

bool BeginsWith(const std::string& text, const std::string& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

std::string LinePrefix(int line, int filter) {
  return "line " + std::to_string(line) + ": filter " + std::to_string(filter) + ": ";
}

void CheckPlan(const RewParseResult& parsed, const RewImportPlan& plan, int kind) {
  const int bandCount = EqPlainBandCount(kind);
  if (!plan.Ok()) {
    Check(plan.bands.empty() && plan.problem != RewProblem::None);
    if (bandCount == 0) {
      Check(plan.problem == RewProblem::NotAnEqualiser && plan.errorLine == 0);
    } else {
      Check(BeginsWith(plan.error, LinePrefix(plan.errorLine, plan.errorFilter)));
    }
    return;
  }
  Check(plan.problem == RewProblem::None && plan.errorLine == 0);
  // Every filter that is ON and not None took the next band.
  std::size_t taking = 0;
  for (const RewFilter& f : parsed.filters) {
    if (f.enabled && RewTypeCode(f.type).value_or(-1) != 0) {
      Check(taking < plan.bands.size() && plan.bands[taking].line == f.line);
      ++taking;
    }
  }
  Check(taking == plan.bands.size());
  Check(plan.bands.size() <= static_cast<std::size_t>(bandCount));
  for (std::size_t i = 0; i < plan.bands.size(); ++i) {
    const BandSettings& b = plan.bands[i].settings;
    Check(plan.bands[i].band == static_cast<int>(i));
    Check(b.type >= 1 && b.type <= 5);
    Check(b.frequency >= kBandMinFrequency && b.frequency <= kBandMaxFrequency);
    Check(b.gain >= kBandMinGain && b.gain <= kBandMaxGain);
    Check(b.q >= kBandMinQ && b.q <= MaxBandQ(b.type));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const RewParseResult parsed = ParseRewFilters(text);
  if (parsed.Ok()) {
    Check(parsed.errorLine == 0 && parsed.problem == RewProblem::None);
    int line = 0;
    for (const RewFilter& f : parsed.filters) {
      Check(f.line > line && !f.type.empty());
      line = f.line;
    }
  } else {
    Check(parsed.filters.empty() && parsed.errorLine >= 1);
    Check(parsed.problem != RewProblem::None);
    Check(BeginsWith(parsed.error, LinePrefix(parsed.errorLine, parsed.errorFilter)));
  }

  for (int kind = -1; kind <= kEqKindCount; ++kind) {
    if (!parsed.Ok()) break;
    CheckPlan(parsed, PlanRewImport(parsed.filters, kind), kind);
  }
  // Both steps at once agree with them one by one.
  const int kind = static_cast<int>(size % (kEqKindCount + 2)) - 1;
  const RewImportPlan whole = PlanRewImportText(text, kind);
  if (!parsed.Ok()) {
    Check(!whole.Ok() && whole.error == parsed.error && whole.problem == parsed.problem &&
          whole.errorLine == parsed.errorLine && whole.bands.empty());
  } else {
    const RewImportPlan stepwise = PlanRewImport(parsed.filters, kind);
    Check(whole.error == stepwise.error && whole.bands.size() == stepwise.bands.size());
  }
  return 0;
}
