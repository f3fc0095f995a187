// The time from a click on "Print" to the drawn preview, in the window as a
// user starts it: `print_latency [P] [prints]` prints `prints` times (2) and
// says, for each, the wall and process CPU time until the preview's page
// has been painted on screen. Run it under a display (Xvfb will do).
#include <QApplication>
#include <QElapsedTimer>
#include <QPrintPreviewWidget>
#include <QPushButton>
#include <QTimer>
#include <cstdio>
#include <ctime>

#include "app/orbiloq.h"
#include "settings/value.h"

namespace {

double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + t.tv_nsec * 1e-9;
}

// Waits for the first paint of a print preview's page after a click, then
// closes the preview.
class PreviewWatch : public QObject {
 public:
  void Start() {
    armed_ = true;
    wall_.start();
    cpu_ = CpuSeconds();
  }
  double wallMs = 0, cpuMs = 0;

 protected:
  bool eventFilter(QObject* object, QEvent* event) override {
    if (armed_ && event->type() == QEvent::Paint && object->isWidgetType()) {
      for (QObject* o = object; o; o = o->parent()) {
        if (!qobject_cast<QPrintPreviewWidget*>(o)) continue;
        armed_ = false;
        // Runs once this paint and its flush to the screen are done.
        QTimer::singleShot(0, this, [this] {
          wallMs = wall_.nsecsElapsed() / 1e6;
          cpuMs = (CpuSeconds() - cpu_) * 1e3;
          if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
        });
        break;
      }
    }
    return false;
  }

 private:
  bool armed_ = false;
  QElapsedTimer wall_;
  double cpu_ = 0;
};

}  // namespace

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  const int valueP = argc > 1 ? std::atoi(argv[1]) : 0;
  const int prints = argc > 2 ? std::atoi(argv[2]) : 2;
  Orbiloq window;
  window.CenterOnScreen();
  if (valueP > 0) window.Panel().edValP->SetData(Value::FromInt(valueP));
  window.show();
  window.BuildPlot();
  PreviewWatch watch;
  app.installEventFilter(&watch);
  int done = 0;
  QTimer::singleShot(500, &window, [&] {
    for (; done < prints; ++done) {
      watch.Start();
      window.Panel().btnPrint->click();  // returns when the preview is closed
      std::printf("print %d: %.0f ms wall, %.0f ms CPU\n", done + 1, watch.wallMs, watch.cpuMs);
    }
    window.close();
  });
  return QApplication::exec();
}
