#include "window/win32/sample_box.h"

#include <imm.h>
#include <windowsx.h>

#include <algorithm>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

#include "window/sample_text.h"
#include "window/win32/sample_box_accessible.h"
#include "window/win32/text.h"
#include "window/win32/wait_cursor.h"

namespace mwu::win32 {

namespace {

using Pos = SampleText::Pos;

constexpr int kMargin = 3;  // pixels between the border and the text, at 96 DPI
constexpr Pos kBusyChars = 100'000;
enum MenuCommand : UINT { kUndo = 1, kCut, kCopy, kPaste, kDelete, kSelectAll };

std::u16string_view View(const wchar_t* text, std::size_t size) {
  return {reinterpret_cast<const char16_t*>(text), size};
}

const wchar_t* Chars(const std::u16string& text) {
  return reinterpret_cast<const wchar_t*>(text.c_str());
}

class SampleBox final : public SampleBoxHost {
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
  // needed; the text is as it was.
  void failed();

  // What screen readers read and edit the box through.
  [[nodiscard]] HWND window() const override { return box_; }
  [[nodiscard]] const SampleText& model() const override { return text_; }
  [[nodiscard]] const std::wstring& accessibleName() const override { return name_; }
  void replace(Pos start, Pos end, std::u16string_view text) override {
    text_.select(start, end);
    edit(static_cast<Pos>(text.size()) + text_.selectionEnd() - text_.selectionStart(),
         [&] { text_.insert(text); });
  }
  void select(Pos anchor, Pos cursor) override {
    text_.select(anchor, cursor);
    cursorMoved();
  }
  void scrollIntoView(Pos position) override { ensureVisible(position); }
  [[nodiscard]] RECT characterRect(Pos position) const override;
  [[nodiscard]] Pos positionAt(POINT point) const override;
  [[nodiscard]] SampleText::Range visibleRange() const override;

 private:
  // Measures
  [[nodiscard]] int margin() const { return MulDiv(kMargin, static_cast<int>(dpi()), 96); }
  [[nodiscard]] UINT dpi() const;
  [[nodiscard]] int advance(Pos position) const;
  [[nodiscard]] int xAt(Pos position) const;
  [[nodiscard]] Pos positionAtX(Pos line, int x) const;
  [[nodiscard]] int visibleLines() const;
  [[nodiscard]] RECT textArea() const;
  void measureFont();

  // View
  void edited();
  void updateScrollBars();
  void ensureVisible(Pos position);
  void ensureCursorVisible() { ensureVisible(text_.cursor()); }
  void placeCaret();
  void cursorMoved();
  void placeComposition();
  void scrollTo(int line, int x);
  void paint();

  // Editing
  template <typename Edit>
  void edit(Pos size, Edit edit);
  void moveCursor(Pos position, bool keepAnchor);
  bool onKeyDown(UINT key);
  void onChar(wchar_t c);
  void copy() const;
  void paste();
  void contextMenu(POINT at);

