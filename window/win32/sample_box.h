#ifndef MWU_WINDOW_WIN32_SAMPLE_BOX_H
#define MWU_WINDOW_WIN32_SAMPLE_BOX_H

#include <windows.h>
// The other Windows headers need <windows.h> first.
#include <uiautomationcore.h>

#include <optional>
#include <string>
#include <utility>

#include "window/sample_control.h"
#include "window/sample_text.h"

namespace mwu::win32 {

// The window class of the sample boxes: a column of values, one per line,
// that stays instant at a million lines (a SampleText; only the lines on
// screen are measured and drawn). It answers the edit box's messages that a
// dialog, a test or a screen reader uses: WM_SETTEXT, WM_GETTEXT and
// WM_GETTEXTLENGTH (lines separated by CR LF), WM_SETFONT, WM_PASTE,
// WM_COPY, WM_CUT, WM_CLEAR, WM_UNDO, EM_SETSEL and EM_GETSEL; and
// WM_GETOBJECT, so that screen readers read and edit it through UI
// Automation (an Edit with the Value and Text patterns) or MSAA (a text whose
// value is the column), and the input method composes at the caret.
//
// Editing is what an edit box offers: typing, Backspace and Delete, Enter for
// a new line, the arrow keys, Home, End, Page Up and Down (with Ctrl and
// Shift), the mouse, Ctrl+A, C, X, V, Z and Y, and a context menu. Tab moves
// the focus on. Every edit is undoable; a big one (a pasted, cleared or
// replaced column) is kept as the only step before it, so memory holds no
// more than the column and the one it replaced.
inline constexpr wchar_t kSampleBoxClass[] = L"MwuSampleBox";

// The command a key gives a box, with these modifiers held, and whether it
// extends the selection; none for keys the box leaves to the window.
inline constexpr unsigned kShift = 1, kCtrl = 2, kAlt = 4;
std::optional<std::pair<SampleControl::Command, bool>> SampleBoxCommandOf(UINT key,
                                                                          unsigned modifiers);

// Registers the class (once per process).
bool RegisterSampleBox(HINSTANCE instance);

// What screen readers call the box: the heading above it.
void SetSampleBoxName(HWND box, std::wstring name);

// The box's text (null for another window).
const SampleText* SampleBoxText(HWND box);

// After the box told its parent EN_ERRSPACE (a step could not get the memory
// it needed, and the text is as it was): the lines of the paste that failed,
// -1 for a paste of unknown size, 0 if it was another edit.
long long FailedPasteLines(HWND box);

// The box's UI Automation provider, a new reference (null for another
// window): what the box hands UI Automation on WM_GETOBJECT, for a client in
// this process that cannot reach it through UI Automation itself.
IRawElementProviderSimple* SampleBoxProvider(HWND box);

}  // namespace mwu::win32

#endif  // MWU_WINDOW_WIN32_SAMPLE_BOX_H
