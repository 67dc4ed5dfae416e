// fxhost render: runs an effect over frames from a raw clip, PNG files or a built-in test pattern
// and writes the results as a raw clip or PNG files. Ends with one line on standard error: frames,
// seconds, frames per second and the share of the time spent in the effect's Process calls.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "host/frame_io.h"
#include "host/fxhost/fxhost.h"
#include "host/png_codec.h"
#include "host/utf8.h"

namespace {

bool endsWithPng(const std::string& name) {
    if (name.size() < 4) return false;
    std::string tail = name.substr(name.size() - 4);
    for (char& c : tail) c = char(std::tolower(static_cast<unsigned char>(c)));
    return tail == ".png";
}

// "name%04d.png" with a frame number; a name without '%' stays as it is.
std::string numberedName(const std::string& pattern, int64_t frame) {
    if (pattern.find('%') == std::string::npos) return pattern;
    char text[4096];
    std::snprintf(text, sizeof text, pattern.c_str(), int(frame));
    return text;
}

void checkPattern(const std::string& pattern, const char* option) {
    size_t p = pattern.find('%');
    if (p == std::string::npos) return;
    // One integer conversion such as %d or %05d, and no other conversion.
    size_t q = p + 1;
    while (q < pattern.size() && std::isdigit(static_cast<unsigned char>(pattern[q]))) ++q;
    if (q >= pattern.size() || pattern[q] != 'd' || pattern.find('%', q) != std::string::npos)
        throw FxhostError(std::string(option) + " pattern must hold one %d (or %0Nd): " + pattern, 2);
}

// Where the frames come from.
class FrameSource {
public:
    FrameSource(const std::string& in, Size size, int64_t requestedFrames, int64_t firstFrame)
        : in_(in), size_(size), first_(firstFrame), frameBytes_(rawFrameBytes(size.width, size.height)) {
        frames_ = requestedFrames;
        if (in.empty()) {
            if (frames_ == 0) frames_ = 1;
        } else if (endsWithPng(in)) {
            checkPattern(in, "--in");
            if (frames_ == 0) frames_ = 1;
        } else if (in == "-") {
            stream_ = stdin;
            if (frames_ == 0) {  // the whole input decides the number of frames
                if (!readWholeStream(stdin, all_)) throw FxhostError("cannot read standard input");
                frames_ = countFrames(all_.size(), "standard input");
            }
        } else {
            std::error_code ec;
            auto length = std::filesystem::file_size(std::filesystem::path(fromUtf8(in)), ec);
            if (ec) throw FxhostError("cannot read " + in + ": no such file, or not readable");
            int64_t available = countFrames(length, in);
            if (frames_ == 0) frames_ = available;
            if (available < frames_)
                throw FxhostError(in + " holds " + std::to_string(available) + " frame(s) of " + sizeText() + ", not " +
                                  std::to_string(frames_));
            file_ = openFile(in, "rb");
            if (!file_) throw FxhostError("cannot open " + in + ": " + std::strerror(errno));
            stream_ = file_;
        }
    }
    ~FrameSource() {
        if (file_) std::fclose(file_);
    }

    int64_t frames() const { return frames_; }

    // Frame k of the run, as a raw frame.
    void read(int64_t k, std::vector<uint8_t>& raw) {
        raw.resize(frameBytes_);
        if (in_.empty()) return pattern(k, raw);
        if (endsWithPng(in_)) return readPng(numberedName(in_, first_ + k), raw);
        if (!all_.empty()) {  // standard input, read whole
            std::memcpy(raw.data(), all_.data() + size_t(k) * frameBytes_, frameBytes_);
            return;
        }
        size_t got = std::fread(raw.data(), 1, frameBytes_, stream_);
        if (got != frameBytes_)
            throw FxhostError("short input: frame " + std::to_string(k) + " of " + (in_ == "-" ? "standard input" : in_) +
                              " has " + std::to_string(got) + " of " + std::to_string(frameBytes_) + " bytes (" +
                              sizeText() + ")");
    }

private:
    std::string sizeText() const { return std::to_string(size_.width) + "x" + std::to_string(size_.height); }

    int64_t countFrames(uintmax_t length, const std::string& what) const {
        if (length == 0 || length % frameBytes_ != 0)
            throw FxhostError(what + " holds " + std::to_string(length) + " bytes, which is not a whole number of " +
                              sizeText() + " BGRA frames (" + std::to_string(frameBytes_) + " bytes each)");
        return int64_t(length / frameBytes_);
    }

