#ifndef MWU_WINDOW_WIN32_WAIT_CURSOR_H
#define MWU_WINDOW_WIN32_WAIT_CURSOR_H

#include <windows.h>

namespace mwu::win32 {

// Shows the wait cursor for as long as it lives, however the scope is left;
// `busy` false makes it do nothing, for work that may or may not be long.
class WaitCursor {
 public:
  explicit WaitCursor(bool busy = true)
      : previous_(busy ? SetCursor(LoadCursorW(nullptr, IDC_WAIT)) : nullptr), busy_(busy) {}
  ~WaitCursor() {
    if (busy_) SetCursor(previous_);
  }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;

 private:
  HCURSOR previous_;
  bool busy_;
};

}  // namespace mwu::win32

#endif  // MWU_WINDOW_WIN32_WAIT_CURSOR_H
