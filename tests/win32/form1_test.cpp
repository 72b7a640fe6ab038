// The Win32 window, created for real in this process: typing and pasting go
// to the real edit boxes as the keyboard and the clipboard would send them,
// COMPUTE is clicked, and every list and box is read back through the
// controls' own messages. Runs under Wine on Linux.

#include <windows.h>
// The other Windows headers need <windows.h> first.
#include <commctrl.h>
#include <gtest/gtest.h>
#include <objbase.h>
#include <oleacc.h>
#include <psapi.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <initializer_list>
#include <string>
#include <vector>

#include "tests/support/allocation_limit.h"
#include "window/form_description.h"
#include "window/presentation.h"
#include "window/win32/form1.h"
#include "window/win32/plot_window.h"
#include "window/win32/sample_box.h"
#include "window/win32/text.h"
#include "window/win32/uia.h"

namespace {

using mwu::win32::Form1;
namespace uia = mwu::win32::uia;
using mwu::win32::Narrow;
using mwu::win32::Widen;

void Pump() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

std::wstring TextOf(HWND control) {
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(control)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(
      GetWindowTextW(control, text.data(), static_cast<int>(text.size()))));
  return text;
}

std::vector<std::wstring> ItemsOf(HWND list) {
  std::vector<std::wstring> items;
  const int count = ListView_GetItemCount(list);
  for (int i = 0; i < count; ++i) {
    wchar_t buffer[512] = {};
    ListView_GetItemText(list, i, 0, buffer, 512);
    items.emplace_back(buffer);
  }
  return items;
}

class Win32Form1Test : public testing::Test {
 protected:
  void SetUp() override {
    window_ = Form1::Create(GetModuleHandleW(nullptr));
    ASSERT_NE(window_, nullptr);
    ShowWindow(window_, SW_SHOW);
    SetForegroundWindow(window_);
    Pump();
    form_ = Form1::FromWindow(window_);
  }
  void TearDown() override {
    if (IsWindow(window_)) DestroyWindow(window_);
    // The window posts WM_QUIT when it goes; take it off the queue.
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
  }

  HWND control(const char* name) const { return form_->control(name); }

  // Typed as the keyboard does it: a character message for each character,
  // Return between lines.
  void type(const char* box, const std::vector<std::string>& lines) {
    HWND edit = control(box);
    SetFocus(edit);
    for (const std::string& line : lines) {
      for (const wchar_t c : Widen(line)) SendMessageW(edit, WM_CHAR, c, 0);
      SendMessageW(edit, WM_CHAR, VK_RETURN, 0);
    }
  }

  void paste(const char* box, const std::wstring& text) {
    ASSERT_TRUE(mwu::win32::OpenClipboardSoon(window_));
    EmptyClipboard();
    const std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
    std::memcpy(GlobalLock(memory), text.c_str(), bytes);
    GlobalUnlock(memory);
    SetClipboardData(CF_UNICODETEXT, memory);
    CloseClipboard();
    SetFocus(control(box));
    SendMessageW(control(box), WM_PASTE, 0, 0);
  }

  void clickCompute() {
    SendMessageW(control("Command1"), BM_CLICK, 0, 0);
    Pump();
  }

  HWND window_ = nullptr;
  Form1* form_ = nullptr;
};

RECT PlaceOf(HWND control) {
  RECT r;
  GetWindowRect(control, &r);
  MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&r), 2);
  return r;
}

void ExpectLayout(const Form1& form, int dpi) {
  RECT client;
  GetClientRect(form.window(), &client);
  EXPECT_EQ(client.right, mwu::form::TwipsToPixels(mwu::form::kClientWidth, dpi));
  EXPECT_EQ(client.bottom, mwu::form::TwipsToPixels(mwu::form::kClientHeight, dpi));
  for (const mwu::form::Control& c : mwu::form::kControls) {
    const RECT r = PlaceOf(form.control(c.name));
    EXPECT_EQ(r.left, mwu::form::TwipsToPixels(c.place.left, dpi)) << c.name;
    EXPECT_EQ(r.top, mwu::form::TwipsToPixels(c.place.top, dpi)) << c.name;
    EXPECT_EQ(r.right - r.left, mwu::form::TwipsToPixels(c.place.width, dpi)) << c.name;
    EXPECT_EQ(r.bottom - r.top, mwu::form::TwipsToPixels(c.place.height, dpi)) << c.name;
  }
}

TEST_F(Win32Form1Test, EveryControlAtItsPlaceWithItsCaption) {
  wchar_t className[64];
  GetClassNameW(window_, className, 64);
  EXPECT_EQ(std::wstring(className), L"Form1");
  EXPECT_EQ(TextOf(window_), Widen(mwu::form::WindowCaption()));
  ExpectLayout(*form_, static_cast<int>(form_->dpi()));
  for (const mwu::form::Control& c : mwu::form::kControls) {
    if (c.kind == mwu::form::Kind::Label || c.kind == mwu::form::Kind::Button) {
      EXPECT_EQ(TextOf(control(c.name)), Widen(c.caption)) << c.name;
    }
  }
}

// At 150 % the window and every control grow by half, fonts too.
TEST_F(Win32Form1Test, LaysOutAgainWhenTheDpiChanges) {
  if (form_->dpi() != 96) GTEST_SKIP() << "the display is not at 96 DPI";
  LOGFONTW before{};
  GetObjectW(reinterpret_cast<HFONT>(SendMessageW(control("Text1"), WM_GETFONT, 0, 0)),
             sizeof(before), &before);
  RECT suggested{0, 0, 1300, 900};
  SendMessageW(window_, WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&suggested));
  Pump();
  ExpectLayout(*form_, 144);
  LOGFONTW after{};
  GetObjectW(reinterpret_cast<HFONT>(SendMessageW(control("Text1"), WM_GETFONT, 0, 0)),
             sizeof(after), &after);
  // "System" 9.75 points: 13 pixels at 96 DPI, 19.5 (rounded to 20) at 144.
  EXPECT_EQ(before.lfHeight, -13);
  EXPECT_EQ(after.lfHeight, -20);
}

TEST_F(Win32Form1Test, TabWalksTheFocusOrderAndLeavesMultiLineBoxes) {
  SetFocus(control("Text1"));
  for (std::size_t i = 0; i <= mwu::form::kFocusOrder.size(); ++i) {
    const char* expected = mwu::form::kFocusOrder[i % mwu::form::kFocusOrder.size()];
    ASSERT_EQ(GetFocus(), control(expected)) << "step " << i << ": " << expected;
    MSG tab{GetFocus(), WM_KEYDOWN, VK_TAB, 0, 0, {}};
    IsDialogMessageW(window_, &tab);
  }
  EXPECT_EQ(TextOf(control("Text1")), L"");  // Tab typed nothing into the boxes
}

// A = 1..20, B = 21..40: ranks 1..40, rank sums 210 and 610, U(A) 400,
// U(B) 0, U 0, z = -200 / sqrt(20 x 20 x 41 / 12) = -5.41.
TEST_F(Win32Form1Test, ComputeShowsTheTypicalRun) {
  std::vector<std::string> a;
  std::vector<std::string> b;
  std::vector<std::wstring> combined;
  for (int v = 1; v <= 20; ++v) a.push_back(std::to_string(v));
  for (int v = 21; v <= 40; ++v) b.push_back(std::to_string(v));
  for (int v = 1; v <= 40; ++v) {
    combined.push_back(std::to_wstring(v) + (v <= 20 ? L" : A :  " : L" : B :  ") +
                       std::to_wstring(v));
  }
  type("Text1", a);
  type("Text2", b);
  clickCompute();

  EXPECT_EQ(ItemsOf(control("List1")), combined);
  EXPECT_EQ(ItemsOf(control("List2")),
            std::vector<std::wstring>(combined.begin(), combined.begin() + 20));
  EXPECT_EQ(ItemsOf(control("List3")),
            std::vector<std::wstring>(combined.begin() + 20, combined.end()));
  const std::pair<const char*, const wchar_t*> boxes[] = {
      {"Text3", L" 20"},
      {"Text4", L" 20"},
      {"Text5", L" 210"},
      {"Text6", L" 610"},
      {"Text7", L" 400"},
      {"Text8", L" 0"},
      {"Text9", L" 0"},
      {"Text10",
       L"Standard Normal Deviate = -5.41\r\n This is significant at the P<=0.05\r\n"
       L"Exact P < 0.0001, two-sided"}};
  for (const auto& [box, shown] : boxes) EXPECT_EQ(TextOf(control(box)), shown) << box;
}

TEST_F(Win32Form1Test, ComputeWithBothBoxesEmpty) {
  clickCompute();
  for (int i = 3; i <= 9; ++i) {
    EXPECT_EQ(TextOf(control(("Text" + std::to_string(i)).c_str())), L" 0") << i;
  }
  for (const char* list : {"List1", "List2", "List3"}) EXPECT_EQ(ItemsOf(control(list)).size(), 0u);
  EXPECT_EQ(TextOf(control("Text10")), L"Consult a Statistical Table\r\nSamples A and B are empty");
}

