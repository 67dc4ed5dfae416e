// The module entry points' work: registering a module's definitions with the host, answering with
// the interface version, and removing them again.
#include <gtest/gtest.h>

#include <iterator>
#include <vector>

#include "vdfilter/registration.h"

namespace {

// A host's side of registration: records every call; refuses the definition named `refused`.
struct Host {
    // Every definition offered, in call order, including a refused one.
    static inline std::vector<FilterDefinition*> offered;
    static inline std::vector<int> lengths;
    static inline std::vector<FilterModule*> modules;
    static inline std::vector<FilterDefinition*> removed;
    // Compared by address, so only that exact definition is refused.
    static inline const FilterDefinition* refused = nullptr;
    // The slot is chosen by the number of offers so far, so a refused offer still uses up its
    // index. A fifth offer gets nullptr.
    static inline FilterDefinition copies[4];  // the host's handles: its own copies

    // Returns the host's copy and never the definition itself, so a test can tell a kept handle
    // from the pointer it passed in.
    static FilterDefinition* VDCALL addFilter(FilterModule* fm, FilterDefinition* fd, int length) {
        offered.push_back(fd);
        lengths.push_back(length);
        modules.push_back(fm);
        if (fd == refused || offered.size() > std::size(copies)) return nullptr;
        FilterDefinition* copy = &copies[offered.size() - 1];
        *copy = *fd;
        return copy;
    }
    static void VDCALL removeFilter(FilterDefinition* fd) { removed.push_back(fd); }

    // The copies keep their contents. Clearing offered makes the next offer use slot 0 again.
    static void reset() {
        offered.clear();
        lengths.clear();
        modules.clear();
        removed.clear();
        refused = nullptr;
    }
    // Only addFilter and removeFilter are set; every other entry is zero.
    static FilterFunctions functions() {
        FilterFunctions ff{};
        ff.addFilter = addFilter;
        ff.removeFilter = removeFilter;
        return ff;
    }
};

// The versions start at -1 so that a test can see whether they were written. The handles start
// null.
class VdFilterRegistration : public testing::Test {
protected:
    void SetUp() override { Host::reset(); }
    FilterModule module{};
    FilterDefinition a{}, b{}, c{};
    FilterDefinition* const definitions[3] = {&a, &b, &c};
    FilterDefinition* handles[3] = {};
    int version = -1, compatible = -1;
};

}  // namespace

TEST_F(VdFilterRegistration, RegistersEachDefinitionInOrderAndAnswersTheVersions) {
    const FilterFunctions ff = Host::functions();
    ASSERT_EQ(registerFilters(&module, &ff, definitions, 3, handles, version, compatible), 0);
    EXPECT_EQ(Host::offered, std::vector<FilterDefinition*>({&a, &b, &c}));
    // Each definition is offered as the whole record, sizeof(FilterDefinition) bytes.
    EXPECT_EQ(Host::lengths, std::vector<int>(3, int(sizeof(FilterDefinition))));
    EXPECT_EQ(Host::modules, std::vector<FilterModule*>(3, &module));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(handles[i], &Host::copies[i]) << i;
    EXPECT_EQ(version, kVDFilterVersion);
    EXPECT_EQ(compatible, kVDFilterCompatibleVersion);

    // A module of one filter that keeps no handle (the test modules).
    Host::offered.clear();
    // With no handle array the host's handle is simply not kept; registration still succeeds.
    EXPECT_EQ(registerFilter(&module, &ff, a, nullptr, version, compatible), 0);
    EXPECT_EQ(Host::offered, std::vector<FilterDefinition*>({&a}));
}

TEST_F(VdFilterRegistration, AHostThatCannotOrWillNotRegisterGetsAFailure) {
    const FilterFunctions full = Host::functions();
    FilterFunctions noAddFilter = full;
    noAddFilter.addFilter = nullptr;
    const struct Case {
        const char* name;
        const FilterFunctions* ff;
        const FilterDefinition* refused;
        std::vector<FilterDefinition*> offered;
        // Handles 0 to kept - 1 are expected to be set and the rest null.
        int kept;  // handles kept, from the first
    } cases[] = {
        {"no callback table", nullptr, nullptr, {}, 0},
        {"no addFilter", &noAddFilter, nullptr, {}, 0},
        {"the second refused", &full, &b, {&a, &b}, 1},
        {"the first refused", &full, &a, {&a}, 0},
    };
    for (const Case& t : cases) {
        Host::reset();
        // A fresh array per case, so no handle from an earlier case is counted.
        FilterDefinition* kept[3] = {};
        Host::refused = t.refused;
        version = compatible = -1;
        EXPECT_EQ(registerFilters(&module, t.ff, definitions, 3, kept, version, compatible), 1) << t.name;
        EXPECT_EQ(Host::offered, t.offered) << t.name << ": nothing after a refusal is offered";
        // The refused definition's slot is written with the null the host returned, so only the
        // handles before it are non-null.
        for (int i = 0; i < 3; ++i) EXPECT_EQ(kept[i] != nullptr, i < t.kept) << t.name << ", handle " << i;
        EXPECT_EQ(version, -1) << t.name;
        EXPECT_EQ(compatible, -1) << t.name;
    }
}

TEST_F(VdFilterRegistration, UnregisteringRemovesEachKeptHandleOnce) {
    const FilterFunctions ff = Host::functions();
    // c's slot holds null after registration, so it is skipped when unregistering.
    Host::refused = &c;  // a and b registered, c refused
    ASSERT_EQ(registerFilters(&module, &ff, definitions, 3, handles, version, compatible), 1);
    unregisterFilters(&ff, handles, 3);
    EXPECT_EQ(Host::removed, std::vector<FilterDefinition*>({&Host::copies[0], &Host::copies[1]}));
    // Each handle is forgotten after it is removed, which is what makes the second call do
    // nothing.
    for (FilterDefinition* h : handles) EXPECT_EQ(h, nullptr);
    unregisterFilters(&ff, handles, 3);
    EXPECT_EQ(Host::removed.size(), 2u) << "a second call removes nothing";

    // Without the host's removeFilter the handles are forgotten all the same.
    FilterFunctions noRemoveFilter = ff;
    noRemoveFilter.removeFilter = nullptr;
    const FilterFunctions* const withoutRemoveFilter[] = {nullptr, &noRemoveFilter};
    for (const FilterFunctions* without : withoutRemoveFilter) {
        Host::offered.clear();
        // Registration still goes through the full table. Clearing offered reuses copies 0 and 1
        // for the new handles.
        ASSERT_EQ(registerFilters(&module, &ff, definitions, 2, handles, version, compatible), 0);
        unregisterFilters(without, handles, 2);
        EXPECT_EQ(handles[0], nullptr);
        EXPECT_EQ(handles[1], nullptr);
    }
    // Nothing was added by either run, because removeFilter was never reachable.
    EXPECT_EQ(Host::removed.size(), 2u);
}
