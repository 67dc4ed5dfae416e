/*
 * Declares each command's entry function and holds the one table that maps a command name to its
 * usage text and that function. main looks up its first argument in the table, and printUsage
 * prints the usage of every entry not marked hidden.
 */
#include "host/fxhost/fxhost.h"

int runList(const std::vector<std::string>& args);
int runParams(const std::vector<std::string>& args);
int runRender(const std::vector<std::string>& args);
int runDialog(const std::vector<std::string>& args);
int runBench(const std::vector<std::string>& args);
int runValidate(const std::vector<std::string>& args);
int runValidateCheck(const std::vector<std::string>& args);
int runRgbBlock(const std::vector<std::string>& args);
int runValidateSession(const std::vector<std::string>& args);

const std::vector<Command>& commands() {
    // The table is built on the first call and kept for the program's life, so the returned
    // reference stays valid. The order here is the order of the usage text. The last two entries
    // have an empty usage and the hidden flag set, so printUsage skips them, but main still runs
    // them when they are named.
    static const std::vector<Command> table = {
        {"list", "fxhost list PLUGIN [--json]", runList},
        {"params", "fxhost params PLUGIN EFFECT [--json]", runParams},
        {"render",
         "fxhost render PLUGIN EFFECT --size WxH [--frames N] [--first-frame K] [--rate NUM/DEN]\n"
         "              [--origin top|bottom] [--pitch-pad BYTES] [--in FILE|-]... [--session FILE]\n"
         "              [--out FILE|-] [--format bgra|png] [--numbering continue|restart]\n"
         "              [--sequence whole|clip] [--no-sequence] [--preview-every N] [--preview-out FILE]\n"
         "              [--preview-instance own|same] [--set ID=VALUE]... [--opaque ID=FILE]... [--progress]\n"
         "              [--clock \"YYYY-MM-DD HH:MM:SS\"] [--list-outputs]",
         runRender},
        {"dialog", "fxhost dialog PLUGIN EFFECT [--opaque ID=FILE]... [--save ID=FILE]", runDialog},
        {"bench",
         "fxhost bench PLUGIN EFFECT --size WxH [--frames N] [--in FILE] [--set ID=VALUE]... [--opaque ID=FILE]...\n"
         "              [--json]",
         runBench},
        {"validate", "fxhost validate PLUGIN [--json] [--timeout SECONDS]", runValidate},
        {"rgb-block", "fxhost rgb-block RED GREEN BLUE --out FILE", runRgbBlock},
        {"validate-check", "", runValidateCheck, true},
        {"validate-session", "", runValidateSession, true},
    };
    return table;
}
