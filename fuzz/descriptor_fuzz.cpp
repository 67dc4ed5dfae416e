// Feeds arbitrary bytes through the descriptor reader: byte-to-character reading, the XML walk and
// the callbacks that fill a module's record. The first two bytes choose the filter's
// inst_data_size (0 to 1023), the rest is the file. A reading error is the one defined throw.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "bridge/descriptor.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    VDubModuleInstance record;
    record.definition.def.inst_data_size = int32_t((data[0] | (data[1] << 8)) & 0x3FF);
    const std::string bytes(reinterpret_cast<const char*>(data + 2), size - 2);
    try {
        parseDescriptor(record, descriptorText(bytes));
    } catch (const std::out_of_range&) {
        return 0;
    }
    // Whatever was read stays within its bounds.
    const EffectDescriptor& d = record.descriptor;
    if (d.initialData && d.initialDataSize != record.definition.def.inst_data_size) __builtin_trap();
    for (const ParamMapping& p : d.params)
        if (p.offset < 0 || p.offset > 0xFFFF) __builtin_trap();
    return 0;
}
