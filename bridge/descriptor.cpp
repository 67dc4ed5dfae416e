/*
 * Reads an effect's XML descriptor file into its module record. readDescriptor reads the file's
 * bytes, descriptorText widens them, and parseDescriptor runs XmlParser with DescriptorCallbacks
 * bound to the module. The callbacks track where in the element tree the parser stands: outside,
 * in the descriptor, in VDUB, or in one of its three sections. From that they fill the
 * descriptor's GUID text, UI variant, settings, initial instance data and parameter mappings. When
 * reading fails, the descriptor is reset to empty and the reason is kept in descriptorProblem.
 */
#include "bridge/descriptor.h"

#include <cerrno>
#include <cstdio>
#include <exception>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "bridge/bridge_log.h"

namespace {

// Gives −1 for any character that is not a hex digit; callers test for that.
int hexDigit(wchar_t c) {
    if (c >= L'0' && c <= L'9') return int(c - L'0');
    if (c >= L'a' && c <= L'f') return int(c - L'a' + 10);
    if (c >= L'A' && c <= L'F') return int(c - L'A' + 10);
    return -1;
}

// Space, and the control characters tab through carriage return (9 to 13).
bool isSpace(wchar_t c) { return c == L' ' || (c >= L'\t' && c <= L'\r'); }

// A hexadecimal number of at most `width` characters (an optional "0x" prefix counts towards the
// width), after leading white space; nothing when the text does not begin with a hex digit.
std::optional<int32_t> hexNumber(const std::wstring& t, size_t width) {
    // The width counts from the first character after white space. For " 0x1A2B" with width 4, the
    // end falls two characters past the prefix, so the value is 0x1A = 26. Without the prefix,
    // "1A2B" reads as 6699.
    size_t i = 0;
    while (i < t.size() && isSpace(t[i])) ++i;
    const size_t end = std::min(t.size(), i + width);
    // The prefix is skipped only when a hex digit follows it, so "0x" on its own reads as 0 from
    // its leading '0'.
    if (i + 2 < end && t[i] == L'0' && (t[i + 1] == L'x' || t[i + 1] == L'X') && hexDigit(t[i + 2]) >= 0) i += 2;
    if (i >= end || hexDigit(t[i]) < 0) return std::nullopt;
    int32_t v = 0;
    for (; i < end && hexDigit(t[i]) >= 0; ++i) v = v * 16 + hexDigit(t[i]);
    return v;
}

// Matches are exact and case-sensitive. Both sides accept boolean, double and integer; only the
// host side accepts enum, and only the filter side accepts float, byte and long.
std::optional<ParamType> typeKeyword(const std::wstring& t, bool host) {
    if (t == L"boolean") return ParamType::Boolean;
    if (t == L"double") return ParamType::Double;
    if (t == L"integer") return ParamType::Integer;
    if (host) {
        if (t == L"enum") return ParamType::Enum;
    } else {
        if (t == L"float") return ParamType::Float;
        if (t == L"byte") return ParamType::Byte;
        if (t == L"long") return ParamType::Long;
    }
    return std::nullopt;
}

// The settings table: field, short element (or none), grouping element and attribute.
struct SettingRow {
    // A pointer to the EffectSettings field that this row writes.
    int32_t EffectSettings::*field;
    const wchar_t* shortName;
    const wchar_t* group;
    const wchar_t* attribute;
};

// A row with a short name is read from an element of that name. Every row is also read from its
// attribute on the grouping element, so atSequenceBegin alone can set three fields.
const SettingRow kSettingRows[] = {
    {&EffectSettings::InitSeq, L"InitSeq", L"atSequenceBegin", L"InitProc"},
    {&EffectSettings::StartSeq, L"StartSeq", L"atSequenceBegin", L"StartProc"},
    {&EffectSettings::ParamSeq, L"ParamSeq", L"atSequenceBegin", L"ReadParams"},
    {&EffectSettings::InitScn, L"InitScn", L"atSceneBegin", L"InitProc"},
    {&EffectSettings::StartScn, L"StartScn", L"atSceneBegin", L"StartProc"},
    {&EffectSettings::ParamScn, L"ParamScn", L"atSceneBegin", L"ReadParams"},
    {&EffectSettings::StartFrm, L"StartFrm", L"atEveryFrame", L"StartProc"},
    {&EffectSettings::ParamFrm, L"ParamFrm", L"atEveryFrame", L"ReadParams"},
    {&EffectSettings::InitChng, L"InitChng", L"atParamChange", L"InitProc"},
    {&EffectSettings::StartChng, L"StartChng", L"atParamChange", L"StartProc"},
    {&EffectSettings::ParamChng, L"ParamChng", L"atParamChange", L"ReadParams"},
    {&EffectSettings::OneInstance, L"SnglInst", L"General", L"OneInstance"},
    {&EffectSettings::MFDOffset, nullptr, L"General", L"MFDOffset"},
    {&EffectSettings::MFDSize, nullptr, L"General", L"MFDSize"},
    {&EffectSettings::HighResOnly, nullptr, L"General", L"HighResOnly"},
    {&EffectSettings::NoPreviewOnHighRes, nullptr, L"General", L"NoPreviewOnHighRes"},
    {&EffectSettings::ForceSameSrcDstSize, nullptr, L"General", L"ForceSameSrcDstSize"},
    {&EffectSettings::BottomLineFirst, nullptr, L"General", L"BottomLineFirst"},
    {&EffectSettings::WritesSourceAlpha, nullptr, L"General", L"WritesSourceAlpha"},
};

}  // namespace

