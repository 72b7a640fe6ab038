/*
 * Gives sample boxes their screen-reader interface: a UI Automation provider with the Value and
 * Text patterns, text ranges over the box's model, and an MSAA client object that wraps the
 * window's standard one. SampleBoxAccessibility creates the provider and the MSAA object lazily,
 * the first time WM_GETOBJECT asks for each, and both reach the box only through the SampleBoxHost
 * pointer; ranges reach it through their provider. When the box is destroyed, the destructor
 * disconnects them, so references that clients still hold get an error instead of reaching the
 * box. Ranges clamp their positions to the current text each time they read it. The UI Automation
 * core functions are looked up once at run time from the system folder, and a missing one turns
 * off what needs it.
 */
#include "window/win32/sample_box_accessible.h"

#include <oleauto.h>

#include <algorithm>
#include <atomic>
#include <cwctype>
#include <string>
#include <type_traits>
#include <vector>

#include "window/win32/text.h"
#include "window/win32/uia.h"

namespace mwu::win32 {

namespace {

using Pos = SampleText::Pos;
using Unit = SampleText::Unit;

// {0b7d5c2e-3a51-4c4f-9a57-6d2f1c0e8a41}: asks a range whether it is one of
// ours, so that two ranges can be compared.
constexpr IID kIidSampleTextRange = {
    0x0b7d5c2e, 0x3a51, 0x4c4f, {0x9a, 0x57, 0x6d, 0x2f, 0x1c, 0x0e, 0x8a, 0x41}};

// Length-counted, so the text need not end in a terminator. SysAllocStringLen gives null when it
// cannot allocate.
BSTR ToBstr(std::wstring_view text) {
  return SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
}

// A page and a format run are the whole text: it has one font and no pages.
Unit UnitOf(uia::TextUnit unit) {
  switch (unit) {
    case uia::Character:
      return Unit::Character;
    case uia::Word:
      return Unit::Word;
    case uia::Line:
    // A paragraph is a line, since each value stands on a line of its own.
    case uia::Paragraph:
      return Unit::Line;
    default:
      return Unit::Document;
  }
}

// Reference counting shared by the objects below.
class RefCounted {
 public:
  // The count starts at 1 in the constructor below, so whoever calls new holds the first
  // reference.
  ULONG addRef() { return ++references_; }
  // The destructor is virtual, so delete this runs the derived destructor, which releases what the
  // object holds. The count is atomic because COM may call from other threads.
  ULONG release() {
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }

 protected:
  virtual ~RefCounted() = default;

