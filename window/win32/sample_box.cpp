/*
 * Runs the sample box window class. Each window owns a SampleBox that turns Win32 messages into
 * calls on a SampleControl, which holds the text, selection, undo history and scrolling. The
 * control calls back through SampleControl::Host to measure text, to have the scroll bars, caret
 * and painting brought up to date and to reach the clipboard. The box reports to its parent with
 * EN_CHANGE and EN_ERRSPACE, as an edit box does. Screen readers reach the same control through
 * SampleBoxHost and the box's SampleBoxAccessibility. The free functions at the end find a box's
 * object from its window handle, after checking the window's class name, so any window handle may
 * be passed to them.
 */
#include "window/win32/sample_box.h"

#include <imm.h>
#include <windowsx.h>

#include <algorithm>
#include <cmath>
#include <new>
#include <string>
#include <vector>

#include "window/sample_control.h"
#include "window/sample_text.h"
#include "window/win32/fonts.h"
#include "window/win32/sample_box_accessible.h"
#include "window/win32/text.h"
#include "window/win32/wait_cursor.h"
#include "window/win32/window_object.h"

namespace mwu::win32 {

namespace {

using Pos = SampleText::Pos;

constexpr int kMargin = 3;  // pixels between the border and the text, at 96 DPI

// Serves two callers. As SampleBoxHost it is what the accessibility objects read and edit through;
// as the control's host it gives the control measurements and platform services. Both paths end in
// control_, so mouse, keyboard and screen-reader edits all work on one text.
class SampleBox final : public SampleBoxHost, private SampleControl::Host {
 public:
  // Only the handle is kept here; the font and its metrics arrive later, from WM_CREATE and
  // WM_SETFONT.
  explicit SampleBox(HWND box) : box_(box) {}
  ~SampleBox() = default;
  // Not copyable, because control_ and accessibility_ are built with a pointer to this very
  // object.
  SampleBox(const SampleBox&) = delete;
  SampleBox& operator=(const SampleBox&) = delete;

  LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);
  void setAccessibleName(std::wstring name) { name_ = std::move(name); }
  // A new reference, which the caller must release.
  IRawElementProviderSimple* provider() { return accessibility_.provider(); }
  [[nodiscard]] long long failedPasteLines() const { return failedPasteLines_; }
  // Tells the parent (EN_ERRSPACE) that a step could not get the memory it
  // needed (a paste of `pastedLines` lines, 0 for another step); the text is
  // as it was.
  void outOfMemory(long long pastedLines = 0);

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
  double measure(std::u16string_view characters) override;
  void scrolled() override;
  void edited() override;
  void cursorMoved(Pos /*cursor*/, Pos /*anchor*/) override;
  void ranOutOfMemory(long long pastedLines) override { outOfMemory(pastedLines); }
  void busy(bool on) override;
  void copyToClipboard(std::u16string_view text) override {
    SetClipboardText(box_, WithCrLf(text));
  }
  [[nodiscard]] bool clipboardHasText() const override {
    return IsClipboardFormatAvailable(CF_UNICODETEXT) != FALSE;
  }
  void pasteFromClipboard() override;
  // The same kReadAloudChars bound up to which the accessible value of the column is read.
  [[nodiscard]] Pos changeTextLimit() const override { return kReadAloudChars; }

  // Measures
  [[nodiscard]] int margin() const {
    // Scales the 96-DPI margin with MulDiv, which rounds to the nearest pixel: 3 pixels at 96 DPI,
    // 6 at 192.
    return MulDiv(kMargin, static_cast<int>(WindowDpi(box_)), 96);
  }
  [[nodiscard]] HGDIOBJ font() const {
    // Until a WM_SETFONT arrives, the box measures and draws with the stock GUI font, so measuring
    // and painting always use the same font.
    return font_ != nullptr ? font_ : GetStockObject(DEFAULT_GUI_FONT);
  }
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
  void contextMenu(POINT at);

