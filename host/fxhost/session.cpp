/*
 * Parses a session file, which lists a render's clips as one line of KEY=VALUE words per clip, and
 * holds the small value parsers and path helpers it uses. parseSession refuses non-text bytes up
 * front, splits the text into lines and turns each line with words into a ClipSpec, resolving its
 * input against the session file's folder. Errors are FxhostError with status 2 and name the file
 * and line.
 */
#include "host/fxhost/session.h"

#include <algorithm>
#include <cctype>

// The render options that take a value; those in kRenderFlags take none.
const std::vector<std::string> kRenderValuedOptions = {
    "size",     "frames", "first-frame", "rate",          "origin",      "pitch-pad",        "in",
    "session",  "out",    "format",      "preview-every", "preview-out", "preview-instance", "numbering",
    "sequence", "set",    "opaque",      "clock",         "state-file",  "reads"};
const std::vector<std::string> kRenderFlags = {"no-sequence", "progress", "list-outputs"};

namespace {

// A name with the extension of a common video file.
bool isVideoName(const std::string& name) {
    // The last of '.', '/' and '\' must be a dot, so a dot in a folder name, as in "a.mp4/clip",
    // gives no extension.
    const size_t dot = name.find_last_of("./\\");
    if (dot == std::string::npos || name[dot] != '.') return false;
    std::string ext = name.substr(dot + 1);
    for (char& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
    for (const char* video : {"mp4", "m4v", "mov", "mkv", "webm", "avi", "mpg", "mpeg", "ts", "mts", "wmv", "flv", "3gp"})
        if (ext == video) return true;
    return false;
}

// One line's KEY=VALUE words; a quoted value may hold blanks, \" and \\.
std::vector<std::pair<std::string, std::string>> words(const std::string& line, const std::string& where) {
    std::vector<std::pair<std::string, std::string>> out;
    size_t i = 0;
    // '\r' counts as blank, so the lines of a CRLF file end cleanly.
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (i < line.size()) {
        while (i < line.size() && blank(line[i])) ++i;
        // A '#' where a word would start begins a comment that runs to the end of the line; inside
        // a value it is kept.
        if (i >= line.size() || line[i] == '#') break;
        const size_t keyStart = i;
        while (i < line.size() && line[i] != '=' && !blank(line[i])) ++i;
        // A word without '=' fails the whole line: in "a=1 b", "b" is refused.
        if (i >= line.size() || line[i] != '=')
            throw FxhostError(where + ": \"" + line.substr(keyStart, i - keyStart) + "\" is not KEY=VALUE", 2);
        std::string key = line.substr(keyStart, i - keyStart);
        ++i;
        std::string value;
        if (i < line.size() && line[i] == '"') {
            ++i;
            bool closed = false;
            while (i < line.size()) {
                char c = line[i++];
                if (c == '"') {
                    closed = true;
                    break;
                }
                if (c == '\\' && i < line.size() && (line[i] == '"' || line[i] == '\\')) c = line[i++];
                value += c;
            }
            if (!closed) throw FxhostError(where + ": the quoted value of " + key + " has no closing quote", 2);
            // Text stuck to the closing quote, as in key="a"b, is refused.
            if (i < line.size() && !blank(line[i]))
                throw FxhostError(where + ": a blank must follow the quoted value of " + key, 2);
        } else {
            while (i < line.size() && !blank(line[i])) value += line[i++];
        }
        out.emplace_back(std::move(key), std::move(value));
    }
    return out;
}

}  // namespace

bool parseOrigin(const std::string& text, const std::string& what) {
    if (text != "top" && text != "bottom") throw FxhostError(what + " must be top or bottom, not \"" + text + "\"", 2);
    return text == "bottom";
}

int32_t parsePitchPad(const std::string& text, const std::string& what) {
    return int32_t(parseInteger(text, 0, 65536, what));
}

int64_t parseFrameCount(const std::string& text, const std::string& what) {
    return parseInteger(text, 1, kMaxClipFrames, what);
}

std::vector<ClipSpec> parseSession(const std::string& given, const std::string& fileName) {
    // Editors that save UTF-8 may begin the file with a byte-order mark.
    const std::string text = given.rfind("\xEF\xBB\xBF", 0) == 0 ? given.substr(3) : given;
    // A file of other bytes than text (a video or a picture given as a session) is refused whole,
    // so that none of it reaches the terminal.
    for (char c : text)
        if ((static_cast<unsigned char>(c) < 0x20 && c != '\n' && c != '\r' && c != '\t') || c == 0x7F)
            throw FxhostError(fileName + " is not a session file: it holds bytes that are not text", 2);
    std::vector<ClipSpec> clips;
    const std::string folder = folderOf(fileName);
    size_t start = 0;
    // Using <= means the text after the last newline, even an empty one, is read as a last line;
    // lines count from 1 for messages.
    for (int lineNumber = 1; start <= text.size(); ++lineNumber) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        const std::string where = fileName + " line " + std::to_string(lineNumber);
        auto given = words(line, where);
        // Blank and comment-only lines give no clip and do not count toward kMaxSessionClips.
        if (given.empty()) continue;
        if (clips.size() >= kMaxSessionClips)
            throw FxhostError(fileName + ": more than " + std::to_string(kMaxSessionClips) + " clips", 2);
        ClipSpec clip;
        clip.where = where;
        bool sized = false;
        std::vector<std::string> seen;
        for (const auto& [key, value] : given) {
            // A key given twice on one line is refused, not overridden.
            if (std::find(seen.begin(), seen.end(), key) != seen.end())
                throw FxhostError(where + ": " + key + " is given twice", 2);
            seen.push_back(key);
            const std::string what = where + ": " + key;
            if (key == "in") {
                if (value.empty()) throw FxhostError(what + " names no file", 2);
                if (isVideoName(value))
                    throw FxhostError(what + "=" + value +
                                          " is a video file: a session takes raw BGRA and PNG frames; give videos with --in",
                                      2);
                // "-" means standard input and is kept as it is; any other name is taken from the
                // session file's folder.
                clip.in = value == "-" ? value : relativeTo(folder, value);
            } else if (key == "size") {
                clip.size = parseSize(value, what);
                sized = true;
            } else if (key == "frames") {
                clip.frames = parseFrameCount(value, what);
            } else if (key == "origin") {
                clip.bottomUp = parseOrigin(value, what);
            } else if (key == "pitch-pad") {
                clip.pitchPad = parsePitchPad(value, what);
            } else {
                throw FxhostError(where + ": unknown key \"" + key + "\" (in, size, frames, origin, pitch-pad)", 2);
            }
        }
        // size is the only key a clip must have; a missing frames stays 0, which ClipReader fills
        // in from the input.
        if (!sized) throw FxhostError(where + ": the clip needs size=WxH", 2);
        clips.push_back(std::move(clip));
    }
    if (clips.empty()) throw FxhostError(fileName + " names no clip", 2);
    return clips;
}

