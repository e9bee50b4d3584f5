/*
 * Building runs the kind's own function, then attaches a BuiltAs mark, which the gathering walk
 * later reads to find objects and nest them.
 */
#include "content/LevelKinds.h"

pf::GameObject& BuildLevelObject(const std::string& kindName, const DataReader& object, LevelBuildContext& ctx) {
    pf::GameObject& made = ctx.kinds->at(kindName).build(object, ctx);
    MarkBuiltAs(made, ctx.kinds, kindName);
    return made;
}

void MarkBuiltAs(pf::GameObject& object, const LevelKindTable* kinds, const std::string& kindName) {
    if (!kinds) return;
    auto it = kinds->find(kindName);
    if (it == kinds->end()) return;
    // Points into the map's own entry, so the table must outlive the object; inserting more kinds
    // leaves it valid.
    object.AddComponent<BuiltAs>().kind = &it->second;
}

namespace {

void GatherInside(const pf::GameObject& parent, bool lastFirst, int holder, std::vector<BuiltEntry>& out) {
    const auto& children = parent.transform().children();
    for (std::size_t i = 0; i < children.size(); ++i) {
        pf::GameObject& child = children[lastFirst ? children.size() - 1 - i : i]->gameObject();
        const BuiltAs* as = child.GetComponent<BuiltAs>();
        if (!as) continue;
        out.push_back({&child, as, holder});
        // The index is taken before the recursion appends more: a platform at entry 0 with two
        // money objects gives entries 1 and 2 holder 0.
        if (as->kind->holds) GatherInside(child, lastFirst, static_cast<int>(out.size()) - 1, out);
    }
}

}  // namespace

void GatherBuilt(const pf::GameObject& level, bool lastFirst, std::vector<BuiltEntry>& out) {
    out.clear();
    GatherInside(level, lastFirst, -1, out);
}