  HWND box_;
  // Measuring does not change what the box shows.
  mutable SampleControl control_{*this, "Ctrl+Y"};
  HFONT font_ = nullptr;
  // Pixels from the top of one line to the top of the next, never below 1; the caret is also this
  // tall.
  int lineHeight_ = 16;
  int ascent_ = 12;
  // True from button down to button up, so mouse moves without a press do not drag the selection.
  bool selecting_ = false;
  std::optional<WaitCursor> wait_;  // while a long step runs
  std::wstring name_;
  long long failedPasteLines_ = 0;  // of the last step that ran out of memory
  // Declared last, so it is destroyed first: the providers are disconnected while control_ and
  // box_ still exist.
  SampleBoxAccessibility accessibility_{this};
};

// Reads the metrics of the box's font through a screen DC of the box. The line height includes the
// external leading.
void SampleBox::measureFont() {
  HDC dc = GetDC(box_);
  const HGDIOBJ old = SelectObject(dc, font());
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  lineHeight_ = std::max<int>(1, metrics.tmHeight + metrics.tmExternalLeading);
  ascent_ = metrics.tmAscent;
  SelectObject(dc, old);
  ReleaseDC(box_, dc);
  // setViewport takes lineHeight_, so this call must come after the new metrics are stored.
  updateViewport();
  // With an average character width of 7 pixels, tab stops fall every 56 pixels.
  control_.fontChanged(8 * metrics.tmAveCharWidth);  // as an edit box sets tab stops
}

// Gives the width in pixels of a run of characters in the box's font, using a fresh DC on each
// call; the old object is restored before the DC is released.
double SampleBox::measure(std::u16string_view characters) {
  HDC dc = GetDC(box_);
  const HGDIOBJ old = SelectObject(dc, font());
  SIZE size{};
  GetTextExtentPoint32W(dc, AsWide(characters.data()), static_cast<int>(characters.size()), &size);
  SelectObject(dc, old);
  ReleaseDC(box_, dc);
  return size.cx;
}

// The client rectangle shrunk by the DPI-scaled margin on all four sides: a 200 by 100 client at
// 96 DPI gives (3,3)-(197,97).
RECT SampleBox::textArea() const {
  RECT area;
  GetClientRect(box_, &area);
  InflateRect(&area, -margin(), -margin());
  return area;
}

// A rectangle of the text area's as the box's client coordinates.
RECT SampleBox::onScreen(const SampleControl::Rect& r) const {
  const RECT area = textArea();
  // Control rectangles use text-area coordinates with fractional pixels, so they are rounded and
  // shifted by the area's corner.
  const int left = area.left + static_cast<int>(std::lround(r.left));
  const int top = area.top + static_cast<int>(std::lround(r.top));
  // A zero-width rectangle, such as the place between two characters, still gets one pixel, so the
  // caret and a reader's box for it are never empty.
  return {left, top, left + std::max(1, static_cast<int>(std::lround(r.width))),
          top + static_cast<int>(std::lround(r.height))};
}

Pos SampleBox::positionAt(POINT point) const {
  const RECT area = textArea();
  // Mouse and screen-reader points arrive in client coordinates; the control wants them relative
  // to the text area.
  return control_.positionAt(point.x - area.left, point.y - area.top);
}

// Runs on creation, on a font change and on WM_SIZE. The scroll bars are refreshed afterwards
// because their page comes from the control's new viewport.
void SampleBox::updateViewport() {
  const RECT area = textArea();
  control_.setViewport(area.right - area.left, area.bottom - area.top, lineHeight_);
  updateScrollBars();
}

void SampleBox::updateScrollBars() {
  // Only the vertical bar gets SIF_DISABLENOSCROLL. It stays on show, disabled, when all lines
  // fit, while the horizontal bar disappears.
  for (const bool sideways : {false, true}) {
    const SampleControl::Bar bar = control_.bar(sideways);
    SCROLLINFO info{sizeof(info),
                    SIF_RANGE | SIF_PAGE | SIF_POS | (sideways ? 0U : SIF_DISABLENOSCROLL),
                    0,
                    static_cast<int>(std::min<long long>(INT_MAX, bar.last + bar.page - 1)),
                    static_cast<UINT>(bar.page),
                    static_cast<int>(bar.value),
                    0};
    SetScrollInfo(box_, sideways ? SB_HORZ : SB_VERT, &info, TRUE);
  }
}

// Called by the control after it scrolls. FALSE skips erasing, because painting fills the whole
// box anyway.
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
  // The caret exists only while the box has the focus: it is created on WM_SETFOCUS and destroyed
  // on WM_KILLFOCUS.
  if (GetFocus() != box_) return;
  const RECT caret = onScreen(control_.caretRect(model().cursor()));
  SetCaretPos(caret.left, caret.top);
}

