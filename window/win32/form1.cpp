#include "window/win32/form1.h"

#include <commctrl.h>
#include <oleacc.h>
#include <windowsx.h>

#include <algorithm>
#include <new>
#include <string>

#include "engine/u_test.h"
#include "window/display.h"
#include "window/win32/sample_box.h"
#include "window/win32/text.h"
#include "window/win32/wait_cursor.h"

namespace mwu::win32 {

namespace {

constexpr wchar_t kClassName[] = L"Form1";
constexpr std::size_t kSubclassId = 1;
// List rows are never wider than this many pixels at 96 DPI; longer entries
// are always shortened in the middle.
constexpr int kWidestRow = 4000;

COLORREF ToColorRef(form::Colour c) { return RGB(c.red, c.green, c.blue); }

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

UniqueFont MakeFont(const form::Font& font, UINT dpi) {
  const int height =
      -MulDiv(static_cast<int>(font.points * 100 + 0.5), static_cast<int>(dpi), 7200);
  return UniqueFont(CreateFontW(height, 0, 0, 0, font.bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE,
                                FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                                CLEARTYPE_QUALITY, DEFAULT_PITCH | FF_SWISS,
                                ChooseFace(font).c_str()));
}

std::wstring WindowTextOf(HWND control) {
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(control)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(
      GetWindowTextW(control, text.data(), static_cast<int>(text.size()))));
  return text;
}

// Every edit box: Ctrl+A selects all; a multi-line box lets Tab move the focus
// on and keeps its cursor where it was when the focus comes back.
LRESULT CALLBACK EditProc(HWND box, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                          DWORD_PTR) {
  switch (message) {
    case WM_GETDLGCODE: {
      LRESULT code = DefSubclassProc(box, message, wParam, lParam);
      const auto* msg = reinterpret_cast<const MSG*>(lParam);
      if (msg != nullptr && msg->message == WM_KEYDOWN && msg->wParam == VK_TAB) {
        code &= ~(DLGC_WANTALLKEYS | DLGC_WANTTAB);
      }
      if ((GetWindowLongW(box, GWL_STYLE) & ES_MULTILINE) != 0) code &= ~DLGC_HASSETSEL;
      return code;
    }
    case WM_KEYDOWN:
      if (wParam == 'A' && GetKeyState(VK_CONTROL) < 0) {
        SendMessageW(box, EM_SETSEL, 0, -1);
        return 0;
      }
      // Escape hides a tooltip the focus brought, and nothing else: a
      // multi-line edit box would close its window.
      if (wParam == VK_ESCAPE) {
        SendMessageW(GetParent(box), WM_COMMAND, IDCANCEL, 0);
        return 0;
      }
      break;
    case WM_CONTEXTMENU:
      // The window's menu for result boxes: the edit commands and Copy Results.
      SendMessageW(GetParent(box), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(box), lParam);
      return 0;
    case WM_CHAR:
      if (wParam == 1) return 0;  // Ctrl+A's character: no beep
      break;
    case WM_NCDESTROY:
      RemoveWindowSubclass(box, EditProc, kSubclassId);
      break;
    default:
      break;
  }
  return DefSubclassProc(box, message, wParam, lParam);
}

// A result box marks with an ellipsis each side where its text goes on out
// of view.
LRESULT CALLBACK ResultBoxProc(HWND box, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                               DWORD_PTR) {
  if (message == WM_NCDESTROY) RemoveWindowSubclass(box, ResultBoxProc, kSubclassId);
  if (message != WM_PAINT) return DefSubclassProc(box, message, wParam, lParam);
  const LRESULT result = DefSubclassProc(box, message, wParam, lParam);
  const int length = GetWindowTextLengthW(box);
  if (length == 0) return result;
  RECT client;
  GetClientRect(box, &client);
  const LRESULT margins = SendMessageW(box, EM_GETMARGINS, 0, 0);
  const int left = client.left + LOWORD(margins);
  const int right = client.right - HIWORD(margins);
  const LRESULT first = SendMessageW(box, EM_POSFROMCHAR, 0, 0);
  const LRESULT last = SendMessageW(box, EM_POSFROMCHAR, static_cast<WPARAM>(length - 1), 0);
  HDC dc = GetDC(box);
  const auto font = reinterpret_cast<HFONT>(SendMessageW(box, WM_GETFONT, 0, 0));
  const HGDIOBJ old = SelectObject(dc, font);
  SIZE mark;
  GetTextExtentPoint32W(dc, L"\u2026", 1, &mark);
  const std::wstring text = WindowTextOf(box);
  SIZE lastChar;
  GetTextExtentPoint32W(dc, &text.back(), 1, &lastChar);
  const bool hiddenLeft = first == -1 || static_cast<short>(LOWORD(first)) < left;
  const bool hiddenRight = last == -1 || static_cast<short>(LOWORD(last)) + lastChar.cx > right;
  SetBkColor(dc, GetSysColor(COLOR_WINDOW));
  SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
  auto draw = [&](int x) {
    RECT band{x, client.top, x + mark.cx + 2, client.bottom};
    ExtTextOutW(dc, x + 1, client.top + (client.bottom - client.top - mark.cy) / 2, ETO_OPAQUE,
                &band, L"\u2026", 1, nullptr);
  };
  if (hiddenLeft) draw(left - 1);
  if (hiddenRight) draw(right - mark.cx - 1);
  SelectObject(dc, old);
  ReleaseDC(box, dc);
  return result;
}

// Sent by a list to its window when the mouse moves over it (lParam: where),
// so that its tooltip can follow the row under the mouse.
constexpr UINT kListHover = WM_APP + 1;

// A list repaints whole when it scrolls sideways: how each row is shortened
// depends on how much of it is in view.
LRESULT CALLBACK ListProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                          DWORD_PTR) {
  if (message == WM_NCDESTROY) RemoveWindowSubclass(list, ListProc, kSubclassId);
  if (message == WM_MOUSEMOVE) {
    SendMessageW(GetParent(list), kListHover, reinterpret_cast<WPARAM>(list), lParam);
  }
  const LRESULT result = DefSubclassProc(list, message, wParam, lParam);
  if (message == WM_HSCROLL || (message == WM_KEYDOWN && (wParam == VK_LEFT || wParam == VK_RIGHT)))
    InvalidateRect(list, nullptr, FALSE);
  return result;
}

