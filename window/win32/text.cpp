/*
 * Converts text between UTF-8 and UTF-16 for Win32 calls, reads a control's text, turns LF line
 * ends into CRLF, and puts plain text with optional HTML on the clipboard. Widen and Narrow
 * convert in pieces so every length passed to the API fits in an int. SetClipboardText opens the
 * clipboard, empties it, then adds the Unicode text and, when given, the HTML that ClipboardHtml
 * wraps in its offset header.
 */
#include "window/win32/text.h"

#include <windows.h>

#include <algorithm>
#include <climits>
#include <cstring>

namespace mwu::win32 {

std::wstring WindowTextOf(HWND control) {
  // The extra unit holds the terminating zero GetWindowTextW writes; the string then shrinks to
  // the count it reports.
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(control)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(
      GetWindowTextW(control, text.data(), static_cast<int>(text.size()))));
  return text;
}

std::wstring Widen(std::string_view utf8) {
  std::wstring out;
  // Converted in pieces below INT_MAX bytes, each ending between characters.
  while (!utf8.empty()) {
    // Each byte gives at most one UTF-16 unit, so both input and output counts stay within int.
    std::size_t size = std::min<std::size_t>(utf8.size(), INT_MAX / 2);
    // Backs off continuation bytes (10xxxxxx) so the piece ends just before a lead byte.
    while (size < utf8.size() && size > 0 &&
           (static_cast<unsigned char>(utf8[size]) & 0xC0) == 0x80)
      --size;
    const int in = static_cast<int>(size);
    // The first call only measures; on failure n is 0 and this piece adds nothing.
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
    // Each UTF-16 unit gives at most three UTF-8 bytes, so the output count stays within int.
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
  return WithCrLf(std::wstring_view(AsWide(text.data()), text.size()));
}

std::wstring WithCrLf(std::wstring_view text) {
  std::wstring out;
  // One extra unit is reserved for each CR to be inserted.
  out.reserve(text.size() + static_cast<std::size_t>(std::count(text.begin(), text.end(), L'\n')));
  for (const wchar_t c : text) {
    // A CR already before the LF is kept, so "\r\n" becomes "\r\r\n".
    if (c == L'\n') out += L'\r';
    out += c;
  }
  return out;
}

std::string ClipboardHtml(std::string_view fragment) {
  // Every offset is written with ten digits, so the header's length is
  // known before the offsets are.
  constexpr std::string_view kHeader =
      "Version:0.9\r\nStartHTML:0000000000\r\nEndHTML:0000000000\r\n"
      "StartFragment:0000000000\r\nEndFragment:0000000000\r\n";
  constexpr std::string_view kBefore =
      "<html><head><meta charset=\"utf-8\"></head><body>\r\n<!--StartFragment-->";
  constexpr std::string_view kAfter = "<!--EndFragment-->\r\n</body></html>";
  // The header is 105 bytes and kBefore 69, so the fragment starts at 174; a 5-byte fragment ends
  // at 179 and, with kAfter's 34 bytes, the document at 213.
  const std::size_t startHtml = kHeader.size();
  const std::size_t startFragment = startHtml + kBefore.size();
  const std::size_t endFragment = startFragment + fragment.size();
  const std::size_t endHtml = endFragment + kAfter.size();
  auto offset = [](std::size_t at) {
    std::string digits = std::to_string(at);
    return std::string(10 - std::min<std::size_t>(10, digits.size()), '0') + digits;
  };
  std::string out;
  out.reserve(endHtml);
  // These appends rebuild kHeader's text with real offsets, so its length is unchanged.
  out.append("Version:0.9\r\nStartHTML:").append(offset(startHtml));
  out.append("\r\nEndHTML:").append(offset(endHtml));
  out.append("\r\nStartFragment:").append(offset(startFragment));
  out.append("\r\nEndFragment:").append(offset(endFragment)).append("\r\n");
  out.append(kBefore).append(fragment).append(kAfter);
  return out;
}

namespace {

// Moves `bytes` bytes (with a terminating zero) into memory the clipboard
// takes over; false when there is none.
bool PutOnClipboard(UINT format, const void* data, std::size_t bytes, std::size_t zero) {
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes + zero);
  if (memory == nullptr) return false;
  auto* out = static_cast<char*>(GlobalLock(memory));
  if (out == nullptr) {
    GlobalFree(memory);
    return false;
  }
  std::memcpy(out, data, bytes);
  std::memset(out + bytes, 0, zero);
  GlobalUnlock(memory);
  // Once set, the clipboard owns the memory; it is freed here only on failure.
  if (SetClipboardData(format, memory) != nullptr) return true;
  GlobalFree(memory);
  return false;
}

}  // namespace

bool OpenClipboardSoon(HWND owner) {
  // Up to 50 tries 10 ms apart, since another window may hold the clipboard open.
  for (int attempt = 0; attempt < 50; ++attempt) {
    if (OpenClipboard(owner)) return true;
    Sleep(10);
  }
  return false;
}

void SetClipboardText(HWND owner, std::wstring_view text, std::string_view html) {
  if (!OpenClipboardSoon(owner)) return;
  // Clears every earlier format before the new ones are added.
  EmptyClipboard();
  PutOnClipboard(CF_UNICODETEXT, text.data(), text.size() * sizeof(wchar_t), sizeof(wchar_t));
  if (!html.empty()) {
    // Registered once on first use; 0 means registration failed, and the HTML is then skipped.
    static const UINT htmlFormat = RegisterClipboardFormatW(L"HTML Format");
    const std::string document = ClipboardHtml(html);
    if (htmlFormat != 0) PutOnClipboard(htmlFormat, document.data(), document.size(), 1);
  }
  CloseClipboard();
}

}  // namespace mwu::win32
