/*
 * Declares the UI Automation provider interfaces, identifiers and system entry points that a
 * self-drawn text box needs in order to serve screen readers. ITextProvider answers for the text
 * as a whole and hands out ITextRangeProvider objects, each covering a span that clients move,
 * compare and read. IValueProvider exposes the same text as a single value. Calls into the system
 * go through the Core table that CoreFunctions returns, and any pointer in it may be null.
 */
#ifndef MWU_WINDOW_WIN32_UIA_H
#define MWU_WINDOW_WIN32_UIA_H

// The parts of UI Automation that a text box of our own needs and that
// mingw-w64's headers lack or cannot give to C++: the Value and Text pattern
// interfaces (declared here in the layout of Windows' UIAutomationCore.idl),
// a few identifiers, and the functions of uiautomationcore.dll, which has no
// import library in mingw-w64 and is looked up when first needed, so that
// the program still starts where it is missing.

#include <windows.h>
// The other Windows headers need <windows.h> first.
#include <oleacc.h>
#include <uiautomationcore.h>

namespace mwu::win32::uia {

// Compared with the object id of WM_GETOBJECT, in which UI Automation asks a window for its
// provider. Since the value is negative, the lParam must be cast to LONG before the comparison.
inline constexpr LONG kRootObjectId = -25;  // UiaRootObjectId

// These identifiers pass to and from the system and clients as plain integers, so each must equal
// the system's value. A wrong one fails silently: it is simply never matched.
inline constexpr PATTERNID kValuePattern = 10002;
inline constexpr PATTERNID kTextPattern = 10014;
inline constexpr PROPERTYID kControlTypeProperty = 30003;
inline constexpr PROPERTYID kLocalizedControlTypeProperty = 30004;
inline constexpr PROPERTYID kNameProperty = 30005;
inline constexpr PROPERTYID kHasKeyboardFocusProperty = 30008;
inline constexpr PROPERTYID kIsKeyboardFocusableProperty = 30009;
inline constexpr PROPERTYID kIsEnabledProperty = 30010;
inline constexpr PROPERTYID kAutomationIdProperty = 30011;
inline constexpr PROPERTYID kIsPasswordProperty = 30019;
inline constexpr PROPERTYID kIsTextPatternAvailableProperty = 30040;
inline constexpr PROPERTYID kIsValuePatternAvailableProperty = 30043;
inline constexpr PROPERTYID kValueIsReadOnlyProperty = 30046;
inline constexpr CONTROLTYPEID kEditControlType = 50004;
inline constexpr EVENTID kTextSelectionChangedEvent = 20014;
inline constexpr EVENTID kTextChangedEvent = 20015;
inline constexpr TEXTATTRIBUTEID kIsReadOnlyAttribute = 40015;
// The casts make these negative HRESULTs, so FAILED reports them as failures when a provider
// returns them to clients.
inline constexpr HRESULT kElementNotAvailable = static_cast<HRESULT>(0x80040201);
inline constexpr HRESULT kInvalidOperation = static_cast<HRESULT>(0x80131509);

// The values are part of the interface and travel as integers through the calls below, so
// reordering the enumerators changes their meaning.
enum TextUnit {
  Character = 0,
  Format = 1,
  Word = 2,
  Line = 3,
  Paragraph = 4,
  Page = 5,
  Document = 6
};
enum TextPatternRangeEndpoint { Start = 0, End = 1 };
enum SupportedTextSelection { SelectionNone = 0, SelectionSingle = 1, SelectionMultiple = 2 };

// Passed by value to RangeFromPoint, so its layout of two doubles must match the caller's exactly.
struct UiaPoint {
  double x;
  double y;
};

// {c7935180-6fb3-4201-b174-7df73adbf64a}
inline constexpr IID kIidValueProvider = {
    0xc7935180, 0x6fb3, 0x4201, {0xb1, 0x74, 0x7d, 0xf7, 0x3a, 0xdb, 0xf6, 0x4a}};
// {3589c92c-63f3-4367-99bb-ada653b77cf2}
inline constexpr IID kIidTextProvider = {
    0x3589c92c, 0x63f3, 0x4367, {0x99, 0xbb, 0xad, 0xa6, 0x53, 0xb7, 0x7c, 0xf2}};
// {5347ad7b-c355-46f8-aff5-909033582f63}
inline constexpr IID kIidTextRangeProvider = {
    0x5347ad7b, 0xc355, 0x46f8, {0xaf, 0xf5, 0x90, 0x90, 0x33, 0x58, 0x2f, 0x63}};

// The methods must stay in this order, because clients call them by vtable slot. Moving, adding or
// removing one breaks every call after it. The same holds for both interfaces below.
struct IValueProvider : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE SetValue(LPCWSTR value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Value(BSTR* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_IsReadOnly(BOOL* readOnly) = 0;
};

// Declared ahead because ITextProvider hands out ranges before ITextRangeProvider is defined.
struct ITextRangeProvider;

// Clients reach this through QueryInterface with kIidTextProvider. Each range it returns carries a
// reference that the caller releases.
struct ITextProvider : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE GetSelection(SAFEARRAY** ranges) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetVisibleRanges(SAFEARRAY** ranges) = 0;
  virtual HRESULT STDMETHODCALLTYPE RangeFromChild(IRawElementProviderSimple* child,
                                                   ITextRangeProvider** range) = 0;
  virtual HRESULT STDMETHODCALLTYPE RangeFromPoint(UiaPoint point, ITextRangeProvider** range) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_DocumentRange(ITextRangeProvider** range) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_SupportedTextSelection(SupportedTextSelection* kind) = 0;
};

struct ITextRangeProvider : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE Clone(ITextRangeProvider** clone) = 0;
  virtual HRESULT STDMETHODCALLTYPE Compare(ITextRangeProvider* range, BOOL* same) = 0;
  virtual HRESULT STDMETHODCALLTYPE CompareEndpoints(TextPatternRangeEndpoint endpoint,
                                                     ITextRangeProvider* target,
                                                     TextPatternRangeEndpoint targetEndpoint,
                                                     int* order) = 0;
  virtual HRESULT STDMETHODCALLTYPE ExpandToEnclosingUnit(TextUnit unit) = 0;
  virtual HRESULT STDMETHODCALLTYPE FindAttribute(TEXTATTRIBUTEID attribute, VARIANT value,
                                                  BOOL backward, ITextRangeProvider** found) = 0;
  virtual HRESULT STDMETHODCALLTYPE FindText(BSTR text, BOOL backward, BOOL ignoreCase,
                                             ITextRangeProvider** found) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetAttributeValue(TEXTATTRIBUTEID attribute,
                                                      VARIANT* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetBoundingRectangles(SAFEARRAY** rectangles) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetEnclosingElement(IRawElementProviderSimple** element) = 0;
  // The BSTR passes to the caller, who frees it.
  virtual HRESULT STDMETHODCALLTYPE GetText(int maxLength, BSTR* text) = 0;
  // `moved` receives the number of units actually moved, which can be fewer than `count`.
  virtual HRESULT STDMETHODCALLTYPE Move(TextUnit unit, int count, int* moved) = 0;
  virtual HRESULT STDMETHODCALLTYPE MoveEndpointByUnit(TextPatternRangeEndpoint endpoint,
                                                       TextUnit unit, int count, int* moved) = 0;
  virtual HRESULT STDMETHODCALLTYPE
  MoveEndpointByRange(TextPatternRangeEndpoint endpoint, ITextRangeProvider* target,
                      TextPatternRangeEndpoint targetEndpoint) = 0;
  virtual HRESULT STDMETHODCALLTYPE Select() = 0;
  virtual HRESULT STDMETHODCALLTYPE AddToSelection() = 0;
  virtual HRESULT STDMETHODCALLTYPE RemoveFromSelection() = 0;
  virtual HRESULT STDMETHODCALLTYPE ScrollIntoView(BOOL alignToTop) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetChildren(SAFEARRAY** children) = 0;
};

// uiautomationcore.dll's functions, or null where the system lacks them.
struct Core {
  // Its result is what the window procedure returns for WM_GETOBJECT, handing the provider to the
  // system.
  LRESULT(WINAPI* returnRawElementProvider)(HWND, WPARAM, LPARAM, IRawElementProviderSimple*);
  HRESULT(WINAPI* hostProviderFromHwnd)(HWND, IRawElementProviderSimple**);
  HRESULT(WINAPI* raiseAutomationEvent)(IRawElementProviderSimple*, EVENTID);
  // Lets a caller skip building and raising events when no client is listening.
  BOOL(WINAPI* clientsAreListening)();
  // Windows 10 1709 on.
  HRESULT(WINAPI* raiseNotificationEvent)
  (IRawElementProviderSimple*, int kind, int processing, BSTR displayString, BSTR activityId);
};
// Values for raiseNotificationEvent's int `kind` and `processing` arguments.
inline constexpr int kNotificationKindActionCompleted = 2;
inline constexpr int kNotificationProcessingImportantMostRecent = 1;
inline constexpr PROPERTYID kLiveSettingProperty = 30135;
inline constexpr DWORD kLiveRegionChangedWinEvent = 0x8019;  // EVENT_OBJECT_LIVEREGIONCHANGED
// Set through kLiveSettingPropertyGuid for windows that have no provider of their own.
inline constexpr int kLiveSettingPolite = 1;
// The Dynamic Annotation identifier of kLiveSettingProperty.
// {c12bcd8e-2a8e-4950-8ae7-3625111d58eb}
inline constexpr GUID kLiveSettingPropertyGuid = {
    0xc12bcd8e, 0x2a8e, 0x4950, {0x8a, 0xe7, 0x36, 0x25, 0x11, 0x1d, 0x58, 0xeb}};
// Every use of uiautomationcore.dll goes through this table, so the program still runs where the
// dll or a function is absent.
const Core& CoreFunctions();

}  // namespace mwu::win32::uia

#endif  // MWU_WINDOW_WIN32_UIA_H
