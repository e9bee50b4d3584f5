#pragma once
// Stand-ins for the services a scene borrows, shared by every test suite: store file steps
// that touch no disk, and publisher SDKs that stay quiet or record their calls.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/Sdk.h"
#include "platform/Store.h"

namespace test_support {

// Store file steps that write nothing: every write, sync, rename and folder sync succeeds.
pf::StoreFileOps NoDiskFiles();
// The same, noting each flush in `events` as "save" (`events` must outlive the store).
pf::StoreFileOps NotingFileOps(std::vector<std::string>& events);

// A publisher SDK that takes every call and does nothing.
using pf::QuietSdk;

// A publisher SDK that notes each call in `events` ("listener", "initialize",
// "started N", "completed N", "failed N") and keeps the ready listener, for the test to call.
class RecordingSdk : public pf::PublisherSdk {
public:
    explicit RecordingSdk(std::vector<std::string>& events) : events_(events) {}
    void SetReadyListener(std::function<void()> listener) override;
    void Initialize() override;
    void LevelStarted(std::int64_t level) override;
    void LevelCompleted(std::int64_t level) override;
    void LevelFailed(std::int64_t level) override;

    std::function<void()> ready;

private:
    std::vector<std::string>& events_;
};

}  // namespace test_support