  HWND box_;
  SampleText text_;
  HFONT font_ = nullptr;
  int lineHeight_ = 16;
  int ascent_ = 12;
  int widestLine_ = 0;
  int firstLine_ = 0;  // the line at the top
  int scrolledX_ = 0;  // pixels scrolled to the right
  int goalX_ = -1;     // x that Up and Down keep to while they repeat
  bool selecting_ = false;
  mutable std::vector<int> asciiAdvance_ = std::vector<int>(128, 0);
  mutable std::unordered_map<char32_t, int> otherAdvance_;
  mutable LineWalk<int> walk_;
  std::wstring name_;
  long long pastingLines_ = 0;      // while a paste runs: its lines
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
  SelectObject(dc, old);
  ReleaseDC(box_, dc);
  otherAdvance_.clear();
  walk_.forget();
}

// The width of the character at `position`: a surrogate pair is measured
// whole at its first half, and its second half is 0 wide.
int SampleBox::advance(Pos position) const {
  const std::u16string& text = text_.text();
  const char16_t c = text[static_cast<std::size_t>(position)];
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

// x of `position` from the start of its line. Text is drawn with exactly
// these widths, so what is measured is where it stands.
int SampleBox::xAt(Pos position) const {
  return walk_.xAt(text_, position, [this](Pos p) { return advance(p); });
}

Pos SampleBox::positionAtX(Pos line, int x) const {
  return walk_.positionAtX(text_, line, x, [this](Pos p) { return advance(p); });
}

RECT SampleBox::textArea() const {
  RECT area;
  GetClientRect(box_, &area);
  InflateRect(&area, -margin(), -margin());
  return area;
}

Pos SampleBox::positionAt(POINT point) const {
  const RECT area = textArea();
  const Pos line =
      std::clamp<Pos>(firstLine_ + (point.y - area.top) / lineHeight_, 0, text_.lineCount() - 1);
  return positionAtX(line, point.x - area.left + scrolledX_);
}

int SampleBox::visibleLines() const {
  const RECT area = textArea();
  return std::max<int>(1, (area.bottom - area.top) / lineHeight_);
}

void SampleBox::updateScrollBars() {
  const RECT area = textArea();
  SCROLLINFO vertical{sizeof(vertical),
                      SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL,
                      0,
                      static_cast<int>(text_.lineCount()) - 1,
                      static_cast<UINT>(visibleLines()),
                      firstLine_,
                      0};
  SetScrollInfo(box_, SB_VERT, &vertical, TRUE);
  const int width = std::max<int>(1, area.right - area.left);
  SCROLLINFO horizontal{sizeof(horizontal),
                        SIF_RANGE | SIF_PAGE | SIF_POS,
                        0,
                        widestLine_ + 2,
                        static_cast<UINT>(width),
                        scrolledX_,
                        0};
  SetScrollInfo(box_, SB_HORZ, &horizontal, TRUE);
}

void SampleBox::scrollTo(int line, int x) {
  const int lastTop = std::max<int>(0, static_cast<int>(text_.lineCount()) - visibleLines());
  const RECT area = textArea();
  const int lastX = std::max<int>(0, widestLine_ + 2 - (area.right - area.left));
  line = std::clamp(line, 0, lastTop);
  x = std::clamp(x, 0, lastX);
  if (line == firstLine_ && x == scrolledX_) return;
  firstLine_ = line;
  scrolledX_ = x;
  updateScrollBars();
  placeCaret();
  InvalidateRect(box_, nullptr, FALSE);
}

void SampleBox::ensureVisible(Pos position) {
  const Pos line = text_.lineOf(position);
  int top = firstLine_;
  if (line < top) top = static_cast<int>(line);
  if (line >= top + visibleLines()) top = static_cast<int>(line) - visibleLines() + 1;
  const RECT area = textArea();
  const int width = area.right - area.left;
  const int x = xAt(position);
  int scrolled = scrolledX_;
  if (x < scrolled) scrolled = std::max(0, x - width / 4);
  if (x > scrolled + width - 1) scrolled = x - width + width / 4;
  scrollTo(top, scrolled);
}

RECT SampleBox::characterRect(Pos position) const {
  const RECT area = textArea();
  const Pos line = text_.lineOf(position);
  const int left = area.left + xAt(position) - scrolledX_;
  const int top = area.top + static_cast<int>(line - firstLine_) * lineHeight_;
  const int width = position < text_.lineEnd(line) ? advance(position) : 1;
  return {left, top, left + std::max(1, width), top + lineHeight_};
}

SampleText::Range SampleBox::visibleRange() const {
  const Pos last = std::min<Pos>(text_.lineCount() - 1, firstLine_ + visibleLines() - 1);
  return {text_.lineStart(firstLine_), text_.lineEnd(last)};
}

void SampleBox::placeCaret() {
  if (GetFocus() != box_) return;
  const RECT area = textArea();
  const Pos line = text_.lineOf(text_.cursor());
  SetCaretPos(area.left + xAt(text_.cursor()) - scrolledX_,
              area.top + static_cast<int>(line - firstLine_) * lineHeight_);
}

void SampleBox::cursorMoved() {
  ensureCursorVisible();
  placeCaret();
  InvalidateRect(box_, nullptr, FALSE);
  accessibility_.selectionChanged();
}

// The input method's composition and candidate windows stand at the caret,
// so that the characters being composed appear where they will be typed.
void SampleBox::placeComposition() {
  HIMC context = ImmGetContext(box_);
  if (context == nullptr) return;
  const RECT caret = characterRect(text_.cursor());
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
  walk_.forget();
  goalX_ = -1;
  widestLine_ = 0;
  for (const std::size_t line : text_.longestLines()) {
    widestLine_ = std::max(widestLine_, xAt(text_.lineEnd(static_cast<Pos>(line))));
    walk_.forget();
  }
  updateScrollBars();
  scrollTo(firstLine_, scrolledX_);  // clamps what the edit put out of range
  ensureCursorVisible();
  placeCaret();
  InvalidateRect(box_, nullptr, FALSE);
  SendMessageW(GetParent(box_), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(box_), EN_CHANGE),
               reinterpret_cast<LPARAM>(box_));
  accessibility_.textChanged();
}

template <typename Edit>
void SampleBox::edit(Pos size, Edit edit) {
  try {
    const WaitCursor wait(size >= kBusyChars);
    edit();
  } catch (const std::bad_alloc&) {
    failed();  // the text is as it was
    return;
  }
  edited();
}

void SampleBox::moveCursor(Pos position, bool keepAnchor) {
  text_.moveCursor(position, keepAnchor);
  cursorMoved();
}

void SampleBox::copy() const {
  if (text_.hasSelection()) SetClipboardText(box_, WithCrLf(text_.selectedText()));
}

void SampleBox::paste() {
  if (!OpenClipboardSoon(box_)) return;
  const WaitCursor wait(true);
  HANDLE data = GetClipboardData(CF_UNICODETEXT);
  const auto* chars = data != nullptr ? static_cast<const wchar_t*>(GlobalLock(data)) : nullptr;
  if (chars != nullptr) {
    // Read where the clipboard holds it, without a copy of our own.
    const std::u16string_view pasted(reinterpret_cast<const char16_t*>(chars), wcslen(chars));
    const auto breaks = std::count(pasted.begin(), pasted.end(), u'\n');
    pastingLines_ = breaks + (pasted.empty() || pasted.back() == u'\n' ? 0 : 1);
    edit(static_cast<Pos>(pasted.size()), [&] { text_.insert(pasted); });
    pastingLines_ = 0;
    GlobalUnlock(data);
  } else if (IsClipboardFormatAvailable(CF_UNICODETEXT) != FALSE) {
    // The clipboard holds text that could not be handed over: too big.
    pastingLines_ = -1;
    failed();
    pastingLines_ = 0;
  }
  CloseClipboard();
}

void SampleBox::failed() {
  failedPasteLines_ = pastingLines_;
  SendMessageW(GetParent(box_), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(box_), EN_ERRSPACE),
               reinterpret_cast<LPARAM>(box_));
}

// The keys a box uses itself; others go on to the window.
bool SampleBox::onKeyDown(UINT key) {
  const bool shift = GetKeyState(VK_SHIFT) < 0;
  const bool control = GetKeyState(VK_CONTROL) < 0;
  const Pos cursor = text_.cursor();
  const Pos line = text_.lineOf(cursor);
  auto toLine = [&](Pos target) {
    if (goalX_ < 0) goalX_ = xAt(cursor);
    const int goal = goalX_;
    moveCursor(positionAtX(std::clamp<Pos>(target, 0, text_.lineCount() - 1), goal), shift);
    goalX_ = goal;
  };
  switch (key) {
    case VK_LEFT:
      if (control) {
        moveCursor(text_.wordStart(cursor), shift);
      } else if (!shift && text_.hasSelection()) {
        moveCursor(text_.selectionStart(), false);
      } else {
        moveCursor(text_.previousPosition(cursor), shift);
      }
      return true;
    case VK_RIGHT:
      if (control) {
        moveCursor(text_.wordEnd(cursor), shift);
      } else if (!shift && text_.hasSelection()) {
        moveCursor(text_.selectionEnd(), false);
      } else {
        moveCursor(text_.nextPosition(cursor), shift);
      }
      return true;
    case VK_UP:
      if (line > 0)
        toLine(line - 1);
      else
        moveCursor(0, shift);
      return true;
    case VK_DOWN:
      if (line + 1 < text_.lineCount())
        toLine(line + 1);
      else
        moveCursor(text_.size(), shift);
      return true;
    case VK_PRIOR:
      scrollTo(firstLine_ - visibleLines(), scrolledX_);
      toLine(line - visibleLines());
      return true;
    case VK_NEXT:
      scrollTo(firstLine_ + visibleLines(), scrolledX_);
      toLine(line + visibleLines());
      return true;
    case VK_HOME:
      moveCursor(control ? 0 : text_.lineStart(line), shift);
      return true;
    case VK_END:
      moveCursor(control ? text_.size() : text_.lineEnd(line), shift);
      return true;
    case VK_DELETE:
      if (shift) {
        copy();
        edit(0, [this] { text_.insert({}); });
      } else if (control) {
        edit(0, [this] { text_.deleteWordForward(); });
      } else {
        edit(text_.selectionEnd() - text_.selectionStart(), [this] { text_.deleteForward(); });
      }
      return true;
    case VK_BACK:
      if (!control) return false;  // a character, on WM_CHAR
      edit(0, [this] { text_.deleteWordBackward(); });
      return true;
    case VK_INSERT:
      if (control) copy();
      if (shift) paste();
      return control || shift;
    default:
      break;
  }
  if (!control) return false;
  switch (key) {
    case 'A':
      text_.select(0, 0);
      moveCursor(text_.size(), true);
      return true;
    case 'C':
      copy();
      return true;
    case 'X':
      copy();
      edit(text_.selectionEnd() - text_.selectionStart(), [this] { text_.insert({}); });
      return true;
    case 'V':
      paste();
      return true;
    case 'Z':  // Ctrl+Shift+Z redoes, as on Linux
      edit(0, [this, shift] { shift ? text_.redo() : text_.undo(); });
      return true;
    case 'Y':
      edit(0, [this] { text_.redo(); });
      return true;
    default:
      return false;
  }
}

void SampleBox::onChar(wchar_t c) {
  if (c == L'\r') {
    edit(0, [this] { text_.insert(u"\n"); });
  } else if (c == L'\b') {
    edit(0, [this] { text_.backspace(); });
  } else if (c >= 0x20 && c != 0x7F) {  // control characters are keys, not text
    const char16_t typed = static_cast<char16_t>(c);
    edit(0, [&] { text_.insert(std::u16string_view(&typed, 1), SampleText::Merge::Typing); });
  }
}

void SampleBox::contextMenu(POINT at) {
  HMENU menu = CreatePopupMenu();
  const bool selected = text_.hasSelection();
  auto add = [&](UINT id, const wchar_t* text, bool enabled) {
    AppendMenuW(menu, MF_STRING | (enabled ? MF_ENABLED : MF_GRAYED), id, text);
  };
  add(kUndo, L"&Undo", text_.canUndo());
  AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  add(kCut, L"Cu&t", selected);
  add(kCopy, L"&Copy", selected);
  add(kPaste, L"&Paste", IsClipboardFormatAvailable(CF_UNICODETEXT) != FALSE);
  add(kDelete, L"&Delete", selected);
  AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  add(kSelectAll, L"Select &All", text_.size() > 0);
  if (at.x == -1 && at.y == -1) {  // from the keyboard: below the caret
    const RECT caret = characterRect(text_.cursor());
    at = {caret.left, caret.bottom};
    ClientToScreen(box_, &at);
  }
  const UINT chosen = static_cast<UINT>(
      TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, at.x, at.y, 0, box_, nullptr));
  DestroyMenu(menu);
  switch (chosen) {
    case kUndo:
      edit(0, [this] { text_.undo(); });
      break;
    case kCut:
      SendMessageW(box_, WM_CUT, 0, 0);
      break;
    case kCopy:
      copy();
      break;
    case kPaste:
      paste();
      break;
    case kDelete:
      SendMessageW(box_, WM_CLEAR, 0, 0);
      break;
    case kSelectAll:
      text_.select(0, 0);
      moveCursor(text_.size(), true);
      break;
    default:
      break;
  }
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
  const Pos selFrom = text_.selectionStart();
  const Pos selTo = text_.selectionEnd();
  const bool focused = GetFocus() == box_;
  const Pos last = std::min<Pos>(text_.lineCount() - 1, firstLine_ + visibleLines());
  std::vector<int> widths;
  for (Pos line = firstLine_; line <= last; ++line) {
    const int top = area.top + static_cast<int>(line - firstLine_) * lineHeight_;
    const Pos start = text_.lineStart(line);
    const Pos end = text_.lineEnd(line);
    // The characters from just left of the box to just right of it.
    Pos from = positionAtX(line, scrolledX_);
    if (from > start) from = text_.previousPosition(from);
    const int fromX = xAt(from);
    const Pos to =
        std::min<Pos>(end, text_.nextPosition(positionAtX(line, scrolledX_ + area.right)));
    widths.clear();
    for (Pos p = from; p < to; ++p) widths.push_back(advance(p));
    const int x = area.left + fromX - scrolledX_;
    auto draw = [&](COLORREF colour) {
      SetTextColor(dc, colour);
      ExtTextOutW(dc, x, top, 0, nullptr, Chars(text_.text()) + from, static_cast<UINT>(to - from),
                  widths.data());
    };
    draw(GetSysColor(COLOR_WINDOWTEXT));
    const Pos a = std::max(selFrom, start);
    const Pos b = std::min(selTo, end);
    const bool breakSelected = selFrom <= end && selTo > end;
    // The selection shows only while the box has the focus, as in an edit
    // box.
    if (focused && (a < b || breakSelected)) {
      RECT band{area.left + xAt(std::max(a, from)) - scrolledX_, top,
                area.left + xAt(std::max(b, from)) - scrolledX_ + (breakSelected ? 4 : 0),
                top + lineHeight_};
      if (band.right > band.left) {
        FillRect(dc, &band, GetSysColorBrush(COLOR_HIGHLIGHT));
        SaveDC(dc);
        IntersectClipRect(dc, band.left, band.top, band.right, band.bottom);
        draw(GetSysColor(COLOR_HIGHLIGHTTEXT));
        RestoreDC(dc, -1);
      }
    }
  }
  SelectObject(dc, old);
  EndPaint(box_, &ps);
}

