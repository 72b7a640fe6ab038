#ifndef MWU_WINDOW_WIN32_WINDOW_OBJECT_H
#define MWU_WINDOW_WIN32_WINDOW_OBJECT_H

#include <windows.h>

#include <new>

namespace mwu::win32 {

// The window procedure of a class whose windows each own an object: made as
// T(window) on WM_NCCREATE, kept in the window's long at `kSlot`, answering
// every message through T::handle, and deleted after WM_NCDESTROY. A step
// that runs out of memory is dropped, with the user's text as it was, and
// T::outOfMemory hears of it.
template <typename T, int kSlot>
LRESULT CALLBACK ObjectWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* self = reinterpret_cast<T*>(GetWindowLongPtrW(window, kSlot));
  if (message == WM_NCCREATE) {
    self = new T(window);
    SetWindowLongPtrW(window, kSlot, reinterpret_cast<LONG_PTR>(self));
  }
  if (self == nullptr) return DefWindowProcW(window, message, wParam, lParam);
  LRESULT result = 0;
  try {
    result = self->handle(message, wParam, lParam);
  } catch (const std::bad_alloc&) {
    self->outOfMemory();
  }
  if (message == WM_NCDESTROY) {
    SetWindowLongPtrW(window, kSlot, 0);
    delete self;
  }
  return result;
}

}  // namespace mwu::win32

#endif  // MWU_WINDOW_WIN32_WINDOW_OBJECT_H
