// fxhost validate's "session" check: each effect plays what an editor plays, not one clip. Clips of
// three sizes (one of an odd width, one wider than 360 pixels) back to back, each of them a sequence
// of its own with frames numbered from 0 and images of alternating origin; after every third frame,
// a low-resolution preview of it (half size, the render settings' scale factor kQuarter) through a
// second instance of the same effect; at the end the first clip once more. Every frame must come
// back whole: status 0, an output of the source's size and depth, the source untouched, no host
// reference left held, and no fault in the plug-in's log (cmd_validate.cpp reads it).
//
// Where an effect's frames do not depend on what it rendered before (the first clip's frames come
// out the same when it is played again), each clip's pictures must also equal those of the same
// clip played first in a fresh process (the hidden command validate-session): a module that keeps a
// table of one frame size and uses it for frames of another fails here.
#include <algorithm>
#include <cstdio>
#include <sstream>

#include "host/frame_io.h"
#include "host/fxhost/session.h"
#include "host/fxhost/validate.h"

namespace {

struct SessionClip {
    int32_t width, height, origin;
};
const SessionClip kClips[] = {{160, 120, kTopLeft}, {97, 61, kBottomLeft}, {400, 226, kTopLeft}};
constexpr size_t kClipCount = sizeof kClips / sizeof kClips[0];
constexpr int kFrames = 6;
constexpr int kPreviewEvery = 3;
constexpr unsigned kReferenceTimeoutMs = 600000;
// The overlay shows the date and time: every process of the check sees the same.
const LocalClock kClock{2024, 1, 1, 12, 0, 0};

std::string clipText(size_t c) {
    const SessionClip& s = kClips[c];
    return "clip " + std::to_string(c + 1) + " (" + std::to_string(s.width) + "x" + std::to_string(s.height) + ", " +
           (s.origin == kTopLeft ? "top" : "bottom") + " origin)";
}

uint64_t hashOf(const std::vector<uint8_t>& bytes) {
    uint64_t h = 1469598103934665603ull;
    for (uint8_t b : bytes) h = (h ^ b) * 1099511628211ull;
    return h;
}

// How an effect's full frames came out: how many, how many equal to their source, how many black.
// A filter that does nothing here (it needs what the host does not give, and says nothing) looks
// so: every frame unchanged or black while the input moves.
struct SessionLooks {
    int frames = 0, unchanged = 0, black = 0;
    std::string warning(const FxGuid& guid) const {
        if (frames == 0 || (unchanged < frames && black < frames)) return {};
        return "; warning: every frame of " + guidText(guid) + " came out " + (black == frames ? "black" : "unchanged") +
               " while its input moved, with its default settings (settings that change nothing, or a filter that does "
               "nothing here)";
    }
};

// One frame through an instance, checked; the hash of its output picture. `looks`, when given,
// counts the frame.
uint64_t playFrame(HostedEffect& effect, HostImage& source, int64_t number, int32_t scaleFactor,
                   const std::string& what, SessionLooks* looks = nullptr) {
    fillPattern(source, int32_t(number * 29 + source.spec().width));
    const std::vector<uint8_t> before(source.buffer(), source.buffer() + source.memorySize());
    effect.renderSettings().state.scaleFactor = scaleFactor;
    FrameResult r = effect.renderFrame(&source, number);
    effect.renderSettings().state.scaleFactor = kFull;
    require(r.ok, what + ": " + r.error);
    const ImageSpec& s = source.spec();
    const ImageSpec& o = r.output->spec();
    require(o.width == s.width && o.height == s.height && o.bitDepth == s.bitDepth,
            what + ": the output is " + sizeText(o) + ", not of the source's size and depth");
    require(std::equal(before.begin(), before.end(), source.buffer()), what + ": the source was written to");
    std::vector<uint8_t> raw(rawFrameBytes(o.width, o.height));
    takeRawFrame(*r.output, raw.data());
    effect.endFrame();
    if (looks) {
        std::vector<uint8_t> in(raw.size());
        takeRawFrame(source, in.data());
        bool unchanged = true, black = true;
        for (size_t i = 0; i < raw.size(); ++i) {
            if (i % 4 == 3) continue;  // alpha
            unchanged = unchanged && raw[i] == in[i];
            black = black && raw[i] == 0;
        }
        ++looks->frames;
        looks->unchanged += unchanged;
        looks->black += black;
    }
    return hashOf(raw);
}

// How many instances play a session: a render and a preview instance, as an editor has them, or
// one alone that renders the previews too.
enum class Instances { RenderAndPreview, OneAlone };

// The clips in `order` through a render and a preview instance of one effect: per clip, the hashes
// of its frames, each preview after the frame it shows.
std::vector<std::vector<uint64_t>> playSession(Loaded& l, const FxGuid& guid, const std::vector<size_t>& order,
                                               int& frames, int& previews,
                                               Instances instances = Instances::RenderAndPreview,
                                               SessionLooks* looks = nullptr) {
    auto render = start(l, guid);
    auto second = instances == Instances::RenderAndPreview ? start(l, guid) : nullptr;
    HostedEffect* preview = second ? second.get() : render.get();
    std::vector<std::vector<uint64_t>> hashes;
    for (size_t c : order) {
        const SessionClip& clip = kClips[c];
        HostImage* source = l.host.makeImage(specOf(clip.width, clip.height, 0, clip.origin));
        const Size small = previewSize({clip.width, clip.height});
        HostImage* smallSource = l.host.makeImage(specOf(small.width, small.height, 0, clip.origin));
        require(source && smallSource, "the host cannot make the images of " + clipText(c));
        RunTiming timing;
        timing.frameCount = kFrames;
        for (HostedEffect* e : {render.get(), second.get()}) {
            if (!e) continue;
            e->setTiming(timing);
            e->startSequence();
        }
        std::vector<uint64_t> clipHashes;
        for (int k = 0; k < kFrames; ++k) {
            const std::string what = guidText(guid) + ", " + clipText(c) + ", frame " + std::to_string(k);
            clipHashes.push_back(playFrame(*render, *source, k, kFull, what, looks));
            ++frames;
            if ((k + 1) % kPreviewEvery == 0) {
                clipHashes.push_back(playFrame(*preview, *smallSource, k, kQuarter, what + ", its preview"));
                ++previews;
            }
        }
        for (HostedEffect* e : {render.get(), second.get()})
            if (e) e->endSequence();
        hashes.push_back(std::move(clipHashes));
    }
    render.reset();
    second.reset();
    requireCleanReferences(l.host);
    return hashes;
}

// Frame k of a clip's hashes: "frame 3" or "the preview of frame 2".
std::string frameText(size_t index) {
    const int perBlock = kPreviewEvery + 1;
    const int block = int(index) / perBlock, within = int(index) % perBlock;
    return within < kPreviewEvery ? "frame " + std::to_string(block * kPreviewEvery + within)
                                  : "the preview of frame " + std::to_string(block * kPreviewEvery + kPreviewEvery - 1);
}

std::unique_ptr<Loaded> loadWithClock(const std::string& plugin) {
    auto l = load(plugin);
    fixPluginClock(plugin, kClock);
    return l;
}

}  // namespace

