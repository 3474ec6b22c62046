// The ranges of the scalar parameters: what the window's controls send and
// what dsptunectl set accepts.
#include "core/params/param_ranges.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace core::params {
namespace {

TEST(ParamRanges, EachParameterHasTheRangeOfItsControl) {
  struct Case {
    int module, param;
    double minimum, maximum, step;
  };
  const Case cases[] = {
      {1, 14, 0, 99, 0},        // mic master volume: the ribbon's slider
      {1, 4, 0, 100, 0},        // Mic 1 volume
      {1, 15, 0, 100, 100},     // mic on: 0 or 100
      {2, 11, 160, 260, 0},     // echo A time, ms
      {3, 21, 2, 200, 0},       // reverb B predelay, ms
      {4, 23, 0, 13, 0},        // music input source
      {4, 40, 0, 300, 0},       // music bass gain
      {5, 18, 1.4, 100, 0},     // CH1 delay, ms
      {12, 24, 0, 500, 0},      // CH8 sound-field level
      {7, 25, -100, 100, 200},  // CH3 phase: -100 or 100
      {9, 16, 0, 7, 0},         // CH5 speaker position
      {14, 4, 3200, 18000, 0},  // exciter high frequency, Hz
  };
  for (const Case& c : cases) {
    const auto r = RangeOf(c.module, c.param);
    ASSERT_TRUE(r.has_value()) << c.module << "/" << c.param;
    EXPECT_EQ(r->minimum, c.minimum) << c.module << "/" << c.param;
    EXPECT_EQ(r->maximum, c.maximum) << c.module << "/" << c.param;
    EXPECT_EQ(r->step, c.step) << c.module << "/" << c.param;
  }
  // Blocks, the pitch word and pairs outside the table have none.
  for (auto [m, p] : {std::pair{1, 44}, {4, 14}, {4, 21}, {5, 27}, {5, 0}, {15, 1}}) {
    EXPECT_FALSE(RangeOf(m, p).has_value()) << m << "/" << p;
  }
  EXPECT_EQ(kOutputDelayRange.MinimumPosition(10), 14);
  EXPECT_EQ(kOutputDelayRange.MaximumPosition(10), 1000);
}

TEST(ParamRanges, HoldsTellsTheValuesInsideAndOnAStep) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    ParamRange range;
    ValueKind kind;
    ParamValue value;
    bool holds;
  };
  const Case cases[] = {
      {kMasterVolumeRange, ValueKind::Percent, 99, true},
      {kMasterVolumeRange, ValueKind::Percent, 100, false},
      {kMasterVolumeRange, ValueKind::Percent, -1, false},
      {kPhaseRange, ValueKind::Percent, -100, true},
      {kPhaseRange, ValueKind::Percent, 0, false},
      {kPhaseRange, ValueKind::Percent, 100, true},
      {kOnOffPercentRange, ValueKind::Percent, 50, false},
      {kOutputDelayRange, ValueKind::Milliseconds, 1.4f, true},
      {kOutputDelayRange, ValueKind::Milliseconds, 1.39f, false},
      {kOutputDelayRange, ValueKind::Milliseconds, 100.0f, true},
      {kOutputDelayRange, ValueKind::Milliseconds, 100.01f, false},
      {kOutputDelayRange, ValueKind::Milliseconds, nan, false},
      {kExciterGainRange, ValueKind::Float, 12.0f, true},
      {kExciterGainRange, ValueKind::Float, -0.5f, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RangeHolds(c.range, c.kind, c.value), c.holds)
        << c.range.minimum << ".." << c.range.maximum << " " << c.value.AsFloat();
  }
}

// The built-in defaults are values the controls could have set.
TEST(ParamRanges, TheDefaultImageHoldsValuesInsideEveryRange) {
  for (std::size_t row = 0; row < kParamCount; ++row) {
    const ParamEntry& e = kParamTable[row];
    if (!kParamRanges[row]) continue;
    const ParamValue v = DecodeWord(e.kind, e.defaults[0]);
    EXPECT_TRUE(RangeHolds(*kParamRanges[row], e.kind, v))
        << int(e.module) << "/" << int(e.param) << " " << e.meaning;
  }
}

}  // namespace
}  // namespace core::params
