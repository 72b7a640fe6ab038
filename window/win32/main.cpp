/*
 * Starts the program: sets up COM and the common controls, creates the main window, shows it as
 * the launcher asked, and runs its message loop until it closes.
 */
#include <windows.h>
// The other Windows headers need <windows.h> first.
#include <commctrl.h>
#include <objbase.h>

#include "window/win32/form1.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE /*previous*/, PWSTR /*commandLine*/, int show) {
  // Accessibility properties are COM objects.
  const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  INITCOMMONCONTROLSEX controls{sizeof(controls),
                                ICC_LISTVIEW_CLASSES | ICC_STANDARD_CLASSES | ICC_TAB_CLASSES};
  InitCommonControlsEx(&controls);
  HWND window = mwu::win32::Form1::Create(instance);
  // If registration or window creation fails, the program ends with status 1.
  if (window == nullptr) return 1;
  ShowWindow(window, show);
  UpdateWindow(window);
  const int status = mwu::win32::Form1::RunMessageLoop(window);
  // Only a successful CoInitializeEx, S_FALSE included, is balanced by CoUninitialize.
  if (SUCCEEDED(com)) CoUninitialize();
  return status;
}
