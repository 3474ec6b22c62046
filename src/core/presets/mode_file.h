#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "core/presets/file_io.h"
#include "core/session.h"

namespace core::presets {

// A mode file: the 60-byte identity of the processor it came from, then the
// 3518-byte device image. No magic, no checksum.
inline constexpr std::size_t kModeFileHeaderSize = link::DeviceIdentity::kSize;
inline constexpr std::size_t kModeFileSize = kModeFileHeaderSize + params::kImageSize;  // 3578

// Saves what the session mirrors: the store is copied into the image first,
// so that edited bands travel even if they were never sent; then the
// identity and the image are written (safely: a failure keeps the old file).
FileResult SaveModeFile(Session& session, const std::string& path);
// Saves the identity and the image exactly as the processor sent them, for
// a backup: nothing of the store is copied in (its decoding need not give
// back every byte of an image that no page could have made).
FileResult SaveModeFileAsRead(Session& session, const std::string& path);

// A mode file as read: the identity of the processor it was saved from and
// its image.
struct ModeFile {
  link::DeviceIdentity header;
  params::DeviceImage image{};
};

// Reads and checks a mode file without touching any session, so that a
// front end can refuse it before it connects or asks anything: OpenFailed;
// WrongSize when the file is not exactly 3578 bytes (`size` its length) and
// its header, when it has one, names our protocol; BadVersion when the
// header names another protocol version; BadImage when the image holds a
// value no control could set (params::CheckImage; `detail` names it). Ok
// fills `file`.
FileResult ReadModeFile(const std::string& path, ModeFile& file);

// True when the file was saved from the model the session is connected to
// (the model names are the same text). A file of another model may hold
// settings the connected one has no use for; the front ends ask first.
bool SameModel(const ModeFile& file, const Session& session);

// Takes a read file into the session: the image replaced, the music input
// source adapted to the connected model, then decoded. The session's
// identity is never taken from the file. Nothing is sent; the caller pushes
// the image with a write-all.
void ApplyModeFile(Session& session, const ModeFile& file);

// ReadModeFile then ApplyModeFile; a refused file changes nothing.
FileResult LoadModeFile(Session& session, const std::string& path);

inline constexpr int kNoModeSlot = -1;

// The device mode a loaded mode file is meant for, from its name: the name
// without its folder and its last extension (the whole name when that
// leaves nothing), in lower case, beginning with m1..m4 gives slot 0..3;
// any other name gives kNoModeSlot. "M2 living room.mode" is slot 1.
int ModeSlotFromFileName(std::string_view path);

}  // namespace core::presets
