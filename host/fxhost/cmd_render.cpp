// fxhost render: plays a session through an effect as an editor does. Clips (raw files, standard
// input, PNG files or the built-in test pattern) are played back to back through one instance, each
// with its own size and image layout; a low-resolution preview of every Nth frame may go through a
// second instance (or the same one) between the frames. The frames are written as raw or PNG frames,
// one raw file per frame size. Ends with one line on standard error: frames, seconds, frames per
// second and the share of the time spent in the effect's Process calls.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>

#include "foundation/diagnostic_channel.h"
#include "host/frame_io.h"
#include "host/fxhost/fxhost.h"
#include "host/fxhost/plugin_account.h"
#include "host/fxhost/render_io.h"
#include "host/fxhost/session.h"

namespace {

enum class Numbering { Continue, Restart };  // frame numbers across clips: a timeline's, or each clip's own
enum class Sequences { Whole, Clip, None };  // StartSequence/EndSequence around the run, each clip, or never

struct Plan {
    std::vector<ClipSpec> clips;
    std::string sessionFile;
    int64_t first = 0;
    Rate rate;
    Numbering numbering = Numbering::Continue;
    Sequences sequences = Sequences::Whole;
    int64_t previewEvery = 0;    // 0: no previews
    bool previewShared = false;  // previews through the render instance rather than an instance of their own
    std::string out, previewOut;
    bool png = false, previewPng = false;
};

bool pngFormat(const Options& options, const char* formatOption, const std::string& out) {
    const std::string format = options.value(formatOption, isPngName(out) ? "png" : "bgra");
    if (format != "bgra" && format != "png")
        throw FxhostError(std::string("--") + formatOption + " must be bgra or png, not \"" + format + "\"", 2);
    return format == "png";
}

template <typename T>
T choice(const Options& options, const char* option, const std::vector<std::pair<const char*, T>>& words, T fallback) {
    if (!options.has(option)) return fallback;
    const std::string given = options.value(option);
    std::string list;
    for (const auto& [word, value] : words) {
        if (given == word) return value;
        list += std::string(list.empty() ? "" : " or ") + word;
    }
    throw FxhostError(std::string("--") + option + " must be " + list + ", not \"" + given + "\"", 2);
}

Plan readPlan(const Options& options) {
    Plan plan;
    plan.first = parseInteger(options.value("first-frame", "0"), 0, INT32_MAX, "--first-frame");
    plan.rate = parseRate(options.value("rate", "25/1"));
    plan.numbering =
        choice<Numbering>(options, "numbering", {{"continue", Numbering::Continue}, {"restart", Numbering::Restart}},
                          Numbering::Continue);
    plan.sequences = choice<Sequences>(options, "sequence", {{"whole", Sequences::Whole}, {"clip", Sequences::Clip}},
                                       Sequences::Whole);
    if (options.has("no-sequence")) {
        if (options.has("sequence")) throw FxhostError("--no-sequence and --sequence do not go together", 2);
        plan.sequences = Sequences::None;
    }
    if (options.has("preview-every"))
        plan.previewEvery = parseInteger(options.value("preview-every"), 1, kMaxClipFrames, "--preview-every");
    plan.previewShared = choice<bool>(options, "preview-instance", {{"own", false}, {"same", true}}, false);
    if ((options.has("preview-out") || options.has("preview-instance")) && !plan.previewEvery)
        throw FxhostError("--preview-out and --preview-instance need --preview-every N", 2);

    if (options.has("session")) {
        for (const char* o : {"in", "size", "frames", "origin", "pitch-pad"})
            if (options.has(o))
                throw FxhostError(std::string("--session names the clips: give --") + o + " in the session file", 2);
        plan.sessionFile = options.value("session");
        std::vector<uint8_t> bytes;
        std::string error;
        if (!readWholeFile(plan.sessionFile, bytes, error)) throw FxhostError(error);
        plan.clips = parseSession(std::string(bytes.begin(), bytes.end()), plan.sessionFile);
    } else {
        if (!options.has("size")) throw FxhostError("render needs --size WxH (or --session FILE)", 2);
        ClipSpec clip;
        clip.size = parseSize(options.value("size"));
        if (options.has("frames")) clip.frames = parseFrameCount(options.value("frames"), "--frames");
        clip.bottomUp = parseOrigin(options.value("origin", "top"), "--origin");
        clip.pitchPad = parsePitchPad(options.value("pitch-pad", "0"), "--pitch-pad");
        std::vector<std::string> ins = options.values("in");
        if (ins.size() > kMaxSessionClips)
            throw FxhostError("more than " + std::to_string(kMaxSessionClips) + " --in", 2);
        if (ins.empty()) ins.push_back("");
        for (const std::string& in : ins) {
            clip.in = in;
            clip.where = in.empty() ? "the test pattern" : "--in " + in;
            plan.clips.push_back(clip);
        }
    }
    plan.out = options.value("out", "-");
    plan.png = pngFormat(options, "format", plan.out);
    plan.previewOut = options.value("preview-out");
    plan.previewPng = isPngName(plan.previewOut);
    return plan;
}

// The distinct sizes of a list, in the order they first come.
std::vector<Size> distinct(const std::vector<Size>& sizes) {
    std::vector<Size> out;
    for (Size s : sizes)
        if (std::find(out.begin(), out.end(), s) == out.end()) out.push_back(s);
    return out;
}

// How many frames of each size an output gets, where every clip's length is known (-1 otherwise).
std::map<Size, int64_t> framesPerSize(const std::vector<std::unique_ptr<ClipReader>>& readers, bool previews,
                                      int64_t every) {
    std::map<Size, int64_t> count;
    for (const auto& r : readers) {
        const Size s = previews ? previewSize(r->clip().size) : r->clip().size;
        int64_t& n = count[s];
        if (n < 0 || r->frames() < 0) n = -1;
        else n += previews ? r->frames() / every + 1 : r->frames();  // previews: at most one more per clip
    }
    return count;
}

void printOutputs(const char* role, const FrameWriter& writer, const std::string& out) {
    if (out.empty()) return;
    if (writer.png()) {
        std::printf("%s\t%s\tpng\n", role, out.c_str());
        return;
    }
    for (const auto& [name, size] : writer.rawFiles())
        std::printf("%s\t%s\t%s\n", role, name.c_str(), sizeText(size).c_str());
}

// For fxhost's launcher (--state-file): the number of frames done, rewritten after every frame, and
// at the end the closing line, which the launcher shows once its own work is done too.
class StateFile {
public:
    explicit StateFile(const std::string& name) {
        if (!name.empty()) file_ = openFile(name, "wb");
    }
    ~StateFile() {
        if (file_) std::fclose(file_);
    }
    void frames(int64_t n) {
        if (!file_) return;
        std::rewind(file_);
        std::fprintf(file_, "%20lld\n", (long long)n);
        std::fflush(file_);
    }
    // False without a state file: the line is for standard error then.
    bool closingLine(const std::string& line) {
        if (!file_) return false;
        std::fseek(file_, 21, SEEK_SET);
        std::fprintf(file_, "%s\n", line.c_str());
        std::fflush(file_);
        return true;
    }

private:
    FILE* file_ = nullptr;
};

// Says so for a block the effect never read during the run (one it has no use for, or a run in
// which it filtered no frame).
void warnUnreadOpaque(const std::vector<OpaqueOption>& opaque) {
    for (const OpaqueOption& o : opaque)
        if (!o.read())
            warn("--opaque " + o.given + " was not used: the effect did not read \"" + o.name + "\" in this run");
}

// A bridge whose descriptor is damaged offers its filter all the same, with settings the descriptor
// did not give: what `fxhost list` says of it is said here too, one line for each such descriptor.
void warnDescriptorErrors(const std::string& plugin) {
    if (!libraryExports(plugin, "VirtualdubFilterModuleInit2")) return;
    const ChildResult list = runSelf({"list", plugin}, 60000);
    const std::string mark = "descriptor error: ";
    for (size_t at = list.output.find(mark); at != std::string::npos; at = list.output.find(mark, at + 1)) {
        if (at != 0 && list.output[at - 1] != '\n') continue;
        const size_t end = list.output.find_first_of("\r\n", at);
        warn(list.output.substr(at, end == std::string::npos ? std::string::npos : end - at));
    }
}

// What a bridge says of the settings blocks it was given: a filter that could not take back the
// settings of a block (its saved call) keeps its own, and says so in the bridge's log. The log of
// this run is read afterwards (the person's own KORVEX_LOG from where it stood, else a file of
// fxhost's own), and each such line becomes one warning.
class SettingsRefusals {
public:
    explicit SettingsRefusals(bool wanted) {
        if (!wanted) return;
        const char* own = std::getenv(kDiagnosticLogVariable);
        if (own != nullptr && *own != '\0') {
            path_ = own;
            std::vector<uint8_t> bytes;
            std::string error;
            if (readWholeFile(path_, bytes, error)) from_ = bytes.size();
        } else {
            capture_ = std::make_unique<DiagnosticCapture>();
            path_ = capture_->path();
        }
    }
    void warnEach() const {
        std::vector<uint8_t> bytes;
        std::string error;
        if (path_.empty() || !readWholeFile(path_, bytes, error) || bytes.size() < from_) return;
        const std::string text(bytes.begin() + std::ptrdiff_t(from_), bytes.end());
        for (size_t at = text.find(kSettingsRefusedWords); at != std::string::npos;
             at = text.find(kSettingsRefusedWords, at + 1)) {
            const size_t start = text.find("Filter=", text.rfind('\n', at) + 1);
            const size_t end = text.find_first_of("\r\n", at);
            if (start == std::string::npos || start > at) continue;
            warn(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        }
    }

private:
    std::unique_ptr<DiagnosticCapture> capture_;
    std::string path_;
    size_t from_ = 0;
};

ImageSpec imageSpec(Size size, bool bottomUp, int32_t pitchPad) {
    ImageSpec spec;
    spec.width = size.width;
    spec.height = size.height;
    spec.pitch = size.width * 4 + pitchPad;
    spec.origin = bottomUp ? kBottomLeft : kTopLeft;
    return spec;
}

// One frame through an instance: the source placed into `image`, the effect's output into `raw`.
double renderOne(HostedEffect& effect, HostImage& image, int64_t number, int32_t scaleFactor,
                 const std::vector<uint8_t>& source, std::vector<uint8_t>& raw, const char* what) {
    placeRawFrame(source.data(), image);
    effect.renderSettings().state.scaleFactor = scaleFactor;
    FrameResult r = effect.renderFrame(&image, number);
    effect.renderSettings().state.scaleFactor = kFull;
    const std::string frame = std::string(what) + " " + std::to_string(number);
    if (!r.ok) throw FxhostError(frame + ": " + r.error);
    const ImageSpec& o = r.output->spec();
    const ImageSpec& s = image.spec();
    if (o.width != s.width || o.height != s.height || o.bitDepth != 32)
        throw FxhostError(frame + ": the output is " + std::to_string(o.width) + "x" + std::to_string(o.height) +
                          " at " + std::to_string(o.bitDepth) + " bits, not " + std::to_string(s.width) + "x" +
                          std::to_string(s.height) + " at 32 bits");
    raw.resize(source.size());
    takeRawFrame(*r.output, raw.data());
    effect.endFrame();
    return r.processMs;
}

}  // namespace

int runRender(const std::vector<std::string>& args) {
    Options options(args, 2, kRenderValuedOptions, kRenderFlags, commands()[2].usage);
    const Plan plan = readPlan(options);
    LocalClock clock;
    if (options.has("clock")) clock = parseClock(options.value("clock"));

    std::vector<std::unique_ptr<ClipReader>> readers;
    std::vector<Size> sizes, previewSizes;
    for (const ClipSpec& clip : plan.clips) {
        readers.push_back(std::make_unique<ClipReader>(clip, plan.first));
        sizes.push_back(clip.size);
        previewSizes.push_back(previewSize(clip.size));
    }
    FrameWriter out(plan.out, "--out", plan.png, distinct(sizes));
    FrameWriter preview(plan.previewEvery ? plan.previewOut : "", "--preview-out", plan.previewPng,
                        distinct(previewSizes));

    // Every name the run writes is known here. None is written over a file the run reads, however
    // either is named, and no two outputs share one: checked before any work.
    checkOutputsApart({&out, &preview});
    InputGuard inputs;
    inputs.add(options.positional(0), "the plug-in");
    // Files the launcher reads for the run (video clips, which reach this program through pipes).
    for (const std::string& f : options.values("reads")) inputs.add(f, "the input");
    if (!plan.sessionFile.empty()) inputs.add(plan.sessionFile, "the session file");
    for (const std::string& o : options.values("opaque")) {
        const size_t eq = o.find('=');
        if (eq != std::string::npos) inputs.add(o.substr(eq + 1), "the settings block");
    }
    int64_t knownFrames = 0;
    for (const auto& r : readers) {
        for (const std::string& f : r->files()) inputs.add(f, "the input");
        knownFrames = knownFrames < 0 || r->frames() < 0 ? -1 : knownFrames + r->frames();
    }
    auto guard = [&](const FrameWriter& writer, const char* option, int64_t positions) {
        for (const auto& file : writer.rawFiles()) inputs.check(file.first, option);
        if (writer.png() && writer.pattern().numbered())
            for (int64_t p = 0; p < positions; ++p) inputs.check(writer.pattern().name(plan.first + p), option);
        else if (writer.png() && !writer.pattern().text().empty()) inputs.check(writer.pattern().text(), option);
    };
    guard(out, "--out", std::max<int64_t>(knownFrames, 0));
    guard(preview, "--preview-out", std::max<int64_t>(knownFrames, 0));
    if (plan.png && plan.out != "-" && knownFrames != 1 && !out.pattern().numbered())
        throw FxhostError("--out needs a %d in its name to write PNG frames of more than one frame", 2);
    if (plan.previewPng && !preview.pattern().numbered())
        throw FxhostError("--preview-out needs a %d in its name to write PNG previews", 2);
    if (!plan.previewOut.empty() && knownFrames > 0 && plan.previewEvery > knownFrames)
        throw FxhostError("--preview-every " + std::to_string(plan.previewEvery) + " previews none of the run's " +
                              std::to_string(knownFrames) + " frames, so --preview-out would be empty",
                          2);
    if (options.has("list-outputs")) {
        printOutputs("out", out, plan.out);
        printOutputs("preview", preview, plan.previewOut);
        return 0;
    }
    warnDescriptorErrors(options.positional(0));  // before any file is open, which the child would inherit
    out.guardAgainst(&inputs);
    preview.guardAgainst(&inputs);
    out.open(framesPerSize(readers, false, 1));
    preview.open(framesPerSize(readers, true, std::max<int64_t>(plan.previewEvery, 1)));
    StateFile state(options.value("state-file"));
    watchInterruptions();

    // Made before the plug-in is loaded, which reads where its log goes when it first logs; it goes
    // after the plug-in, which holds the file.
    const SettingsRefusals refusals(options.has("opaque") &&
                                    libraryExports(options.positional(0), "VirtualdubFilterModuleInit2"));
    LoadedEffect loaded = chooseEffect(options.positional(0), options.positional(1));
    if (options.has("clock")) fixPluginClock(options.positional(0), clock);
    auto effect = startEffect(loaded);
    const std::vector<OpaqueOption> opaque = applyParameterOptions(*effect, options);
    std::unique_ptr<HostedEffect> ownPreview;
    if (plan.previewEvery && !plan.previewShared) {
        ownPreview = startEffect(loaded);
        applyParameterOptions(*ownPreview, options, false);
    }
    HostedEffect* previewEffect = ownPreview ? ownPreview.get() : effect.get();
    std::vector<HostedEffect*> instances = {effect.get()};
    if (ownPreview) instances.push_back(ownPreview.get());

    RunTiming timing;
    timing.rateNum = plan.rate.num;
    timing.rateDen = plan.rate.den;
    timing.firstFrame = plan.first;
    auto setTiming = [&](int64_t frames) {
        timing.frameCount = std::max<int64_t>(frames, 1);
        for (HostedEffect* e : instances) e->setTiming(timing);
    };
    auto sequence = [&](bool start) {
        for (HostedEffect* e : instances) start ? e->startSequence() : e->endSequence();
    };
    const bool progress = options.has("progress");
    const auto started = std::chrono::steady_clock::now();
    double effectMs = 0;  // the effect's Process calls
    int64_t done = 0, previews = 0;
    std::vector<uint8_t> source, result, small, smallResult;
    try {
        if (plan.numbering == Numbering::Continue) setTiming(knownFrames > 0 ? knownFrames : 1);
        if (plan.sequences == Sequences::Whole) sequence(true);
        for (auto& reader : readers) {
            const ClipSpec& clip = reader->clip();
            reader->start();
            if (plan.numbering == Numbering::Restart) setTiming(reader->frames() > 0 ? reader->frames() : 1);
            if (plan.sequences == Sequences::Clip) sequence(true);
            HostImage* image = loaded.host->makeImage(imageSpec(clip.size, clip.bottomUp, clip.pitchPad));
            const Size smallSize = previewSize(clip.size);
            HostImage* smallImage = loaded.host->makeImage(imageSpec(smallSize, clip.bottomUp, 0));
            if (!image || !smallImage) throw FxhostError("cannot make a host image of " + sizeText(clip.size));
            for (int64_t k = 0; reader->frames() < 0 || k < reader->frames(); ++k) {
                if (interrupted()) throw FxhostError("render interrupted", 130);
                if (!reader->read(k, source)) break;
                const int64_t number = plan.first + (plan.numbering == Numbering::Restart ? k : done);
                if (number > INT32_MAX) throw FxhostError("frame numbers pass " + std::to_string(INT32_MAX), 2);
                if (number - timing.firstFrame >= timing.frameCount) setTiming(number - timing.firstFrame + 1);
                effectMs += renderOne(*effect, *image, number, kFull, source, result, "frame");
                out.write(clip.size, plan.first + done, result);
                state.frames(++done);
                if (progress)
                    std::fprintf(stderr, "fxhost: frame %lld (%lld of %s)\n", (long long)number, (long long)done,
                                 knownFrames < 0 ? "?" : std::to_string(knownFrames).c_str());
                if (plan.previewEvery && done % plan.previewEvery == 0) {
                    small.resize(rawFrameBytes(smallSize.width, smallSize.height));
                    scaleRawFrame(source.data(), clip.size.width, clip.size.height, small.data(), smallSize.width,
                                  smallSize.height);
                    renderOne(*previewEffect, *smallImage, number, kQuarter, small, smallResult, "preview of frame");
                    preview.write(smallSize, plan.first + done - 1, smallResult);
                    ++previews;
                }
            }
            if (plan.sequences == Sequences::Clip) sequence(false);
        }
        if (plan.sequences == Sequences::Whole) sequence(false);
        out.commit();
        preview.commit();
    } catch (const FxhostError& e) {
        if (e.exitCode == 130) throw FxhostError("render interrupted after " + std::to_string(done) + " frames", 130);
        // Under its launcher, a pipe whose reader ended is the launcher's to report.
        if (e.exitCode == 141 && options.has("state-file")) throw FxhostError("", 141);
        throw;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    warnUnreadOpaque(opaque);
    refusals.warnEach();
    ownPreview.reset();
    effect.reset();
    warnReferenceProblems(*loaded.host);
    const std::string counted =
        std::to_string(done) + " frames" + (previews ? " and " + std::to_string(previews) + " previews" : "");
    char closing[256];
    std::snprintf(closing, sizeof closing, "fxhost: %s in %.2f s, %.1f frames/s, %.0f%% of the time in the effect",
                  counted.c_str(), seconds, double(done) / std::max(seconds, 1e-9),
                  100.0 * effectMs / 1000.0 / std::max(seconds, 1e-9));
    if (!state.closingLine(closing)) std::fprintf(stderr, "%s\n", closing);
    return 0;
}
