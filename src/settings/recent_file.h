#pragma once

#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "base/error.h"

// What the program remembers between runs beside the settings file, never
// inside it (so the settings file's fixed format never changes for it):
// the recent designs, the open design's file, the folder of the last
// save and the size and pen dialog's last answers, as the members of one
// JSON object in "orbiloq.recent":
//
//   { "recent": ["/home/user/star.orbiloq"], "openFile": "...",
//     "openName": "...", "savedText": "...", "saveFolder": "/home/user",
//     "sizeAndPen": {"gcode": {"sizeMm": 150, ...}, ...} }
//
// Members it does not know (a later version's) are kept as they are when
// the file is written again.
class RecentFile {
 public:
  RecentFile();
  ~RecentFile();
  RecentFile(RecentFile&&) noexcept;
  RecentFile& operator=(RecentFile&&) noexcept;

  // A missing, unreadable or damaged file is empty: it only helps.
  static RecentFile Load(const std::string& path);
  // Writes the whole object atomically.
  Error Store(const std::string& path) const;

  // The member's text; empty when it is missing or no text.
  std::string Text(const std::string& member) const;
  // The texts in the member's array; items that are no text are passed over.
  std::vector<std::string> Texts(const std::string& member) const;
  void SetText(const std::string& member, const std::string& value);
  void SetTexts(const std::string& member, const std::vector<std::string>& values);
  // A member of any kind (an object of a later layer's); null when missing.
  const nlohmann::ordered_json* Member(const std::string& member) const;
  void SetMember(const std::string& member, const nlohmann::ordered_json& value);

 private:
  std::unique_ptr<nlohmann::ordered_json> members_;
};

// "orbiloq.cfg" -> "orbiloq.recent"; nothing for no settings file.
std::string RecentPathBeside(const std::string& settingsPath);

// Reads the file at `path` again, lets `change` set its members and writes
// it back (making its folder when missing), so what another part of the
// program stored since stays.
Error UpdateRecentFile(const std::string& path, const std::function<void(RecentFile&)>& change);

// The folder of the last save kept in the file at `path`. When it keeps
// none, the one an older build kept in "orbiloq-recent.ini" beside it,
// which is read, never written.
std::string ReadSaveFolder(const std::string& path);
Error WriteSaveFolder(const std::string& path, const std::string& folder);
