/*
 * Sets accessibility properties on window controls and speaks announcements to screen readers. A
 * small class holds the accessible-property services object only for the length of one call: it is
 * created, checked, used and released. Each setter, and the clearing function, works on the
 * control's client object and does nothing if those services cannot be created. Announce raises a
 * notification event when the needed functions are available, then sends a live-region WinEvent in
 * every case.
 */
#include "window/win32/accessibility.h"

#include <oleacc.h>

#include "window/win32/uia.h"

namespace mwu::win32 {

namespace {

// Dynamic Annotation's services, for the length of one call.
class PropServices {
 public:
  PropServices() {
    // On failure the pointer is set back to null, so the bool test fails and the destructor
    // releases nothing.
    if (FAILED(CoCreateInstance(CLSID_AccPropServices, nullptr, CLSCTX_INPROC_SERVER,
                                IID_IAccPropServices, reinterpret_cast<void**>(&services_)))) {
      services_ = nullptr;
    }
  }
  ~PropServices() {
    if (services_ != nullptr) services_->Release();
  }
  // A copy would call Release on the same interface a second time, so copying is not allowed.
  PropServices(const PropServices&) = delete;
  PropServices& operator=(const PropServices&) = delete;
  IAccPropServices* operator->() const { return services_; }
  explicit operator bool() const { return services_ != nullptr; }

 private:
  IAccPropServices* services_ = nullptr;
};

void SetString(HWND control, DWORD child, MSAAPROPID property, const std::wstring& text) {
  // If the services cannot be created, the property is simply left unset.
  if (const PropServices services; services) {
    services->SetHwndPropStr(control, static_cast<DWORD>(OBJID_CLIENT), child, property,
                             text.c_str());
  }
}

}  // namespace

void SetAccessibleName(HWND control, const std::wstring& name) {
  SetString(control, CHILDID_SELF, PROPID_ACC_NAME, name);
}

void SetAccessibleDescription(HWND control, const std::wstring& description, DWORD child) {
  SetString(control, child, PROPID_ACC_DESCRIPTION, description);
}

void ClearAccessibleDescription(HWND control, DWORD child) {
  if (const PropServices services; services) {
    const MSAAPROPID description = PROPID_ACC_DESCRIPTION;
    // Only the description is cleared (one property), so a name set with SetAccessibleName stays.
    services->ClearHwndProps(control, static_cast<DWORD>(OBJID_CLIENT), child, &description, 1);
  }
}

void MakeLiveRegion(HWND control) {
  if (const PropServices services; services) {
    VARIANT polite{};
    polite.vt = VT_I4;
    polite.lVal = uia::kLiveSettingPolite;
    services->SetHwndProp(control, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF,
                          uia::kLiveSettingPropertyGuid, polite);
  }
}

void Announce(HWND source, const std::wstring& text) {
  const uia::Core& core = uia::CoreFunctions();
  IRawElementProviderSimple* provider = nullptr;
  // Either function pointer may be null, so both are checked before use, and so is the returned
  // provider.
  if (core.raiseNotificationEvent != nullptr && core.hostProviderFromHwnd != nullptr &&
      SUCCEEDED(core.hostProviderFromHwnd(source, &provider)) && provider != nullptr) {
    BSTR said = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    BSTR activity = SysAllocString(L"mwu-calc.compute");
    core.raiseNotificationEvent(provider, uia::kNotificationKindActionCompleted,
                                uia::kNotificationProcessingImportantMostRecent, said, activity);
    SysFreeString(activity);
    SysFreeString(said);
    provider->Release();
  }
  // This event is sent whether or not the notification above was raised.
  NotifyWinEvent(uia::kLiveRegionChangedWinEvent, source, OBJID_CLIENT, CHILDID_SELF);
}

}  // namespace mwu::win32
