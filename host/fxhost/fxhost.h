#pragma once
// fxhost: a command line on the test host. Each command lives in its own file and is listed once in
// commands.cpp. A command reports a failure by throwing FxhostError; main prints it as one line on
// standard error and exits non-zero.
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/fxhost/cli.h"
#include "host/test_host.h"

struct Command {
    const char* name;
    const char* usage;
    int (*run)(const std::vector<std::string>& args);  // args after the command name
    bool hidden = false;                               // for fxhost's own use; not in the usage text
};
const std::vector<Command>& commands();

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

// A block given with --opaque ID=FILE, now the current value of the effect's opaque parameter ID.
struct OpaqueOption {
    std::string given;                                            // "ID=FILE"
    std::string name;                                             // the parameter's name
    HostValue* value;                                             // its current value
    int readsBefore;                                              // the value's GetData count when the block was set
    bool read() const { return value->dataReads > readsBefore; }  // the effect has taken the block since
};
// Reads and sets every --opaque ID=FILE of `options`. Warns when a block's size differs from the
// size the effect gave the parameter when it created it (its default value's size, unless empty).
std::vector<OpaqueOption> setOpaqueOptions(const Options& options, HostedEffect& effect, bool warnings = true);
// Every --set ID=VALUE, then every --opaque ID=FILE, on the effect's parameters. Warns once for each
// --set value outside the range or list the effect gave the parameter (what `fxhost params` shows);
// the value is set all the same. `warnings` false: the same options on a second instance, silently.
std::vector<OpaqueOption> applyParameterOptions(HostedEffect& effect, const Options& options, bool warnings = true);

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
// Whether the library at `path` exports `name` (maps the library without running its start-up code).
bool libraryExports(const std::string& path, const char* name);
std::vector<std::string> commandLineArguments(int argc, char** argv);  // UTF-8
void setBinaryStdio();

// Files as fxhost meets them. A stream is a named pipe or a device (/dev/null, /dev/full): written
// and read in place, never through a temporary name.
enum class FileKind { Missing, Regular, Folder, Stream };
FileKind fileKind(const std::string& path);
// What makes a regular file the same file however it is named (a link, another spelling of the
// path); false for a missing file, a folder or a stream.
struct FileIdentity {
    uint32_t volume = 0;
    uint64_t index = 0;
    bool operator==(const FileIdentity& o) const { return volume == o.volume && index == o.index; }
};
bool fileIdentity(const std::string& path, FileIdentity& identity);
// The same text for every name of one file to be written, whether it exists yet or not: an existing
// file's identity, else its folder's identity and its name in lower case (Windows names ignore
// case); "" for a stream, which many outputs may share.
std::string outputKey(const std::string& path);
// Why a new file cannot be made in the folder of `file` ("the folder out does not exist", ...); ""
// when it can.
std::string folderProblem(const std::string& file);
// The free bytes of the file system that holds `file`'s folder; -1 when unknown.
int64_t freeBytes(const std::string& file);
// Ctrl-C (SIGINT under Wine) from then on only sets a flag that the render loop reads.
void watchInterruptions();
bool interrupted();
// The loaded plug-in at `pluginPath` reads `clock` whenever it asks the C runtime for the time.
void fixPluginClock(const std::string& pluginPath, const LocalClock& clock);
