#pragma once
// The publisher's SDK. Only these calls exist; no result is read. The default
// implementation writes each call as one JSON line to a file (sdk-events.jsonl).

#include <cstdint>
#include <fstream>
#include <functional>
#include <string>

namespace pf {

class PublisherSdk {
public:
    virtual ~PublisherSdk() = default;
    virtual void SetReadyListener(std::function<void()> listener) = 0;
    virtual void Initialize() = 0;
    virtual void LevelStarted(std::int64_t level) = 0;
    virtual void LevelCompleted(std::int64_t level) = 0;
    virtual void LevelFailed(std::int64_t level) = 0;
};

// {"event":"initialize"}, {"event":"level_started","level":0}, ... one per line, flushed
// at each call. The ready listener is called once, right after Initialize.
class JsonLinesSdk : public PublisherSdk {
public:
    explicit JsonLinesSdk(const std::string& path);
    void SetReadyListener(std::function<void()> listener) override;
    void Initialize() override;
    void LevelStarted(std::int64_t level) override;
    void LevelCompleted(std::int64_t level) override;
    void LevelFailed(std::int64_t level) override;

private:
    void Write(const std::string& line);
    std::string path_;
    std::function<void()> ready_;
};

}  // namespace pf
