// What a newer filter asks for when it is shown a frame of the editor's kind, learnt once when its
// module is loaded, so that the list of effects can say which ones will pass their frames through.
#include "bridge/filter_probe.h"

#include "bridge/bridge_log.h"
#include "bridge/filter_instance.h"

FilterRefusal probeFilterRefusal(const VDubModuleInstance& filter) {
    if (filter.moduleVersion < 12 || filter.definition.def.paramProc == nullptr) return FilterRefusal::None;
    FilterInstance instance(filter);
    instance.join();
    FilterRefusal refusal = FilterRefusal::None;
    if (instance.handle(FilterEvent::Initialise, 0)) refusal = instance.probeStandInFrame(0);
    instance.leave(0);
    return refusal;
}

void noteFilterRefusalsOnce() {
    static const bool noted = [] {
        for (const VDubModuleInstance* filter : ModuleRegistry()) {
            if (!filter->fromFile || !filter->offered) continue;
            const FilterRefusal refusal = probeFilterRefusal(*filter);
            if (refusal == FilterRefusal::None) continue;
            bridgeLog().Write(0, L"%ls\"%ls\" %ls: its frames will pass through", kPluginNoteMarkW,
                              filterText(filter->definition.name).c_str(), refusalText(refusal));
        }
        return true;
    }();
    (void)noted;
}
