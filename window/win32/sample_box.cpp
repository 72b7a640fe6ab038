#include "window/win32/sample_box.h"

#include <imm.h>
#include <windowsx.h>

#include <algorithm>
#include <cmath>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

#include "window/sample_control.h"
#include "window/sample_text.h"
#include "window/win32/sample_box_accessible.h"
#include "window/win32/text.h"
#include "window/win32/wait_cursor.h"

namespace mwu::win32 {

namespace {

using Pos = SampleText::Pos;

constexpr int kMargin = 3;  // pixels between the border and the text, at 96 DPI

std::u16string_view View(const wchar_t* text, std::size_t size) {
  return {reinterpret_cast<const char16_t*>(text), size};
}

const wchar_t* Chars(const std::u16string& text) {
  return reinterpret_cast<const wchar_t*>(text.c_str());
}

class SampleBox final : public SampleBoxHost, private SampleControl::Host {
 public:
  explicit SampleBox(HWND box) : box_(box) {}
  ~SampleBox() = default;
  SampleBox(const SampleBox&) = delete;
  SampleBox& operator=(const SampleBox&) = delete;

  LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);
  void setAccessibleName(std::wstring name) { name_ = std::move(name); }
  IRawElementProviderSimple* provider() { return accessibility_.provider(); }
  [[nodiscard]] long long failedPasteLines() const { return failedPasteLines_; }
  // Tells the parent (EN_ERRSPACE) that a step could not get the memory it
  // needed (a paste of `pastedLines` lines, 0 for another step); the text is
  // as it was.
  void failed(long long pastedLines = 0);

  // What screen readers read and edit the box through.
  [[nodiscard]] HWND window() const override { return box_; }
  [[nodiscard]] const SampleText& model() const override { return control_.text(); }
  [[nodiscard]] const std::wstring& accessibleName() const override { return name_; }
  void replace(Pos start, Pos end, std::u16string_view text) override {
    control_.replace(start, end, text);
  }
  void select(Pos anchor, Pos cursor) override { control_.select(anchor, cursor); }
  void scrollIntoView(Pos position) override { control_.ensureVisible(position); }
  [[nodiscard]] RECT characterRect(Pos position) const override;
  [[nodiscard]] Pos positionAt(POINT point) const override;
  [[nodiscard]] SampleText::Range visibleRange() const override;

 private:
  using Command = SampleControl::Command;

  // What the shared control asks of the box.
  double advance(Pos position, double x) override {
    return advanceOf(position, static_cast<int>(x));
  }
  void scrolled() override;
  void edited() override;
  void cursorMoved(Pos /*cursor*/, Pos /*anchor*/) override;
  void ranOutOfMemory(long long pastedLines) override { failed(pastedLines); }
  void busy(bool on) override;
  void copyToClipboard(std::u16string_view text) override {
    SetClipboardText(box_, WithCrLf(text));
  }
  [[nodiscard]] bool clipboardHasText() const override {
    return IsClipboardFormatAvailable(CF_UNICODETEXT) != FALSE;
  }
  void pasteFromClipboard() override;
  [[nodiscard]] Pos changeTextLimit() const override { return kReadAloudChars; }

  // Measures
  [[nodiscard]] int margin() const { return MulDiv(kMargin, static_cast<int>(dpi()), 96); }
  [[nodiscard]] UINT dpi() const;
  [[nodiscard]] int advanceOf(Pos position, int x) const;
  [[nodiscard]] RECT textArea() const;
  [[nodiscard]] RECT onScreen(const SampleControl::Rect& r) const;
  void measureFont();

  // View
  void updateViewport();
  void updateScrollBars();
  void placeCaret();
  void placeComposition();
  void scrollTo(Pos line, double x) { control_.scrollTo(line, x); }
  void paint();

  // Keyboard and menu
  bool onKeyDown(UINT key);
  void onChar(wchar_t c);
  void contextMenu(POINT at);

