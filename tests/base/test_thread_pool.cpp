#include <QTest>

#include <sched.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <vector>

#include "base/thread_pool.h"
#include "thread_starts.h"

class TestThreadPool : public QObject {
  Q_OBJECT

 private slots:
  // Every job runs exactly once, on no more threads than the pool has; a
  // thread that cannot be started leaves fewer, and the caller alone still
  // gets every batch done.
  void EveryJobRunsOnce_data() {
    QTest::addColumn<int>("threads");
    QTest::addColumn<int>("startsAllowed");  // -1: all
    QTest::addColumn<int>("expectedThreads");
    QTest::newRow("four threads") << 4 << -1 << 4;
    QTest::newRow("one thread") << 1 << -1 << 1;
    QTest::newRow("four asked, one helper started") << 4 << 1 << 2;
    QTest::newRow("three asked, no helper started") << 3 << 0 << 1;
  }
  void EveryJobRunsOnce() {
    QFETCH(int, threads);
    QFETCH(int, startsAllowed);
    QFETCH(int, expectedThreads);
    ThreadStarts starts(startsAllowed);
    ThreadPool pool(threads, starts.Starter());
    QCOMPARE(pool.Threads(), expectedThreads);
    QCOMPARE(starts.tried.load(), startsAllowed < 0 ? threads - 1 : std::min(threads - 1, startsAllowed + 1));
    for (int round = 0; round < 3; ++round) {
      std::vector<std::atomic<int>> runs(500);
      std::mutex mutex;
      std::set<std::thread::id> ids;
      QVERIFY(pool.Run(int(runs.size()), [&](int i) {
        runs[size_t(i)].fetch_add(1);
        std::lock_guard lock(mutex);
        ids.insert(std::this_thread::get_id());
      }));
      for (size_t i = 0; i < runs.size(); ++i) QCOMPARE(runs[i].load(), 1);
      QVERIFY(int(ids.size()) <= expectedThreads);
      if (expectedThreads == 1) QVERIFY(ids.count(std::this_thread::get_id()));
    }
  }

