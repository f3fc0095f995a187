#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryFile>
#include <QTest>
#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// What a checking tool prints on its standard output, given an empty input;
// nothing when it is missing or does not run to a clean end, with why in
// *err. Started with fork(), not QProcess: Qt starts its children with a
// vfork-like clone that runs on this process's memory and on the main
// thread's stack, unseen by ThreadSanitizer, which then reports races of the
// pool's helpers with stack data the main thread never shared (`make tsan`).
inline std::optional<QByteArray> ToolOutput(const QString& program, const QStringList& args, QString* err) {
  std::vector<QByteArray> words{program.toLocal8Bit()};
  for (const QString& arg : args) words.push_back(arg.toLocal8Bit());
  std::vector<char*> argv;
  for (QByteArray& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  QTemporaryFile errors;
  int out[2];
  if (!errors.open() || pipe(out) != 0) {
    *err = "no pipe or temporary file to run " + program;
    return std::nullopt;
  }
  const int empty = open("/dev/null", O_RDONLY | O_CLOEXEC);
  const pid_t pid = fork();
  if (pid == 0) {
    if (empty >= 0) dup2(empty, STDIN_FILENO);
    dup2(out[1], STDOUT_FILENO);
    dup2(int(errors.handle()), STDERR_FILENO);
    close(out[0]);
    close(out[1]);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  if (empty >= 0) close(empty);
  close(out[1]);
  QByteArray output;
  char chunk[4096];
  for (ssize_t n; pid > 0 && (n = read(out[0], chunk, sizeof chunk)) != 0;) {
    if (n > 0) output.append(chunk, n);
    else if (errno != EINTR) break;
  }
  close(out[0]);
  int status = 0;
  const bool waited = pid > 0 && waitpid(pid, &status, 0) == pid;
  if (waited && WIFEXITED(status) && WEXITSTATUS(status) == 0) return output;
  errors.seek(0);
  const QString said = QString::fromLocal8Bit(errors.readAll());
  if (waited && WIFEXITED(status) && WEXITSTATUS(status) == 127 && said.isEmpty())
    *err = program + " is missing (tools/install-deps.sh installs it)";
  else
    *err = QStringLiteral("%1 %2 failed (%3): %4")
               .arg(program, args.join(' '),
                    !waited                ? QStringLiteral("not started")
                    : WIFEXITED(status)   ? QStringLiteral("exit %1").arg(WEXITSTATUS(status))
                    : WIFSIGNALED(status) ? QStringLiteral("signal %1").arg(WTERMSIG(status))
                                          : QStringLiteral("status %1").arg(status),
                    said);
  return std::nullopt;
}

// What a checking tool prints, as text; a tool that does not run to a clean
// end fails the test.
inline QString RunTool(const QString& program, const QStringList& args) {
  QString err;
  const std::optional<QByteArray> output = ToolOutput(program, args, &err);
  if (!output) {
    QTest::qFail(qPrintable(err), __FILE__, __LINE__);
    return QString();
  }
  return QString::fromUtf8(*output);
}