TEST_F(Win32Form1Test, SecondComputeShowsOnlyTheNewEntries) {
  type("Text1", {"2", "1"});
  type("Text2", {"2", "1"});
  clickCompute();
  EXPECT_EQ(ItemsOf(control("List1")),
            (std::vector<std::wstring>{L"1 : A :  1.5", L"1 : B :  1.5", L"2 : B :  3.5",
                                       L"2 : A :  3.5"}));
  SetWindowTextW(control("Text2"), L"");
  type("Text2", {"7"});
  clickCompute();
  EXPECT_EQ(ItemsOf(control("List1")),
            (std::vector<std::wstring>{L"1 : A :  1", L"2 : A :  2", L"7 : B :  3"}));
  EXPECT_EQ(ItemsOf(control("List3")), std::vector<std::wstring>{L"7 : B :  3"});
  EXPECT_EQ(TextOf(control("Text4")), L" 1");
}

// Any script comes back unchanged: UTF-16 in the boxes, UTF-8 in the engine.
TEST_F(Win32Form1Test, AnyScriptComesBackUnchanged) {
  const std::wstring odd = L"\u0661\u0662 \u4E00 \U0001F600 \u00A05";
  paste("Text1", odd);
  clickCompute();
  EXPECT_EQ(ItemsOf(control("List1")), std::vector<std::wstring>{odd + L" : A :  1"});
}

