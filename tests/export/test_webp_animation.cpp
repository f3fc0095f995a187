#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <thread>
#include <webp/demux.h>

#include "base/atomic_file.h"
#include "base/error.h"
#include "export/webp_animation.h"
#include "plot/animation.h"
#include "plot/render_plot.h"
#include "plot_models.h"
#include "run_tool.h"
#include "whole_picture.h"

namespace {

struct DecodedFrame {
  int endMs = 0;
  std::vector<uint8_t> rgba;
};

struct DecodedAnimation {
  bool ok = false;
  int width = 0, height = 0, loops = -1;
  std::vector<DecodedFrame> frames;
};

// Read back with libwebp's own demuxer and decoder: every frame as a whole
// picture, with the time it ends.
DecodedAnimation Decode(const std::string& bytes) {
  DecodedAnimation out;
  WebPData data{reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()};
  WebPAnimDecoderOptions options;
  WebPAnimDecoderOptionsInit(&options);
  options.color_mode = MODE_RGBA;
  WebPAnimDecoder* decoder = WebPAnimDecoderNew(&data, &options);
  if (!decoder) return out;
  WebPAnimInfo info;
  if (WebPAnimDecoderGetInfo(decoder, &info)) {
    out.width = int(info.canvas_width);
    out.height = int(info.canvas_height);
    out.loops = int(info.loop_count);
    out.ok = true;
    while (WebPAnimDecoderHasMoreFrames(decoder)) {
      uint8_t* pixels = nullptr;
      int timestamp = 0;
      if (!WebPAnimDecoderGetNext(decoder, &pixels, &timestamp)) {
        out.ok = false;
        break;
      }
      out.frames.push_back({timestamp, std::vector<uint8_t>(pixels, pixels + size_t(out.width) * out.height * 4)});
    }
  }
  WebPAnimDecoderDelete(decoder);
  return out;
}

// The largest difference of a channel between a decoded frame and a picture.
int MaxDifference(const std::vector<uint8_t>& rgba, const ImageBuffer& image) {
  int most = 0;
  for (int y = 0; y < image.Height(); ++y)
    for (int x = 0; x < image.Width(); ++x) {
      const ImageBuffer::Rgba p = image.Pixel(x, y);
      const uint8_t* q = &rgba[(size_t(y) * image.Width() + x) * 4];
      most = std::max({most, std::abs(p.r - q[0]), std::abs(p.g - q[1]), std::abs(p.b - q[2]),
                       std::abs(p.a - q[3])});
    }
  return most;
}

ImageBuffer Frame(PlotLayers layers, size_t rolling, double position) {
  const int side = ExportImageSide(layers);
  return WholePicture(AnimationFrameDesign(layers, rolling, position), side, side);
}

// Two layers of one view: a wide dense curve under a small one with a back
// disc of its own, so that either rolling shows over or under the other.
DesignPlot TwoLayers() {
  CurveParams top;
  top.valueP = 3;
  top.valueQ = 4;
  top.baseRadius = 40;
  top.drawRadius = 20;
  top.fillBack1 = Color(250, 250, 0);
  top.gradientFill = false;
  DesignPlot layers{BuiltModel(CurveParams(), 190, 190), BuiltModel(top)};
  layers[0].name = "under";
  layers[1].name = "over";
  return layers;
}

}  // namespace

class TestWebPAnimation : public QObject {
  Q_OBJECT

 private slots:
  void Memory_data() {
    QTest::addColumn<int>("side");
    QTest::addColumn<int>("frames");
    QTest::addColumn<bool>("allowed");
    // 654 x 654 x 4 bytes a frame: 627 frames fit in 1 GiB, 628 do not.
    QTest::newRow("defaults") << 654 << 120 << true;
    QTest::newRow("627 frames of the defaults") << 654 << 627 << true;
    QTest::newRow("628 frames of the defaults") << 654 << 628 << false;
    QTest::newRow("one 16384 frame, exactly 1 GiB") << 16384 << 1 << true;
    QTest::newRow("the largest frame count, small") << 50 << kMaxAnimationFrames << true;
    QTest::newRow("past 32 bits") << 16383 << 100000 << false;
  }
  void Memory() {
    QFETCH(int, side);
    QFETCH(int, frames);
    QFETCH(bool, allowed);
    QCOMPARE(AnimationBytes(side, frames) <= kMaxAnimationBytes, allowed);
  }

