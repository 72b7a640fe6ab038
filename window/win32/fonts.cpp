#include "window/win32/fonts.h"

#include <string>

#include "window/win32/text.h"

namespace mwu::win32 {

namespace {

int CALLBACK FaceFound(const LOGFONTW* /*font*/, const TEXTMETRICW* /*metrics*/, DWORD type,
                       LPARAM found) {
  if ((type & RASTER_FONTTYPE) == 0) *reinterpret_cast<bool*>(found) = true;
  return 1;
}

// Whether `face` is installed as a scalable (TrueType or OpenType) font. A
// raster face, such as Windows' own "System", cannot follow the DPI.
bool HasScalableFace(const std::wstring& face) {
  LOGFONTW wanted{};
  wanted.lfCharSet = DEFAULT_CHARSET;
  face.copy(wanted.lfFaceName, LF_FACESIZE - 1);
  bool found = false;
  HDC dc = GetDC(nullptr);
  EnumFontFamiliesExW(dc, &wanted, FaceFound, reinterpret_cast<LPARAM>(&found), 0);
  ReleaseDC(nullptr, dc);
  return found;
}

// The first of the font's faces that is installed and scalable; "sans-serif"
// stands for Windows' own dialog face.
std::wstring ChooseFace(const form::Font& font) {
  for (const char* face : font.faces) {
    const std::wstring wide = Widen(face);
    if (wide == L"sans-serif") return L"MS Shell Dlg 2";
    if (HasScalableFace(wide)) return wide;
  }
  return L"MS Shell Dlg 2";
}

}  // namespace

// DPI functions of Windows 10 (1607 on), looked up so that the program still
// starts on older systems, where it runs at the system DPI.
UINT WindowDpi(HWND window) {
  using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
  static const auto getDpi = reinterpret_cast<GetDpiForWindowFn>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32"), "GetDpiForWindow")));
  if (getDpi != nullptr) return getDpi(window);
  HDC dc = GetDC(window);
  const int dpi = GetDeviceCaps(dc, LOGPIXELSX);
  ReleaseDC(window, dc);
  return static_cast<UINT>(dpi);
}

void AdjustForDpi(RECT* rect, DWORD style, DWORD exStyle, UINT dpi) {
  using AdjustFn = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);
  static const auto adjust = reinterpret_cast<AdjustFn>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleW(L"user32"), "AdjustWindowRectExForDpi")));
  if (adjust != nullptr) {
    adjust(rect, style, FALSE, exStyle, dpi);
  } else {
    AdjustWindowRectEx(rect, style, FALSE, exStyle);
  }
}

int Pixels(int twips, UINT dpi) { return form::TwipsToPixels(twips, static_cast<int>(dpi)); }

UniqueFont MakeFont(const form::Font& font, UINT dpi) {
  const int height =
      -MulDiv(static_cast<int>(font.points * 100 + 0.5), static_cast<int>(dpi), 7200);
  return UniqueFont(CreateFontW(height, 0, 0, 0, font.bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE,
                                FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                                CLEARTYPE_QUALITY, DEFAULT_PITCH | FF_SWISS,
                                ChooseFace(font).c_str()));
}

int TextWidth(HWND control, std::wstring_view text) {
  HDC dc = GetDC(control);
  const HGDIOBJ old =
      SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)));
  const int width = TextWidth(dc, text);
  SelectObject(dc, old);
  ReleaseDC(control, dc);
  return width;
}

int TextWidth(HDC dc, std::wstring_view text) {
  // A tab as a gap to the next tab stop, as the lists draw it.
  if (text.find(L'\t') != std::wstring_view::npos) {
    return static_cast<int>(
        LOWORD(GetTabbedTextExtentW(dc, text.data(), static_cast<int>(text.size()), 0, nullptr)));
  }
  SIZE size{};
  GetTextExtentPoint32W(dc, text.data(), static_cast<int>(text.size()), &size);
  return size.cx;
}

}  // namespace mwu::win32
