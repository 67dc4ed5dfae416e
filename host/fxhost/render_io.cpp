/*
 * Turns each clip's input into raw BGRA frames and writes frames to their outputs. ClipReader
 * checks its input in the constructor, opens it in start(), then gives one frame per read().
 * FrameWriter is built with the sizes to come, made ready by open() before the first frame, fed by
 * write() and made final by commit(). Its destructor removes the .part files of a run that never
 * committed. InputGuard records the identity of each file the run reads, so that check() can
 * refuse an output that is one of them. Failures are thrown as FxhostError, with status 130 for an
 * interruption.
 */
#include "host/fxhost/render_io.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>

#include "host/frame_io.h"
#include "host/png_codec.h"
#include "host/utf8.h"

namespace {

bool endsWithPng(const std::string& name) {
    // Names shorter than four characters cannot hold ".png"; the tail is lowered so that ".PNG"
    // matches too.
    if (name.size() < 4) return false;
    std::string tail = name.substr(name.size() - 4);
    for (char& c : tail) c = char(std::tolower(static_cast<unsigned char>(c)));
    return tail == ".png";
}

// A run that was interrupted ends as such, whatever a read or write that the interruption cut
// short reports.
void stopIfInterrupted() {
    if (interrupted()) throw FxhostError("render interrupted", 130);
}

}  // namespace

bool isPngName(const std::string& name) { return endsWithPng(name); }