    // A test pattern: colour ramps across and down, and a level that moves with the frame number.
    void pattern(int64_t k, std::vector<uint8_t>& raw) const {
        for (int32_t y = 0; y < size_.height; ++y)
            for (int32_t x = 0; x < size_.width; ++x) {
                uint8_t* p = raw.data() + (size_t(y) * size_.width + x) * 4;
                p[0] = uint8_t(x * 255 / (size_.width > 1 ? size_.width - 1 : 1));
                p[1] = uint8_t(y * 255 / (size_.height > 1 ? size_.height - 1 : 1));
                p[2] = uint8_t((first_ + k) * 16);
                p[3] = 255;
            }
    }

    void readPng(const std::string& name, std::vector<uint8_t>& raw) const {
        std::vector<uint8_t> file, pixels;
        std::string error;
        if (!readWholeFile(name, file, error)) throw FxhostError(error);
        int32_t w = 0, h = 0;
        if (!decodePng(file, w, h, pixels, error)) throw FxhostError(name + ": " + error);
        if (w != size_.width || h != size_.height)
            throw FxhostError(name + " is " + std::to_string(w) + "x" + std::to_string(h) + ", not " + sizeText());
        raw = std::move(pixels);
    }

    std::string in_;
    Size size_;
    int64_t first_;
    size_t frameBytes_;
    int64_t frames_ = 0;
    FILE* file_ = nullptr;
    FILE* stream_ = nullptr;
    std::vector<uint8_t> all_;
};

// Where the frames go. Files are written under a temporary name and get their own name only when
// the whole run succeeded; otherwise they are removed.
class FrameSink {
public:
    FrameSink(const std::string& out, bool png, Size size, int64_t frames) : out_(out), png_(png), size_(size) {
        if (out == "-") return;
        if (png) {
            checkPattern(out, "--out");
            if (frames > 1 && out.find('%') == std::string::npos)
                throw FxhostError("--out needs a %d in its name to write " + std::to_string(frames) + " PNG frames", 2);
            return;
        }
        temp_ = out + ".part";
        file_ = openFile(temp_, "wb");
        if (!file_) throw FxhostError("cannot write " + temp_ + ": " + std::strerror(errno));
    }
    ~FrameSink() {
        if (file_) std::fclose(file_);
        if (!committed_) {
            if (!temp_.empty()) removeFile(temp_);
            for (const auto& f : written_) removeFile(f.first);
        }
    }

    void write(int64_t frameNumber, const std::vector<uint8_t>& raw) {
        if (!png_) return put(out_ == "-" ? stdout : file_, raw.data(), raw.size(), out_ == "-" ? "standard output" : temp_);
        std::vector<uint8_t> file = encodePng(raw.data(), size_.width, size_.height);
        if (out_ == "-") return put(stdout, file.data(), file.size(), "standard output");
        std::string name = numberedName(out_, frameNumber);
        std::string temp = name + ".part";
        FILE* f = openFile(temp, "wb");
        if (!f) throw FxhostError("cannot write " + temp + ": " + std::strerror(errno));
        written_.emplace_back(temp, name);
        bool ok = std::fwrite(file.data(), 1, file.size(), f) == file.size();
        ok = std::fclose(f) == 0 && ok;
        if (!ok) throw FxhostError("cannot write " + temp);
    }

    void commit() {
        if (out_ == "-") {
            if (std::fflush(stdout) != 0) throw FxhostError("cannot write standard output");
        } else if (file_) {
            bool ok = std::fclose(file_) == 0;
            file_ = nullptr;
            if (!ok || !renameFile(temp_, out_)) throw FxhostError("cannot write " + out_);
        }
        for (const auto& f : written_)
            if (!renameFile(f.first, f.second)) throw FxhostError("cannot write " + f.second);
        committed_ = true;
    }

private:
    static void put(FILE* f, const void* data, size_t n, const std::string& what) {
        if (std::fwrite(data, 1, n, f) != n) throw FxhostError("cannot write " + what);
    }

    std::string out_;
    bool png_;
    Size size_;
    std::string temp_;
    FILE* file_ = nullptr;
    std::vector<std::pair<std::string, std::string>> written_;  // temporary name, final name
    bool committed_ = false;
};

// A filter hosted by the bridge reads its settings when a sequence starts and at frame 0 (and where
// its descriptor asks for more), only on frames it runs: says so for a block the run never read.
void warnUnreadOpaque(const std::vector<OpaqueOption>& opaque, bool sequence, int64_t firstFrame) {
    for (const OpaqueOption& o : opaque) {
        if (o.read()) continue;
        std::string why = "the effect did not read \"" + o.name + "\" in this run";
        if (!sequence && firstFrame > 0)
            why += ", which started no sequence (--no-sequence) and had no frame 0 (--first-frame " +
                   std::to_string(firstFrame) + "), where the bridge's filters read their settings";
        warn("--opaque " + o.given + " was not used: " + why);
    }
}

}  // namespace

