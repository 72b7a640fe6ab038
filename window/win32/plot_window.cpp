/*
 * Shows the samples' plot in a window owned by the main window, and copies it to the clipboard.
 * The window handle is not stored: PlotWindowOf finds it by class and owner. Its PlotState, the
 * shared samples and the DPI, lives in GWLP_USERDATA from WM_NCCREATE to WM_NCDESTROY. plot::Draw
 * builds a picture sized to the client area in 1/96-inch units, and PaintPicture scales it to
 * pixels for the screen, the clipboard bitmap and the metafile alike. UpdatePlotWindow swaps in
 * new samples, or closes the window when there are none.
 */
#include "window/win32/plot_window.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>

#include "window/win32/accessibility.h"
#include "window/win32/fonts.h"
#include "window/win32/handles.h"
#include "window/win32/text.h"

namespace mwu::win32 {

namespace {

constexpr wchar_t kClassName[] = L"PlotWindow";
std::wstring Title() { return Widen(plot::kTitle); }

// The window's outer size for a client area of `width` by `height` units.
SIZE FrameSize(double width, double height, UINT dpi) {
  // The units are 1/96 inch, so at 144 DPI a width of 400 becomes MulDiv(400, 144, 96) = 600
  // pixels. The frame is then added using the system's own metrics.
  RECT r{0, 0, MulDiv(static_cast<int>(width), static_cast<int>(dpi), 96),
         MulDiv(static_cast<int>(height), static_cast<int>(dpi), 96)};
  AdjustWindowRectEx(&r, WS_OVERLAPPEDWINDOW, FALSE, 0);
  return {r.right - r.left, r.bottom - r.top};
}

struct PlotState {
  // This is a shared owner, so the samples stay alive while the window shows them.
  std::shared_ptr<const plot::Samples> samples;
  // The DPI is set at WM_NCCREATE and kept current by WM_DPICHANGED.
  UINT dpi = 96;
};

PlotState* StateOf(HWND window) {
  return reinterpret_cast<PlotState*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

COLORREF ToColorRef(form::Colour c) { return RGB(c.red, c.green, c.blue); }

int Round(double v) { return static_cast<int>(std::lround(v)); }

// The plot at the window's size, in units of 1/96 inch.
plot::Picture PictureOf(HWND window) {
  const PlotState* state = StateOf(window);
  RECT client;
  GetClientRect(window, &client);
  // Pixels are turned back into units: a 600-pixel-wide client at 144 DPI is 600 / 1.5 = 400 units
  // wide.
  const double scale = state->dpi / 96.0;
  const double width = client.right / scale;
  const double height = client.bottom / scale;
  // Without samples, the picture has the window's size and no shapes, so painting leaves it white.
  if (!state->samples) return {width, height, {}};
  return plot::Draw(*state->samples, width, height);
}

void Describe(HWND window) {
  const PlotState* state = StateOf(window);
  // Screen readers get plot::Description of the samples, or an empty description when there are
  // none.
  SetAccessibleDescription(window,
                           state->samples ? Widen(plot::Description(*state->samples)) : L"");
}

void Paint(HWND window) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(window, &ps);
  RECT client;
  GetClientRect(window, &client);
  // Drawn off screen, then shown at once: no flicker while resizing.
  HDC memory = CreateCompatibleDC(dc);
  // The bitmap is made compatible with the window's DC, not the memory DC, whose default bitmap is
  // one monochrome pixel.
  HBITMAP bitmap = CreateCompatibleBitmap(dc, client.right, client.bottom);
  const HGDIOBJ old = SelectObject(memory, bitmap);
  PaintPicture(memory, PictureOf(window), StateOf(window)->dpi / 96.0);
  BitBlt(dc, 0, 0, client.right, client.bottom, memory, 0, 0, SRCCOPY);
  // The bitmap is deselected before it is deleted, because GDI does not delete an object that is
  // still selected.
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  EndPaint(window, &ps);
}

// The plot as a device-independent bitmap, as the clipboard's CF_DIB holds
// it: a header, then 32-bit rows from the bottom up.
HGLOBAL PlotBitmap(HWND window) {
  RECT client;
  GetClientRect(window, &client);
  BITMAPINFOHEADER header{};
  header.biSize = sizeof(header);
  header.biWidth = client.right;
  header.biHeight = client.bottom;
  header.biPlanes = 1;
  // At 32 bits per pixel each row is a multiple of four bytes, so the size below needs no row
  // padding.
  header.biBitCount = 32;
  header.biCompression = BI_RGB;
  void* bits = nullptr;
  HDC screen = GetDC(window);
  HBITMAP section = CreateDIBSection(screen, reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS,
                                     &bits, nullptr, 0);
  ReleaseDC(window, screen);
  if (section == nullptr) return nullptr;
  HDC memory = CreateCompatibleDC(nullptr);
  const HGDIOBJ old = SelectObject(memory, section);
  PaintPicture(memory, PictureOf(window), StateOf(window)->dpi / 96.0);
  // GdiFlush finishes any batched drawing before the bits are read directly.
  GdiFlush();
  // For example, a 600 by 400 client gives 600 × 400 × 4 = 960,000 bytes after the header.
  const std::size_t size = static_cast<std::size_t>(client.right) * client.bottom * 4;
  // The memory is GMEM_MOVEABLE, as clipboard data must be. The caller owns the result until the
  // clipboard takes it.
  HGLOBAL packed = GlobalAlloc(GMEM_MOVEABLE, sizeof(header) + size);
  if (packed != nullptr) {
    auto* to = static_cast<unsigned char*>(GlobalLock(packed));
    std::memcpy(to, &header, sizeof(header));
    std::memcpy(to + sizeof(header), bits, size);
    GlobalUnlock(packed);
  }
  SelectObject(memory, old);
  DeleteDC(memory);
  DeleteObject(section);
  return packed;
}

// The plot as an enhanced metafile: the same shapes, as drawing commands.
HENHMETAFILE PlotMetafile(HWND window) {
  const plot::Picture picture = PictureOf(window);
  HDC reference = GetDC(window);
  // The frame in 0.01 mm, from the reference device's size and resolution.
  const double mmPerPixelX =
      GetDeviceCaps(reference, HORZSIZE) * 100.0 / std::max(1, GetDeviceCaps(reference, HORZRES));
  const double mmPerPixelY =
      GetDeviceCaps(reference, VERTSIZE) * 100.0 / std::max(1, GetDeviceCaps(reference, VERTRES));
  // The scale comes from the reference device's own DPI, not from the window's stored DPI.
  const double scale = GetDeviceCaps(reference, LOGPIXELSX) / 96.0;
  // For example, a 400-unit-wide picture at scale 1.5 is 600 pixels. At 26 hundredths of a
  // millimetre per pixel, the frame is 15,600 wide.
  RECT frame{0, 0, Round(picture.width * scale * mmPerPixelX),
             Round(picture.height * scale * mmPerPixelY)};
  // The description is an application name and a picture name, each ended by a null, with a final
  // null closing the pair.
  HDC metafile = CreateEnhMetaFileW(reference, nullptr, &frame, L"mwu-calc\0Plot\0");
  ReleaseDC(window, reference);
  if (metafile == nullptr) return nullptr;
  PaintPicture(metafile, picture, scale);
  return CloseEnhMetaFile(metafile);
}

LRESULT CALLBACK PlotProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_NCCREATE:
      // The state is created at WM_NCCREATE, so the messages handled after it find it through
      // StateOf.
      SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(new PlotState));
      StateOf(window)->dpi = WindowDpi(window);
      break;
    // WM_NCDESTROY is the last message. The slot is cleared so that no later look-up finds freed
    // state.
    case WM_NCDESTROY:
      delete StateOf(window);
      SetWindowLongPtrW(window, GWLP_USERDATA, 0);
      break;
    case WM_PAINT:
      Paint(window);
      return 0;
    case WM_ERASEBKGND:
      return 1;  // the paint covers all of it
    case WM_SIZE:
      // The whole picture is redrawn at the new size. Erasing is skipped because Paint covers the
      // full client area.
      InvalidateRect(window, nullptr, FALSE);
      return 0;
    case WM_DPICHANGED: {
      // The new DPI is stored before the resize, so the WM_SIZE that follows draws at it.
      StateOf(window)->dpi = HIWORD(wParam);
      const auto* suggested = reinterpret_cast<const RECT*>(lParam);
      SetWindowPos(window, nullptr, suggested->left, suggested->top,
                   suggested->right - suggested->left, suggested->bottom - suggested->top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
      return 0;
    }
    case WM_GETMINMAXINFO: {
      auto* limits = reinterpret_cast<MINMAXINFO*>(lParam);
      const PlotState* state = StateOf(window);
      // WM_GETMINMAXINFO can arrive before WM_NCCREATE, when no state exists yet; 96 DPI is used
      // then.
      const UINT dpi = state != nullptr ? state->dpi : 96;
      // The smallest frame is the plot's minimum client size plus the frame at this DPI.
      const SIZE least = FrameSize(plot::kMinimumWidth, plot::kMinimumHeight, dpi);
      limits->ptMinTrackSize = {least.cx, least.cy};
      return 0;
    }
    case WM_KEYDOWN:
      if (wParam == VK_ESCAPE) {
        DestroyWindow(window);
        return 0;
      }
      // Only Ctrl is tested, so Ctrl+C copies whether or not Shift or Alt is also held.
      if (wParam == 'C' && GetKeyState(VK_CONTROL) < 0) {
        CopyPlot(window);
        return 0;
      }
      break;
    default:
      break;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

bool Register() {
  static const ATOM registered = [] {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = PlotProc;
    // GetModuleHandleW(nullptr) is the executable's own instance, where the icon resource is
    // looked up.
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hIcon = LoadIconW(wc.hInstance, L"IDI_MWU");
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = kClassName;
    return RegisterClassExW(&wc);
  }();
  // A failed registration stays 0 and is not retried.
  return registered != 0;
}

}  // namespace

void PaintPicture(HDC dc, const plot::Picture& picture, double scale) {
  const RECT all{0, 0, Round(picture.width * scale), Round(picture.height * scale)};
  // The picture's whole area is filled white first, so every target starts from a blank page.
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  SetBkMode(dc, TRANSPARENT);
  // The null pen and brush are the resting state. Each shape selects what it draws with and then
  // puts these back, so no shape inherits another's outline or fill.
  const HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
  const HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
  const HGDIOBJ oldFont = GetCurrentObject(dc, OBJ_FONT);
  auto px = [scale](double v) { return Round(v * scale); };
  for (const plot::Shape& shape : picture.shapes) {
    if (const auto* line = std::get_if<plot::Line>(&shape)) {
      LOGBRUSH ink{BS_SOLID, ToColorRef(line->colour), 0};
      // A geometric pen with flat ends stops exactly at the line's end points instead of rounding
      // past them. Every width is at least one pixel.
      HPEN pen = ExtCreatePen(PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_FLAT,
                              std::max(1, px(line->width)), &ink, 0, nullptr);
      SelectObject(dc, pen);
      MoveToEx(dc, px(line->from.x), px(line->from.y), nullptr);
      LineTo(dc, px(line->to.x), px(line->to.y));
      // The pen is deselected before it is deleted, because a selected object cannot be deleted.
      SelectObject(dc, GetStockObject(NULL_PEN));
      DeleteObject(pen);
    } else if (const auto* box = std::get_if<plot::Box>(&shape)) {
      const RECT r{px(box->left), px(box->top), px(box->left + box->width),
                   px(box->top + box->height)};
      if (box->fill) {
        // FillRect takes the brush directly, so it is never selected, and it is deleted at the end
        // of this block.
        const UniqueBrush fill(CreateSolidBrush(ToColorRef(*box->fill)));
        FillRect(dc, &r, fill.get());
      }
      if (box->strokeWidth > 0) {
        HPEN pen = CreatePen(PS_SOLID, std::max(1, px(box->strokeWidth)), ToColorRef(box->stroke));
        SelectObject(dc, pen);
        SelectObject(dc, GetStockObject(NULL_BRUSH));
        Rectangle(dc, r.left, r.top, r.right, r.bottom);
        SelectObject(dc, GetStockObject(NULL_PEN));
        DeleteObject(pen);
      }
    } else if (const auto* dot = std::get_if<plot::Dot>(&shape)) {
      const UniqueBrush fill(CreateSolidBrush(ToColorRef(dot->fill)));
      SelectObject(dc, fill.get());
      // Ellipse leaves out its right and bottom edges, hence the +1. A dot with centre 10 and
      // radius 3 at scale 1 covers pixels 7 to 13, seven wide.
      Ellipse(dc, px(dot->centre.x - dot->radius), px(dot->centre.y - dot->radius),
              px(dot->centre.x + dot->radius) + 1, px(dot->centre.y + dot->radius) + 1);
      // The brush is deselected before fill is deleted at the end of the block.
      SelectObject(dc, GetStockObject(NULL_BRUSH));
    } else if (const auto* text = std::get_if<plot::Text>(&shape)) {
      // A negative height asks for the character height rather than the cell height, in pixels at
      // this scale.
      const UniqueFont font(CreateFontW(-px(text->size), 0, 0, 0, text->bold ? FW_BOLD : FW_NORMAL,
                                        FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                                        CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY,
                                        DEFAULT_PITCH | FF_SWISS, L"Arial"));
      SelectObject(dc, font.get());
      SetTextColor(dc, ToColorRef(text->colour));
      const UINT align = text->anchor == plot::Anchor::Start    ? TA_LEFT
                         : text->anchor == plot::Anchor::Middle ? TA_CENTER
                                                                : TA_RIGHT;
      // The point is on the baseline, and the anchor chooses left, centre or right alignment.
      // TA_NOUPDATECP keeps the DC's current position out of it.
      SetTextAlign(dc, align | TA_BASELINE | TA_NOUPDATECP);
      const std::wstring shown = Widen(text->text);
      TextOutW(dc, px(text->at.x), px(text->at.y), shown.c_str(), static_cast<int>(shown.size()));
      // The earlier font goes back before font is deleted at the end of the block.
      SelectObject(dc, oldFont);
    }
  }
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
}

HWND PlotWindowOf(HWND owner) {
  // This walks every top-level window of the plot class; the owner test picks this main window's
  // plot.
  for (HWND plot = FindWindowExW(nullptr, nullptr, kClassName, nullptr); plot != nullptr;
       plot = FindWindowExW(nullptr, plot, kClassName, nullptr)) {
    if (GetWindow(plot, GW_OWNER) == owner) return plot;
  }
  return nullptr;
}

HWND ShowPlotWindow(HWND owner, std::shared_ptr<const plot::Samples> samples) {
  HWND plot = PlotWindowOf(owner);
  if (plot == nullptr) {
    if (!Register()) return nullptr;
    // Beside the main window, within the work area of its screen.
    const UINT dpi = WindowDpi(owner);
    const SIZE size = FrameSize(plot::kDefaultWidth, plot::kDefaultHeight, dpi);
    RECT frame{};
    GetWindowRect(owner, &frame);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    GetMonitorInfoW(MonitorFromWindow(owner, MONITOR_DEFAULTTONEAREST), &monitor);
    const RECT& work = monitor.rcWork;
    const plot::Rect place =
        plot::PlotPlace({double(frame.left), double(frame.top), double(frame.right - frame.left),
                         double(frame.bottom - frame.top)},
                        {double(work.left), double(work.top), double(work.right - work.left),
                         double(work.bottom - work.top)},
                        size.cx, size.cy);
    // The plot is owned by the main window, so Windows destroys it along with its owner, and
    // PlotWindowOf can find it.
    plot = CreateWindowExW(0, kClassName, Title().c_str(), WS_OVERLAPPEDWINDOW,
                           static_cast<int>(place.left), static_cast<int>(place.top),
                           static_cast<int>(place.width), static_cast<int>(place.height), owner,
                           nullptr, GetModuleHandleW(nullptr), nullptr);
    if (plot == nullptr) return nullptr;
    SetAccessibleName(plot, Title().c_str());
  }
  // A window that is already open also gets the new samples and is brought to the front.
  UpdatePlotWindow(plot, std::move(samples));
  ShowWindow(plot, SW_SHOW);
  SetForegroundWindow(plot);
  SetFocus(plot);
  return plot;
}

void UpdatePlotWindow(HWND plot, std::shared_ptr<const plot::Samples> samples) {
  // No samples closes the window. present passes the calculator's plot here, so a result without a
  // plot closes an open one.
  if (!samples) {
    DestroyWindow(plot);
    return;
  }
  StateOf(plot)->samples = std::move(samples);
  Describe(plot);
  InvalidateRect(plot, nullptr, FALSE);
}

std::shared_ptr<const plot::Samples> PlotSamples(HWND plot) { return StateOf(plot)->samples; }

void CopyPlot(HWND plot) {
  // Both formats are made before the clipboard is opened, so it stays open only briefly.
  HGLOBAL bitmap = PlotBitmap(plot);
  HENHMETAFILE drawing = PlotMetafile(plot);
  // If the clipboard cannot be opened, both are freed and nothing is copied.
  if (!OpenClipboardSoon(plot)) {
    if (bitmap != nullptr) GlobalFree(bitmap);
    if (drawing != nullptr) DeleteEnhMetaFile(drawing);
    return;
  }
  // EmptyClipboard clears the old content and makes this window the clipboard's owner.
  EmptyClipboard();
  // A successful SetClipboardData hands the memory to the system. On failure the caller still owns
  // it, so it is freed here.
  if (bitmap != nullptr && SetClipboardData(CF_DIB, bitmap) == nullptr) GlobalFree(bitmap);
  if (drawing != nullptr && SetClipboardData(CF_ENHMETAFILE, drawing) == nullptr) {
    DeleteEnhMetaFile(drawing);
  }
  CloseClipboard();
}

}  // namespace mwu::win32
