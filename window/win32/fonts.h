#ifndef MWU_WINDOW_WIN32_FONTS_H
#define MWU_WINDOW_WIN32_FONTS_H

// The window's DPI and the fonts made for it.

#include <windows.h>

#include <string_view>

#include "window/form_description.h"
#include "window/win32/handles.h"

namespace mwu::win32 {

// The DPI of the monitor `window` is on (the system DPI before Windows 10
// 1607).
UINT WindowDpi(HWND window);
// AdjustWindowRectEx at `dpi` where the system can.
void AdjustForDpi(RECT* rect, DWORD style, DWORD exStyle, UINT dpi);
// Twips as pixels at `dpi`.
int Pixels(int twips, UINT dpi);
// `font` at `dpi`, in the first of its faces that is installed and scalable.
UniqueFont MakeFont(const form::Font& font, UINT dpi);
// The width of `text` in `control`'s font, or in the font selected into
// `dc`, in pixels; a tab reaches to the next tab stop.
int TextWidth(HWND control, std::wstring_view text);
int TextWidth(HDC dc, std::wstring_view text);

}  // namespace mwu::win32

#endif  // MWU_WINDOW_WIN32_FONTS_H