int runRender(const std::vector<std::string>& args) {
    Options options(args, 2,
                    {"size", "frames", "first-frame", "rate", "origin", "pitch-pad", "in", "out", "format", "set",
                     "opaque", "clock"},
                    {"no-sequence", "progress"}, commands()[2].usage);
    if (!options.has("size")) throw FxhostError("render needs --size WxH", 2);
    Size size = parseSize(options.value("size"));
    int64_t frames = options.has("frames") ? parseInteger(options.value("frames"), 1, 1000000000, "--frames") : 0;
    int64_t first = parseInteger(options.value("first-frame", "0"), 0, INT32_MAX, "--first-frame");
    RunTiming timing;
    {
        std::string rate = options.value("rate", "25/1");
        size_t slash = rate.find('/');
        timing.rateNum = int32_t(parseInteger(rate.substr(0, slash), 1, 1000000, "--rate numerator"));
        timing.rateDen = slash == std::string::npos ? 1
                                                    : int32_t(parseInteger(rate.substr(slash + 1), 1, 1000000, "--rate denominator"));
    }
    std::string origin = options.value("origin", "top");
    if (origin != "top" && origin != "bottom") throw FxhostError("--origin must be top or bottom, not \"" + origin + "\"", 2);
    int32_t pitchPad = int32_t(parseInteger(options.value("pitch-pad", "0"), 0, 65536, "--pitch-pad"));
    std::string out = options.value("out", "-");
    std::string format = options.value("format", endsWithPng(out) ? "png" : "bgra");
    if (format != "bgra" && format != "png") throw FxhostError("--format must be bgra or png, not \"" + format + "\"", 2);
    LocalClock clock;
    if (options.has("clock")) clock = parseClock(options.value("clock"));

    LoadedEffect loaded = chooseEffect(options.positional(0), options.positional(1));
    if (options.has("clock")) fixPluginClock(options.positional(0), clock);
    auto effect = startEffect(loaded);
    const std::vector<OpaqueOption> opaque = applyParameterOptions(*effect, options);

    FrameSource source(options.value("in"), size, frames, first);
    frames = source.frames();
    if (first + frames - 1 > INT32_MAX) throw FxhostError("--first-frame plus --frames passes the last frame number", 2);
    timing.firstFrame = first;
    timing.frameCount = frames;
    effect->setTiming(timing);

    ImageSpec spec;
    spec.width = size.width;
    spec.height = size.height;
    spec.pitch = size.width * 4 + pitchPad;
    spec.origin = origin == "top" ? kTopLeft : kBottomLeft;
    HostImage* image = loaded.host->makeImage(spec);
    if (!image) throw FxhostError("cannot make a host image of " + options.value("size"));

    FrameSink sink(out, format == "png", size, frames);
    bool sequence = !options.has("no-sequence");
    const auto started = std::chrono::steady_clock::now();
    double effectMs = 0;  // the effect's Process calls
    if (sequence) effect->startSequence();
    std::vector<uint8_t> raw;
    for (int64_t k = 0; k < frames; ++k) {
        source.read(k, raw);
        placeRawFrame(raw.data(), *image);
        FrameResult r = effect->renderFrame(image, first + k);
        effectMs += r.processMs;
        if (!r.ok) throw FxhostError("frame " + std::to_string(first + k) + ": " + r.error);
        const ImageSpec& o = r.output->spec();
        if (o.width != size.width || o.height != size.height || o.bitDepth != 32)
            throw FxhostError("frame " + std::to_string(first + k) + ": the output is " + std::to_string(o.width) + "x" +
                              std::to_string(o.height) + " at " + std::to_string(o.bitDepth) + " bits, not " +
                              options.value("size") + " at 32 bits");
        takeRawFrame(*r.output, raw.data());
        effect->endFrame();
        sink.write(first + k, raw);
        if (options.has("progress"))
            std::fprintf(stderr, "fxhost: frame %lld (%lld of %lld)\n", (long long)(first + k), (long long)(k + 1),
                         (long long)frames);
    }
    if (sequence) effect->endSequence();
    sink.commit();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    warnUnreadOpaque(opaque, sequence, first);
    effect.reset();
    warnReferenceProblems(*loaded.host);
    std::fprintf(stderr, "fxhost: %lld frames in %.2f s, %.1f frames/s, %.0f%% of the time in the effect\n",
                 (long long)frames, seconds, double(frames) / std::max(seconds, 1e-9),
                 100.0 * effectMs / 1000.0 / std::max(seconds, 1e-9));
    return 0;
}
