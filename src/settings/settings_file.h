#pragma once

#include <functional>
#include <string>

#include "base/error.h"
#include "settings/settings_stream.h"

// Transfers the settings of the main window in either direction, the
// stream's mode deciding: the controls in their fixed order, then the
// window placement.
using SerializeSettingsFunction = std::function<void(SettingsStream&)>;

// The settings file beside the executable: its folder, its name up to the
// last ".", then ".cfg".
std::string ConfigFilePath(const std::string& executablePath);

// A file kept beside the settings file: its path with the extension (from
// the last "." of the file name, a leading one not counted) replaced by
// `extension` ("orbiloq.cfg", ".recent" -> "orbiloq.recent").
std::string PathBesideSettings(const std::string& settingsPath, const std::string& extension);

// Where the settings are kept: beside the executable for a copy run from
// its build folder or unpacked as a portable folder; for an installed copy
// as "orbiloq/<title>.cfg" in the user's configuration folder:
// $XDG_CONFIG_HOME when it is an absolute path, else $HOME/.config; empty
// (nothing loaded or stored) when neither is set.
std::string ChooseConfigPath(const std::string& executablePath, bool installed,
                             const char* xdgConfigHome, const char* home);
// The file an install puts in its data folder, as seen from the executable;
// a build folder or a portable folder has none.
std::string InstallMarkerPath(const std::string& executablePath);
bool IsInstalledCopy(const std::string& executablePath);
// ChooseConfigPath for this process: how it was installed and the environment.
std::string SettingsPath(const std::string& executablePath);
// Creates the missing folders above path (mode 0700, as configuration
// folders are); true when the folder exists afterwards.
bool CreateSettingsFolder(const std::string& path);

// Reads the framed settings. False when the file cannot be opened or does
// not load; then every setting holds again what it held before the call.
bool LoadSettings(const std::string& path, const SerializeSettingsFunction& serializeSettings);
// The same over a stream already open for reading.
bool LoadSettings(SettingsStream& source, const SerializeSettingsFunction& serializeSettings);
// LoadSettings that says why it failed: ErrorCode::kSettingsUnreadable with
// the path, or kSettingsDamaged with what is wrong in the file.
Error ReadSettings(const std::string& path, const SerializeSettingsFunction& serializeSettings);
Error ReadSettings(SettingsStream& source, const SerializeSettingsFunction& serializeSettings);

// Writes the framed settings in place of the file at path. False when the
// file could not be written; then the old file, if any, is untouched and no
// partial file remains.
bool StoreSettings(const std::string& path, const SerializeSettingsFunction& serializeSettings);
// The same into a stream open for writing, without committing it.
bool StoreSettings(SettingsStream& target, const SerializeSettingsFunction& serializeSettings);