// Screen readers name each box and list as the Qt program does: the label
// that precedes a control in the focus order is not always its own.
void SetAccessibleName(HWND control, const std::wstring& name) {
  IAccPropServices* services = nullptr;
  if (FAILED(CoCreateInstance(CLSID_AccPropServices, nullptr, CLSCTX_INPROC_SERVER,
                              IID_IAccPropServices, reinterpret_cast<void**>(&services)))) {
    return;
  }
  services->SetHwndPropStr(control, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF, PROPID_ACC_NAME,
                           name.c_str());
  services->Release();
}

void SetAccessibleDescription(HWND control, const std::wstring& description) {
  IAccPropServices* services = nullptr;
  if (FAILED(CoCreateInstance(CLSID_AccPropServices, nullptr, CLSCTX_INPROC_SERVER,
                              IID_IAccPropServices, reinterpret_cast<void**>(&services)))) {
    return;
  }
  services->SetHwndPropStr(control, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF,
                           PROPID_ACC_DESCRIPTION, description.c_str());
  services->Release();
}

}  // namespace

HWND Form1::Create(HINSTANCE instance) {
  static const ATOM registered = [instance] {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = WindowProc;
    wc.hInstance = instance;
    wc.hIcon = LoadIconW(instance, L"IDI_MWU");
    wc.hIconSm = static_cast<HICON>(LoadImageW(instance, L"IDI_MWU", IMAGE_ICON,
                                               GetSystemMetrics(SM_CXSMICON),
                                               GetSystemMetrics(SM_CYSMICON), 0));
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = kClassName;
    return RegisterClassExW(&wc);
  }();
  if (registered == 0 || !RegisterSampleBox(instance)) return nullptr;
  const std::wstring caption = Widen(form::WindowCaption());
  return CreateWindowExW(0, kClassName, caption.c_str(), WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN,
                         CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr,
                         nullptr, instance, nullptr);
}

