/*
 * Finds where the settings live and moves them between that file and the program. The path comes
 * from the executable's name, and an install marker decides between the executable's folder and
 * the user's configuration folder. Reading and storing run the same callback inside a frame, the
 * stream's mode setting the direction. Reading first records the current settings in memory, so
 * that a failed load can be undone by replaying them.
 */
#include "settings/settings_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "settings/serialize_framed.h"

// "/opt/app/orbiloq.bin" gives "/opt/app/orbiloq.cfg"; a name without a dot just gains ".cfg".
std::string ConfigFilePath(const std::string& executablePath) {
  const auto slash = executablePath.find_last_of('/');
  const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  const std::string name = executablePath.substr(nameStart);
  const auto dot = name.find_last_of('.');
  const std::string title = dot == std::string::npos ? name : name.substr(0, dot);
  return executablePath.substr(0, nameStart) + title + ".cfg";
}

std::string PathBesideSettings(const std::string& settingsPath, const std::string& extension) {
  const std::size_t slash = settingsPath.find_last_of('/');
  const std::size_t dot = settingsPath.find_last_of('.');
  // A dot in a folder name is no extension: "/a.d/cfg" has its last dot at 2 and its last slash at
  // 4, so the extension is appended whole.
  const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash + 1);
  return (hasExtension ? settingsPath.substr(0, dot) : settingsPath) + extension;
}

namespace {

std::string FolderOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

std::string ChooseConfigPath(const std::string& executablePath, bool installed,
                             const char* xdgConfigHome, const char* home) {
  const std::string beside = ConfigFilePath(executablePath);
  if (!installed) return beside;
  std::string base;
  // A relative value is passed over like a missing one, and HOME is tried next.
  if (xdgConfigHome && xdgConfigHome[0] == '/') {
    base = xdgConfigHome;
  } else if (home && home[0] == '/') {
    base = std::string(home) + "/.config";
  } else {
    // Never the program's own folder: that is bin/ of the install.
    return std::string();
  }
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  // Without a slash, npos + 1 wraps to 0 and the whole of `beside` is the name.
  const std::string name = beside.substr(beside.find_last_of('/') + 1);
  return base + "/orbiloq/" + name;
}

std::string InstallMarkerPath(const std::string& executablePath) {
  return FolderOf(executablePath) + "/" + ORBILOQ_INSTALL_MARKER;
}

bool IsInstalledCopy(const std::string& executablePath) {
  struct stat st;
  return ::stat(InstallMarkerPath(executablePath).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string SettingsPath(const std::string& executablePath) {
  return ChooseConfigPath(executablePath, IsInstalledCopy(executablePath),
                          std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
}

// Works upwards until a folder exists, then creates downwards as the calls return. With only "/h"
// there, "/h/.config/orbiloq/x.cfg" makes "/h/.config" first, then "/h/.config/orbiloq".
bool CreateSettingsFolder(const std::string& path) {
  const std::string folder = FolderOf(path);
  struct stat st;
  if (::stat(folder.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
  if (folder != "/" && folder != "." && !CreateSettingsFolder(folder)) return false;
  // EEXIST counts as success, since another process may have made the folder after the stat above.
  return ::mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST;
}

bool LoadSettings(const std::string& path, const SerializeSettingsFunction& serializeSettings) {
  return !ReadSettings(path, serializeSettings).IsError();
}

bool LoadSettings(SettingsStream& source, const SerializeSettingsFunction& serializeSettings) {
  return !ReadSettings(source, serializeSettings).IsError();
}

Error ReadSettings(const std::string& path, const SerializeSettingsFunction& serializeSettings) {
  auto file = SettingsStream::OpenFileIn(path);
  if (!file) return Error::WithDetail(ErrorCode::kSettingsUnreadable, path);
  return ReadSettings(*file, serializeSettings);
}

Error ReadSettings(SettingsStream& source, const SerializeSettingsFunction& serializeSettings) {
  // A failure part-way leaves the controls read so far changed; the snapshot
  // puts all of them back.
  SettingsStream snapshot;
  // Must run before anything is read from `source`, while the controls still hold their old
  // values.
  serializeSettings(snapshot);
  // Makes a bad read leave the callback at once as a LoadingError, instead of going on through the
  // remaining controls.
  source.SetThrowingReading();
  try {
    SerializeFramed(source, serializeSettings);
    return {};
  } catch (const LoadingError& e) {
    snapshot.Seek(0);
    snapshot.SetReading();
    serializeSettings(snapshot);
    return Error::WithDetail(ErrorCode::kSettingsDamaged, e.what());
  }
}

bool StoreSettings(const std::string& path, const SerializeSettingsFunction& serializeSettings) {
  auto file = SettingsStream::OpenFileOut(path);
  if (!file) return false;
  // Commits only after the whole frame went out without a stream error.
  return StoreSettings(*file, serializeSettings) && file->Commit();
}

bool StoreSettings(SettingsStream& target, const SerializeSettingsFunction& serializeSettings) {
  target.SetWriting();
  SerializeFramed(target, serializeSettings);
  return !target.IsError();
}
