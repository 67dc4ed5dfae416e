// fxhost params PLUGIN EFFECT [--json]: the parameters an effect creates, with values and ranges.
#include <cstdio>

#include "foundation/script_block.h"
#include "host/fxhost/fxhost.h"
#include "host/utf8.h"

namespace {

// Renders one value by the parameter's kind. Booleans and the default case read the integer field,
// and doubles go through formatNumber. Opaque values give a byte count, plus any script text, in
// the table; in JSON they give a quoted lowercase hex string, so the bytes {0x1f, 0xa0} become
// "1fa0".
std::string valueText(const HostParameter& p, const HostValue& v, bool json) {
    switch (p.kind) {
        case kFxParamBool: return v.integer ? "true" : "false";
        case kFxParamDouble: return formatNumber(v.real);
        case kFxParamOpaque: {
            const std::string script = scriptBlockText(v.bytes.data(), v.bytes.size());
            if (!json) return std::to_string(v.bytes.size()) + " bytes" + (script.empty() ? "" : ", script " + script);
            std::string hex = "\"";
            static const char digits[] = "0123456789abcdef";
            for (uint8_t b : v.bytes) {
                // The high nibble comes first, then the low one: 0x1f gives '1' then 'f'.
                hex += digits[b >> 4];
                hex += digits[b & 15];
            }
            return hex + "\"";
        }
        default: return std::to_string(v.integer);
    }
}

// Each field is widened to double, so long and double ranges share formatNumber. The JSON form
// starts with ", " because it is appended inside an object after the default field.
template <typename T>
std::string rangeText(const RangeRecord<T>& r, bool json) {
    auto n = [](T v) { return formatNumber(double(v)); };
    if (json)
        return ", \"step\": " + n(r.step) + ", \"minimum\": " + n(r.minimum) + ", \"maximum\": " + n(r.maximum) +
               ", \"secondMinimum\": " + n(r.secondMinimum) + ", \"secondMaximum\": " + n(r.secondMaximum);
    return n(r.minimum) + ".." + n(r.maximum) + " step " + n(r.step) + ", second range " + n(r.secondMinimum) + ".." +
           n(r.secondMaximum);
}

// Adds the kind-specific tail after the value columns, or "" when a kind has none. For opaque
// parameters the table gets nothing, since valueText already shows the size and script; JSON takes
// both from the current value's bytes.
std::string extraText(const HostParameter& p, bool json) {
    switch (p.kind) {
        case kFxParamLong: return rangeText(p.longRange, json);
        case kFxParamDouble: return rangeText(p.doubleRange, json);
        case kFxParamEnum:
            return json ? ", \"entries\": " + std::to_string(p.entryCount) : std::to_string(p.entryCount) + " entries";
        case kFxParamOpaque: {
            if (!json) return "";
            const std::string script = scriptBlockText(p.current->bytes.data(), p.current->bytes.size());
            return ", \"size\": " + std::to_string(p.current->bytes.size()) +
                   (script.empty() ? "" : ", \"script\": " + jsonString(script));
        }
        default: return "";
    }
}

}  // namespace

int runParams(const std::vector<std::string>& args) {
    Options options(args, 2, {}, {"json"}, commands()[1].usage);
    LoadedEffect loaded = chooseEffect(options.positional(0), options.positional(1));
    auto effect = startEffect(loaded);
    const auto& parameters = effect->paramSet().parameters();
    bool json = options.has("json");
    if (json) {
        std::printf("[");
        for (size_t i = 0; i < parameters.size(); ++i) {
            const HostParameter& p = *parameters[i];
            // The closing %s%s places extraText's text, which starts with ", " or is empty,
            // straight before the brace.
            std::printf("%s\n  {\"id\": %d, \"name\": %s, \"kind\": \"%s\", \"value\": %s, \"default\": %s%s}",
                        i ? "," : "", p.id, jsonString(toUtf8(p.name)).c_str(), p.kindName(),
                        valueText(p, *p.current, true).c_str(), valueText(p, *p.defaultValue, true).c_str(),
                        extraText(p, true).c_str());
        }
        // With no parameters this prints "[]"; otherwise the bracket closes on its own line.
        std::printf("%s]\n", parameters.empty() ? "" : "\n");
    } else {
        auto row = [](const std::string& id, const std::string& kind, const std::string& name, const std::string& value,
                      const std::string& defaultValue, const std::string& range) {
            // Rows longer than the buffer are cut off by snprintf rather than overflowing it.
            char line[1024];
            std::snprintf(line, sizeof line, "%-6s %-7s %-24s %-10s %-10s %s", id.c_str(), kind.c_str(), name.c_str(),
                          value.c_str(), defaultValue.c_str(), range.c_str());
            std::string text = line;
            // Strips the padding the fixed-width fields leave when the trailing columns are empty.
            text.erase(text.find_last_not_of(' ') + 1);
            std::printf("%s\n", text.c_str());
        };
        row("id", "kind", "name", "value", "default", "range");
        for (const HostParameter* p : parameters)
            row(std::to_string(p->id), p->kindName(), toUtf8(p->name), valueText(*p, *p->current, false),
                valueText(*p, *p->defaultValue, false), extraText(*p, false));
        if (parameters.empty()) std::printf("(no parameters)\n");
    }
    std::fflush(stdout);
    // The effect instance is ended before warnReferenceProblems examines the host.
    effect.reset();
    warnReferenceProblems(*loaded.host);
    return 0;
}