// Accumulates in 64 bits with a cap, then clamps. "12px" gives 12, text with no digits gives 0,
// "99999999999" gives INT32_MAX, and "-99999999999" as well as "-2147483648" give INT32_MIN.
int32_t descriptorInteger(const std::wstring& t) {
    size_t i = 0;
    while (i < t.size() && isSpace(t[i])) ++i;
    bool negative = false;
    if (i < t.size() && (t[i] == L'+' || t[i] == L'-')) negative = t[i++] == L'-';
    int64_t v = 0;
    for (; i < t.size() && t[i] >= L'0' && t[i] <= L'9'; ++i) {
        v = v * 10 + (t[i] - L'0');
        // Capping at INT32_MAX + 1 keeps long digit strings from overflowing, and it still leaves
        // INT32_MIN reachable after negation.
        if (v > int64_t(INT32_MAX) + 1) v = int64_t(INT32_MAX) + 1;
    }
    if (negative) v = -v;
    if (v > INT32_MAX) v = INT32_MAX;
    return int32_t(v);
}

void DescriptorCallbacks::foundNode(const std::wstring& name, const std::wstring& attributes) {
    bridgeLog().Write(0, L"foundNode - name:%ls - attributes: %ls", name.c_str(), attributes.c_str());
    // foundNode receives elements that open a nesting. Only the listed names move the state, and
    // any other node leaves it unchanged.
    switch (state_) {
        case State::Outside:
            if (name == L"EffectDescriptor") {
                state_ = State::InDescriptor;
                // Setting the flag when the root opens is what parseDescriptor reports as success.
                rootRead_ = true;
            }
            break;
        case State::InDescriptor:
            if (name == L"Property")
                module_->descriptor.guidText = L"{" + attributeValue(attributes, L"subguid") + L"}";
            else if (name == L"VDUB") state_ = State::InVdub;
            break;
        case State::InVdub:
            if (name == L"Compatibility") state_ = State::InCompatibility;
            else if (name == L"StudioUI") state_ = State::InStudioUI;
            else if (name == L"LiquidUI") state_ = State::InLiquidUI;
            break;
        // Inside a section, nested nodes do not change the state.
        default: break;
    }
}

void DescriptorCallbacks::endNode(const std::wstring& name, const std::wstring& attributes) {
    bridgeLog().Write(0, L"endNode - name:%ls - attributes: %ls", name.c_str(), attributes.c_str());
    // Ending VDUB returns to Outside, not InDescriptor, so after it only a new EffectDescriptor is
    // recognised.
    if (name == L"EffectDescriptor" || name == L"VDUB") state_ = State::Outside;
    else if (name == L"Compatibility" || name == L"StudioUI" || name == L"LiquidUI") state_ = State::InVdub;
}