// The whole box repaints, since the selection band may have changed on any line.
void SampleBox::cursorMoved(Pos /*cursor*/, Pos /*anchor*/) {
  placeCaret();
  InvalidateRect(box_, nullptr, FALSE);
  // UI Automation clients hear about caret and selection moves from here.
  accessibility_.selectionChanged();
}

// The input method's composition and candidate windows stand at the caret,
// so that the characters being composed appear where they will be typed.
void SampleBox::placeComposition() {
  HIMC context = ImmGetContext(box_);
  // ImmGetContext gives null when the window has no input context, and then there is nothing to
  // place.
  if (context == nullptr) return;
  const RECT caret = characterRect(model().cursor());
  COMPOSITIONFORM composition{};
  composition.dwStyle = CFS_POINT;
  composition.ptCurrentPos = {caret.left, caret.top};
  ImmSetCompositionWindow(context, &composition);
  CANDIDATEFORM candidate{};
  candidate.dwIndex = 0;
  candidate.dwStyle = CFS_CANDIDATEPOS;
  // The candidate list opens just below the caret's line, so it does not cover the characters
  // being composed.
  candidate.ptCurrentPos = {caret.left, caret.bottom};
  ImmSetCandidateWindow(context, &candidate);
  // Only a font the box was given is passed on; with the stock font, the input method keeps its
  // own choice.
  if (font_ != nullptr) {
    LOGFONTW font{};
    if (GetObjectW(font_, sizeof(font), &font) != 0) ImmSetCompositionFontW(context, &font);
  }
  ImmReleaseContext(box_, context);
}

// Called after the text changed: bars, caret and repaint first, then EN_CHANGE to the parent with
// the box's control id, then the accessibility events.
void SampleBox::edited() {
  updateScrollBars();
  placeCaret();
  InvalidateRect(box_, nullptr, FALSE);
  SendMessageW(GetParent(box_), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(box_), EN_CHANGE),
               reinterpret_cast<LPARAM>(box_));
  accessibility_.textChanged();
}

// Holds a WaitCursor for as long as the control reports a long step; a second busy(true) replaces
// the one already held.
void SampleBox::busy(bool on) {
  if (on) {
    wait_.emplace();
  } else {
    wait_.reset();
  }
}

void SampleBox::pasteFromClipboard() {
  // If the clipboard cannot be opened, the paste does nothing and reports no error.
  if (!OpenClipboardSoon(box_)) return;
  const WaitCursor wait(true);
  HANDLE data = GetClipboardData(CF_UNICODETEXT);
  // GlobalLock may fail and give null, which the branch below tells apart from an empty clipboard.
  const auto* chars = data != nullptr ? static_cast<const wchar_t*>(GlobalLock(data)) : nullptr;
  if (chars != nullptr) {
    // Read where the clipboard holds it, without a copy of our own.
    control_.paste(AsUtf16(chars));
    // Unlocking must wait until the paste returns, because the paste reads the locked memory
    // directly.
    GlobalUnlock(data);
  } else if (IsClipboardFormatAvailable(CF_UNICODETEXT) != FALSE) {
    outOfMemory(-1);  // the clipboard holds text that could not be handed over: too big
  }
  CloseClipboard();
}

// The count is stored before SendMessageW, because the parent's EN_ERRSPACE handler runs inside
// that call and reads it through FailedPasteLines.
void SampleBox::outOfMemory(long long pastedLines) {
  failedPasteLines_ = pastedLines;
  SendMessageW(GetParent(box_), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(box_), EN_ERRSPACE),
               reinterpret_cast<LPARAM>(box_));
}

using Command = SampleControl::Command;

// The keys a box uses itself, as an edit box has them; others go on to the
// window. Characters, Enter and Backspace come as WM_CHAR.
struct KeyCommand {
  // A virtual-key code; letters are their uppercase characters.
  UINT key;
  unsigned modifiers;  // exactly these; Shift as well extends a move
  SampleControl::Command command;
};

