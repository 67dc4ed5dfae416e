/*
 * Loads a filter module the way a host does and keeps a copy of the definition it registers. The
 * constructor points the file-scope gTarget at its own copy_ only while the module's entry point
 * runs. The addFilter callback in the fixed table copies the module's definition there, and the
 * other callbacks do nothing or report no features. definition_, which ok() tests, is set only
 * when the entry point returns 0.
 */
#include "tests/dialogs/filter_library.h"

#include <cstring>

#include "tests/support/win_child.h"

namespace {

FilterDefinition* gTarget = nullptr;  // where addFilter copies to during an entry-point call

FilterDefinition* VDCALL addFilter(FilterModule*, FilterDefinition* fd, int length) {
    if (gTarget == nullptr || fd == nullptr) return nullptr;
    *gTarget = FilterDefinition{};
    // The target is cleared first and at most sizeof(FilterDefinition) bytes are copied. A shorter
    // definition leaves the rest zero, and a longer one is cut off.
    std::memcpy(static_cast<void*>(gTarget), fd, length < int(sizeof(FilterDefinition)) ? size_t(length) : sizeof(FilterDefinition));
    return gTarget;
}
void VDCALL removeFilter(FilterDefinition*) {}
bool VDCALL noFeature() { return false; }
void VDCALL initVTables(FilterVTbls*) {}
void VDCALL exceptOutOfMemory() {}
void VDCALL except(const char*, ...) {}
long VDCALL cpuFlags() { return 0; }
long VDCALL hostVersion(char*, int) { return 1; }

const FilterFunctions kFunctions = {addFilter,         removeFilter, noFeature, noFeature,  initVTables,
                                    exceptOutOfMemory, except,       cpuFlags,  hostVersion};

}  // namespace

const FilterFunctions* testFilterFunctions() { return &kFunctions; }

FilterLibrary::FilterLibrary(const wchar_t* file, const char* entryPoint) {
    const std::wstring path = testProgramDir() + file;
    library_ = LoadLibraryW(path.c_str());
    if (library_ == nullptr) {
        error_ = "cannot load the library";
        return;
    }
    init_ = reinterpret_cast<FilterModuleInitProc>(reinterpret_cast<void*>(GetProcAddress(library_, entryPoint)));
    if (init_ == nullptr) {
        error_ = std::string("no ") + entryPoint;
        return;
    }
    module_.next = &module_;
    module_.hInstModule = library_;
    module_.initProc = init_;
    gTarget = &copy_;
    version_ = 0;
    compatible_ = 0;
    initResult_ = init_(&module_, &kFunctions, version_, compatible_);
    // Clearing gTarget makes any addFilter call after the entry point returns copy nothing and
    // return null.
    gTarget = nullptr;
    if (initResult_ != 0) {
        error_ = "the entry point failed";
        return;
    }
    copy_.module = &module_;
    definition_ = &copy_;
}
