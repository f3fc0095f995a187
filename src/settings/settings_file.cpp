#include "settings/settings_file.h"

#include "settings/serialize_framed.h"

std::string ConfigFilePath(const std::string& executablePath) {
  const auto slash = executablePath.find_last_of('/');
  const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  const std::string name = executablePath.substr(nameStart);
  const auto dot = name.find_last_of('.');
  const std::string title = dot == std::string::npos ? name : name.substr(0, dot);
  return executablePath.substr(0, nameStart) + title + ".cfg";
}

bool LoadSettings(const std::string& path, const SerializeSettingsFunction& serializeSettings) {
  auto file = SettingsStream::OpenFileIn(path);
  if (!file) return false;
  return LoadSettings(*file, serializeSettings);
}

bool LoadSettings(SettingsStream& source, const SerializeSettingsFunction& serializeSettings) {
  // A failure part-way leaves the controls read so far changed; the snapshot
  // puts all of them back.
  SettingsStream snapshot;
  serializeSettings(snapshot);
  source.SetThrowingReading();
  try {
    SerializeFramed(source, serializeSettings);
    return true;
  } catch (const LoadingError&) {
    snapshot.Seek(0);
    snapshot.SetReading();
    serializeSettings(snapshot);
    return false;
  }
}

bool StoreSettings(const std::string& path, const SerializeSettingsFunction& serializeSettings) {
  auto file = SettingsStream::OpenFileOut(path);
  if (!file) return false;
  return StoreSettings(*file, serializeSettings) && file->Commit();
}

bool StoreSettings(SettingsStream& target, const SerializeSettingsFunction& serializeSettings) {
  target.SetWriting();
  SerializeFramed(target, serializeSettings);
  return !target.IsError();
}
