// fxhost bench PLUGIN EFFECT --size WxH [--frames N] [--in FILE] [--set ID=VALUE]... [--opaque ID=FILE]...
// [--json]: how long an effect takes per frame, beside a plain copy of the same frame made by the
// host in the same run. Frames come from a raw BGRA clip (--in: up to its first 16 frames, in turn)
// or from a built-in pattern; parameters are set as for render. Each frame is one whole
// editor call sequence (ProcessBegin, Process, ProcessEnd); the effect's figures are those of its
// Process call, the frame's work; the copy of that frame into a second buffer of the same shape is
// timed right after it, so both see the same machine load. The whole sequence, which includes the
// host making a new output image, is shown beside them, and the instruction set of the plug-ins'
// pixel kernels.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "foundation/guid.h"
#include "foundation/instruction_set.h"
#include "host/frame_io.h"
#include "host/fxhost/fxhost.h"
#include "host/utf8.h"

namespace {

struct Figures {
    double ms = 0;         // median milliseconds per frame
    double fps = 0;        // frames per second at that median
    double mpixels = 0;    // megapixels per second at that median
    double fastestMs = 0;  // the fastest frame: on a busy machine, the one least shared with others
};

Figures figures(std::vector<double> ms, Size size) {
    std::sort(ms.begin(), ms.end());
    size_t n = ms.size();
    Figures f;
    f.ms = n % 2 ? ms[n / 2] : (ms[n / 2 - 1] + ms[n / 2]) / 2;
    f.fastestMs = ms.front();
    double seconds = std::max(f.ms, 1e-6) / 1000.0;
    f.fps = 1.0 / seconds;
    f.mpixels = double(size.width) * size.height / 1e6 / seconds;
    return f;
}

double elapsedMs(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since).count();
}

// A picture with some structure: ramps across and down and a level that moves with the frame.
void fillSource(HostImage& image, int64_t frame) {
    const ImageSpec& s = image.spec();
    for (int32_t y = 0; y < s.height; ++y) {
        uint8_t* row = image.pictureRow(y);
        for (int32_t x = 0; x < s.width; ++x) {
            row[x * 4 + 0] = uint8_t(x * 255 / std::max(1, s.width - 1));
            row[x * 4 + 1] = uint8_t(y * 255 / std::max(1, s.height - 1));
            row[x * 4 + 2] = uint8_t(frame * 8 + x + y);
            row[x * 4 + 3] = 255;
        }
    }
}

std::string fixed(double v, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, v);
    return text;
}

// Up to kClipFrames raw frames of a clip, used in turn.
constexpr size_t kClipFrames = 16;
std::vector<std::vector<uint8_t>> readClip(const std::string& name, Size size) {
    const size_t frameBytes = rawFrameBytes(size.width, size.height);
    FILE* f = openFile(name, "rb");
    if (!f) throw FxhostError("cannot read " + name + ": no such file, or not readable");
    std::vector<std::vector<uint8_t>> clip;
    std::vector<uint8_t> frame(frameBytes);
    while (clip.size() < kClipFrames && std::fread(frame.data(), 1, frameBytes, f) == frameBytes) clip.push_back(frame);
    std::fclose(f);
    if (clip.empty())
        throw FxhostError(name + " holds no whole " + std::to_string(size.width) + "x" + std::to_string(size.height) +
                          " BGRA frame");
    return clip;
}

}  // namespace