LRESULT SampleBox::handle(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      measureFont();
      edited();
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
      edited();
      if (LOWORD(lParam) != 0) InvalidateRect(box_, nullptr, TRUE);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(font_);
    case WM_SETTEXT: {
      const auto* text = reinterpret_cast<const wchar_t*>(lParam);
      const std::size_t size = text != nullptr ? wcslen(text) : 0;
      edit(static_cast<Pos>(size) + text_.size(), [&] { text_.setText(View(text, size)); });
      return TRUE;
    }
    case WM_GETTEXTLENGTH:
      return static_cast<LRESULT>(text_.size() + text_.lineCount() - 1);
    case WM_GETTEXT: {
      if (wParam == 0) return 0;
      const std::wstring text = WithCrLf(text_.text());
      const std::size_t n = std::min<std::size_t>(text.size(), wParam - 1);
      auto* out = reinterpret_cast<wchar_t*>(lParam);
      text.copy(out, n);
      out[n] = L'\0';
      return static_cast<LRESULT>(n);
    }
    case WM_PASTE:
      paste();
      return 0;
    case WM_COPY:
      copy();
      return 0;
    case WM_CUT:
      copy();
      edit(text_.selectionEnd() - text_.selectionStart(), [this] { text_.insert({}); });
      return 0;
    case WM_CLEAR:
      edit(text_.selectionEnd() - text_.selectionStart(), [this] { text_.insert({}); });
      return 0;
    case WM_UNDO:
    case EM_UNDO:
      edit(0, [this] { text_.undo(); });
      return TRUE;
    case EM_CANUNDO:
      return text_.canUndo() ? TRUE : FALSE;
    case EM_SETSEL: {
      // Positions count CR LF as two, as an edit box does.
      auto toPos = [this](LPARAM crlf) {
        if (crlf < 0) return text_.size();
        Pos line = 0;
        Pos p = 0;
        for (Pos left = crlf; line < text_.lineCount(); ++line) {
          const Pos length = text_.lineEnd(line) - text_.lineStart(line);
          if (left <= length) return text_.lineStart(line) + left;
          left -= length + 2;
          p = text_.lineEnd(line);
        }
        return p;
      };
      select(toPos(static_cast<LPARAM>(static_cast<int>(wParam))), toPos(lParam));
      return 0;
    }
    case EM_GETSEL: {
      auto toCrLf = [this](Pos p) { return static_cast<DWORD>(p + text_.lineOf(p)); };
      const DWORD start = toCrLf(text_.selectionStart());
      const DWORD end = toCrLf(text_.selectionEnd());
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
        edit(0, [this] { text_.undo(); });
        return 0;
      }
      break;
    case WM_SYSCHAR:
      if (wParam == L'\b') return 0;  // Alt+Backspace's character: no beep
      break;
    case WM_CHAR:
      if (GetKeyState(VK_CONTROL) < 0 && wParam < 0x20 && wParam != L'\r') return 0;
      onChar(static_cast<wchar_t>(wParam));
      return 0;
    case WM_LBUTTONDOWN: {
      SetFocus(box_);
      SetCapture(box_);
      selecting_ = true;
      goalX_ = -1;
      moveCursor(positionAt({GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}),
                 (wParam & MK_SHIFT) != 0);
      return 0;
    }
    case WM_MOUSEMOVE:
      if (selecting_) moveCursor(positionAt({GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}), true);
      return 0;
    case WM_LBUTTONUP:
      selecting_ = false;
      ReleaseCapture();
      return 0;
    case WM_LBUTTONDBLCLK: {
      const Pos at = positionAt({GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      const Pos line = text_.lineOf(at);
      const Pos start = std::max(text_.wordStart(at), text_.lineStart(line));
      text_.select(start, start);
      moveCursor(std::min(text_.wordEnd(start), text_.lineEnd(line)), true);
      return 0;
    }
    case WM_CONTEXTMENU:
      contextMenu({GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      return 0;
    case WM_MOUSEWHEEL:
      scrollTo(firstLine_ - GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA * 3, scrolledX_);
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
      if (vertical)
        scrollTo(to, scrolledX_);
      else
        scrollTo(firstLine_, to);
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
      updateScrollBars();
      scrollTo(firstLine_, scrolledX_);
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
