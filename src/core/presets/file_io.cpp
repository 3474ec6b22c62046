#include "core/presets/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <random>
#include <vector>

namespace core::presets {
namespace {

// The temporary file's name is ".<name>.XXXXXX"; a long name is cut so
// that the temporary name still fits where the target's name fits.
constexpr std::size_t kTempStemMax = 200;

FileResult Result(FileResult::Code code, int error, std::string path) {
  FileResult r;
  r.code = code;
  r.error = error;
  r.path = std::move(path);
  return r;
}

// Six letters or digits that no other save is likely to pick at once.
std::string TempSuffix() {
  static constexpr char kLetters[] =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  thread_local std::mt19937_64 random{std::random_device{}() ^
                                      static_cast<std::uint64_t>(::getpid())};
  std::string suffix(6, ' ');
  for (char& c : suffix) c = kLetters[random() % (sizeof kLetters - 1)];
  return suffix;
}

// 0 when every byte was written, else the errno.
int WriteAll(int fd, const std::uint8_t* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return EIO;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return 0;
}

// Reads until `out` is full or the file ends; 0, or the errno of a failed
// read. `got` counts the bytes read.
int ReadUpTo(int fd, std::span<std::uint8_t> out, std::size_t& got) {
  got = 0;
  while (got < out.size()) {
    const ssize_t n = ::read(fd, out.data() + got, out.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  return 0;
}

}  // namespace

FileResult WriteFileSafely(const std::string& path, std::span<const std::uint8_t> bytes) {
  namespace fs = std::filesystem;
  if (path.empty()) return Result(FileResult::Code::WriteFailed, ENOENT, path);
  fs::path target(path);
  if (!target.has_filename()) return Result(FileResult::Code::WriteFailed, EISDIR, path);

  // Saving through a link updates the file it names instead of replacing
  // the link with a plain file.
  std::error_code ec;
  if (fs::is_symlink(target, ec)) {
    fs::path real = fs::canonical(target, ec);
    if (!ec) target = std::move(real);
  }
  const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  const std::string name = target.filename().string();
  // The temporary file is created with 0666, so that the umask decides a
  // new file's permissions as it does for any program's; an existing
  // file's permissions are then carried over.
  const std::string stem = (folder / ("." + name.substr(0, kTempStemMax) + ".")).string();
  std::string temp;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temp = stem + TempSuffix();
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) return Result(FileResult::Code::WriteFailed, errno, path);
  }
  if (fd < 0) return Result(FileResult::Code::WriteFailed, EEXIST, path);

  struct stat st {};
  if (::stat(target.c_str(), &st) == 0) {
    ::fchmod(fd, st.st_mode & 07777);
    if (::fchown(fd, st.st_uid, st.st_gid) != 0) {
      // Only a privileged user may give a file away; the file stays ours.
    }
  }

  int error = WriteAll(fd, bytes.data(), bytes.size());
  if (error == 0 && ::fsync(fd) != 0) error = errno;
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error == 0 && ::rename(temp.c_str(), target.c_str()) != 0) error = errno;
  if (error != 0) {
    ::unlink(temp.c_str());
    return Result(FileResult::Code::WriteFailed, error, path);
  }
  // Make the rename itself durable.
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  FileResult ok = Result(FileResult::Code::Ok, 0, path);
  ok.size = bytes.size();
  return ok;
}

namespace {

FileResult NotRegular(const struct stat& st, std::string path) {
  FileResult r =
      Result(FileResult::Code::OpenFailed, S_ISDIR(st.st_mode) ? EISDIR : EINVAL, std::move(path));
  r.notRegularFile = true;
  return r;
}

}  // namespace

FileResult ReadFilePrefix(const std::string& path, std::span<std::uint8_t> out) {
  // Only a regular file is read: a named pipe would wait for a writer, a
  // device might never end. The type is checked before opening (opening a
  // device can do things) and again on what was opened; the open does not
  // wait for a pipe's writer.
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return Result(FileResult::Code::OpenFailed, errno, path);
  if (!S_ISREG(st.st_mode)) return NotRegular(st, path);
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return Result(FileResult::Code::OpenFailed, errno, path);
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return NotRegular(st, path);
  }
  std::size_t got = 0;
  const int error = ReadUpTo(fd, out, got);
  ::close(fd);
  if (error != 0) return Result(FileResult::Code::OpenFailed, error, path);
  FileResult ok = Result(FileResult::Code::Ok, 0, path);
  ok.size = got;
  return ok;
}

FileResult ReadFileExact(const std::string& path, std::span<std::uint8_t> out) {
  // One byte more tells a longer file from one of the right length; the
  // regular-file rule of ReadFilePrefix holds here too.
  std::vector<std::uint8_t> buffer(out.size() + 1);
  FileResult r = ReadFilePrefix(path, buffer);
  if (!r) return r;
  if (r.size == out.size()) {
    std::copy_n(buffer.begin(), out.size(), out.begin());
    return r;
  }
  // What there is goes into `out` all the same (a header may tell more
  // than the length).
  std::copy_n(buffer.begin(), std::min(r.size, out.size()), out.begin());
  r.code = FileResult::Code::WrongSize;
  r.expected = out.size();
  struct stat st {};
  if (r.size > out.size() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
      static_cast<std::size_t>(st.st_size) > r.size) {
    r.size = static_cast<std::size_t>(st.st_size);
  }
  return r;
}

}  // namespace core::presets
