#pragma once

#include <QLabel>

// A one-line label that never cuts its text off: a text wider than the
// label shows its end after an ellipsis (a read-out's number is at its end),
// and the whole text is its tooltip. text() stays the whole text.
class ElidedLabel : public QLabel {
  Q_OBJECT

 public:
  using QLabel::QLabel;

  // Where the ellipsis goes: at the start (the default: a read-out's number
  // is at its end) or at the end (a name).
  void SetElideMode(Qt::TextElideMode mode) { mode_ = mode; update(); }

  // What the label shows at its present width.
  QString ShownText() const;
  bool IsElided() const { return ShownText() != text(); }

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  Qt::TextElideMode mode_ = Qt::ElideLeft;
};
