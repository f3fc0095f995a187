#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryFile>
#include <QTest>
#include <cerrno>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// What a checking tool prints; a tool that does not run to a clean end
// fails the test. Started with fork(), not QProcess: Qt starts its children
// with a vfork-like clone that runs on this process's memory and on the main
// thread's stack, unseen by ThreadSanitizer, which then reports races of the
// pool's helpers with stack data the main thread never shared (`make tsan`).
inline QString RunTool(const QString& program, const QStringList& args) {
  std::vector<QByteArray> words{program.toLocal8Bit()};
  for (const QString& arg : args) words.push_back(arg.toLocal8Bit());
  std::vector<char*> argv;
  for (QByteArray& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  QTemporaryFile errors;
  int out[2];
  if (!errors.open() || pipe(out) != 0) {
    QTest::qFail("no pipe or temporary file for a tool", __FILE__, __LINE__);
    return QString();
  }
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], STDOUT_FILENO);
    dup2(int(errors.handle()), STDERR_FILENO);
    close(out[0]);
    close(out[1]);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  close(out[1]);
  QByteArray output;
  char chunk[4096];
  for (ssize_t n; (n = read(out[0], chunk, sizeof chunk)) != 0;) {
    if (n > 0) output.append(chunk, n);
    else if (errno != EINTR) break;
  }
  close(out[0]);
  int status = 0;
  const bool waited = pid > 0 && waitpid(pid, &status, 0) == pid;
  if (!waited || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    errors.seek(0);
    const QString why = QStringLiteral("%1 %2 failed (status %3): %4")
                            .arg(program, args.join(' '), QString::number(status),
                                 QString::fromLocal8Bit(errors.readAll()));
    QTest::qFail(qPrintable(why), __FILE__, __LINE__);
    return QString();
  }
  return QString::fromUtf8(output);
}
