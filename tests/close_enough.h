#pragma once

#include <QTest>
#include <cmath>

// Tolerance compare that reports the caller's file and line.
#define QCOMPARE_NEAR(actual, expected, tolerance)                                          \
  do {                                                                                      \
    const double a_ = (actual), e_ = (expected);                                            \
    if (!(std::abs(a_ - e_) <= (tolerance))) {                                              \
      QTest::qFail(qPrintable(QStringLiteral("%1 = %2, expected %3 (tolerance %4)")         \
                                  .arg(#actual).arg(a_, 0, 'g', 17).arg(e_, 0, 'g', 17)     \
                                  .arg(double(tolerance))),                                 \
                   __FILE__, __LINE__);                                                     \
      return;                                                                               \
    }                                                                                       \
  } while (false)
