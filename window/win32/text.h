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

// `text` (UTF-16, lines separated by LF) with CR LF between lines, as edit
// boxes and the clipboard have it.
std::wstring WithCrLf(std::u16string_view text);
std::wstring WithCrLf(std::wstring_view text);

// Puts `text` on the clipboard as Unicode text, on behalf of `owner`.
void SetClipboardText(HWND owner, std::wstring_view text);

}  // namespace mwu::win32

#endif  // MWU_WINDOW_WIN32_TEXT_H
