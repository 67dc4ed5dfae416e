#pragma once
// Reference accounting of the test host's objects.
//
// Every host object keeps the count the plug-in sees and, beside it, how many of those references
// the host itself holds. A plug-in Release that takes the count below the host's own share is an
// over-release and is noted at once; an object whose life ends with a count above the host's share
// was leaked by the plug-in. Host objects never delete themselves: a HostScope owns them, and when
// the scope closes it audits each one. Leaked objects are kept alive until the ledger ends, so a
// plug-in that still holds a pointer does not touch freed memory.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "foundation/host_interface.h"

class RefLedger;
class HostScope;

class TrackedObject {
public:
    TrackedObject(HostScope& scope, std::string label);
    virtual ~TrackedObject();
    TrackedObject(const TrackedObject&) = delete;
    TrackedObject& operator=(const TrackedObject&) = delete;

    // The interface table: the pointer for `iid`, or null.
    virtual void* findInterface(const FxGuid& iid) = 0;
    // An object of the same scope that this one gives access to (an image reference's image): when
    // this object is leaked, that one is kept alive with it.
    virtual TrackedObject* reaches() const { return nullptr; }

    // The four common operations, as the plug-in calls them.
    int32_t queryInterface(const FxGuid* iid, void** out);
    uint32_t addRef();
    uint32_t release();
    uint32_t refCount() const { return uint32_t(refs_.load() < 0 ? 0 : refs_.load()); }

    // The host's own share of the count.
    void hostAddRef();   // the host takes a reference
    void hostAdopt();    // the host takes over a reference the plug-in handed to it
    void hostRelease();  // the host gives one of its references back
    int32_t extraRefs() const { return refs_.load() - hostHeld_.load(); }  // > 0: held by the plug-in

    const std::string& label() const { return label_; }
    void setLabel(std::string label) { label_ = std::move(label); }
    HostScope& scope() const { return *scope_; }  // valid while the object's scope is open
    RefLedger& ledger() const { return ledger_; }

protected:
    void registerPointer(const void* interfacePointer);

private:
    HostScope* scope_;
    RefLedger& ledger_;
    std::string label_;
    std::atomic<int32_t> refs_{0};
    std::atomic<int32_t> hostHeld_{0};
    std::vector<const void*> pointers_;
};

// Base of every host object: the common operations of each listed interface act on one count.
template <typename Derived, typename... Interfaces>
class HostObject : public TrackedObject, public Interfaces... {
public:
    HostObject(HostScope& scope, std::string label) : TrackedObject(scope, std::move(label)) {
        (registerPointer(static_cast<Interfaces*>(this)), ...);
    }
    int32_t FXCALL QueryInterface(const FxGuid* iid, void** out) override { return queryInterface(iid, out); }
    uint32_t FXCALL AddRef() override { return addRef(); }
    uint32_t FXCALL Release() override { return release(); }
    uint32_t FXCALL GetRefCount() override { return refCount(); }
};

// Owns host objects of one lifetime (the host, an effect instance, a frame) and audits them when it
// closes.
class HostScope {
public:
    HostScope(RefLedger& ledger, std::string name);
    ~HostScope();  // closes
    HostScope(const HostScope&) = delete;
    HostScope& operator=(const HostScope&) = delete;

    template <typename T, typename... Args>
    T* make(Args&&... args) {
        T* object = new T(*this, std::forward<Args>(args)...);
        objects_.emplace_back(object);
        return object;
    }
    bool owns(const TrackedObject* object) const;
    // One line per object that now carries references beyond the host's own.
    std::vector<std::string> audit() const;
    // Audits, frees what is clean and hands leaked objects, and what they reach, to the ledger. The
    // scope is then empty.
    void close();

    RefLedger& ledger() const { return ledger_; }
    const std::string& name() const { return name_; }

private:
    RefLedger& ledger_;
    std::string name_;
    std::vector<std::unique_ptr<TrackedObject>> objects_;
};

class RefLedger {
public:
    RefLedger() = default;
    ~RefLedger();
    RefLedger(const RefLedger&) = delete;
    RefLedger& operator=(const RefLedger&) = delete;

    void note(std::string problem);
    std::vector<std::string> problems() const;

    // The host object behind an interface pointer a plug-in hands back, or null for a foreign one.
    template <typename T>
    T* lookup(const void* interfacePointer) const {
        return dynamic_cast<T*>(find(interfacePointer));
    }
    TrackedObject* find(const void* interfacePointer) const;

private:
    friend class TrackedObject;
    friend class HostScope;
    void add(const void* pointer, TrackedObject* object);
    void remove(const void* pointer);
    void bury(std::unique_ptr<TrackedObject> object);

    mutable std::mutex mutex_;
    std::vector<std::string> problems_;
    std::unordered_map<const void*, TrackedObject*> pointers_;
    std::vector<std::unique_ptr<TrackedObject>> graveyard_;
};