Form1* Form1::FromWindow(HWND window) {
  return reinterpret_cast<Form1*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

bool Form1::TranslateKeys(HWND window, MSG* msg) {
  if (msg->message == WM_KEYDOWN && msg->wParam == 'C' && GetKeyState(VK_CONTROL) < 0 &&
      GetKeyState(VK_SHIFT) < 0 && GetKeyState(VK_MENU) >= 0 &&
      (msg->hwnd == window || IsChild(window, msg->hwnd))) {
    SendMessageW(window, WM_COMMAND, kCopyResultsId, 0);
    return true;
  }
  return IsDialogMessageW(window, msg) != FALSE;
}

int Form1::RunMessageLoop(HWND window) {
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    if (TranslateKeys(window, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return static_cast<int>(msg.wParam);
}

Form1::Form1(HWND window) : window_(window) {}

HWND Form1::control(std::string_view name) const {
  for (std::size_t i = 0; i < kControlCount; ++i) {
    if (name == form::kControls[i].name) return controls_[i];
  }
  return nullptr;
}

LRESULT CALLBACK Form1::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  Form1* self = FromWindow(window);
  if (message == WM_NCCREATE) {
    self = new Form1(window);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  if (self == nullptr) return DefWindowProcW(window, message, wParam, lParam);
  LRESULT result = 0;
  try {
    result = self->handle(message, wParam, lParam);
  } catch (const std::bad_alloc&) {
    // The last resort for a step that ran out of memory where nothing caught
    // it: the step is dropped and the program goes on, with the user's text.
    result = 0;
  }
  if (message == WM_NCDESTROY) {
    SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    delete self;
  }
  return result;
}

LRESULT Form1::handle(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      onCreate();
      return 0;
    case WM_DPICHANGED:
      onDpiChanged(HIWORD(wParam), reinterpret_cast<const RECT*>(lParam));
      return 0;
    case WM_CTLCOLORSTATIC:
      return onColourStatic(reinterpret_cast<HDC>(wParam));
    case WM_COMMAND:
      onCommand(LOWORD(wParam), HIWORD(wParam));
      return 0;
    case WM_NOTIFY:
      return onNotify(reinterpret_cast<NMHDR*>(lParam));
    case kListHover:
      onListHover(listIndex(reinterpret_cast<HWND>(wParam)),
                  {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      return 0;
    case WM_CONTEXTMENU: {
      const auto from = reinterpret_cast<HWND>(wParam);
      const POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      if (const std::size_t list = listIndex(from); list < lists_.size()) {
        onListMenu(list, at);
        return 0;
      }
      if (from != window_ && IsChild(window_, from) &&
          form::kControls[static_cast<std::size_t>(GetDlgCtrlID(from) - kFirstId)].kind !=
              form::Kind::SampleBox) {
        onBoxMenu(from, at);
        return 0;
      }
      return DefWindowProcW(window_, message, wParam, lParam);
    }
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcW(window_, message, wParam, lParam);
  }
}

void Form1::onCreate() {
  dpi_ = WindowDpi(window_);
  background_.reset(CreateSolidBrush(ToColorRef(form::kBackground)));
  SetClassLongPtrW(window_, GCLP_HBRBACKGROUND, reinterpret_cast<LONG_PTR>(background_.get()));
  toolTips_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP,
                              CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, window_,
                              nullptr, nullptr, nullptr);
  SendMessageW(toolTips_, TTM_SETMAXTIPWIDTH, 0, 600);
  // A second tooltip, placed below a box that the keyboard brings the focus
  // to, and shown until the focus leaves or Escape is pressed.
  focusTips_ =
      CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                      WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT, CW_USEDEFAULT,
                      CW_USEDEFAULT, CW_USEDEFAULT, window_, nullptr, nullptr, nullptr);
  SendMessageW(focusTips_, TTM_SETMAXTIPWIDTH, 0, 600);
  TTTOOLINFOW focusTool{};
  focusTool.cbSize = sizeof(focusTool);
  focusTool.uFlags = TTF_TRACK | TTF_ABSOLUTE;
  focusTool.hwnd = window_;
  focusTool.uId = 1;
  focusTool.lpszText = const_cast<wchar_t*>(L"");
  SendMessageW(focusTips_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&focusTool));
  for (std::size_t i = 0; i < kControlCount; ++i) createControl(i);
  orderForTab();
  createFonts();
  layOut();
  load();
  SetFocus(control(form::kFocusOrder.front()));
}

void Form1::createControl(std::size_t index) {
  const form::Control& c = form::kControls[index];
  const std::wstring caption = Widen(c.caption);
  const auto id = reinterpret_cast<HMENU>(static_cast<INT_PTR>(kFirstId + index));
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
    case form::Kind::List:
      className = WC_LISTVIEWW;
      style |= WS_TABSTOP | LVS_REPORT | LVS_OWNERDATA | LVS_NOCOLUMNHEADER | LVS_SHOWSELALWAYS;
      exStyle = WS_EX_CLIENTEDGE;
      break;
    case form::Kind::Button:
      className = WC_BUTTONW;
      style |= WS_TABSTOP | BS_PUSHBUTTON;
      break;
  }
  HWND hwnd =
      CreateWindowExW(exStyle, className, c.kind == form::Kind::List ? L"" : caption.c_str(), style,
                      0, 0, 0, 0, window_, id, nullptr, nullptr);
  controls_[index] = hwnd;
  if (c.kind == form::Kind::ResultBox || c.kind == form::Kind::VerdictBox) {
    SendMessageW(hwnd, EM_SETLIMITTEXT, 0, 0);  // no 32,767-character limit
    SetWindowSubclass(hwnd, EditProc, kSubclassId, 0);
  }
  if (c.kind == form::Kind::ResultBox) SetWindowSubclass(hwnd, ResultBoxProc, kSubclassId, 0);
  if (c.kind == form::Kind::List) {
    ListView_SetExtendedListViewStyle(hwnd, LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER);
    LVCOLUMNW column{};
    column.mask = LVCF_WIDTH;
    column.cx = 100;
    ListView_InsertColumn(hwnd, 0, &column);
    SetWindowSubclass(hwnd, ListProc, kSubclassId, 0);
    lists_[static_cast<std::size_t>(c.name[4] - '1')] = hwnd;
    // The list's tooltip asks for its text each time it shows: what the row
    // under the mouse needs said, or else the list's own caption.
    listCaptions_[static_cast<std::size_t>(c.name[4] - '1')] = caption;
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof(tool);
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = window_;
    tool.uId = reinterpret_cast<UINT_PTR>(hwnd);
    tool.lpszText = LPSTR_TEXTCALLBACKW;
    SendMessageW(toolTips_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
  }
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
  for (std::size_t i = 0; i < kControlCount; ++i) {
    const form::Font* font = form::kControls[i].font;
    HFONT handle = defaultFont_.get();
    if (font != nullptr) {
      auto& owned = fonts_[font];
      if (!owned) owned = MakeFont(*font, dpi_);
      handle = owned.get();
    }
    SendMessageW(controls_[i], WM_SETFONT, reinterpret_cast<WPARAM>(handle), TRUE);
  }
  for (HWND tips : {toolTips_, focusTips_}) {
    SendMessageW(tips, WM_SETFONT, reinterpret_cast<WPARAM>(defaultFont_.get()), FALSE);
  }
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
  for (std::size_t i = 0; i < kControlCount; ++i) {
    const form::Place& p = form::kControls[i].place;
    SetWindowPos(controls_[i], nullptr, Pixels(p.left, dpi_), Pixels(p.top, dpi_),
                 Pixels(p.width, dpi_), Pixels(p.height, dpi_), SWP_NOZORDER | SWP_NOACTIVATE);
  }
  for (std::size_t list = 0; list < lists_.size(); ++list) fitListColumn(list);
}

void Form1::onDpiChanged(UINT dpi, const RECT* suggested) {
  dpi_ = dpi;
  if (suggested != nullptr) {
    SetWindowPos(window_, nullptr, suggested->left, suggested->top,
                 suggested->right - suggested->left, suggested->bottom - suggested->top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  }
  createFonts();
  layOut();
  InvalidateRect(window_, nullptr, TRUE);
}

LRESULT Form1::onColourStatic(HDC dc) {
  SetBkColor(dc, ToColorRef(form::kBackground));
  // Black on the yellow, whatever colours the desktop's theme gives text.
  SetTextColor(dc, RGB(0, 0, 0));
  return reinterpret_cast<LRESULT>(background_.get());
}

void Form1::onCommand(int id, UINT code) {
  const std::string_view name = id >= kFirstId && id < kFirstId + static_cast<int>(kControlCount)
                                    ? form::kControls[static_cast<std::size_t>(id - kFirstId)].name
                                    : "";
  if (code == EN_ERRSPACE && (name == "Text1" || name == "Text2")) {
    const long long lines = FailedPasteLines(control(name));
    const auto step = lines != 0 ? form::FailedStep::Paste : form::FailedStep::Edit;
    showFailure(step, form::OutOfMemoryText(step, name == "Text1" ? 'A' : 'B', lines));
    return;
  }
  if (id == kCopyResultsId) {
    copyResults();
    return;
  }
  if (id == IDCANCEL) {  // Escape
    hideFocusTip();
    return;
  }
  const form::Kind kind = name.empty()
                              ? form::Kind::Label
                              : form::kControls[static_cast<std::size_t>(id - kFirstId)].kind;
  const bool resultBox = kind == form::Kind::ResultBox || kind == form::Kind::VerdictBox;
  if (resultBox && code == EN_SETFOCUS) {
    // From the keyboard, not a click: show what a hover would.
    if (GetKeyState(VK_LBUTTON) >= 0 && GetKeyState(VK_RBUTTON) >= 0) showFocusTip(control(name));
    return;
  }
  if (resultBox && code == EN_KILLFOCUS) {
    hideFocusTip();
    return;
  }
  if (code != BN_CLICKED) return;
  if (name == "Command1") computeClicked();
  if (name == "Command2") DestroyWindow(window_);
}

// Load: every text box starts empty.
void Form1::load() {
  for (int i = 1; i <= 9; ++i) SetWindowTextW(control("Text" + std::to_string(i)), L"");
  showVerdict({});
}

void Form1::computeClicked() {
  const WaitCursor wait;
  clearLists();
  try {
    compute();
  } catch (const std::bad_alloc&) {
    long long values = 0;
    for (const char* box : {"Text1", "Text2"}) {
      if (const SampleText* text = SampleBoxText(control(box))) values += text->valueCount();
    }
    showFailure(form::FailedStep::Compute,
                form::OutOfMemoryText(form::FailedStep::Compute, 'A', values));
  }
}

void Form1::clearLists() {
  for (std::size_t list = 0; list < lists_.size(); ++list) {
    ListView_SetItemCountEx(lists_[list], 0, 0);
    entries_[list] = {};
  }
}

// What a step that ran out of memory says, in the verdict box; a failed
// COMPUTE clears the lists and the other results.
void Form1::showFailure(form::FailedStep step, const std::string& message) {
  if (!form::FailureClearsResults(step)) {
    showVerdict(form::VerdictAfterFailure(message, verdict_));
    return;
  }
  verdict_.clear();
  clearLists();
  report_.clear();
  for (int i = 3; i <= 9; ++i) showResult(control("Text" + std::to_string(i)), {});
  showVerdict(message);
  setToolTip(control("Text10"), {});
  SetAccessibleDescription(control("Text10"), {});
}

void Form1::compute() {
  const std::string sampleA = Narrow(WindowTextOf(control("Text1")));
  const std::string sampleB = Narrow(WindowTextOf(control("Text2")));
  TestResult result = ComputeTest(sampleA, sampleB);
  const auto shown = form::ShownResult(result);
  const form::Findings findings = form::FindingsOf(result);
  const std::wstring p = WithCrLf(Widen(form::VerdictNote(findings)));
  const std::string uNote = form::UNote(findings);
  entries_ = {std::move(result.combined), std::move(result.ranksA), std::move(result.ranksB)};
  describeMisreadRows();
  for (std::size_t list = 0; list < lists_.size(); ++list) {
    fitListColumn(list);
    ListView_SetItemCountEx(lists_[list], static_cast<int>(entries_[list].size()), 0);
    InvalidateRect(lists_[list], nullptr, TRUE);
  }
  for (const auto& [name, text] : shown) {
    if (std::string_view(name) == "Text10") {
      verdict_ = text;
      showVerdict(text);
    } else {
      showResult(control(name), text, std::string_view(name) == "Text9" ? uNote : std::string());
    }
  }
  setToolTip(control("Text10"), p);
  SetAccessibleDescription(control("Text10"), p);
  report_ = form::Report(findings);
}

// Screen readers read what was read of a value not read as typed as its
// row's description. Rows are annotated one by one, so only the first few
// hundred of a list are; the tooltip covers every row.
void Form1::describeMisreadRows() {
  constexpr std::size_t kDescribed = 256;
  IAccPropServices* services = nullptr;
  if (FAILED(CoCreateInstance(CLSID_AccPropServices, nullptr, CLSCTX_INPROC_SERVER,
                              IID_IAccPropServices, reinterpret_cast<void**>(&services)))) {
    return;
  }
  const MSAAPROPID description = PROPID_ACC_DESCRIPTION;
  for (std::size_t list = 0; list < lists_.size(); ++list) {
    for (const DWORD child : described_[list]) {
      services->ClearHwndProps(lists_[list], static_cast<DWORD>(OBJID_CLIENT), child, &description,
                               1);
    }
    described_[list].clear();
    for (std::size_t row = 0; row < entries_[list].size(); ++row) {
      if (described_[list].size() == kDescribed) break;
      const std::string note = form::ReadingNote(form::EntryValue(entries_[list][row]));
      if (note.empty()) continue;
      const auto child = static_cast<DWORD>(row + 1);
      services->SetHwndPropStr(lists_[list], static_cast<DWORD>(OBJID_CLIENT), child,
                               PROPID_ACC_DESCRIPTION, Widen(note).c_str());
      described_[list].push_back(child);
    }
  }
  services->Release();
}

// A result is shown from its first character; a text wider than its box is
// also the box's tooltip and accessible description, above `note`.
void Form1::showResult(HWND box, const std::string& text, const std::string& note) {
  const std::wstring wide = WithCrLf(Widen(text));
  SetWindowTextW(box, wide.c_str());
  SendMessageW(box, EM_SETSEL, 0, 0);
  SendMessageW(box, EM_SCROLLCARET, 0, 0);
  RECT client;
  GetClientRect(box, &client);
  const LRESULT margins = SendMessageW(box, EM_GETMARGINS, 0, 0);
  const bool multiLine = (GetWindowLongW(box, GWL_STYLE) & ES_MULTILINE) != 0;
  const bool overflows = !multiLine && textWidth(box, wide) > client.right - client.left -
                                                                  LOWORD(margins) - HIWORD(margins);
  std::wstring description = overflows ? wide : std::wstring();
  if (!note.empty()) description += (description.empty() ? L"" : L"\r\n") + Widen(note);
  setToolTip(box, description);
  SetAccessibleDescription(box, description);
}

// The verdict box's text, with a scroll bar only while it does not fit.
void Form1::showVerdict(const std::string& text) {
  HWND box = control("Text10");
  SetWindowTextW(box, WithCrLf(Widen(text)).c_str());
  RECT client;
  GetClientRect(box, &client);
  HDC dc = GetDC(box);
  const HGDIOBJ old =
      SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(box, WM_GETFONT, 0, 0)));
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  SelectObject(dc, old);
  ReleaseDC(box, dc);
  const auto lines = static_cast<LONG>(SendMessageW(box, EM_GETLINECOUNT, 0, 0));
  ShowScrollBar(box, SB_VERT, lines * metrics.tmHeight > client.bottom - client.top);
  SendMessageW(box, EM_SETSEL, 0, 0);
  SendMessageW(box, EM_SCROLLCARET, 0, 0);
}