  // Refused before anything is drawn: a hundred thousand frames of the
  // defaults would take 160 GiB and hours; a side past WebP's cannot be
  // written at all.
  void TooLargeIsRefused_data() {
    QTest::addColumn<double>("extent");
    QTest::addColumn<int>("frames");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("number");
    QTest::addColumn<int>("limit");
    QTest::newRow("one frame too many") << 0.0 << 628 << int(ErrorCode::kAnimationMemory) << 628 << 654;
    QTest::newRow("160 GiB") << 0.0 << 100000 << int(ErrorCode::kAnimationMemory) << 100000 << 654;
    QTest::newRow("side past WebP's") << 9000.0 << 2 << int(ErrorCode::kAnimationTooLarge) << 18020 << 16383;
  }
  void TooLargeIsRefused() {
    QFETCH(double, extent);
    QFETCH(int, frames);
    QFETCH(int, code);
    QFETCH(int, number);
    QFETCH(int, limit);
    PlotModel model = BuiltModel();
    if (extent > 0) model.extent = extent;
    std::string bytes;
    const Error error = EncodePlotAnimation(model, {frames, 30}, bytes);
    QCOMPARE(int(error.Code()), code);
    QCOMPARE(error.Number(), number);
    QCOMPARE(error.Limit(), limit);
    QVERIFY(bytes.empty());
  }

  void FrameTimes_data() {
    QTest::addColumn<double>("fps");
    QTest::addColumn<QList<int>>("starts");
    QTest::newRow("30 fps") << 30.0 << QList<int>{0, 33, 67, 100, 133, 167, 200};
    QTest::newRow("25 fps") << 25.0 << QList<int>{0, 40, 80, 120, 160, 200, 240};
    QTest::newRow("7 fps") << 7.0 << QList<int>{0, 143, 286, 429, 571, 714, 857};
  }
  void FrameTimes() {
    QFETCH(double, fps);
    QFETCH(QList<int>, starts);
    for (int i = 0; i < starts.size(); ++i) QCOMPARE(FrameStartMs(i, fps), starts[i]);
  }

  // The file read back: its size, the frames and their times, each frame
  // the window's picture at its position, the last the finished plot held
  // for a second, looping forever; the same whichever layer rolls and
  // however many threads draw the frames ahead of the encoder.
  void FileReadBack_data() {
    QTest::addColumn<bool>("design");
    QTest::addColumn<int>("rolling");
    QTest::addColumn<int>("threads");
    QTest::newRow("one layer, one thread") << false << 0 << 1;
    QTest::newRow("one layer, two threads") << false << 0 << 2;
    QTest::newRow("the bottom layer rolls, four threads") << true << 0 << 4;
    QTest::newRow("the top layer rolls, three threads") << true << 1 << 3;
    QTest::newRow("past the top: the top rolls") << true << 7 << 2;
  }
  void FileReadBack() {
    QFETCH(bool, design);
    QFETCH(int, rolling);
    QFETCH(int, threads);
    const DesignPlot layers = design ? TwoLayers() : DesignPlot{BuiltModel(CurveParams(), 190, 190)};
    const int side = ExportImageSide(layers);
    QCOMPARE(side, 200);
    AnimationRequest request{9, 30};
    request.layer = size_t(rolling);
    ThreadPool pool(threads);
    std::string bytes;
    const Error error = EncodePlotAnimation(layers, request, bytes, pool);
    QVERIFY2(!error.IsError(), error.Detail().c_str());
    const DecodedAnimation file = Decode(bytes);
    QVERIFY(file.ok);
    QCOMPARE(file.width, side);
    QCOMPARE(file.height, side);
    QCOMPARE(file.loops, 0);
    QCOMPARE(int(file.frames.size()), 9);
    const QList<int> ends = {33, 67, 100, 133, 167, 200, 233, 267, 1267};
    const size_t drawn = std::min(size_t(rolling), layers.size() - 1);
    for (int i = 0; i < 9; ++i) {
      QCOMPARE(file.frames[size_t(i)].endMs, ends[i]);
      // Lossless: the pictures come back as drawn.
      QCOMPARE(MaxDifference(file.frames[size_t(i)].rgba, Frame(layers, drawn, i / 8.0)), 0);
    }
    QCOMPARE(MaxDifference(file.frames.back().rgba, *RenderPlotImage(layers)), 0);
  }

