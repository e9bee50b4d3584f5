#pragma once
// A scene whose store touches no disk and holds the given progress record from the start,
// for the worlds that build the game's managers: the record as the game holds it and as
// last written, and the small counts the armory tests ask of object lists.

#include <vector>

#include "flow/PlayerProgress.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Scene.h"
#include "platform/Store.h"

namespace test_support {

class StoredScene {
public:
    explicit StoredScene(const PlayerProgress& record);

    // The record as the game holds it (SaveLoad's) and as last written to the store.
    PlayerProgress& record();
    PlayerProgress Stored() const;
    int flushCount() const { return store_.flushCount(); }
    const pf::Log& log() const { return log_; }

    static int ActiveCount(const std::vector<pf::GameObject*>& objects);
    // Index of the one active object, -1 for none, -2 for several.
    static int ActiveIndex(const std::vector<pf::GameObject*>& objects);

private:
    pf::Log log_;
    pf::KeyValueStore store_;

public:
    pf::Scene scene;
};

}  // namespace test_support
