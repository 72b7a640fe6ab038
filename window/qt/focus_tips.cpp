#include "window/qt/focus_tips.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QToolTip>
#include <QWidget>

bool FocusTips::eventFilter(QObject* watched, QEvent* event) {
  auto* box = qobject_cast<QWidget*>(watched);
  if (box == nullptr) return false;
  // Below the box, as long as it has the focus, until Escape. A tooltip may
  // hide at any key, so the one shown as Tab moves the focus here is shown
  // again when Tab is let go.
  auto showTip = [box] {
    constexpr int kUntilFocusLeaves = 24 * 60 * 60 * 1000;
    QToolTip::showText(box->mapToGlobal(QPoint(0, box->height())), box->toolTip(), box, {},
                       kUntilFocusLeaves);
  };
  switch (event->type()) {
    case QEvent::FocusIn: {
      const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
      const bool keyboard = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
                            reason == Qt::ShortcutFocusReason;
      shown_ = keyboard && !box->toolTip().isEmpty() ? box : nullptr;
      if (shown_ != nullptr) showTip();
      break;
    }
    case QEvent::KeyRelease: {
      const auto* key = static_cast<QKeyEvent*>(event);
      if (shown_ == box && !key->isAutoRepeat() &&
          (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)) {
        showTip();
      }
      shown_ = nullptr;
      break;
    }
    case QEvent::KeyPress:
      if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape && QToolTip::isVisible()) {
        QToolTip::hideText();
      }
      shown_ = nullptr;
      break;
    case QEvent::FocusOut:
      if (shown_ == box || QToolTip::isVisible()) QToolTip::hideText();
      shown_ = nullptr;
      break;
    default:
      break;
  }
  return false;
}