// A = B = 1..100001: RA = 10000250001.5 and U = 5000100000.5 (see the Qt
// window's test); each is shown from its first character.
TEST_F(Win32Form1Test, ResultsWiderThanTheirBoxesShowTheirStart) {
  std::wstring column;
  for (int v = 1; v <= 100'001; ++v) column += std::to_wstring(v) + L"\r\n";
  SetWindowTextW(control("Text1"), column.c_str());
  SetWindowTextW(control("Text2"), column.c_str());
  clickCompute();
  for (const char* name : {"Text5", "Text7", "Text9"}) {
    HWND box = control(name);
    DWORD start = 1;
    DWORD end = 1;
    SendMessageW(box, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(start, 0u) << name;
    const LRESULT first = SendMessageW(box, EM_POSFROMCHAR, 0, 0);
    EXPECT_GE(static_cast<short>(LOWORD(first)), 0) << name << ": first digit scrolled away";
  }
  EXPECT_EQ(TextOf(control("Text5")), L" 10000250001.5");
  EXPECT_EQ(TextOf(control("Text9")), L" 5000100000.5");
  // The whole text heads the tooltip; the U box adds its effect sizes.
  EXPECT_EQ(form_->toolTip(control("Text9")).substr(0, 15), L" 5000100000.5\r\n");
}

// A pasted column of a million values arrives whole (far past the 32,767
// characters a plain edit box stops at) and is counted right.
TEST_F(Win32Form1Test, AMillionPastedValuesArriveWholeAndAreCounted) {
  std::wstring column;
  for (int v = 0; v < 1'000'000; ++v) column += std::to_wstring(v % 1000) + L'\n';
  const auto start = std::chrono::steady_clock::now();
  paste("Text1", column);
  const auto pasted = std::chrono::steady_clock::now();
  ASSERT_EQ(static_cast<std::size_t>(GetWindowTextLengthW(control("Text1"))),
            column.size() + 1'000'000);  // every LF became CR LF
  // COMPUTE's memory: its peak working set over what the process held just
  // before, per value (printed, for the closing figures; not a check).
  column = {};
  if (OpenClipboard(window_)) {
    EmptyClipboard();
    CloseClipboard();
  }
  PROCESS_MEMORY_COUNTERS before{};
  GetProcessMemoryInfo(GetCurrentProcess(), &before, sizeof(before));
  const auto computing = std::chrono::steady_clock::now();
  clickCompute();
  const auto done = std::chrono::steady_clock::now();
  PROCESS_MEMORY_COUNTERS after{};
  GetProcessMemoryInfo(GetCurrentProcess(), &after, sizeof(after));
  std::printf("a million values: paste %.1f s, COMPUTE %.1f s, ",
              std::chrono::duration<double>(pasted - start).count(),
              std::chrono::duration<double>(done - computing).count());
  if (after.PeakWorkingSetSize > before.PeakWorkingSetSize) {
    std::printf("COMPUTE's peak %.0f bytes per value\n",
                static_cast<double>(after.PeakWorkingSetSize - before.WorkingSetSize) / 1e6);
  } else {
    std::printf("COMPUTE's peak below the paste's\n");
  }
  EXPECT_EQ(TextOf(control("Text3")), L" 1000000");
  EXPECT_EQ(ListView_GetItemCount(control("List1")), 1'000'000);
}

// Replacing the column again and again keeps only the last replaced column
// for undo: the process's memory stays within about one column (4.9 million
// characters, under 20 MB with its line index) of where it was, and undo
// brings the column back.
TEST_F(Win32Form1Test, ReplacingAMillionLineColumnIsQuickAndKeepsMemoryBounded) {
  std::wstring first;
  std::wstring second;
  for (int v = 0; v < 1'000'000; ++v) {
    first += std::to_wstring(v % 1000) + L'\n';
    second += std::to_wstring(v % 997) + L'\n';
  }
  paste("Text1", first);
  auto memory = [] {
    PROCESS_MEMORY_COUNTERS counters{};
    GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof(counters));
    return static_cast<double>(counters.WorkingSetSize) / (1 << 20);
  };
  const double settled = memory();
  const auto start = std::chrono::steady_clock::now();
  for (const std::wstring* column : {&second, &first, &second}) {
    SendMessageW(control("Text1"), EM_SETSEL, 0, -1);  // what Ctrl+A does
    paste("Text1", *column);
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("three replacements of a million lines: %.2f s; memory %.0f MB, then %.0f MB\n",
              seconds, settled, memory());
  EXPECT_LT(memory() - settled, 40.0);
  EXPECT_EQ(static_cast<std::size_t>(GetWindowTextLengthW(control("Text1"))),
            second.size() + 1'000'000);
  ASSERT_EQ(SendMessageW(control("Text1"), EM_CANUNDO, 0, 0), TRUE);
  SendMessageW(control("Text1"), WM_UNDO, 0, 0);
  EXPECT_EQ(static_cast<std::size_t>(GetWindowTextLengthW(control("Text1"))),
            first.size() + 1'000'000);
}

// What a screen reader reads as a control's name or description.
std::wstring AccessibleText(HWND control, bool name) {
  IAccessible* accessible = nullptr;
  if (FAILED(AccessibleObjectFromWindow(control, static_cast<DWORD>(OBJID_CLIENT),
                                        __uuidof(IAccessible),
                                        reinterpret_cast<void**>(&accessible)))) {
    return L"(no accessible object)";
  }
  VARIANT self;
  VariantInit(&self);
  self.vt = VT_I4;
  self.lVal = CHILDID_SELF;
  BSTR read = nullptr;
  std::wstring text;
  const HRESULT got =
      name ? accessible->get_accName(self, &read) : accessible->get_accDescription(self, &read);
  if (SUCCEEDED(got) && read != nullptr) {
    text = read;
    SysFreeString(read);
  }
  accessible->Release();
  return text;
}

std::wstring AccessibleName(HWND control) { return AccessibleText(control, true); }
std::wstring AccessibleDescription(HWND control) { return AccessibleText(control, false); }

// The P value rides on the verdict box (see the Qt window's test for the
// reference): exact with ties for a small sample, from the corrected normal
// approximation for a large one.
TEST_F(Win32Form1Test, VerdictCarriesThePValue) {
  std::vector<std::string> a;
  std::vector<std::string> b;
  for (int v = 1; v <= 10; ++v) a.push_back(std::to_string(v));
  for (int v = 2; v <= 24; v += 2) b.push_back(std::to_string(v));
  type("Text1", a);
  type("Text2", b);
  clickCompute();
  // (R's coin: the same with alternative = "less", 0.006001738, and "greater", 0.9949199.)
  const std::wstring small =
      L"Exact two-sided P = 0.01189 (ties included): significant at P <= 0.05\r\n"
      L"One-sided P, A smaller = 0.006002; A larger = 0.9949";
  EXPECT_EQ(form_->toolTip(control("Text10")), small);
  // Windows applies the description set through IAccPropServices; Wine 8's
  // oleacc keeps such annotations to itself, so there the check is left out.
  if (AccessibleName(control("Text3")) == L"Count of 'A'") {
    EXPECT_EQ(AccessibleDescription(control("Text10")), small);
  } else {
    std::printf("accessible annotations are not applied here: description not checked\n");
  }

  std::wstring column;
  for (int v = 1; v <= 100'001; ++v) column += std::to_wstring(v) + L"\r\n";
  SetWindowTextW(control("Text1"), column.c_str());
  SetWindowTextW(control("Text2"), column.c_str());
  clickCompute();
  const std::wstring large = form_->toolTip(control("Text10"));
  EXPECT_EQ(large.substr(0, large.find(L"\r\n")),
            L"Two-sided P = 1.000 from the normal approximation, corrected for ties and "
            L"continuity (samples too large to count the exact distribution): not significant at "
            L"P <= 0.05");

  SetWindowTextW(control("Text1"), L"");
  clickCompute();
  EXPECT_EQ(form_->toolTip(control("Text10")), L"Sample A is empty");
}

std::wstring ClipboardText() {
  std::wstring text;
  if (!mwu::win32::OpenClipboardSoon(nullptr)) return text;
  if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
    text = static_cast<const wchar_t*>(GlobalLock(data));
    GlobalUnlock(data);
  }
  CloseClipboard();
  return text;
}

// `key` with `modifiers` held, pressed in order and let go in reverse,
// through the keyboard's input queue.
void PressChord(HWND control, std::initializer_list<WORD> modifiers, WORD key) {
  SetForegroundWindow(GetParent(control));
  SetFocus(control);
  std::vector<WORD> order(modifiers);
  order.push_back(key);
  std::vector<INPUT> keys(order.size() * 2);
  for (std::size_t i = 0; i < order.size(); ++i) {
    INPUT& down = keys[i];
    INPUT& up = keys[keys.size() - 1 - i];
    down.type = up.type = INPUT_KEYBOARD;
    down.ki.wVk = up.ki.wVk = order[i];
    up.ki.dwFlags = KEYEVENTF_KEYUP;
  }
  SendInput(static_cast<UINT>(keys.size()), keys.data(), sizeof(INPUT));
  for (int i = 0; i < 20; ++i) {
    Sleep(10);
    Pump();
  }
}

void PressKey(HWND control, WORD modifier, WORD key) { PressChord(control, {modifier}, key); }

void ControlKey(HWND control, WORD key) { PressKey(control, VK_CONTROL, key); }

// The sample box's keys as a Windows edit box has them, and Ctrl+Shift+Z
// redoing as on Linux; AltGr (Ctrl+Alt) types, and takes no Ctrl command.
TEST(Win32SampleBoxKeys, EachKeyGivesItsCommand) {
  using mwu::SampleControl;
  using Command = SampleControl::Command;
  using mwu::win32::kAlt;
  using mwu::win32::kCtrl;
  using mwu::win32::kShift;
  struct Row {
    UINT key;
    unsigned modifiers;
    int command;  // -1: none, left to the window or to WM_CHAR
    bool extend;
  };
  const Row rows[] = {
      {VK_LEFT, 0, int(Command::PreviousChar), false},
      {VK_LEFT, kShift, int(Command::PreviousChar), true},
      {VK_RIGHT, kCtrl | kShift, int(Command::NextWord), true},
      {VK_UP, 0, int(Command::PreviousLine), false},
      {VK_DOWN, kCtrl | kShift, int(Command::NextLine), true},
      {VK_NEXT, kShift, int(Command::NextPage), true},
      {VK_HOME, kCtrl, int(Command::DocumentStart), false},
      {VK_END, kShift, int(Command::LineEnd), true},
      {VK_DELETE, 0, int(Command::DeleteForward), false},
      {VK_DELETE, kCtrl, int(Command::DeleteWordForward), false},
      {VK_DELETE, kShift, int(Command::Cut), false},
      {VK_BACK, 0, -1, false},
      {VK_BACK, kCtrl, int(Command::DeleteWordBackward), false},
      {VK_BACK, kAlt, int(Command::Undo), false},
      {VK_INSERT, kCtrl, int(Command::Copy), false},
      {VK_INSERT, kShift, int(Command::Paste), false},
      {'A', kCtrl, int(Command::SelectAll), false},
      {'A', kCtrl | kAlt, -1, false},
      {'A', kCtrl | kShift, -1, false},
      {'X', kCtrl, int(Command::Cut), false},
      {'V', kCtrl, int(Command::Paste), false},
      {'Z', kCtrl, int(Command::Undo), false},
      {'Z', kCtrl | kShift, int(Command::Redo), false},
      {'Y', kCtrl, int(Command::Redo), false},
      {'Y', 0, -1, false},
      {VK_RETURN, 0, -1, false},
      {VK_TAB, 0, -1, false},
  };
  for (const Row& row : rows) {
    const auto command = mwu::win32::SampleBoxCommandOf(row.key, row.modifiers);
    EXPECT_EQ(command ? int(command->first) : -1, row.command)
        << "key " << row.key << " modifiers " << row.modifiers;
    if (command) {
      EXPECT_EQ(command->second, row.extend) << "key " << row.key;
    }
  }
}

// The keys reach the table from the keyboard's queue, Alt's as system keys.
TEST_F(Win32Form1Test, SampleBoxTakesKeysFromTheQueue) {
  HWND box = control("Text1");
  SetWindowTextW(box, L"12 34 56");
  SendMessageW(box, EM_SETSEL, 8, 8);
  ControlKey(box, VK_BACK);
  EXPECT_EQ(TextOf(box), L"12 34 ");
  PressKey(box, VK_MENU, VK_BACK);
  EXPECT_EQ(TextOf(box), L"12 34 56");
  PressChord(box, {VK_CONTROL, VK_SHIFT}, 'Z');
  EXPECT_EQ(TextOf(box), L"12 34 ");
  // AltGr holds Ctrl and Alt: its characters are typed, and Ctrl+H's BS
  // is no Backspace.
  BYTE keys[256] = {};
  GetKeyboardState(keys);
  keys[VK_CONTROL] = keys[VK_MENU] = 0x80;
  SetKeyboardState(keys);
  SendMessageW(box, WM_CHAR, L'\u0105', 0);  // AltGr+A on a Polish keyboard
  SendMessageW(box, WM_CHAR, L'\b', 0);
  keys[VK_CONTROL] = keys[VK_MENU] = 0;
  SetKeyboardState(keys);
  EXPECT_EQ(TextOf(box), L"12 34 \u0105");
}

namespace {

// The entries of the popup menu open now, as a user reads them.
std::vector<std::wstring>& OpenMenuEntries() {
  static std::vector<std::wstring> entries;
  return entries;
}

WORD& MenuKeyToChoose() {
  static WORD key = 'T';
  return key;
}

void CALLBACK ReadOpenMenu(HWND /*window*/, UINT /*message*/, UINT_PTR timer, DWORD /*time*/) {
  KillTimer(nullptr, timer);
  HWND popup = FindWindowW(L"#32768", nullptr);
  auto* menu = reinterpret_cast<HMENU>(SendMessageW(popup, MN_GETHMENU, 0, 0));
  for (int i = 0; menu != nullptr && i < GetMenuItemCount(menu); ++i) {
    wchar_t text[64] = {};
    GetMenuStringW(menu, static_cast<UINT>(i), text, 64, MF_BYPOSITION);
    const UINT state = GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION);
    OpenMenuEntries().push_back((state & MF_SEPARATOR) != 0
                                    ? L"-"
                                    : std::wstring(text) +
                                          ((state & MF_GRAYED) != 0 ? L" (off)" : L""));
  }
  // Choose an entry by its access key.
  INPUT keys[2] = {};
  keys[0].type = keys[1].type = INPUT_KEYBOARD;
  keys[0].ki.wVk = keys[1].ki.wVk = MenuKeyToChoose();
  keys[1].ki.dwFlags = KEYEVENTF_KEYUP;
  SendInput(2, keys, sizeof(INPUT));
}

}  // namespace

// The box's menu from the keyboard (Shift+F10): every edit with its
// shortcut, greyed where it cannot act now; choosing an entry runs it.
TEST_F(Win32Form1Test, SampleBoxMenuHasEveryEditWithItsShortcut) {
  HWND box = control("Text1");
  SetWindowTextW(box, L"12");
  SendMessageW(box, EM_SETSEL, 0, 1);
  mwu::win32::SetClipboardText(box, L"9");
  SetForegroundWindow(window_);
  SetFocus(box);
  OpenMenuEntries().clear();
  MenuKeyToChoose() = 'T';  // Cut
  SetTimer(nullptr, 0, 300, ReadOpenMenu);
  SendMessageW(box, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(box), MAKELPARAM(-1, -1));
  EXPECT_EQ(OpenMenuEntries(),
            (std::vector<std::wstring>{
                L"&Undo\tCtrl+Z (off)", L"&Redo\tCtrl+Y (off)", L"-", L"Cu&t\tCtrl+X",
                L"&Copy\tCtrl+C", L"&Paste\tCtrl+V", L"&Delete\tDel", L"-", L"Select &All\tCtrl+A",
                L"-", L"&Leave Out Lines That Are Not Numbers\tCtrl+Shift+L (off)"}));
  EXPECT_EQ(TextOf(box), L"2");
  EXPECT_EQ(ClipboardText(), L"1");
}

// A pasted column with a heading, "NA" and blank lines: the menu entry
// leaves out the lines with no digit, "12.5kg" stays; Undo brings them back.
TEST_F(Win32Form1Test, SampleBoxLeavesOutLinesThatAreNotNumbers) {
  HWND box = control("Text2");
  const std::wstring column = L"Weight\r\n12\r\nNA\r\n\r\n12.5kg\r\n7\r\n";
  SetWindowTextW(box, column.c_str());
  SetForegroundWindow(window_);
  SetFocus(box);
  OpenMenuEntries().clear();
  MenuKeyToChoose() = 'L';
  SetTimer(nullptr, 0, 300, ReadOpenMenu);
  SendMessageW(box, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(box), MAKELPARAM(-1, -1));
  ASSERT_FALSE(OpenMenuEntries().empty());
  EXPECT_EQ(OpenMenuEntries().back(), L"&Leave Out Lines That Are Not Numbers\tCtrl+Shift+L");
  EXPECT_EQ(TextOf(box), L"12\r\n12.5kg\r\n7\r\n");
  SendMessageW(box, WM_UNDO, 0, 0);
  EXPECT_EQ(TextOf(box), column);
}

// Rows wider than their list leave out the middle of their value, so that
// the tag and rank show at the list's edge wherever it is scrolled; the
// horizontal scroll shows all of a row at its end.
TEST_F(Win32Form1Test, RowsKeepTheirTagAndRankInViewWhereverScrolled) {
  std::wstring b;
  for (int v = 1; v <= 2000; ++v) b += std::to_wstring(1'234'000 + v) + L"\r\n";
  SetWindowTextW(control("Text2"), b.c_str());
  SetWindowTextW(control("Text1"), (L"1\r\n" + std::wstring(2000, L'9')).c_str());
  clickCompute();
  HWND list = control("List3");  // B's rows: "1234001 : B :  2"
  ListView_Scroll(list, 200, 0);
  Pump();
  for (const int row : {0, 999, 1999}) {
    EXPECT_EQ(form_->shownText("List3", row), ItemsOf(list)[static_cast<std::size_t>(row)]) << row;
  }
  const std::wstring longest = form_->shownText("List1", 2001);
  EXPECT_NE(longest.find(L'\u2026'), std::wstring::npos);
  EXPECT_EQ(longest.substr(longest.size() - 12), L" : A :  2002");

  // A row a little wider than the list: its value's middle left out, its
  // tag and rank at the list's edge, as on Linux; scrolled to its end, whole.
  SetWindowTextW(control("Text1"), L"165.311000000000001234");
  SetWindowTextW(control("Text2"), L"1");
  clickCompute();
  HWND combined = control("List1");
  std::wstring row = form_->shownText("List1", 1);
  EXPECT_NE(row.find(L'\u2026'), std::wstring::npos) << row;
  EXPECT_EQ(row.substr(row.size() - 9), L" : A :  2") << row;
  ListView_Scroll(combined, 4000, 0);
  Pump();
  EXPECT_EQ(form_->shownText("List1", 1), ItemsOf(combined)[1]);
}

// Selected entries copy out whole, one per line with CR LF, in list order.
TEST_F(Win32Form1Test, ListsCopyOut) {
  const std::wstring wide(5000, L'7');
  type("Text1", {"3", "1"});
  SetWindowTextW(control("Text2"), (L"2\r\n" + wide).c_str());
  clickCompute();
  HWND list = control("List1");
  ListView_SetItemState(list, 2, LVIS_SELECTED, LVIS_SELECTED);
  ListView_SetItemState(list, 0, LVIS_SELECTED, LVIS_SELECTED);
  ControlKey(list, 'C');
  EXPECT_EQ(ClipboardText(), L"1 : A :  1\r\n3 : A :  3");
  ControlKey(list, 'A');
  ControlKey(list, 'C');
  EXPECT_EQ(ClipboardText(), L"1 : A :  1\r\n2 : B :  2\r\n3 : A :  3\r\n" + wide + L" : B :  4");
}

// An edited result box's tooltip says what the box holds now, with the note
// COMPUTE gave it, as on Linux.
TEST_F(Win32Form1Test, EditedResultBoxSaysWhatItHoldsNow) {
  type("Text1", {"1", "2"});
  type("Text2", {"3"});
  clickCompute();
  HWND u = control("Text9");
  const std::wstring note = form_->toolTip(u);  // " 0" fits: the note alone
  ASSERT_FALSE(note.empty());
  const std::wstring wide(60, L'7');
  SetWindowTextW(u, wide.c_str());
  const std::wstring tip = form_->toolTip(u);
  EXPECT_EQ(tip.substr(0, wide.size()), wide);
  EXPECT_EQ(tip.substr(tip.size() - note.size()), note);
  SetWindowTextW(u, L" 1");
  EXPECT_EQ(form_->toolTip(u), note);
}

// A paste, a big edit and COMPUTE that cannot get the memory they need: the
// program goes on, the boxes hold what they held, and the verdict box says
// what happened. (See the Qt window's test.)
TEST_F(Win32Form1Test, RunningOutOfMemoryLosesNothing) {
  std::wstring column;
  for (int v = 1; v <= 200'000; ++v) column += std::to_wstring(v) + L"\r\n";
  type("Text1", {"1", "2"});
  type("Text2", {"3"});
  clickCompute();
  const bool scrollsBefore = (GetWindowLongW(control("Text10"), GWL_STYLE) & WS_VSCROLL) != 0;
  {
    const AllocationLimit limit(1 << 20);
    paste("Text1", column);
  }
  EXPECT_EQ(TextOf(control("Text1")), L"1\r\n2\r\n");
  const std::wstring notEnough = L"Not enough memory to ";
  const std::wstring wider = sizeof(void*) == 4 ? L" The 64-bit program can take more." : L"";
  const std::wstring verdict =
      L"\r\n\r\nConsult a Statistical Table\r\nExact P = 0.6667, two-sided";
  // The failed paste changed nothing: the results stay, and the message
  // stands above the verdict, whole, the box scrolling to show it all.
  EXPECT_EQ(TextOf(control("Text10")),
            notEnough + L"paste 200,000 lines into sample A. The box holds what it held before." +
                wider + verdict);
  EXPECT_EQ(TextOf(control("Text3")), L" 2");
  EXPECT_EQ(ListView_GetItemCount(control("List1")), 3);
  EXPECT_FALSE(scrollsBefore);
  EXPECT_NE(GetWindowLongW(control("Text10"), GWL_STYLE) & WS_VSCROLL, 0);

  SetWindowTextW(control("Text1"), column.c_str());
  SetWindowTextW(control("Text2"), L"5");
  {
    const AllocationLimit limit(1 << 20);
    SendMessageW(control("Text1"), EM_SETSEL, 0, -1);
    SendMessageW(control("Text1"), WM_CLEAR, 0, 0);
  }
  EXPECT_EQ(TextOf(control("Text1")), column);
  EXPECT_EQ(TextOf(control("Text10")),
            L"Not enough memory for this edit of sample A. The box holds what it held before." +
                wider + verdict);

  {
    const AllocationLimit limit(1 << 20);
    clickCompute();
  }
  EXPECT_EQ(TextOf(control("Text1")), column);
  EXPECT_EQ(TextOf(control("Text10")),
            notEnough +
                L"compute with 200,001 values. The sample boxes hold what they held before." +
                wider);
  EXPECT_EQ(ListView_GetItemCount(control("List1")), 0);
  EXPECT_EQ(TextOf(control("Text3")), L"");

  clickCompute();  // with memory enough
  EXPECT_EQ(TextOf(control("Text3")), L" 200000");
}

// What a list row's info tip says, asked for as the list asks its parent.
std::wstring InfoTip(HWND window, HWND list, int row) {
  wchar_t buffer[512] = {};
  NMLVGETINFOTIPW tip{};
  tip.hdr.hwndFrom = list;
  tip.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(list));
  tip.hdr.code = LVN_GETINFOTIPW;
  tip.pszText = buffer;
  tip.cchTextMax = 512;
  tip.iItem = row;
  SendMessageW(window, WM_NOTIFY, tip.hdr.idFrom, reinterpret_cast<LPARAM>(&tip));
  return buffer;
}

// A column with a decimal comma, an empty line and a header: those rows say
// what was read; the clean rows have no tip (they fit); every figure is what
// the same column typed as it was read gives. (See the Qt window's test.)
TEST_F(Win32Form1Test, ValuesNotReadAsTypedAreMarked) {
  SetWindowTextW(control("Text1"), L"12\r\n1,5\r\n\r\nWeight\r\n7\r\n9\r\n");
  SetWindowTextW(control("Text2"), L"3\r\n8\r\n");
  clickCompute();
  HWND list = control("List1");
  const std::vector<std::wstring> rows = ItemsOf(list);
  ASSERT_EQ(rows.size(), 8u);
  std::vector<std::wstring> notes;
  for (int row = 0; row < 8; ++row) {
    const std::wstring tip = InfoTip(window_, list, row);
    if (!tip.empty()) notes.push_back(rows[static_cast<std::size_t>(row)] + L" | " + tip);
  }
  EXPECT_EQ(notes, (std::vector<std::wstring>{
                       L" : A :  1.5 | Read as 0: the line is empty",
                       L"Weight : A :  1.5 | Read as 0: no number in \"Weight\"",
                       L"1,5 : A :  3 | Read as 1: \",5\" after the number was not read"}));
  const std::wstring tip = form_->toolTip(control("Text10"));
  const std::wstring summary =
      L"3 values not read as typed: sample A line 2 (\"1,5\", read as 1), sample A line 3 "
      L"(empty, read as 0), sample A line 4 (\"Weight\", read as 0)";
  EXPECT_EQ(tip.substr(tip.rfind(L"\r\n") + 2), summary);

  // The verdict box says how many were not read, below the P value.
  const std::wstring verdict = TextOf(control("Text10"));
  const std::wstring below =
      L"\r\n2 lines are not numbers (blank, Weight) and were ranked as 0\r\n"
      L"1 other value was not read as typed";
  ASSERT_GT(verdict.size(), below.size());
  EXPECT_EQ(verdict.substr(verdict.size() - below.size()), below);

  std::vector<std::wstring> figures;
  for (int i = 3; i <= 9; ++i)
    figures.push_back(TextOf(control(("Text" + std::to_string(i)).c_str())));
  SetWindowTextW(control("Text1"), L"12\r\n1\r\n0\r\n0\r\n7\r\n9\r\n");
  clickCompute();
  for (int i = 3; i <= 9; ++i) {
    EXPECT_EQ(TextOf(control(("Text" + std::to_string(i)).c_str())),
              figures[static_cast<std::size_t>(i - 3)]);
  }
  EXPECT_EQ(TextOf(control("Text10")), verdict.substr(0, verdict.size() - below.size()));
  EXPECT_EQ(form_->toolTip(control("Text10")), tip.substr(0, tip.rfind(L"\r\n")));
}

// What the clipboard holds in the registered "HTML Format", as UTF-8.
std::string ClipboardHtml() {
  std::string html;
  if (!mwu::win32::OpenClipboardSoon(nullptr)) return html;
  if (HANDLE data = GetClipboardData(RegisterClipboardFormatW(L"HTML Format"))) {
    html = static_cast<const char*>(GlobalLock(data));
    GlobalUnlock(data);
  }
  CloseClipboard();
  return html;
}

// The fragment an "HTML Format" document marks by its offsets, checking the
// header's other offsets on the way.
std::string HtmlFragment(const std::string& document) {
  auto offset = [&](const char* name) {
    const std::size_t at = document.find(name);
    return at == std::string::npos ? std::string::npos
                                   : std::stoul(document.substr(at + std::strlen(name), 10));
  };
  const std::size_t startHtml = offset("StartHTML:");
  const std::size_t endHtml = offset("EndHTML:");
  const std::size_t start = offset("StartFragment:");
  const std::size_t end = offset("EndFragment:");
  if (end == std::string::npos || endHtml != document.size() ||
      document.compare(startHtml, 6, "<html>") != 0 ||
      document.compare(start - 20, 20, "<!--StartFragment-->") != 0 ||
      document.compare(end, 18, "<!--EndFragment-->") != 0) {
    return "(malformed) " + document;
  }
  return document.substr(start, end - start);
}

// Keys through the queue as the program's own loop takes them: the window's
// keys and the dialog keys first.
void PressKeys(HWND window, HWND control, std::vector<WORD> keys) {
  SetForegroundWindow(window);
  SetFocus(control);
  std::vector<INPUT> input(keys.size() * 2);
  for (std::size_t i = 0; i < keys.size(); ++i) {
    input[i].type = INPUT_KEYBOARD;
    input[i].ki.wVk = keys[i];
    input[input.size() - 1 - i].type = INPUT_KEYBOARD;
    input[input.size() - 1 - i].ki.wVk = keys[i];
    input[input.size() - 1 - i].ki.dwFlags = KEYEVENTF_KEYUP;
  }
  SendInput(static_cast<UINT>(input.size()), input.data(), sizeof(INPUT));
  for (int i = 0; i < 20; ++i) {
    Sleep(10);
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (Form1::TranslateKeys(window, &msg)) continue;
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }
}

// The report of the typical run (see the Qt window's test): Ctrl+Shift+C
// from any control puts tab-separated rows with CR LF and an HTML table on
// the clipboard; nothing before the first COMPUTE.
TEST_F(Win32Form1Test, ResultsCopyAsTextAndTable) {
  mwu::win32::SetClipboardText(window_, L"before");
  PressKeys(window_, control("Text1"), {VK_CONTROL, VK_SHIFT, 'C'});
  EXPECT_EQ(ClipboardText(), L"before");

  std::vector<std::string> a;
  std::vector<std::string> b;
  for (int v = 1; v <= 20; ++v) a.push_back(std::to_string(v));
  for (int v = 21; v <= 40; ++v) b.push_back(std::to_string(v));
  type("Text1", a);
  type("Text2", b);
  clickCompute();
  PressKeys(window_, control("List2"), {VK_CONTROL, VK_SHIFT, 'C'});
  EXPECT_EQ(GetFocus(), control("List2"));  // the copy moves no focus
  const std::wstring text = ClipboardText();
  EXPECT_EQ(text.substr(0, 52), L"Mann-Whitney U test\tSample A\tSample B\r\nCount\t20\t20\r\n");
  EXPECT_NE(text.find(L"\r\n95% confidence interval\t-24\t-16\texact\r\n"), std::wstring::npos);
  const std::string html = HtmlFragment(ClipboardHtml());
  EXPECT_EQ(html.find("<table>\n<tr><th>Mann-Whitney U test</th>"), 0U) << html;
  EXPECT_NE(html.find("<tr><td>Hodges-Lehmann shift A - B</td><td>-20</td></tr>"),
            std::string::npos);

  // From the U box's own menu, opened from the keyboard: R picks Copy Results.
  mwu::win32::SetClipboardText(window_, L"before");
  SetForegroundWindow(window_);
  SetFocus(control("Text9"));
  INPUT r[2] = {};
  for (INPUT& key : r) {
    key.type = INPUT_KEYBOARD;
    key.ki.wVk = 'R';
  }
  r[1].ki.dwFlags = KEYEVENTF_KEYUP;
  SendInput(2, r, sizeof(INPUT));
  SendMessageW(control("Text9"), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(control("Text9")),
               MAKELPARAM(-1, -1));
  EXPECT_EQ(ClipboardText(), text);

  // The U box's tooltip: the direction, effect sizes and the shift with its
  // interval.
  EXPECT_EQ(form_->toolTip(control("Text9")),
            L"A tends to be smaller than B: P(A > B) = 0.000; rank-biserial r = -1.000; shift A - "
            L"B (Hodges-Lehmann) = -20, 95% CI -24 to -16 (exact)");
}

// A list copy adds a table of value, sample and rank.
TEST_F(Win32Form1Test, ListCopiesAddATableOfColumns) {
  type("Text1", {"3", "1,5"});
  type("Text2", {"2"});
  clickCompute();
  HWND list = control("List1");
  ListView_SetItemState(list, -1, LVIS_SELECTED, LVIS_SELECTED);
  ControlKey(list, 'C');
  EXPECT_EQ(ClipboardText(), L"1,5 : A :  1\r\n2 : B :  2\r\n3 : A :  3");
  EXPECT_EQ(HtmlFragment(ClipboardHtml()),
            "<table>\n<tr><th>Value</th><th>Sample</th><th>Rank</th></tr>\n"
            "<tr><td>1,5</td><td>A</td><td>1</td></tr>\n"
            "<tr><td>2</td><td>B</td><td>2</td></tr>\n"
            "<tr><td>3</td><td>A</td><td>3</td></tr>\n</table>\n");
}

// The text of the window's tooltip that shows now, if one does.
std::wstring ShownToolTip(HWND owner) {
  for (HWND tip = FindWindowExW(nullptr, nullptr, TOOLTIPS_CLASSW, nullptr); tip != nullptr;
       tip = FindWindowExW(nullptr, tip, TOOLTIPS_CLASSW, nullptr)) {
    if (GetWindow(tip, GW_OWNER) == owner && IsWindowVisible(tip)) return TextOf(tip);
  }
  return L"(none)";
}

// What the window's tooltip control holds for `control`: the text a hover
// shows.
std::wstring ToolText(HWND owner, HWND control) {
  for (HWND tip = FindWindowExW(nullptr, nullptr, TOOLTIPS_CLASSW, nullptr); tip != nullptr;
       tip = FindWindowExW(nullptr, tip, TOOLTIPS_CLASSW, nullptr)) {
    if (GetWindow(tip, GW_OWNER) != owner) continue;
    std::wstring text(4096, L'\0');
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof(tool);
    tool.hwnd = owner;
    tool.uId = reinterpret_cast<UINT_PTR>(control);
    tool.lpszText = text.data();
    SendMessageW(tip, TTM_GETTEXTW, text.size(), reinterpret_cast<LPARAM>(&tool));
    text.resize(wcslen(text.c_str()));
    if (!text.empty()) return text;
  }
  return {};
}

// A second COMPUTE with other data: every tooltip a hover shows is the new
// result's, the U box's note and a cut-off box's whole text alike.
TEST_F(Win32Form1Test, TooltipsFollowEachCompute) {
  std::wstring column;  // rank sums of 10000250001.5: wider than their boxes
  for (int v = 1; v <= 100'001; ++v) column += std::to_wstring(v) + L"\r\n";
  SetWindowTextW(control("Text1"), column.c_str());
  SetWindowTextW(control("Text2"), column.c_str());
  clickCompute();
  ASSERT_FALSE(ToolText(window_, control("Text9")).empty());
  ASSERT_FALSE(ToolText(window_, control("Text5")).empty());  // a rank sum cut off
  SetWindowTextW(control("Text1"), L"1\r\n2\r\n3\r\n4\r\n5");
  SetWindowTextW(control("Text2"), L"6\r\n7\r\n8\r\n9\r\n10");
  clickCompute();
  for (const char* name : {"Text5", "Text9", "Text10"}) {
    EXPECT_EQ(ToolText(window_, control(name)), form_->toolTip(control(name))) << name;
  }
  EXPECT_NE(ToolText(window_, control("Text9")).find(L"= -5, 95% CI"), std::wstring::npos);
}

std::wstring Lines(int from, int to) {
  std::wstring text;
  for (int v = from; v <= to; ++v) text += std::to_wstring(v) + L"\r\n";
  return text;
}

// R's sleep data, extra hours of sleep under two drugs.
const std::wstring kSleepA =
    L"0.7\r\n-1.6\r\n-0.2\r\n-1.2\r\n-0.1\r\n3.4\r\n3.7\r\n0.8\r\n0.0\r\n2.0";
const std::wstring kSleepB = L"1.9\r\n0.8\r\n1.1\r\n0.1\r\n-0.1\r\n4.4\r\n5.5\r\n1.6\r\n4.6\r\n3.4";

// After two COMPUTEs with different data every control shows what the
// second presentation says: texts, rows, tooltips and descriptions alike.
TEST_F(Win32Form1Test, EveryControlShowsTheLastCompute) {
  using Samples = std::pair<std::wstring, std::wstring>;
  const Samples sleep{kSleepA, kSleepB};
  const Samples small{Lines(1, 5), Lines(6, 10)};
  const Samples wide{Lines(1, 100'001), Lines(1, 100'001)};  // rank sums 10000250001.5
  const struct {
    const char* name;
    Samples first, second;
    std::vector<std::string> cut;  // the boxes too narrow for the second result
  } cases[] = {
      {"sleep, then 1..5 and 6..10", sleep, small, {}},
      {"cut off, then small", wide, small, {}},
      {"sleep, then cut off", sleep, wide, {"Text5", "Text6", "Text7", "Text8", "Text9"}},
  };
  const bool annotated = AccessibleName(control("Text3")) == L"Count of 'A'";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const Samples* samples : {&c.first, &c.second}) {
      SetWindowTextW(control("Text1"), samples->first.c_str());
      SetWindowTextW(control("Text2"), samples->second.c_str());
      clickCompute();
    }
    const mwu::form::Presentation expected = mwu::form::PresentationOf(
        mwu::ComputeTest(Narrow(c.second.first), Narrow(c.second.second)));
    for (std::size_t i = 0; i < mwu::form::kControlCount; ++i) {
      const mwu::form::Control& k = mwu::form::kControls[i];
      const mwu::form::ControlShow& shown = expected.controls[i];
      HWND w = control(k.name);
      switch (k.kind) {
        case mwu::form::Kind::SampleBox:
          break;
        case mwu::form::Kind::List: {
          // Every row of a short list; of a long one, the count and every
          // 997th row (a row at a time is slow under Wine).
          const mwu::EntryList& rows = expected.rows[static_cast<std::size_t>(k.name[4] - '1')];
          ASSERT_EQ(ListView_GetItemCount(w), static_cast<int>(rows.size())) << k.name;
          const std::size_t step = rows.size() > 1000 ? 997 : 1;
          for (std::size_t row = 0; row < rows.size(); row += step) {
            wchar_t item[512] = {};
            ListView_GetItemText(w, static_cast<int>(row), 0, item, 512);
            ASSERT_EQ(item, Widen(rows[row])) << k.name << " row " << row;
          }
          break;
        }
        default:
          EXPECT_EQ(TextOf(w), mwu::win32::WithCrLf(Widen(shown.text))) << k.name;
      }
      const bool cut = std::find(c.cut.begin(), c.cut.end(), k.name) != c.cut.end();
      const std::wstring tip = mwu::win32::WithCrLf(Widen(mwu::form::ToolTipOf(shown, cut)));
      EXPECT_EQ(form_->toolTip(w), tip) << k.name;
      if (k.kind != mwu::form::Kind::List) {
        EXPECT_EQ(ToolText(window_, w), tip) << k.name;
      }
      // Wine 8's oleacc keeps descriptions set through IAccPropServices to
      // itself; Windows applies them.
      if (k.kind != mwu::form::Kind::SampleBox && annotated) {
        EXPECT_EQ(AccessibleDescription(w), tip) << k.name;
      }
    }
    EXPECT_EQ(form_->announced(), expected.announcement);
  }
}

