#ifndef MWU_WINDOW_WIN32_TOOL_TIPS_H
#define MWU_WINDOW_WIN32_TOOL_TIPS_H

// The window's two tooltips: the one a hover over a control shows, and the
// one shown below a control that the keyboard brought the focus to, until
// the focus moves on or Escape is pressed.

#include <windows.h>

#include <map>
#include <string>

namespace mwu::win32 {

class ToolTips {
 public:
  // Makes both tooltip windows, owned by `owner`.
  void create(HWND owner);
  void setFont(HFONT font);

  // What a hover over `control` shows; nothing when empty.
  void set(HWND control, std::wstring text);
  [[nodiscard]] std::wstring of(HWND control) const;
  // A control whose tooltip asks its owner for the text each time it shows
  // (TTN_GETDISPINFOW), for a list whose rows say different things.
  void addAsking(HWND control);
  // Asks again for the text of the tooltip showing now.
  void update();
  [[nodiscard]] bool isHoverTips(HWND window) const { return window == hover_; }

  // `text` (if any) just below `place` (in screen coordinates).
  void showBelow(std::wstring text, const RECT& place);
  // Below `control`, what a hover over it shows.
  void showBelow(HWND control);
  void hideBelow();

 private:
  HWND owner_ = nullptr;
  HWND hover_ = nullptr;
  HWND below_ = nullptr;
  std::map<HWND, std::wstring> tips_;
  std::wstring belowText_;
};

}  // namespace mwu::win32

#endif  // MWU_WINDOW_WIN32_TOOL_TIPS_H
