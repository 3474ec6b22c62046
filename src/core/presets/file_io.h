#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace core::presets {

// The outcome of reading or writing a preset file, with what a front end
// needs for its message: the errno of a failure and the path it concerns.
struct FileResult {
  enum class Code {
    Ok,
    OpenFailed,   // could not be opened or read
    WriteFailed,  // could not be created or written; the old file is untouched
    BadVersion,   // the header's protocol version is not the one we speak
    WrongSize,    // the file is not exactly `expected` bytes long; nothing was taken
    BadImage,     // a mode file's image holds a value no control could set (`detail`)
  };
  Code code = Code::Ok;
  int error = 0;         // errno of an open, read or write failure
  int version = 0;       // the header's protocol version (BadVersion)
  std::size_t size = 0;  // bytes read (loads, also BadVersion) or written (saves);
                         // WrongSize: the file's length
  std::size_t expected = 0;  // WrongSize: the length the file must have
  std::string detail;        // BadImage: the first bad value, named (image_check.h)
  std::string path;          // the file actually read or written
  // OpenFailed because the path names a folder, a named pipe, a device or
  // a socket: only regular files are read (`error` is EISDIR or EINVAL).
  bool notRegularFile = false;

  explicit operator bool() const { return code == Code::Ok; }
};

// Writes `bytes` to `path` so that a failure never costs the old file: a
// temporary file in the same folder is written, flushed and synced, then
// renamed over the target, and the folder is synced. An existing file's
// permissions (and, where allowed, its owner) carry over; a new file gets
// 0666 less the umask. A symbolic link is written through to the file it
// names.
FileResult WriteFileSafely(const std::string& path, std::span<const std::uint8_t> bytes);

// Reads at most `out.size()` bytes from the start of `path` into `out`.
// Ok with `size` = the bytes read (a short file reads as far as it goes), or
// OpenFailed with the errno. Only a regular file (or a link to one) is read:
// anything else is refused at once with `notRegularFile`, without waiting
// for a pipe's writer or reading a device.
FileResult ReadFilePrefix(const std::string& path, std::span<std::uint8_t> out);

// Reads a file that must be exactly `out.size()` bytes long into `out`: Ok
// with `size` = out.size(); WrongSize with the file's length in `size` (for
// a file that is not a regular one and goes on: at least one byte more than
// `expected`) and `expected` = out.size(), `out` then holding as much of
// the file's start as fits; or OpenFailed with the errno (and
// `notRegularFile` as ReadFilePrefix).
FileResult ReadFileExact(const std::string& path, std::span<std::uint8_t> out);

}  // namespace core::presets