std::vector<HWND> liveRegionChanges;

void CALLBACK RecordLiveRegion(HWINEVENTHOOK, DWORD, HWND from, LONG, LONG, DWORD, DWORD) {
  liveRegionChanges.push_back(from);
}

// COMPUTE is said to screen readers: the verdict box, a live region, tells
// them it changed, and the window announces the outcome.
TEST_F(Win32Form1Test, ComputeIsAnnounced) {
  HWINEVENTHOOK hook =
      SetWinEventHook(uia::kLiveRegionChangedWinEvent, uia::kLiveRegionChangedWinEvent, nullptr,
                      RecordLiveRegion, GetCurrentProcessId(), 0, WINEVENT_OUTOFCONTEXT);
  ASSERT_NE(hook, nullptr);
  liveRegionChanges.clear();
  SetWindowTextW(control("Text1"), Lines(1, 20).c_str());
  SetWindowTextW(control("Text2"), Lines(21, 40).c_str());
  clickCompute();
  Pump();
  UnhookWinEvent(hook);
  EXPECT_EQ(liveRegionChanges, std::vector<HWND>{control("Text10")});
  EXPECT_EQ(form_->announced(),
            "U = 0. Standard Normal Deviate = -5.41, significant at P <= 0.05. Exact P < 0.0001, "
            "two-sided. A tends to be smaller than B.");
}