std::string fileErrorText(int error) {
    switch (error) {
        case ENOSPC: return "no space left on device";
        case EACCES:
        case EPERM: return "permission denied";
        case ENOENT: return "no such file or folder";
        case EROFS: return "read-only file system";
        case EPIPE: return "the pipe's reader has ended";
        // errno 0 means the failed call gave no reason, so a general text is used.
        case 0: return "an input or output error";
        default: {
            // Any other error takes the C library's text with its first letter lowered, so it
            // reads on after "cannot write NAME: ".
            std::string text = std::strerror(error);
            if (!text.empty()) text[0] = char(std::tolower(static_cast<unsigned char>(text[0])));
            return text;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// ClipReader

ClipReader::ClipReader(const ClipSpec& clip, int64_t firstFrame)
    : clip_(clip), first_(firstFrame), frameBytes_(rawFrameBytes(clip.size.width, clip.size.height)) {
    // A count of 0 means none was given, and each input kind fills it in: 1 for the pattern and
    // for PNG, -1 for a stream read to its end, and the file's length for a raw file.
    frames_ = clip.frames;
    if (clip.in.empty()) {
        if (frames_ == 0) frames_ = 1;
    } else if (endsWithPng(clip.in)) {
        isPng_ = true;
        png_ = NamePattern(clip.in, "--in");
        if (frames_ == 0) frames_ = 1;
        // A PNG name with no frame number names one file, so every frame would read that same
        // file; this is refused with status 2.
        if (frames_ > 1 && !png_.numbered())
            throw FxhostError(
                clip.where + ": " + std::to_string(frames_) + " frames from one PNG file need a %d in its name", 2);
    } else if (clip.in == "-") {
        isStream_ = true;
        if (frames_ == 0) frames_ = -1;
    } else {
        // A missing raw file or a folder fails here, before any frame is processed.
        const FileKind kind = fileKind(clip.in);
        if (kind == FileKind::Missing || kind == FileKind::Folder)
            throw FxhostError("cannot read " + clip.in + ": " +
                              (kind == FileKind::Folder ? "it is a folder" : "no such file"));
        if (kind == FileKind::Stream) {
            isStream_ = true;
            // A named pipe may give nothing until its writer starts; read() waits for it while
            // this is set.
            awaitingWriter_ = true;
            if (frames_ == 0) frames_ = -1;
        } else {
            std::error_code ec;
            const auto length = std::filesystem::file_size(std::filesystem::path(fromUtf8(clip.in)), ec);
            if (ec) throw FxhostError("cannot read " + clip.in + ": not readable");
            // A file of 3 × frameBytes_ bytes gives 3; an empty file or a partial frame throws
            // inside countFrames.
            const int64_t available = countFrames(length);
            if (frames_ == 0) frames_ = available;
            // A given count below what the file holds is accepted; only a count above it is
            // refused.
            if (available < frames_)
                throw FxhostError(clip.in + " holds " + std::to_string(available) + " frame(s) of " +
                                  sizeText(clip.size) + ", not " + std::to_string(frames_));
        }
    }
}

ClipReader::~ClipReader() {
    // file_ is set only for a named file opened by start() or reopened by read(); standard input
    // is never closed here.
    if (file_) std::fclose(file_);
}

std::string ClipReader::inputName() const { return clip_.in == "-" ? "standard input" : clip_.in; }

int64_t ClipReader::countFrames(uintmax_t length) const {
    if (length == 0) throw FxhostError(clip_.in + " holds no frames: the file is empty");
    if (length % frameBytes_ != 0)
        throw FxhostError(clip_.in + " holds " + std::to_string(length) + " bytes, which is not a whole number of " +
                          sizeText(clip_.size) + " BGRA frames (" + std::to_string(frameBytes_) + " bytes each)");
    return int64_t(length / frameBytes_);
}

std::vector<std::string> ClipReader::files() const {
    std::vector<std::string> names;
    if (isPng_) {
        // Each PNG frame has its own file, numbered from the clip's first frame: a first frame of
        // 10 and 3 frames give the names for 10, 11 and 12.
        for (int64_t k = 0; k < frames_; ++k) names.push_back(png_.name(first_ + k));
    } else if (!clip_.in.empty() && !isStream_) {
        names.push_back(clip_.in);
    }
    return names;
}

void ClipReader::start() {
    // PNG input and the pattern open nothing here; PNG files are read whole, one per frame, in
    // read().
    if (clip_.in == "-") {
        stream_ = stdin;
    } else if (!clip_.in.empty() && !isPng_) {
        file_ = openFile(clip_.in, "rb");
        if (!file_) throw FxhostError("cannot read " + clip_.in + ": " + fileErrorText(errno));
        stream_ = file_;
    }
}

// For a file or stream input, start() must have run first, because stream_ is null until then.
bool ClipReader::read(int64_t k, std::vector<uint8_t>& raw) {
    // The buffer is sized first so the pattern and fread have a whole frame of room; readPng
    // replaces it with the decoded pixels.
    raw.resize(frameBytes_);
    if (clip_.in.empty()) {
        pattern(k, raw);
        return true;
    }
    if (isPng_) {
        // k counts from the clip's start, so the file number is offset by first_.
        readPng(png_.name(first_ + k), raw);
        return true;
    }
    size_t got = std::fread(raw.data(), 1, frameBytes_, stream_);
    // A named pipe reads as ended until its writer comes (under Wine): one that has given nothing yet
    // is waited for. Whoever starts the writer stops this run when the writer fails.
    // The C runtime keeps an end it has seen: the pipe is opened anew each time, before the old one
    // is closed, so that a writer that has come never finds the pipe without a reader.
    while (got == 0 && awaitingWriter_ && !std::ferror(stream_)) {
        stopIfInterrupted();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        FILE* again = openFile(clip_.in, "rb");
        if (!again) throw FxhostError("cannot read " + clip_.in + ": " + fileErrorText(errno));
        std::fclose(file_);
        stream_ = file_ = again;
        got = std::fread(raw.data(), 1, frameBytes_, stream_);
    }
    // Once anything has come the writer is there, so a later empty read is an end, not a wait.
    if (got > 0) awaitingWriter_ = false;
    if (got == frameBytes_) return true;
    const bool failed = std::ferror(stream_) != 0;
    stopIfInterrupted();
    // Only a stream of unknown length may end cleanly, and only between frames; a raw file or a
    // counted stream that runs short reaches the short-input error below.
    if (got == 0 && !failed && frames_ < 0) return false;  // a stream of unknown length ends between frames
    if (failed) throw FxhostError("cannot read " + inputName() + ": " + fileErrorText(errno));
    // A partial frame is reported with the bytes it did hold, for example "has 1000 of 4096
    // bytes".
    throw FxhostError("short input: frame " + std::to_string(k) + " of " + inputName() + " has " + std::to_string(got) +
                      " of " + std::to_string(frameBytes_) + " bytes (" + sizeText(clip_.size) + ")");
}

// A test pattern: colour ramps across and down, and a level that moves with the frame number.
void ClipReader::pattern(int64_t k, std::vector<uint8_t>& raw) const {
    const Size s = clip_.size;
    for (int32_t y = 0; y < s.height; ++y)
        for (int32_t x = 0; x < s.width; ++x) {
            // Rows are packed here with no padding: pixel (x, y) starts at byte (y × width + x) ×
            // 4.
            uint8_t* p = raw.data() + (size_t(y) * s.width + x) * 4;
            // The divisor is at least 1, so a width of one gives 0 instead of a division by zero;
            // with width 5, x = 2 gives 2 × 255 / 4 = 127.
            p[0] = uint8_t(x * 255 / (s.width > 1 ? s.width - 1 : 1));
            p[1] = uint8_t(y * 255 / (s.height > 1 ? s.height - 1 : 1));
            // This byte steps by 16 per frame and wraps in uint8_t: frame 15 gives 240, and frame
            // 16 gives 0 again.
            p[2] = uint8_t((first_ + k) * 16);
            p[3] = 255;
        }
}

void ClipReader::readPng(const std::string& name, std::vector<uint8_t>& raw) const {
    std::vector<uint8_t> file, pixels;
    std::string error;
    if (!readWholeFile(name, file, error)) throw FxhostError(error);
    int32_t w = 0, h = 0;
    if (!decodePng(file, w, h, pixels, error)) throw FxhostError(name + ": " + error);
    // The decoded size must match the clip's size exactly; the decoded pixels then replace raw
    // whole.
    if (w != clip_.size.width || h != clip_.size.height)
        throw FxhostError(name + " is " + std::to_string(w) + "x" + std::to_string(h) + ", not " +
                          sizeText(clip_.size));
    raw = std::move(pixels);
}

// ---------------------------------------------------------------------------------------------
// FrameWriter

FrameWriter::FrameWriter(const std::string& out, const char* option, bool png, const std::vector<Size>& sizes)
    : out_(out), option_(option), png_(png) {
    // An empty name drops the frames: no raw files are made, and write() returns at once.
    if (out.empty()) return;
    if (png) {
        // With "-", each frame's encoded PNG goes to standard output one after another, so no
        // pattern is kept.
        if (out != "-") pattern_ = NamePattern(out, option);
        return;
    }
    // Several sizes get a file each, and standard output is a single stream, so "-" with more than
    // one size is refused with status 2.
    if (out == "-" && sizes.size() > 1) {
        std::string list;
        for (Size s : sizes) list += (list.empty() ? "" : ", ") + sizeText(s);
        throw FxhostError(std::string("the frames come in ") + std::to_string(sizes.size()) + " sizes (" + list +
                              "), one file for each: " + option + " needs a file name, not -",
                          2);
    }
    // Each size gets one RawFile. A single size keeps the given name, several take sizedName(out,
    // s), and under "-" all of them share standard output. temp and file stay empty until open().
    for (Size s : sizes) raw_.push_back({out == "-" || sizes.size() == 1 ? out : sizedName(out, s), "", s, nullptr});
}

FrameWriter::~FrameWriter() {
    // Files are closed on success and on failure alike; standard output is left open.
    for (RawFile& f : raw_)
        if (f.file && f.file != stdout) std::fclose(f.file);
    // After commit the .part files already carry their final names, so nothing is removed.
    if (committed_) return;
    for (const RawFile& f : raw_)
        if (!f.temp.empty() && f.temp != f.name) removeFile(f.temp);
    for (const auto& f : written_) removeFile(f.first);
}

std::vector<std::pair<std::string, Size>> FrameWriter::rawFiles() const {
    std::vector<std::pair<std::string, Size>> files;
    for (const RawFile& f : raw_) files.emplace_back(f.name, f.size);
    return files;
}

std::vector<std::string> FrameWriter::names() const {
    // Standard output and dropped frames can clash with no file, so they give nothing to compare.
    if (out_.empty() || out_ == "-") return {};
    if (!png_) {
        std::vector<std::string> files;
        for (const RawFile& f : raw_) files.push_back(f.name);
        return files;
    }
    if (!pattern_.numbered()) return {pattern_.text()};
    // A numbered pattern is compared as its glob, so two options given the same pattern reach the
    // same key.
    std::string glob = pattern_.glob();
    for (char& c : glob)
        if (c == '*') c = '|';
    return {glob};
}

void checkOutputsApart(const std::vector<const FrameWriter*>& writers) {
    std::vector<std::pair<std::string, const FrameWriter*>> seen;  // output key, its writer
    for (const FrameWriter* w : writers) {
        for (const std::string& name : w->names()) {
            // Messages show the pattern as it was given, not its '|' form.
            const std::string shown = w->png() && w->pattern().numbered() ? w->pattern().text() : name;
            if (fileKind(name) == FileKind::Folder)
                throw FxhostError("cannot write " + shown + " (" + w->option() + "): it is a folder", 2);
            const std::string key = outputKey(name);
            if (key.empty()) continue;
            // Each key is compared with every key claimed so far, and the writer that claimed it
            // first is named in the message.
            for (const auto& [other, by] : seen)
                if (other == key)
                    throw FxhostError("cannot write " + shown + " (" + w->option() + "): " + by->option() +
                                          " writes it too; each output needs a name of its own",
                                      2);
            seen.emplace_back(key, w);
        }
    }
}

void FrameWriter::open(const std::map<Size, int64_t>& framesPerSize) {
    // With "" there are no raw files; with "-" each one writes to standard output.
    if (out_.empty() || out_ == "-") {
        for (RawFile& f : raw_) f.file = stdout;
        return;
    }
    if (png_) {
        // Only the folder of frame 0's name is checked here; the PNG files themselves are made one
        // by one in write().
        const std::string problem = folderProblem(pattern_.name(0));
        if (!problem.empty()) throw FxhostError("cannot write " + pattern_.text() + ": " + problem);
        return;
    }
    for (RawFile& f : raw_) {
        if (fileKind(f.name) == FileKind::Stream) {  // a named pipe or a device: written in place
            f.temp = f.name;
            // A named pipe opens only once its reader has come: it is given a few seconds.
            for (int tries = 0; !(f.file = openFile(f.temp, "wb")) && tries < 250; ++tries) {
                stopIfInterrupted();
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            if (!f.file) throw FxhostError("cannot write " + f.name + ": " + fileErrorText(errno));
            continue;
        } else {
            const std::string problem = folderProblem(f.name);
            if (!problem.empty()) throw FxhostError("cannot write " + f.name + ": " + problem);
            // A regular file is written as NAME.part, and commit() gives it its own name.
            f.temp = f.name + ".part";
            const auto known = framesPerSize.find(f.size);
            const int64_t free = freeBytes(f.name);
            // Room is checked only when this size's frame count is known and positive; a negative
            // free figure skips the check.
            if (known != framesPerSize.end() && known->second > 0 && free >= 0) {
                // For example, 100 frames of 8,294,400 bytes need 829.44 MB; with 500 MB free the
                // run stops with "(829.4 MB needed, 500.0 MB free)".
                const double needed = double(known->second) * double(rawFrameBytes(f.size.width, f.size.height));
                if (needed > double(free)) {
                    char figures[96];
                    std::snprintf(figures, sizeof figures, " (%.1f MB needed, %.1f MB free)", needed / 1e6,
                                  double(free) / 1e6);
                    throw FxhostError("cannot write " + f.name + ": no space left on device" + figures);
                }
            }
        }
        f.file = openFile(f.temp, "wb");
        if (!f.file) throw FxhostError("cannot write " + f.name + ": " + fileErrorText(errno));
    }
}

FrameWriter::RawFile* FrameWriter::rawFileFor(Size size) {
    for (RawFile& f : raw_)
        if (f.size == size) return &f;
    return nullptr;
}

void FrameWriter::writeFailed(const std::string& name, int error, size_t bytes) const {
    stopIfInterrupted();
    // Wine does not always say that the disk is full: a write that found less room than it needed
    // failed for that.
    if (error != ENOSPC && error != EPIPE && name != "standard output") {
        const int64_t free = freeBytes(name);
        // With bytes 0, as for standard output, the comparison can never succeed, so the error is
        // kept as it is.
        if (free >= 0 && uint64_t(free) < bytes) error = ENOSPC;
    }
    // A broken pipe ends the run with status 141, and any other write failure with 1.
    throw FxhostError("cannot write " + name + ": " + fileErrorText(error), error == EPIPE ? 141 : 1);
}

void FrameWriter::write(Size size, int64_t position, const std::vector<uint8_t>& raw) {
    if (out_.empty()) return;
    if (!png_) {
        RawFile* f = rawFileFor(size);
        if (!f) throw FxhostError(std::string(option_) + ": no file for frames of " + sizeText(size));
        // errno is cleared so that a short write which sets no error reports 0, the general input
        // or output error.
        errno = 0;
        if (std::fwrite(raw.data(), 1, raw.size(), f->file) != raw.size())
            writeFailed(f->file == stdout ? "standard output" : f->name, errno, raw.size());
        return;
    }
    // Each PNG frame is encoded whole before any byte is written.
    std::vector<uint8_t> file = encodePng(raw.data(), size.width, size.height);
    if (out_ == "-") {
        errno = 0;
        if (std::fwrite(file.data(), 1, file.size(), stdout) != file.size()) writeFailed("standard output", errno, 0);
        return;
    }
    const std::string name = pattern_.name(position);
    // A PNG name is known only now, so it is checked against the inputs here; guardAgainst must be
    // called before the first write for this to apply.
    if (inputs_) inputs_->check(name, option_);
    const std::string temp = name + ".part";
    FILE* f = openFile(temp, "wb");
    if (!f) writeFailed(name, errno, file.size());
    // The name is recorded before writing, so the destructor removes the .part file even when the
    // write below fails.
    written_.emplace_back(temp, name);
    errno = 0;
    bool ok = std::fwrite(file.data(), 1, file.size(), f) == file.size();
    // The write's errno is saved before fclose can change it, and it is preferred over the
    // close's.
    const int error = errno;
    // The close always runs, even after a failed write, so the handle is not left open.
    ok = std::fclose(f) == 0 && ok;
    if (!ok) writeFailed(name, error ? error : errno, file.size());
}

// Raw files are finished first, then the PNG .part files are renamed in the order they were
// written; a throw part-way leaves committed_ false.
void FrameWriter::commit() {
    for (RawFile& f : raw_) {
        if (!f.file) continue;
        errno = 0;
        // The runtime's close does not always report a flush that failed: flushed first.
        bool ok = std::fflush(f.file) == 0 && !std::ferror(f.file);
        const int error = errno;
        // Standard output is flushed but never closed.
        if (f.file != stdout) ok = std::fclose(f.file) == 0 && ok;
        errno = error ? error : errno;
        // The pointer is cleared so the destructor does not close the file again; standard output
        // keeps its pointer, which picks "standard output" as the name in the message below.
        if (f.file != stdout) f.file = nullptr;
        // 1 << 20 (1 MiB) is given as the room needed, so a failure with less than that free is
        // reported as a full disk.
        if (!ok) writeFailed(f.file == stdout ? "standard output" : f.name, errno, 1 << 20);
        // A stream has temp equal to its name and is not renamed.
        if (f.temp != f.name && !f.temp.empty() && !renameFile(f.temp, f.name))
            throw FxhostError("cannot write " + f.name + ": " + fileErrorText(errno));
    }
    if (png_ && out_ == "-" && std::fflush(stdout) != 0) writeFailed("standard output", errno, 0);
    for (const auto& f : written_)
        if (!renameFile(f.first, f.second)) throw FxhostError("cannot write " + f.second + ": " + fileErrorText(errno));
    committed_ = true;
}

// ---------------------------------------------------------------------------------------------
// InputGuard

void InputGuard::add(const std::string& file, const std::string& role) {
    FileIdentity identity;
    // A file whose identity cannot be found, such as a missing one, is not recorded, so check()
    // can never match it.
    if (fileIdentity(file, identity)) inputs_.push_back({identity, file, role});
}

void InputGuard::check(const std::string& output, const char* option) const {
    FileIdentity identity;
    // An output that does not exist yet cannot be one of the inputs.
    if (!fileIdentity(output, identity)) return;
    for (const Input& in : inputs_)
        if (in.identity == identity)
            throw FxhostError("cannot write " + output + " (" + option + "): it is " + in.role + " " + in.name +
                                  (in.name == output ? "" : " under another name") +
                                  "; fxhost never writes over a file it reads",
                              2);
}
