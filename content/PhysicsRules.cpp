/*
 * Turns the tag-pair lists and reach numbers of the tuning into settings on the scene's physics
 * world and a RunnerReach on the character.
 */
#include "content/PhysicsRules.h"

#include "runner/RunnerReach.h"

namespace {

// An empty list is accepted and yields no pairs; order and duplicates stay as written.
pf::PhysicsWorld::TagPairs ReadTagPairs(const DataReader& t, const std::string& key) {
    pf::PhysicsWorld::TagPairs pairs;
    const nlohmann::json& list = t.json().at(key);
    if (!list.is_array()) t.Fail(key, "expected a list of [tag, tag] pairs");
    for (const auto& p : list) {
        // The order matters: the size is checked before indexing, and the type before get, which
        // throws on a non-string.
        if (!p.is_array() || p.size() != 2 || !p[0].is_string() || !p[1].is_string() || p[0].get<std::string>().empty() ||
            p[1].get<std::string>().empty())
            t.Fail(key, "each entry is a pair of two tags, e.g. [\"Player\", \"Gate\"]");
        pairs.emplace_back(p[0].get<std::string>(), p[1].get<std::string>());
    }
    return pairs;
}

}  // namespace

RunnerReach& BuildPhysicsRules(pf::Scene& scene, const DataReader& tuning, pf::GameObject& character) {
    DataReader t = tuning.Object("Physics");
    // Checked before ReadTagPairs, whose at() would throw a plain JSON error for an absent key.
    if (!t.Has("triggerTagPairs")) t.Fail("triggerTagPairs", "missing");
    if (!t.Has("solidTagPairsApart")) t.Fail("solidTagPairsApart", "missing");
    pf::PhysicsWorld& physics = scene.physics();
    physics.SetTriggerTagPairs(ReadTagPairs(t, "triggerTagPairs"));
    physics.SetSolidTagPairsApart(ReadTagPairs(t, "solidTagPairsApart"));
    auto& reach = character.AddComponent<RunnerReach>();
    reach.behind = t.Float("reachBehind", 1.0f, 10000.0f);
    reach.ahead = t.Float("reachAhead", 1.0f, 10000.0f);
    // Bullet sits beside Physics in the tuning, hence tuning and not t.
    reach.bulletSpeed = tuning.Object("Bullet").Float("speed", 0.0f, 1000.0f);
    return reach;
}
