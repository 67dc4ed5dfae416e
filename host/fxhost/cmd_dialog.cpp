// fxhost dialog PLUGIN EFFECT: opens the effect's settings dialog as the editor does and shows what
// the host then holds.
#include <cstdio>

#include "foundation/com_object.h"
#include "host/frame_io.h"
#include "host/fxhost/fxhost.h"
#include "host/utf8.h"

namespace {

// Passed to Options, which quotes this line in its error messages.
constexpr const char* kUsage = "fxhost dialog PLUGIN EFFECT [--opaque ID=FILE]... [--save ID=FILE]";

// Through the second dialog interface, else the first; false when the effect has neither.
bool showDialog(HostedEffect& effect, bool& accepted) {
    IFxWindowSource* window = &effect.windowSource();
    // The second interface is tried first, so an effect offering both shows its dialog through
    // IFxDialog2; a nonzero return means the user accepted.
    if (FxRef<IFxDialog2> d{fxQuery<IFxDialog2>(effect.effect(), IID_FxDialog2)}) {
        accepted = d->ShowFilterDialog(&effect.paramSet(), nullptr, window) != 0;
        return true;
    }
    if (FxRef<IFxDialog1> d{fxQuery<IFxDialog1>(effect.effect(), IID_FxDialog1)}) {
        accepted = d->ShowFilterDialog(&effect.paramSet(), nullptr, nullptr, window) != 0;
        return true;
    }
    return false;
}

// Opaque values print as hex, 16 bytes to a line, each line opened by a newline and four spaces:
// 20 bytes give the count, a row of 16 and a row of 4. Doubles use the shortest round-trip text,
// and every other kind but bool prints its integer.
void printParameter(const HostParameter& p) {
    const HostValue& v = *p.current;
    std::printf("  %d %s %s: ", p.id, toUtf8(p.name).c_str(), p.kindName());
    switch (p.kind) {
        case kFxParamOpaque:
            std::printf("%zu bytes", v.bytes.size());
            for (size_t i = 0; i < v.bytes.size(); ++i) std::printf("%s%02x", i % 16 ? " " : "\n    ", v.bytes[i]);
            break;
        case kFxParamDouble: std::printf("%s", formatNumber(v.real).c_str()); break;
        case kFxParamBool: std::printf("%s", v.integer ? "true" : "false"); break;
        default: std::printf("%d", v.integer); break;
    }
    std::printf("\n");
}

}  // namespace

int runDialog(const std::vector<std::string>& args) {
    Options options(args, 2, {"opaque", "save"}, {}, kUsage);
    LoadedEffect loaded = chooseEffect(options.positional(0), options.positional(1));
    auto effect = startEffect(loaded);
    // Opaque files are loaded before the dialog opens, so they are already in the parameter set it
    // is given.
    setOpaqueOptions(options, *effect);
    std::pair<int32_t, std::string> save{0, ""};
    // The --save target is checked before the dialog is shown, so a wrong id fails without asking
    // the user anything.
    if (options.has("save")) {
        save = parseAssignment(options.value("save"), "--save", "ID=FILE");
        const HostParameter* p = effect->paramSet().find(save.first);
        if (p == nullptr || p->kind != kFxParamOpaque)
            throw FxhostError("--save needs an opaque parameter; " + std::to_string(save.first) + " is not one", 2);
    }

    bool accepted = false;
    if (!showDialog(*effect, accepted)) throw FxhostError("the effect has no settings dialog");
    std::printf("%s\n", accepted ? "accepted: the host now holds" : "cancelled: the host still holds");
    // Every parameter is printed whether the dialog was accepted or cancelled.
    for (const HostParameter* p : effect->paramSet().parameters()) printParameter(*p);

    // An empty file name means --save was not given.
    if (accepted && !save.second.empty()) {
        const std::vector<uint8_t>& bytes = effect->paramSet().find(save.first)->current->bytes;
        FILE* f = openFile(save.second, "wb");
        const bool written = f && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
        // The file is closed whenever it was opened, even after a short write, and either failure
        // gives the same message.
        if (f && std::fclose(f) != 0) throw FxhostError("cannot write " + save.second);
        if (!written) throw FxhostError("cannot write " + save.second);
    }
    std::fflush(stdout);
    warnReferenceProblems(*loaded.host);
    return 0;
}
