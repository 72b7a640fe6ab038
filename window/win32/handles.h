#ifndef MWU_WINDOW_WIN32_HANDLES_H
#define MWU_WINDOW_WIN32_HANDLES_H

// Owners for GDI objects: each is deleted once, when its owner goes.

#include <windows.h>

#include <memory>
#include <type_traits>

namespace mwu::win32 {

struct GdiObjectDeleter {
  void operator()(HGDIOBJ object) const { DeleteObject(object); }
};
using UniqueFont = std::unique_ptr<std::remove_pointer_t<HFONT>, GdiObjectDeleter>;
using UniqueBrush = std::unique_ptr<std::remove_pointer_t<HBRUSH>, GdiObjectDeleter>;

}  // namespace mwu::win32

#endif  // MWU_WINDOW_WIN32_HANDLES_H
