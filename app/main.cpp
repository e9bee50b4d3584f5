// armory-run: the game's program. See UsageText() in app/CommandLine.cpp for the options.

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "app/AutoPlayer.h"
#include "app/CommandLine.h"
#include "app/GameApp.h"
#include "app/ScriptDriver.h"
#include "content/GameContent.h"
#include "platform/Log.h"
#include "platform/Store.h"
#include "platform/Window.h"

namespace {

int Fail(const std::string& message, int code = 1) {
    std::cerr << "armory-run: " << pf::Printable(message, 1000, /*escapeBackslash=*/false) << "\n";
    return code;
}

// The whole script text; false with `error` set when it cannot be read (a folder, a file
// that is not there or not readable).
bool ReadScript(const std::string& path, std::string& text, std::string& error) {
    std::stringstream ss;
    if (path == "-") {
        ss << std::cin.rdbuf();
        text = ss.str();
        return true;
    }
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) {
        error = "cannot read script '" + path + "': it is a folder";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read script '" + path + "'";
        return false;
    }
    ss << in.rdbuf();
    if (in.bad()) {
        error = "cannot read script '" + path + "': a read failed";
        return false;
    }
    text = ss.str();
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::string error;
    auto parsed = ParseCommandLine(argc, argv, error);
    if (!parsed) return Fail(error, 2);
    Options options = *parsed;
    if (options.help) {
        std::cout << UsageText();
        return 0;
    }
    if (options.version) {
        std::cout << "armory-run " << ARMORY_VERSION << "\n";
        return 0;
    }

    // Everything that can be checked is checked before the data folder is touched.
    GameContent content;
    try {
        content = LoadGameContent(options.contentDir.empty() ? DefaultContentDir() : options.contentDir);
        CheckGameContent(content);
    } catch (const DataError& e) {
        return Fail(e.what());
    } catch (const std::exception& e) {
        // A check that read past the checked accessors; still one line, never an abort.
        return Fail("the data cannot be used: " + std::string(e.what()));
    }
    if (options.checkData) {
        std::cout << "data: ok (" << content.levels.size() << " levels, " << content.tuningFile << ")\n";
        return 0;
    }

    std::vector<ScriptCommand> script;
    if (!options.script.empty()) {
        std::string text;
        if (!ReadScript(options.script, text, error)) return Fail(error);
        if (!ParseScript(text, script, error)) return Fail(options.script + ": " + error);
    }
    if (options.headless && options.script.empty() && options.autoplay == 0)
        return Fail("nothing to run headless: give --script FILE or --autoplay N", 2);

    if (options.dataDir.empty()) options.dataDir = DefaultDataDir();
    std::error_code ec;
    std::filesystem::create_directories(options.dataDir, ec);
    if (ec) return Fail("cannot create the data folder '" + options.dataDir + "': " + ec.message());

    // One game per data folder: a second one stops here, before it reads or writes the store.
    // The hold ends with the process, however it ends. A folder where no lock file can be
    // made cannot be written by anyone: the game goes on (and tells when its saves fail).
    pf::FolderLock folderLock;
    switch (folderLock.Acquire(options.dataDir, error)) {
        case pf::FolderLock::Outcome::Held: break;
        case pf::FolderLock::Outcome::Busy: return Fail(error);
        case pf::FolderLock::Outcome::Unavailable: std::cerr << "armory-run: " << error << "\n"; break;
    }

    pf::Log log;
    log.SetVerbose(options.verbose);
    if (!options.logFile.empty()) {
        // The first line shows at once whether the file takes lines (a full disk, /dev/full).
        log.SetEchoToStderr(false);
        if (std::filesystem::is_directory(options.logFile, ec) || !log.OpenFile(options.logFile))
            return Fail("cannot write the log file '" + options.logFile + "'");
        log.Diagnostic("start: armory-run " ARMORY_VERSION ", data folder " + options.dataDir + ", seed " +
                       std::to_string(options.seed));
        if (!log.fileOk()) return Fail("cannot write the log file '" + options.logFile + "'");
        log.SetEchoToStderr(true);
    }

    std::unique_ptr<pf::Window> window;
    if (!options.headless) {
#ifdef ARMORY_HAS_WINDOW
        window = pf::Window::Open(540, 960, "Armory Run", &error);
#else
        error = "this build has no window";
#endif
        if (!window)
            return Fail("cannot open a window (" + error + "); to play without one: armory-run --headless --autoplay 3");
    }

    std::unique_ptr<GameApp> made;
    try {
        made = std::make_unique<GameApp>(options, content, log, std::move(window));
    } catch (const std::runtime_error& e) {
        return Fail(e.what());
    }
    GameApp& app = *made;
    int code = 0;
    if (!options.script.empty()) {
        if (!RunScript(script, app, error)) code = Fail(options.script + ": " + error);
    } else if (options.autoplay > 0) {
        AutoPlayer player(app);
        if (!player.Play(options.autoplay, std::cout, error)) code = Fail("autoplay: " + error);
    } else {
        app.RunInteractive();
    }
    if (!options.screenshot.empty() && !app.Screenshot(options.screenshot, error)) code = Fail(error);

    // The record is written (if it changed) before the program ends; a run whose last save
    // or publisher event could not be written says why and exits non-zero.
    app.SaveNow();
    if (const std::string problem = app.SaveProblem(); !problem.empty()) {
        const int failed = Fail(problem);
        if (code == 0) code = failed;
    }
    return code;
}
