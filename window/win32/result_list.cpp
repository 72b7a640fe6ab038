#include "window/win32/result_list.h"

#include <windowsx.h>

#include <algorithm>
#include <vector>

#include "window/calculator.h"
#include "window/display.h"
#include "window/presentation.h"
#include "window/win32/accessibility.h"
#include "window/win32/fonts.h"
#include "window/win32/handles.h"
#include "window/win32/text.h"

namespace mwu::win32 {

namespace {

constexpr std::size_t kSubclassId = 1;
// Rows are never wider than this many pixels at 96 DPI; longer entries are
// always shortened in the middle.
constexpr int kWidestRow = 4000;
// Screen readers read what was read of a value not read as typed as its
// row's description. Rows are annotated one by one, so only the first few
// hundred of a list are; the tooltip covers every row.
constexpr std::size_t kDescribedRows = 256;

// The list repaints whole when it scrolls sideways (how each row is
// shortened depends on how much of it is in view), and tells its owner
// where the mouse is, so that the tooltip can follow the row under it.
LRESULT CALLBACK ListProc(HWND view, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                          DWORD_PTR data) {
  if (message == WM_NCDESTROY) RemoveWindowSubclass(view, ListProc, kSubclassId);
  if (message == WM_MOUSEMOVE) {
    reinterpret_cast<ResultList*>(data)->onHover({GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
  }
  const LRESULT result = DefSubclassProc(view, message, wParam, lParam);
  if (message == WM_HSCROLL || message == WM_MOUSEHWHEEL || message == LVM_SCROLL ||
      (message == WM_KEYDOWN && (wParam == VK_LEFT || wParam == VK_RIGHT)))
    InvalidateRect(view, nullptr, FALSE);
  return result;
}

// Copies `text` into a buffer of `size` characters that a control gave.
void CopyOut(const std::wstring& text, wchar_t* buffer, int size) {
  if (size <= 0) return;
  const std::size_t n = std::min(text.size(), static_cast<std::size_t>(size - 1));
  text.copy(buffer, n);
  buffer[n] = L'\0';
}

}  // namespace

void ResultList::create(HWND parent, int id, ToolTips* tips) {
  tips_ = tips;
  view_ = CreateWindowExW(WS_EX_CLIENTEDGE, WC_LISTVIEWW, L"",
                          WS_CHILD | WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_OWNERDATA |
                              LVS_NOCOLUMNHEADER | LVS_SHOWSELALWAYS,
                          0, 0, 0, 0, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                          nullptr, nullptr);
  ListView_SetExtendedListViewStyle(view_, LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER);
  LVCOLUMNW column{};
  column.mask = LVCF_WIDTH;
  column.cx = 100;
  ListView_InsertColumn(view_, 0, &column);
  SetWindowSubclass(view_, ListProc, kSubclassId, reinterpret_cast<DWORD_PTR>(this));
  // The tooltip asks for its text each time it shows: what the row under the
  // mouse needs said, or else the list's caption.
  tips_->addAsking(view_);
}

void ResultList::setRows(EntryList rows, form::RowFacts facts) {
  facts_ = std::move(facts);
  if (rows.empty()) {
    ListView_SetItemCountEx(view_, 0, 0);
    rows_ = std::move(rows);
  } else {
    rows_ = std::move(rows);
    fitColumn(dpi_);
    ListView_SetItemCountEx(view_, static_cast<int>(rows_.size()), 0);
  }
  describeMisreadRows();
  InvalidateRect(view_, nullptr, TRUE);
}

void ResultList::setCaption(std::wstring caption) {
  if (caption == caption_) return;
  caption_ = std::move(caption);
  SetAccessibleDescription(view_, caption_);
}

void ResultList::describeMisreadRows() {
  for (const DWORD child : described_) ClearAccessibleDescription(view_, child);
  described_.clear();
  for (const MisreadRow& misread : facts_.misread) {
    if (described_.size() >= kDescribedRows) break;
    const std::size_t row = misread.row;
    const std::string note = form::RowNote(facts_, row);
    const auto child = static_cast<DWORD>(row + 1);
    SetAccessibleDescription(view_, Widen(note), child);
    described_.push_back(child);
  }
}

// An entry as UTF-16; one of megabytes keeps its start and its end (with its
// tag and rank) and leaves out the middle.
std::wstring ResultList::entryText(std::size_t row) const {
  const display::ShownEntry shown = display::ShownPart(rows_[row]);
  if (!shown.cut) return Widen(rows_[row]);
  return Widen(shown.head) + static_cast<wchar_t>(display::kEllipsis) + Widen(shown.tail);
}

std::wstring ResultList::rowTip(std::size_t row) const {
  if (row >= rows_.size()) return {};
  RECT client;
  GetClientRect(view_, &client);
  const bool cut = TextWidth(view_, entryText(row)) + 12 > client.right;
  return Widen(form::RowTip(facts_, row, rows_[row], cut));
}

// The column is as wide as the widest entries, which are found by their
// character counts and measured a few at a time.
void ResultList::fitColumn(UINT dpi) {
  dpi_ = dpi;
  const auto longest = display::WidestRows(rows_);
  int widest = 0;
  for (const std::size_t row : longest) widest = std::max(widest, TextWidth(view_, entryText(row)));
  RECT client;
  GetClientRect(view_, &client);
  // The room beside the vertical scroll bar, once the rows need one.
  int room = client.right;
  if ((GetWindowLongW(view_, GWL_STYLE) & WS_VSCROLL) == 0 &&
      rows_.size() > static_cast<std::size_t>(ListView_GetCountPerPage(view_))) {
    room -= MulDiv(GetSystemMetrics(SM_CXVSCROLL), static_cast<int>(dpi_), 96);
  }
  const int limit = MulDiv(kWidestRow, static_cast<int>(dpi_), 96);
  // The widest rows were chosen by their length in characters; a row of the
  // same length may be a little wider, so leave room for two more digits.
  const int slack = 2 * TextWidth(view_, L"0");
  ListView_SetColumnWidth(view_, 0, std::max(room, std::min(limit, widest + 12 + slack)));
}

void ResultList::onHover(POINT at) {
  LVHITTESTINFO hit{};
  hit.pt = at;
  const int row = ListView_HitTest(view_, &hit);
  if (row == hoveredRow_) return;
  hoveredRow_ = row;
  tips_->update();
}

const wchar_t* ResultList::hoverTip() {
  hoverTip_ = hoveredRow_ >= 0 ? rowTip(static_cast<std::size_t>(hoveredRow_)) : std::wstring();
  if (hoverTip_.empty()) hoverTip_ = caption_;
  return hoverTip_.c_str();
}

LRESULT ResultList::onNotify(NMHDR* header) {
  switch (header->code) {
    case LVN_GETDISPINFOW: {
      // What a screen reader reads: the whole entry, as far as it fits.
      auto* info = reinterpret_cast<NMLVDISPINFOW*>(header);
      const auto row = static_cast<std::size_t>(info->item.iItem);
      if ((info->item.mask & LVIF_TEXT) != 0 && row < rows_.size()) {
        CopyOut(entryText(row), info->item.pszText, info->item.cchTextMax);
      }
      return 0;
    }
    case LVN_GETINFOTIPW: {
      auto* tip = reinterpret_cast<NMLVGETINFOTIPW*>(header);
      const std::wstring text = rowTip(static_cast<std::size_t>(tip->iItem));
      if (!text.empty()) CopyOut(text, tip->pszText, tip->cchTextMax);
      return 0;
    }
    case NM_CUSTOMDRAW:
      return onDraw(reinterpret_cast<NMLVCUSTOMDRAW*>(header));
    case NM_SETFOCUS:
      // Entered from the keyboard: a row has the focus, and shows it.
      if (ListView_GetItemCount(view_) > 0 && ListView_GetNextItem(view_, -1, LVNI_FOCUSED) < 0) {
        ListView_SetItemState(view_, 0, LVIS_FOCUSED, LVIS_FOCUSED);
      }
      return 0;
    case NM_KILLFOCUS:
      tips_->hideBelow();
      return 0;
    case LVN_ITEMCHANGED: {
      // The keyboard moved the focus to a row: its note, if it has one, at
      // the row, as a hover over it shows.
      const auto* change = reinterpret_cast<NMLISTVIEW*>(header);
      const bool toRow = (change->uChanged & LVIF_STATE) != 0 && change->iItem >= 0 &&
                         (change->uNewState & LVIS_FOCUSED) != 0 &&
                         (change->uOldState & LVIS_FOCUSED) == 0;
      if (toRow && GetFocus() == view_ && GetKeyState(VK_LBUTTON) >= 0 &&
          GetKeyState(VK_RBUTTON) >= 0) {
        RECT place{};
        place.left = LVIR_BOUNDS;
        SendMessageW(view_, LVM_GETITEMRECT, static_cast<WPARAM>(change->iItem),
                     reinterpret_cast<LPARAM>(&place));
        MapWindowPoints(view_, nullptr, reinterpret_cast<POINT*>(&place), 2);
        tips_->showBelow(rowTip(static_cast<std::size_t>(change->iItem)), place);
      }
      return 0;
    }
    case LVN_KEYDOWN: {
      // Ctrl+C copies the selected entries; Ctrl+A selects them all.
      const WORD key = reinterpret_cast<NMLVKEYDOWN*>(header)->wVKey;
      if (GetKeyState(VK_CONTROL) < 0 && key == 'C') copySelected();
      if (GetKeyState(VK_CONTROL) < 0 && key == 'A') selectAll();
      return 0;
    }
    default:
      return 0;
  }
}

void ResultList::selectAll() { ListView_SetItemState(view_, -1, LVIS_SELECTED, LVIS_SELECTED); }

// The selected entries, whole (not as drawn), one per line in list order,
// CR LF between lines, onto the clipboard.
void ResultList::copySelected() const {
  const int count = ListView_GetItemCount(view_);
  std::vector<form::RowRange> ranges;
  if (count > 0 && ListView_GetSelectedCount(view_) == static_cast<UINT>(count)) {
    ranges.emplace_back(0, static_cast<std::size_t>(count) - 1);  // all of it, without a walk
  } else {
    for (int row = ListView_GetNextItem(view_, -1, LVNI_SELECTED); row >= 0;
         row = ListView_GetNextItem(view_, row, LVNI_SELECTED)) {
      const auto at = static_cast<std::size_t>(row);
      if (!ranges.empty() && ranges.back().second + 1 == at) {
        ranges.back().second = at;
      } else {
        ranges.emplace_back(at, at);
      }
    }
  }
  const form::Clip clip = form::CopiedRows(rows_, facts_, std::move(ranges));
  SetClipboardText(view_, WithCrLf(Widen(clip.text)), clip.html);
}

void ResultList::showMenu(POINT at) {
  const std::vector<form::MenuEntry> entries =
      form::ListMenu(ListView_GetSelectedCount(view_) > 0, !rows_.empty());
  HMENU menu = CreatePopupMenu();
  for (UINT id = 1; const form::MenuEntry& entry : entries) {
    const std::wstring label = Widen(entry.label) + L"\t" + Widen(entry.shortcut);
    AppendMenuW(menu, MF_STRING | (entry.enabled ? MF_ENABLED : MF_GRAYED), id++, label.c_str());
  }
  if (at.x == -1 && at.y == -1) {  // from the keyboard: at the list's corner
    at = {0, 0};
    ClientToScreen(view_, &at);
  }
  const auto chosen = static_cast<UINT>(TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, at.x,
                                                       at.y, 0, GetParent(view_), nullptr));
  DestroyMenu(menu);
  if (chosen == 0 || chosen > entries.size()) return;
  if (entries[chosen - 1].command == form::Command::Copy) copySelected();
  if (entries[chosen - 1].command == form::Command::SelectAll) selectAll();
}

// Each row is drawn by the lists' rule (RowTextRoom): a row that does not
// fit between its left edge and the list's right edge leaves out the middle
// of its value, never its tag and rank.
std::wstring ResultList::shownText(std::size_t row, HDC dc) const {
  RECT item{};
  item.left = LVIR_BOUNDS;
  SendMessageW(view_, LVM_GETITEMRECT, row, reinterpret_cast<LPARAM>(&item));
  RECT client;
  GetClientRect(view_, &client);
  const int width = display::RowTextRoom(item.left, item.right, client.right,
                                         MulDiv(6, static_cast<int>(dpi_), 96));
  const std::wstring entry = entryText(row);
  return display::ElideEntry(std::wstring_view(entry), [&](std::wstring_view candidate) {
    return TextWidth(dc, candidate) <= width;
  });
}

std::wstring ResultList::shownText(std::size_t row) const {
  if (row >= rows_.size()) return {};
  HDC dc = GetDC(view_);
  const HGDIOBJ old =
      SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(view_, WM_GETFONT, 0, 0)));
  std::wstring shown = shownText(row, dc);
  SelectObject(dc, old);
  ReleaseDC(view_, dc);
  return shown;
}

