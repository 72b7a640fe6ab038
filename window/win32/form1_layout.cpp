// The window's controls as the shared description lays them out: created in
// their order, put in the focus order, given their fonts, and placed in
// pixels at the window's DPI.

#include "window/win32/accessibility.h"
#include "window/win32/fonts.h"
#include "window/win32/form1.h"
#include "window/win32/result_box.h"
#include "window/win32/sample_box.h"
#include "window/win32/text.h"

namespace mwu::win32 {

void Form1::createControl(std::size_t index) {
  const form::Control& c = form::kControls[index];
  const int id = kFirstId + static_cast<int>(index);
  if (c.kind == form::Kind::List) {
    ResultList& list = lists_[form::ListNumber(index)];
    list.create(window_, id, &tips_);
    controls_[index] = list.handle();
    SetAccessibleName(list.handle(), Widen(c.accessibleName));
    return;
  }
  const wchar_t* className = WC_EDITW;
  DWORD style = WS_CHILD | WS_VISIBLE;
  DWORD exStyle = 0;
  switch (c.kind) {
    case form::Kind::Label:
      className = WC_STATICW;
      style |= SS_NOPREFIX | (c.wrap ? SS_LEFT : SS_LEFTNOWORDWRAP);
      break;
    case form::Kind::SampleBox:
      className = kSampleBoxClass;
      style |= WS_TABSTOP | WS_VSCROLL | WS_HSCROLL;
      exStyle = WS_EX_CLIENTEDGE;
      break;
    case form::Kind::ResultBox:
      style |= WS_TABSTOP | ES_AUTOHSCROLL;
      exStyle = WS_EX_CLIENTEDGE;
      break;
    case form::Kind::VerdictBox:
      style |= WS_TABSTOP | ES_MULTILINE | ES_AUTOVSCROLL | WS_VSCROLL;
      exStyle = WS_EX_CLIENTEDGE;
      break;
    case form::Kind::Button:
      className = WC_BUTTONW;
      style |= WS_TABSTOP | BS_PUSHBUTTON;
      break;
    case form::Kind::List:
      break;
  }
  HWND hwnd =
      CreateWindowExW(exStyle, className, Widen(c.caption).c_str(), style, 0, 0, 0, 0, window_,
                      reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
  controls_[index] = hwnd;
  if (c.kind == form::Kind::ResultBox || c.kind == form::Kind::VerdictBox) {
    MakeResultBox(hwnd, c.kind == form::Kind::VerdictBox);
  }
  // Said again to screen readers when COMPUTE changes it.
  if (c.kind == form::Kind::VerdictBox) MakeLiveRegion(hwnd);
  // The sample boxes answer screen readers themselves.
  if (c.kind == form::Kind::SampleBox) {
    SetSampleBoxName(hwnd, Widen(c.accessibleName));
  } else if (*c.accessibleName != '\0') {
    SetAccessibleName(hwnd, Widen(c.accessibleName));
  }
}

// Tab visits controls in their window order: put them in the focus order.
void Form1::orderForTab() {
  HWND previous = HWND_TOP;
  for (const char* name : form::kFocusOrder) {
    SetWindowPos(control(name), previous, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    previous = control(name);
  }
}

void Form1::createFonts() {
  defaultFont_ = MakeFont(form::kDefaultFont, dpi_);
  fonts_.clear();
  for (std::size_t i = 0; i < form::kControlCount; ++i) {
    const form::Font* font = form::kControls[i].font;
    HFONT handle = defaultFont_.get();
    if (font != nullptr) {
      auto& owned = fonts_[font];
      if (!owned) owned = MakeFont(*font, dpi_);
      handle = owned.get();
    }
    SendMessageW(controls_[i], WM_SETFONT, reinterpret_cast<WPARAM>(handle), TRUE);
  }
  tips_.setFont(defaultFont_.get());
}

void Form1::layOut() {
  RECT frame{0, 0, Pixels(form::kClientWidth, dpi_), Pixels(form::kClientHeight, dpi_)};
  AdjustForDpi(&frame, static_cast<DWORD>(GetWindowLongW(window_, GWL_STYLE)),
               static_cast<DWORD>(GetWindowLongW(window_, GWL_EXSTYLE)), dpi_);
  SetWindowPos(window_, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  // Where the frame's real size differs from what was computed for this DPI
  // (an older system, or a window manager's own frame), the client area is
  // corrected by the difference.
  RECT client;
  GetClientRect(window_, &client);
  const int dx = Pixels(form::kClientWidth, dpi_) - client.right;
  const int dy = Pixels(form::kClientHeight, dpi_) - client.bottom;
  if (dx != 0 || dy != 0) {
    SetWindowPos(window_, nullptr, 0, 0, frame.right - frame.left + dx,
                 frame.bottom - frame.top + dy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  for (std::size_t i = 0; i < form::kControlCount; ++i) {
    const form::Place& p = form::kControls[i].place;
    SetWindowPos(controls_[i], nullptr, Pixels(p.left, dpi_), Pixels(p.top, dpi_),
                 Pixels(p.width, dpi_), Pixels(p.height, dpi_), SWP_NOZORDER | SWP_NOACTIVATE);
  }
  for (ResultList& each : lists_) each.fitColumn(dpi_);
}

}  // namespace mwu::win32