  // The helpers do take jobs: the caller waits inside one job until another
  // thread has run the other.
  void HelpersTakeJobs() {
    ThreadPool pool(2);
    QCOMPARE(pool.Threads(), 2);
    std::atomic<bool> otherRan{false};
    const std::thread::id caller = std::this_thread::get_id();
    QVERIFY(pool.Run(2, [&](int) {
      if (std::this_thread::get_id() != caller) {
        otherRan = true;
        return;
      }
      // The deadline only guards against hanging if nobody helps.
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
      while (!otherRan && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
    }));
    QVERIFY(otherRan);
  }

  // The caller runs job 0 itself, however many helpers wait for work: what
  // must happen on the caller's thread goes there.
  void CallerTakesJobZero_data() {
    QTest::addColumn<int>("threads");
    QTest::newRow("one thread") << 1;
    QTest::newRow("two threads") << 2;
    QTest::newRow("fifteen threads") << 15;
  }
  void CallerTakesJobZero() {
    QFETCH(int, threads);
    ThreadPool pool(threads);
    QCOMPARE(pool.Threads(), threads);
    const std::thread::id caller = std::this_thread::get_id();
    for (int round = 0; round < 200; ++round) {
      std::atomic<bool> onCaller{false};
      QVERIFY(pool.Run(threads + 1, [&](int i) {
        if (i == 0) onCaller = std::this_thread::get_id() == caller;
      }));
      QVERIFY2(onCaller, qPrintable(QStringLiteral("round %1").arg(round)));
    }
  }

  // A pool of one thread per core counts the cores the process may use,
  // as taskset leaves them, not the machine's.
  void CoresFollowTheAffinity_data() {
    QTest::addColumn<int>("allowed");
    QTest::newRow("one core") << 1;
    QTest::newRow("two cores") << 2;
  }
  void CoresFollowTheAffinity() {
    QFETCH(int, allowed);
    cpu_set_t mine;
    CPU_ZERO(&mine);
    QCOMPARE(sched_getaffinity(0, sizeof mine, &mine), 0);
    if (CPU_COUNT(&mine) < allowed) QSKIP("fewer cores to run on");
    QCOMPARE(ThreadPool::Cores(), CPU_COUNT(&mine));
    cpu_set_t fewer;
    CPU_ZERO(&fewer);
    for (int cpu = 0, kept = 0; cpu < CPU_SETSIZE && kept < allowed; ++cpu) {
      if (CPU_ISSET(cpu, &mine)) {
        CPU_SET(cpu, &fewer);
        ++kept;
      }
    }
    // On a thread of its own: the affinity is the thread's.
    int cores = 0, threads = 0;
    std::thread narrowed([&] {
      if (sched_setaffinity(0, sizeof fewer, &fewer) != 0) return;
      cores = ThreadPool::Cores();
      threads = ThreadPool().Threads();
    });
    narrowed.join();
    QCOMPARE(cores, allowed);
    QCOMPARE(threads, allowed);
  }

  // Once the flag is up no further job starts; Run says the batch stopped.
  void CancelStopsTheBatch_data() {
    QTest::addColumn<int>("threads");
    QTest::newRow("one thread") << 1;
    QTest::newRow("three threads") << 3;
  }
  void CancelStopsTheBatch() {
    QFETCH(int, threads);
    ThreadPool pool(threads);
    std::atomic<bool> cancel{false};
    std::atomic<int> ran{0};
    std::atomic<int> startedAfter{0};
    const bool finished = pool.Run(100, [&](int i) {
      if (cancel) startedAfter.fetch_add(1);
      ran.fetch_add(1);
      if (i == 5) cancel = true;
    }, &cancel);
    QVERIFY(!finished);
    // Jobs taken by other threads just before the flag rose may still run.
    QVERIFY2(startedAfter.load() <= threads - 1, qPrintable(QString::number(startedAfter.load())));
    QVERIFY2(ran.load() <= 6 + (threads - 1) * 2, qPrintable(QString::number(ran.load())));
    if (threads == 1) QCOMPARE(ran.load(), 6);
    // A flag that never rises changes nothing.
    cancel = false;
    ran = 0;
    QVERIFY(pool.Run(100, [&](int) { ran.fetch_add(1); }, &cancel));
    QCOMPARE(ran.load(), 100);
  }

  // A job's exception reaches the caller once no job of the batch runs.
  void ExceptionReachesTheCaller() {
    ThreadPool pool(3);
    std::atomic<int> running{0};
    std::atomic<int> ran{0};
    int runningAtReturn = -1;
    try {
      pool.Run(1000, [&](int i) {
        running.fetch_add(1);
        ran.fetch_add(1);
        std::this_thread::yield();
        running.fetch_sub(1);
        if (i == 3) throw std::runtime_error("job 3");
      });
      QFAIL("no exception");
    } catch (const std::runtime_error& e) {
      runningAtReturn = running.load();
      QCOMPARE(QString(e.what()), QString("job 3"));
    }
    QCOMPARE(runningAtReturn, 0);
    QVERIFY2(ran.load() < 1000, qPrintable(QString::number(ran.load())));
    // The pool goes on working.
    std::atomic<int> after{0};
    QVERIFY(pool.Run(10, [&](int) { after.fetch_add(1); }));
    QCOMPARE(after.load(), 10);
  }

  // Batches from several threads at once, and a batch inside a job: all
  // finish, nobody waits for a thread busy elsewhere.
  void BatchesAtOnceAndWithinJobs() {
    ThreadPool pool(2);
    std::atomic<int> total{0};
    auto nested = [&] {
      for (int round = 0; round < 20; ++round) {
        pool.Run(4, [&](int) { pool.Run(4, [&](int) { total.fetch_add(1); }); });
      }
    };
    std::thread a(nested), b(nested);
    nested();
    a.join();
    b.join();
    QCOMPARE(total.load(), 3 * 20 * 16);
  }
};

QTEST_GUILESS_MAIN(TestThreadPool)
#include "test_thread_pool.moc"
