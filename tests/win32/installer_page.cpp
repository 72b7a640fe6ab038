// Reads the Windows installer's licence page as a user meets it: waits for
// the installer's window, goes on from its welcome page, and prints the label
// of the button that goes on from the licence page, then the licence text as
// UTF-8 with LF line breaks. Exits with 1 if the page does not come within
// 30 s. The installer is left open: the caller ends it.

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

// The text of a window of another process: asked for, as GetWindowText
// does not ask another process's controls.
std::wstring TextOf(HWND window) {
  const auto length = static_cast<std::size_t>(SendMessageW(window, WM_GETTEXTLENGTH, 0, 0));
  std::wstring text(length + 1, L'\0');
  text.resize(static_cast<std::size_t>(
      SendMessageW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()))));
  return text;
}

std::wstring ClassOf(HWND window) {
  wchar_t name[64] = {};
  GetClassNameW(window, name, 64);
  return name;
}

BOOL CALLBACK FindSetup(HWND window, LPARAM found) {
  if (IsWindowVisible(window) && TextOf(window).find(L"Setup") != std::wstring::npos) {
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
  }
  return TRUE;
}

BOOL CALLBACK FindRichEdit(HWND window, LPARAM found) {
  if (ClassOf(window).rfind(L"RichEdit", 0) == 0 && IsWindowVisible(window)) {
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
  }
  return TRUE;
}

template <typename Find>
HWND WaitFor(Find find) {
  for (int tries = 0; tries < 300; ++tries) {
    if (HWND found = find()) return found;
    Sleep(100);
  }
  return nullptr;
}

void PrintUtf8(const std::wstring& text) {
  std::wstring lf;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == L'\r') {
      lf += L'\n';
      if (i + 1 < text.size() && text[i + 1] == L'\n') ++i;
    } else {
      lf += text[i];
    }
  }
  const int size = WideCharToMultiByte(CP_UTF8, 0, lf.data(), static_cast<int>(lf.size()), nullptr,
                                       0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, lf.data(), static_cast<int>(lf.size()), utf8.data(), size,
                      nullptr, nullptr);
  std::fwrite(utf8.data(), 1, utf8.size(), stdout);
}

}  // namespace

int main() {
  _setmode(_fileno(stdout), _O_BINARY);  // LF as it is written
  const HWND setup = WaitFor([] {
    HWND found = nullptr;
    EnumWindows(FindSetup, reinterpret_cast<LPARAM>(&found));
    return found;
  });
  if (!setup) return 1;
  // The welcome page's Next.
  PostMessageW(setup, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(setup, IDOK)));
  const HWND licence = WaitFor([setup] {
    HWND found = nullptr;
    EnumChildWindows(setup, FindRichEdit, reinterpret_cast<LPARAM>(&found));
    return found;
  });
  if (!licence) return 1;
  Sleep(500);  // until the page has loaded its text
  PrintUtf8(L"button: " + TextOf(GetDlgItem(setup, IDOK)) + L"\n");
  PrintUtf8(TextOf(licence));
  return 0;
}