// Below the box, in the window's own tooltip style.
void Form1::showFocusTip(HWND box) {
  const auto it = tips_.find(box);
  RECT place;
  GetWindowRect(box, &place);
  showTipBelow(it == tips_.end() ? std::wstring() : it->second, place);
}

// `text` (if any) just below `place` (in screen coordinates), until the
// focus moves on.
void Form1::showTipBelow(std::wstring text, const RECT& place) {
  hideFocusTip();
  if (text.empty()) return;
  focusTip_ = std::move(text);
  TTTOOLINFOW tool{};
  tool.cbSize = sizeof(tool);
  tool.hwnd = window_;
  tool.uId = 1;
  tool.lpszText = focusTip_.data();
  SendMessageW(focusTips_, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
  SendMessageW(focusTips_, TTM_TRACKPOSITION, 0, MAKELPARAM(place.left, place.bottom + 2));
  SendMessageW(focusTips_, TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&tool));
}

void Form1::hideFocusTip() {
  TTTOOLINFOW tool{};
  tool.cbSize = sizeof(tool);
  tool.hwnd = window_;
  tool.uId = 1;
  SendMessageW(focusTips_, TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&tool));
}

void Form1::setToolTip(HWND control, std::wstring text) {
  TTTOOLINFOW tool{};
  tool.cbSize = sizeof(tool);
  tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  tool.hwnd = window_;
  tool.uId = reinterpret_cast<UINT_PTR>(control);
  tips_[control] = std::move(text);
  tool.lpszText = tips_[control].data();
  // Adding a tool that is there already adds a second one, behind which the
  // first, with the old text, goes on showing: the old one goes first.
  SendMessageW(toolTips_, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
  if (!tips_[control].empty()) {
    SendMessageW(toolTips_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
  }
}

int Form1::textWidth(HWND control, std::wstring_view text) const {
  HDC dc = GetDC(control);
  const HGDIOBJ old =
      SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)));
  SIZE size{};
  GetTextExtentPoint32W(dc, text.data(), static_cast<int>(text.size()), &size);
  SelectObject(dc, old);
  ReleaseDC(control, dc);
  return size.cx;
}

