/*
 * Compares two settings files and prints what differs, as text or as JSON, and edits one parameter
 * of a settings file. The edit parses the value first, then decodes the file's image into a
 * parameter model whose link is never opened, sets the value there and writes the re-encoded image
 * back. Both verbs read files through ReadSettingsFile and report only through their exit code and
 * stderr.
 */
#include "cli/file_commands.h"

#include <iostream>
#include <vector>

#include "cli/diff.h"
#include "cli/messages.h"
#include "cli/net_commands.h"
#include "cli/param_value.h"
#include "cli/safe_text.h"
#include "cli/settings_file.h"
#include "core/link/link.h"
#include "core/params/param_model.h"

namespace cli {
Exit DiffCommand(const std::string& a, const std::string& b, bool json) {
  SettingsFile fa, fb;
  if (!ReadSettingsFile(a, fa) || !ReadSettingsFile(b, fb)) return kBadUsage;
  const std::vector<Difference> differences = DiffSettings(fa, fb);
  if (json) {
    nlohmann::json doc = DiffJson(differences);
    doc["a"] = ValidUtf8(a);
    doc["b"] = ValidUtf8(b);
    std::cout << JsonText(doc) << "\n";
  } else {
    std::cout << DiffText(differences);
  }
  if (!std::cout.good()) return kBadUsage;
  // The exit code carries the result: no differences gives 0 and any difference gives 1, so a
  // script can test equality by status alone.
  return differences.empty() ? kDone : kFailed;
}

Exit SetFileCommand(const std::string& file, const std::string& output, int module, int param,
                    const std::string& text) {
  core::params::ParamValue value;
  std::string error;
  // The value is checked against the parameter's unit and range before the file is opened, so a
  // bad value is bad usage and leaves the file untouched.
  if (!ParseParamValue(module, param, text, value, error)) {
    Error(error);
    return kBadUsage;
  }
  SettingsFile settings;
  if (!ReadSettingsFile(file, settings)) return kFailed;

  // A model on a link that is not open: the edit lands in the image and
  // nothing is sent.
  core::link::Link noLink;
  core::params::ParamModel model(noLink);
  model.SetImage(settings.image);
  // The model must be decoded from the file's image before SetParam, so that Image() below returns
  // the file's bytes with only this one parameter changed.
  model.DecodeImage();
  model.SetParam(module, param, value);
  settings.image = model.Image();
  // An empty output means the edited image goes back over the input file.
  if (!WriteSettingsFile(output.empty() ? file : output, settings)) return kFailed;
  std::cout << DescribeSetting(module, param, value) << "\n";
  return kDone;
}

}  // namespace cli