  HWND box_;
  // Measuring does not change what the box shows.
  mutable SampleControl control_{*this};
  HFONT font_ = nullptr;
  int lineHeight_ = 16;
  int ascent_ = 12;
  bool selecting_ = false;
  int busy_ = 0;  // steps that show the wait cursor
  HCURSOR cursorBeforeBusy_ = nullptr;
  mutable std::vector<int> asciiAdvance_ = std::vector<int>(128, 0);
  int tabStop_ = 32;
  mutable std::unordered_map<char32_t, int> otherAdvance_;
  std::wstring name_;
  long long failedPasteLines_ = 0;  // of the last step that ran out of memory
  SampleBoxAccessibility accessibility_{this};
};

UINT SampleBox::dpi() const {
  using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
  static const auto getDpi = reinterpret_cast<GetDpiForWindowFn>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32"), "GetDpiForWindow")));
  return getDpi != nullptr ? getDpi(box_) : 96;
}

void SampleBox::measureFont() {
  HDC dc = GetDC(box_);
  const HGDIOBJ old = SelectObject(dc, font_ != nullptr ? font_ : GetStockObject(DEFAULT_GUI_FONT));
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  lineHeight_ = std::max<int>(1, metrics.tmHeight + metrics.tmExternalLeading);
  ascent_ = metrics.tmAscent;
  GetCharWidth32W(dc, 0, 127, asciiAdvance_.data());
  // Tab stops every eight average characters, as in an edit box.
  tabStop_ = std::max<int>(1, 8 * metrics.tmAveCharWidth);
  SelectObject(dc, old);
  ReleaseDC(box_, dc);
  otherAdvance_.clear();
}

// The width of the character at `position`: a surrogate pair is measured
// whole at its first half, and its second half is 0 wide.
int SampleBox::advanceOf(Pos position, int x) const {
  const std::u16string& text = model().text();
  const char16_t c = text[static_cast<std::size_t>(position)];
  if (c == u'\t') return TabAdvance(x, tabStop_);
  if (c < 128) return asciiAdvance_[c];
  if ((c & 0xFC00) == 0xDC00) return 0;
  const bool pair = (c & 0xFC00) == 0xD800 && static_cast<std::size_t>(position) + 1 < text.size();
  const char32_t key =
      pair ? (char32_t(c) << 16) | text[static_cast<std::size_t>(position) + 1] : c;
  const auto it = otherAdvance_.find(key);
  if (it != otherAdvance_.end()) return it->second;
  HDC dc = GetDC(box_);
  const HGDIOBJ old = SelectObject(dc, font_ != nullptr ? font_ : GetStockObject(DEFAULT_GUI_FONT));
  SIZE size{};
  GetTextExtentPoint32W(dc, reinterpret_cast<const wchar_t*>(text.data()) + position, pair ? 2 : 1,
                        &size);
  SelectObject(dc, old);
  ReleaseDC(box_, dc);
  return otherAdvance_[key] = size.cx;
}

RECT SampleBox::textArea() const {
  RECT area;
  GetClientRect(box_, &area);
  InflateRect(&area, -margin(), -margin());
  return area;
}

// A rectangle of the text area's as the box's client coordinates.
RECT SampleBox::onScreen(const SampleControl::Rect& r) const {
  const RECT area = textArea();
  const int left = area.left + static_cast<int>(std::lround(r.left));
  const int top = area.top + static_cast<int>(std::lround(r.top));
  return {left, top, left + std::max(1, static_cast<int>(std::lround(r.width))),
          top + static_cast<int>(std::lround(r.height))};
}

Pos SampleBox::positionAt(POINT point) const {
  const RECT area = textArea();
  return control_.positionAt(point.x - area.left, point.y - area.top);
}

void SampleBox::updateViewport() {
  const RECT area = textArea();
  control_.setViewport(area.right - area.left, area.bottom - area.top, lineHeight_);
  updateScrollBars();
}

void SampleBox::updateScrollBars() {
  const RECT area = textArea();
  SCROLLINFO vertical{sizeof(vertical),
                      SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL,
                      0,
                      static_cast<int>(model().lineCount()) - 1,
                      static_cast<UINT>(control_.visibleLines()),
                      static_cast<int>(control_.firstLine()),
                      0};
  SetScrollInfo(box_, SB_VERT, &vertical, TRUE);
  const int width = std::max<int>(1, area.right - area.left);
  SCROLLINFO horizontal{sizeof(horizontal),
                        SIF_RANGE | SIF_PAGE | SIF_POS,
                        0,
                        static_cast<int>(control_.widestLine()) + 2,
                        static_cast<UINT>(width),
                        static_cast<int>(control_.scrolledX()),
                        0};
  SetScrollInfo(box_, SB_HORZ, &horizontal, TRUE);
}

void SampleBox::scrolled() {
  updateScrollBars();
  placeCaret();
  InvalidateRect(box_, nullptr, FALSE);
}

RECT SampleBox::characterRect(Pos position) const {
  return onScreen(control_.characterRect(position));
}

SampleText::Range SampleBox::visibleRange() const { return control_.visibleRange(); }

void SampleBox::placeCaret() {
  if (GetFocus() != box_) return;
  const RECT caret = onScreen(control_.caretRect(model().cursor()));
  SetCaretPos(caret.left, caret.top);
}

void SampleBox::cursorMoved(Pos /*cursor*/, Pos /*anchor*/) {
  placeCaret();
  InvalidateRect(box_, nullptr, FALSE);
  accessibility_.selectionChanged();
}

// The input method's composition and candidate windows stand at the caret,
// so that the characters being composed appear where they will be typed.
void SampleBox::placeComposition() {
  HIMC context = ImmGetContext(box_);
  if (context == nullptr) return;
  const RECT caret = characterRect(model().cursor());
  COMPOSITIONFORM composition{};
  composition.dwStyle = CFS_POINT;
  composition.ptCurrentPos = {caret.left, caret.top};
  ImmSetCompositionWindow(context, &composition);
  CANDIDATEFORM candidate{};
  candidate.dwIndex = 0;
  candidate.dwStyle = CFS_CANDIDATEPOS;
  candidate.ptCurrentPos = {caret.left, caret.bottom};
  ImmSetCandidateWindow(context, &candidate);
  if (font_ != nullptr) {
    LOGFONTW font{};
    if (GetObjectW(font_, sizeof(font), &font) != 0) ImmSetCompositionFontW(context, &font);
  }
  ImmReleaseContext(box_, context);
}

void SampleBox::edited() {
  updateScrollBars();
  placeCaret();
  InvalidateRect(box_, nullptr, FALSE);
  SendMessageW(GetParent(box_), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(box_), EN_CHANGE),
               reinterpret_cast<LPARAM>(box_));
  accessibility_.textChanged();
}

