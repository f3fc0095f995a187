#include <QApplication>
#include <QFileInfo>

#include "app/command_line.h"
#include "app/run_orbiloq.h"
#include "settings/settings_file.h"

int main(int argc, char* argv[]) {
  // Any argument means the command line; the window takes none.
  if (argc > 1) return RunCommandLine(argc, argv);
  QApplication app(argc, argv);
  const QString executable = QCoreApplication::applicationFilePath();
  // Message boxes carry the executable's name up to its last ".".
  QApplication::setApplicationName(QFileInfo(executable).completeBaseName());
  return RunOrbiloq(SettingsPath(executable.toStdString()));
}
