#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "core/params/device_image.h"

namespace core::params {

// How far beyond a control's range a value in an image is still taken: the
// range's span again past either end (a 0..100 % level from -100 to 200 %).
// The processor itself may hold values outside what the controls set (its
// compressor ratio word 0x3F77777D reads 30.0003 against the slider's 30.0,
// the features dialog shows an exciter gain of 20 dB beside its 0..12
// slider); bytes that are not a setting at all (garbage, a file of 0xFF,
// -2147483648 %) lie far beyond.
inline constexpr double kPlausibleMargin = 1.0;

struct PlausibleLimits {
  double lowest;
  double highest;
  constexpr bool Holds(double v) const { return v >= lowest && v <= highest; }  // false for NaN
};

// The values an image may hold for a control of range minimum..maximum.
constexpr PlausibleLimits Plausible(double minimum, double maximum) {
  const double margin = (maximum - minimum) * kPlausibleMargin;
  return {minimum - margin, maximum + margin};
}

// The limits of an equaliser band record: any filter type of the table
// (0..21), a frequency of 10..24000 Hz, a gain and a Q within the plausible
// limits of the band ranges (-15..+15 dB, Q 0.1..30). A record of seven
// zero bytes is a band the processor cleared, and is taken as it is.
inline constexpr int kPlausibleMinBandFrequency = 10;
inline constexpr int kPlausibleMaxBandFrequency = 24000;

// The first value of an image that no control could set and the processor
// should not hold, named for a user: what it is and what it holds.
struct ImageFault {
  // "Mic: mic master volume (1, 14)", "EQ mic A band 3 frequency",
  // "Output1: compressor block (5, 27) ratio", "sound field room width".
  std::string name;
  // The value with its unit: "-2.14748e+09 %", "nan", "65535 Hz", "200".
  std::string value;
  std::size_t offset = 0;  // image offset of the bytes it was read from

  std::string Describe() const { return name + " = " + value; }
};

// Checks every value of an image, in image order: the band records; the
// sound-field levels (floats, dB), room size and located speaker code; the
// mic bass level; then each parameter record's header (module, param and
// word count as the layout has them) and its words by what they are:
//   - switches and lists (raw-byte words): the whole word an index of the
//     list (0/1, speaker positions 0..7, music sources 0..13); the pitch
//     word 0..10;
//   - levels, times, frequencies, gains (percent, ten-thousandths,
//     milliseconds, floats): finite and within the plausible limits of the
//     control's range;
//   - compressor blocks: finite words, threshold, ratio, attack and release
//     within the plausible limits of their sliders (a zero time coefficient,
//     the processor's endlessly slow attack or release, is taken);
//   - filter coefficient blocks and the other block words: finite.
// Nothing when every value passes; else the first fault.
std::optional<ImageFault> CheckImage(const DeviceImage& image);

}  // namespace core::params
