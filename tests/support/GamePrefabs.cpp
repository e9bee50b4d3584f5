/*
 * Loads the game's data on first use and keeps it for the rest of the test program.
 */
#include "support/GamePrefabs.h"

#include "content/GunObjects.h"
#include "gun/Bullet.h"
#include "gun/BulletPool.h"
#include "platform/Log.h"
#include "platform/Scene.h"

namespace test_support {

const GameContent& GameData() {
    static const GameContent content = LoadGameContent(ARMORY_SOURCE_DIR "/data");
    return content;
}

const DataReader& GameTuning() {
    // Calling `GameData()` here makes sure the content is loaded before the reader is built on it.
    static const DataReader tuning(GameData().tuning, GameData().tuningFile);
    return tuning;
}

float GameBulletSpeed() {
    // The pool is built in a throwaway scene with only a log for a service; just the number
    // outlives it.
    static const float speed = [] {
        pf::Log log;
        log.SetEchoToStderr(false);
        pf::Scene scratch(pf::Services{nullptr, nullptr, &log});
        BulletPool* pool = nullptr;
        scratch.Build([&] { pool = &BuildBulletPool(scratch, GameTuning()); });
        return scratch.Instantiate(pool->bulletPrefab, nullptr).GetComponent<Bullet>()->speed;
    }();
    return speed;
}

}  // namespace test_support