void SampleBox::busy(bool on) {
  if (on && busy_++ == 0) cursorBeforeBusy_ = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
  if (!on && --busy_ == 0) SetCursor(cursorBeforeBusy_);
}

void SampleBox::pasteFromClipboard() {
  if (!OpenClipboardSoon(box_)) return;
  const WaitCursor wait(true);
  HANDLE data = GetClipboardData(CF_UNICODETEXT);
  const auto* chars = data != nullptr ? static_cast<const wchar_t*>(GlobalLock(data)) : nullptr;
  if (chars != nullptr) {
    // Read where the clipboard holds it, without a copy of our own.
    control_.paste(std::u16string_view(reinterpret_cast<const char16_t*>(chars), wcslen(chars)));
    GlobalUnlock(data);
  } else if (IsClipboardFormatAvailable(CF_UNICODETEXT) != FALSE) {
    failed(-1);  // the clipboard holds text that could not be handed over: too big
  }
  CloseClipboard();
}

void SampleBox::failed(long long pastedLines) {
  failedPasteLines_ = pastedLines;
  SendMessageW(GetParent(box_), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(box_), EN_ERRSPACE),
               reinterpret_cast<LPARAM>(box_));
}

// The keys a box uses itself, decoded into the control's commands; others go
// on to the window. Characters come as WM_CHAR.
bool SampleBox::onKeyDown(UINT key) {
  const bool shift = GetKeyState(VK_SHIFT) < 0;
  const bool control = GetKeyState(VK_CONTROL) < 0;
  auto run = [&](Command command, bool extend = false) {
    control_.run(command, extend);
    return true;
  };
  switch (key) {
    case VK_LEFT:
      return run(control ? Command::PreviousWord : Command::PreviousChar, shift);
    case VK_RIGHT:
      return run(control ? Command::NextWord : Command::NextChar, shift);
    case VK_UP:
      return run(Command::PreviousLine, shift);
    case VK_DOWN:
      return run(Command::NextLine, shift);
    case VK_PRIOR:
      return run(Command::PreviousPage, shift);
    case VK_NEXT:
      return run(Command::NextPage, shift);
    case VK_HOME:
      return run(control ? Command::DocumentStart : Command::LineStart, shift);
    case VK_END:
      return run(control ? Command::DocumentEnd : Command::LineEnd, shift);
    case VK_DELETE:
      if (shift) return run(Command::Cut);
      return run(control ? Command::DeleteWordForward : Command::DeleteForward);
    case VK_BACK:
      return control && run(Command::DeleteWordBackward);  // else a character, on WM_CHAR
    case VK_INSERT:
      if (control) return run(Command::Copy);
      return shift && run(Command::Paste);
    default:
      break;
  }
  if (!control) return false;
  switch (key) {
    case 'A':
      return run(Command::SelectAll);
    case 'C':
      return run(Command::Copy);
    case 'X':
      return run(Command::Cut);
    case 'V':
      return run(Command::Paste);
    case 'Z':  // Ctrl+Shift+Z redoes, as on Linux
      return run(shift ? Command::Redo : Command::Undo);
    case 'Y':
      return run(Command::Redo);
    default:
      return false;
  }
}

