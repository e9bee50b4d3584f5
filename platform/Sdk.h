#pragma once
// The publisher's SDK. Only these calls exist; no result is read. The default
// implementation writes each call as one JSON line to a file (sdk-events.jsonl).

#include <cstdint>
#include <fstream>
#include <functional>
#include <string>

namespace pf {

class Log;

class PublisherSdk {
public:
    virtual ~PublisherSdk() = default;
    virtual void SetReadyListener(std::function<void()> listener) = 0;
    virtual void Initialize() = 0;
    virtual void LevelStarted(std::int64_t level) = 0;
    virtual void LevelCompleted(std::int64_t level) = 0;
    virtual void LevelFailed(std::int64_t level) = 0;
};

// {"event":"initialize"}, {"event":"level_started","level":0}, ... one per line, written
// at each call. The ready listener is called once, right after Initialize. A line that
// cannot be written is lost, never retried (the calls have no result): the log says so once
// when lines start failing and once when one is written again, and health() counts them.
class JsonLinesSdk : public PublisherSdk {
public:
    struct Health {
        int written = 0;  // lines written
        int lost = 0;     // lines that could not be written
        bool failing = false;  // the last line was lost
        std::string lastError;
    };

    explicit JsonLinesSdk(const std::string& path, Log* log = nullptr);
    void SetReadyListener(std::function<void()> listener) override;
    void Initialize() override;
    void LevelStarted(std::int64_t level) override;
    void LevelCompleted(std::int64_t level) override;
    void LevelFailed(std::int64_t level) override;

    const Health& health() const { return health_; }

private:
    void Write(const std::string& line);
    std::string path_;
    Log* log_;
    std::function<void()> ready_;
    Health health_;
};

}  // namespace pf
