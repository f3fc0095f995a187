#include <QTest>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "plot/curve.h"
#include "plot/render_worker.h"
#include "plot_models.h"
#include "whole_picture.h"
#include "thread_starts.h"

namespace {

using namespace std::chrono_literals;
// Only a guard against hanging; the waits end as soon as their condition holds.
constexpr auto kHangGuard = 60s;

std::shared_ptr<const PlotModel> BuildModel(int p, int q, int pen, bool zoom, int width, int height) {
  CurveParams raw;
  raw.valueP = p;
  raw.valueQ = q;
  raw.penWidth = pen;
  raw.zoomToFit = zoom;
  return std::make_shared<const PlotModel>(RebuiltModel(raw, width, height));
}

bool SamePixels(const ImageBuffer& a, const ImageBuffer& b) {
  return a.Width() == b.Width() && a.Height() == b.Height() &&
         std::equal(a.Data(), a.Data() + size_t(a.Stride()) * size_t(a.Height()), b.Data());
}

// The frames a worker delivers, collected across threads.
struct Frames {
  std::mutex mutex;
  std::condition_variable arrived;
  std::vector<std::shared_ptr<RenderedFrame>> list;

  RenderWorker::FrameReady Sink() {
    return [this](std::shared_ptr<RenderedFrame> frame) {
      std::lock_guard lock(mutex);
      list.push_back(std::move(frame));
      arrived.notify_all();
    };
  }
  bool WaitFor(uint64_t serial) {
    std::unique_lock lock(mutex);
    return arrived.wait_for(lock, kHangGuard,
                            [&] { return !list.empty() && list.back()->serial >= serial; });
  }
};

// Holds the first band of one frame (or every band, `holdEvery`) until
// released.
struct Gate {
  std::mutex mutex;
  std::condition_variable changed;
  bool holdEvery = false;
  bool entered = false;
  bool open = false;
  int bandsStarted = 0;

  void Band(uint64_t serial, uint64_t held) {
    if (serial != held) return;
    std::unique_lock lock(mutex);
    ++bandsStarted;
    if (entered && !holdEvery) return;
    entered = true;
    changed.notify_all();
    changed.wait(lock, [&] { return open; });
  }
  bool WaitEntered(int bands = 1) {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, kHangGuard, [&] { return bandsStarted >= bands; });
  }
  void Open() {
    std::lock_guard lock(mutex);
    open = true;
    changed.notify_all();
  }
};

}  // namespace

class TestRenderWorker : public QObject {
  Q_OBJECT

 private slots:
  // A request made while an older frame renders: the older one stops at its
  // next band and is never delivered; the newer one is, with its own pixels.
  void NewerRequestSupersedes_data() {
    QTest::addColumn<int>("threads");
    QTest::newRow("one thread") << 1;
    QTest::newRow("two threads") << 2;
  }
  void NewerRequestSupersedes() {
    QFETCH(int, threads);
    const int w = 400, h = 320;
    Frames frames;
    Gate gate;
    ThreadPool pool(threads);
    RenderWorker worker(frames.Sink(), PixelOrder::Rgba, pool);
    worker.SetBandHook([&](uint64_t serial) { gate.Band(serial, 1); });
    QCOMPARE(worker.Request(BuildModel(1000, 1007, 100, true, w, h), w, h, 1.0), uint64_t(1));
    QVERIFY(gate.WaitEntered());
    QVERIFY(worker.Busy());
    const auto newer = BuildModel(5, 12, 5, false, w, h);
    QCOMPARE(worker.Request(newer, w, h, 1.0), uint64_t(2));
    gate.Open();
    QVERIFY(frames.WaitFor(2));
    QTRY_VERIFY(!worker.Busy());
    std::lock_guard lock(frames.mutex);
    QCOMPARE(frames.list.size(), size_t(1));
    QCOMPARE(frames.list[0]->serial, uint64_t(2));
    QVERIFY(SamePixels(frames.list[0]->image, WholePicture(*newer, w, h)));
    // The held band plus at most one already running on another thread.
    QVERIFY2(gate.bandsStarted <= threads, qPrintable(QString::number(gate.bandsStarted)));
  }

