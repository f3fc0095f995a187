#pragma once

#include <QByteArray>
#include <QTest>
#include <string>

#include "fake_window.h"
#include "settings/value.h"

Q_DECLARE_METATYPE(Value)

// Lets QCOMPARE print values that differ.
inline char* toString(const Value& v) { return qstrdup(Describe(v).c_str()); }

inline QByteArray Hex(const char* spacedHex) { return QByteArray::fromHex(spacedHex); }
inline std::string AsStd(const QByteArray& bytes) { return bytes.toStdString(); }
inline QByteArray AsQt(const std::string& bytes) { return QByteArray(bytes.data(), qsizetype(bytes.size())); }

// Compares the values of two windows and names the fields that differ.
#define COMPARE_VALUES(actual, expected)                          \
  do {                                                            \
    const std::string difference_ = Difference(expected, actual); \
    QVERIFY2(difference_.empty(), difference_.c_str());           \
  } while (false)
