/*
 * Turns bytes from outside the tool into text that can go to a terminal, a message or JSON. Each
 * public function walks its input with Next, which decodes one well-formed UTF-8 character or
 * marks an ill-formed run, and then decides per step whether to copy the bytes, write U+FFFD or
 * write an escape. Shown and Escaped count steps, not bytes, against their limit, so an ill-formed
 * run counts as one character. NameShown and NameText choose between the raw name and its escaped
 * form by IsPlainText.
 */
#include "cli/safe_text.h"

#include <cstdint>
#include <cstdio>

namespace cli {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD
constexpr std::string_view kEllipsis = "\xE2\x80\xA6";     // U+2026

// One step through the bytes: a well-formed character (its code point and
// length), or an ill-formed part of `length` bytes to replace as one.
struct Step {
  bool valid = false;
  char32_t codePoint = 0;
  std::size_t length = 1;
};

// Needs at < s.size(). Leads 0x80..0xC1 and 0xF5..0xFF fall to the default Step, invalid with
// length 1. Example: E2 82 41 gives lead E2 (length 3), then 82 passes, then 41 fails at i = 2, so
// {false, 0, 2}: E2 82 become one replacement and 41 starts the next step.
Step Next(std::string_view s, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(s[i]); };
  const std::uint8_t lead = byte(at);
  if (lead < 0x80) return {true, lead, 1};
  std::size_t length = 0;
  char32_t cp = 0;
  // Narrowing the second byte's range rejects overlong forms, surrogates and values past U+10FFFF;
  // for example E0 9F has its second byte below A0 and is ill-formed.
  std::uint8_t low = 0x80, high = 0xBF;  // the second byte's bounds
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    cp = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    cp = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;   // overlong
    if (lead == 0xED) high = 0x9F;  // surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    cp = lead & 0x07;
    if (lead == 0xF0) low = 0x90;   // overlong
    if (lead == 0xF4) high = 0x8F;  // past U+10FFFF
  } else {
    return {};
  }
  for (std::size_t i = 1; i < length; ++i) {
    // A sequence cut by the end of the input covers only the bytes that exist, so the caller's
    // position lands exactly on the end.
    if (at + i >= s.size()) return {false, 0, i};
    const std::uint8_t b = byte(at + i);
    const std::uint8_t lo = i == 1 ? low : 0x80, hi = i == 1 ? high : 0xBF;
    // The length stops before the offending byte, so that byte is decoded again as the start of
    // the next step.
    if (b < lo || b > hi) return {false, 0, i};
    cp = (cp << 6) | (b & 0x3F);
  }
  return {true, cp, length};
}

// The C0 controls, DEL, and the C1 controls U+0080..U+009F.
bool IsControl(char32_t cp) {
  return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F);
}

std::string Hex(const char* format, unsigned value) {
  char buf[12];
  std::snprintf(buf, sizeof buf, format, value);
  return buf;
}

}  // namespace

std::string ValidUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t at = 0; at < bytes.size();) {
    const Step step = Next(bytes, at);
    if (step.valid) {
      out.append(bytes.substr(at, step.length));
    } else {
      out.append(kReplacement);
    }
    // Every step has a length of at least 1, so the loop always advances.
    at += step.length;
  }
  return out;
}

std::string Shown(std::string_view bytes, std::size_t limit) {
  std::string out;
  std::size_t chars = 0;
  for (std::size_t at = 0; at < bytes.size();) {
    // The limit is checked before decoding, so the ellipsis appears only when a character remains;
    // input of exactly `limit` characters ends without it.
    if (limit != 0 && chars == limit) {
      out.append(kEllipsis);
      break;
    }
    const Step step = Next(bytes, at);
    if (!step.valid) {
      out.append(kReplacement);
    } else if (step.codePoint < 0x80 && IsControl(step.codePoint)) {
      out += Hex("\\x%02X", static_cast<unsigned>(step.codePoint));
    } else if (IsControl(step.codePoint)) {
      out += Hex("\\u%04X", static_cast<unsigned>(step.codePoint));
    } else {
      out.append(bytes.substr(at, step.length));
    }
    ++chars;
    at += step.length;
  }
  return out;
}

bool IsPlainText(std::string_view bytes) {
  for (std::size_t at = 0; at < bytes.size();) {
    const Step step = Next(bytes, at);
    // Empty input is plain text.
    if (!step.valid || IsControl(step.codePoint)) return false;
    at += step.length;
  }
  return true;
}

std::string Escaped(std::string_view bytes, std::size_t limit) {
  std::string out;
  std::size_t chars = 0;
  for (std::size_t at = 0; at < bytes.size();) {
    if (limit != 0 && chars == limit) {
      out.append(kEllipsis);
      break;
    }
    const Step step = Next(bytes, at);
    if (step.valid && !IsControl(step.codePoint)) {
      out.append(bytes.substr(at, step.length));
    } else {
      // An ill-formed run is written byte by byte, and a control character is written as its
      // encoded bytes, so U+0085 gives \xC2\x85. Either way it counts as one character toward the
      // limit.
      for (std::size_t i = 0; i < step.length; ++i) {
        out += Hex("\\x%02X", static_cast<std::uint8_t>(bytes[at + i]));
      }
    }
    ++chars;
    at += step.length;
  }
  return out;
}

ShownName NameShown(std::string_view raw) {
  if (IsPlainText(raw)) return {std::string(raw), true};
  // Escaped uses its default limit here, so a name that is not plain text is cut at kShownChars
  // characters.
  return {Escaped(raw), false};
}

std::string NameText(std::string_view raw) {
  const ShownName name = NameShown(raw);
  return name.valid ? name.text : name.text + " (not text; shown escaped)";
}

std::string JsonText(const nlohmann::json& doc) {
  // Indents by two spaces and keeps non-ASCII characters as they are. The replace handler
  // substitutes invalid UTF-8 rather than throwing.
  return doc.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace cli