  // Requests far faster than frames finish: frames arrive in request order,
  // and the last one delivered is the last one asked for.
  void BurstEndsOnTheNewest() {
    const int w = 300, h = 260;
    Frames frames;
    ThreadPool pool(2);
    RenderWorker worker(frames.Sink(), PixelOrder::Rgba, pool);
    std::vector<std::shared_ptr<const PlotModel>> models;
    for (int p : {1000, 7, 1000, 300, 11}) models.push_back(BuildModel(p, p + 7, 60, true, w, h));
    uint64_t last = 0;
    for (int round = 0; round < 4; ++round) {
      for (const auto& model : models) last = worker.Request(model, w, h, 1.0);
    }
    QCOMPARE(last, uint64_t(20));
    QVERIFY(frames.WaitFor(last));
    QTRY_VERIFY(!worker.Busy());
    std::lock_guard lock(frames.mutex);
    for (size_t i = 1; i < frames.list.size(); ++i) {
      QVERIFY(frames.list[i - 1]->serial < frames.list[i]->serial);
    }
    QCOMPARE(frames.list.back()->serial, last);
    QVERIFY(SamePixels(frames.list.back()->image, WholePicture(*models.back(), w, h)));
  }

  // The frame's pixels follow the scale it was asked for.
  void FrameAtScale() {
    Frames frames;
    ThreadPool pool(2);
    RenderWorker worker(frames.Sink(), PixelOrder::Rgba, pool);
    const auto model = BuildModel(5, 12, 5, true, 201, 150);
    worker.Request(model, 201, 150, 1.5);
    QVERIFY(frames.WaitFor(1));
    std::lock_guard lock(frames.mutex);
    const RenderedFrame& f = *frames.list.back();
    QCOMPARE(f.width, 201);
    QCOMPARE(f.height, 150);
    QCOMPARE(f.image.Width(), 302);
    QCOMPARE(f.image.Height(), 225);
    QVERIFY(SamePixels(f.image, WholePicture(*model, 201, 150, 1.5)));
  }

  // A frame whose pixels cannot be allocated comes back marked, with no
  // image, so that the view keeps the last one and says why.
  void FrameWithoutMemory() {
    Frames frames;
    ThreadPool pool(2);
    RenderWorker worker(frames.Sink(), PixelOrder::Rgba, pool);
    const auto model = BuildModel(5, 12, 5, false, 0, 0);
    // 4 * 200000^2 bytes: more than any machine's address space gives.
    const uint64_t serial = worker.Request(model, 200000, 200000, 1.0);
    QVERIFY(frames.WaitFor(serial));
    std::lock_guard lock(frames.mutex);
    QCOMPARE(frames.list.size(), size_t(1));
    QVERIFY(frames.list[0]->outOfMemory);
    QVERIFY(frames.list[0]->image.IsEmpty());
  }

  // No thread of its own to be had: each request is answered before
  // Request returns, with the same pixels.
  void WithoutAThreadRendersInRequest() {
    const int w = 260, h = 200;
    Frames frames;
    ThreadStarts starts(0);
    ThreadPool pool(2);
    RenderWorker worker(frames.Sink(), PixelOrder::Rgba, pool, starts.Starter());
    QCOMPARE(starts.tried.load(), 1);
    for (int p : {5, 1000}) {
      const auto model = BuildModel(p, p + 7, 5, true, w, h);
      const uint64_t serial = worker.Request(model, w, h, 1.0);
      QVERIFY(!worker.Busy());
      std::lock_guard lock(frames.mutex);
      QCOMPARE(frames.list.size(), size_t(serial));
      QCOMPARE(frames.list.back()->serial, serial);
      QVERIFY(SamePixels(frames.list.back()->image, WholePicture(*model, w, h)));
    }
  }

  // Stopping the worker in the middle of a frame of eight bands, two of
  // them held as they start: they and the rest are given up, nothing is
  // delivered, and the worker's threads end.
  void StopWhileRendering() {
    const int w = 1000, h = 800;
    Frames frames;
    Gate gate;
    gate.holdEvery = true;
    ThreadPool pool(2);
    auto worker = std::make_unique<RenderWorker>(frames.Sink(), PixelOrder::Rgba, pool);
    worker->SetBandHook([&](uint64_t serial) { gate.Band(serial, 1); });
    worker->Request(BuildModel(5, 12, 5, false, w, h), w, h, 1.0);
    QVERIFY(gate.WaitEntered(2));
    worker->Stop();
    gate.Open();
    worker.reset();
    std::lock_guard lock(frames.mutex);
    QVERIFY(frames.list.empty());
    QCOMPARE(gate.bandsStarted, 2);
  }
};

QTEST_GUILESS_MAIN(TestRenderWorker)
#include "test_render_worker.moc"
