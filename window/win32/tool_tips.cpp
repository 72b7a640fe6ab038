/*
 * Runs two tooltip windows for one owner: a hover tooltip that watches each registered control and
 * shows its text when the mouse rests on it, and a tracking tooltip with a single tool that the
 * code itself places below a control. create must come first, because every other method sends
 * messages to the windows it makes and uses owner_. tips_ keeps each hover text so that of() and
 * showBelow(HWND) can read it back.
 */
#include "window/win32/tool_tips.h"

#include <commctrl.h>

#include <utility>

namespace mwu::win32 {

namespace {

// Setting a maximum width also lets the tooltip break lines at LF, so longer texts wrap into
// several lines instead of one long one.
constexpr int kWidest = 600;  // pixels; longer tips wrap

HWND MakeTips(HWND owner, DWORD style) {
  // The owner is passed as the parent, so the popup belongs to the owner; WS_EX_TOPMOST keeps it
  // above other windows.
  HWND tips = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | style,
                              CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, owner,
                              nullptr, nullptr, nullptr);
  SendMessageW(tips, TTM_SETMAXTIPWIDTH, 0, kWidest);
  return tips;
}

// TTF_IDISHWND makes uId the control's handle, so the tool covers the control's whole window.
// TTF_SUBCLASS lets the tooltip see the control's mouse messages itself, with no relaying.
TTTOOLINFOW ToolOf(HWND owner, HWND control) {
  TTTOOLINFOW tool{};
  tool.cbSize = sizeof(tool);
  tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  tool.hwnd = owner;
  tool.uId = reinterpret_cast<UINT_PTR>(control);
  return tool;
}

// The one tool of the tooltip shown below a control.
TTTOOLINFOW BelowTool(HWND owner) {
  TTTOOLINFOW tool{};
  tool.cbSize = sizeof(tool);
  // TTF_TRACK shows the tip only while activated, at the point given by TTM_TRACKPOSITION, and
  // TTF_ABSOLUTE puts it exactly there. The fixed id 1 lets create, showBelow and hideBelow all
  // name the same tool.
  tool.uFlags = TTF_TRACK | TTF_ABSOLUTE;
  tool.hwnd = owner;
  tool.uId = 1;
  return tool;
}

}  // namespace

void ToolTips::create(HWND owner) {
  owner_ = owner;
  hover_ = MakeTips(owner, TTS_ALWAYSTIP);
  below_ = MakeTips(owner, TTS_ALWAYSTIP | TTS_NOPREFIX);
  TTTOOLINFOW tool = BelowTool(owner_);
  // Only a placeholder; showBelow sets the real text through TTM_UPDATETIPTEXTW.
  tool.lpszText = const_cast<wchar_t*>(L"");
  SendMessageW(below_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
}

void ToolTips::setFont(HFONT font) {
  for (HWND tips : {hover_, below_}) {
    SendMessageW(tips, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  }
}

void ToolTips::set(HWND control, std::wstring text) {
  TTTOOLINFOW tool = ToolOf(owner_, control);
  // operator[] adds an empty entry the first time a control is seen.
  std::wstring& kept = tips_[control];
  kept = std::move(text);
  tool.lpszText = kept.data();
  // Adding a tool that is there already adds a second one, behind which the
  // first, with the old text, goes on showing: the old one goes first.
  SendMessageW(hover_, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
  // With empty text the tool stays deleted, so the control shows no hover tip, and of() returns
  // empty.
  if (!kept.empty()) SendMessageW(hover_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
}

std::wstring ToolTips::of(HWND control) const {
  const auto it = tips_.find(control);
  return it == tips_.end() ? std::wstring() : it->second;
}

void ToolTips::addAsking(HWND control) {
  TTTOOLINFOW tool = ToolOf(owner_, control);
  // LPSTR_TEXTCALLBACKW makes the tooltip send TTN_GETDISPINFOW to the owner each time it shows.
  tool.lpszText = LPSTR_TEXTCALLBACKW;
  SendMessageW(hover_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
}

void ToolTips::update() { SendMessageW(hover_, TTM_UPDATE, 0, 0); }

void ToolTips::showBelow(std::wstring text, const RECT& place) {
  // Hiding first means an empty text leaves nothing shown, and a new text replaces the old tip.
  hideBelow();
  if (text.empty()) return;
  // The member keeps the string alive while the tool points at its buffer.
  belowText_ = std::move(text);
  TTTOOLINFOW tool = BelowTool(owner_);
  tool.lpszText = belowText_.data();
  SendMessageW(below_, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
  // For example, place {100,200,300,230} puts the tip's top left at (100,232), two pixels below
  // the control.
  SendMessageW(below_, TTM_TRACKPOSITION, 0, MAKELPARAM(place.left, place.bottom + 2));
  SendMessageW(below_, TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&tool));
}

void ToolTips::showBelow(HWND control) {
  RECT place;
  // GetWindowRect gives screen coordinates, which showBelow expects; a control with no hover text
  // shows nothing.
  GetWindowRect(control, &place);
  showBelow(of(control), place);
}

void ToolTips::hideBelow() {
  TTTOOLINFOW tool = BelowTool(owner_);
  SendMessageW(below_, TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&tool));
}

}  // namespace mwu::win32
