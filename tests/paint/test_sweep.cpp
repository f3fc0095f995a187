#include <QTest>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "paint/raster/sweep.h"
#include "seeded_random.h"

// The sweep of one grid row against a pixel-by-pixel running sum: rows of
// sparse cells, of dense ones, and of sums far past a full cover (piles of
// windings, entries near the int32 limits) under both fill rules.
namespace {

// A pixel's coverage from the running sum, as AGG's sweep_scanline gives it.
unsigned Coverage(int64_t sum, bool evenOdd) {
  int64_t cover = std::llabs(sum >> 9);
  if (evenOdd) {
    cover %= 512;
    if (cover > 256) cover = 512 - cover;
  }
  return unsigned(std::min<int64_t>(cover, 255));
}

enum class Fill { Sparse, Dense, Piled, Huge };

std::vector<int32_t> RandomRow(SeededRandom& random, int width, Fill fill) {
  std::vector<int32_t> row(size_t(width) + 2, 0);
  const int touched = fill == Fill::Sparse ? 8 : 60;
  for (int32_t& entry : row) {
    if (!random.Chance(touched)) continue;
    switch (fill) {
      case Fill::Sparse:
      case Fill::Dense:
        entry = random.Int(-2 * 512 * 256, 2 * 512 * 256);
        break;
      case Fill::Piled:
        entry = random.Int(-(1 << 26), 1 << 26);
        break;
      case Fill::Huge:
        entry = random.Chance(50) ? random.Int(-(1 << 29), 1 << 29) * 3 : random.Int(-300000, 300000);
        break;
    }
  }
  return row;
}

}  // namespace

class TestSweep : public QObject {
  Q_OBJECT

 private slots:
  void SameCoverageAsRunningSum_data() {
    QTest::addColumn<int>("fill");
    QTest::addColumn<bool>("evenOdd");
    QTest::addColumn<int>("start");
    const char* names[] = {"sparse", "dense", "piled", "huge"};
    for (int f = 0; f < 4; ++f) {
      for (bool evenOdd : {false, true}) {
        for (int64_t start : {int64_t(0), int64_t(5) << 17}) {
          QTest::addRow("%s %s from %lld", names[f], evenOdd ? "even-odd" : "non-zero", (long long)start)
              << f << evenOdd << int(start);
        }
      }
    }
  }

  void SameCoverageAsRunningSum() {
    QFETCH(int, fill);
    QFETCH(bool, evenOdd);
    QFETCH(int, start);
    SeededRandom random(uint64_t(fill * 4 + evenOdd * 2 + (start != 0)) + 11);
    raster::SpanLine sl;
    for (int trial = 0; trial < 200; ++trial) {
      const int width = random.Int(1, 300);
      std::vector<int32_t> row = RandomRow(random, width, Fill(fill));
      const int x = random.Int(0, width - 1);
      const int end = random.Int(x, width - 1);

      std::vector<unsigned> expected(size_t(width), 0);
      int64_t sum = start;
      for (int i = x; i <= end; ++i) {
        sum += row[size_t(i)];
        expected[size_t(i)] = Coverage(sum, evenOdd);
      }

      sl.reset(0, width);
      sl.reset_spans();
      const int64_t after = raster::SweepRow(sl, row.data(), x, end, int64_t(start), evenOdd);
      QCOMPARE(after, sum);

      std::vector<unsigned> got(size_t(width), 0);
      int lastEnd = -1;
      unsigned n = sl.num_spans();
      for (auto span = sl.begin(); n; ++span, --n) {
        const int len = span->len < 0 ? -span->len : span->len;
        QVERIFY(span->x > lastEnd);
        lastEnd = span->x + len - 1;
        for (int i = 0; i < len; ++i) {
          const unsigned cover = span->covers[span->len < 0 ? 0 : i];
          QVERIFY2(cover != 0, "a pixel of no coverage is in the scanline");
          got[size_t(span->x + i)] = cover;
        }
      }
      QCOMPARE(got, expected);
      for (int i = x; i <= end; ++i) QCOMPARE(row[size_t(i)], 0);
    }
  }
};

QTEST_APPLESS_MAIN(TestSweep)
#include "test_sweep.moc"
