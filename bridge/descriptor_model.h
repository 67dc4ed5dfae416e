#pragma once
// What a module's XML descriptor says: effect GUID, effect variant, processing policies, general
// options, initial filter data and the host-parameter-to-filter-data mappings.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

enum class UIVariant : int32_t { CustomUI = 0, StudioUI = 1, LiquidUI = 2 };

enum class ParamType : int32_t {
    Boolean = 0,  // "boolean": host and filter (1 byte, 0 or 1)
    Enum = 1,     // "enum": host only
    Double = 2,   // "double": host and filter (8 bytes)
    Float = 3,    // "float": filter only (4 bytes)
    Byte = 4,     // "byte": filter only (1 byte)
    Integer = 5,  // "integer": host and filter (4 bytes, signed)
    Long = 6,     // "long": filter only (4 bytes, signed)
};

// Processing policies and general options; on when not 0.
struct EffectSettings {
    int32_t InitSeq = 0;
    int32_t StartSeq = 1;
    int32_t ParamSeq = 1;
    int32_t InitScn = 0;
    int32_t StartScn = 1;
    int32_t ParamScn = 1;
    int32_t StartFrm = 0;
    int32_t ParamFrm = 0;
    int32_t InitChng = 0;
    int32_t StartChng = 1;
    int32_t ParamChng = 1;
    int32_t OneInstance = 0;
    int32_t MFDOffset = 0;
    int32_t MFDSize = 0;
    int32_t HighResOnly = 0;
    int32_t NoPreviewOnHighRes = 0;
    int32_t ForceSameSrcDstSize = 0;
    // The filter is given the picture bottom line first whatever the host image's origin, as filters
    // of this interface expect it (the bridge turns the rows of a top-left image around for it).
    int32_t BottomLineFirst = 0;
    int32_t WritesSourceAlpha = 0;  // the filter gives every output pixel the source pixel's alpha itself
};

// One host parameter copied into the filter's private data.
struct ParamMapping {
    int32_t id = 0;
    int32_t offset = 0;
    ParamType hostType = ParamType::Boolean;
    ParamType filterType = ParamType::Boolean;
    int32_t lrcorr = 1;
    int32_t hrcorr = 1;
};

struct EffectDescriptor {
    EffectSettings settings;
    std::wstring guidText;
    UIVariant uiVariant = UIVariant::CustomUI;
    std::unique_ptr<uint8_t[]> initialData;  // inst_data_size bytes, or null
    int32_t initialDataSize = 0;
    std::vector<ParamMapping> params;
};