// Ctrl+Shift+P opens the plot after COMPUTE; it follows the next COMPUTE;
// Ctrl+C copies it as a bitmap and a metafile; Escape closes it.
TEST_F(Win32Form1Test, PlotOpensFollowsCopiesAndCloses) {
  PressKeys(window_, control("Text1"), {VK_CONTROL, VK_SHIFT, 'P'});
  EXPECT_EQ(form_->plotWindow(), nullptr);  // nothing to plot yet

  SetWindowTextW(control("Text1"), kSleepA.c_str());
  SetWindowTextW(control("Text2"), kSleepB.c_str());
  clickCompute();
  PressKeys(window_, control("Text1"), {VK_CONTROL, VK_SHIFT, 'P'});
  HWND plot = form_->plotWindow();
  ASSERT_NE(plot, nullptr);
  EXPECT_TRUE(IsWindowVisible(plot));
  EXPECT_EQ(mwu::win32::PlotSamples(plot)->a.size(), 10u);
  // Within the screen's work area, its client area the shared default size
  // where that fits, never smaller than the shared minimum.
  RECT frame{};
  GetWindowRect(plot, &frame);
  MONITORINFO monitor{};
  monitor.cbSize = sizeof(monitor);
  GetMonitorInfoW(MonitorFromWindow(window_, MONITOR_DEFAULTTONEAREST), &monitor);
  EXPECT_GE(frame.left, monitor.rcWork.left);
  EXPECT_GE(frame.top, monitor.rcWork.top);
  EXPECT_LE(frame.right, monitor.rcWork.right);
  EXPECT_LE(frame.bottom, monitor.rcWork.bottom);
  RECT client{};
  GetClientRect(plot, &client);
  if (monitor.rcWork.bottom - monitor.rcWork.top > 700) {
    EXPECT_EQ(client.right, MulDiv(static_cast<int>(mwu::plot::kDefaultWidth),
                                   static_cast<int>(form_->dpi()), 96));
    EXPECT_EQ(client.bottom, MulDiv(static_cast<int>(mwu::plot::kDefaultHeight),
                                    static_cast<int>(form_->dpi()), 96));
  }
  SetWindowPos(plot, nullptr, 0, 0, 50, 50, SWP_NOMOVE | SWP_NOZORDER);
  GetClientRect(plot, &client);
  EXPECT_GE(client.right,
            MulDiv(static_cast<int>(mwu::plot::kMinimumWidth), static_cast<int>(form_->dpi()), 96));
  EXPECT_GE(client.bottom, MulDiv(static_cast<int>(mwu::plot::kMinimumHeight),
                                  static_cast<int>(form_->dpi()), 96));

  SetWindowTextW(control("Text1"), Lines(1, 5).c_str());
  SetWindowTextW(control("Text2"), Lines(6, 10).c_str());
  clickCompute();
  ASSERT_EQ(form_->plotWindow(), plot);
  EXPECT_EQ(mwu::win32::PlotSamples(plot)->a, (std::vector<double>{1, 2, 3, 4, 5}));

  ASSERT_TRUE(mwu::win32::OpenClipboardSoon(window_));
  EmptyClipboard();
  CloseClipboard();
  PressKeys(window_, plot, {VK_CONTROL, 'C'});
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_DIB));
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_ENHMETAFILE));

  PressKeys(window_, plot, {VK_ESCAPE});
  EXPECT_EQ(form_->plotWindow(), nullptr);
}

