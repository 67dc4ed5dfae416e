// A filter instance's settings in the filter's own persistent form: the script call its fssProc
// writes, restored by calling the function of its script object that the call names, with the
// call's arguments. Never a copy of the filter's memory, which may hold addresses of this process.
#include <cstdio>
#include <cstring>
#include <deque>

#include "bridge/bridge_log.h"
#include "bridge/filter_instance.h"
#include "bridge/filter_script.h"
#include "bridge/module_call.h"

namespace {

// The interpreter a restoring function is called with, for the length of the call: ScriptError
// ends the call as a refusal; AllocTempString's texts live as long as the interpreter.
class RestoreInterpreter final : public IScriptInterpreter {
public:
    void reserved0() override {}
    void reserved1() override {}
    void reserved2() override {}
    void ScriptError(int error) override {
        char message[48];
        std::snprintf(message, sizeof message, "script error %d", error);
        refuseGuardedCall(message);
    }
    void reserved4() override {}
    char** AllocTempString(long length) override {
        if (length < 0 || length > long(kScriptTextMax)) return nullptr;
        texts_.emplace_back(new char[size_t(length) + 1]());
        handles_.push_back(texts_.back().get());
        return &handles_.back();
    }
    void reserved6() override {}

private:
    std::deque<std::unique_ptr<char[]>> texts_;
    std::deque<char*> handles_;
};

using ScriptVoidFunction = void(VDCALL*)(void* isi, void* fa, ScriptValue* argv, int argc);
using ScriptValueFunction = void(VDCALL*)(ScriptValue* result, void* isi, void* fa, ScriptValue* argv, int argc);
constexpr int kScriptFunctionsMax = 256;

}  // namespace

bool FilterInstance::savesSettingsAsScript() const {
    return definition().fssProc != nullptr && definition().script_obj != nullptr;
}

bool FilterInstance::saveSettings(std::string& text, int n) {
    text.clear();
    if (!savesSettingsAsScript()) return false;
    std::unique_ptr<char[]> buffer(new char[kScriptTextMax + 1]());
    bool wrote = false;
    const FilterDefinition& def = definition();
    if (!guarded(n, [&] { wrote = def.fssProc(&activation_, filterFunctions(), buffer.get(), int(kScriptTextMax)); },
                 L"VDF-ScriptStr-E"))
        return false;
    buffer[kScriptTextMax] = '\0';
    if (!wrote || buffer[0] == '\0') return false;
    text = buffer.get();
    settingsText_ = text;
    return true;
}

bool FilterInstance::restoreSettings(const std::string& text, int n) {
    if (settingsText_ == text) return true;  // already the filter's settings
    if (refusedText_ == text) return false;   // refused already, and said so
    const std::wstring filter = filterText(filter_->definition.name);
    auto refuse = [&](const char* why) {
        refusedText_ = text;
        bridgeLog().Write(n, L"%lsFilter=\"%ls\": %ls (%hs): \"%.80hs\"; it keeps its current settings",
                          kFilterFaultMarkW, filter.c_str(), kSettingsRefusedWordsW, why, text.c_str());
        return false;
    };
    ScriptCall call;
    std::string error;
    if (!parseScriptCall(text, call, error)) return refuse(error.c_str());
    if (!savesSettingsAsScript()) return refuse("the filter has no script function");

    // The filter's list of functions is its memory: it is read inside the guard.
    const ScriptFunctionDef* chosen = nullptr;
    ScriptArgRecords records;
    bool named = false;
    GuardOutcome outcome;
    const ScriptObject* object = definition().script_obj;
    const bool looked = callModule(*filter_, outcome, [&] {
        const char* name = nullptr;
        const ScriptFunctionDef* f = object->func_list;
        for (int i = 0; f != nullptr && i < kScriptFunctionsMax && f[i].func_ptr != nullptr; ++i) {
            if (f[i].name != nullptr) name = f[i].name;  // an entry without a name overloads the one above
            if (name == nullptr || call.name != name) continue;
            named = true;
            const char* kinds = f[i].arg_list;
            if (kinds == nullptr || kinds[0] == '\0') continue;
            if (scriptArgRecords(kinds + 1, call, records)) {
                chosen = &f[i];
                return;
            }
        }
    });
    if (!looked) return refuse("its list of script functions cannot be read");
    if (chosen == nullptr) return refuse(named ? "the arguments do not fit the function" : "no such function");

    RestoreInterpreter interpreter;
    const int argc = int(call.args.size());
    ScriptValue result{};
    const bool returnsValue = chosen->arg_list[0] == 'v';
    ScriptFunctionPtr function = chosen->func_ptr;
    if (!guarded(
            n,
            [&] {
                if (returnsValue)
                    reinterpret_cast<ScriptValueFunction>(reinterpret_cast<void*>(function))(&result, &interpreter, &activation_,
                                                                    records.values.data(), argc);
                else
                    reinterpret_cast<ScriptVoidFunction>(reinterpret_cast<void*>(function))(&interpreter, &activation_, records.values.data(),
                                                                   argc);
            },
            L"VDF-Script-E:%hs", call.name.c_str()))
        return false;
    settingsText_ = text;
    return true;
}
