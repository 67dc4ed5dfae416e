// Registration, creation, interfaces and reference counts of the bridge's effects.
#include <atomic>
#include <cstdlib>
#include <new>

#include "bridge/module_registry.h"
#include "tests/bridge_effects/effects_fixture.h"

// Counts every allocation of this program, the bridge's code included, so a test can show that a
// frame allocates nothing.
static std::atomic<long> g_allocations{0};
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"  // new and delete here pair malloc and free
// Checks how the bridge registers one effect per ModuleRegistry entry, which interfaces
// createBridgeEffect answers for each probe GUID, how a single reference count serves all of them,
// and that rendering frames allocates nothing. The replaced global operator new counts each
// allocation in g_allocations and takes memory from malloc. A zero-size request is turned into one
// byte, because operator new must return a distinct non-null pointer. The operator delete forms
// return the memory with free. The allocation test reads the counter around a run of Process calls
// and expects no change.
void* operator new(size_t size) {
    ++g_allocations;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace {

using Registration = BridgeTest;

TEST_F(Registration, OneEffectPerModuleInRegistryOrder) {
    // Registering goes through the host's registrar, and the overall status is returned.
    ASSERT_EQ(host.registerEffects(bridgePlugin()), kFxOk);
    const std::vector<VDubModuleInstance*>& registry = ModuleRegistry();
    ASSERT_EQ(host.effects().size(), registry.size());
    for (size_t i = 0; i < registry.size(); ++i) {
        const RegisteredEffect& r = host.effects()[i];
        // Effects are registered in registry order, so index i matches the module at i.
        EXPECT_EQ(r.guid, registry[i]->effectGuid);
        EXPECT_EQ(r.vendor, L"Mossvale's VD-Filter");
        EXPECT_EQ(r.version, L"1.0");  // the major and minor number of the version, as editors know it
        EXPECT_EQ(r.scalar, 1.0);
        EXPECT_EQ(r.counts[0], 1);
        EXPECT_EQ(r.counts[1], 4);
        EXPECT_TRUE(r.hasOptions);
        EXPECT_EQ(r.options[0], 1);
        const std::wstring suffix = L"Korvex (V3.1.1)";
        ASSERT_GE(r.name.size(), suffix.size());
        EXPECT_EQ(r.name.substr(r.name.size() - suffix.size()), suffix);
    }
    // The calls for one module, in order, each registration followed by Clear.
    const std::vector<std::string>& calls = host.descriptor().calls;
    // The first ten calls belong to the first module. After Clear, the next module starts over.
    ASSERT_GE(calls.size(), 10u);
    EXPECT_EQ(calls[0], "SetVendor(Mossvale's VD-Filter)");
    EXPECT_EQ(calls[1].rfind("SetName(", 0), 0u);
    EXPECT_EQ(calls[2].rfind("SetDescription(", 0), 0u);
    EXPECT_EQ(calls[3].rfind("SetGuid(", 0), 0u);
    EXPECT_EQ(calls[4], "SetVersion(1.0)");
    EXPECT_EQ(calls[5], "SetOptions(1,0,0)");
    EXPECT_EQ(calls[6], "SetScalar(1)");
    EXPECT_EQ(calls[7], "SetCounts(1,4)");
    EXPECT_EQ(calls[8], "RegisterEffect()");
    EXPECT_EQ(calls[9], "Clear()");
    // The probe registers as "Probe".
    bool found = false;
    // One of the registered names must be the probe's.
    for (const RegisteredEffect& r : host.effects()) found |= r.name == L"ProbeKorvex (V3.1.1)";
    EXPECT_TRUE(found);
}

TEST_F(Registration, LastStatusIsReturnedAndNoModuleIsSkipped) {
    // Every RegisterEffect call returns 5. The bridge passes back the last status and still
    // registers each module.
    host.registrar().registerStatus = 5;
    EXPECT_EQ(host.registerEffects(bridgePlugin()), 5);
    EXPECT_EQ(host.registrar().registered.size(), ModuleRegistry().size());
}

TEST_F(Registration, InterfacesPerVariant) {
    const FxGuid all[] = {IID_FxBase, IID_FxEffect, IID_FxSequence, IID_FxCapability, IID_FxDialog1, IID_FxDialog2};
    struct Case {
        int guidNumber;
        int answered;  // the first n identifiers of `all`
    };
    // GUID 1 answers all six interfaces, while GUIDs 10 and 11 lack both dialog interfaces.
    for (Case c : {Case{1, 6}, Case{10, 4}, Case{11, 4}}) {
        const FxGuid id = probeGuid(c.guidNumber);
        IFxEffect* effect = createBridgeEffect(&id);
        ASSERT_TRUE(effect);
        // A newly created effect holds no references until AddRef.
        EXPECT_EQ(effect->GetRefCount(), 0u);
        EXPECT_EQ(effect->AddRef(), 1u);
        for (int i = 0; i < 6; ++i) {
            // out is preset to a non-null value, so a failed query can be seen clearing it.
            void* out = reinterpret_cast<void*>(1);
            const int32_t r = effect->QueryInterface(&all[i], &out);
            if (i < c.answered) {
                ASSERT_EQ(r, kFxOk);
                ASSERT_NE(out, nullptr);
                auto* unknown = static_cast<IFxUnknown*>(out);
                // The count is 2: one reference from AddRef and one from this query, shared by
                // every interface.
                EXPECT_EQ(unknown->GetRefCount(), 2u) << "one count for all interfaces";
                void* again = nullptr;
                EXPECT_EQ(unknown->QueryInterface(&IID_FxEffect, &again), kFxOk);
                // Querying IID_FxEffect from any interface returns the effect pointer itself.
                EXPECT_EQ(again, static_cast<void*>(effect));
                static_cast<IFxUnknown*>(again)->Release();
                unknown->Release();
            } else {
                EXPECT_EQ(r, kFxNoInterface);
                EXPECT_EQ(out, nullptr);
            }
        }
        const FxGuid unknownId = probeGuid(99);
        void* out = nullptr;
        EXPECT_EQ(effect->QueryInterface(&unknownId, &out), kFxNoInterface);
        FxRef<IFxCapability> capability = fxQuery<IFxCapability>(effect, IID_FxCapability);
        // Of the two identifiers tried, only CAP_FxSupported is supported, and index 3 gives 0 as
        // both integer and real.
        EXPECT_EQ(capability->Supports(&CAP_FxSupported), 1);
        EXPECT_EQ(capability->Supports(&IID_FxEffect), 0);
        EXPECT_EQ(capability->GetCapabilityValue(3), 0);
        EXPECT_EQ(capability->GetCapabilityReal(3), 0.0);
        capability.reset();
        // Releasing the last reference returns 0.
        EXPECT_EQ(effect->Release(), 0u);  // destroyed
    }
}

TEST_F(Registration, UnknownGuidCreatesNothing) {
    const FxGuid none = probeGuid(200);
    EXPECT_EQ(createBridgeEffect(&none), nullptr);
    // A null GUID pointer also yields no effect.
    EXPECT_EQ(createBridgeEffect(nullptr), nullptr);
}

// The per-frame pipeline allocates nothing: frames through Process with every policy firing
// (sequence, scene, every-frame start, re-initialisation, typed parameter reads), counted by this
// program's operator new, which the bridge's code linked into it uses too.
TEST_F(Registration, FramesAllocateNothing) {
    // These modules cover sequence and scene events, starts on every frame, re-initialisation and
    // typed parameter reads.
    for (const char* module : {"probe_startfrm", "probe_studio", "probe_initscn", "probe_custom"}) {
        auto e = make(module);
        HostImage* source = image(720, 8);
        HostImage* destination = image(720, 8);
        // The image references and the input list are built before the counter is read, so setting
        // up is not counted.
        HostImageRef* in = host.scope().make<HostImageRef>(source);
        HostImageRef* out = host.scope().make<HostImageRef>(destination);
        in->hostAddRef();
        out->hostAddRef();
        IFxImageRef* refs[1] = {in};
        const FxInputList list{refs, refs + 1, refs + 1};
        // Process is called directly, with the effect's own parameter set and render settings.
        IFxEffect* effect = e->effect();
        FxRef<IFxSequence> sequence = fxQuery<IFxSequence>(effect, IID_FxSequence);
        const long before = g_allocations.load();
        for (int32_t frame = 0; frame < 8; ++frame) {
            // Ending and starting the sequence at frame 4 adds sequence events to the counted run.
            if (frame == 4) {
                sequence->EndSequence(nullptr, nullptr);
                sequence->StartSequence(nullptr, nullptr);
            }
            // frame % 3 gives 0, 1, 2, 0, 1, 2, 0, 1, so loop frames 0, 3 and 6 each begin a
            // scene.
            e->renderSettings().state.currentFrame = frame % 3;
            EXPECT_EQ(effect->Process(out, &list, &e->paramSet(), &e->renderSettings(), nullptr), kFxOk);
        }
        // Any allocation during the eight Process calls shows up as a nonzero difference.
        EXPECT_EQ(g_allocations.load() - before, 0) << module;
    }
}

}  // namespace