void SampleBox::onChar(wchar_t c) {
  if (c == L'\r' || c == L'\n') {  // Enter, and Ctrl+Enter
    control_.run(Command::NewLine);
  } else if (c == L'\b') {
    control_.run(Command::Backspace);
  } else if (c >= 0x20 && c != 0x7F) {  // control characters are keys, not text
    const char16_t typed = static_cast<char16_t>(c);
    control_.type(std::u16string_view(&typed, 1));
  }
}

// The key shown beside each entry of the box's menu.
const wchar_t* ShortcutOf(SampleControl::Command command) {
  using Command = SampleControl::Command;
  switch (command) {
    case Command::Undo:
      return L"Ctrl+Z";
    case Command::Redo:
      return L"Ctrl+Y";
    case Command::Cut:
      return L"Ctrl+X";
    case Command::Copy:
      return L"Ctrl+C";
    case Command::Paste:
      return L"Ctrl+V";
    case Command::DeleteSelection:
      return L"Del";
    case Command::SelectAll:
      return L"Ctrl+A";
    default:
      return L"";
  }
}

void SampleBox::contextMenu(POINT at) {
  const std::vector<SampleControl::MenuEntry> entries = control_.menu();
  HMENU menu = CreatePopupMenu();
  for (UINT id = 1; const SampleControl::MenuEntry& entry : entries) {
    if (entry.label == nullptr) {
      AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    } else {
      const std::wstring text = Widen(entry.label) + L"\t" + ShortcutOf(entry.command);
      AppendMenuW(menu, MF_STRING | (entry.enabled ? MF_ENABLED : MF_GRAYED), id, text.c_str());
    }
    ++id;
  }
  if (at.x == -1 && at.y == -1) {  // from the keyboard: below the caret
    const RECT caret = characterRect(model().cursor());
    at = {caret.left, caret.bottom};
    ClientToScreen(box_, &at);
  }
  const auto chosen = static_cast<UINT>(
      TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, at.x, at.y, 0, box_, nullptr));
  DestroyMenu(menu);
  if (chosen >= 1 && chosen <= entries.size()) control_.run(entries[chosen - 1].command);
}

