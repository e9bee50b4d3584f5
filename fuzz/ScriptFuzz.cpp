// Fuzz target: the script language. Whatever the text, parsing it either refuses it with
// one line naming the line number, or gives commands; the commands that only look at the
// state (expect, and clicks and points naming objects) then run against a fixed state dump,
// and fail, if they fail, with one line too. Frames, waits, dumps and screenshots are not
// run: they only advance or write, and a fuzzer must not write files.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/GameHost.h"
#include "app/ScriptDriver.h"
#include "flow/PlayerProgress.h"
#include "platform/Log.h"
#include "platform/Scene.h"

namespace {

void Check(bool holds) {
    if (!holds) std::abort();
}

// One line that starts with "line N: ".
void CheckMessage(const std::string& error) {
    Check(error.rfind("line ", 0) == 0);
    Check(error.find('\n') == std::string::npos && error.find('\r') == std::string::npos);
    Check(pf::IsUtf8(error));
    Check(error.size() < 2000);
}

class StillHost : public GameHost {
public:
    StillHost() : scene_(pf::Services{nullptr, nullptr, &log_}) {
        log_.SetEchoToStderr(false);
        dump_ = {{"frame", 0},
                 {"time", 0.0},
                 {"phase", "Merge"},
                 {"record", nlohmann::json::parse(ProgressToJson(FirstRunProgress()))},
                 {"goldCollectedThisLevel", 0},
                 {"income", 5},
                 {"ui", {{"GoldText", {{"active", true}, {"visible", true}, {"text", "50"}}},
                         {"Odd", {{"active", false}, {"visible", false}, {"text", "\xff\xfe not text"}}}}},
                 {"level", {{"template", nullptr}, {"objects", 0}}}};
    }
    void RunFrame(const pf::InputState&) override {}
    pf::Scene& scene() override { return scene_; }
    nlohmann::json Dump() override { return dump_; }
    bool Screenshot(const std::string&, std::string& error) override {
        error = "no window";
        return false;
    }
    int screenWidth() const override { return 540; }
    int screenHeight() const override { return 960; }

private:
    pf::Log log_;
    pf::Scene scene_;
    nlohmann::json dump_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static StillHost host;
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<ScriptCommand> commands;
    std::string error;
    if (!ParseScript(text, commands, error)) {
        CheckMessage(error);
        return 0;
    }
    std::vector<ScriptCommand> looking;
    for (const ScriptCommand& c : commands) {
        using Verb = ScriptCommand::Verb;
        if (c.verb == Verb::Frames || c.verb == Verb::Wait || c.verb == Verb::Dump || c.verb == Verb::Screenshot)
            continue;
        looking.push_back(c);
    }
    if (!RunScript(looking, host, error)) CheckMessage(error);
    return 0;
}
