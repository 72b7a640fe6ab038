#ifndef MWU_WINDOW_QT_WAIT_CURSOR_H
#define MWU_WINDOW_QT_WAIT_CURSOR_H

#include <QGuiApplication>

// Shows the wait cursor for as long as it lives, however the scope is left;
// `busy` false makes it do nothing, for work that may or may not be long.
class WaitCursor {
 public:
  explicit WaitCursor(bool busy = true) : busy_(busy) {
    if (busy_) QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  }
  ~WaitCursor() {
    if (busy_) QGuiApplication::restoreOverrideCursor();
  }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;

 private:
  bool busy_;
};

#endif  // MWU_WINDOW_QT_WAIT_CURSOR_H