void SampleBox::paint() {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(box_, &ps);
  RECT client;
  GetClientRect(box_, &client);
  FillRect(dc, &client, GetSysColorBrush(COLOR_WINDOW));
  const HGDIOBJ old = SelectObject(dc, font_ != nullptr ? font_ : GetStockObject(DEFAULT_GUI_FONT));
  const RECT area = textArea();
  IntersectClipRect(dc, area.left, area.top, area.right, area.bottom);
  SetBkMode(dc, TRANSPARENT);
  std::vector<int> widths;
  std::wstring shown;
  // The selection shows only while the box has the focus, as in an edit box.
  for (const SampleControl::Run& run : control_.runs(GetFocus() == box_)) {
    // Each character's own width; a tab is a gap to the next tab stop.
    widths.clear();
    shown.assign(Chars(model().text()) + run.from, static_cast<std::size_t>(run.to - run.from));
    int at = static_cast<int>(control_.xAt(run.from));
    for (Pos p = run.from; p < run.to; ++p) {
      widths.push_back(advanceOf(p, at));
      at += widths.back();
    }
    std::replace(shown.begin(), shown.end(), L'\t', L' ');
    const int x = area.left + static_cast<int>(std::lround(run.x));
    const int top = area.top + static_cast<int>(std::lround(run.top));
    auto draw = [&](COLORREF colour) {
      SetTextColor(dc, colour);
      ExtTextOutW(dc, x, top, 0, nullptr, shown.c_str(), static_cast<UINT>(shown.size()),
                  widths.data());
    };
    draw(GetSysColor(COLOR_WINDOWTEXT));
    if (run.band) {
      RECT band{area.left + static_cast<int>(std::lround(run.bandLeft)), top,
                area.left + static_cast<int>(std::lround(run.bandRight)), top + lineHeight_};
      FillRect(dc, &band, GetSysColorBrush(COLOR_HIGHLIGHT));
      SaveDC(dc);
      IntersectClipRect(dc, band.left, band.top, band.right, band.bottom);
      draw(GetSysColor(COLOR_HIGHLIGHTTEXT));
      RestoreDC(dc, -1);
    }
  }
  SelectObject(dc, old);
  EndPaint(box_, &ps);
}