std::string checkSession(const std::string& plugin) {
    auto l = loadWithClock(plugin);
    int frames = 0, previews = 0;
    std::vector<std::vector<std::vector<uint64_t>>> played;  // per effect, per clip of the order
    std::vector<bool> comparable;
    std::string notCompared, warnings;
    for (const FxGuid& g : l->guids) {
        SessionLooks looks;
        played.push_back(playSession(*l, g, {0, 1, 2, 0}, frames, previews, Instances::RenderAndPreview, &looks));
        warnings += looks.warning(g);
        comparable.push_back(played.back()[0] == played.back()[3]);
        if (!comparable.back()) notCompared += (notCompared.empty() ? "" : ", ") + guidText(g);
    }
    std::string note = std::to_string(frames) + " frames and " + std::to_string(previews) +
                       " previews: 3 sizes, both origins, two instances";
    if (std::find(comparable.begin(), comparable.end(), true) != comparable.end()) {
        for (size_t c = 1; c < kClipCount; ++c) {
            ChildResult child = runSelf({"validate-session", plugin, std::to_string(c)}, kReferenceTimeoutMs);
            require(child.started && !child.timedOut && child.exitCode == 0,
                    "the fresh process that plays " + clipText(c) +
                        " alone failed: " + (child.timedOut ? "it did not finish" : child.output));
            std::istringstream lines(child.output);
            std::string word;
            std::vector<std::vector<uint64_t>> reference;
            while (lines >> word) {
                if (word != "clip") continue;
                reference.emplace_back();
                for (size_t i = 0; i < played[0][c].size() && lines >> word; ++i)
                    reference.back().push_back(std::stoull(word, nullptr, 16));
            }
            require(reference.size() == played.size(),
                    "the fresh process that plays " + clipText(c) + " alone said: " + child.output);
            for (size_t e = 0; e < played.size(); ++e) {
                if (!comparable[e]) continue;
                const auto& mine = played[e][c];
                for (size_t i = 0; i < mine.size(); ++i)
                    require(i < reference[e].size() && mine[i] == reference[e][i],
                            guidText(l->guids[e]) + ", " + clipText(c) + ", " + frameText(i) +
                                ": the picture differs from the same frame played first in a fresh process: the "
                                "effect keeps something of an earlier clip's frame size (a table it does not resize?)");
            }
        }
        note += "; pictures equal to those of each clip played alone";
    }
    if (!notCompared.empty())
        note += "; not compared for " + notCompared + " (its frames depend on what it rendered before)";
    return note + warnings;
}

std::string checkSessionAlone(const std::string& plugin) {
    auto l = loadWithClock(plugin);
    int frames = 0, previews = 0;
    for (const FxGuid& g : l->guids) playSession(*l, g, {0, 1, 2, 0}, frames, previews, Instances::OneAlone);
    return std::to_string(frames) + " frames and " + std::to_string(previews) + " previews through one instance";
}

// fxhost validate-session PLUGIN CLIP: the session check's reference, in a fresh process: clip CLIP
// alone through every effect, as the session plays it; one line "clip HASH..." per effect.
int runValidateSession(const std::vector<std::string>& args) {
    prepareChildProcess();
    Options options(args, 2, {}, {}, "fxhost validate-session PLUGIN CLIP");
    const size_t c = size_t(parseInteger(options.positional(1), 0, int64_t(kClipCount) - 1, "CLIP"));
    try {
        auto l = loadWithClock(options.positional(0));
        int frames = 0, previews = 0;
        for (const FxGuid& g : l->guids) {
            const std::vector<std::vector<uint64_t>> hashes = playSession(*l, g, {c}, frames, previews);
            std::printf("clip");
            for (uint64_t h : hashes[0]) std::printf(" %016llx", (unsigned long long)h);
            std::printf("\n");
        }
    } catch (const CheckFailure& e) {
        throw FxhostError(e.what());
    }
    std::fflush(stdout);
    return 0;
}
