#pragma once

#include <utility>

#include "platform/com/IUnknown.h"

namespace korvane::com {

// A counted reference to an interface: AddRef when copied in, Release when
// let go.
template <class I>
class ComPtr {
 public:
  ComPtr() = default;
  ComPtr(std::nullptr_t) {}
  // Takes a new reference to `p`.
  explicit ComPtr(I* p) : p_(p) {
    if (p_ != nullptr) p_->AddRef();
  }
  ComPtr(const ComPtr& other) : ComPtr(other.p_) {}
  ComPtr(ComPtr&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
  ComPtr& operator=(ComPtr other) noexcept {
    std::swap(p_, other.p_);
    return *this;
  }
  ~ComPtr() { Reset(); }

  // Adopts a reference the caller already counted (an out-pointer's).
  static ComPtr Adopt(I* p) {
    ComPtr result;
    result.p_ = p;
    return result;
  }

  I* Get() const { return p_; }
  I* operator->() const { return p_; }
  I& operator*() const { return *p_; }
  explicit operator bool() const { return p_ != nullptr; }

  void Reset() {
    if (I* p = std::exchange(p_, nullptr)) p->Release();
  }
  // Hands the reference to the caller, who must release it.
  I* Detach() { return std::exchange(p_, nullptr); }

  // Lets go of the current reference and returns the slot for an
  // out-pointer, to be filled with a counted reference.
  void** ReceiveVoid() {
    Reset();
    return reinterpret_cast<void**>(&p_);
  }
  I** Receive() {
    Reset();
    return &p_;
  }

  // Asks the object for interface U.
  template <class U>
  HRESULT As(ComPtr<U>& out) const {
    if (p_ == nullptr) {
      out.Reset();
      return E_POINTER;
    }
    return p_->QueryInterface(U::kIid, out.ReceiveVoid());
  }

 private:
  I* p_ = nullptr;
};

}  // namespace korvane::com