  // Progress is told on the caller's thread after every frame, in order,
  // whatever the threads; answering false stops the encoding there with
  // nothing written out.
  void ProgressAndStop_data() {
    QTest::addColumn<int>("threads");
    QTest::addColumn<int>("stopAt");  // -1: never
    QTest::newRow("one thread") << 1 << -1;
    QTest::newRow("three threads") << 3 << -1;
    QTest::newRow("fifteen threads") << 15 << -1;
    QTest::newRow("stopped, one thread") << 1 << 4;
    QTest::newRow("stopped, two threads") << 2 << 4;
    QTest::newRow("stopped, three threads") << 3 << 4;
    QTest::newRow("stopped, fifteen threads") << 15 << 4;
    QTest::newRow("stopped at the first, fifteen threads") << 15 << 1;
  }
  void ProgressAndStop() {
    QFETCH(int, threads);
    QFETCH(int, stopAt);
    const PlotModel model = BuiltModel(CurveParams(), 90, 90);
    ThreadPool pool(threads);
    const std::thread::id caller = std::this_thread::get_id();
    QList<int> told;
    bool elsewhere = false;
    AnimationRequest request{10, 30};
    request.progress = [&](int done, int total) {
      elsewhere |= std::this_thread::get_id() != caller;
      told << done;
      return total == 10 && (stopAt < 0 || done < stopAt);
    };
    std::string bytes = "kept";
    const Error error = EncodePlotAnimation(model, request, bytes, pool);
    QVERIFY(!elsewhere);
    QList<int> every;
    for (int done = 1; done <= (stopAt < 0 ? 10 : stopAt); ++done) every << done;
    QCOMPARE(told, every);
    if (stopAt < 0) {
      QVERIFY(!error.IsError());
    } else {
      QCOMPARE(int(error.Code()), int(ErrorCode::kStopped));
      QCOMPARE(bytes, std::string("kept"));
    }
  }

  // webpmux, a tool of libwebp's authors, lists the frames and their
  // durations of the file as written.
  void WebpmuxListsTheFrames() {
    QTemporaryDir dir;
    const PlotModel model = BuiltModel(CurveParams(), 90, 90);
    std::string bytes;
    QVERIFY(!EncodePlotAnimation(model, {5, 10}, bytes).IsError());
    const QString path = dir.filePath("spin.webp");
    QVERIFY(!WriteFileAtomically(path.toStdString(), bytes.data(), bytes.size()).IsError());
    const QString info = RunTool("webpmux", {"-info", path});
    QVERIFY2(info.contains("Canvas size: 100 x 100"), qPrintable(info));
    QVERIFY2(info.contains("Number of frames: 5"), qPrintable(info));
    // The durations column: 100 ms each, the last held for a second.
    const QStringList lines = info.split('\n');
    QStringList durations;
    for (const QString& line : lines) {
      const QStringList cols = line.simplified().split(' ');
      if (cols.size() > 7 && cols[0].endsWith(':') && cols[0].chopped(1).toInt() > 0)
        durations << cols[6];
    }
    QCOMPARE(durations, (QStringList{"100", "100", "100", "100", "1000"}));
  }
};

QTEST_GUILESS_MAIN(TestWebPAnimation)
#include "test_webp_animation.moc"