// A list's tooltip follows the mouse from row to row: what was read for a
// value not read as typed, the list's own tooltip over a clean row.
TEST_F(Win32Form1Test, ListTooltipsFollowTheRowUnderTheMouse) {
  SetWindowTextW(control("Text1"), L"1,5\r\n7\r\n");
  SetWindowTextW(control("Text2"), L"3\r\n");
  clickCompute();
  HWND list = control("List1");  // 1,5 : A :  1 / 3 : B :  2 / 7 : A :  3
  auto hover = [&](int row) {
    RECT r{};
    r.left = LVIR_BOUNDS;
    SendMessageW(list, LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&r));
    POINT at{r.left + 10, (r.top + r.bottom) / 2};
    ClientToScreen(list, &at);
    SetCursorPos(at.x - 2, at.y);
    SetCursorPos(at.x, at.y);
    for (int i = 0; i < 150; ++i) {
      Sleep(10);
      Pump();
    }
    return ShownToolTip(window_);
  };
  EXPECT_EQ(hover(0), L"Read as 1: \",5\" after the number was not read");
  EXPECT_EQ(hover(2), L"Your sorted data");
}

// A list entered from the keyboard shows which row has the focus, and the
// note of the row the keyboard is on shows at that row, as a hover shows it.
TEST_F(Win32Form1Test, ListRowNotesFollowTheKeyboard) {
  // No hover tooltip: the mouse is away from the window, in the screen's corner.
  SetCursorPos(GetSystemMetrics(SM_CXSCREEN) - 1, GetSystemMetrics(SM_CYSCREEN) - 1);
  SetWindowTextW(control("Text1"), L"1,5\r\n9x\r\n");
  SetWindowTextW(control("Text2"), L"3\r\n");
  clickCompute();
  HWND list = control("List1");  // 1,5 : A :  1 / 3 : B :  2 / 9x : A :  3
  SetForegroundWindow(window_);
  SetFocus(list);
  Pump();
  EXPECT_EQ(ListView_GetNextItem(list, -1, LVNI_FOCUSED), 0);
  EXPECT_EQ(ShownToolTip(window_), L"Read as 1: \",5\" after the number was not read");
  PressChord(list, {}, VK_DOWN);
  EXPECT_EQ(ShownToolTip(window_), L"(none)");
  PressChord(list, {}, VK_DOWN);
  EXPECT_EQ(ShownToolTip(window_), L"Read as 9: \"x\" after the number was not read");
  SetFocus(control("Text1"));
  Pump();
  EXPECT_EQ(ShownToolTip(window_), L"(none)");
}