Size previewSize(Size frame) {
    // The preview is half the frame, rounded up: 1921x1081 gives 961x541.
    Size p{(frame.width + 1) / 2, (frame.height + 1) / 2};
    if (p.width > kPreviewMaxWidth) {
        // A preview wider than kPreviewMaxWidth is scaled to that width, with height =
        // round(height × max / width) and at least 1; int64_t keeps the product from overflowing.
        p.height = std::max<int32_t>(1, int32_t((int64_t(p.height) * kPreviewMaxWidth + p.width / 2) / p.width));
        p.width = kPreviewMaxWidth;
    }
    return p;
}

std::string folderOf(const std::string& path) {
    const size_t slash = path.find_last_of("/\\");
    // The trailing separator is kept so that relativeTo can join by plain concatenation; a bare
    // name gives "".
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string relativeTo(const std::string& folder, const std::string& name) {
    // A name starting with a slash, a backslash or a drive letter and colon ("C:...") is absolute;
    // it, or any name when the folder is empty, is returned unchanged.
    const bool absolute = (!name.empty() && (name[0] == '/' || name[0] == '\\')) ||
                          (name.size() >= 2 && std::isalpha(static_cast<unsigned char>(name[0])) && name[1] == ':');
    return absolute || folder.empty() ? name : folder + name;
}