// What a row's tooltip says: what was read, for a value not read as typed;
// the whole entry, for one wider than the list; otherwise nothing.
std::wstring Form1::rowTip(std::size_t list, std::size_t row) const {
  if (row >= entries_[list].size()) return {};
  std::wstring text = Widen(form::ReadingNote(form::EntryValue(entries_[list][row])));
  if (text.empty() && isWiderThanList(list, row)) text = entryText(list, row);
  return text;
}

std::wstring Form1::rowTip(std::string_view list, int row) const {
  const std::size_t index = listIndex(control(list));
  return index < lists_.size() && row >= 0 ? rowTip(index, static_cast<std::size_t>(row))
                                           : std::wstring();
}

// The tooltip follows the row under the mouse: when that changes, it asks
// for its text again.
void Form1::onListHover(std::size_t list, POINT at) {
  if (list >= lists_.size()) return;
  LVHITTESTINFO hit{};
  hit.pt = at;
  const int row = ListView_HitTest(lists_[list], &hit);
  if (row == hoveredRow_[list]) return;
  hoveredRow_[list] = row;
  SendMessageW(toolTips_, TTM_UPDATE, 0, 0);
}

std::size_t Form1::listIndex(HWND list) const {
  return static_cast<std::size_t>(std::find(lists_.begin(), lists_.end(), list) - lists_.begin());
}

