#pragma once
// What a plug-in says of the filter modules and descriptors it was given to host, through its
// diagnostic channel (foundation/diagnostic_channel.h): notes, and descriptor errors. fxhost list
// prints them after the effects; validate's "setup" check fails on a descriptor error.
#include <string>
#include <vector>

struct PluginAccount {
    std::vector<std::string> notes;             // without their mark
    std::vector<std::string> descriptorErrors;  // without their mark
    bool empty() const { return notes.empty() && descriptorErrors.empty(); }
};

// The account in a diagnostic log's text: its lines that carry the note or the descriptor-error mark.
PluginAccount pluginAccount(const std::string& logText);
// The account in the log file at `path`; empty when it cannot be read.
PluginAccount pluginAccountIn(const std::string& path);

// For the life of the object, a plug-in loaded in this process writes its diagnostic log into a
// temporary file of fxhost's own (the channel is read when the plug-in first logs, so make it
// before loading the plug-in). The variable is then set back, and the file removed: unload the
// plug-in, which holds the file open, before the object goes.
class DiagnosticCapture {
public:
    DiagnosticCapture();
    ~DiagnosticCapture();
    DiagnosticCapture(const DiagnosticCapture&) = delete;
    DiagnosticCapture& operator=(const DiagnosticCapture&) = delete;
    PluginAccount account() const;
    const std::string& path() const { return path_; }

private:
    std::string path_;
    std::string previous_;
    bool hadPrevious_ = false;
};

// The account as lines for a person: "note: ..." and "descriptor error: ...".
std::vector<std::string> accountLines(const PluginAccount& account);
