#ifndef MWU_WINDOW_WIN32_RESULT_LIST_H
#define MWU_WINDOW_WIN32_RESULT_LIST_H

// One of the window's three result lists: an owner-data list view that
// asks for rows only as it shows them, so that a list of millions of entries
// appears at once. It draws each row (shortened in the middle where it does
// not fit, a value not read as typed in the warning colour), gives each row
// a tooltip that follows the mouse and the keyboard, and copies its selected
// rows out (Ctrl+C, Ctrl+A and its menu).

#include <windows.h>
// The other Windows headers need <windows.h> first.
#include <commctrl.h>

#include <string>
#include <vector>

#include "engine/entry_list.h"
#include "window/presentation.h"
#include "window/win32/tool_tips.h"

namespace mwu::win32 {

class ResultList {
 public:
  // Makes the list as a child of `parent` with the id `id`.
  void create(HWND parent, int id, ToolTips* tips);
  [[nodiscard]] HWND handle() const { return view_; }

  // The rows to show; no rows clears the list.
  // The rows to show, with what the reading found of each.
  void setRows(EntryList rows, form::RowFacts facts = {});
  // What the list's tooltip says over no row that needs one, which is also
  // its accessible description.
  void setCaption(std::wstring caption);
  [[nodiscard]] const std::wstring& caption() const { return caption_; }
  // Sizes the one column to the widest rows at `dpi`.
  void fitColumn(UINT dpi);

  // The list's notifications, sent to its parent.
  LRESULT onNotify(NMHDR* header);
  // The mouse moved over the list (client coordinates).
  void onHover(POINT at);
  // The text for the hover tooltip, when it asks for it.
  const wchar_t* hoverTip();
  // The list's menu at `at` (screen; -1, -1 from the keyboard).
  void showMenu(POINT at);

  // What a row's tooltip says (empty: the list's caption shows).
  [[nodiscard]] std::wstring rowTip(std::size_t row) const;
  // The text a row is drawn with, where the list shows it now.
  [[nodiscard]] std::wstring shownText(std::size_t row) const;

 private:
  LRESULT onDraw(NMLVCUSTOMDRAW* draw);
  void copySelected() const;
  void selectAll();
  void describeMisreadRows();
  [[nodiscard]] std::wstring entryText(std::size_t row) const;
  [[nodiscard]] std::wstring shownText(std::size_t row, HDC dc) const;

  HWND view_ = nullptr;
  ToolTips* tips_ = nullptr;
  UINT dpi_ = 96;
  EntryList rows_;
  form::RowFacts facts_;
  std::wstring caption_;
  std::vector<DWORD> described_;  // rows annotated with what was read
  int hoveredRow_ = -1;
  std::wstring hoverTip_;  // the text the hover tooltip shows now
};

}  // namespace mwu::win32

#endif  // MWU_WINDOW_WIN32_RESULT_LIST_H
