/*
 * Turns each game report into one JSON line and appends it to a file, counting what was written
 * and what was lost. The public calls build a line and pass it to Write, which goes through Append
 * and then updates health_. Append returns failures as text, so a failed write reaches only the
 * counters and the log, not the caller.
 */
#include "platform/Sdk.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <nlohmann/json.hpp>

#include "platform/Log.h"

namespace pf {

namespace {
std::string EventLine(const char* event) { return nlohmann::ordered_json{{"event", event}}.dump(); }
std::string LevelLine(const char* event, std::int64_t level) {
    return nlohmann::ordered_json{{"event", event}, {"level", level}}.dump();
}

// Appends `bytes` in one piece; "" when done, else the system's reason.
std::string Append(const std::string& path, const std::string& bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return std::string("cannot open it: ") + std::strerror(errno);
    std::size_t done = 0;
    std::string error;
    // write may take only part of the bytes: if 25 of 40 go out, the next round sends the 15 from
    // offset 25.
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            error = std::string("cannot write it: ") + std::strerror(errno);
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    // A failed write may be reported only at close, so that result counts too, but it does not
    // replace an earlier error.
    if (::close(fd) != 0 && error.empty()) error = std::string("cannot close it: ") + std::strerror(errno);
    return error;
}
}  // namespace

JsonLinesSdk::JsonLinesSdk(const std::string& path, Log* log) : path_(path), log_(log) {}

void JsonLinesSdk::SetReadyListener(std::function<void()> listener) { ready_ = std::move(listener); }

void JsonLinesSdk::Initialize() {
    Write(EventLine("initialize"));
    // Called even when the line above was lost. A listener set later misses this call.
    if (ready_) ready_();
}

void JsonLinesSdk::LevelStarted(std::int64_t level) { Write(LevelLine("level_started", level)); }
void JsonLinesSdk::LevelCompleted(std::int64_t level) { Write(LevelLine("level_completed", level)); }
void JsonLinesSdk::LevelFailed(std::int64_t level) { Write(LevelLine("level_failed", level)); }

// Opened per call and closed again: each line reaches the file before the call returns,
// and nothing stays open between the game's few reports.
void JsonLinesSdk::Write(const std::string& line) {
    const std::string error = Append(path_, line + "\n");
    // health_.failing still describes the previous line here, so only a change between failing and
    // working is logged.
    if (error.empty()) {
        ++health_.written;
        if (health_.failing && log_)
            log_->Line("sdk: events are written to " + path_ + " again (" + std::to_string(health_.lost) +
                       " lines lost this run)");
        health_.failing = false;
        return;
    }
    ++health_.lost;
    health_.lastError = path_ + ": " + error;
    if (!health_.failing && log_) log_->Line("sdk: an event line was lost (" + health_.lastError + ")");
    health_.failing = true;
}

}  // namespace pf
