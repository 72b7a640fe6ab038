#ifndef MWU_WINDOW_WIN32_FORM1_H
#define MWU_WINDOW_WIN32_FORM1_H

#include <windows.h>

#include <array>
#include <map>
#include <string>
#include <string_view>

#include "window/calculator.h"
#include "window/form_description.h"
#include "window/presentation.h"
#include "window/win32/handles.h"
#include "window/win32/result_list.h"
#include "window/win32/tool_tips.h"
#include "window/win32/window_object.h"

namespace mwu::win32 {

// The calculator's one window as native Win32 controls, built from the shared
// description: window class "Form1", places in twips turned into pixels at
// the window's own DPI, and laid out again when the DPI changes. It lays the
// controls out, routes their commands, and shows each step's presentation.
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
  // the results and Ctrl+Shift+P shows the plot from anywhere in the window;
  // Tab, Shift+Tab and Escape work as in a dialog. True when the message was
  // taken.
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
  // The plot window, while it is open.
  [[nodiscard]] HWND plotWindow() const;
  // What the window last said to screen readers.
  [[nodiscard]] const std::string& announced() const { return calculator_.announced(); }

 private:
  static constexpr int kFirstId = 100;       // control ids: kFirstId + index in kControls
  static constexpr int kCopyResultsId = 90;  // the command Copy Results
  static constexpr int kShowPlotId = 91;     // the command Show Plot

  template <typename T, int kSlot>
  friend LRESULT CALLBACK ObjectWindowProc(HWND, UINT, WPARAM, LPARAM);
  explicit Form1(HWND window);
  LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);
  // The last resort for a step that ran out of memory where nothing caught
  // it: the step is dropped and the program goes on, with the user's text.
  void outOfMemory() {}

  void onCreate();
  void onDpiChanged(UINT dpi, const RECT* suggested);
  LRESULT onColourStatic(HDC dc);
  void onCommand(int id, UINT code);
  LRESULT onNotify(NMHDR* header);
  bool onContextMenu(HWND from, POINT at);
  void copyResults() const;
  void showPlot();

  void createControl(std::size_t index);
  void createFonts();
  void layOut();
  void orderForTab();
  void computeClicked();
  // Sets every control from `shown` and says its announcement.
  void present(form::Presentation shown, bool announce);
  [[nodiscard]] ResultList* list(HWND handle);
  [[nodiscard]] const ResultList* list(std::string_view name) const;

  HWND window_;
  UINT dpi_ = 96;
  std::array<HWND, form::kControlCount> controls_{};
  std::array<ResultList, 3> lists_;  // List1, List2, List3
  std::map<const form::Font*, UniqueFont> fonts_;
  UniqueFont defaultFont_;
  UniqueBrush background_;
  ToolTips tips_;
  // The steps; a 32-bit program says, when memory runs out, that the 64-bit
  // one can take more.
  form::Calculator calculator_{sizeof(void*) == 4 ? "The 64-bit program can take more." : ""};
};

}  // namespace mwu::win32

#endif  // MWU_WINDOW_WIN32_FORM1_H
