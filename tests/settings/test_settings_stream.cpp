/*
 * Pins down the byte format of settings values and how a stream behaves on damaged input.
 * SerializeValue and SerializePackedCount serve both directions: a new stream writes, one from
 * FromBytes or OpenFileIn reads, and the argument is the source or the target accordingly.
 * Expected bytes are spelled out as hex, so a change of format shows even when writer and reader
 * still agree with each other. Further tests cover the error state, which outlives a seek, and
 * files read against the same bytes in memory.
 */
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

#include "allocation_tracker.h"
#include "settings/settings_stream.h"
#include "settings/value_codec.h"
#include "value_qtest.h"

namespace {

// Takes its own copy because SerializeValue needs a value it could also read into.
QByteArray Written(Value value) {
  SettingsStream stream;
  SerializeValue(stream, value);
  return AsQt(stream.Bytes());
}

std::string Repeat(char c, int n) { return std::string(std::size_t(n), c); }

// A String value of `length` bytes 's', its length in the 4-byte form.
QByteArray LongString(uint32_t length) {
  // Tag 04, then ff to announce a length of four bytes, lowest byte first. With the text this
  // makes length + 6 bytes.
  QByteArray bytes = Hex("04 ff");
  for (int i = 0; i < 4; ++i) bytes += char(length >> (8 * i));
  return bytes + QByteArray(int(length), 's');
}

}  // namespace

class TestSettingsStream : public QObject {
  Q_OBJECT

 private slots:
  // Counts up to 254 take one byte. 255 cannot, since ff marks the long form, so it becomes ff
  // followed by four bytes, lowest first: 0x1234 gives ff 34 12 00 00.
  void PackedCount_data() {
    QTest::addColumn<uint>("count");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("zero") << 0u << Hex("00");
    QTest::newRow("largest one-byte") << 254u << Hex("fe");
    QTest::newRow("smallest long") << 255u << Hex("ff ff 00 00 00");
    QTest::newRow("two bytes wide") << 0x1234u << Hex("ff 34 12 00 00");
    QTest::newRow("largest") << 0xFFFFFFFFu << Hex("ff ff ff ff ff");
  }
  void PackedCount() {
    QFETCH(uint, count);
    QFETCH(QByteArray, bytes);
    SettingsStream out;
    uint32_t written = count;
    SerializePackedCount(out, written);
    QCOMPARE(AsQt(out.Bytes()), bytes);

    SettingsStream in = SettingsStream::FromBytes(AsStd(bytes));
    uint32_t read = 0;
    SerializePackedCount(in, read);
    QVERIFY(!in.IsError());
    QCOMPARE(read, count);
    QCOMPARE(in.Remaining(), uint64_t(0));
  }

  // What each kind writes, and what reading those bytes gives back.
  void ValueBytes_data() {
    QTest::addColumn<Value>("value");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Value>("readBack");
    // For kinds that survive a round trip, the value written is also the one expected back. The
    // error row is spelled out separately because it reads back as void.
    auto row = [](const char* name, Value v, const QByteArray& bytes) { QTest::newRow(name) << v << bytes << v; };
    row("void", Value(), Hex("01"));
    row("int", Value::FromInt(-2), Hex("02 fe ff ff ff"));
    row("int Null", Value::FromInt(kIntNull), Hex("02 00 00 00 80"));
    row("double", Value::FromDouble(112), Hex("03 00 00 00 00 00 00 5c 40"));
    row("double Null", Value::FromDouble(kDoubleNull), Hex("03 a0 c8 eb 85 f3 cc e1 ff"));
    row("empty String", Value::FromString(""), Hex("04 00"));
    row("String", Value::FromString("abc"), Hex("04 03 61 62 63"));
    row("String of 126", Value::FromString(Repeat('x', 126)), Hex("04 7e") + QByteArray(126, 'x'));
    // From 127 on the writer uses the long form. The top bit of a one-byte length announces a
    // reserved byte, so 127 with that bit set would be ff, the long-form mark.
    row("String of 127", Value::FromString(Repeat('x', 127)), Hex("04 ff 7f 00 00 00") + QByteArray(127, 'x'));
    row("int64", Value::FromInt64(-0x123456789A), Hex("0b 66 87 a9 cb ed ff ff ff"));
    row("bool", Value::FromBool(true), Hex("0c 01"));
    row("Color", Value::FromColor(Color(0, 255, 255)), Hex("28 00 ff ff 00"));
    row("Null Color", Value::FromColor(Color::Null()), Hex("28 ff ff ff ff"));
    QTest::newRow("error") << Value::MakeError() << Hex("07") << Value();
  }
  void ValueBytes() {
    QFETCH(Value, value);
    QFETCH(QByteArray, bytes);
    QFETCH(Value, readBack);
    QCOMPARE(Written(value), bytes);

    SettingsStream in = SettingsStream::FromBytes(AsStd(bytes));
    in.SetThrowingReading();
    // Starts from a value no row expects, so a read that leaves its target untouched fails, also
    // in the rows that give void.
    Value read = Value::FromInt(99);
    SerializeValue(in, read);
    QCOMPARE(read, readBack);
    QCOMPARE(in.Position(), uint64_t(bytes.size()));
  }

