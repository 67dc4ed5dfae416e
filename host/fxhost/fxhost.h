#pragma once
// fxhost: a command line on the test host. Each command lives in its own file and is listed once in
// commands.cpp. A command reports a failure by throwing FxhostError; main prints it as one line on
// standard error and exits non-zero.
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/test_host.h"

struct FxhostError : std::runtime_error {
    explicit FxhostError(const std::string& message, int code = 1) : std::runtime_error(message), exitCode(code) {}
    int exitCode;
};

struct Command {
    const char* name;
    const char* usage;
    int (*run)(const std::vector<std::string>& args);  // args after the command name
    bool hidden = false;                               // for fxhost's own use; not in the usage text
};
const std::vector<Command>& commands();

// Options after the positional arguments: "--name value", "--flag"; repeatable options collect.
class Options {
public:
    // `valued`: options that take a value; `flags`: options without one.
    Options(const std::vector<std::string>& args, size_t positionalCount, const std::vector<std::string>& valued,
            const std::vector<std::string>& flags, const char* usage);
    const std::string& positional(size_t i) const { return positional_[i]; }
    bool has(const std::string& name) const;
    std::string value(const std::string& name, const std::string& fallback = "") const;  // the last one given
    std::vector<std::string> values(const std::string& name) const;                     // all, in order

private:
    std::vector<std::string> positional_;
    std::vector<std::pair<std::string, std::string>> given_;
};

// The plug-in loaded and registered, and the effect chosen by EFFECT.
struct LoadedEffect {
    std::unique_ptr<PluginLibrary> plugin;
    std::unique_ptr<TestHost> host;
    FxGuid guid{};
};
std::unique_ptr<PluginLibrary> loadPlugin(const std::string& path, TestHost& host);
LoadedEffect chooseEffect(const std::string& pluginPath, const std::string& effectKey);
// Creates the effect, calls Initialize and AllocateParameterSet; statuses other than 0 are errors.
std::unique_ptr<HostedEffect> startEffect(LoadedEffect& loaded);
// Prints each reference problem as a warning line on standard error; returns their number.
size_t warnReferenceProblems(TestHost& host);
void warn(const std::string& message);  // "fxhost: warning: MESSAGE" on standard error

// "ID=TEXT" of an option such as --set ID=VALUE (`form` names the form in the error).
std::pair<int32_t, std::string> parseAssignment(const std::string& text, const char* option, const char* form);

// A block given with --opaque ID=FILE, now the current value of the effect's opaque parameter ID.
struct OpaqueOption {
    std::string given;     // "ID=FILE"
    std::string name;      // the parameter's name
    HostValue* value;      // its current value
    int readsBefore;       // the value's GetData count when the block was set
    bool read() const { return value->dataReads > readsBefore; }  // the effect has taken the block since
};
// Reads and sets every --opaque ID=FILE of `options`. Warns when a block's size differs from the
// size the effect gave the parameter when it created it (its default value's size, unless empty).
std::vector<OpaqueOption> setOpaqueOptions(const Options& options, HostedEffect& effect);
// Every --set ID=VALUE, then every --opaque ID=FILE, on the effect's parameters.
std::vector<OpaqueOption> applyParameterOptions(HostedEffect& effect, const Options& options);

std::string jsonString(const std::string& text);
std::string formatNumber(double value);  // shortest text that reads back to the same double
int64_t parseInteger(const std::string& text, int64_t minimum, int64_t maximum, const std::string& what);
struct Size { int32_t width = 0, height = 0; };
Size parseSize(const std::string& text);  // --size WxH, bounded
// fxhost render --clock "YYYY-MM-DD HH:MM:SS": a local date and time, checked field by field.
struct LocalClock { int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0; };
LocalClock parseClock(const std::string& text);

// Platform glue.
// How a child process of fxhost ended: its exit code (an exception code when it crashed), whether it
// was stopped for taking too long, and everything it wrote to its standard output and error.
struct ChildResult {
    bool started = false;
    bool timedOut = false;
    uint32_t exitCode = 1;
    std::string output;
};
// Runs fxhost itself with `args`; stops it after `timeoutMs`.
ChildResult runSelf(const std::vector<std::string>& args, unsigned timeoutMs);
// In a child: an unhandled exception ends the process with its code, without any dialog.
void prepareChildProcess();
// A new empty file in the system's temporary folder, by its path; "" when none can be made.
std::string newTemporaryFile();
// Sets a variable of this process's environment, which child processes inherit; "" removes it.
void setEnvironmentVariable(const char* name, const std::string& value);
// Whether the library at `path` exports `name` (loads the library).
bool libraryExports(const std::string& path, const char* name);
std::vector<std::string> commandLineArguments(int argc, char** argv);  // UTF-8
void setBinaryStdio();
// The loaded plug-in at `pluginPath` reads `clock` whenever it asks the C runtime for the time.
void fixPluginClock(const std::string& pluginPath, const LocalClock& clock);
