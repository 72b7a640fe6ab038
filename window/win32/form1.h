#ifndef MWU_WINDOW_WIN32_FORM1_H
#define MWU_WINDOW_WIN32_FORM1_H

#include <windows.h>
// The other Windows headers need <windows.h> first.
#include <commctrl.h>

#include <array>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/entry_list.h"
#include "window/form_description.h"
#include "window/win32/handles.h"

namespace mwu::win32 {

// The calculator's one window as native Win32 controls, built from the shared
// description: window class "Form1", places in twips turned into pixels at
// the window's own DPI, and laid out again when the DPI changes.
class Form1 {
 public:
  // Registers the window class (once) and creates the window, hidden.
  static HWND Create(HINSTANCE instance);
  // The Form1 behind a window that Create made.
  static Form1* FromWindow(HWND window);

  // Runs the message loop with Tab and Shift+Tab walking the focus order,
  // until the window is closed; returns the exit status.
  static int RunMessageLoop(HWND window);
  // The window's own keys for a message from the queue: Ctrl+Shift+C copies
  // the results from anywhere in the window; Tab, Shift+Tab and Escape work
  // as in a dialog. True when the message was taken.
  static bool TranslateKeys(HWND window, MSG* msg);

  [[nodiscard]] HWND window() const { return window_; }
  [[nodiscard]] HWND control(std::string_view name) const;
  [[nodiscard]] UINT dpi() const { return dpi_; }
  // The tooltip a control shows now (empty if none).
  [[nodiscard]] std::wstring toolTip(HWND control) const;
  // What a list row's tooltip says (empty: the list's own, if any).
  [[nodiscard]] std::wstring rowTip(std::string_view list, int row) const;
  // The text a list's row is drawn with, where the list shows it now.
  [[nodiscard]] std::wstring shownText(std::string_view list, int row) const;

 private:
  static constexpr int kFirstId = 100;       // control ids: kFirstId + index in kControls
  static constexpr int kCopyResultsId = 90;  // the command Copy Results
  static constexpr std::size_t kControlCount = form::kControls.size();

  explicit Form1(HWND window);
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);

  void onCreate();
  void onDpiChanged(UINT dpi, const RECT* suggested);
  LRESULT onColourStatic(HDC dc);
  void onCommand(int id, UINT code);
  LRESULT onNotify(NMHDR* header);
  LRESULT onListDraw(std::size_t list, NMLVCUSTOMDRAW* draw);
  void onListMenu(std::size_t list, POINT at);
  void onBoxMenu(HWND box, POINT at);
  void copySelected(std::size_t list) const;
  void copyResults() const;
  void showFocusTip(HWND box);
  void showTipBelow(std::wstring text, const RECT& place);
  void hideFocusTip();

  void createControl(std::size_t index);
  void createFonts();
  void layOut();
  void orderForTab();
  void load();
  void computeClicked();
  void compute();
  void clearLists();
  void showFailure(form::FailedStep step, const std::string& message);
  void showVerdict(const std::string& text);
  void showResult(HWND box, const std::string& text, const std::string& note = {});
  void describeMisreadRows();
  void fitListColumn(std::size_t list);
  [[nodiscard]] std::size_t listIndex(HWND list) const;
  [[nodiscard]] std::wstring entryText(std::size_t list, std::size_t row) const;
  [[nodiscard]] std::wstring rowTip(std::size_t list, std::size_t row) const;
  void onListHover(std::size_t list, POINT at);
  [[nodiscard]] std::wstring shownText(std::size_t list, std::size_t row, HDC dc) const;
  [[nodiscard]] bool isWiderThanList(std::size_t list, std::size_t row) const;
  [[nodiscard]] int textWidth(HWND control, std::wstring_view text) const;
  void setToolTip(HWND control, std::wstring text);

  HWND window_;
  UINT dpi_ = 96;
  std::array<HWND, kControlCount> controls_{};
  std::array<HWND, 3> lists_{};  // List1, List2, List3
  std::array<mwu::EntryList, 3> entries_;
  std::array<std::vector<DWORD>, 3> described_;  // rows annotated with what was read
  std::map<const form::Font*, UniqueFont> fonts_;
  UniqueFont defaultFont_;
  UniqueBrush background_;
  HWND toolTips_ = nullptr;
  std::array<std::wstring, 3> listCaptions_;  // each list's own tooltip
  std::array<int, 3> hoveredRow_{-1, -1, -1};
  std::wstring listTip_;  // the text a list's tooltip shows now
  std::map<HWND, std::wstring> tips_;
  HWND focusTips_ = nullptr;  // a box's tooltip, shown while the keyboard brought it the focus
  std::wstring focusTip_;
  form::ReportRows report_;  // of the last COMPUTE; empty before one
  std::string verdict_;      // the verdict box's text from the last COMPUTE
};

}  // namespace mwu::win32

#endif  // MWU_WINDOW_WIN32_FORM1_H
