/*
 * Supplies store file steps that always report success and an SDK that logs its calls as text.
 * Sharing one `events` list between the two lets a test check the order of saves and SDK calls.
 */
#include "support/Fakes.h"

namespace test_support {

pf::StoreFileOps NoDiskFiles() {
    return {[](const std::string&, const std::string&) { return true; }, [](const std::string&) { return true; },
            [](const std::string&, const std::string&) { return true; }, [](const std::string&) { return true; }};
}

pf::StoreFileOps NotingFileOps(std::vector<std::string>& events) {
    pf::StoreFileOps ops = NoDiskFiles();
    // Only the write step is replaced, so the sync and rename steps of a flush add no entries of
    // their own.
    ops.writeFile = [&events](const std::string&, const std::string&) {
        events.push_back("save");
        return true;
    };
    return ops;
}

void RecordingSdk::SetReadyListener(std::function<void()> listener) {
    events_.push_back("listener");
    // Kept but not called: the SDK becomes ready when the test calls `ready`.
    ready = std::move(listener);
}
void RecordingSdk::Initialize() { events_.push_back("initialize"); }
void RecordingSdk::LevelStarted(std::int64_t level) { events_.push_back("started " + std::to_string(level)); }
void RecordingSdk::LevelCompleted(std::int64_t level) { events_.push_back("completed " + std::to_string(level)); }
void RecordingSdk::LevelFailed(std::int64_t level) { events_.push_back("failed " + std::to_string(level)); }

}  // namespace test_support
