#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

// Texts that come from outside this tool (a processor's answers, a file's
// header, plug names, lines of an imported file) are shown, never obeyed:
// they reach the terminal and JSON only through these.
namespace cli {

// How many characters of an outside text a message or a line shows.
inline constexpr std::size_t kShownChars = 80;

// `bytes` as valid UTF-8: each ill-formed sequence (a stray byte, a cut or
// overlong sequence, a surrogate, a value past U+10FFFF) becomes U+FFFD.
// For JSON strings, whose writer escapes control characters itself.
std::string ValidUtf8(std::string_view bytes);

// `bytes` for a terminal or a message: valid UTF-8 as above, every control
// character written out (\x1B, \x07, \u0085), and cut after `limit`
// characters with "…" (0: never cut).
std::string Shown(std::string_view bytes, std::size_t limit = kShownChars);

// True when `bytes` is well-formed UTF-8 without control characters.
bool IsPlainText(std::string_view bytes);

// Every byte of an ill-formed sequence and every control character as
// \xNN, the rest as it is; cut after `limit` characters with "…".
std::string Escaped(std::string_view bytes, std::size_t limit = kShownChars);

// A name a processor or a file gives (the model name): itself when it is
// plain text, else its bytes escaped and `valid` false.
struct ShownName {
  std::string text;
  bool valid = true;
};
ShownName NameShown(std::string_view raw);
// The same for a line of text output: " (not text; shown escaped)" follows
// a name that is not plain text.
std::string NameText(std::string_view raw);

// A JSON document as text, indented by two. Texts are made valid where they
// enter the document; anything that slipped through is replaced, not an
// abort.
std::string JsonText(const nlohmann::json& doc);

}  // namespace cli
