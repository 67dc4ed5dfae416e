/*
 * Entry point of fxhost. It switches the standard streams to binary, reads the arguments as UTF-8,
 * handles help and --version, and then runs the command named by the first argument with the
 * remaining arguments. A command's FxhostError becomes one "fxhost: MESSAGE" line and that error's
 * exit code. Any other exception becomes a line naming the command, with exit code 1.
 */
#include <cstdio>
#include <exception>
#include <string>

#include "generated/version.h"
#include "host/fxhost/fxhost.h"

// One line: system texts can carry line breaks.
static std::string oneLine(std::string text) {
    // Example: "Access is denied.\r\n" becomes "Access is denied." once the breaks are spaces and
    // the trailing spaces are trimmed.
    for (char& c : text)
        if (c == '\r' || c == '\n') c = ' ';
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

static void printUsage(FILE* to) {
    std::fprintf(to, "usage:\n");
    for (const Command& c : commands())
        if (!c.hidden) std::fprintf(to, "  %s\n", c.usage);
    std::fprintf(to, "  fxhost --version\n");
    std::fprintf(to, "EFFECT is a GUID in braces, an exact effect name, or a position in `fxhost list`.\n");
}

int main(int argc, char** argv) {
    setBinaryStdio();
    std::vector<std::string> args = commandLineArguments(argc, argv);
    // With no command, the usage goes to standard error and the exit code is 2. An explicit help
    // request prints it on standard output and exits 0.
    if (args.size() < 2 || args[1] == "--help" || args[1] == "-h" || args[1] == "help") {
        printUsage(args.size() < 2 ? stderr : stdout);
        return args.size() < 2 ? 2 : 0;
    }
    if (args[1] == "--version") {
        std::printf("fxhost %s\n", FX_VERSION);
        return 0;
    }
    for (const Command& c : commands()) {
        if (args[1] != c.name) continue;
        try {
            return c.run(std::vector<std::string>(args.begin() + 2, args.end()));
        } catch (const FxhostError& e) {
            // Output already written appears before the error line when both streams share a
            // terminal.
            std::fflush(stdout);
            // An FxhostError with an empty message prints nothing; its exit code alone reports the
            // outcome.
            if (*e.what()) std::fprintf(stderr, "fxhost: %s\n", oneLine(e.what()).c_str());
            return e.exitCode;
        } catch (const std::exception& e) {
            std::fflush(stdout);
            std::fprintf(stderr, "fxhost: %s failed: %s\n", c.name, oneLine(e.what()).c_str());
            return 1;
        }
    }
    std::fprintf(stderr, "fxhost: unknown command \"%s\" (fxhost --help lists the commands)\n", args[1].c_str());
    return 2;
}