// Searched from the top, so when two entries could match, the earlier one wins. With Ctrl, Up,
// Down, Page Up and Page Down act as they do without it.
constexpr KeyCommand kKeyCommands[] = {
    {VK_LEFT, 0, Command::PreviousChar},
    {VK_LEFT, kCtrl, Command::PreviousWord},
    {VK_RIGHT, 0, Command::NextChar},
    {VK_RIGHT, kCtrl, Command::NextWord},
    {VK_UP, 0, Command::PreviousLine},
    {VK_UP, kCtrl, Command::PreviousLine},
    {VK_DOWN, 0, Command::NextLine},
    {VK_DOWN, kCtrl, Command::NextLine},
    {VK_PRIOR, 0, Command::PreviousPage},
    {VK_PRIOR, kCtrl, Command::PreviousPage},
    {VK_NEXT, 0, Command::NextPage},
    {VK_NEXT, kCtrl, Command::NextPage},
    {VK_HOME, 0, Command::LineStart},
    {VK_HOME, kCtrl, Command::DocumentStart},
    {VK_END, 0, Command::LineEnd},
    {VK_END, kCtrl, Command::DocumentEnd},
    {VK_DELETE, 0, Command::DeleteForward},
    {VK_DELETE, kCtrl, Command::DeleteWordForward},
    {VK_DELETE, kShift, Command::Cut},
    {VK_BACK, kCtrl, Command::DeleteWordBackward},
    {VK_BACK, kAlt, Command::Undo},
    {VK_INSERT, kCtrl, Command::Copy},
    {VK_INSERT, kShift, Command::Paste},
    {'A', kCtrl, Command::SelectAll},
    {'C', kCtrl, Command::Copy},
    {'X', kCtrl, Command::Cut},
    {'V', kCtrl, Command::Paste},
    {'Z', kCtrl, Command::Undo},
    {'Z', kCtrl | kShift, Command::Redo},  // as on Linux
    {'Y', kCtrl, Command::Redo},
    {'L', kCtrl | kShift, Command::LeaveOutNonNumbers},
};

}  // namespace

// Exact modifiers give the entry's command without extending. The entry's modifiers plus Shift
// give it extending, but only for commands that come before Backspace in Command. Ctrl+Shift+Left
// (3) fails {VK_LEFT, 0}, since neither 0 nor 1 is 3, then matches {VK_LEFT, kCtrl} as 2 plus
// Shift.
std::optional<std::pair<Command, bool>> SampleBoxCommandOf(UINT key, unsigned modifiers) {
  for (const KeyCommand& k : kKeyCommands) {
    if (k.key != key) continue;
    if (modifiers == k.modifiers) return std::pair{k.command, false};
    if (k.command < Command::Backspace && modifiers == (k.modifiers | kShift)) {
      return std::pair{k.command, true};
    }
  }
  return std::nullopt;
}

namespace {

bool SampleBox::onKeyDown(UINT key) {
  // GetKeyState is negative while a key is down, as of the message being handled; VK_MENU is Alt.
  const unsigned modifiers = (GetKeyState(VK_SHIFT) < 0 ? kShift : 0) |
                             (GetKeyState(VK_CONTROL) < 0 ? kCtrl : 0) |
                             (GetKeyState(VK_MENU) < 0 ? kAlt : 0);
  const auto command = SampleBoxCommandOf(key, modifiers);
  if (command) control_.run(command->first, command->second);
  // False makes handle pass the key to DefWindowProcW, so keys with no command, such as Alt+F4,
  // still reach the window.
  return command.has_value();
}

void SampleBox::contextMenu(POINT at) {
  const std::vector<SampleControl::MenuEntry> entries = control_.menu();
  HMENU menu = CreatePopupMenu();
  // Ids start at 1 and separators take one too, so chosen - 1 indexes entries. With TPM_RETURNCMD,
  // 0 means nothing was chosen.
  for (UINT id = 1; const SampleControl::MenuEntry& entry : entries) {
    if (entry.label == nullptr) {
      AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    } else {
      // The tab makes the menu show the shortcut in its own right-aligned column.
      const std::wstring text = Widen(entry.label) + L"\t" + Widen(entry.shortcut);
      AppendMenuW(menu, MF_STRING | (entry.enabled ? MF_ENABLED : MF_GRAYED), id, text.c_str());
    }
    ++id;
  }
  if (at.x == -1 && at.y == -1) {  // from the keyboard: below the caret
    const RECT caret = characterRect(model().cursor());
    at = {caret.left, caret.bottom};
    // TrackPopupMenu wants screen coordinates, while characterRect gives client ones.
    ClientToScreen(box_, &at);
  }
  const auto chosen = static_cast<UINT>(
      TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, at.x, at.y, 0, box_, nullptr));
  DestroyMenu(menu);
  if (chosen >= 1 && chosen <= entries.size()) control_.run(entries[chosen - 1].command);
}

