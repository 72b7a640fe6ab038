/*
 * Turns standard edit boxes into result boxes and fills them. MakeResultBox subclasses every box
 * with EditProc, which handles keys and passes Escape and the context menu to the parent; one-line
 * boxes also get EllipsisProc, which draws its marks over the default paint. ShowResult and
 * ShowVerdict set the text, put the caret at the start and then call Describe, so the tooltip and
 * the accessible description share one string. DescribeResult measures the box's current text
 * against its client width to decide whether it is cut. ShowResultBoxMenu builds the calculator's
 * menu, carries out the edit commands itself with messages, and returns any other command.
 */
#include "window/win32/result_box.h"

#include <commctrl.h>

#include <iterator>
#include <string>
#include <vector>

#include "window/win32/accessibility.h"
#include "window/win32/fonts.h"
#include "window/win32/text.h"

namespace mwu::win32 {

namespace {

// Both subclass procedures use this id; a subclass is keyed by procedure and id together, so they
// do not clash.
constexpr std::size_t kSubclassId = 1;

// Every result box: Ctrl+A selects all; a multi-line box lets Tab move the
// focus on and keeps its cursor where it was when the focus comes back.
LRESULT CALLBACK EditProc(HWND box, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                          DWORD_PTR) {
  switch (message) {
    case WM_GETDLGCODE: {
      // Starts from the edit control's own dialog code and only clears bits from it.
      LRESULT code = DefSubclassProc(box, message, wParam, lParam);
      const auto* msg = reinterpret_cast<const MSG*>(lParam);
      if (msg != nullptr && msg->message == WM_KEYDOWN && msg->wParam == VK_TAB) {
        // Without these bits the dialog manager treats Tab as navigation, so the box does not
        // insert a tab character.
        code &= ~(DLGC_WANTALLKEYS | DLGC_WANTTAB);
      }
      // Clearing DLGC_HASSETSEL stops the dialog manager from selecting all the text when focus
      // arrives, which would lose the cursor position.
      if ((GetWindowLongW(box, GWL_STYLE) & ES_MULTILINE) != 0) code &= ~DLGC_HASSETSEL;
      return code;
    }
    case WM_KEYDOWN:
      // GetKeyState is negative while the key is held down.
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
      // Ctrl+A also arrives as character 1, which the edit control would otherwise answer with a
      // beep.
      if (wParam == 1) return 0;  // Ctrl+A's character: no beep
      break;
    case WM_NCDESTROY:
      // WM_NCDESTROY is the last message the box gets, so the subclass is removed here and the
      // message still reaches the default procedure below.
      RemoveWindowSubclass(box, EditProc, kSubclassId);
      break;
    default:
      break;
  }
  return DefSubclassProc(box, message, wParam, lParam);
}

// A one-line box marks with an ellipsis each side where its text goes on out
// of view.
LRESULT CALLBACK EllipsisProc(HWND box, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                              DWORD_PTR) {
  if (message == WM_NCDESTROY) RemoveWindowSubclass(box, EllipsisProc, kSubclassId);
  if (message != WM_PAINT) return DefSubclassProc(box, message, wParam, lParam);
  // Lets the control paint first, so the marks drawn afterwards sit on top of its text.
  const LRESULT result = DefSubclassProc(box, message, wParam, lParam);
  const int length = GetWindowTextLengthW(box);
  if (length == 0) return result;
  RECT client;
  GetClientRect(box, &client);
  const LRESULT margins = SendMessageW(box, EM_GETMARGINS, 0, 0);
  const int left = client.left + LOWORD(margins);
  const int right = client.right - HIWORD(margins);
  const LRESULT first = SendMessageW(box, EM_POSFROMCHAR, 0, 0);
  // For the last character, a -1 result is treated as out of view.
  const LRESULT last = SendMessageW(box, EM_POSFROMCHAR, static_cast<WPARAM>(length - 1), 0);
  HDC dc = GetDC(box);
  const auto font = reinterpret_cast<HFONT>(SendMessageW(box, WM_GETFONT, 0, 0));
  const HGDIOBJ old = SelectObject(dc, font);
  SIZE mark;
  GetTextExtentPoint32W(dc, L"\u2026", 1, &mark);
  const std::wstring text = WindowTextOf(box);
  SIZE lastChar;
  GetTextExtentPoint32W(dc, &text.back(), 1, &lastChar);
  // The x position is cast to short so that a position scrolled off the left reads as negative
  // rather than as a large unsigned value.
  const bool hiddenLeft = first == -1 || static_cast<short>(LOWORD(first)) < left;
  // Uses the last character's right edge: at x 190 with width 8 it ends at 198, past a right limit
  // of 195, so it counts as hidden.
  const bool hiddenRight = last == -1 || static_cast<short>(LOWORD(last)) + lastChar.cx > right;
  SetBkColor(dc, GetSysColor(COLOR_WINDOW));
  SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
  auto draw = [&](int x) {
    // The band is two pixels wider than the mark, and ETO_OPAQUE fills it with the window colour
    // so the text underneath is covered; the mark is centred vertically.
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

// The box's tooltip and accessible description, which are the same text.
void Describe(HWND box, const form::ControlShow& shown, bool cut, ToolTips& tips) {
  const std::wstring tip = WithCrLf(Widen(form::ToolTipOf(shown, cut)));
  tips.set(box, tip);
  SetAccessibleDescription(box, tip);
}

void ShowFromStart(HWND box, const std::wstring& text) {
  SetWindowTextW(box, text.c_str());
  // Moving the caret to 0 and scrolling to it keeps the sign and leading digits in view.
  SendMessageW(box, EM_SETSEL, 0, 0);
  SendMessageW(box, EM_SCROLLCARET, 0, 0);
}

}  // namespace

void MakeResultBox(HWND box, bool multiLine) {
  SendMessageW(box, EM_SETLIMITTEXT, 0, 0);  // no 32,767-character limit
  SetWindowSubclass(box, EditProc, kSubclassId, 0);
  if (!multiLine) SetWindowSubclass(box, EllipsisProc, kSubclassId, 0);
}

void ShowResult(HWND box, const form::ControlShow& shown, ToolTips& tips) {
  ShowFromStart(box, Widen(shown.text));
  DescribeResult(box, shown.note, tips);
}

// The text the box holds now, which the user may have edited.
void DescribeResult(HWND box, const std::string& note, ToolTips& tips) {
  const std::wstring text = WindowTextOf(box);
  RECT client;
  GetClientRect(box, &client);
  const LRESULT margins = SendMessageW(box, EM_GETMARGINS, 0, 0);
  // Cut means the text is wider than the client area less both margins.
  const bool cut =
      TextWidth(box, text) > client.right - client.left - LOWORD(margins) - HIWORD(margins);
  Describe(box, {Narrow(text), note}, cut, tips);
}

void ShowVerdict(HWND box, const form::ControlShow& shown, ToolTips& tips) {
  // Converts line breaks to CR LF, which a multi-line edit box needs in order to break lines.
  SetWindowTextW(box, WithCrLf(Widen(shown.text)).c_str());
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
  // Shown only when the lines overflow; for example, 5 lines of 16 pixels make 80, which is more
  // than a 72-pixel client height.
  ShowScrollBar(box, SB_VERT, lines * metrics.tmHeight > client.bottom - client.top);
  SendMessageW(box, EM_SETSEL, 0, 0);
  SendMessageW(box, EM_SCROLLCARET, 0, 0);
  // The verdict's tip is never treated as cut.
  Describe(box, shown, false, tips);
}

std::optional<form::Command> ShowResultBoxMenu(HWND box, POINT at, HWND owner,
                                               const form::Calculator& calculator) {
  DWORD start = 0;
  DWORD end = 0;
  SendMessageW(box, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  const std::vector<form::MenuEntry> entries = calculator.resultBoxMenu(
      SendMessageW(box, EM_CANUNDO, 0, 0) != 0, start != end,
      IsClipboardFormatAvailable(CF_UNICODETEXT) != 0, GetWindowTextLengthW(box) > 0);
  HMENU menu = CreatePopupMenu();
  // Separators also take an id, so each id minus one indexes entries; ids start at 1 because
  // TrackPopupMenu returns 0 when nothing is chosen.
  for (UINT id = 1; const form::MenuEntry& entry : entries) {
    if (entry.label == nullptr) {
      AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    } else {
      const std::wstring label = Widen(entry.label) + L"\t" + Widen(entry.shortcut);
      AppendMenuW(menu, MF_STRING | (entry.enabled ? MF_ENABLED : MF_GRAYED), id, label.c_str());
    }
    ++id;
  }
  // WM_CONTEXTMENU reports -1, -1 when the menu key or Shift+F10 opened it.
  if (at.x == -1 && at.y == -1) {  // from the keyboard: below the box's corner
    RECT place;
    GetWindowRect(box, &place);
    at = {place.left, place.bottom};
  }
  const auto chosen = static_cast<UINT>(
      TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, at.x, at.y, 0, owner, nullptr));
  DestroyMenu(menu);
  if (chosen == 0 || chosen > entries.size()) return std::nullopt;
  // The box's own edits are messages to it.
  switch (const form::Command command = entries[chosen - 1].command) {
    case form::Command::Undo:
      SendMessageW(box, WM_UNDO, 0, 0);
      return std::nullopt;
    case form::Command::Cut:
      SendMessageW(box, WM_CUT, 0, 0);
      return std::nullopt;
    case form::Command::Copy:
      SendMessageW(box, WM_COPY, 0, 0);
      return std::nullopt;
    case form::Command::Paste:
      SendMessageW(box, WM_PASTE, 0, 0);
      return std::nullopt;
    case form::Command::Delete:
      SendMessageW(box, WM_CLEAR, 0, 0);
      return std::nullopt;
    case form::Command::SelectAll:
      SendMessageW(box, EM_SETSEL, 0, -1);
      return std::nullopt;
    default:
      return command;
  }
}

}  // namespace mwu::win32
