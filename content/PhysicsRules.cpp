// What takes part in the physics step, from tuning.json's "Physics": the pairs of tags that
// can ever overlap, the solids that pass through each other, and the runner's reach.

#include "content/DataReader.h"
#include "content/GameRefs.h"
#include "platform/Scene.h"
#include "runner/PlayerController.h"
#include "runner/RunnerReach.h"

namespace {

pf::PhysicsWorld::TagPairs ReadTagPairs(const DataReader& t, const std::string& key) {
    pf::PhysicsWorld::TagPairs pairs;
    const nlohmann::json& list = t.json().at(key);
    if (!list.is_array()) t.Fail(key, "expected a list of [tag, tag] pairs");
    for (const auto& p : list) {
        if (!p.is_array() || p.size() != 2 || !p[0].is_string() || !p[1].is_string() || p[0].get<std::string>().empty() ||
            p[1].get<std::string>().empty())
            t.Fail(key, "each entry is a pair of two tags, e.g. [\"Player\", \"Gate\"]");
        pairs.emplace_back(p[0].get<std::string>(), p[1].get<std::string>());
    }
    return pairs;
}

}  // namespace

void BuildPhysicsRules(GameRefs& refs) {
    DataReader t = refs.tuning->Object("Physics");
    if (!t.Has("triggerTagPairs")) t.Fail("triggerTagPairs", "missing");
    if (!t.Has("solidTagPairsApart")) t.Fail("solidTagPairsApart", "missing");
    pf::PhysicsWorld& physics = refs.scene->physics();
    physics.SetTriggerTagPairs(ReadTagPairs(t, "triggerTagPairs"));
    physics.SetSolidTagPairsApart(ReadTagPairs(t, "solidTagPairsApart"));
    if (!refs.player) return;
    auto& reach = refs.player->gameObject().AddComponent<RunnerReach>();
    reach.player = refs.player;
    reach.behind = t.Float("reachBehind", 1.0f, 10000.0f);
    reach.ahead = t.Float("reachAhead", 1.0f, 10000.0f);
    reach.bulletSpeed = refs.tuning->Object("Bullet").Float("speed", 0.0f, 1000.0f);
}
