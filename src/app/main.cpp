#include <QApplication>
#include <QFileInfo>

#include "app/run_orbiloq.h"
#include "settings/settings_file.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  const QString executable = QCoreApplication::applicationFilePath();
  // Message boxes carry the executable's name up to its last ".".
  QApplication::setApplicationName(QFileInfo(executable).completeBaseName());
  return RunOrbiloq(ConfigFilePath(executable.toStdString()));
}
