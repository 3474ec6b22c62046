#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace core::plugs {

inline constexpr int kKeysPerPlug = 32;

// The infra-red keys of the blaster plugs: one XML file per node, "N.xml"
// under a folder the caller gives (the application passes the documents
// folder + "620/Plug"). A file holds a root `Keys` with `Key` children
// whose `Index`, `Name` and `Status` attributes give the key index, its
// name and 1 when learnt. Keys are found by `Index`, in document order, so
// a file edited by other programs is read as long as that structure holds.
// A file that cannot be parsed is reported as damaged and never
// overwritten by a rename or a status change.
class KeyFiles {
 public:
  enum class Result {
    Ok,
    Missing,      // no such file
    Damaged,      // not a key file (unreadable XML or no Keys root)
    NoSuchKey,    // no Key with that Index
    WriteFailed,  // the folder or the file could not be written
    BadNode,      // a node outside 0..232
  };
  struct Key {
    int index = 0;
    std::string name;  // UTF-8
    int status = 0;
    friend bool operator==(const Key&, const Key&) = default;
  };

  explicit KeyFiles(std::filesystem::path folder) : folder_(std::move(folder)) {}

  const std::filesystem::path& Folder() const { return folder_; }
  std::filesystem::path PathFor(int node) const;
  bool Exists(int node) const;

  // A new file with the 32 default keys (Key1..Key32, not learnt),
  // replacing any file there; the folder and its parents are made.
  Result CreateKeyFile(int node);
  // Creates the file when it is missing; leaves an existing one alone.
  Result EnsureKeyFile(int node);
  // On the first Key whose Index is `key`: the name, or the status.
  Result RenameKey(int node, int key, std::string_view name);
  Result SetKeyStatus(int node, int key, int status);
  // The name of the first matching Key; empty when the file or key is missing.
  std::string GetKeyName(int node, int key) const;
  // Every Key in document order (Index, Name, Status); a missing or
  // malformed Index reads as -1, a missing Status as 0.
  Result ReadKeys(int node, std::vector<Key>& keys) const;
  // True when the file is gone (or was never there).
  bool DeleteKeyFile(int node);
  // Deletes every file under the folder and its subfolders; the folders
  // stay. True when nothing failed.
  bool DeleteAll();

  // The document text of the defaults (for tests and fuzzing).
  static std::string DefaultDocument();

 private:
  std::filesystem::path folder_;
};

const char* Describe(KeyFiles::Result result);

}  // namespace core::plugs
