#pragma once
// The interface boilerplate, written once: QueryInterface, AddRef, Release and GetRefCount over an
// object's interfaces, with one atomic count shared by all of them.
//
//   class MyEffect : public FxComObject<MyEffect, IFxEffect, IFxCapability> {
//   public:
//       void* findInterface(const FxGuid& iid);   // the interface table: pointer or null
//       ... the interfaces' own operations ...
//   };
//
// A new object starts with a count of 0; the caller takes the first reference. When Release brings
// the count to 0 the object deletes itself.
#include <atomic>

#include "foundation/host_interface.h"

template <typename Derived, typename... Interfaces>
class FxComObject : public Interfaces... {
public:
    int32_t FXCALL QueryInterface(const FxGuid* iid, void** out) override {
        if (!out) return kFxNoInterface;
        void* p = iid ? static_cast<Derived*>(this)->findInterface(*iid) : nullptr;
        *out = p;
        if (!p) return kFxNoInterface;
        AddRef();
        return kFxOk;
    }
    uint32_t FXCALL AddRef() override { return uint32_t(refs_.fetch_add(1) + 1); }
    uint32_t FXCALL Release() override {
        int32_t n = refs_.fetch_sub(1) - 1;
        if (n == 0) delete static_cast<Derived*>(this);
        return uint32_t(n);
    }
    uint32_t FXCALL GetRefCount() override { return uint32_t(refs_.load()); }

    FxComObject() = default;
    FxComObject(const FxComObject&) = delete;
    FxComObject& operator=(const FxComObject&) = delete;

protected:
    virtual ~FxComObject() = default;

private:
    std::atomic<int32_t> refs_{0};
};

// Adds further interfaces to a class built on FxComObject; they share its count and its interface
// table (the class's findInterface answers for them too).
//
//   class Extended : public FxComExtend<Base, IFxDialog1, IFxDialog2> { ... };
template <typename Base, typename... More>
class FxComExtend : public Base, public More... {
public:
    using Base::Base;
    int32_t FXCALL QueryInterface(const FxGuid* iid, void** out) override { return Base::QueryInterface(iid, out); }
    uint32_t FXCALL AddRef() override { return Base::AddRef(); }
    uint32_t FXCALL Release() override { return Base::Release(); }
    uint32_t FXCALL GetRefCount() override { return Base::GetRefCount(); }
};

// Small helper for findInterface: the interface pointer of `self` as `I`, as void*.
template <typename I, typename T>
inline void* fxAs(T* self) {
    return static_cast<void*>(static_cast<I*>(self));
}

// Holds one reference to an interface and releases it when it goes out of scope.
template <typename I>
class FxRef {
public:
    FxRef() = default;
    explicit FxRef(I* p) : p_(p) {}  // adopts a reference that p already carries
    ~FxRef() { reset(); }
    FxRef(const FxRef&) = delete;
    FxRef& operator=(const FxRef&) = delete;
    FxRef(FxRef&& o) noexcept : p_(o.p_) { o.p_ = nullptr; }
    FxRef& operator=(FxRef&& o) noexcept {
        if (this != &o) {
            reset();
            p_ = o.p_;
            o.p_ = nullptr;
        }
        return *this;
    }
    void reset() {
        if (p_) p_->Release();
        p_ = nullptr;
    }
    I* get() const { return p_; }
    I* operator->() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }
    // Out argument for QueryInterface-style calls: void** that fills this holder.
    void** out() {
        reset();
        return reinterpret_cast<void**>(&p_);
    }
    I** put() {
        reset();
        return &p_;
    }

private:
    I* p_ = nullptr;
};

// Asks `from` for interface `iid`; the result holds the reference that QueryInterface added.
template <typename I>
inline FxRef<I> fxQuery(IFxUnknown* from, const FxGuid& iid) {
    FxRef<I> r;
    if (from) from->QueryInterface(&iid, r.out());
    return r;
}
