#pragma once

#include <map>
#include <string>

// What the program remembers between runs apart from the settings: the
// folder of the last save now, the recently used designs later. Kept in a
// small text file of its own beside the settings file, so the settings
// file's fixed format never changes for it:
//
//   [save]
//   folder=/home/user/Pictures
//
// Sections in brackets, then key=value lines; in values a backslash escapes
// "\\", "\n" and "\r". Unknown sections and keys are kept as they are, so
// an older program leaves a newer one's entries alone.
class RecentFile {
 public:
  // "orbiloq-recent.ini" beside the settings file at `settingsPath`.
  static std::string PathBeside(const std::string& settingsPath);

  // Reads the file; a missing or unreadable one is empty. Lines that are
  // neither a section nor key=value are skipped.
  static RecentFile Load(const std::string& path);
  // Writes the whole file atomically; false when it could not be written.
  bool Store(const std::string& path) const;

  std::string Get(const std::string& section, const std::string& key) const;
  void Set(const std::string& section, const std::string& key, const std::string& value);

  std::string Text() const;

 private:
  std::map<std::string, std::map<std::string, std::string>> sections_;
};
