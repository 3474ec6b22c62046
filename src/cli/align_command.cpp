/*
 * Parses one distance per output channel, turns the distances into an alignment plan with
 * PlanSpeakerAlignment, and applies the plan's delays either to a settings file or to a connected
 * processor, then prints the plan. For a file, a ParamModel on a Link that is never opened decodes
 * the file's image, takes the delays, and its image is written back to the output path, or over
 * the input file when no output is given. For a processor, the delays go out one at a time through
 * the Connection's session, and the plan is printed only after the last answer has arrived.
 */
#include "cli/align_command.h"

#include <array>
#include <charconv>
#include <iostream>

#include "cli/connection.h"
#include "cli/format.h"
#include "cli/settings_file.h"
#include "core/link/link.h"
#include "core/params/named_params.h"
#include "core/params/param_model.h"
#include "core/params/speaker_alignment.h"

namespace cli {
namespace {

namespace cp = core::params;

std::string PlanLine(int channel, const cp::AlignedDelay& a) {
  // Channels are numbered from 1 in the text, so index 0 prints as CH1.
  std::string line = Printf("CH%d  %6.2f m  delay %6.2f ms", channel + 1, a.distanceM, a.delayMs);
  if (a.outOfRange) {
    line += Printf("  OUT OF RANGE: alignment needs %.2f ms, the most is %.1f ms", a.wantedMs,
                   static_cast<double>(cp::kAlignMaxDelayMs));
  }
  return line;
}

Exit Print(const cp::AlignmentPlan& plan, const std::string& where) {
  // Picks the aligned channel with the greatest distance; the comparison is strict, so on a tie
  // the lower channel wins, e.g. 3.0, 4.5, 4.5 gives CH2.
  int farthest = -1;
  for (int c = 0; c < cp::kAlignChannelCount; ++c) {
    const cp::AlignedDelay& a = plan.channels[c];
    if (a.aligned && (farthest < 0 || a.distanceM > plan.channels[farthest].distanceM))
      farthest = c;
  }
  std::cout << Printf("aligned to CH%d (%.2f m, 343 m/s) ", farthest + 1,
                      plan.channels[farthest].distanceM)
            << where << "\n";
  for (int c = 0; c < cp::kAlignChannelCount; ++c) {
    if (plan.channels[c].aligned) std::cout << "  " << PlanLine(c, plan.channels[c]) << "\n";
  }
  if (plan.AnyOutOfRange()) {
    Error(
        "some channels are farther apart than 100 ms of delay can make up; they were set to "
        "100 ms and are not aligned");
  }
  // The exit code reflects whether the plan reached standard output, not whether the out-of-range
  // warning was printed.
  return std::cout.good() ? kDone : kFailed;
}

}  // namespace

// The outer optional is empty for text that is not a distance; an empty inner optional marks a
// left-out channel. Only the exact strings "-", "x" and "X" mean left out.
std::optional<std::optional<double>> ParseDistance(const std::string& text) {
  if (text == "-" || text == "x" || text == "X") return std::optional<double>{};
  std::string number = text;
  // Only one trailing unit letter is removed: "3.2m" parses as 3.2, but "3.2mm" leaves "3.2m",
  // which from_chars does not consume fully and is rejected.
  if (!number.empty() && (number.back() == 'm' || number.back() == 'M')) number.pop_back();
  double value = 0;
  const char* end = number.data() + number.size();
  const auto [ptr, ec] = std::from_chars(number.data(), end, value);
  // A lone "m" leaves an empty string and is rejected. The range of the value, including negative
  // numbers, is checked later by the plan.
  if (number.empty() || ec != std::errc() || ptr != end) return std::nullopt;
  return std::optional<double>{value};
}

Exit AlignCommand(const EqTarget& target, const std::vector<std::string>& args,
                  const std::string& output) {
  if (args.empty() || args.size() > static_cast<std::size_t>(cp::kAlignChannelCount)) {
    Error("give one distance per channel, CH1 first (at most 8), '-' for a channel left out");
    return kBadUsage;
  }
  // The position in this vector is the channel index, so a left-out channel still holds its place.
  std::vector<std::optional<double>> distances;
  for (const std::string& a : args) {
    const auto d = ParseDistance(a);
    if (!d) {
      Error("'" + a + "' is not a distance in metres (or '-' for a channel left out)");
      return kBadUsage;
    }
    distances.push_back(*d);
  }
  const cp::AlignmentPlan plan = cp::PlanSpeakerAlignment(distances);
  switch (plan.error) {
    case cp::AlignmentError::None:
      break;
    case cp::AlignmentError::NoDistance:
      Error("no channel has a distance; nothing to align");
      return kBadUsage;
    case cp::AlignmentError::BadDistance:
      Error(Printf("CH%d: a distance is 0..%.0f m", plan.badChannel + 1, cp::kMaxSpeakerDistanceM));
      return kBadUsage;
    case cp::AlignmentError::BadRange:
      return kFailed;
  }

  if (!target.file.empty()) {
    SettingsFile file;
    if (!ReadSettingsFile(target.file, file)) return kFailed;
    // A model on a link that is not open: the delays land in the image.
    core::link::Link noLink;
    cp::ParamModel model(noLink);
    model.SetImage(file.image);
    model.DecodeImage();
    for (int c = 0; c < cp::kAlignChannelCount; ++c) {
      if (plan.channels[c].aligned) model.SetParam(cp::OutputDelay(c), plan.channels[c].delayMs);
    }
    file.image = model.Image();
    const std::string& path = output.empty() ? target.file : output;
    if (!WriteSettingsFile(path, file)) return kFailed;
    const Exit done = Print(plan, "in " + path);
    // These notes come after the plan, so they follow its lines in the output.
    for (int c = 0; c < cp::kAlignChannelCount; ++c) {
      // The delay does nothing while the channel's delay switch is off.
      if (plan.channels[c].aligned && model.Mirror(cp::OutputDelayOff(c)).AsInt() != 0) {
        std::cout << Printf("  note: CH%d's delay switch is off", c + 1) << "\n";
      }
    }
    return done;
  }

  Connection c(target.host);
  if (!c.Connect() || !c.Identify()) return kFailed;
  // Every delay is sent, whatever the processor holds: this tool has not
  // read its image. Each send waits for the answer to the one before.
  for (int ch = 0; ch < cp::kAlignChannelCount; ++ch) {
    if (!plan.channels[ch].aligned) continue;
    // The session was set to synchronous sends by Connection, so this returns once the send has
    // been answered or has timed out.
    c.session().Params().SetParam(cp::OutputDelay(ch), plan.channels[ch].delayMs);
    // Stops at the first delay that went unanswered, leaving the later channels unchanged.
    if (!c.session().IsOpen() || c.session().ConsecutiveReplyTimeouts() > 0) {
      return c.Failed(Printf("delay of CH%d", ch + 1));
    }
  }
  if (!c.session().IsOpen() || !c.session().AwaitLastAnswer(kAnswerWait)) {
    return c.Failed("delays");
  }
  return Print(plan, "on " + c.Where());
}

}  // namespace cli
