#include "app/run_orbiloq.h"

#include <QApplication>
#include <filesystem>

#include "app/design_messages.h"
#include "app/orbiloq.h"
#include "export/design_document.h"
#include "settings/recent_file.h"
#include "toolkit/command_ui.h"
#include "settings/settings_file.h"
#include "toolkit/message_box.h"

void RestoreSession(Orbiloq& window, const std::string& configPath,
                    const std::function<void(const QString&)>& say) {
  // No path (an installed copy with no configuration folder): nothing is read.
  if (configPath.empty()) return;
  const auto serialize = [&window](SettingsStream& s) { window.SerializeSettings(s); };
  // A folder of that name is no settings file: it is passed over silently.
  std::error_code ec;
  const std::filesystem::path path(configPath);
  bool settingsLoaded = false;
  if (std::filesystem::exists(path, ec) && !std::filesystem::is_directory(path, ec)) {
    settingsLoaded = LoadSettings(configPath, serialize);
    if (!settingsLoaded) say(QCoreApplication::translate("Orbiloq", "Error loading configuration file!"));
  }

  // The layers beside it. The settings file, when read, has the last word
  // on the selected layer; a design file that is refused leaves the one
  // layer the settings file restored.
  const std::string designPath = DesignPathBeside(configPath);
  if (!std::filesystem::exists(designPath, ec)) return;
  const DesignReadResult read = ReadDesignFile(designPath);
  const QString shownPath = QString::fromStdString(designPath);
  if (!read.Ok()) {
    say(DesignErrorText(shownPath, read.error));
    return;
  }
  window.SetDesign(read.design, settingsLoaded);
  if (!read.corrections.empty()) say(DesignCorrectionsText(shownPath, read.corrections));
}

void StoreSession(Orbiloq& window, const std::string& configPath) {
  // No path: nothing is stored, and never in the program's own folder.
  if (configPath.empty()) return;
  // The user's configuration folder may not exist yet.
  CreateSettingsFolder(configPath);
  StoreSettings(configPath, [&window](SettingsStream& s) { window.SerializeSettings(s); });
  WriteDesignFile(DesignPathBeside(configPath), window.GetDesign());
}

int RunOrbiloq(const std::string& configPath, const QString& openPath) {
  Orbiloq window;
  window.CenterOnScreen();
  RestoreSession(window, configPath, [](const QString& text) { Exclamation(nullptr, text); });
  // One file beside the settings for both; none without a settings file.
  window.SetRecentFile(RecentPathBeside(configPath));
  // The save selector opens where the last save went, in any run.
  SetSaveFolderFile(RecentPathBeside(configPath));
  window.show();
  if (!openPath.isEmpty()) window.OpenDesign(openPath);
  QApplication::exec();
  // Stored on every normal end; a failure to store is not reported.
  StoreSession(window, configPath);
  return 0;
}
