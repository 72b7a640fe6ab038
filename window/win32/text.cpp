#include "window/win32/text.h"

#include <windows.h>

#include <algorithm>
#include <climits>

namespace mwu::win32 {

std::wstring Widen(std::string_view utf8) {
  std::wstring out;
  // Converted in pieces below INT_MAX bytes, each ending between characters.
  while (!utf8.empty()) {
    std::size_t size = std::min<std::size_t>(utf8.size(), INT_MAX / 2);
    while (size < utf8.size() && size > 0 &&
           (static_cast<unsigned char>(utf8[size]) & 0xC0) == 0x80)
      --size;
    const int in = static_cast<int>(size);
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), in, nullptr, 0);
    const std::size_t at = out.size();
    out.resize(at + static_cast<std::size_t>(n));
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), in, out.data() + at, n);
    utf8.remove_prefix(size);
  }
  return out;
}

std::string Narrow(std::wstring_view utf16) {
  std::string out;
  while (!utf16.empty()) {
    std::size_t size = std::min<std::size_t>(utf16.size(), INT_MAX / 4);
    // Never split a surrogate pair between pieces.
    if (size < utf16.size() && (utf16[size] & 0xFC00) == 0xDC00) --size;
    const int in = static_cast<int>(size);
    const int n = WideCharToMultiByte(CP_UTF8, 0, utf16.data(), in, nullptr, 0, nullptr, nullptr);
    const std::size_t at = out.size();
    out.resize(at + static_cast<std::size_t>(n));
    WideCharToMultiByte(CP_UTF8, 0, utf16.data(), in, out.data() + at, n, nullptr, nullptr);
    utf16.remove_prefix(size);
  }
  return out;
}

std::wstring WithCrLf(std::u16string_view text) {
  return WithCrLf(std::wstring_view(reinterpret_cast<const wchar_t*>(text.data()), text.size()));
}

std::wstring WithCrLf(std::wstring_view text) {
  std::wstring out;
  out.reserve(text.size() + static_cast<std::size_t>(std::count(text.begin(), text.end(), L'\n')));
  for (const wchar_t c : text) {
    if (c == L'\n') out += L'\r';
    out += c;
  }
  return out;
}

void SetClipboardText(HWND owner, std::wstring_view text) {
  if (!OpenClipboard(owner)) return;
  EmptyClipboard();
  const std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
  if (HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes)) {
    if (auto* chars = static_cast<wchar_t*>(GlobalLock(memory))) {
      text.copy(chars, text.size());
      chars[text.size()] = L'\0';
      GlobalUnlock(memory);
      if (SetClipboardData(CF_UNICODETEXT, memory) == nullptr) GlobalFree(memory);
    } else {
      GlobalFree(memory);
    }
  }
  CloseClipboard();
}

}  // namespace mwu::win32