  // Readings the writer never produces: the ones that must load and the ones
  // that must fail, in both reading modes.
  void ReadValue_data() {
    // For rows that load, "consumed" is the exact end position. For rows that fail, it is the
    // furthest the throwing stream may have advanced.
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("loads");
    QTest::addColumn<Value>("expected");
    QTest::addColumn<int>("consumed");
    // The tag is a packed count, so ff 02 00 00 00 is tag 2, an int, as well: 5 bytes of tag and 4
    // of number make 9.
    QTest::newRow("tag in long form") << Hex("ff 02 00 00 00 07 00 00 00") << true << Value::FromInt(7) << 9;
    // 83 is length 3 with the top bit set, so the byte ee is skipped before "abc": 1 + 1 + 1 + 3 =
    // 6.
    QTest::newRow("1-byte length with reserved byte") << Hex("04 83 ee 61 62 63") << true << Value::FromString("abc") << 6;
    // The long form keeps its flag in the top bit of the four bytes: 0x80000002 is length 2 plus a
    // reserved byte.
    QTest::newRow("4-byte length with reserved byte")
        << Hex("04 ff 02 00 00 80 ee 61 62") << true << Value::FromString("ab") << 9;
    // The writer would use the long form here, but the reader must accept the short one too.
    QTest::newRow("1-byte length 127") << Hex("04 7f") + QByteArray(127, 'y') << true
                                       << Value::FromString(Repeat('y', 127)) << 129;
    QTest::newRow("longest string a field holds")
        << LongString(kLongestString) << true << Value::FromString(Repeat('s', int(kLongestString)))
        << int(kLongestString) + 6;
    QTest::newRow("bool from 2") << Hex("0c 02") << true << Value::FromBool(true) << 2;
    QTest::newRow("data after the value") << Hex("02 01 00 00 00 ff") << true << Value::FromInt(1) << 5;

    QTest::newRow("no data") << QByteArray() << false << Value() << 0;
    QTest::newRow("tag 00") << Hex("00") << false << Value() << 1;
    // A tag is the kind plus one, so 0xFFFFFFFF stands for kind -2, and 0x80000000 below for
    // 0x7FFFFFFF. Neither may pass a range check through wraparound.
    QTest::newRow("negative kind") << Hex("ff ff ff ff ff") << false << Value() << 5;
    // Eight bytes follow, so the failure comes from the kind and not from a lack of data.
    QTest::newRow("kind 4") << Hex("05 00 00 00 00 00 00 00 00") << false << Value() << 1;
    QTest::newRow("kind 40") << Hex("29 00 00 00 00") << false << Value() << 1;
    QTest::newRow("largest kind") << Hex("ff 00 00 00 80") << false << Value() << 5;
    QTest::newRow("long tag cut") << Hex("ff 02 00") << false << Value() << 1;
    QTest::newRow("int cut") << Hex("02 01 00 00") << false << Value() << 1;
    QTest::newRow("double cut") << Hex("03 00 00 00 00 00 00 5c") << false << Value() << 1;
    QTest::newRow("Color cut") << Hex("28 00 ff") << false << Value() << 1;
    QTest::newRow("string past the end") << Hex("04 05 61 62 63 64") << false << Value() << 2;
    QTest::newRow("FF length 0x7FFFFFFF") << Hex("04 ff ff ff ff 7f 61") << false << Value() << 6;
    // All its bytes are there, but no field holds so much: damaged.
    QTest::newRow("string longer than a field holds")
        << LongString(kLongestString + 1) << false << Value() << 6;
    QTest::newRow("reserved byte missing") << Hex("04 80") << false << Value() << 2;
    QTest::newRow("length cut") << Hex("04 ff 01 00") << false << Value() << 2;
  }
  void ReadValue() {
    QFETCH(QByteArray, bytes);
    QFETCH(bool, loads);
    QFETCH(Value, expected);
    QFETCH(int, consumed);

    // By default a failure raises nothing: it sets the error state and leaves a void value in
    // place of the 99.
    SettingsStream quiet = SettingsStream::FromBytes(AsStd(bytes));
    Value value = Value::FromInt(99);
    SerializeValue(quiet, value);
    QCOMPARE(quiet.IsError(), !loads);
    QCOMPARE(value, expected);
    if (loads) QCOMPARE(quiet.Position(), uint64_t(consumed));

    // The same bytes must fail in throwing mode as well, with the exception added to the error
    // state and not replacing it.
    SettingsStream throwing = SettingsStream::FromBytes(AsStd(bytes));
    throwing.SetThrowingReading();
    bool raised = false;
    try {
      SerializeValue(throwing, value);
    } catch (const LoadingError&) {
      raised = true;
    }
    QCOMPARE(raised, !loads);
    QCOMPARE(throwing.IsError(), !loads);
    // Nothing past the malformed part is read.
    if (!loads) QVERIFY(throwing.Position() <= uint64_t(consumed));
  }

