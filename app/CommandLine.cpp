/*
 * Turns the program's arguments into an Options value, and supplies the help text and the fallback
 * save folder. Parsing is a single pass from left to right that stops at the first bad argument;
 * rules about pairs of options are checked only once the pass is over. Nothing here prints, exits
 * or touches the disk: the caller gets either a filled Options or an error message, and acts on
 * it.
 */
#include "app/CommandLine.h"

#include <charconv>
#include <cstdlib>

namespace {

// Succeeds only if the whole text is one decimal number that fits 64 bits. from_chars takes no
// leading space or sign for an unsigned type, and stopping early counts as failure: "12x" stores
// 12 in `out` but returns false, so `out` means something only on success.
bool ParseUnsigned(const std::string& text, std::uint64_t& out) {
    if (text.empty()) return false;
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && p == text.data() + text.size();
}

}  // namespace

// Written by hand apart from the parser, so a new option or a changed default, such as the seed
// quoted here, has to be edited in both places.
std::string UsageText() {
    return "usage: armory-run [options]\n"
           "\n"
           "Plays Armory Run in a window; the mouse is the finger.\n"
           "\n"
           "  --headless          no window: frames advance at 1/60 s as fast as the machine goes\n"
           "  --data-dir DIR      where the save (store.json) and sdk-events.jsonl live\n"
           "                      (default: $XDG_DATA_HOME/armory-run or ~/.local/share/armory-run)\n"
           "  --content DIR       tuning.json and levels/ to play (default: the game's data folder)\n"
           "  --script FILE|-     drive the game with a script, then exit\n"
           "  --autoplay N        the built-in player plays N levels from where the save stands\n"
           "  --screenshot FILE   write a PNG of the last frame after the script or the autoplay\n"
           "  --check-data        check the tuning and level files, then exit\n"
           "  --seed N            seed of the random source (default 12345)\n"
           "  --log FILE          also write the game's log to FILE\n"
           "  --verbose           show the diagnostic log lines on standard error too\n"
           "                      (otherwise it shows warnings and errors only)\n"
           "  --audio-out FILE    write the mixed sound of the session to FILE (WAV, 1/60 s per\n"
           "                      frame of game time; headless too); no sound device is opened\n"
           "  --help              this text\n"
           "  --version           the version\n";
}

// Every nullopt return sets `error` first; on success `error` is left as it was. When an option is
// repeated the last value wins, and --help does not stop the pass, so a bad argument after it
// still fails.
std::optional<Options> ParseCommandLine(int argc, const char* const* argv, std::string& error) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        auto value = [&](std::string& out) -> bool {
            if (i + 1 >= argc) {
                error = "option " + arg + " needs a value (see --help)";
                return false;
            }
            // Moving `i` here keeps the loop from reading the value as an option. The value is
            // taken as it stands, even with a leading dash, which is how "--script -" gets
            // through.
            out = argv[++i];
            // An empty name would silently mean the default folder or nothing at all.
            if (out.empty()) {
                error = "option " + arg + " needs a value, not an empty one";
                return false;
            }
            return true;
        };
        if (arg == "--headless") o.headless = true;
        else if (arg == "--check-data") o.checkData = true;
        else if (arg == "--verbose") o.verbose = true;
        else if (arg == "--help" || arg == "-h") o.help = true;
        else if (arg == "--version") o.version = true;
        else if (arg == "--data-dir") { if (!value(o.dataDir)) return std::nullopt; }
        else if (arg == "--content") { if (!value(o.contentDir)) return std::nullopt; }
        else if (arg == "--script") { if (!value(o.script)) return std::nullopt; }
        else if (arg == "--screenshot") { if (!value(o.screenshot)) return std::nullopt; }
        else if (arg == "--log") { if (!value(o.logFile)) return std::nullopt; }
        else if (arg == "--audio-out") { if (!value(o.audioOut)) return std::nullopt; }
        else if (arg == "--autoplay" || arg == "--seed") {
            std::string v;
            if (!value(v)) return std::nullopt;
            std::uint64_t n = 0;
            // The upper bound also keeps the later cast to int lossless. A seed may be any 64-bit
            // value, 0 included.
            if (!ParseUnsigned(v, n) || (arg == "--autoplay" && (n < 1 || n > 100000))) {
                error = "option " + arg + " needs a whole number" + std::string(arg == "--autoplay" ? " from 1 to 100000" : "") +
                        ", not '" + v + "'";
                return std::nullopt;
            }
            if (arg == "--autoplay") o.autoplay = static_cast<int>(n);
            else o.seed = n;
        } else {
            error = "unknown option '" + arg + "' (see --help)";
            return std::nullopt;
        }
    }
    // Tested after the loop so that the order of the two options does not matter.
    if (!o.script.empty() && o.autoplay > 0) {
        error = "--script and --autoplay cannot be used together";
        return std::nullopt;
    }
    // Refused at start rather than after a whole run that could never take it.
    if (!o.screenshot.empty() && o.headless) {
        error = "--screenshot needs the window; it cannot be used with --headless";
        return std::nullopt;
    }
    return o;
}

// A variable that is set but empty counts as unset. With XDG_DATA_HOME=/d the result is
// /d/armory-run; with neither variable it is a path relative to the working directory.
std::string DefaultDataDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/armory-run";
    if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/share/armory-run";
    return "armory-run-data";
}
