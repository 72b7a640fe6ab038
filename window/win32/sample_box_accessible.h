#ifndef MWU_WINDOW_WIN32_SAMPLE_BOX_ACCESSIBLE_H
#define MWU_WINDOW_WIN32_SAMPLE_BOX_ACCESSIBLE_H

#include <windows.h>
// The other Windows headers need <windows.h> first.
#include <uiautomationcore.h>

#include <string>
#include <string_view>

#include "window/sample_text.h"

namespace mwu::win32 {

// What the accessibility objects ask of a sample box: its text, and edits,
// selections and places as the user would make and see them.
class SampleBoxHost {
 public:
  using Pos = SampleText::Pos;

  [[nodiscard]] virtual HWND window() const = 0;
  [[nodiscard]] virtual const SampleText& model() const = 0;
  [[nodiscard]] virtual const std::wstring& accessibleName() const = 0;
  // One undoable edit, as if typed over the selection from `start` to `end`.
  virtual void replace(Pos start, Pos end, std::u16string_view text) = 0;
  virtual void select(Pos anchor, Pos cursor) = 0;
  virtual void scrollIntoView(Pos position) = 0;
  // The character cell at `position`, and the position nearest to a point,
  // in client coordinates; the part of the text on screen.
  [[nodiscard]] virtual RECT characterRect(Pos position) const = 0;
  [[nodiscard]] virtual Pos positionAt(POINT client) const = 0;
  [[nodiscard]] virtual SampleText::Range visibleRange() const = 0;

 protected:
  ~SampleBoxHost() = default;
};

class UiaProvider;
class ClientAccessible;

// A sample box's objects for screen readers: a UI Automation provider of an
// Edit with the Value and Text patterns, and an MSAA text object. The box
// owns one for its life; when the box goes, clients that still hold its
// objects are told that the element is no longer available.
class SampleBoxAccessibility {
 public:
  explicit SampleBoxAccessibility(SampleBoxHost* host) : host_(host) {}
  ~SampleBoxAccessibility();
  SampleBoxAccessibility(const SampleBoxAccessibility&) = delete;
  SampleBoxAccessibility& operator=(const SampleBoxAccessibility&) = delete;

  // WM_GETOBJECT: the provider for UI Automation's root object, the text
  // object for MSAA's client object; false for anything else.
  bool answer(WPARAM wParam, LPARAM lParam, LRESULT* result);
  // The UI Automation provider, a new reference: what WM_GETOBJECT hands to
  // UI Automation.
  IRawElementProviderSimple* provider();
  // Tell listening clients that the text, or the caret and selection,
  // changed. Cost nothing when none listens.
  void textChanged();
  void selectionChanged();

 private:
  SampleBoxHost* host_;
  HWND window_ = nullptr;
  UiaProvider* provider_ = nullptr;
  ClientAccessible* client_ = nullptr;
};

}  // namespace mwu::win32

#endif  // MWU_WINDOW_WIN32_SAMPLE_BOX_ACCESSIBLE_H
