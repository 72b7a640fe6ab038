#ifndef MWU_WINDOW_WIN32_RESULT_BOX_H
#define MWU_WINDOW_WIN32_RESULT_BOX_H

// The boxes that show results: standard edit boxes, one line for a number
// and several for the verdict. A result is shown from its start, so that its
// sign and leading digits are always on screen; a one-line box marks with an
// ellipsis each side where its text goes on out of view, and then shows the
// whole text in its tooltip and accessible description.

#include <windows.h>

#include <optional>
#include <string>

#include "window/calculator.h"
#include "window/presentation.h"
#include "window/win32/tool_tips.h"

namespace mwu::win32 {

// Subclasses a result box (`multiLine` false) or the verdict box: Ctrl+A
// selects all, Tab moves on, Escape and the context menu go to the parent.
void MakeResultBox(HWND box, bool multiLine);

// Shows `shown` in a one-line result box, with its tooltip and description.
void ShowResult(HWND box, const form::ControlShow& shown, ToolTips& tips);
// The tooltip and description of what a result box holds now (after the
// user edited it, say), with the note COMPUTE gave it.
void DescribeResult(HWND box, const std::string& note, ToolTips& tips);
// Shows `shown` in the verdict box, with a scroll bar only while its text
// does not fit.
void ShowVerdict(HWND box, const form::ControlShow& shown, ToolTips& tips);

// A result box's menu at `at` (screen; -1, -1 from the keyboard), as the
// calculator words it: the edit box's own commands, which it carries out,
// then the window's Copy Results and Show Plot, which it returns (nothing
// for none).
std::optional<form::Command> ShowResultBoxMenu(HWND box, POINT at, HWND owner,
                                               const form::Calculator& calculator);

}  // namespace mwu::win32

#endif  // MWU_WINDOW_WIN32_RESULT_BOX_H
