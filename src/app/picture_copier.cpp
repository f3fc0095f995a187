#include "app/picture_copier.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <system_error>

#include "app/save_commands.h"
#include "toolkit/error_text.h"

struct PictureCopier::Encoded {
  std::optional<EncodedPicture> picture;
  Error error;
};

PictureCopier::PictureCopier(QObject* parent, ThreadPool::StartThread start) : QObject(parent) {
  SetStart(std::move(start));
}

void PictureCopier::SetStart(ThreadPool::StartThread start) {
  start_ = start ? std::move(start) : [](std::function<void()> body) { return std::thread(std::move(body)); };
}

PictureCopier::~PictureCopier() {
  for (auto& [serial, thread] : threads_)
    if (thread.joinable()) thread.join();
}

void PictureCopier::Copy(std::shared_ptr<const DesignPlot> plot, const Design& design) {
  const uint64_t serial = ++serial_;
  const auto encode = [plot = std::move(plot), design] {
    auto encoded = std::make_shared<Encoded>();
    encoded->picture = EncodePicture(PlotLayers(*plot), &design, encoded->error);
    return encoded;
  };
  try {
    threads_[serial] = start_([this, serial, encode] {
      std::shared_ptr<Encoded> encoded = encode();
      // Back on the window's thread; dropped if this copier is gone by then.
      QMetaObject::invokeMethod(this, [this, serial, encoded] { Deliver(serial, encoded); }, Qt::QueuedConnection);
    });
  } catch (const std::system_error&) {
    threads_.erase(serial);
    Deliver(serial, encode());
  }
}

void PictureCopier::Deliver(uint64_t serial, const std::shared_ptr<Encoded>& encoded) {
  if (auto it = threads_.find(serial); it != threads_.end()) {
    // It has posted its last word: it ends now.
    if (it->second.joinable()) it->second.join();
    threads_.erase(it);
  }
  // A later copy is under way or done: this one is no longer what the user asked for.
  if (serial != serial_) return;
  if (!encoded->picture) {
    emit Failed(CopyFailureText(encoded->error));
    return;
  }
  QGuiApplication::clipboard()->setMimeData(PictureMimeData(*encoded->picture).release());
}
