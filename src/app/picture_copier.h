#pragma once

#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <thread>

#include "base/thread_pool.h"
#include "plot/design.h"
#include "plot/plot_model.h"

// Edit > Copy without a wait: the picture is encoded on a thread of its
// own and put on the clipboard when it is done. A later Copy wins over an
// earlier one still encoding, whichever finishes first.
class PictureCopier : public QObject {
  Q_OBJECT

 public:
  // The encoding's thread is started by `start` (std::thread by default);
  // when it cannot be, Copy encodes before it returns.
  explicit PictureCopier(QObject* parent = nullptr, ThreadPool::StartThread start = {});
  // Waits for the encodings still running; none of them reaches the
  // clipboard any more.
  ~PictureCopier() override;

  // The picture of `plot` (with `design` in its SVG) as it stands now.
  void Copy(std::shared_ptr<const DesignPlot> plot, const Design& design);
  // How the next encodings' threads start (none: std::thread); tests hold
  // them with one.
  void SetStart(ThreadPool::StartThread start);
  // Whether an encoding is running.
  bool Busy() const { return !threads_.empty(); }

 signals:
  // The picture could not be made: what to tell the user.
  void Failed(const QString& text);

 private:
  struct Encoded;
  void Deliver(uint64_t serial, const std::shared_ptr<Encoded>& encoded);

  ThreadPool::StartThread start_;
  uint64_t serial_ = 0;
  std::map<uint64_t, std::thread> threads_;
};