LRESULT ResultList::onDraw(NMLVCUSTOMDRAW* draw) {
  if (draw->nmcd.dwDrawStage == CDDS_PREPAINT) return CDRF_NOTIFYITEMDRAW;
  if (draw->nmcd.dwDrawStage != CDDS_ITEMPREPAINT) return CDRF_DODEFAULT;
  const auto row = static_cast<std::size_t>(draw->nmcd.dwItemSpec);
  if (row >= rows_.size()) return CDRF_DODEFAULT;
  HDC dc = draw->nmcd.hdc;
  RECT item{};
  item.left = LVIR_BOUNDS;
  SendMessageW(view_, LVM_GETITEMRECT, row, reinterpret_cast<LPARAM>(&item));
  const bool selected = ListView_GetItemState(view_, static_cast<int>(row), LVIS_SELECTED) != 0;
  const bool focused = GetFocus() == view_;
  FillRect(dc, &item,
           GetSysColorBrush(selected ? (focused ? COLOR_HIGHLIGHT : COLOR_BTNFACE) : COLOR_WINDOW));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(selected && focused ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
  const int margin = MulDiv(6, static_cast<int>(dpi_), 96);
  // A value not read as typed: its text in the warning colour, and a bar of
  // that colour in the row's margin.
  if (facts_.readingOf(row) != nullptr) {
    const COLORREF window = GetSysColor(COLOR_WINDOW);
    const form::Colour c =
        form::MisreadColour({GetRValue(window), GetGValue(window), GetBValue(window)});
    const COLORREF warning = RGB(c.red, c.green, c.blue);
    if (!(selected && focused)) SetTextColor(dc, warning);
    RECT bar{item.left, item.top + 1, item.left + std::max(2, margin / 2), item.bottom - 1};
    const UniqueBrush brush(CreateSolidBrush(warning));
    FillRect(dc, &bar, brush.get());
  }
  const std::wstring shown = shownText(row, dc);
  RECT text = item;
  text.left += margin;
  DrawTextW(dc, shown.c_str(), static_cast<int>(shown.size()), &text,
            DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_EXPANDTABS);
  // The row the keyboard is on, whether or not it is selected.
  if (focused && ListView_GetItemState(view_, static_cast<int>(row), LVIS_FOCUSED) != 0) {
    DrawFocusRect(dc, &item);
  }
  return CDRF_SKIPDEFAULT;
}

}  // namespace mwu::win32