  void ErrorIsSticky() {
    // Two valid ints, 10 bytes in all. Reading a byte at offset 10 fails, and going back to the
    // good data at 0 must not clear the error.
    SettingsStream in = SettingsStream::FromBytes(AsStd(Hex("02 01 00 00 00 02 05 00 00 00")));
    uint8_t byte = 0;
    in.Seek(10);
    in.TransferByte(byte);
    QVERIFY(in.IsError());
    in.Seek(0);
    Value value = Value::FromInt(99);
    SerializeValue(in, value);
    QVERIFY(in.IsError());
    QCOMPARE(value, Value());

    // The failure happened before throwing was turned on, yet the next read must still raise it.
    in.SetThrowingReading();
    QVERIFY_THROWS_EXCEPTION(LoadingError, SerializeValue(in, value));

    // When writing, an error turns later transfers into no-ops and makes Commit refuse, so a
    // partial result is not committed.
    SettingsStream out;
    out.Fail("test");
    int32_t number = 5;
    out.TransferInt32(number);
    QCOMPARE(out.Size(), uint64_t(0));
    QVERIFY(!out.Commit());
  }

  // The rollback snapshot: written, rewound and read back in place.
  void MemoryStreamRewindsAndRereads() {
    SettingsStream stream;
    Value a = Value::FromDouble(145), b = Value::FromString("xyz"), c = Value::FromColor(Color(1, 2, 3));
    SerializeValue(stream, a);
    SerializeValue(stream, b);
    SerializeValue(stream, c);
    // Tag and 8 bytes for the double, tag, length and 3 characters for the string, tag and 4 bytes
    // for the Color: 19.
    QCOMPARE(stream.Size(), uint64_t(9 + 5 + 5));
    QCOMPARE(stream.Position(), stream.Size());
    // Writing left the position at the end, so without this rewind the first read would find no
    // data.
    stream.Seek(0);
    stream.SetReading();
    Value ra, rb, rc;
    SerializeValue(stream, ra);
    SerializeValue(stream, rb);
    SerializeValue(stream, rc);
    QVERIFY(!stream.IsError());
    QCOMPARE(ra, a);
    QCOMPARE(rb, b);
    QCOMPARE(rc, c);
  }

