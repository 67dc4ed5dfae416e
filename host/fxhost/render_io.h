#pragma once
// Where fxhost render's frames come from and where they go: one reader per clip, one writer per
// output (raw files, one per frame size, PNG files, standard output, or nothing), and the guard that
// no output is written over a file the run reads.
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "host/fxhost/fxhost.h"
#include "host/fxhost/name_pattern.h"
#include "host/fxhost/session.h"

// The frames of one clip: a raw BGRA file (its length gives the number of frames), a stream
// (standard input, a named pipe: read until it ends), PNG files, or the built-in test pattern. The
// constructor checks what can be checked without reading a frame; start() opens the input.
class ClipReader {
public:
    ClipReader(const ClipSpec& clip, int64_t firstFrame);
    ~ClipReader();
    ClipReader(const ClipReader&) = delete;
    ClipReader& operator=(const ClipReader&) = delete;

    const ClipSpec& clip() const { return clip_; }
    // The clip's frames: as given, or what its input holds; -1 for a stream read until it ends.
    int64_t frames() const { return frames_; }
    // The regular files the clip reads (for the check that no output replaces them).
    std::vector<std::string> files() const;
    void start();
    // Frame k of the clip into `raw`; false when a stream of unknown length has ended.
    bool read(int64_t k, std::vector<uint8_t>& raw);

private:
    std::string inputName() const;
    int64_t countFrames(uintmax_t length) const;
    void pattern(int64_t k, std::vector<uint8_t>& raw) const;
    void readPng(const std::string& name, std::vector<uint8_t>& raw) const;

    ClipSpec clip_;
    NamePattern png_;
    bool isPng_ = false;
    bool isStream_ = false;
    bool awaitingWriter_ = false;  // a named pipe that has given nothing yet
    int64_t first_;
    size_t frameBytes_;
    int64_t frames_ = 0;
    FILE* file_ = nullptr;
    FILE* stream_ = nullptr;
};

// Refuses, with one line, an output file that is a file the run reads however it is named: a clip's
// input, the plug-in, a settings block, the session file.
class InputGuard {
public:
    void add(const std::string& file, const std::string& role);       // a file the run reads (missing ones are skipped)
    void check(const std::string& output, const char* option) const;  // throws FxhostError
    size_t size() const { return inputs_.size(); }

private:
    struct Input {
        FileIdentity identity;
        std::string name, role;
    };
    std::vector<Input> inputs_;
};

// The outputs of a run. Regular files are written under a temporary name (NAME.part) and get their
// own name only when the whole run succeeded; otherwise, and on an interruption, they are removed.
// A stream (a named pipe, a device) is written in place.
class FrameWriter {
public:
    // `out`: a file name, a PNG name or pattern, "-" (standard output) or "" (frames dropped);
    // `option` names it in messages; `sizes`: the frame sizes that will come, in order.
    FrameWriter(const std::string& out, const char* option, bool png, const std::vector<Size>& sizes);
    ~FrameWriter();
    FrameWriter(const FrameWriter&) = delete;
    FrameWriter& operator=(const FrameWriter&) = delete;

    // The raw files (or the stream) it writes, with their frame size; PNG files are named per frame.
    std::vector<std::pair<std::string, Size>> rawFiles() const;
    bool png() const { return png_; }
    const NamePattern& pattern() const { return pattern_; }
    const char* option() const { return option_; }
    // What it writes, for the check that no two outputs meet: its files, or its PNG name pattern
    // with the frame number as '|' (a character no file name holds); nothing for standard output.
    std::vector<std::string> names() const;
    // Makes every raw file, before the first frame: a missing or read-only folder, or too little
    // room for the frames each size gets (where known), ends the run here with one line.
    void open(const std::map<Size, int64_t>& framesPerSize);
    // PNG names not known up front are checked against `inputs` as they come.
    void guardAgainst(const InputGuard* inputs) { inputs_ = inputs; }
    void write(Size size, int64_t position, const std::vector<uint8_t>& raw);
    void commit();

private:
    struct RawFile {
        std::string name;  // the final name
        std::string temp;  // what is written: NAME.part, or the name itself for a stream
        Size size;
        FILE* file = nullptr;
    };
    RawFile* rawFileFor(Size size);
    // `bytes`: what the failed write needed.
    [[noreturn]] void writeFailed(const std::string& name, int error, size_t bytes) const;

    std::string out_;
    const char* option_;
    bool png_;
    NamePattern pattern_;
    std::vector<RawFile> raw_;
    std::vector<std::pair<std::string, std::string>> written_;  // PNG files: temporary name, final name
    bool committed_ = false;
    const InputGuard* inputs_ = nullptr;
};

// Before the first frame: no output is a folder, and no two outputs write one file, through links,
// spellings, per-size names and PNG patterns. Throws FxhostError with status 2.
void checkOutputsApart(const std::vector<const FrameWriter*>& writers);

bool isPngName(const std::string& name);  // ends in ".png", any case

// "no space left on device", "permission denied", ...: why a file could not be written or read.
std::string fileErrorText(int error);