// Tab onto the verdict box shows its tooltip below it, as a hover would;
// Escape hides it. Twenty 1s against seven 0s and thirteen 1s: the tooltip
// says why the exact P is significant where the verdict is not.
TEST_F(Win32Form1Test, KeyboardFocusShowsTheTooltip) {
  std::wstring a;
  std::wstring b;
  for (int i = 0; i < 20; ++i) a += L"1\r\n";
  for (int i = 0; i < 20; ++i) b += i < 7 ? L"0\r\n" : L"1\r\n";
  SetWindowTextW(control("Text1"), a.c_str());
  SetWindowTextW(control("Text2"), b.c_str());
  clickCompute();
  EXPECT_EQ(TextOf(control("Text10")),
            L"Standard Normal Deviate = -1.89\r\nExact P = 0.008316, two-sided, ties included");
  const std::wstring tip = form_->toolTip(control("Text10"));
  EXPECT_NE(tip.find(L"the standard normal deviate is not corrected for ties"), std::wstring::npos)
      << Narrow(tip);

  SetCursorPos(GetSystemMetrics(SM_CXSCREEN) - 1, GetSystemMetrics(SM_CYSCREEN) - 1);  // no hover
  PressKeys(window_, control("Text9"), {VK_TAB});
  EXPECT_EQ(GetFocus(), control("Text10"));
  EXPECT_EQ(ShownToolTip(window_), tip);
  PressKeys(window_, control("Text10"), {VK_ESCAPE});
  EXPECT_EQ(ShownToolTip(window_), L"(none)");
  EXPECT_TRUE(IsWindow(window_));  // a multi-line edit box closes its window at Escape
}

VARIANT Self() {
  VARIANT self;
  VariantInit(&self);
  self.vt = VT_I4;
  self.lVal = CHILDID_SELF;
  return self;
}

// Takes a BSTR a call handed over, and frees it.
std::wstring Take(BSTR text) {
  std::wstring taken = text != nullptr ? std::wstring(text, SysStringLen(text)) : L"(null)";
  SysFreeString(text);
  return taken;
}

// An MSAA client sees each sample box as a text named by its heading whose
// value is its column, and can set it; the user can undo that.
TEST_F(Win32Form1Test, MsaaClientsReadAndSetTheSampleBoxes) {
  SetWindowTextW(control("Text1"), L"12.5\r\n7\r\n-3");
  for (const auto& [box, name] :
       {std::pair{"Text1", L"Sample A values"}, std::pair{"Text2", L"Sample B values"}}) {
    IAccessible* accessible = nullptr;
    ASSERT_HRESULT_SUCCEEDED(
        AccessibleObjectFromWindow(control(box), static_cast<DWORD>(OBJID_CLIENT),
                                   __uuidof(IAccessible), reinterpret_cast<void**>(&accessible)));
    VARIANT role;
    ASSERT_HRESULT_SUCCEEDED(accessible->get_accRole(Self(), &role));
    EXPECT_EQ(role.lVal, ROLE_SYSTEM_TEXT) << box;
    BSTR read = nullptr;
    accessible->get_accName(Self(), &read);
    EXPECT_EQ(Take(read), name);
    if (std::string_view(box) == "Text1") {
      accessible->get_accValue(Self(), &read);
      EXPECT_EQ(Take(read), L"12.5\r\n7\r\n-3");
      BSTR value = SysAllocString(L"1\r\n2");
      EXPECT_HRESULT_SUCCEEDED(accessible->put_accValue(Self(), value));
      SysFreeString(value);
      EXPECT_EQ(TextOf(control(box)), L"1\r\n2");
      SendMessageW(control(box), WM_UNDO, 0, 0);
      EXPECT_EQ(TextOf(control(box)), L"12.5\r\n7\r\n-3");
    }
    accessible->Release();
  }
}

// UI Automation: Wine hands its own node to an in-process client for the
// box's WM_GETOBJECT, not the box's provider, so the provider's interfaces
// are tested directly, as UI Automation would call them.
class Win32SampleBoxUiaTest : public Win32Form1Test {
 protected:
  void SetUp() override {
    Win32Form1Test::SetUp();
    box_ = control("Text1");
    SetWindowTextW(box_, L"12 34\r\n\r\n5\r\nend");
    provider_ = mwu::win32::SampleBoxProvider(box_);
    ASSERT_NE(provider_, nullptr);
    IUnknown* pattern = nullptr;
    ASSERT_HRESULT_SUCCEEDED(provider_->GetPatternProvider(uia::kTextPattern, &pattern));
    ASSERT_NE(pattern, nullptr);
    text_ = static_cast<uia::ITextProvider*>(pattern);
  }
  void TearDown() override {
    if (text_ != nullptr) text_->Release();
    if (provider_ != nullptr) provider_->Release();
    Win32Form1Test::TearDown();
  }

  uia::ITextRangeProvider* document() const {
    uia::ITextRangeProvider* range = nullptr;
    text_->get_DocumentRange(&range);
    return range;
  }
  static std::wstring TextOfRange(uia::ITextRangeProvider* range) {
    BSTR text = nullptr;
    range->GetText(-1, &text);
    return Take(text);
  }

  HWND box_ = nullptr;
  IRawElementProviderSimple* provider_ = nullptr;
  uia::ITextProvider* text_ = nullptr;
};

TEST_F(Win32SampleBoxUiaTest, AnEditNamedByItsHeadingWithTheValuePattern) {
  // The box answers UI Automation's request for its root object.
  const LRESULT answered = SendMessageW(box_, WM_GETOBJECT, 0, uia::kRootObjectId);
  EXPECT_NE(answered, 0);
  IUnknown* node = nullptr;
  if (answered != 0 &&
      SUCCEEDED(ObjectFromLresult(answered, IID_IUnknown, 0, reinterpret_cast<void**>(&node)))) {
    node->Release();
  }

  VARIANT value;
  ASSERT_HRESULT_SUCCEEDED(provider_->GetPropertyValue(uia::kControlTypeProperty, &value));
  EXPECT_EQ(value.lVal, uia::kEditControlType);
  ASSERT_HRESULT_SUCCEEDED(provider_->GetPropertyValue(uia::kNameProperty, &value));
  ASSERT_EQ(value.vt, VT_BSTR);
  EXPECT_EQ(Take(value.bstrVal), L"Sample A values");

  IUnknown* pattern = nullptr;
  ASSERT_HRESULT_SUCCEEDED(provider_->GetPatternProvider(uia::kValuePattern, &pattern));
  auto* valuePattern = static_cast<uia::IValueProvider*>(pattern);
  BSTR read = nullptr;
  valuePattern->get_Value(&read);
  EXPECT_EQ(Take(read), L"12 34\r\n\r\n5\r\nend");
  BOOL readOnly = TRUE;
  valuePattern->get_IsReadOnly(&readOnly);
  EXPECT_FALSE(readOnly);
  EXPECT_HRESULT_SUCCEEDED(valuePattern->SetValue(L"1\r\n2"));
  EXPECT_EQ(TextOf(box_), L"1\r\n2");
  SendMessageW(box_, WM_UNDO, 0, 0);
  EXPECT_EQ(TextOf(box_), L"12 34\r\n\r\n5\r\nend");
  valuePattern->Release();
}

