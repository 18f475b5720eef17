#pragma once
// WebView2 reports back through small COM objects with one `Invoke` each. Microsoft's WRL
// makes them from lambdas; mingw has no WRL, so this does the same for the few the host uses.
#include <windows.h>

#include <atomic>
#include <functional>
#include <type_traits>
#include <utility>

namespace ondalume::windows_host {

template <typename Interface, const IID& kInterfaceId, typename... Args>
class ComCallback final : public Interface {
 public:
  explicit ComCallback(std::function<HRESULT(Args...)> body) : body_(std::move(body)) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** out) override {
    if (!out) return E_POINTER;
    if (IsEqualIID(id, IID_IUnknown) || IsEqualIID(id, kInterfaceId)) {
      *out = static_cast<Interface*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }
  HRESULT STDMETHODCALLTYPE Invoke(Args... args) override { return body_(args...); }

 private:
  std::function<HRESULT(Args...)> body_;
  std::atomic<ULONG> references_{1};
};

// A new callback whose one reference the caller hands to WebView2 and then releases.
template <typename Interface, const IID& kInterfaceId, typename... Args>
Interface* make_callback(std::type_identity_t<std::function<HRESULT(Args...)>> body) {
  return new ComCallback<Interface, kInterfaceId, Args...>(std::move(body));
}

}  // namespace ondalume::windows_host
