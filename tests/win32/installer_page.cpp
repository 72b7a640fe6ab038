// Reads the Windows installer's pages as a user meets them: waits for the
// installer's window, goes on from its welcome page, reads the licence page,
// goes on through the pages (installing) to the finish page, and prints the
// label of the button that goes on from the licence page, the branding line
// at the foot of the pages, the label of the finish page's check box that
// runs the program, then the licence text, as UTF-8 with LF line breaks.
// Exits with 1 if the licence page does not come within 30 s. The installer
// is left open: the caller ends it.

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

// Appends the text of each visible control with one, for a report.
BOOL CALLBACK ListShown(HWND window, LPARAM texts) {
  const std::wstring text = TextOf(window);
  if (IsWindowVisible(window) && !text.empty() && text.size() < 80) {
    *reinterpret_cast<std::wstring*>(texts) += L" [" + ClassOf(window) + L": " + text + L"]";
  }
  return TRUE;
}

// The finish page's check box that runs the program.
BOOL CALLBACK FindRunBox(HWND window, LPARAM found) {
  const auto style = GetWindowLongW(window, GWL_STYLE) & BS_TYPEMASK;
  if (ClassOf(window) == L"Button" && IsWindowVisible(window) &&
      (style == BS_AUTOCHECKBOX || style == BS_CHECKBOX) &&
      TextOf(window).find(L"Run") <= 1) {  // "&Run ..."
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
  }
  return TRUE;
}

template <typename Find>
HWND WaitFor(Find find, int tries = 300) {
  for (; tries > 0; --tries) {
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
  const std::wstring button = TextOf(GetDlgItem(setup, IDOK));
  const std::wstring text = TextOf(licence);
  // The branding line at the foot of every page.
  constexpr int kBranding = 1028;
  const std::wstring branding = TextOf(GetDlgItem(setup, kBranding));
  // On through the pages, installing, to the finish page and its check box.
  const HWND run = WaitFor(
      [setup] {
        HWND found = nullptr;
        EnumChildWindows(setup, FindRunBox, reinterpret_cast<LPARAM>(&found));
        const HWND next = GetDlgItem(setup, IDOK);
        // Never Finish, which would end the installer and run the program.
        if (!found && IsWindowEnabled(next) && TextOf(next).find(L"Finish") == std::wstring::npos) {
          PostMessageW(setup, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                       reinterpret_cast<LPARAM>(next));
        }
        return found;
      },
      900);
  PrintUtf8(L"button: " + button + L"\n");
  PrintUtf8(L"branding: " + branding + L"\n");
  std::wstring seen;  // where it stopped, when there is no check box
  if (!run) EnumChildWindows(setup, ListShown, reinterpret_cast<LPARAM>(&seen));
  PrintUtf8(L"finish: " + (run ? TextOf(run) : L"no check box on a page of" + seen) + L"\n");
  PrintUtf8(text);
  return 0;
}
