// A bare owner-data list view of N rows (the first argument; 5,000,000 if
// none), with nothing of the program's: times the Down arrow and selecting
// every row, as the program's lists do both. Run under Wine, it tells what
// the list view itself costs at a size:
//   wine build-win-i686/tests/win32/list_view_timing.exe 1000000

#include <windows.h>
// The other Windows headers need <windows.h> first.
#include <commctrl.h>

#include <chrono>
#include <cstdio>
#include <cwchar>

namespace {

// The list view that wmain creates, times and sends keys to.
HWND list;
// With LVS_OWNERDATA the list view keeps no text of its own: it asks its parent through
// LVN_GETDISPINFOW each time it needs a row's text, and this writes into the list's buffer, cut to
// cchTextMax; row 0, for example, reads "0 : A :  1".
LRESULT CALLBACK Proc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_NOTIFY) {
    auto* h = reinterpret_cast<NMHDR*>(lp);
    if (h->code == LVN_GETDISPINFOW) {
      auto* d = reinterpret_cast<NMLVDISPINFOW*>(lp);
      if (d->item.mask & LVIF_TEXT)
        swprintf(d->item.pszText, d->item.cchTextMax, L"%d : A :  %d", d->item.iItem,
                 d->item.iItem + 1);
    }
    return 0;
  }
  if (m == WM_DESTROY) PostQuitMessage(0);
  return DefWindowProcW(w, m, wp, lp);
}
// Handles every message waiting on this thread without blocking, so a timing covers the work the
// list does for the queued input.
void Pump() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}
// Sends a key press, with an optional modifier held around it (two or four inputs), and returns
// the milliseconds until five rounds of a 1 ms sleep and a pump have run; the sleeps are part of
// the figure.
double Key(WORD mod, WORD key) {
  INPUT in[4] = {};
  int n = 0;
  if (mod) {
    in[n].type = INPUT_KEYBOARD;
    in[n++].ki.wVk = mod;
  }
  in[n].type = INPUT_KEYBOARD;
  in[n++].ki.wVk = key;
  in[n].type = INPUT_KEYBOARD;
  in[n].ki.wVk = key;
  in[n++].ki.dwFlags = KEYEVENTF_KEYUP;
  if (mod) {
    in[n].type = INPUT_KEYBOARD;
    in[n].ki.wVk = mod;
    in[n++].ki.dwFlags = KEYEVENTF_KEYUP;
  }
  auto t0 = std::chrono::steady_clock::now();
  SendInput(n, in, sizeof(INPUT));
  for (int i = 0; i < 5; ++i) {
    Sleep(1);
    Pump();
  }
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}
}  // namespace

int wmain(int argc, wchar_t** argv) {
  // _wtoi gives 0 for text that is no number, which makes an empty list.
  const int rows = argc > 1 ? _wtoi(argv[1]) : 5000000;
  INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_LISTVIEW_CLASSES};
  InitCommonControlsEx(&icc);
  WNDCLASSW wc{};
  wc.lpfnWndProc = Proc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"LV";
  RegisterClassW(&wc);
  HWND w = CreateWindowW(L"LV", L"lv", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 400, nullptr,
                         nullptr, wc.hInstance, nullptr);
  list = CreateWindowExW(WS_EX_CLIENTEDGE, WC_LISTVIEWW, L"",
                         WS_CHILD | WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_OWNERDATA |
                             LVS_NOCOLUMNHEADER | LVS_SHOWSELALWAYS,
                         0, 0, 380, 380, w, nullptr, wc.hInstance, nullptr);
  LVCOLUMNW col{};
  col.mask = LVCF_WIDTH;
  col.cx = 300;
  ListView_InsertColumn(list, 0, &col);
  // Only the count is set; each row's text comes from Proc when it is drawn.
  ListView_SetItemCountEx(list, rows, 0);
  // SendInput goes to the foreground window's focused control, so the list needs both.
  SetForegroundWindow(w);
  SetFocus(list);
  Pump();
  // Focuses and selects row 0 so the Down presses start from a known row.
  ListView_SetItemState(list, 0, LVIS_FOCUSED | LVIS_SELECTED, LVIS_FOCUSED | LVIS_SELECTED);
  Pump();
  double down = 0;
  for (int i = 0; i < 5; ++i) down += Key(0, VK_DOWN);
  std::printf("rows %d: Down %.1f ms each\n", rows, down / 5);
  {
    auto t0 = std::chrono::steady_clock::now();
    // Index -1 sets the state on every row at once.
    ListView_SetItemState(list, -1, LVIS_SELECTED, LVIS_SELECTED);  // what Ctrl+A does in mwu-calc
    Pump();
    std::printf(
        "rows %d: select all %.1f ms\n", rows,
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  }
  // Times Down when it must change the selection of a list that has every row selected.
  std::printf("rows %d: Down after Ctrl+A %.1f ms\n", rows, Key(0, VK_DOWN));
  std::fflush(stdout);
  DestroyWindow(w);
  return 0;
}