void DescriptorCallbacks::foundElement(const std::wstring& name, const std::wstring& value,
                                       const std::wstring& attributes) {
    bridgeLog().Write(0, L"foundElement - name:%ls - value: %ls - attributes:%ls", name.c_str(), value.c_str(),
                      attributes.c_str());
    // A childless EffectDescriptor element still counts as a read root.
    if (state_ == State::Outside && name == L"EffectDescriptor") rootRead_ = true;  // a root with nothing to say
    switch (state_) {
        case State::InVdub:
            if (name == L"EditorVDUB") {
                const std::wstring t = attributeValue(attributes, L"type");
                // An unknown type leaves the UI variant as it was.
                if (t == L"CustomUI") module_->descriptor.uiVariant = UIVariant::CustomUI;
                else if (t == L"StudioUI") module_->descriptor.uiVariant = UIVariant::StudioUI;
                else if (t == L"LiquidUI") module_->descriptor.uiVariant = UIVariant::LiquidUI;
            }
            // A section element without children opens its section until VDUB ends.
            else if (name == L"Compatibility")
                state_ = State::InCompatibility;
            else if (name == L"StudioUI") state_ = State::InStudioUI;
            else if (name == L"LiquidUI") state_ = State::InLiquidUI;
            break;
        case State::InCompatibility:
            // Init carries the initial instance data; every other element in this section is tried
            // as a setting.
            if (name == L"Init") initialData(value);
            else setting(name, value, attributes);
            break;
        case State::InStudioUI:
        case State::InLiquidUI:
            // Param entries are read the same way in either UI section.
            if (name == L"Param") param(attributes);
            break;
        default: break;
    }
}

// A short-name match sets that one field and stops. Otherwise every row of the matching group is
// set from its attribute: "yes" gives 1, "no" gives 0, and anything else is read as an integer.
// For example, atSceneBegin with InitProc "yes", StartProc "no" and ReadParams "3" sets InitScn 1,
// StartScn 0 and ParamScn 3.
void DescriptorCallbacks::setting(const std::wstring& name, const std::wstring& value, const std::wstring& attributes) {
    EffectSettings& s = module_->descriptor.settings;
    for (const SettingRow& row : kSettingRows) {
        if (row.shortName != nullptr && name == row.shortName) {
            s.*row.field = descriptorInteger(value);
            return;
        }
    }
    for (const SettingRow& row : kSettingRows) {
        if (name != row.group) continue;
        const std::wstring x = attributeValue(attributes, row.attribute);
        s.*row.field = x == L"yes" ? 1 : x == L"no" ? 0 : descriptorInteger(x);
    }
}

void DescriptorCallbacks::initialData(const std::wstring& value) {
    EffectDescriptor& d = module_->descriptor;
    // The buffer takes the module's instance data size, with a negative size giving 0. It is
    // zero-filled, so bytes the text does not supply stay 0.
    const int32_t size = std::max<int32_t>(module_->definition.def.inst_data_size, 0);
    d.initialData.reset(new uint8_t[size_t(size)]());
    d.initialDataSize = size;
    const auto n = int32_t(std::min<size_t>(value.size(), INT32_MAX));
    // Reads two characters at a time, skipping any character at or below space. It stops when the
    // buffer is full or fewer than two characters remain; the pos < n − 1 test keeps value[pos +
    // 1] inside the text.
    for (int32_t i = 0, pos = 0; i < size && pos < n - 1;) {
        if (value[size_t(pos)] <= L' ') {
            ++pos;
            continue;
        }
        // A pair that is not hexadecimal gives 0.
        const int hi = hexDigit(value[size_t(pos)]);
        const int lo = hexDigit(value[size_t(pos) + 1]);
        // "1f" gives 0x1F. "2G" gives 2, because a bad low digit keeps the high digit alone. "G1"
        // gives 0.
        d.initialData[size_t(i)] = uint8_t(hi < 0 ? 0 : lo < 0 ? hi : hi * 16 + lo);
        ++i;
        pos += 2;
    }
}

void DescriptorCallbacks::param(const std::wstring& attributes) {
    ParamMapping m;
    m.id = descriptorInteger(attributeValue(attributes, L"id"));
    // The offset is at most four hex characters, so it never exceeds 0xFFFF.
    const std::optional<int32_t> offset = hexNumber(attributeValue(attributes, L"offset"), 4);
    const std::optional<ParamType> host = typeKeyword(attributeValue(attributes, L"rtfx_type"), true);
    const std::optional<ParamType> filter = typeKeyword(attributeValue(attributes, L"vdub_type"), false);
    const std::wstring lr = attributeValue(attributes, L"lrcorr");
    const std::wstring hr = attributeValue(attributes, L"hrcorr");
    // An entry without a valid offset or type is not used.
    if (!offset || !host || !filter) {
        bridgeLog().Write(0, L"*** ERROR *** Param rejected: %ls", attributes.c_str());
        return;
    }
    m.offset = *offset;
    m.hostType = *host;
    m.filterType = *filter;
    // A missing or empty correction gives 1; otherwise it is read as a decimal integer.
    m.lrcorr = lr.empty() ? 1 : descriptorInteger(lr);
    m.hrcorr = hr.empty() ? 1 : descriptorInteger(hr);
    module_->descriptor.params.push_back(m);
}

