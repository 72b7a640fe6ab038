/*
 * Runs the calculator's main window: Create registers the class and makes the window,
 * RunMessageLoop feeds it messages through TranslateKeys, and handle sends each one to an on...
 * method. onCreate builds the controls and shows the calculator's opening state. After that, each
 * COMPUTE click and each failed edit runs a calculator step, and present copies the step's
 * Presentation into every control, list, tooltip and any open plot window. controls_, kControls
 * and shown.controls share one index, and a control's id is kFirstId plus that index; this is how
 * onCommand and onContextMenu find the control behind a message.
 */
#include "window/win32/form1.h"

#include <windowsx.h>

#include <algorithm>
#include <new>
#include <string>

#include "window/win32/accessibility.h"
#include "window/win32/fonts.h"
#include "window/win32/plot_window.h"
#include "window/win32/result_box.h"
#include "window/win32/sample_box.h"
#include "window/win32/text.h"
#include "window/win32/wait_cursor.h"

namespace mwu::win32 {

namespace {

constexpr wchar_t kClassName[] = L"Form1";

COLORREF ToColorRef(form::Colour c) { return RGB(c.red, c.green, c.blue); }

}  // namespace

HWND Form1::Create(HINSTANCE instance) {
  // The static holds the atom from the first call, so the class is registered once per process. A
  // failed registration stays 0, and every later Create returns nullptr.
  static const ATOM registered = [instance] {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    // FromWindow reads the Form1 back from GWLP_USERDATA, the same slot named here.
    wc.lpfnWndProc = ObjectWindowProc<Form1, GWLP_USERDATA>;
    wc.hInstance = instance;
    wc.hIcon = LoadIconW(instance, L"IDI_MWU");
    wc.hIconSm = static_cast<HICON>(LoadImageW(instance, L"IDI_MWU", IMAGE_ICON,
                                               GetSystemMetrics(SM_CXSMICON),
                                               GetSystemMetrics(SM_CYSMICON), 0));
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = kClassName;
    return RegisterClassExW(&wc);
  }();
  // The sample boxes' class must exist before onCreate makes them during WM_CREATE.
  if (registered == 0 || !RegisterSampleBox(instance)) return nullptr;
  const std::wstring caption = Widen(form::WindowCaption());
  // There is no WS_VISIBLE, so the window stays hidden until the caller shows it. Its real size
  // comes from layOut, which runs inside WM_CREATE.
  return CreateWindowExW(0, kClassName, caption.c_str(), WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN,
                         CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr,
                         nullptr, instance, nullptr);
}

Form1* Form1::FromWindow(HWND window) {
  return reinterpret_cast<Form1*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

bool Form1::TranslateKeys(HWND window, MSG* msg) {
  // GetKeyState is negative while a key is down. Ctrl and Shift must be held and Alt released, and
  // the message must be for the window or one of its children. Keys pressed in the owned plot
  // window, which is not a child, are not taken here.
  if (msg->message == WM_KEYDOWN && (msg->wParam == 'C' || msg->wParam == 'P') &&
      GetKeyState(VK_CONTROL) < 0 && GetKeyState(VK_SHIFT) < 0 && GetKeyState(VK_MENU) >= 0 &&
      (msg->hwnd == window || IsChild(window, msg->hwnd))) {
    // The keys become the same WM_COMMAND ids that onCommand handles for Copy Results and Show
    // Plot.
    SendMessageW(window, WM_COMMAND, msg->wParam == 'C' ? kCopyResultsId : kShowPlotId, 0);
    return true;
  }
  // IsDialogMessageW moves the focus on Tab and Shift+Tab in window order, which orderForTab sets.
  // It turns Escape into WM_COMMAND IDCANCEL, which onCommand uses to hide the keyboard tooltip.
  return IsDialogMessageW(window, msg) != FALSE;
}

int Form1::RunMessageLoop(HWND window) {
  MSG msg;
  // GetMessageW returns 0 for WM_QUIT and -1 on error; both end the loop.
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    if (TranslateKeys(window, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  // For WM_QUIT, wParam holds the code given to PostQuitMessage, which is 0 here.
  return static_cast<int>(msg.wParam);
}

Form1::Form1(HWND window) : window_(window) {}

HWND Form1::control(std::string_view name) const {
  const std::size_t index = form::IndexOf(name);
  // An index past controls_ gives nullptr rather than reading past the array.
  return index < controls_.size() ? controls_[index] : nullptr;
}

ResultList* Form1::list(HWND handle) {
  // This is a linear search over the three lists, used where only the sender's handle is known.
  for (ResultList& list : lists_) {
    if (list.handle() == handle) return &list;
  }
  return nullptr;
}

const ResultList* Form1::list(std::string_view name) const {
  // A list number outside lists_ means the name is not a list, and gives nullptr.
  const std::size_t number = form::ListNumber(form::IndexOf(name));
  return number < lists_.size() ? &lists_[number] : nullptr;
}

LRESULT Form1::handle(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      onCreate();
      return 0;
    case WM_DPICHANGED:
      // HIWORD is the new vertical DPI; Windows reports the same value for both axes.
      onDpiChanged(HIWORD(wParam), reinterpret_cast<const RECT*>(lParam));
      return 0;
    case WM_CTLCOLORSTATIC:
      return onColourStatic(reinterpret_cast<HDC>(wParam));
    case WM_COMMAND:
      onCommand(LOWORD(wParam), HIWORD(wParam));
      return 0;
    case WM_NOTIFY:
      return onNotify(reinterpret_cast<NMHDR*>(lParam));
    case WM_CONTEXTMENU:
      // A menu that is not taken here goes to DefWindowProcW as usual.
      if (onContextMenu(reinterpret_cast<HWND>(wParam),
                        {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)})) {
        return 0;
      }
      return DefWindowProcW(window_, message, wParam, lParam);
    case WM_DESTROY:
      // This ends RunMessageLoop, whether the window was closed from its frame or by the Exit
      // button.
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcW(window_, message, wParam, lParam);
  }
}

void Form1::onCreate() {
  // The order matters. The DPI is read before fonts and sizes use it. Controls exist before
  // orderForTab and createFonts reach them by handle. layOut comes after the fonts.
  dpi_ = WindowDpi(window_);
  background_.reset(CreateSolidBrush(ToColorRef(form::kBackground)));
  // The brush becomes the class background, so erasing paints the window in kBackground.
  // background_ still owns the brush and also hands it out in onColourStatic.
  SetClassLongPtrW(window_, GCLP_HBRBACKGROUND, reinterpret_cast<LONG_PTR>(background_.get()));
  tips_.create(window_);
  for (std::size_t i = 0; i < form::kControlCount; ++i) createControl(i);
  orderForTab();
  createFonts();
  layOut();
  // The opening state is shown without an announcement, so nothing is spoken as the window opens.
  present(calculator_.opening(), false);
  // kFocusOrder.front() is the first control that Tab reaches.
  SetFocus(control(form::kFocusOrder.front()));
}

void Form1::onDpiChanged(UINT dpi, const RECT* suggested) {
  dpi_ = dpi;
  // The suggested rectangle places the window on the new monitor. layOut then sets the exact size
  // from the client twips and keeps this position (SWP_NOMOVE).
  if (suggested != nullptr) {
    SetWindowPos(window_, nullptr, suggested->left, suggested->top,
                 suggested->right - suggested->left, suggested->bottom - suggested->top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  }
  createFonts();
  layOut();
  // TRUE erases the whole client area, so nothing of the old layout is left between the moved
  // controls.
  InvalidateRect(window_, nullptr, TRUE);
}

LRESULT Form1::onColourStatic(HDC dc) {
  SetBkColor(dc, ToColorRef(form::kBackground));
  // Black on the yellow, whatever colours the desktop's theme gives text.
  SetTextColor(dc, RGB(0, 0, 0));
  // The returned brush paints the static control's background. It stays owned by background_, so
  // nothing frees it per message.
  return reinterpret_cast<LRESULT>(background_.get());
}

void Form1::onCommand(int id, UINT code) {
  // Id 101 gives index 1, the second entry of kControls. The ids 90 and 91 and IDCANCEL fall
  // outside the range and take the branch below.
  const auto index = static_cast<std::size_t>(id - kFirstId);
  if (id < kFirstId || index >= form::kControlCount) {
    if (id == kCopyResultsId) copyResults();
    if (id == kShowPlotId) showPlot();
    if (id == IDCANCEL) tips_.hideBelow();  // Escape
    return;
  }
  const form::Control& c = form::kControls[index];
  switch (c.kind) {
    case form::Kind::SampleBox:
      // EN_ERRSPACE means the edit control could not get memory for its text. The calculator turns
      // the failed lines into a presentation, which is announced.
      if (code == EN_ERRSPACE) {
        present(calculator_.editFailed(form::SampleOf(index), FailedPasteLines(controls_[index])),
                true);
      }
      return;
    case form::Kind::ResultBox:
    case form::Kind::VerdictBox:
      // From the keyboard, not a click: show what a hover would.
      if (code == EN_SETFOCUS && GetKeyState(VK_LBUTTON) >= 0 && GetKeyState(VK_RBUTTON) >= 0) {
        tips_.showBelow(controls_[index]);
      }
      if (code == EN_KILLFOCUS) tips_.hideBelow();
      // As in the Qt window, an edited result box's tooltip says what it
      // holds now.
      if (code == EN_CHANGE && c.kind == form::Kind::ResultBox) {
        DescribeResult(controls_[index], calculator_.shown(index).note, tips_);
      }
      return;
    case form::Kind::Button:
      if (code != BN_CLICKED) return;
      // Exit destroys the window, which reaches WM_DESTROY and ends the message loop.
      if (index == form::kCompute) computeClicked();
      if (index == form::kExit) DestroyWindow(window_);
      return;
    case form::Kind::Label:
    case form::Kind::List:
      return;
  }
}

LRESULT Form1::onNotify(NMHDR* header) {
  // Hover tips ask for their text on demand. idFrom carries the list's window handle, and lpszText
  // is pointed at the list's hoverTip rather than filled with a copy.
  if (tips_.isHoverTips(header->hwndFrom) && header->code == TTN_GETDISPINFOW) {
    if (ResultList* from = list(reinterpret_cast<HWND>(header->idFrom))) {
      reinterpret_cast<NMTTDISPINFOW*>(header)->lpszText = const_cast<wchar_t*>(from->hoverTip());
    }
    return 0;
  }
  // Every other notification goes to the list that sent it; senders that are not lists get 0.
  ResultList* from = list(header->hwndFrom);
  return from != nullptr ? from->onNotify(header) : 0;
}

// The lists' and the result boxes' menus; the sample boxes show their own.
bool Form1::onContextMenu(HWND from, POINT at) {
  if (ResultList* menuList = list(from)) {
    menuList->showMenu(at);
    return true;
  }
  // For an id below kFirstId the unsigned subtraction wraps to a huge value, and the range test
  // below rejects it.
  const auto index = static_cast<std::size_t>(GetDlgCtrlID(from) - kFirstId);
  // Returning false for the main window's own area, or for windows outside it, lets DefWindowProcW
  // handle the menu.
  if (from == window_ || !IsChild(window_, from) || index >= form::kControlCount) return false;
  const form::Kind kind = form::kControls[index].kind;
  if (kind != form::Kind::ResultBox && kind != form::Kind::VerdictBox) return false;
  // The menu returns the chosen command instead of posting it, so the command runs here.
  const auto command = ShowResultBoxMenu(from, at, window_, calculator_);
  if (command == form::Command::CopyResults) copyResults();
  if (command == form::Command::ShowPlot) showPlot();
  return true;
}

// The whole result, as tab-separated rows for spreadsheets and e-mail and as
// an HTML table for word processors; nothing before the first COMPUTE.
void Form1::copyResults() const {
  const form::Clip clip = calculator_.results();
  // Lines get CRLF ends, as clipboard text expects. An empty text leaves the clipboard as it was.
  if (!clip.text.empty()) SetClipboardText(window_, WithCrLf(Widen(clip.text)), clip.html);
}

void Form1::computeClicked() {
  const WaitCursor wait;
  // The old rows go first: their memory may be needed for the new ones.
  for (ResultList& each : lists_) each.setRows({});
  const SampleText* a = SampleBoxText(controls_[form::kSampleA]);
  const SampleText* b = SampleBoxText(controls_[form::kSampleB]);
  // Both texts are passed together with the sum of the two boxes' value counts, and the step's
  // result is announced.
  present(calculator_.compute(a->text(), b->text(), a->valueCount() + b->valueCount()), true);
}

void Form1::present(form::Presentation shown, bool announce) {
  for (std::size_t i = 0; i < form::kControlCount; ++i) {
    HWND control = controls_[i];
    const form::ControlShow& s = shown.controls[i];
    switch (form::kControls[i].kind) {
      case form::Kind::Label:
      case form::Kind::Button:
        // The caption is set only when it differs, so an unchanged caption is not rewritten and
        // repainted.
        if (WindowTextOf(control) != Widen(s.text)) SetWindowTextW(control, Widen(s.text).c_str());
        tips_.set(control, Widen(form::ToolTipOf(s, false)));
        break;
      case form::Kind::SampleBox:  // holds what the user typed
        tips_.set(control, Widen(form::ToolTipOf(s, false)));
        break;
      case form::Kind::ResultBox:
        ShowResult(control, s, tips_);
        break;
      case form::Kind::VerdictBox:
        ShowVerdict(control, s, tips_);
        break;
      case form::Kind::List: {
        const std::size_t number = form::ListNumber(i);
        // With keepRows, the list keeps its rows and facts. Otherwise they are moved out of shown,
        // which is why present takes it by value.
        if (!shown.keepRows) {
          lists_[number].setRows(std::move(shown.rows[number]), std::move(shown.facts[number]));
        }
        lists_[number].setCaption(Widen(form::ToolTipOf(s, false)));
        break;
      }
    }
  }
  // An open plot follows each COMPUTE.
  if (HWND plot = plotWindow()) UpdatePlotWindow(plot, calculator_.plot());
  // The announcement is spoken through the verdict box, which createControl made the live region.
  if (announce) Announce(controls_[form::kVerdict], Widen(shown.announcement));
}

void Form1::showPlot() {
  // Before any plot exists, the command does nothing.
  if (calculator_.plot() != nullptr) ShowPlotWindow(window_, calculator_.plot());
}

HWND Form1::plotWindow() const { return PlotWindowOf(window_); }

std::wstring Form1::toolTip(HWND control) const {
  // A list's tooltip is its caption, which the list holds itself rather than tips_.
  for (const ResultList& list : lists_) {
    if (list.handle() == control) return list.caption();
  }
  return tips_.of(control);
}

std::wstring Form1::rowTip(std::string_view name, int row) const {
  const ResultList* from = list(name);
  // A negative row or an unknown list gives an empty string.
  return from != nullptr && row >= 0 ? from->rowTip(static_cast<std::size_t>(row)) : std::wstring();
}

std::wstring Form1::shownText(std::string_view name, int row) const {
  const ResultList* from = list(name);
  return from != nullptr && row >= 0 ? from->shownText(static_cast<std::size_t>(row))
                                     : std::wstring();
}

}  // namespace mwu::win32
