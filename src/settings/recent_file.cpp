/*
 * Holds one JSON object in memory and moves it to and from a small file. Load yields an empty
 * object when the file cannot be read or holds no JSON object, so the getters and setters need no
 * error path. UpdateRecentFile loads, changes and stores in one call, and WriteSaveFolder goes
 * through it; ReadSaveFolder falls back to the older text file.
 */
#include "settings/recent_file.h"

#include <nlohmann/json.hpp>
#include <sstream>

#include "base/atomic_file.h"
#include "base/regular_file.h"
#include "settings/settings_file.h"

namespace {

using Json = nlohmann::ordered_json;

// The open design's text makes the file grow with the design (about 400
// bytes a layer); anything past this is no file of ours.
constexpr uint64_t kLargestFile = 16 << 20;

const char kSaveFolder[] = "saveFolder";

// The [save] folder= entry of the text file an older build kept; a
// backslash there escapes "\\", "\n" and "\r".
std::string OldSaveFolder(const std::string& path) {
  const Result<std::string> text = ReadRegularFile(path, kLargestFile);
  if (!text) return std::string();
  std::istringstream lines(*text);
  std::string line, section, folder;
  while (std::getline(lines, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
      section = line.substr(1, line.size() - 2);
    } else if (section == "save" && line.rfind("folder=", 0) == 0) {
      // A later folder= entry in the section replaces an earlier one.
      folder.clear();
      // Starts after the 7 characters of "folder=". An escaped n or r becomes a line break
      // character, any other escaped character stands for itself, and a lone backslash at the end
      // is kept.
      for (std::size_t i = 7; i < line.size(); ++i) {
        char c = line[i];
        if (c == '\\' && i + 1 < line.size()) {
          c = line[++i];
          c = c == 'n' ? '\n' : c == 'r' ? '\r' : c;
        }
        folder += c;
      }
    }
  }
  return folder;
}

}  // namespace

RecentFile::RecentFile() : members_(std::make_unique<Json>(Json::object())) {}
// Defaulted here because the header only forward-declares the JSON type, which unique_ptr must see
// whole to delete.
RecentFile::~RecentFile() = default;
RecentFile::RecentFile(RecentFile&&) noexcept = default;
RecentFile& RecentFile::operator=(RecentFile&&) noexcept = default;

RecentFile RecentFile::Load(const std::string& path) {
  RecentFile file;
  const Result<std::string> text = ReadRegularFile(path, kLargestFile);
  if (!text) return file;
  // With exceptions off, malformed text gives a discarded value, which is no object, so `file`
  // keeps its empty one. Looking up members by name relies on an object being there.
  Json doc = Json::parse(*text, nullptr, false);
  if (doc.is_object()) *file.members_ = std::move(doc);
  return file;
}

Error RecentFile::Store(const std::string& path) const {
  // Text the program put in is UTF-8; anything else is replaced, not thrown.
  const std::string text = members_->dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
  return WriteFileAtomically(path, text.data(), text.size());
}

std::string RecentFile::Text(const std::string& member) const {
  const auto it = members_->find(member);
  return it != members_->end() && it->is_string() ? it->get<std::string>() : std::string();
}

std::vector<std::string> RecentFile::Texts(const std::string& member) const {
  std::vector<std::string> texts;
  const auto it = members_->find(member);
  if (it == members_->end() || !it->is_array()) return texts;
  for (const Json& item : *it)
    if (item.is_string()) texts.push_back(item.get<std::string>());
  return texts;
}

void RecentFile::SetText(const std::string& member, const std::string& value) { (*members_)[member] = value; }

void RecentFile::SetTexts(const std::string& member, const std::vector<std::string>& values) {
  (*members_)[member] = values;
}

const Json* RecentFile::Member(const std::string& member) const {
  const auto it = members_->find(member);
  // Points into this file's own object. Adding a member can move the others, so use the pointer
  // before the next Set call.
  return it == members_->end() ? nullptr : &*it;
}

void RecentFile::SetMember(const std::string& member, const Json& value) { (*members_)[member] = value; }

std::string RecentPathBeside(const std::string& settingsPath) {
  if (settingsPath.empty()) return std::string();
  return PathBesideSettings(settingsPath, ".recent");
}

// A damaged file loads as empty, so it is replaced by an object with just what `change` sets.
Error UpdateRecentFile(const std::string& path, const std::function<void(RecentFile&)>& change) {
  RecentFile file = RecentFile::Load(path);
  change(file);
  // An installed copy's configuration folder may not exist yet.
  CreateSettingsFolder(path);
  return file.Store(path);
}

std::string ReadSaveFolder(const std::string& path) {
  std::string folder = RecentFile::Load(path).Text(kSaveFolder);
  if (!folder.empty()) return folder;
  const std::size_t slash = path.find_last_of('/');
  // For "/cfg/orbiloq.recent" the slash is at 4 and the first 5 characters give
  // "/cfg/orbiloq-recent.ini"; without a slash the name stands alone.
  return OldSaveFolder(path.substr(0, slash == std::string::npos ? 0 : slash + 1) + "orbiloq-recent.ini");
}

Error WriteSaveFolder(const std::string& path, const std::string& folder) {
  return UpdateRecentFile(path, [&folder](RecentFile& file) { file.SetText(kSaveFolder, folder); });
}