// An entry as UTF-16; one of megabytes keeps its start and its end (with its
// tag and rank) and leaves out the middle.
std::wstring Form1::entryText(std::size_t list, std::size_t row) const {
  const std::string_view entry = entries_[list][row];
  const display::ShownEntry shown = display::ShownPart(entry);
  if (!shown.cut) return Widen(entry);
  return Widen(shown.head) + static_cast<wchar_t>(display::kEllipsis) + Widen(shown.tail);
}

bool Form1::isWiderThanList(std::size_t list, std::size_t row) const {
  RECT client;
  GetClientRect(lists_[list], &client);
  return textWidth(lists_[list], entryText(list, row)) + 12 > client.right;
}

// The column is as wide as the widest entries, which are found by their
// character counts and measured a few at a time.
void Form1::fitListColumn(std::size_t list) {
  HWND view = lists_[list];
  const mwu::EntryList& entries = entries_[list];
  const auto longest = display::LongestRows(
      entries.size(), [&](std::size_t row) { return display::Utf8Length(entries[row]); });
  int widest = 0;
  for (const std::size_t row : longest)
    widest = std::max(widest, textWidth(view, entryText(list, row)));
  RECT client;
  GetClientRect(view, &client);
  // The room beside the vertical scroll bar, once the rows need one.
  int room = client.right;
  if ((GetWindowLongW(view, GWL_STYLE) & WS_VSCROLL) == 0 &&
      entries.size() > static_cast<std::size_t>(ListView_GetCountPerPage(view))) {
    room -= MulDiv(GetSystemMetrics(SM_CXVSCROLL), static_cast<int>(dpi_), 96);
  }
  const int limit = MulDiv(kWidestRow, static_cast<int>(dpi_), 96);
  // The widest rows were chosen by their length in characters; a row of the
  // same length may be a little wider, so leave room for two more digits.
  const int slack = 2 * textWidth(view, L"0");
  ListView_SetColumnWidth(view, 0, std::max(room, std::min(limit, widest + 12 + slack)));
}

LRESULT Form1::onNotify(NMHDR* header) {
  if (header->hwndFrom == toolTips_ && header->code == TTN_GETDISPINFOW) {
    auto* info = reinterpret_cast<NMTTDISPINFOW*>(header);
    const std::size_t list = listIndex(reinterpret_cast<HWND>(header->idFrom));
    if (list < lists_.size()) {
      listTip_ = hoveredRow_[list] >= 0 ? rowTip(list, static_cast<std::size_t>(hoveredRow_[list]))
                                        : std::wstring();
      if (listTip_.empty()) listTip_ = listCaptions_[list];
      info->lpszText = listTip_.data();
    }
    return 0;
  }
  const std::size_t list = listIndex(header->hwndFrom);
  if (list >= lists_.size()) return 0;
  switch (header->code) {
    case LVN_GETDISPINFOW: {
      // What a screen reader reads: the whole entry, as far as it fits.
      auto* info = reinterpret_cast<NMLVDISPINFOW*>(header);
      const auto row = static_cast<std::size_t>(info->item.iItem);
      if ((info->item.mask & LVIF_TEXT) != 0 && row < entries_[list].size() &&
          info->item.cchTextMax > 0) {
        const std::wstring text = entryText(list, row);
        const std::size_t n =
            std::min(text.size(), static_cast<std::size_t>(info->item.cchTextMax - 1));
        text.copy(info->item.pszText, n);
        info->item.pszText[n] = L'\0';
      }
      return 0;
    }
    case LVN_GETINFOTIPW: {
      // What was read, for a value not read as typed; the whole entry, for
      // one wider than the list.
      auto* tip = reinterpret_cast<NMLVGETINFOTIPW*>(header);
      const auto row = static_cast<std::size_t>(tip->iItem);
      if (row >= entries_[list].size() || tip->cchTextMax <= 0) return 0;
      const std::wstring text = rowTip(list, row);
      if (!text.empty()) {
        const std::size_t n = std::min(text.size(), static_cast<std::size_t>(tip->cchTextMax - 1));
        text.copy(tip->pszText, n);
        tip->pszText[n] = L'\0';
      }
      return 0;
    }
    case NM_CUSTOMDRAW:
      return onListDraw(list, reinterpret_cast<NMLVCUSTOMDRAW*>(header));
    case NM_SETFOCUS: {
      // Entered from the keyboard: a row has the focus, and shows it.
      HWND view = lists_[list];
      if (ListView_GetItemCount(view) > 0 && ListView_GetNextItem(view, -1, LVNI_FOCUSED) < 0) {
        ListView_SetItemState(view, 0, LVIS_FOCUSED, LVIS_FOCUSED);
      }
      return 0;
    }
    case NM_KILLFOCUS:
      hideFocusTip();
      return 0;
    case LVN_ITEMCHANGED: {
      // The keyboard moved the focus to a row: its note, if it has one, at
      // the row, as a hover over it shows.
      const auto* change = reinterpret_cast<NMLISTVIEW*>(header);
      HWND view = lists_[list];
      const bool toRow = (change->uChanged & LVIF_STATE) != 0 && change->iItem >= 0 &&
                         (change->uNewState & LVIS_FOCUSED) != 0 &&
                         (change->uOldState & LVIS_FOCUSED) == 0;
      if (toRow && GetFocus() == view && GetKeyState(VK_LBUTTON) >= 0 &&
          GetKeyState(VK_RBUTTON) >= 0) {
        RECT place{};
        place.left = LVIR_BOUNDS;
        SendMessageW(view, LVM_GETITEMRECT, static_cast<WPARAM>(change->iItem),
                     reinterpret_cast<LPARAM>(&place));
        MapWindowPoints(view, nullptr, reinterpret_cast<POINT*>(&place), 2);
        showTipBelow(rowTip(list, static_cast<std::size_t>(change->iItem)), place);
      }
      return 0;
    }
    case LVN_KEYDOWN: {
      // Ctrl+C copies the selected entries; Ctrl+A selects them all.
      const WORD key = reinterpret_cast<NMLVKEYDOWN*>(header)->wVKey;
      if (GetKeyState(VK_CONTROL) < 0 && key == 'C') copySelected(list);
      if (GetKeyState(VK_CONTROL) < 0 && key == 'A') {
        ListView_SetItemState(lists_[list], -1, LVIS_SELECTED, LVIS_SELECTED);
      }
      return 0;
    }
    default:
      return 0;
  }
}

