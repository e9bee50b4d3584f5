/*
 * Puts a progress record into a store without a disk before any manager is built, then reads it
 * back from the game or from the store.
 */
#include "support/StoredScene.h"

#include "flow/SaveLoad.h"
#include "support/Fakes.h"

namespace test_support {

// The store takes the log's address and the scene takes both, which is why the members are
// declared in that order.
StoredScene::StoredScene(const PlayerProgress& record)
    : store_("/nonexistent-armory-test-store/store.json", &log_, NoDiskFiles()),
      scene(pf::Services{&store_, nullptr, &log_}) {
    log_.SetEchoToStderr(false);
    store_.Set("PlayerSave", ProgressToJson(record));
}

// Usable only once the scene has built its `SaveLoad`.
PlayerProgress& StoredScene::record() { return SaveLoad::I->playerProgress; }

PlayerProgress StoredScene::Stored() const {
    PlayerProgress p;
    ProgressFromJson(store_.Get("PlayerSave"), p);
    return p;
}

int StoredScene::ActiveCount(const std::vector<pf::GameObject*>& objects) {
    int n = 0;
    for (const pf::GameObject* o : objects) n += o->activeSelf() ? 1 : 0;
    return n;
}

int StoredScene::ActiveIndex(const std::vector<pf::GameObject*>& objects) {
    int found = -1;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        if (!objects[i]->activeSelf()) continue;
        // A second active object settles the answer: with 1 and 3 active, the loop stops at 3 and
        // gives -2.
        if (found != -1) return -2;
        found = static_cast<int>(i);
    }
    return found;
}

}  // namespace test_support
