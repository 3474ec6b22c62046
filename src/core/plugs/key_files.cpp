/*
 * Keeps one XML key file per node, named after the node number inside folder_, holding a Keys
 * element whose Key children carry Index, Name and Status attributes. Every read or edit loads the
 * whole file through Load and finds a key by its parsed Index with FindKey. Each edit then writes
 * the whole document back through Save, so nothing is held between calls. An edit on a missing
 * file reports Missing instead of creating the file. CreateKeyFile and DefaultDocument share
 * BuildDefaults and the same written declaration, so a created file matches the default text.
 */
#include "core/plugs/key_files.h"

#include <charconv>
#include <cstring>
#include <pugixml.hpp>
#include <sstream>
#include <system_error>

#include "core/plugs/plug_store.h"
#include "core/presets/file_io.h"
#include "core/trace.h"

namespace core::plugs {
namespace {

// Written by hand with a CRLF ending because Save and DefaultDocument ask pugixml to leave out its
// own declaration.
constexpr std::string_view kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";

bool ValidNode(int node) {
  return node >= 0 && node < kNodeCount;
}

// A decimal Index, blanks around it allowed; -1 for anything else.
int ParseIndex(const char* text) {
  std::string_view s(text);
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  int value = -1;
  // from_chars accepts no leading blanks or plus sign, hence the trimming above; " 12 " gives 12,
  // while "12a" or an all-blank value gives -1.
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (ec != std::errc{} || end != s.data() + s.size() || s.empty()) return -1;
  return value;
}

KeyFiles::Result Load(const std::filesystem::path& path, pugi::xml_document& doc) {
  std::error_code ec;
  // Anything that is not a regular file, including a failed status query, counts as Missing rather
  // than Damaged.
  if (!std::filesystem::is_regular_file(path, ec)) return KeyFiles::Result::Missing;
  const pugi::xml_parse_result r =
      doc.load_file(path.c_str(), pugi::parse_default, pugi::encoding_auto);
  // A document that parses but lacks a top-level Keys element is treated the same as one that
  // fails to parse.
  if (!r || !doc.child("Keys")) {
    Trace("key file " + path.string() +
          " is damaged: " + (r ? "no Keys element" : r.description()));
    return KeyFiles::Result::Damaged;
  }
  return KeyFiles::Result::Ok;
}

KeyFiles::Result Save(const std::filesystem::path& path, const pugi::xml_document& doc) {
  std::error_code ec;
  // Parent folders are made first so that a node's file can be saved into a folder_ that does not
  // yet exist.
  std::filesystem::create_directories(path.parent_path(), ec);
  if (ec) {
    Trace("创建Key目录失败!");  // the folder for the key files could not be made
    return KeyFiles::Result::WriteFailed;
  }
  std::ostringstream out;
  out << kDeclaration;
  doc.save(out, "\t", pugi::format_default | pugi::format_no_declaration, pugi::encoding_utf8);
  const std::string text = out.str();
  const auto r = presets::WriteFileSafely(
      path.string(), std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
  return r ? KeyFiles::Result::Ok : KeyFiles::Result::WriteFailed;
}

pugi::xml_node FindKey(pugi::xml_document& doc, int key) {
  for (pugi::xml_node k : doc.child("Keys").children("Key")) {
    // The first Key whose Index parses to `key` wins; later duplicates are never reached.
    if (ParseIndex(k.attribute("Index").value()) == key) return k;
  }
  return {};
}

void SetAttribute(pugi::xml_node node, const char* name, const std::string& value) {
  pugi::xml_attribute a = node.attribute(name);
  // A missing attribute is appended, so a Key lacking Name or Status gains one on edit.
  if (!a) a = node.append_attribute(name);
  a.set_value(value.c_str());
}

void BuildDefaults(pugi::xml_document& doc) {
  pugi::xml_node keys = doc.append_child("Keys");
  for (int i = 0; i < kKeysPerPlug; ++i) {
    pugi::xml_node k = keys.append_child("Key");
    k.append_attribute("Index").set_value(std::to_string(i).c_str());
    // Index counts from 0 and the name from 1: the first key is Index "0" named "Key1".
    k.append_attribute("Name").set_value(("Key" + std::to_string(i + 1)).c_str());
    k.append_attribute("Status").set_value("0");
  }
}

}  // namespace

std::filesystem::path KeyFiles::PathFor(int node) const {
  return folder_ / (std::to_string(node) + ".xml");
}

bool KeyFiles::Exists(int node) const {
  std::error_code ec;
  return ValidNode(node) && std::filesystem::is_regular_file(PathFor(node), ec);
}

KeyFiles::Result KeyFiles::CreateKeyFile(int node) {
  if (!ValidNode(node)) return Result::BadNode;
  pugi::xml_document doc;
  BuildDefaults(doc);
  return Save(PathFor(node), doc);
}

KeyFiles::Result KeyFiles::EnsureKeyFile(int node) {
  if (!ValidNode(node)) return Result::BadNode;
  std::error_code ec;
  // Any existing path, whatever its contents, is left alone; only an absent one is created.
  if (std::filesystem::exists(PathFor(node), ec)) return Result::Ok;
  return CreateKeyFile(node);
}

KeyFiles::Result KeyFiles::RenameKey(int node, int key, std::string_view name) {
  if (!ValidNode(node)) return Result::BadNode;
  pugi::xml_document doc;
  // Missing or Damaged is passed back unchanged and nothing is written.
  if (const Result r = Load(PathFor(node), doc); r != Result::Ok) return r;
  pugi::xml_node k = FindKey(doc, key);
  if (!k) return Result::NoSuchKey;
  SetAttribute(k, "Name", std::string(name));
  return Save(PathFor(node), doc);
}

KeyFiles::Result KeyFiles::SetKeyStatus(int node, int key, int status) {
  if (!ValidNode(node)) return Result::BadNode;
  pugi::xml_document doc;
  if (const Result r = Load(PathFor(node), doc); r != Result::Ok) return r;
  pugi::xml_node k = FindKey(doc, key);
  if (!k) return Result::NoSuchKey;
  SetAttribute(k, "Status", std::to_string(status));
  return Save(PathFor(node), doc);
}

std::string KeyFiles::GetKeyName(int node, int key) const {
  if (!ValidNode(node)) return {};
  pugi::xml_document doc;
  if (Load(PathFor(node), doc) != Result::Ok) return {};
  // A key that is not found gives pugixml's empty node, whose attribute value reads as an empty
  // string.
  return FindKey(doc, key).attribute("Name").value();
}

KeyFiles::Result KeyFiles::ReadKeys(int node, std::vector<Key>& keys) const {
  // Cleared first so the vector stays empty on every failure.
  keys.clear();
  if (!ValidNode(node)) return Result::BadNode;
  pugi::xml_document doc;
  if (const Result r = Load(PathFor(node), doc); r != Result::Ok) return r;
  for (pugi::xml_node k : doc.child("Keys").children("Key")) {
    keys.push_back({ParseIndex(k.attribute("Index").value()), k.attribute("Name").value(),
                    std::max(ParseIndex(k.attribute("Status").value()), 0)});
  }
  return Result::Ok;
}

bool KeyFiles::DeleteKeyFile(int node) {
  if (!ValidNode(node)) return false;
  std::error_code ec;
  std::filesystem::remove(PathFor(node), ec);
  // Removing a file that is not there reports no error, so this returns true in that case too.
  return !ec;
}

bool KeyFiles::DeleteAll() {
  std::error_code ec;
  if (!std::filesystem::exists(folder_, ec)) return true;
  bool ok = true;
  std::vector<std::filesystem::path> files;
  for (auto it = std::filesystem::recursive_directory_iterator(folder_, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    // Files and symlinks are collected and removed afterwards, leaving the directories themselves
    // in place.
    if (!it->is_directory(ec) || it->is_symlink(ec)) files.push_back(it->path());
  }
  // A failed walk still goes on to remove the files found so far, but the result is false.
  if (ec) ok = false;
  for (const auto& f : files) {
    std::error_code rm;
    std::filesystem::remove(f, rm);
    if (rm) ok = false;
  }
  return ok;
}

std::string KeyFiles::DefaultDocument() {
  pugi::xml_document doc;
  BuildDefaults(doc);
  std::ostringstream out;
  out << kDeclaration;
  doc.save(out, "\t", pugi::format_default | pugi::format_no_declaration, pugi::encoding_utf8);
  return out.str();
}

const char* Describe(KeyFiles::Result result) {
  switch (result) {
    case KeyFiles::Result::Ok:
      return "ok";
    case KeyFiles::Result::Missing:
      return "no key file";
    case KeyFiles::Result::Damaged:
      return "the key file is damaged";
    case KeyFiles::Result::NoSuchKey:
      return "no such key";
    case KeyFiles::Result::WriteFailed:
      return "the key file could not be written";
    case KeyFiles::Result::BadNode:
      return "no such node";
  }
  // Reached only for a Result value outside the enumerators.
  return "?";
}

}  // namespace core::plugs
