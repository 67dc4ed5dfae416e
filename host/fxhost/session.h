#pragma once
// The clips of an fxhost render session and how they are played: frames of several inputs back to
// back through one effect instance, each input with its own size and image layout, with small
// previews between the frames. Portable: parsing and the preview geometry are shared by fxhost,
// its unit tests and the fuzz target.
//
// A session file names one clip per line as KEY=VALUE words, in any order:
//
//   # fxhost session
//   in=a.raw size=64x48 origin=bottom frames=10
//   in="clip two.raw" size=97x61 pitch-pad=12
//   in=frame%03d.png size=32x16 frames=4
//   size=160x120 frames=5                     (no in: the built-in test pattern)
//
// Keys: in (a raw BGRA file, "-" for standard input, a PNG file or pattern), size (needed), frames,
// origin (top or bottom), pitch-pad. A value in double quotes may hold blanks (\" and \\ inside).
// Names are taken relative to the session file's folder. A word that begins with '#' begins a comment.
#include <cstdint>
#include <string>
#include <vector>

#include "host/fxhost/cli.h"

struct ClipSpec {
    std::string in;  // "" for the test pattern
    Size size;
    int64_t frames = 0;     // 0: as many as the input holds (the test pattern and a PNG file: 1)
    bool bottomUp = false;  // the host image's origin: bottom left
    int32_t pitchPad = 0;   // bytes after each row of the host image
    std::string where;      // for messages: "session.txt line 3" or "--in a.raw"
};

inline constexpr int64_t kMaxClipFrames = 1000000000;
inline constexpr size_t kMaxSessionClips = 1000;

// fxhost render's options: those that take a value, and the flags.
extern const std::vector<std::string> kRenderValuedOptions;
extern const std::vector<std::string> kRenderFlags;

// The clips of a session file's text; throws FxhostError naming the file and line.
std::vector<ClipSpec> parseSession(const std::string& text, const std::string& fileName);

// Checked words of a clip, shared by the command line and session files.
bool parseOrigin(const std::string& text, const std::string& what);  // true for "bottom"
int32_t parsePitchPad(const std::string& text, const std::string& what);
int64_t parseFrameCount(const std::string& text, const std::string& what);

// A preview frame's size: half the frame's width and height (rounded up), made smaller still, with
// its shape kept, until it is at most kPreviewMaxWidth wide. An editor's previews are low
// resolution for the bridge's filters, which take frames up to 360 pixels wide as such.
inline constexpr int32_t kPreviewMaxWidth = 360;
Size previewSize(Size frame);

// A name given relative to `folder` (a file's folder, with its trailing separator, or "").
std::string relativeTo(const std::string& folder, const std::string& name);
std::string folderOf(const std::string& path);  // "dir/" of "dir/file"; "" without a folder
