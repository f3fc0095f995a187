/*
 * Shortens the text to the label's width each time it is needed, so painting, the tooltip and
 * IsElided follow a resize without stored state. A text that fits is painted by QLabel itself.
 */
#include "toolkit/elided_label.h"

#include <QHelpEvent>
#include <QPainter>
#include <QStyle>
#include <QToolTip>

QString ElidedLabel::ShownText() const {
  // An unset indent is negative and counts as 0. A contents width of 200 with margin 4 and indent
  // 10 leaves 172.
  const int room = contentsRect().width() - 2 * margin() - 2 * std::max(indent(), 0);
  return fontMetrics().elidedText(text(), mode_, room);
}

bool ElidedLabel::event(QEvent* event) {
  if (event->type() == QEvent::ToolTip && toolTip().isEmpty()) {
    // The whole text, only where it does not show whole.
    auto* help = static_cast<QHelpEvent*>(event);
    if (IsElided())
      QToolTip::showText(help->globalPos(), text(), this);
    else
      QToolTip::hideText();
    return true;
  }
  return QLabel::event(event);
}

void ElidedLabel::paintEvent(QPaintEvent* event) {
  const QString shown = ShownText();
  if (shown == text()) {
    QLabel::paintEvent(event);
    return;
  }
  QPainter painter(this);
  drawFrame(&painter);
  const QRect area = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
  style()->drawItemText(&painter, area, int(alignment()), palette(), isEnabled(), shown, foregroundRole());
}
