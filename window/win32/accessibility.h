#ifndef MWU_WINDOW_WIN32_ACCESSIBILITY_H
#define MWU_WINDOW_WIN32_ACCESSIBILITY_H

// What screen readers are told of the window's standard controls, through
// MSAA's Dynamic Annotation and UI Automation.

#include <windows.h>

#include <string>

namespace mwu::win32 {

// The name and the description a screen reader reads for `control`, or for
// its item `child` (1-based; CHILDID_SELF for the control itself).
void SetAccessibleName(HWND control, const std::wstring& name);
void SetAccessibleDescription(HWND control, const std::wstring& description,
                              DWORD child = CHILDID_SELF);
void ClearAccessibleDescription(HWND control, DWORD child);

// Makes `control` a polite live region: a screen reader reads it again when
// told it changed (LiveRegionChanged).
void MakeLiveRegion(HWND control);
// Says `text` through `source`, whose live region changed: UI Automation's
// notification for readers that take it, and the live region's change for
// those that read MSAA. The second is sent even where the first is missing.
void Announce(HWND source, const std::wstring& text);

}  // namespace mwu::win32

#endif  // MWU_WINDOW_WIN32_ACCESSIBILITY_H