  // A damaged length must fail before memory is reserved for it.
  void LengthCheckedBeforeAllocation_data() {
    QTest::addColumn<QByteArray>("bytes");
    // Each row claims more text than the 100 bytes present: 126 here, then 0x7FFFFFFF, then
    // 0x70000000 once the reserved-byte flag is taken off 0xF0000000.
    QTest::newRow("one-byte length") << Hex("04 7e") + QByteArray(100, 'z');
    QTest::newRow("FF length") << Hex("04 ff ff ff ff 7f") + QByteArray(100, 'z');
    QTest::newRow("FF length with reserved byte") << Hex("04 ff 00 00 00 f0 00") + QByteArray(100, 'z');
  }
  void LengthCheckedBeforeAllocation() {
    QFETCH(QByteArray, bytes);
    SettingsStream in = SettingsStream::FromBytes(AsStd(bytes));
    Value value;
    std::size_t largest = 0;
    {
      // The scope holds just the read, so memory used by the test's own setup does not count.
      AllocationWatch watch;
      SerializeValue(in, value);
      largest = watch.Largest();
    }
    QVERIFY(in.IsError());
    QVERIFY2(largest < 100, qPrintable(QString("allocated %1 bytes").arg(largest)));
  }

  // Reads through the file window must see what reads from memory see,
  // also across the window's edges.
  void FileReadsAsMemory() {
    QTemporaryDir dir;
    SettingsStream source;
    // Lengths run from 0 to 399, which mixes both length forms and makes over 400,000 bytes, with
    // values starting at uneven offsets.
    for (int i = 0; i < 2000; ++i) {
      Value text = Value::FromString(Repeat(char('a' + i % 26), (i * 37) % 400));
      Value number = Value::FromDouble(i * 0.5);
      SerializeValue(source, text);
      SerializeValue(source, number);
    }
    // Leaving this block closes the file, which flushes it before the stream opens it.
    const std::string path = QDir(dir.path()).filePath("values").toStdString();
    {
      QFile f(QString::fromStdString(path));
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write(AsQt(source.Bytes()));
    }
    auto file = SettingsStream::OpenFileIn(path);
    QVERIFY(file.has_value());
    QCOMPARE(file->Size(), source.Size());
    SettingsStream memory = SettingsStream::FromBytes(source.Bytes());
    while (memory.Remaining() > 0) {
      Value fromFile, fromMemory;
      SerializeValue(*file, fromFile);
      SerializeValue(memory, fromMemory);
      QCOMPARE(fromFile, fromMemory);
      QCOMPARE(file->Position(), memory.Position());
    }
    QVERIFY(!file->IsError());
    // Back to an earlier point, as the reader's window no longer holds it.
    file->Seek(2);
    memory.Seek(2);
    // Different starting values, so the comparison cannot pass if neither byte is transferred.
    // Offset 2 follows the empty first string (04 00) and holds the tag of the first double, 03.
    uint8_t a = 0, b = 1;
    file->TransferByte(a);
    memory.TransferByte(b);
    QCOMPARE(a, b);
  }

  // Nothing but an ordinary file will do for settings. The pipe and the device can be opened, so
  // failing to open is not enough to reject them.
  void OpenFileInRefuses_data() {
    QTest::addColumn<QString>("what");
    QTest::newRow("missing file") << "missing";
    QTest::newRow("folder") << "folder";
    QTest::newRow("pipe") << "pipe";
    QTest::newRow("device") << "device";
  }
  void OpenFileInRefuses() {
    QFETCH(QString, what);
    QTemporaryDir dir;
    std::string path = QDir(dir.path()).filePath(what).toStdString();
    if (what == "folder") QVERIFY(QDir(dir.path()).mkdir(what));
    // Opened for reading without a writer, a pipe would block forever.
    if (what == "pipe") QCOMPARE(mkfifo(path.c_str(), 0600), 0);
    // Reading this device never reaches an end.
    if (what == "device") path = "/dev/zero";
    QVERIFY(!SettingsStream::OpenFileIn(path).has_value());
  }
};

QTEST_APPLESS_MAIN(TestSettingsStream)
#include "test_settings_stream.moc"