int runBench(const std::vector<std::string>& args) {
    Options options(args, 2, {"size", "frames", "in", "set", "opaque"}, {"json"}, commands()[4].usage);
    if (!options.has("size")) throw FxhostError("bench needs --size WxH", 2);
    Size size = parseSize(options.value("size"));
    int64_t frames = parseInteger(options.value("frames", "100"), 1, 100000, "--frames");
    std::vector<std::vector<uint8_t>> clip;
    if (options.has("in")) clip = readClip(options.value("in"), size);

    LoadedEffect loaded = chooseEffect(options.positional(0), options.positional(1));
    std::string name;
    for (const RegisteredEffect& e : loaded.host->effects())
        if (e.hasGuid && e.guid == loaded.guid) name = toUtf8(e.name);
    auto effect = startEffect(loaded);
    applyParameterOptions(*effect, options);
    RunTiming timing;
    timing.frameCount = frames + 1;
    effect->setTiming(timing);

    ImageSpec spec;
    spec.width = size.width;
    spec.height = size.height;
    HostImage* source = loaded.host->makeImage(spec);
    HostImage* copy = loaded.host->makeImage(spec);
    if (!source || !copy) throw FxhostError("cannot make a host image of " + options.value("size"));

    effect->startSequence();
    std::vector<double> effectMs, wholeMs, copyMs;
    // Frame 0 warms caches and lets the effect make its first-frame preparations; it is not counted.
    for (int64_t k = 0; k <= frames; ++k) {
        if (clip.empty()) {
            fillSource(*source, k);
        } else {
            placeRawFrame(clip[size_t(k) % clip.size()].data(), *source);
        }
        auto t0 = std::chrono::steady_clock::now();
        FrameResult r = effect->renderFrame(source, k);
        double whole = elapsedMs(t0);
        if (!r.ok) throw FxhostError("frame " + std::to_string(k) + ": " + r.error);
        effect->endFrame();

        t0 = std::chrono::steady_clock::now();
        std::memcpy(copy->buffer(), source->buffer(), size_t(source->memorySize()));
        double copied = elapsedMs(t0);
        if (k == 0) continue;
        effectMs.push_back(r.processMs);
        wholeMs.push_back(whole);
        copyMs.push_back(copied);
    }
    effect->endSequence();
    effect.reset();

    Figures fx = figures(effectMs, size), frame = figures(wholeMs, size), plain = figures(copyMs, size);
    // The plug-ins choose their kernels by the same rule, from the same processor and environment.
    const char* kernels = instructionSetName(kernelInstructionSet());
    double ratio = fx.ms / std::max(plain.ms, 1e-6);
    double fastestRatio = fx.fastestMs / std::max(plain.fastestMs, 1e-6);
    if (options.has("json")) {
        std::printf(
            "{\"plugin\": %s, \"effect\": %s, \"guid\": %s, \"width\": %d, \"height\": %d, \"frames\": %lld,\n"
            " \"instruction_set\": \"%s\",\n"
            " \"effect_ms\": %s, \"effect_fps\": %s, \"effect_mpixels_per_s\": %s,\n"
            " \"copy_ms\": %s, \"copy_fps\": %s, \"copy_mpixels_per_s\": %s,\n"
            " \"whole_frame_ms\": %s,\n"
            " \"ratio\": %s,\n"
            " \"effect_fastest_ms\": %s, \"copy_fastest_ms\": %s, \"fastest_ratio\": %s}\n",
            jsonString(options.positional(0)).c_str(), jsonString(name).c_str(),
            jsonString(formatGuidA(loaded.guid)).c_str(), size.width, size.height, (long long)frames, kernels,
            fixed(fx.ms, 4).c_str(), fixed(fx.fps, 1).c_str(), fixed(fx.mpixels, 1).c_str(), fixed(plain.ms, 4).c_str(),
            fixed(plain.fps, 1).c_str(), fixed(plain.mpixels, 1).c_str(), fixed(frame.ms, 4).c_str(),
            fixed(ratio, 2).c_str(), fixed(fx.fastestMs, 4).c_str(), fixed(plain.fastestMs, 4).c_str(),
            fixed(fastestRatio, 2).c_str());
    } else {
        std::printf("effect   %s %s\n", name.c_str(), formatGuidA(loaded.guid).c_str());
        std::printf("run      %dx%d, %lld frames (median of each)\n", size.width, size.height, (long long)frames);
        std::printf("              ms/frame   frames/s   Mpixels/s   (effect: its Process call)\n");
        std::printf("effect      %10s %10s %11s\n", fixed(fx.ms, 3).c_str(), fixed(fx.fps, 1).c_str(),
                    fixed(fx.mpixels, 1).c_str());
        std::printf("plain copy  %10s %10s %11s\n", fixed(plain.ms, 3).c_str(), fixed(plain.fps, 1).c_str(),
                    fixed(plain.mpixels, 1).c_str());
        std::printf("ratio       %s (effect time / copy time)\n", fixed(ratio, 2).c_str());
        std::printf("fastest     %s ms effect, %s ms copy, ratio %s (the frames least shared with other programs)\n",
                    fixed(fx.fastestMs, 3).c_str(), fixed(plain.fastestMs, 3).c_str(), fixed(fastestRatio, 2).c_str());
        std::printf("whole frame %10s ms (ProcessBegin to ProcessEnd, with the host's new output image)\n",
                    fixed(frame.ms, 3).c_str());
        std::printf("kernels     %s (the instruction set the plug-ins' pixel kernels choose on this processor)\n",
                    kernels);
    }
    std::fflush(stdout);
    warnReferenceProblems(*loaded.host);
    return 0;
}