// Each byte becomes the wide character of the same number, so a multibyte UTF-8 sequence becomes
// several characters. A carriage return is dropped only when a line feed follows it.
std::wstring descriptorText(const std::string& bytes) {
    std::wstring text;
    text.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size(); ++i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;
        text.push_back(wchar_t(c));
    }
    return text;
}

bool parseDescriptor(VDubModuleInstance& module, const std::wstring& text) {
    DescriptorCallbacks callbacks;
    callbacks.bind(&module);
    XmlParser parser;
    parser.setCallbacks(&callbacks);
    // The length is capped to fit the parser's 32-bit count.
    parser.parse(text.data(), int32_t(std::min<size_t>(text.size(), INT32_MAX)));
    return callbacks.rootRead();
}

namespace {

enum class FileRead { Read, Missing, CannotOpen, CannotRead, TooLarge };

// Reads a whole file of at most kMaxDescriptorBytes.
FileRead readFileBytes(const std::wstring& path, std::string& bytes) {
    // errno is cleared so that ENOENT after a failed open can tell a missing file from other
    // failures.
    errno = 0;
#ifdef _WIN32
    std::FILE* f = _wfopen(path.c_str(), L"rb");
#else
    std::string narrow;
    // Each wide character of the path is cut to its low byte.
    for (wchar_t c : path) narrow.push_back(char(c));
    std::FILE* f = std::fopen(narrow.c_str(), "rb");
#endif
    if (f == nullptr) return errno == ENOENT ? FileRead::Missing : FileRead::CannotOpen;
    char buffer[4096];
    FileRead result = FileRead::Read;
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) {
        // The check comes before the append, so a file of exactly kMaxDescriptorBytes is read and
        // one byte more is TooLarge.
        if (bytes.size() + n > kMaxDescriptorBytes) {
            result = FileRead::TooLarge;
            break;
        }
        bytes.append(buffer, n);
    }
    // A read error is reported only when the size limit did not already end the loop.
    if (result == FileRead::Read && std::ferror(f)) result = FileRead::CannotRead;
    std::fclose(f);
    return result;
}

bool onlyWhiteSpace(const std::string& bytes) {
    // Control characters count as white space too, so a file holding only them is reported empty,
    // just like a zero-byte file.
    for (char c : bytes)
        if (static_cast<unsigned char>(c) > 0x20) return false;
    return true;
}

std::wstring widenAscii(const char* text) {
    std::wstring wide;
    for (const char* c = text; *c != '\0'; ++c) wide.push_back(wchar_t(static_cast<unsigned char>(*c)));
    return wide;
}

// Why the descriptor in `bytes` cannot be read; empty when it was read into the record.
std::wstring parseProblem(VDubModuleInstance& module, const std::string& bytes) {
    if (onlyWhiteSpace(bytes)) return L"it is empty";
    try {
        if (!parseDescriptor(module, descriptorText(bytes))) return L"it has no complete EffectDescriptor element";
    } catch (const std::bad_alloc&) {
        return L"memory ran out while it was read";
    } catch (const std::exception& e) {
        // The message of any other exception is passed on, widened byte by byte.
        return widenAscii(e.what());
    }
    return std::wstring();
}

}  // namespace

DescriptorReading readDescriptor(VDubModuleInstance& module) {
    DescriptorReading reading;
    module.descriptorProblem.clear();
    // With no path, or a missing file, the default reading is returned and the descriptor is left
    // as it was.
    if (module.descriptorPath.empty()) return reading;
    try {
        std::string bytes;
        switch (readFileBytes(module.descriptorPath, bytes)) {
            case FileRead::Missing: return reading;
            case FileRead::CannotOpen: reading.problem = L"it cannot be opened"; break;
            case FileRead::CannotRead: reading.problem = L"it cannot be read to its end"; break;
            case FileRead::TooLarge: reading.problem = L"it is larger than 1 MiB"; break;
            case FileRead::Read: reading.problem = parseProblem(module, bytes); break;
        }
    } catch (const std::bad_alloc&) {
        reading.problem = L"memory ran out while it was read";
    }
    if (reading.problem.empty()) {
        reading.status = DescriptorReading::Status::Read;
        return reading;
    }
    reading.status = DescriptorReading::Status::Unreadable;
    // The reset throws away fields set before a later failure.
    module.descriptor = EffectDescriptor{};  // nothing of a descriptor read in part
    module.descriptorProblem = reading.problem;
    return reading;
}
