/*
 * Implements the host's reference accounting. Each TrackedObject keeps an atomic count that the
 * plug-in sees and a separate count of the host's share, and records each interface pointer it
 * exposes in its ledger's map, so a pointer a plug-in hands back can be traced to its object. A
 * HostScope frees its clean objects on close and moves leaked ones, and what they reach, into the
 * ledger's graveyard, which the ledger's destructor empties. One mutex serializes the ledger's
 * map, problem list and graveyard.
 */
#include "host/ref_ledger.h"

#include <algorithm>

TrackedObject::TrackedObject(HostScope& scope, std::string label)
    : scope_(&scope), ledger_(scope.ledger()), label_(std::move(label)) {}

TrackedObject::~TrackedObject() {
    // Unmaps each exposed pointer, so a later lookup of a freed object's pointer returns null.
    for (const void* p : pointers_) ledger_.remove(p);
}

void TrackedObject::registerPointer(const void* interfacePointer) {
    pointers_.push_back(interfacePointer);
    ledger_.add(interfacePointer, this);
}

int32_t TrackedObject::queryInterface(const FxGuid* iid, void** out) {
    // A null out pointer gets nothing written; a null iid counts as an unknown interface and
    // clears *out.
    if (!out) return kFxNoInterface;
    void* p = iid ? findInterface(*iid) : nullptr;
    *out = p;
    if (!p) return kFxNoInterface;
    addRef();
    return kFxOk;
}

uint32_t TrackedObject::addRef() {
    // Returns the new count, clamped to 0 when over-releases have taken it negative.
    int32_t n = refs_.fetch_add(1) + 1;
    return uint32_t(n < 0 ? 0 : n);
}

uint32_t TrackedObject::release() {
    int32_t n = refs_.fetch_sub(1) - 1;
    // Any release that drops the count below the host's share is noted: the host holds 1 and the
    // plug-in holds none, so a plug-in Release takes the count from 1 to 0, which is below 1.
    if (n < hostHeld_.load())
        ledger_.note("released once too often: " + label_ + " (count " + std::to_string(n) + ", host holds " +
                     std::to_string(hostHeld_.load()) + ")");
    return uint32_t(n < 0 ? 0 : n);
}

void TrackedObject::hostAddRef() {
    hostHeld_.fetch_add(1);
    refs_.fetch_add(1);
}

// Only the host's share rises, because the count already includes the reference the plug-in handed
// over; a later hostRelease balances both counts.
void TrackedObject::hostAdopt() { hostHeld_.fetch_add(1); }

void TrackedObject::hostRelease() {
    hostHeld_.fetch_sub(1);
    refs_.fetch_sub(1);
}

// ---------------------------------------------------------------------------------------------

HostScope::HostScope(RefLedger& ledger, std::string name) : ledger_(ledger), name_(std::move(name)) {}

HostScope::~HostScope() { close(); }

bool HostScope::owns(const TrackedObject* object) const {
    return std::any_of(objects_.begin(), objects_.end(), [&](const auto& o) { return o.get() == object; });
}

static std::string leakLine(const TrackedObject& o, const std::string& scope) {
    return "leaked " + std::to_string(o.extraRefs()) + " reference(s) to " + o.label() + " (" + scope + ")";
}

std::vector<std::string> HostScope::audit() const {
    std::vector<std::string> lines;
    for (const auto& o : objects_)
        if (o->extraRefs() > 0) lines.push_back(leakLine(*o, name_));
    return lines;
}

void HostScope::close() {
    // Objects are taken out of the scope first: an object's destructor may not reach back into it.
    std::vector<std::unique_ptr<TrackedObject>> objects;
    objects.swap(objects_);
    std::vector<const TrackedObject*> reached;  // what leaked objects give access to stays alive
    for (const auto& o : objects)
        if (o->extraRefs() > 0 && o->reaches()) reached.push_back(o->reaches());
    for (auto& o : objects) {
        if (o->extraRefs() > 0) {
            ledger_.note(leakLine(*o, name_));
            // Buried, not freed, so a pointer the plug-in still holds points to live memory until
            // the ledger ends.
            ledger_.bury(std::move(o));
        } else if (std::find(reached.begin(), reached.end(), o.get()) != reached.end()) {
            ledger_.bury(std::move(o));
        }
    }
    // Frees the objects still held here, the clean ones; the entries that were buried are now
    // empty.
    objects.clear();
}

// ---------------------------------------------------------------------------------------------

RefLedger::~RefLedger() {
    // The graveyard is moved out under the lock and destroyed after it is released, because each
    // destroyed object's destructor calls remove, which takes the same mutex.
    std::vector<std::unique_ptr<TrackedObject>> graveyard;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        graveyard.swap(graveyard_);
    }
    graveyard.clear();
}

void RefLedger::note(std::string problem) {
    std::lock_guard<std::mutex> lock(mutex_);
    problems_.push_back(std::move(problem));
}

std::vector<std::string> RefLedger::problems() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return problems_;
}

TrackedObject* RefLedger::find(const void* interfacePointer) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = pointers_.find(interfacePointer);
    return it == pointers_.end() ? nullptr : it->second;
}

void RefLedger::add(const void* pointer, TrackedObject* object) {
    std::lock_guard<std::mutex> lock(mutex_);
    pointers_[pointer] = object;
}

void RefLedger::remove(const void* pointer) {
    std::lock_guard<std::mutex> lock(mutex_);
    pointers_.erase(pointer);
}

void RefLedger::bury(std::unique_ptr<TrackedObject> object) {
    std::lock_guard<std::mutex> lock(mutex_);
    graveyard_.push_back(std::move(object));
}
