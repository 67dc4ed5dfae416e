/*
 * Collects what a plug-in wrote to its diagnostic log, picking out the lines that carry the note
 * mark and the descriptor-error mark. DiagnosticCapture points the log variable at a temporary
 * file for its lifetime and puts the previous value back in its destructor. Its account() reads
 * that file back through pluginAccountIn, and accountLines turns any account into lines a person
 * can read.
 */
#include "host/fxhost/plugin_account.h"

#include <cstdlib>
#include <cstring>

#include "foundation/diagnostic_channel.h"
#include "host/frame_io.h"
#include "host/fxhost/fxhost.h"

namespace {

// The text after `mark` up to the end of its line, for every line that carries it.
std::vector<std::string> markedLines(const std::string& text, const char* mark) {
    std::vector<std::string> lines;
    const size_t n = std::strlen(mark);
    // The next search starts just past the mark found, so the same mark twice on one line gives
    // two entries.
    for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + n)) {
        const size_t end = text.find_first_of("\r\n", at);
        // A mark on the last line, with no line end after it, keeps everything to the end of the
        // text.
        lines.push_back(text.substr(at + n, end == std::string::npos ? std::string::npos : end - at - n));
    }
    return lines;
}

}  // namespace

PluginAccount pluginAccount(const std::string& logText) {
    return PluginAccount{markedLines(logText, kPluginNoteMark), markedLines(logText, kDescriptorErrorMark)};
}

PluginAccount pluginAccountIn(const std::string& path) {
    std::vector<uint8_t> bytes;
    std::string error;
    // An empty path (a capture whose temporary file could not be made) or an unreadable file gives
    // an empty account, not an error.
    if (path.empty() || !readWholeFile(path, bytes, error)) return {};
    return pluginAccount(std::string(bytes.begin(), bytes.end()));
}

DiagnosticCapture::DiagnosticCapture() : path_(newTemporaryFile()) {
    if (const char* previous = std::getenv(kDiagnosticLogVariable)) {
        previous_ = previous;
        hadPrevious_ = true;
    }
    // When no temporary file was made, the variable is left as it was and the destructor does
    // nothing.
    if (!path_.empty()) setEnvironmentVariable(kDiagnosticLogVariable, path_);
}

DiagnosticCapture::~DiagnosticCapture() {
    if (path_.empty()) return;
    // A variable that had no value before is set back to an empty string.
    setEnvironmentVariable(kDiagnosticLogVariable, hadPrevious_ ? previous_ : std::string());
    removeFile(path_);
}

PluginAccount DiagnosticCapture::account() const { return pluginAccountIn(path_); }

std::vector<std::string> accountLines(const PluginAccount& account) {
    std::vector<std::string> lines;
    for (const std::string& note : account.notes) lines.push_back("note: " + note);
    for (const std::string& e : account.descriptorErrors) lines.push_back("descriptor error: " + e);
    return lines;
}
