#include "app/run_orbiloq.h"

#include <QApplication>

#include "app/orbiloq.h"
#include "settings/recent_file.h"
#include "toolkit/message_box.h"

namespace {

// The window's inputs as the settings file keeps them.
SerializeSettingsFunction WindowSettings(Orbiloq& window) {
  return [&window](SettingsStream& s) { window.SerializeSettings(s); };
}

}  // namespace

void RestoreSession(Orbiloq& window, const std::string& configPath,
                    const std::function<void(const QString&)>& say) {
  // No path (an installed copy with no configuration folder): nothing is read.
  const RestoreReport report =
      window.Session().Restore(SessionFiles{configPath, false, QString()},
                               {WindowSettings(window), [&window] { return window.Inputs(); },
                                [&window](bool) { window.ShowRestoredDesign(false); }});
  if (report.settingsError.IsError()) say(QCoreApplication::translate("Orbiloq", "Error loading configuration file!"));
  // A design file that is refused leaves the one layer the settings file
  // restored.
  if (!report.designError.isEmpty()) say(report.designError);
  if (!report.corrections.isEmpty()) say(report.corrections);
}

void StoreSession(Orbiloq& window, const std::string& configPath) {
  window.Session().Store(configPath, WindowSettings(window));
}

void StartOrbiloq(Orbiloq& window, const std::string& configPath, const QString& openPath,
                  const std::function<void(const QString&)>& say) {
  window.CenterOnScreen();
  RestoreSession(window, configPath, say);
  // One file beside the settings for the recent designs and the folder of
  // the last save; none without a settings file.
  window.SetRecentFile(RecentPathBeside(configPath));
  window.show();
  // Opened as a step, so that Undo brings back the design restored, which
  // quitting kept without asking.
  if (!openPath.isEmpty()) window.OpenWhenStarted(openPath);
}

int RunOrbiloq(const std::string& configPath, const QString& openPath) {
  Orbiloq window;
  StartOrbiloq(window, configPath, openPath, [](const QString& text) { Exclamation(nullptr, text); });
  QApplication::exec();
  // Stored on every normal end; a failure to store is not reported.
  StoreSession(window, configPath);
  return 0;
}
