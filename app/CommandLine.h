#pragma once
// The command line of armory-run.

#include <cstdint>
#include <optional>
#include <string>

struct Options {
    bool headless = false;
    std::string dataDir;     // saves and the SDK log; empty: the user's data folder
    std::string contentDir;  // tuning and levels; empty: the installed data folder
    std::string script;      // file, or "-" for standard input
    int autoplay = 0;        // levels the built-in player plays
    std::string screenshot;  // PNG written after the script or the autoplay
    bool checkData = false;
    std::uint64_t seed = 12345;
    std::string logFile;
    std::string audioOut;    // WAV of the session's mixed sound, at the game's time
    bool verbose = false;    // diagnostic log lines on standard error too
    bool help = false;
    bool version = false;
};

// Parses argv; on a bad argument returns nullopt and sets `error` to one clear line.
std::optional<Options> ParseCommandLine(int argc, const char* const* argv, std::string& error);

// The text of --help.
std::string UsageText();

// $XDG_DATA_HOME/armory-run, else ~/.local/share/armory-run, else ./armory-run-data.
std::string DefaultDataDir();