 private:
  std::atomic<ULONG> references_{1};
};

}  // namespace

// UI Automation's view of a sample box: an Edit element with the Value and
// Text patterns. Everything it reports comes from the box through its host;
// once the box is gone (host null) every call says so.
class UiaProvider final : public IRawElementProviderSimple,
                          public uia::IValueProvider,
                          public uia::ITextProvider,
                          public RefCounted {
 public:
  // The host is not owned; it stays valid until the box's SampleBoxAccessibility calls disconnect.
  explicit UiaProvider(SampleBoxHost* host) : host_(host) {}
  void disconnect() { host_ = nullptr; }
  [[nodiscard]] SampleBoxHost* host() const { return host_; }

  // IUnknown
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    // Each static_cast picks the base whose vtable the caller asked for; the reference added below
    // belongs to the caller.
    if (object == nullptr) return E_POINTER;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IRawElementProviderSimple)) {
      *object = static_cast<IRawElementProviderSimple*>(this);
    } else if (IsEqualIID(iid, uia::kIidValueProvider)) {
      *object = static_cast<uia::IValueProvider*>(this);
    } else if (IsEqualIID(iid, uia::kIidTextProvider)) {
      *object = static_cast<uia::ITextProvider*>(this);
    } else {
      *object = nullptr;
      return E_NOINTERFACE;
    }
    addRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return addRef(); }
  ULONG STDMETHODCALLTYPE Release() override { return release(); }

  // IRawElementProviderSimple
  HRESULT STDMETHODCALLTYPE get_ProviderOptions(ProviderOptions* options) override {
    if (options == nullptr) return E_POINTER;
    *options = static_cast<ProviderOptions>(ProviderOptions_ServerSideProvider |
                                            ProviderOptions_UseComThreading);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetPatternProvider(PATTERNID pattern, IUnknown** provider) override {
    if (provider == nullptr) return E_POINTER;
    *provider = nullptr;
    // After disconnect, every pattern request reports that the element is gone.
    if (host_ == nullptr) return uia::kElementNotAvailable;
    if (pattern == uia::kValuePattern) {
      *provider = static_cast<uia::IValueProvider*>(this);
    } else if (pattern == uia::kTextPattern) {
      *provider = static_cast<uia::ITextProvider*>(this);
    } else {
      // Any other pattern: S_OK with null is UI Automation's way of saying it is not supported.
      return S_OK;
    }
    addRef();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetPropertyValue(PROPERTYID property, VARIANT* value) override;
  HRESULT STDMETHODCALLTYPE
  get_HostRawElementProvider(IRawElementProviderSimple** hostProvider) override {
    if (hostProvider == nullptr) return E_POINTER;
    *hostProvider = nullptr;
    if (host_ == nullptr) return uia::kElementNotAvailable;
    // Without UiaHostProviderFromHwnd, the answer is S_OK with no host provider.
    const auto from = uia::CoreFunctions().hostProviderFromHwnd;
    return from != nullptr ? from(host_->window(), hostProvider) : S_OK;
  }

  // IValueProvider: the value is the column with CR LF line breaks, as
  // WM_GETTEXT gives it; setting it is one undoable replacement.
  HRESULT STDMETHODCALLTYPE SetValue(LPCWSTR value) override {
    // A null value clears the box; the whole text from 0 to its size is replaced in one call to
    // the host.
    if (host_ == nullptr) return uia::kElementNotAvailable;
    const std::wstring_view text = value != nullptr ? value : L"";
    host_->replace(0, host_->model().size(), AsUtf16(text));
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Value(BSTR* value) override {
    if (value == nullptr) return E_POINTER;
    *value = nullptr;
    if (host_ == nullptr) return uia::kElementNotAvailable;
    *value = ToBstr(WithCrLf(host_->model().textOf({0, kReadAloudChars})));
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_IsReadOnly(BOOL* readOnly) override {
    if (readOnly == nullptr) return E_POINTER;
    *readOnly = FALSE;
    // FALSE is written even after disconnect; only the return value tells that the box is gone.
    return host_ != nullptr ? S_OK : uia::kElementNotAvailable;
  }

  // ITextProvider
  HRESULT STDMETHODCALLTYPE GetSelection(SAFEARRAY** ranges) override;
  HRESULT STDMETHODCALLTYPE GetVisibleRanges(SAFEARRAY** ranges) override;
  HRESULT STDMETHODCALLTYPE RangeFromChild(IRawElementProviderSimple* /*child*/,
                                           uia::ITextRangeProvider** range) override {
    if (range != nullptr) *range = nullptr;
    return E_INVALIDARG;  // the box has no children
  }
  HRESULT STDMETHODCALLTYPE RangeFromPoint(uia::UiaPoint point,
                                           uia::ITextRangeProvider** range) override;
  HRESULT STDMETHODCALLTYPE get_DocumentRange(uia::ITextRangeProvider** range) override;
  HRESULT STDMETHODCALLTYPE get_SupportedTextSelection(uia::SupportedTextSelection* kind) override {
    if (kind == nullptr) return E_POINTER;
    *kind = uia::SelectionSingle;
    return S_OK;
  }

  // A new range over the box, or null when it is gone.
  uia::ITextRangeProvider* makeRange(Pos start, Pos end);

 private:
  // Private, so that only release, at a count of zero, can destroy it.
  ~UiaProvider() override = default;
  HRESULT rangeArray(SampleText::Range range, SAFEARRAY** ranges);

  SampleBoxHost* host_;
};

namespace {

// A span of a sample box's text: two positions, moved by the units the model
// knows. Positions are clamped to the text whenever it is read, since the
// text may have changed since the range was made.
class TextRange final : public uia::ITextRangeProvider, public RefCounted {
 public:
  // The reference to the provider keeps it alive as long as the range exists, so host() can always
  // be asked; the destructor releases it.
  TextRange(UiaProvider* provider, Pos start, Pos end)
      : provider_(provider), start_(start), end_(end) {
    provider_->AddRef();
  }

  // IUnknown
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    if (object == nullptr) return E_POINTER;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, uia::kIidTextRangeProvider) ||
        IsEqualIID(iid, kIidSampleTextRange)) {
      *object = static_cast<uia::ITextRangeProvider*>(this);
      addRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return addRef(); }
  ULONG STDMETHODCALLTYPE Release() override { return release(); }

  // ITextRangeProvider
  HRESULT STDMETHODCALLTYPE Clone(uia::ITextRangeProvider** clone) override {
    // The new range starts with a count of 1, which goes to the caller.
    if (clone == nullptr) return E_POINTER;
    *clone = new TextRange(provider_, start_, end_);
    return S_OK;
  }
  // Equal only for the same provider and the same endpoints; the positions are compared as stored,
  // without clamping.
  HRESULT STDMETHODCALLTYPE Compare(uia::ITextRangeProvider* range, BOOL* same) override {
    if (same == nullptr) return E_POINTER;
    const TextRange* other = Ours(range);
    *same = other != nullptr && other->provider_ == provider_ && other->start_ == start_ &&
            other->end_ == end_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE CompareEndpoints(uia::TextPatternRangeEndpoint endpoint,
                                             uia::ITextRangeProvider* target,
                                             uia::TextPatternRangeEndpoint targetEndpoint,
                                             int* order) override {
    if (order == nullptr) return E_POINTER;
    const TextRange* other = Ours(target);
    if (other == nullptr) return E_INVALIDARG;
    // Only the sign matters: a start of 5 against an end of 3 gives 1.
    const Pos difference = at(endpoint) - other->at(targetEndpoint);
    *order = difference < 0 ? -1 : difference > 0 ? 1 : 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE ExpandToEnclosingUnit(uia::TextUnit unit) override {
    const SampleText* text = model();
    if (text == nullptr) return uia::kElementNotAvailable;
    clamp(*text);
    // The unit that holds the start; the model decides how the end follows.
    const SampleText::Range r = text->unitAt(start_, UnitOf(unit));
    start_ = r.start;
    end_ = r.end;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE FindAttribute(TEXTATTRIBUTEID /*attribute*/, VARIANT /*value*/,
                                          BOOL /*backward*/,
                                          uia::ITextRangeProvider** found) override {
    if (found == nullptr) return E_POINTER;
    *found = nullptr;  // one font, no attributes to tell apart
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE FindText(BSTR text, BOOL backward, BOOL ignoreCase,
                                     uia::ITextRangeProvider** found) override;
  HRESULT STDMETHODCALLTYPE GetAttributeValue(TEXTATTRIBUTEID attribute, VARIANT* value) override {
    if (value == nullptr) return E_POINTER;
    VariantInit(value);
    // Any other attribute stays VT_EMPTY.
    if (attribute == uia::kIsReadOnlyAttribute) {
      value->vt = VT_BOOL;
      value->boolVal = VARIANT_FALSE;
    }
    return model() != nullptr ? S_OK : uia::kElementNotAvailable;
  }
  HRESULT STDMETHODCALLTYPE GetBoundingRectangles(SAFEARRAY** rectangles) override;
  HRESULT STDMETHODCALLTYPE GetEnclosingElement(IRawElementProviderSimple** element) override {
    if (element == nullptr) return E_POINTER;
    *element = provider_;
    provider_->AddRef();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetText(int maxLength, BSTR* text) override {
    if (text == nullptr) return E_POINTER;
    *text = nullptr;
    const SampleText* model = this->model();
    if (model == nullptr) return uia::kElementNotAvailable;
    clamp(*model);
    std::wstring shown = WithCrLf(model->textOf({start_, end_}));
    // A negative maxLength means no limit. A maxLength of 3 on "12\r\n3" gives "12\r".
    if (maxLength >= 0 && shown.size() > static_cast<std::size_t>(maxLength)) {
      shown.resize(static_cast<std::size_t>(maxLength));
    }
    *text = ToBstr(shown);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Move(uia::TextUnit unit, int count, int* moved) override;
  HRESULT STDMETHODCALLTYPE MoveEndpointByUnit(uia::TextPatternRangeEndpoint endpoint,
                                               uia::TextUnit unit, int count, int* moved) override;
  HRESULT STDMETHODCALLTYPE
  MoveEndpointByRange(uia::TextPatternRangeEndpoint endpoint, uia::ITextRangeProvider* target,
                      uia::TextPatternRangeEndpoint targetEndpoint) override {
    const TextRange* other = Ours(target);
    if (other == nullptr) return E_INVALIDARG;
    // setEndpoint keeps start no greater than end, so the other end may move too.
    setEndpoint(endpoint, other->at(targetEndpoint));
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Select() override {
    SampleBoxHost* host = provider_->host();
    if (host == nullptr) return uia::kElementNotAvailable;
    // Clamping first hands the host only positions inside the current text.
    clamp(host->model());
    host->select(start_, end_);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE AddToSelection() override { return uia::kInvalidOperation; }
  HRESULT STDMETHODCALLTYPE RemoveFromSelection() override { return uia::kInvalidOperation; }
  HRESULT STDMETHODCALLTYPE ScrollIntoView(BOOL alignToTop) override {
    SampleBoxHost* host = provider_->host();
    if (host == nullptr) return uia::kElementNotAvailable;
    clamp(host->model());
    // The far end is scrolled to first and the near end last, so the end UI Automation asked to
    // align is the one left in view: the start when alignToTop is set.
    host->scrollIntoView(alignToTop ? end_ : start_);
    host->scrollIntoView(alignToTop ? start_ : end_);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetChildren(SAFEARRAY** children) override {
    if (children == nullptr) return E_POINTER;
    *children = SafeArrayCreateVector(VT_UNKNOWN, 0, 0);
    return *children != nullptr ? S_OK : E_OUTOFMEMORY;
  }

 private:
  ~TextRange() override { provider_->Release(); }

  // Only a TextRange answers kIidSampleTextRange, so a success proves the object is one of ours.
  // The casts undo the cast its QueryInterface made.
  static const TextRange* Ours(uia::ITextRangeProvider* range) {
    if (range == nullptr) return nullptr;
    void* ours = nullptr;
    if (FAILED(range->QueryInterface(kIidSampleTextRange, &ours))) return nullptr;
    const auto* r = static_cast<TextRange*>(static_cast<uia::ITextRangeProvider*>(ours));
    range->Release();  // the caller holds it for as long as we look
    return r;
  }
  [[nodiscard]] const SampleText* model() const {
    const SampleBoxHost* host = provider_->host();
    return host != nullptr ? &host->model() : nullptr;
  }
  // Keeps 0 <= start <= end <= size: with size 10, a start of 12 and an end of 4 become 10 and 10.
  void clamp(const SampleText& text) {
    start_ = std::clamp<Pos>(start_, 0, text.size());
    end_ = std::clamp<Pos>(end_, start_, text.size());
  }
  [[nodiscard]] Pos at(uia::TextPatternRangeEndpoint endpoint) const {
    return endpoint == uia::Start ? start_ : end_;
  }
  // Moves one end; the other follows if it would be passed.
  void setEndpoint(uia::TextPatternRangeEndpoint endpoint, Pos position) {
    // Setting the start of [2, 5] to 8 gives [8, 8]; setting its end to 1 gives [1, 1].
    if (endpoint == uia::Start) {
      start_ = position;
      end_ = std::max(end_, start_);
    } else {
      end_ = position;
      start_ = std::min(start_, end_);
    }
  }

  UiaProvider* provider_;
  Pos start_;
  Pos end_;
};

HRESULT TextRange::Move(uia::TextUnit unit, int count, int* moved) {
  if (moved == nullptr) return E_POINTER;
  *moved = 0;
  const SampleText* text = model();
  if (text == nullptr) return uia::kElementNotAvailable;
  clamp(*text);
  // The model moves the whole range by count units and writes how many it could move into moved.
  const SampleText::Range to = text->moved({start_, end_}, UnitOf(unit), count, moved);
  start_ = to.start;
  end_ = to.end;
  return S_OK;
}

HRESULT TextRange::MoveEndpointByUnit(uia::TextPatternRangeEndpoint endpoint, uia::TextUnit unit,
                                      int count, int* moved) {
  if (moved == nullptr) return E_POINTER;
  *moved = 0;
  const SampleText* text = model();
  if (text == nullptr) return uia::kElementNotAvailable;
  clamp(*text);
  // Only the chosen end moves, by the model's step; setEndpoint keeps the range in order.
  setEndpoint(endpoint, text->step(at(endpoint), UnitOf(unit), count, moved));
  return S_OK;
}

HRESULT TextRange::FindText(BSTR text, BOOL backward, BOOL ignoreCase,
                            uia::ITextRangeProvider** found) {
  if (found == nullptr) return E_POINTER;
  *found = nullptr;
  const SampleText* model = this->model();
  if (model == nullptr) return uia::kElementNotAvailable;
  clamp(*model);
  // The BSTR may hold CR LF breaks; they are turned into the model's own breaks so they can match.
  // A null BSTR counts as empty.
  const std::u16string wanted =
      SampleText::WithLfBreaks(AsUtf16({text, text != nullptr ? SysStringLen(text) : 0}));
  if (wanted.empty()) return E_INVALIDARG;
  const SampleText::Range hit =
      model->find({start_, end_}, wanted, backward != FALSE, ignoreCase != FALSE);
  // An empty hit means nothing was found; S_OK with a null range says so.
  if (hit.start == hit.end) return S_OK;
  *found = new TextRange(provider_, hit.start, hit.end);
  return S_OK;
}

// One rectangle (left, top, width, height, in screen pixels) for each line of
// the range that is on screen; an empty range gives the caret's.
HRESULT TextRange::GetBoundingRectangles(SAFEARRAY** rectangles) {
  if (rectangles == nullptr) return E_POINTER;
  *rectangles = nullptr;
  SampleBoxHost* host = provider_->host();
  if (host == nullptr) return uia::kElementNotAvailable;
  const SampleText& text = host->model();
  clamp(text);
  const SampleText::Range shown = host->visibleRange();
  const Pos first = std::max(text.lineOf(start_), text.lineOf(shown.start));
  const Pos last = std::min(text.lineOf(std::max(start_, end_ - 1)), text.lineOf(shown.end));
  std::vector<double> boxes;
  for (Pos line = first; line <= last; ++line) {
    const Pos a = std::max(start_, text.lineStart(line));
    const Pos b = std::min(end_, text.lineEnd(line));
    const RECT from = host->characterRect(a);
    const RECT to = host->characterRect(std::max(a, b));
    POINT corner{from.left, from.top};
    ClientToScreen(host->window(), &corner);
    // The width runs from the left edge of the first character to the left edge of the one where
    // the line's part ends.
    const LONG width = b > a ? to.left - from.left : 0;
    // Four doubles for each line, in the order UI Automation reads them: left, top, width, height.
    boxes.insert(boxes.end(), {double(corner.x), double(corner.y), double(width),
                               double(from.bottom - from.top)});
  }
  *rectangles = SafeArrayCreateVector(VT_R8, 0, static_cast<ULONG>(boxes.size()));
  if (*rectangles == nullptr) return E_OUTOFMEMORY;
  for (LONG i = 0; i < static_cast<LONG>(boxes.size()); ++i) {
    // SafeArrayPutElement copies each double into the array.
    SafeArrayPutElement(*rectangles, &i, &boxes[static_cast<std::size_t>(i)]);
  }
  return S_OK;
}

}  // namespace

HRESULT UiaProvider::GetPropertyValue(PROPERTYID property, VARIANT* value) {
  if (value == nullptr) return E_POINTER;
  // Properties not listed below stay VT_EMPTY, which hands them to the window's host provider.
  VariantInit(value);
  if (host_ == nullptr) return uia::kElementNotAvailable;
  auto setBool = [value](bool on) {
    value->vt = VT_BOOL;
    value->boolVal = on ? VARIANT_TRUE : VARIANT_FALSE;
  };
  switch (property) {
    case uia::kControlTypeProperty:
      value->vt = VT_I4;
      value->lVal = uia::kEditControlType;
      break;
    case uia::kLocalizedControlTypeProperty:
      value->vt = VT_BSTR;
      // The localized type is the fixed word "edit", whatever the user's language.
      value->bstrVal = SysAllocString(L"edit");
      break;
    case uia::kNameProperty:
      value->vt = VT_BSTR;
      value->bstrVal = ToBstr(host_->accessibleName());
      break;
    case uia::kHasKeyboardFocusProperty:
      setBool(GetFocus() == host_->window());
      break;
    case uia::kIsKeyboardFocusableProperty:
    case uia::kIsValuePatternAvailableProperty:
    case uia::kIsTextPatternAvailableProperty:
      setBool(true);
      break;
    case uia::kIsEnabledProperty:
      setBool(IsWindowEnabled(host_->window()) != FALSE);
      break;
    case uia::kIsPasswordProperty:
    case uia::kValueIsReadOnlyProperty:
      setBool(false);
      break;
    default:
      break;  // empty: the window's host provider answers
  }
  return S_OK;
}

// A new range with one reference for the caller, or null once the box is gone.
uia::ITextRangeProvider* UiaProvider::makeRange(Pos start, Pos end) {
  return host_ != nullptr ? new TextRange(this, start, end) : nullptr;
}

HRESULT UiaProvider::rangeArray(SampleText::Range range, SAFEARRAY** ranges) {
  if (ranges == nullptr) return E_POINTER;
  *ranges = nullptr;
  uia::ITextRangeProvider* made = makeRange(range.start, range.end);
  if (made == nullptr) return uia::kElementNotAvailable;
  *ranges = SafeArrayCreateVector(VT_UNKNOWN, 0, 1);
  if (*ranges != nullptr) {
    LONG index = 0;
    // For VT_UNKNOWN, SafeArrayPutElement adds its own reference, so the one from makeRange is
    // released right after.
    SafeArrayPutElement(*ranges, &index, static_cast<IUnknown*>(made));  // holds its own
  }
  made->Release();
  return *ranges != nullptr ? S_OK : E_OUTOFMEMORY;
}

HRESULT UiaProvider::GetSelection(SAFEARRAY** ranges) {
  if (host_ == nullptr) return uia::kElementNotAvailable;
  const SampleText& text = host_->model();
  // One range, from the selection's start to its end; an empty selection gives the caret.
  return rangeArray({text.selectionStart(), text.selectionEnd()}, ranges);
}

HRESULT UiaProvider::GetVisibleRanges(SAFEARRAY** ranges) {
  if (host_ == nullptr) return uia::kElementNotAvailable;
  return rangeArray(host_->visibleRange(), ranges);
}

HRESULT UiaProvider::RangeFromPoint(uia::UiaPoint point, uia::ITextRangeProvider** range) {
  if (range == nullptr) return E_POINTER;
  *range = nullptr;
  if (host_ == nullptr) return uia::kElementNotAvailable;
  // UI Automation gives screen coordinates; the host wants client ones. The result is an empty
  // range at the position under the point.
  POINT client{static_cast<LONG>(point.x), static_cast<LONG>(point.y)};
  ScreenToClient(host_->window(), &client);
  const Pos at = host_->positionAt(client);
  *range = makeRange(at, at);
  return S_OK;
}

HRESULT UiaProvider::get_DocumentRange(uia::ITextRangeProvider** range) {
  if (range == nullptr) return E_POINTER;
  *range = nullptr;
  if (host_ == nullptr) return uia::kElementNotAvailable;
  *range = makeRange(0, host_->model().size());
  return S_OK;
}

// MSAA's view of a sample box: the standard client object of its window,
// but a text whose name is its heading and whose value is its column.
class ClientAccessible final : public IAccessible, public RefCounted {
 public:
  // Takes over the reference to the standard object that the caller created; the destructor
  // releases it.
  ClientAccessible(SampleBoxHost* host, IAccessible* standard) : host_(host), standard_(standard) {}
  void disconnect() { host_ = nullptr; }

  // IUnknown
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    if (object == nullptr) return E_POINTER;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDispatch) ||
        IsEqualIID(iid, __uuidof(IAccessible))) {
      *object = static_cast<IAccessible*>(this);
      addRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return addRef(); }
  ULONG STDMETHODCALLTYPE Release() override { return release(); }

  // IDispatch, as the standard object has it.
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
    // The IDispatch calls all go to the standard object.
    return standard_->GetTypeInfoCount(count);
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) override {
    return standard_->GetTypeInfo(index, locale, info);
  }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID locale,
                                          DISPID* ids) override {
    return standard_->GetIDsOfNames(iid, names, count, locale, ids);
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID iid, LCID locale, WORD flags,
                                   DISPPARAMS* params, VARIANT* result, EXCEPINFO* exception,
                                   UINT* badArgument) override {
    return standard_->Invoke(id, iid, locale, flags, params, result, exception, badArgument);
  }

  // IAccessible: what makes it a text box.
  HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override {
    if (name == nullptr) return E_POINTER;
    *name = nullptr;
    // check refuses a disconnected box and any child other than the box itself.
    if (const HRESULT bad = check(child); bad != S_OK) return bad;
    *name = ToBstr(host_->accessibleName());
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override {
    if (value == nullptr) return E_POINTER;
    *value = nullptr;
    if (const HRESULT bad = check(child); bad != S_OK) return bad;
    *value = ToBstr(WithCrLf(host_->model().textOf({0, kReadAloudChars})));
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_accValue(VARIANT child, BSTR value) override {
    if (const HRESULT bad = check(child); bad != S_OK) return bad;
    // Replaces the whole text in one call to the host, as SetValue does; a null BSTR clears the
    // box.
    host_->replace(0, host_->model().size(),
                   AsUtf16({value, value != nullptr ? SysStringLen(value) : 0}));
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override {
    if (role == nullptr) return E_POINTER;
    VariantInit(role);
    if (const HRESULT bad = check(child); bad != S_OK) return bad;
    role->vt = VT_I4;
    role->lVal = ROLE_SYSTEM_TEXT;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override {
    if (state == nullptr) return E_POINTER;
    VariantInit(state);
    if (const HRESULT bad = check(child); bad != S_OK) return bad;
    const HWND box = host_->window();
    // Focusable always; focused, invisible and unavailable follow the window.
    LONG flags = STATE_SYSTEM_FOCUSABLE;
    if (GetFocus() == box) flags |= STATE_SYSTEM_FOCUSED;
    if (IsWindowVisible(box) == FALSE) flags |= STATE_SYSTEM_INVISIBLE;
    if (IsWindowEnabled(box) == FALSE) flags |= STATE_SYSTEM_UNAVAILABLE;
    state->vt = VT_I4;
    state->lVal = flags;
    return S_OK;
  }

  // The rest as the standard object answers it: parent, location,
  // navigation, focus, hit testing.
  HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override {
    return standard_->get_accParent(parent);
  }
  HRESULT STDMETHODCALLTYPE get_accChildCount(LONG* count) override {
    return standard_->get_accChildCount(count);
  }
  HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** object) override {
    return standard_->get_accChild(child, object);
  }
  HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* description) override {
    return standard_->get_accDescription(child, description);
  }
  HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* help) override {
    return standard_->get_accHelp(child, help);
  }
  HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT child, LONG* topic) override {
    return standard_->get_accHelpTopic(file, child, topic);
  }
  HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) override {
    return standard_->get_accKeyboardShortcut(child, shortcut);
  }
  HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* focus) override {
    return standard_->get_accFocus(focus);
  }
  HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* selection) override {
    return standard_->get_accSelection(selection);
  }
  HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override {
    return standard_->get_accDefaultAction(child, action);
  }
  HRESULT STDMETHODCALLTYPE accSelect(LONG flags, VARIANT child) override {
    return standard_->accSelect(flags, child);
  }
  HRESULT STDMETHODCALLTYPE accLocation(LONG* left, LONG* top, LONG* width, LONG* height,
                                        VARIANT child) override {
    return standard_->accLocation(left, top, width, height, child);
  }
  HRESULT STDMETHODCALLTYPE accNavigate(LONG direction, VARIANT start, VARIANT* end) override {
    return standard_->accNavigate(direction, start, end);
  }
  HRESULT STDMETHODCALLTYPE accHitTest(LONG left, LONG top, VARIANT* child) override {
    return standard_->accHitTest(left, top, child);
  }
  HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override {
    return standard_->accDoDefaultAction(child);
  }
  HRESULT STDMETHODCALLTYPE put_accName(VARIANT child, BSTR name) override {
    return standard_->put_accName(child, name);
  }

 private:
  ~ClientAccessible() override { standard_->Release(); }

  // S_OK for the box itself; the box has no children.
  [[nodiscard]] HRESULT check(const VARIANT& child) const {
    // CO_E_OBJNOTCONNECTED tells MSAA clients that the box is gone.
    if (host_ == nullptr) return CO_E_OBJNOTCONNECTED;
    if (child.vt != VT_I4 || child.lVal != CHILDID_SELF) return E_INVALIDARG;
    return S_OK;
  }

  SampleBoxHost* host_;
  IAccessible* standard_;
};

SampleBoxAccessibility::~SampleBoxAccessibility() {
  if (provider_ != nullptr) {
    // Disconnecting before releasing means clients that still hold the provider get errors instead
    // of calls into a box that is going.
    provider_->disconnect();
    provider_->Release();
    // The window is going: UI Automation lets go of what it holds of it.
    if (const auto give = uia::CoreFunctions().returnRawElementProvider) {
      // Passing 0, 0 and null tells UI Automation that the window is going away. window_ holds the
      // handle, saved when the provider was made, so the host is not needed here.
      give(window_, 0, 0, nullptr);
    }
  }
  if (client_ != nullptr) {
    client_->disconnect();
    client_->Release();
  }
}

IRawElementProviderSimple* SampleBoxAccessibility::provider() {
  if (provider_ == nullptr) {
    provider_ = new UiaProvider(host_);
    // The handle is saved for the destructor, which then has no need to ask the host.
    window_ = host_->window();
  }
  // Each call returns a new reference; the object's own first reference stays with provider_.
  provider_->AddRef();
  return provider_;
}

bool SampleBoxAccessibility::answer(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const auto id = static_cast<LONG>(lParam);
  // UI Automation's root object id asks for the provider, and OBJID_CLIENT asks MSAA for the
  // client object; any other id gives false and so goes to DefWindowProcW.
  if (id == uia::kRootObjectId) {
    const auto give = uia::CoreFunctions().returnRawElementProvider;
    // Without UiaReturnRawElementProvider, the request goes to the default handling.
    if (give == nullptr) return false;
    IRawElementProviderSimple* given = provider();
    *result = give(host_->window(), wParam, lParam, given);
    // UiaReturnRawElementProvider keeps what it needs, so the reference from provider() is
    // released here.
    given->Release();
    return true;
  }
  if (id == OBJID_CLIENT) {
    if (client_ == nullptr) {
      IAccessible* standard = nullptr;
      if (FAILED(CreateStdAccessibleObject(host_->window(), OBJID_CLIENT, __uuidof(IAccessible),
                                           reinterpret_cast<void**>(&standard)))) {
        // If the standard object cannot be made, the request goes to the default handling.
        return false;
      }
      client_ = new ClientAccessible(host_, standard);
    }
    *result = LresultFromObject(__uuidof(IAccessible), wParam, static_cast<IAccessible*>(client_));
    return true;
  }
  return false;
}

namespace {

// Raises `event` if a UI Automation client has asked for the provider and
// any client listens.
void Raise(UiaProvider* provider, EVENTID event) {
  const uia::Core& core = uia::CoreFunctions();
  // A provider that was never made has no clients to tell; a missing UiaRaiseAutomationEvent means
  // events are not raised at all.
  if (provider == nullptr || core.raiseAutomationEvent == nullptr) return;
  // Raising is skipped when UI Automation reports no clients listening; if that check itself is
  // missing, the event is raised anyway.
  if (core.clientsAreListening != nullptr && core.clientsAreListening() == FALSE) return;
  core.raiseAutomationEvent(provider, event);
}

}  // namespace

void SampleBoxAccessibility::textChanged() {
  // MSAA clients hear of the new value through the window event, and UI Automation clients through
  // the provider.
  NotifyWinEvent(EVENT_OBJECT_VALUECHANGE, host_->window(), OBJID_CLIENT, CHILDID_SELF);
  Raise(provider_, uia::kTextChangedEvent);
}

void SampleBoxAccessibility::selectionChanged() {
  // MSAA gets no event for a selection change; only UI Automation clients are told.
  Raise(provider_, uia::kTextSelectionChangedEvent);
}

namespace uia {

const Core& CoreFunctions() {
  // Looked up once, in a thread-safe way. The library stays loaded for the rest of the process,
  // because the pointers point into it; a missing function stays null, and callers check for that.
  static const Core core = [] {
    Core found{};
    // From the system folder only, never from beside the program.
    wchar_t folder[MAX_PATH] = {};
    const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
    // 0 means failure, and a length of MAX_PATH or more means the folder did not fit.
    if (length == 0 || length >= MAX_PATH) return found;
    const std::wstring path = std::wstring(folder, length) + L"\\uiautomationcore.dll";
    HMODULE dll = LoadLibraryW(path.c_str());
    if (dll == nullptr) return found;
    auto get = [dll](auto& function, const char* name) {
      function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(
          reinterpret_cast<void*>(GetProcAddress(dll, name)));
    };
    get(found.returnRawElementProvider, "UiaReturnRawElementProvider");
    get(found.hostProviderFromHwnd, "UiaHostProviderFromHwnd");
    get(found.raiseAutomationEvent, "UiaRaiseAutomationEvent");
    get(found.clientsAreListening, "UiaClientsAreListening");
    get(found.raiseNotificationEvent, "UiaRaiseNotificationEvent");
    return found;
  }();
  return core;
}

}  // namespace uia

}  // namespace mwu::win32
