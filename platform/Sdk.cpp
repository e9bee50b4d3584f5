#include "platform/Sdk.h"

#include <nlohmann/json.hpp>

namespace pf {

namespace {
std::string EventLine(const char* event) { return nlohmann::ordered_json{{"event", event}}.dump(); }
std::string LevelLine(const char* event, std::int64_t level) {
    return nlohmann::ordered_json{{"event", event}, {"level", level}}.dump();
}
}  // namespace

JsonLinesSdk::JsonLinesSdk(const std::string& path) : path_(path) {}

void JsonLinesSdk::SetReadyListener(std::function<void()> listener) { ready_ = std::move(listener); }

void JsonLinesSdk::Initialize() {
    Write(EventLine("initialize"));
    if (ready_) ready_();
}

void JsonLinesSdk::LevelStarted(std::int64_t level) { Write(LevelLine("level_started", level)); }
void JsonLinesSdk::LevelCompleted(std::int64_t level) { Write(LevelLine("level_completed", level)); }
void JsonLinesSdk::LevelFailed(std::int64_t level) { Write(LevelLine("level_failed", level)); }

// Opened per call and closed again: each line reaches the file before the call returns,
// and nothing stays open between the game's few reports.
void JsonLinesSdk::Write(const std::string& line) {
    std::ofstream out(path_, std::ios::app | std::ios::binary);
    out << line << '\n';
    out.flush();
}

}  // namespace pf