// The selected entries, whole (not as drawn), one per line in list order,
// CR LF between lines, onto the clipboard.
void Form1::copySelected(std::size_t list) const {
  HWND view = lists_[list];
  const int count = ListView_GetItemCount(view);
  std::vector<form::RowRange> ranges;
  if (count > 0 && ListView_GetSelectedCount(view) == static_cast<UINT>(count)) {
    ranges.emplace_back(0, static_cast<std::size_t>(count) - 1);  // all of it, without a walk
  } else {
    for (int row = ListView_GetNextItem(view, -1, LVNI_SELECTED); row >= 0;
         row = ListView_GetNextItem(view, row, LVNI_SELECTED)) {
      const auto at = static_cast<std::size_t>(row);
      if (!ranges.empty() && ranges.back().second + 1 == at) {
        ranges.back().second = at;
      } else {
        ranges.emplace_back(at, at);
      }
    }
  }
  const std::wstring text = Widen(form::JoinedRows(entries_[list], ranges, "\r\n"));
  SetClipboardText(window_, text, form::RowsTable(entries_[list], std::move(ranges)));
}

// The whole result, as tab-separated rows for spreadsheets and e-mail and as
// an HTML table for word processors; nothing before the first COMPUTE.
void Form1::copyResults() const {
  if (report_.empty()) return;
  SetClipboardText(window_, WithCrLf(Widen(form::ReportText(report_))), form::ReportHtml(report_));
}

// A result box's menu: the edit box's own commands, then Copy Results.
void Form1::onBoxMenu(HWND box, POINT at) {
  DWORD start = 0;
  DWORD end = 0;
  SendMessageW(box, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  const bool selected = start != end;
  // Each command is a message to the box; a null label is a separator, and
  // the message 0 is Copy Results.
  struct Command {
    const wchar_t* label;
    UINT message;
    LPARAM lParam;
    bool enabled;
  };
  const Command commands[] = {
      {L"&Undo\tCtrl+Z", WM_UNDO, 0, SendMessageW(box, EM_CANUNDO, 0, 0) != 0},
      {nullptr, 0, 0, false},
      {L"Cu&t\tCtrl+X", WM_CUT, 0, selected},
      {L"&Copy\tCtrl+C", WM_COPY, 0, selected},
      {L"&Paste\tCtrl+V", WM_PASTE, 0, IsClipboardFormatAvailable(CF_UNICODETEXT) != 0},
      {L"&Delete\tDel", WM_CLEAR, 0, selected},
      {nullptr, 0, 0, false},
      {L"Select &All\tCtrl+A", EM_SETSEL, -1, GetWindowTextLengthW(box) > 0},
      {nullptr, 0, 0, false},
      {L"Copy &Results\tCtrl+Shift+C", 0, 0, !report_.empty()},
  };
  HMENU menu = CreatePopupMenu();
  for (UINT id = 1; const Command& command : commands) {
    if (command.label == nullptr) {
      AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    } else {
      AppendMenuW(menu, MF_STRING | (command.enabled ? MF_ENABLED : MF_GRAYED), id, command.label);
    }
    ++id;
  }
  if (at.x == -1 && at.y == -1) {  // from the keyboard: below the box's corner
    RECT place;
    GetWindowRect(box, &place);
    at = {place.left, place.bottom};
  }
  const auto chosen = static_cast<UINT>(
      TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, at.x, at.y, 0, window_, nullptr));
  DestroyMenu(menu);
  if (chosen == 0 || chosen > std::size(commands)) return;
  const Command& command = commands[chosen - 1];
  if (command.message == 0) {
    copyResults();
  } else {
    SendMessageW(box, command.message, 0, command.lParam);
  }
}

