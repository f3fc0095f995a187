#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <sys/stat.h>

#include "base/regular_file.h"
#include "test_files.h"

class TestRegularFile : public QObject {
  Q_OBJECT

 private slots:
  // What a path holds decides what the reader gives back; nothing that is
  // no regular file is read, and nothing larger than the limit.
  void Reads_data() {
    QTest::addColumn<QString>("what");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<qint64>("maxBytes");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("systemError");
    const auto none = int(ErrorCode::kNone), system = int(ErrorCode::kSystem);
    QTest::newRow("file") << "file" << QByteArray("a\0b\nc", 5) << qint64(5) << none << 0;
    QTest::newRow("empty file") << "file" << QByteArray() << qint64(0) << none << 0;
    QTest::newRow("file of 200 KiB") << "file" << QByteArray(200 << 10, 'x') << qint64(1 << 20) << none << 0;
    QTest::newRow("one byte too large") << "file" << QByteArray(6, 'x') << qint64(5) << int(ErrorCode::kFileTooLarge)
                                        << 0;
    QTest::newRow("missing") << "missing" << QByteArray() << qint64(5) << system << ENOENT;
    QTest::newRow("folder") << "folder" << QByteArray() << qint64(5) << system << EISDIR;
    // Opened for reading without a writer, a pipe would block forever.
    QTest::newRow("pipe") << "pipe" << QByteArray() << qint64(5) << int(ErrorCode::kNotRegularFile) << 0;
    // A device would never end.
    QTest::newRow("device") << "/dev/zero" << QByteArray() << qint64(5) << int(ErrorCode::kNotRegularFile) << 0;
    // A regular file that says it is empty and is not: counted while read.
    QTest::newRow("larger than its size says") << "/proc/self/maps" << QByteArray() << qint64(16)
                                               << int(ErrorCode::kFileTooLarge) << 0;
  }
  void Reads() {
    QFETCH(QString, what);
    QFETCH(QByteArray, content);
    QFETCH(qint64, maxBytes);
    QFETCH(int, code);
    QFETCH(int, systemError);
    QTemporaryDir dir;
    QString path = what.startsWith('/') ? what : dir.filePath(what);
    if (what == "file") QVERIFY(WriteAll(path, content));
    if (what == "folder") QVERIFY(QDir(dir.path()).mkdir(what));
    if (what == "pipe") QCOMPARE(mkfifo(path.toLocal8Bit().constData(), 0600), 0);
    const Result<std::string> read = ReadRegularFile(path.toStdString(), uint64_t(maxBytes));
    const Error error = read.GetError();
    QCOMPARE(int(error.Code()), code);
    QCOMPARE(error.SystemError(), systemError);
    if (error.Code() == ErrorCode::kNotRegularFile) QCOMPARE(error.Detail(), path.toStdString());
    if (error.Code() == ErrorCode::kFileTooLarge) QCOMPARE(error.Number(), maxBytes);
    if (read) QCOMPARE(QByteArray::fromStdString(*read), content);
  }

  // Opened, a file reports its size and can be read through its descriptor.
  void OpensWithSize() {
    QTemporaryDir dir;
    const QString path = dir.filePath("file");
    QVERIFY(WriteAll(path, "twelve bytes"));
    Result<RegularFile> file = RegularFile::Open(path.toStdString());
    QVERIFY(file);
    QCOMPARE(file->Size(), uint64_t(12));
    QVERIFY(file->Fd() >= 0);
    RegularFile moved = std::move(*file);
    QCOMPARE(file->Fd(), -1);
    QCOMPARE(*moved.ReadAll(12), std::string("twelve bytes"));
  }
};

QTEST_APPLESS_MAIN(TestRegularFile)
#include "test_regular_file.moc"