// Fills the whole client area, since WM_ERASEBKGND does no erasing, then clips to the text area so
// the margins stay blank, and draws the control's runs line by line.
void SampleBox::paint() {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(box_, &ps);
  RECT client;
  GetClientRect(box_, &client);
  FillRect(dc, &client, GetSysColorBrush(COLOR_WINDOW));
  const HGDIOBJ old = SelectObject(dc, font());
  const RECT area = textArea();
  IntersectClipRect(dc, area.left, area.top, area.right, area.bottom);
  SetBkMode(dc, TRANSPARENT);
  std::vector<int> widths;
  // The selection shows only while the box has the focus, as in an edit box.
  for (const SampleControl::Run& run : control_.runs(GetFocus() == box_)) {
    const int top = area.top + static_cast<int>(std::lround(run.top));
    // The selection band spans bandLeft to bandRight on the run's line and is one line tall.
    if (run.band) {
      const RECT band{area.left + static_cast<int>(std::lround(run.bandLeft)), top,
                      area.left + static_cast<int>(std::lround(run.bandRight)), top + lineHeight_};
      FillRect(dc, &band, GetSysColorBrush(COLOR_HIGHLIGHT));
    }
    for (const SampleControl::Piece& piece : run.pieces) {
      // Each character at the width the control measured.
      widths.clear();
      // The control measures in line coordinates, so the scroll offset is added back. Each
      // character is measured where the rounded widths before it put it, so drawn and measured
      // positions never drift apart.
      double at = control_.scrolledX() + piece.x;
      for (Pos p = piece.from; p < piece.to; ++p) {
        widths.push_back(static_cast<int>(std::lround(control_.advance(p, at))));
        at += widths.back();
      }
      SetTextColor(dc, GetSysColor(piece.selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
      // Draws straight from the model's buffer, starting at piece.from, with one width per
      // character.
      ExtTextOutW(dc, area.left + static_cast<int>(std::lround(piece.x)), top, 0, nullptr,
                  AsWide(model().text().data()) + piece.from, static_cast<UINT>(widths.size()),
                  widths.data());
    }
  }
  SelectObject(dc, old);
  EndPaint(box_, &ps);
}

// Messages the switch leaves with break, or does not list, go on to DefWindowProcW; the ones it
// answers return directly.
LRESULT SampleBox::handle(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      // Measuring here gives the control its viewport and tab width before the first paint.
      measureFont();
      return 0;
    case WM_GETDLGCODE: {
      // Everything but Tab, which moves the focus on.
      const auto* msg = reinterpret_cast<const MSG*>(lParam);
      // For Tab, leaving out DLGC_WANTALLKEYS lets the dialog manager move the focus. For every
      // other key the box takes all keys, Enter and Escape included.
      if (msg != nullptr && msg->message == WM_KEYDOWN && msg->wParam == VK_TAB) {
        return DLGC_WANTCHARS | DLGC_WANTARROWS;
      }
      return DLGC_WANTCHARS | DLGC_WANTARROWS | DLGC_WANTALLKEYS;
    }
    case WM_SETFONT:
      font_ = reinterpret_cast<HFONT>(wParam);
      measureFont();
      // LOWORD(lParam) is the redraw flag of WM_SETFONT.
      if (LOWORD(lParam) != 0) InvalidateRect(box_, nullptr, TRUE);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(font_);
    case WM_SETTEXT: {
      const auto* text = reinterpret_cast<const wchar_t*>(lParam);
      // A null text counts as empty and clears the box.
      control_.setText(AsUtf16(text != nullptr ? text : L""));
      return TRUE;
    }
    case WM_GETTEXTLENGTH:
      // Counts each line break as CR LF: the lines "1" and "2" give 4.
      return static_cast<LRESULT>(model().sizeWithCrLf());
    case WM_GETTEXT: {
      // wParam is the buffer size, counting the terminator; 0 leaves no room even for that.
      if (wParam == 0) return 0;
      const std::wstring text = WithCrLf(model().text());
      // With wParam 4 and the text "12\r\n3", three characters "12\r" and a terminator are
      // written, and 3 is returned.
      const std::size_t n = std::min<std::size_t>(text.size(), wParam - 1);
      auto* out = reinterpret_cast<wchar_t*>(lParam);
      text.copy(out, n);
      out[n] = L'\0';
      return static_cast<LRESULT>(n);
    }
    case WM_PASTE:
    case WM_COPY:
    case WM_CUT:
    case WM_CLEAR:
    case WM_UNDO:
    case EM_UNDO:
      // WM_UNDO and EM_UNDO both undo; each of these messages returns TRUE, whatever the command
      // did.
      control_.run(message == WM_PASTE   ? Command::Paste
                   : message == WM_COPY  ? Command::Copy
                   : message == WM_CUT   ? Command::Cut
                   : message == WM_CLEAR ? Command::DeleteSelection
                                         : Command::Undo);
      return TRUE;
    case EM_CANUNDO:
      return model().canUndo() ? TRUE : FALSE;
    case EM_SETSEL: {
      // Positions count CR LF as two, as an edit box does.
      auto toPos = [this](long long crlf) {
        // A negative position means the end of the text; any other is a CR LF offset turned into a
        // model position.
        return crlf < 0 ? model().size() : model().fromCrLf(crlf);
      };
      // wParam is the anchor and lParam the caret, so a selection can also be set backwards.
      select(toPos(static_cast<int>(wParam)), toPos(static_cast<int>(lParam)));
      return 0;
    }
    case EM_GETSEL: {
      const auto start = static_cast<DWORD>(model().withCrLf(model().selectionStart()));
      const auto end = static_cast<DWORD>(model().withCrLf(model().selectionEnd()));
      if (wParam != 0) *reinterpret_cast<DWORD*>(wParam) = start;
      if (lParam != 0) *reinterpret_cast<DWORD*>(lParam) = end;
      // Each word holds only 16 bits, so a position of 70000 shows there as 0xFFFF; callers that
      // pass pointers get the full 32-bit values.
      return MAKELRESULT(std::min<DWORD>(start, 0xFFFF), std::min<DWORD>(end, 0xFFFF));
    }
    case EM_SETLIMITTEXT:
      return 0;  // no limit to begin with
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      // WM_SYSKEYDOWN is handled too, because keys pressed with Alt, such as Alt+Backspace, arrive
      // as it.
      if (onKeyDown(static_cast<UINT>(wParam))) return 0;
      break;
    case WM_SYSCHAR:
      if (wParam == L'\b') return 0;  // Alt+Backspace's character: no beep
      break;
    case WM_CHAR: {
      // Ctrl+H's BS is a chord, not Backspace; AltGr (Ctrl+Alt) types.
      const auto typed = static_cast<char16_t>(wParam);
      if (typed != u'\b' || GetKeyState(VK_CONTROL) >= 0) control_.typeKey({&typed, 1});
      return 0;
    }
    case WM_LBUTTONDOWN:
      // Capture keeps mouse moves, and the button-up, coming to the box while the drag goes
      // outside it.
      SetFocus(box_);
      SetCapture(box_);
      selecting_ = true;
      control_.press(positionAt({GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}),
                     (wParam & MK_SHIFT) != 0);
      return 0;
    case WM_MOUSEMOVE:
      if (selecting_) control_.drag(positionAt({GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}));
      return 0;
    case WM_LBUTTONUP:
      selecting_ = false;
      ReleaseCapture();
      return 0;
    case WM_LBUTTONDBLCLK:
      // Arrives only because the class is registered with CS_DBLCLKS.
      control_.doubleClick(positionAt({GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}));
      return 0;
    case WM_CONTEXTMENU:
      // (-1, -1) from the keyboard is passed on unchanged, and contextMenu handles it.
      contextMenu({GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      return 0;
    case WM_MOUSEWHEEL:
      // Integer division: a delta of 120 moves up 3 lines, -240 moves down 6, and any delta
      // smaller than 120 does not scroll.
      scrollTo(control_.firstLine() - GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA * 3,
               control_.scrolledX());
      return 0;
    case WM_VSCROLL:
    case WM_HSCROLL: {
      using Scroll = SampleControl::Scroll;
      const bool sideways = message == WM_HSCROLL;
      const WORD code = LOWORD(wParam);
      // nTrackPos is 32 bits wide, unlike HIWORD(wParam), so dragging the thumb works past 65535
      // lines.
      if (code == SB_THUMBTRACK || code == SB_THUMBPOSITION) {
        SCROLLINFO info{sizeof(info), SIF_TRACKPOS, 0, 0, 0, 0, 0};
        GetScrollInfo(box_, sideways ? SB_HORZ : SB_VERT, &info);
        // A vertical drag keeps the horizontal offset, and a horizontal one keeps the first line.
        scrollTo(sideways ? control_.firstLine() : info.nTrackPos,
                 sideways ? info.nTrackPos : control_.scrolledX());
      } else if (code <= SB_PAGEDOWN || code == SB_TOP || code == SB_BOTTOM) {
        // Indexed by the scroll code; entries 4 and 5 only hold the places of the thumb codes,
        // which are handled above.
        constexpr Scroll kSteps[] = {Scroll::LineBack,    Scroll::LineForward, Scroll::PageBack,
                                     Scroll::PageForward, Scroll::Start,       Scroll::Start,
                                     Scroll::Start,       Scroll::End};
        control_.scroll(sideways, kSteps[code]);
      }
      return 0;
    }
    case WM_SETFOCUS:
      // One pixel wide at 96 DPI, scaled and never less than 1 (2 at 192 DPI), and one line tall.
      CreateCaret(box_, nullptr, std::max(1, MulDiv(1, static_cast<int>(WindowDpi(box_)), 96)),
                  lineHeight_);
      placeCaret();
      ShowCaret(box_);
      // Repaints so the selection, shown only while the box has the focus, appears.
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
      // A request that is not answered goes to DefWindowProcW.
      if (accessibility_.answer(wParam, lParam, &object)) return object;
      break;
    }
    case WM_IME_STARTCOMPOSITION:
      // Break, not return, so the default processing of the message still runs after the windows
      // are placed.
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

// The class is checked first, so a handle of any other class gives null instead of a misread
// pointer. GetClassNameW truncates to 31 characters, which is enough for kSampleBoxClass.
SampleBox* FromWindow(HWND box) {
  wchar_t className[32] = {};
  GetClassNameW(box, className, 32);
  if (std::wstring_view(className) != kSampleBoxClass) return nullptr;
  // The object pointer sits in the window's extra bytes at offset 0, the offset the class passes
  // to ObjectWindowProc.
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
  // Another window gives 0, the same answer as a failed edit that was not a paste.
  return self != nullptr ? self->failedPasteLines() : 0;
}

IRawElementProviderSimple* SampleBoxProvider(HWND box) {
  SampleBox* self = FromWindow(box);
  // The reference comes from provider(), so the caller must release it.
  return self != nullptr ? self->provider() : nullptr;
}

bool RegisterSampleBox(HINSTANCE instance) {
  // A function-local static is initialised once, in a thread-safe way; later calls return the
  // first result, whatever instance they pass.
  static const ATOM registered = [instance] {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = ObjectWindowProc<SampleBox, 0>;
    // Room for one pointer at offset 0, where FromWindow reads the object.
    wc.cbWndExtra = sizeof(LONG_PTR);
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, IDC_IBEAM);
    wc.lpszClassName = kSampleBoxClass;
    return RegisterClassExW(&wc);
  }();
  return registered != 0;
}

}  // namespace mwu::win32
