#include "reporting/mac_address.h"

#include "base/codepage.h"
#include "base/com_ref.h"
#include "base/wide_text.h"

#include <windows.h>
#include <oleauto.h>
#include <wbemidl.h>

namespace tvl {
namespace {

// A WMI that does not answer within this long is taken as having no adapter, so the report thread still ends.
constexpr long kWmiWaitMs = 30'000;

class Bstr {
 public:
  explicit Bstr(const wchar_t* text) : text_(::SysAllocString(text)) {}
  ~Bstr() { ::SysFreeString(text_); }
  Bstr(const Bstr&) = delete;
  Bstr& operator=(const Bstr&) = delete;
  BSTR get() const { return text_; }

 private:
  BSTR text_;
};

class Variant {
 public:
  Variant() { ::VariantInit(&value_); }
  ~Variant() { ::VariantClear(&value_); }
  Variant(const Variant&) = delete;
  Variant& operator=(const Variant&) = delete;
  VARIANT* put() {
    ::VariantClear(&value_);
    return &value_;
  }
  const VARIANT& get() const { return value_; }

 private:
  VARIANT value_;
};

// WMI refuses many queries at the default identify level; the scripting moniker asks for impersonation too.
void AllowImpersonation(IUnknown* proxy) {
  ::CoSetProxyBlanket(proxy, RPC_C_AUTHN_DEFAULT, RPC_C_AUTHZ_NONE, nullptr, RPC_C_AUTHN_LEVEL_CALL,
                      RPC_C_IMP_LEVEL_IMPERSONATE, nullptr, EOAC_NONE);
}

bool IsIpEnabled(IWbemClassObject* adapter) {
  Variant enabled;
  if (FAILED(adapter->Get(L"IPEnabled", 0, enabled.put(), nullptr, nullptr))) return false;
  return enabled.get().vt == VT_BOOL && enabled.get().boolVal != VARIANT_FALSE;
}

std::string MacAddressOf(IWbemClassObject* adapter) {
  Variant mac;
  if (FAILED(adapter->Get(L"MACAddress", 0, mac.put(), nullptr, nullptr))) return {};
  if (mac.get().vt != VT_BSTR || !mac.get().bstrVal) return {};
  const BSTR text = mac.get().bstrVal;
  return Cp936FromUtf16(std::u16string_view(FromWide(text), ::SysStringLen(text)));
}

std::string FirstIpEnabledMac() {
  ComRef<IWbemLocator> locator;
  if (FAILED(::CoCreateInstance(CLSID_WbemLocator, nullptr, CLSCTX_INPROC_SERVER, IID_IWbemLocator,
                                locator.putVoid()))) {
    return {};
  }
  ComRef<IWbemServices> services;
  const Bstr space(L"ROOT\\CIMV2");
  if (FAILED(locator->ConnectServer(space.get(), nullptr, nullptr, nullptr, 0, nullptr, nullptr, services.put()))) {
    return {};
  }
  AllowImpersonation(services.get());
  // The instances in the same order as the scripting route's InstancesOf walks them.
  ComRef<IEnumWbemClassObject> adapters;
  const Bstr className(L"Win32_NetworkAdapterConfiguration");
  if (FAILED(services->CreateInstanceEnum(className.get(), WBEM_FLAG_RETURN_IMMEDIATELY | WBEM_FLAG_FORWARD_ONLY,
                                          nullptr, adapters.put()))) {
    return {};
  }
  AllowImpersonation(adapters.get());
  for (;;) {
    ComRef<IWbemClassObject> adapter;
    ULONG returned = 0;
    if (FAILED(adapters->Next(kWmiWaitMs, 1, adapter.put(), &returned)) || returned == 0 || !adapter) return {};
    // Only the first IP-enabled adapter counts; when it has no address, there is none to send.
    if (IsIpEnabled(adapter.get())) return MacAddressOf(adapter.get());
  }
}

}  // namespace

std::string ReadMacAddress() {
  try {
    ComApartment com(COINIT_MULTITHREADED);
    if (!com.usable()) return {};
    return FirstIpEnabledMac();
  } catch (...) {
    return {};
  }
}

}  // namespace tvl