void Form1::onListMenu(std::size_t list, POINT at) {
  enum : UINT { kCopy = 1, kSelectAll };
  HMENU menu = CreatePopupMenu();
  const bool selected = ListView_GetSelectedCount(lists_[list]) > 0;
  AppendMenuW(menu, MF_STRING | (selected ? MF_ENABLED : MF_GRAYED), kCopy, L"&Copy\tCtrl+C");
  AppendMenuW(menu, MF_STRING | (entries_[list].empty() ? MF_GRAYED : MF_ENABLED), kSelectAll,
              L"Select &All\tCtrl+A");
  if (at.x == -1 && at.y == -1) {  // from the keyboard: at the list's corner
    at = {0, 0};
    ClientToScreen(lists_[list], &at);
  }
  const auto chosen = static_cast<UINT>(
      TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, at.x, at.y, 0, window_, nullptr));
  DestroyMenu(menu);
  if (chosen == kCopy) copySelected(list);
  if (chosen == kSelectAll) ListView_SetItemState(lists_[list], -1, LVIS_SELECTED, LVIS_SELECTED);
}

std::wstring Form1::toolTip(HWND control) const {
  if (const std::size_t list = listIndex(control); list < lists_.size()) return listCaptions_[list];
  const auto it = tips_.find(control);
  return it == tips_.end() ? std::wstring() : it->second;
}

// Each row is drawn by the list's rule: a row that does not fit the part of
// the list in view leaves out the middle of its value, never its tag and rank.
// A row is drawn whole from where it stands, scrolled or not, so that the
// scroll bar shows all of it; it is shortened only where it is wider than
// everything the scroll can show (the column).
std::wstring Form1::shownText(std::size_t list, std::size_t row, HDC dc) const {
  const int width =
      ListView_GetColumnWidth(lists_[list], 0) - 2 * MulDiv(6, static_cast<int>(dpi_), 96);
  const std::wstring entry = entryText(list, row);
  return display::ElideEntry(std::wstring_view(entry), [&](std::wstring_view candidate) {
    SIZE size{};
    GetTextExtentPoint32W(dc, candidate.data(), static_cast<int>(candidate.size()), &size);
    return size.cx <= width;
  });
}

std::wstring Form1::shownText(std::string_view list, int row) const {
  const std::size_t index = listIndex(control(list));
  if (index >= lists_.size() || row < 0 ||
      static_cast<std::size_t>(row) >= entries_[index].size()) {
    return {};
  }
  HWND view = lists_[index];
  HDC dc = GetDC(view);
  const HGDIOBJ old =
      SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(view, WM_GETFONT, 0, 0)));
  std::wstring shown = shownText(index, static_cast<std::size_t>(row), dc);
  SelectObject(dc, old);
  ReleaseDC(view, dc);
  return shown;
}

LRESULT Form1::onListDraw(std::size_t list, NMLVCUSTOMDRAW* draw) {
  if (draw->nmcd.dwDrawStage == CDDS_PREPAINT) return CDRF_NOTIFYITEMDRAW;
  if (draw->nmcd.dwDrawStage != CDDS_ITEMPREPAINT) return CDRF_DODEFAULT;
  HWND view = lists_[list];
  const auto row = static_cast<std::size_t>(draw->nmcd.dwItemSpec);
  if (row >= entries_[list].size()) return CDRF_DODEFAULT;
  HDC dc = draw->nmcd.hdc;
  RECT item{};
  item.left = LVIR_BOUNDS;
  SendMessageW(view, LVM_GETITEMRECT, row, reinterpret_cast<LPARAM>(&item));
  const bool selected = ListView_GetItemState(view, static_cast<int>(row), LVIS_SELECTED) != 0;
  const bool focused = GetFocus() == view;
  FillRect(dc, &item,
           GetSysColorBrush(selected ? (focused ? COLOR_HIGHLIGHT : COLOR_BTNFACE) : COLOR_WINDOW));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(selected && focused ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
  const int margin = MulDiv(6, static_cast<int>(dpi_), 96);
  // A value not read as typed: its text in the warning colour, and a bar of
  // that colour in the row's margin.
  if (CheckReading(form::EntryValue(entries_[list][row])).kind != Reading::Kind::AsTyped) {
    const COLORREF window = GetSysColor(COLOR_WINDOW);
    const form::Colour c =
        form::MisreadColour({GetRValue(window), GetGValue(window), GetBValue(window)});
    const COLORREF warning = RGB(c.red, c.green, c.blue);
    if (!(selected && focused)) SetTextColor(dc, warning);
    RECT bar{item.left, item.top + 1, item.left + std::max(2, margin / 2), item.bottom - 1};
    const UniqueBrush brush(CreateSolidBrush(warning));
    FillRect(dc, &bar, brush.get());
  }
  const std::wstring shown = shownText(list, row, dc);
  RECT text = item;
  text.left += margin;
  DrawTextW(dc, shown.c_str(), static_cast<int>(shown.size()), &text,
            DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  // The row the keyboard is on, whether or not it is selected.
  if (focused && ListView_GetItemState(view, static_cast<int>(row), LVIS_FOCUSED) != 0) {
    DrawFocusRect(dc, &item);
  }
  return CDRF_SKIPDEFAULT;
}

}  // namespace mwu::win32
