#include "app/run_orbiloq.h"

#include <QApplication>
#include <filesystem>

#include "app/orbiloq.h"
#include "settings/settings_file.h"
#include "toolkit/message_box.h"

int RunOrbiloq(const std::string& configPath) {
  Orbiloq window;
  window.CenterOnScreen();
  const auto serialize = [&window](SettingsStream& s) { window.SerializeSettings(s); };

  // A folder of that name is no settings file: it is passed over silently.
  std::error_code ec;
  const std::filesystem::path path(configPath);
  if (std::filesystem::exists(path, ec) && !std::filesystem::is_directory(path, ec) &&
      !LoadSettings(configPath, serialize))
    Exclamation(nullptr, QCoreApplication::translate("Orbiloq", "Error loading configuration file!"));

  window.show();
  QApplication::exec();
  // Stored on every normal end; a failure to store is not reported. The
  // user's configuration folder may not exist yet.
  CreateSettingsFolder(configPath);
  StoreSettings(configPath, serialize);
  return 0;
}
