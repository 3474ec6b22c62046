/*
 * Saves, reads, checks and applies mode files, each a processor identity followed by a device
 * image. Saving joins the session's identity and image and writes them with WriteFileSafely.
 * Reading uses ReadFileExact, then checks the header's version and the image before filling a
 * ModeFile. Applying adapts the music source and decodes the image into the session.
 */
#include "core/presets/mode_file.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "core/params/image_check.h"
#include "core/params/model_catalogue.h"

namespace core::presets {

FileResult SaveModeFile(Session& session, const std::string& path) {
  session.Params().CopyStoreToImage();
  return SaveModeFileAsRead(session, path);
}

FileResult SaveModeFileAsRead(Session& session, const std::string& path) {
  const link::DeviceIdentity id = session.Records().Identity();
  const params::DeviceImage image = session.Params().Image();
  std::vector<std::uint8_t> bytes(id.bytes.begin(), id.bytes.end());
  bytes.insert(bytes.end(), image.begin(), image.end());
  return WriteFileSafely(path, bytes);
}

FileResult ReadModeFile(const std::string& path, ModeFile& file) {
  std::array<std::uint8_t, kModeFileSize> bytes{};
  FileResult r = ReadFileExact(path, bytes);
  // Only an open failure returns here; WrongSize goes on so that a wrong-length file's header can
  // still report BadVersion.
  if (r.code == FileResult::Code::OpenFailed) return r;
  // A header of another protocol says more than its length: an older
  // processor's file may well be laid out otherwise.
  link::DeviceIdentity header;
  // A long file's size may exceed the buffer, so it is capped at 3578; a 10-byte file fills only
  // 10 header bytes.
  const std::size_t got = std::min(r.size, kModeFileSize);
  std::memcpy(header.bytes.data(), bytes.data(), std::min(got, kModeFileHeaderSize));
  // A file under four bytes skips this check and falls through to the WrongSize return below.
  if (got >= 4 && header.ProtocolVersion() != link::kProtocolVersion) {
    r.code = FileResult::Code::BadVersion;
    r.version = header.ProtocolVersion();
    return r;
  }
  if (!r) return r;
  params::DeviceImage image{};
  std::memcpy(image.data(), bytes.data() + kModeFileHeaderSize, image.size());
  if (const auto fault = params::CheckImage(image)) {
    r.code = FileResult::Code::BadImage;
    r.detail = fault->Describe();
    return r;
  }
  // Filled only after every check passes, so a refused file leaves `file` untouched.
  file.header = header;
  file.image = image;
  return r;
}

bool SameModel(const ModeFile& file, const Session& session) {
  return file.header.ModelName() == session.Records().Identity().ModelName();
}

void ApplyModeFile(Session& session, const ModeFile& file) {
  params::DeviceImage image = file.image;
  const std::string model = session.Records().Identity().ModelName();
  image[params::kMusicSourceOffset] =
      params::AdaptMusicInputToModel(model, image[params::kMusicSourceOffset]);
  session.Params().SetImage(image);
  // Decoding follows SetImage so that it reads the adapted image.
  session.Params().DecodeImage();
}

FileResult LoadModeFile(Session& session, const std::string& path) {
  ModeFile file;
  FileResult r = ReadModeFile(path, file);
  if (r) ApplyModeFile(session, file);
  return r;
}

int ModeSlotFromFileName(std::string_view path) {
  const auto slash = path.rfind('/');
  std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const auto dot = name.rfind('.');
  if (dot != std::string_view::npos && dot > 0) name = name.substr(0, dot);
  if (name.size() < 2 || (name[0] != 'm' && name[0] != 'M')) return kNoModeSlot;
  if (name[1] < '1' || name[1] > '4') return kNoModeSlot;
  // "m3.mode" becomes "m3" and gives 2; ".m1" keeps its whole name, begins with '.', and gives
  // kNoModeSlot.
  return name[1] - '1';
}

}  // namespace core::presets
