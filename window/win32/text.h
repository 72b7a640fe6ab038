#ifndef MWU_WINDOW_WIN32_TEXT_H
#define MWU_WINDOW_WIN32_TEXT_H

// The one place where text crosses between the engine (UTF-8) and the
// controls (UTF-16). Invalid sequences become U+FFFD; nothing else changes.

#include <windows.h>

#include <string>
#include <string_view>

namespace mwu::win32 {

std::wstring Widen(std::string_view utf8);
std::string Narrow(std::wstring_view utf16);

// The same UTF-16 text seen as the other 16-bit character type.
inline std::u16string_view AsUtf16(std::wstring_view text) {
  return {reinterpret_cast<const char16_t*>(text.data()), text.size()};
}
inline const wchar_t* AsWide(const char16_t* text) {
  return reinterpret_cast<const wchar_t*>(text);
}

// The text of a standard control (an edit box, a button, a label).
std::wstring WindowTextOf(HWND control);

// `text` (UTF-16, lines separated by LF) with CR LF between lines, as edit
// boxes and the clipboard have it.
std::wstring WithCrLf(std::u16string_view text);
std::wstring WithCrLf(std::wstring_view text);

// Opens the clipboard on behalf of `owner`, waiting a little while another
// program (a clipboard manager taking a copy) holds it.
bool OpenClipboardSoon(HWND owner);

// Puts `text` on the clipboard as Unicode text, on behalf of `owner`; with
// `html` (a fragment, UTF-8), also as "HTML Format", for word processors and
// spreadsheets.
void SetClipboardText(HWND owner, std::wstring_view text, std::string_view html = {});

// An HTML fragment as the clipboard's "HTML Format" holds it: a header of
// byte offsets, then a document with the fragment between its markers.
std::string ClipboardHtml(std::string_view fragment);

}  // namespace mwu::win32

#endif  // MWU_WINDOW_WIN32_TEXT_H