LRESULT SampleBox::handle(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      measureFont();
      updateViewport();
      control_.fontChanged();
      return 0;
    case WM_GETDLGCODE: {
      // Everything but Tab, which moves the focus on.
      const auto* msg = reinterpret_cast<const MSG*>(lParam);
      if (msg != nullptr && msg->message == WM_KEYDOWN && msg->wParam == VK_TAB) {
        return DLGC_WANTCHARS | DLGC_WANTARROWS;
      }
      return DLGC_WANTCHARS | DLGC_WANTARROWS | DLGC_WANTALLKEYS;
    }
    case WM_SETFONT:
      font_ = reinterpret_cast<HFONT>(wParam);
      measureFont();
      updateViewport();
      control_.fontChanged();
      if (LOWORD(lParam) != 0) InvalidateRect(box_, nullptr, TRUE);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(font_);
    case WM_SETTEXT: {
      const auto* text = reinterpret_cast<const wchar_t*>(lParam);
      const std::size_t size = text != nullptr ? wcslen(text) : 0;
      control_.setText(View(text, size));
      return TRUE;
    }
    case WM_GETTEXTLENGTH:
      return static_cast<LRESULT>(model().size() + model().lineCount() - 1);
    case WM_GETTEXT: {
      if (wParam == 0) return 0;
      const std::wstring text = WithCrLf(model().text());
      const std::size_t n = std::min<std::size_t>(text.size(), wParam - 1);
      auto* out = reinterpret_cast<wchar_t*>(lParam);
      text.copy(out, n);
      out[n] = L'\0';
      return static_cast<LRESULT>(n);
    }
    case WM_PASTE:
      control_.run(Command::Paste);
      return 0;
    case WM_COPY:
      control_.run(Command::Copy);
      return 0;
    case WM_CUT:
      control_.run(Command::Cut);
      return 0;
    case WM_CLEAR:
      control_.run(Command::DeleteSelection);
      return 0;
    case WM_UNDO:
    case EM_UNDO:
      control_.run(Command::Undo);
      return TRUE;
    case EM_CANUNDO:
      return model().canUndo() ? TRUE : FALSE;
    case EM_SETSEL: {
      // Positions count CR LF as two, as an edit box does.
      auto toPos = [this](LPARAM crlf) {
        if (crlf < 0) return model().size();
        Pos line = 0;
        Pos p = 0;
        for (Pos left = crlf; line < model().lineCount(); ++line) {
          const Pos length = model().lineEnd(line) - model().lineStart(line);
          if (left <= length) return model().lineStart(line) + left;
          left -= length + 2;
          p = model().lineEnd(line);
        }
        return p;
      };
      select(toPos(static_cast<LPARAM>(static_cast<int>(wParam))), toPos(lParam));
      return 0;
    }
    case EM_GETSEL: {
      auto toCrLf = [this](Pos p) { return static_cast<DWORD>(p + model().lineOf(p)); };
      const DWORD start = toCrLf(model().selectionStart());
      const DWORD end = toCrLf(model().selectionEnd());
      if (wParam != 0) *reinterpret_cast<DWORD*>(wParam) = start;
      if (lParam != 0) *reinterpret_cast<DWORD*>(lParam) = end;
      return MAKELRESULT(std::min<DWORD>(start, 0xFFFF), std::min<DWORD>(end, 0xFFFF));
    }
    case EM_SETLIMITTEXT:
      return 0;  // no limit to begin with
    case WM_KEYDOWN:
      if (onKeyDown(static_cast<UINT>(wParam))) return 0;
      break;
    case WM_SYSKEYDOWN:
      if (wParam == VK_BACK) {  // Alt+Backspace undoes, as in an edit box
        control_.run(Command::Undo);
        return 0;
      }
      break;
    case WM_SYSCHAR:
      if (wParam == L'\b') return 0;  // Alt+Backspace's character: no beep
      break;
    case WM_CHAR:
      if (GetKeyState(VK_CONTROL) < 0 && wParam < 0x20 && wParam != L'\r' && wParam != L'\n') {
        return 0;
      }
      onChar(static_cast<wchar_t>(wParam));
      return 0;
    case WM_LBUTTONDOWN: {
      SetFocus(box_);
      SetCapture(box_);
      selecting_ = true;
      control_.press(positionAt({GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}),
                     (wParam & MK_SHIFT) != 0);
      return 0;
    }
    case WM_MOUSEMOVE:
      if (selecting_) control_.drag(positionAt({GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}));
      return 0;
    case WM_LBUTTONUP:
      selecting_ = false;
      ReleaseCapture();
      return 0;
    case WM_LBUTTONDBLCLK:
      control_.doubleClick(positionAt({GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}));
      return 0;
    case WM_CONTEXTMENU:
      contextMenu({GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      return 0;
    case WM_MOUSEWHEEL:
      scrollTo(control_.firstLine() - GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA * 3,
               control_.scrolledX());
      return 0;
    case WM_VSCROLL:
    case WM_HSCROLL: {
      const bool vertical = message == WM_VSCROLL;
      SCROLLINFO info{sizeof(info), SIF_ALL, 0, 0, 0, 0, 0};
      GetScrollInfo(box_, vertical ? SB_VERT : SB_HORZ, &info);
      const int step = vertical ? 1 : asciiAdvance_['0'] * 4;
      int to = info.nPos;
      switch (LOWORD(wParam)) {
        case SB_LINEUP:
          to -= step;
          break;
        case SB_LINEDOWN:
          to += step;
          break;
        case SB_PAGEUP:
          to -= static_cast<int>(info.nPage);
          break;
        case SB_PAGEDOWN:
          to += static_cast<int>(info.nPage);
          break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION:
          to = info.nTrackPos;
          break;
        case SB_TOP:
          to = info.nMin;
          break;
        case SB_BOTTOM:
          to = info.nMax;
          break;
        default:
          break;
      }
      if (vertical) {
        scrollTo(to, control_.scrolledX());
      } else {
        scrollTo(control_.firstLine(), to);
      }
      return 0;
    }
    case WM_SETFOCUS:
      CreateCaret(box_, nullptr, std::max(1, MulDiv(1, static_cast<int>(dpi()), 96)), lineHeight_);
      placeCaret();
      ShowCaret(box_);
      InvalidateRect(box_, nullptr, FALSE);
      return 0;
    case WM_KILLFOCUS:
      DestroyCaret();
      InvalidateRect(box_, nullptr, FALSE);
      return 0;
    case WM_SIZE:
      updateViewport();
      return 0;
    case WM_GETOBJECT: {
      LRESULT object = 0;
      if (accessibility_.answer(wParam, lParam, &object)) return object;
      break;
    }
    case WM_IME_STARTCOMPOSITION:
      placeComposition();
      break;
    case WM_ERASEBKGND:
      return 1;  // painting fills the whole box
    case WM_PAINT:
      paint();
      return 0;
    default:
      break;
  }
  return DefWindowProcW(box_, message, wParam, lParam);
}

LRESULT CALLBACK SampleBoxProc(HWND box, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* self = reinterpret_cast<SampleBox*>(GetWindowLongPtrW(box, 0));
  if (message == WM_NCCREATE) {
    self = new SampleBox(box);
    SetWindowLongPtrW(box, 0, reinterpret_cast<LONG_PTR>(self));
  }
  if (self == nullptr) return DefWindowProcW(box, message, wParam, lParam);
  if (message == WM_NCDESTROY) {
    SetWindowLongPtrW(box, 0, 0);
    delete self;
    return DefWindowProcW(box, message, wParam, lParam);
  }
  try {
    return self->handle(message, wParam, lParam);
  } catch (const std::bad_alloc&) {
    self->failed();
    return 0;
  }
}

}  // namespace