// A screen reader reads line by line, word by word and character by
// character, from a caret range.
TEST_F(Win32SampleBoxUiaTest, RangesMoveAndReadByUnit) {
  uia::ITextRangeProvider* range = document();
  ASSERT_NE(range, nullptr);
  EXPECT_EQ(TextOfRange(range), L"12 34\r\n\r\n5\r\nend");

  int moved = 0;
  range->MoveEndpointByRange(uia::End, range, uia::Start);  // the caret at the start
  range->ExpandToEnclosingUnit(uia::Line);
  EXPECT_EQ(TextOfRange(range), L"12 34\r\n");
  range->Move(uia::Line, 1, &moved);
  EXPECT_EQ(moved, 1);
  EXPECT_EQ(TextOfRange(range), L"\r\n");  // the empty line
  range->Move(uia::Paragraph, 5, &moved);
  EXPECT_EQ(moved, 2);  // stops at the last line
  EXPECT_EQ(TextOfRange(range), L"end");
  range->Move(uia::Word, -2, &moved);
  EXPECT_EQ(moved, -2);
  EXPECT_EQ(TextOfRange(range), L"\r\n");  // an empty line is a word too
  range->Move(uia::Word, -1, &moved);
  EXPECT_EQ(TextOfRange(range), L"34\r\n");
  range->ExpandToEnclosingUnit(uia::Character);
  EXPECT_EQ(TextOfRange(range), L"3");
  range->MoveEndpointByUnit(uia::End, uia::Character, 2, &moved);
  EXPECT_EQ(TextOfRange(range), L"34\r\n");  // the line break is one character

  uia::ITextRangeProvider* whole = document();
  int order = 0;
  range->CompareEndpoints(uia::Start, whole, uia::Start, &order);
  EXPECT_EQ(order, 1);
  BOOL same = TRUE;
  range->Compare(whole, &same);
  EXPECT_FALSE(same);
  uia::ITextRangeProvider* copy = nullptr;
  range->Clone(&copy);
  copy->Compare(range, &same);
  EXPECT_TRUE(same);

  // Selecting a range selects it in the box, and the selection reads back.
  range->Select();
  DWORD start = 0;
  DWORD end = 0;
  SendMessageW(box_, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  EXPECT_EQ(start, 3u);
  EXPECT_EQ(end, 7u);  // CR LF counts two
  SAFEARRAY* selection = nullptr;
  ASSERT_HRESULT_SUCCEEDED(text_->GetSelection(&selection));
  LONG index = 0;
  IUnknown* selected = nullptr;
  SafeArrayGetElement(selection, &index, &selected);
  EXPECT_EQ(TextOfRange(static_cast<uia::ITextRangeProvider*>(selected)), L"34\r\n");
  selected->Release();
  SafeArrayDestroy(selection);

  // Where it stands on screen, and back from a point to a position.
  SAFEARRAY* boxes = nullptr;
  ASSERT_HRESULT_SUCCEEDED(range->GetBoundingRectangles(&boxes));
  double* rect = nullptr;
  SafeArrayAccessData(boxes, reinterpret_cast<void**>(&rect));
  EXPECT_EQ(boxes->rgsabound[0].cElements, 4u);  // one line
  EXPECT_GT(rect[2], 0.0);
  EXPECT_GT(rect[3], 0.0);
  uia::ITextRangeProvider* atPoint = nullptr;
  text_->RangeFromPoint({rect[0] + 1, rect[1] + rect[3] / 2}, &atPoint);
  SafeArrayUnaccessData(boxes);
  SafeArrayDestroy(boxes);
  ASSERT_NE(atPoint, nullptr);
  atPoint->CompareEndpoints(uia::Start, range, uia::Start, &order);
  EXPECT_EQ(order, 0);

  for (uia::ITextRangeProvider* r : {range, whole, copy, atPoint}) r->Release();
}

// Once the box is gone, the objects a client still holds say so instead of
// reading freed memory.
TEST_F(Win32SampleBoxUiaTest, ObjectsOutliveTheirBox) {
  uia::ITextRangeProvider* range = document();
  DestroyWindow(box_);
  BSTR text = nullptr;
  EXPECT_EQ(range->GetText(-1, &text), uia::kElementNotAvailable);
  VARIANT value;
  EXPECT_EQ(provider_->GetPropertyValue(uia::kNameProperty, &value), uia::kElementNotAvailable);
  range->Release();
}

#ifdef MWU_PROGRAM
BOOL CALLBACK FindExitButton(HWND child, LPARAM found) {
  wchar_t text[16] = {};
  GetWindowTextW(child, text, 16);
  if (std::wstring(text) == L"EXIT") *reinterpret_cast<HWND*>(found) = child;
  return TRUE;
}

BOOL CALLBACK FindSampleBoxes(HWND child, LPARAM found) {
  wchar_t className[32] = {};
  GetClassNameW(child, className, 32);
  if (std::wstring(className) == mwu::win32::kSampleBoxClass) {
    reinterpret_cast<std::vector<HWND>*>(found)->push_back(child);
  }
  return TRUE;
}

// The real program, started as its own process.
class Win32Program : public testing::Test {
 protected:
  void SetUp() override {
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    std::wstring command = L"\"" + Widen(MWU_PROGRAM) + L"\"";
    ASSERT_TRUE(CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                               nullptr, &startup, &process_));
    WaitForInputIdle(process_.hProcess, 20000);
    for (int i = 0; i < 200 && window_ == nullptr; ++i) {
      window_ = FindWindowW(L"Form1", nullptr);
      if (window_ == nullptr) Sleep(100);
    }
    ASSERT_NE(window_, nullptr);
  }
  void TearDown() override {
    if (WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT) {
      TerminateProcess(process_.hProcess, 1);
    }
    CloseHandle(process_.hThread);
    CloseHandle(process_.hProcess);
  }

  PROCESS_INFORMATION process_{};
  HWND window_ = nullptr;
};

// EXIT ends it with status 0.
TEST_F(Win32Program, ExitEndsWithStatusZero) {
  HWND exit = nullptr;
  EnumChildWindows(window_, FindExitButton, reinterpret_cast<LPARAM>(&exit));
  ASSERT_NE(exit, nullptr);
  PostMessageW(exit, BM_CLICK, 0, 0);
  ASSERT_EQ(WaitForSingleObject(process_.hProcess, 20000), WAIT_OBJECT_0);
  DWORD status = 1;
  GetExitCodeProcess(process_.hProcess, &status);
  EXPECT_EQ(status, 0u);
}

// An ordinary MSAA client in another process, as a screen reader is, reads
// each sample box as a text named by its heading, its column as its value.
TEST_F(Win32Program, ScreenReadersReadTheSampleBoxesFromOutside) {
  std::vector<HWND> boxes;
  EnumChildWindows(window_, FindSampleBoxes, reinterpret_cast<LPARAM>(&boxes));
  ASSERT_EQ(boxes.size(), 2u);
  const wchar_t* names[] = {L"Sample A values", L"Sample B values"};
  const wchar_t* columns[] = {L"12.5\r\n7\r\n-3", L"1\r\n\r\n2"};
  for (std::size_t i = 0; i < 2; ++i) {
    SendMessageW(boxes[i], WM_SETTEXT, 0, reinterpret_cast<LPARAM>(columns[i]));
    IAccessible* accessible = nullptr;
    ASSERT_HRESULT_SUCCEEDED(AccessibleObjectFromWindow(boxes[i], static_cast<DWORD>(OBJID_CLIENT),
                                                        __uuidof(IAccessible),
                                                        reinterpret_cast<void**>(&accessible)));
    VARIANT role;
    ASSERT_HRESULT_SUCCEEDED(accessible->get_accRole(Self(), &role));
    EXPECT_EQ(role.lVal, ROLE_SYSTEM_TEXT);
    BSTR read = nullptr;
    accessible->get_accName(Self(), &read);
    EXPECT_EQ(Take(read), names[i]);
    accessible->get_accValue(Self(), &read);
    EXPECT_EQ(Take(read), columns[i]);
    accessible->Release();
  }
}
#endif

}  // namespace

int main(int argc, char** argv) {
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_LISTVIEW_CLASSES | ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
