#include <QApplication>
#include <QFileInfo>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/run_orbiloq.h"
#include "settings/settings_file.h"

namespace {

std::string programName;  // the executable's name up to its last "."
std::vector<std::string> startupNotes;

// While the application is made, Qt ends the process when no platform
// plugin can start (no display, most often) after a few notes of its own.
// That end becomes one line and exit code 1; the notes of a start that
// succeeds are given afterwards as Qt would have given them.
void StartupMessages(QtMsgType type, const QMessageLogContext&, const QString& text) {
  if (type != QtFatalMsg) {
    startupNotes.push_back(text.toStdString());
    return;
  }
  std::fprintf(stderr,
               "%s: no display was found to open the window on; --export FILE writes the plot "
               "without one (see --help)\n",
               programName.c_str());
  std::fflush(stderr);
  std::_Exit(1);
}

std::string ProgramName(const char* argv0) {
  std::string name = argv0 ? argv0 : "orbiloq";
  name = name.substr(name.find_last_of('/') + 1);
  const auto dot = name.find_last_of('.');
  return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

}  // namespace

int main(int argc, char* argv[]) {
  // Options mean the command line; the window takes one design file to open.
  const bool openFile = argc == 2 && argv[1][0] != '-' && argv[1][0] != '\0';
  if (argc > 1 && !openFile) return RunCommandLine(argc, argv);
  programName = ProgramName(argc > 0 ? argv[0] : nullptr);
  const QtMessageHandler previous = qInstallMessageHandler(StartupMessages);
  QApplication app(argc, argv);
  qInstallMessageHandler(previous);
  for (const std::string& note : startupNotes) std::fprintf(stderr, "%s\n", note.c_str());
  const QString executable = QCoreApplication::applicationFilePath();
  // Message boxes carry the executable's name up to its last ".".
  QApplication::setApplicationName(QFileInfo(executable).completeBaseName());
  return RunOrbiloq(SettingsPath(executable.toStdString()),
                    openFile ? QString::fromLocal8Bit(argv[1]) : QString());
}