namespace {

SampleBox* FromWindow(HWND box) {
  wchar_t className[32] = {};
  GetClassNameW(box, className, 32);
  if (std::wstring_view(className) != kSampleBoxClass) return nullptr;
  return reinterpret_cast<SampleBox*>(GetWindowLongPtrW(box, 0));
}

}  // namespace

void SetSampleBoxName(HWND box, std::wstring name) {
  if (SampleBox* self = FromWindow(box)) self->setAccessibleName(std::move(name));
}

const SampleText* SampleBoxText(HWND box) {
  const SampleBox* self = FromWindow(box);
  return self != nullptr ? &self->model() : nullptr;
}

long long FailedPasteLines(HWND box) {
  const SampleBox* self = FromWindow(box);
  return self != nullptr ? self->failedPasteLines() : 0;
}

IRawElementProviderSimple* SampleBoxProvider(HWND box) {
  SampleBox* self = FromWindow(box);
  return self != nullptr ? self->provider() : nullptr;
}

bool RegisterSampleBox(HINSTANCE instance) {
  static const ATOM registered = [instance] {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = SampleBoxProc;
    wc.cbWndExtra = sizeof(LONG_PTR);
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, IDC_IBEAM);
    wc.lpszClassName = kSampleBoxClass;
    return RegisterClassExW(&wc);
  }();
  return registered != 0;
}

}  // namespace mwu::win32
