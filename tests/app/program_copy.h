#pragma once

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include "test_files.h"

// A copy of the program in a folder of its own, so that no stored settings
// of the build folder reach the test.
struct Program {
  QTemporaryDir dir;
  QString exe = dir.filePath("bin/orbiloq");

  // A copy that cannot be made fails the test that asked for it.
  Program() {
    if (!dir.isValid() || !QDir(dir.path()).mkdir("bin") || !QFile::copy(ORBILOQ_EXECUTABLE, exe) ||
        !QFile(exe).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                   QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther)) {
      QTest::qFail("the program could not be copied to a folder of its own", __FILE__, __LINE__);
    }
  }
  QString Path(const QString& name) const { return dir.filePath(name); }
  QStringList Written() const { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden); }

  struct Result {
    int code = -1;
    QString out, err;
  };
  // Runs without a display and without a chosen Qt platform; one that does
  // not end in two minutes is ended and gives no result.
  Result Run(const QStringList& args, const QString& program = QString(), QStringList prefix = {}) const {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    env.remove("QT_QPA_PLATFORM");
    env.insert("XDG_CONFIG_HOME", dir.filePath("xdg"));
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(dir.path());
    p.start(program.isEmpty() ? exe : program, prefix + args);
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit) {
      p.kill();
      p.waitForFinished();
      return {};
    }
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
  }
};
