// The physics world on Bullet.
//
// Two Bullet worlds work side by side:
//  - the dynamics world simulates rigid bodies. A body is one btRigidBody whose compound
//    shape holds the solid colliders that it carries (on its object and on descendants
//    without a nearer body); solid colliders without a body are fixed objects there.
//    Triggers are not in it at all, so they never push anything.
//  - the query world holds one object per enabled collider, triggers and solids alike,
//    placed where the collider stands after the step. It answers the overlap question
//    (pairs with at least one trigger, whatever moves or not) and culls rays.
// Colliders and bodies are kept in slot tables; Collider::physicsId and
// Rigidbody::physicsId are their slots. Each collider also gets a serial that is never
// reused, so a collider that leaves and comes back starts with no remembered overlaps.
//
// Keeping the step cheap (PhysicsWorld.h lists the rules):
//  - Out of reach, an entry is "parked": its query object leaves the query world (the
//    overlaps it had are held, unchanged, until it is back), its body and a fixed solid
//    leave the dynamics world, and no per-step pass visits it: the passes walk lists of
//    the entries taking part. A parked entry waits in an index ordered by where along the
//    reach it comes back, so a reach that moves looks only at the entries it reaches; code
//    that moves a parked entry is noticed by a poll that visits a share of them each step.
//    Before a body or a fixed solid leaves the dynamics world, it waits (not simulated) for
//    the bodies near it to go, so nothing still simulated loses what it rests on; fixed
//    solids also stay a little beyond the reach, so that a body coming back finds its
//    support there. A body comes back as it left: place, velocities and sleep.
//  - Query objects sleep (ISLAND_SLEEPING) unless they moved or joined since the last
//    overlap pass; Bullet's dispatcher skips pairs of two sleeping objects, so their
//    manifolds keep the contact points of the last pass that tested them, which is exactly
//    the overlap they still have. Neither world recomputes the boxes of sleeping objects.
//  - Fixed solids sleep for good; simulated bodies fall asleep at rest (Bullet's own
//    deactivation, with low thresholds so that only real rest counts) and are woken by
//    anything code does to them and by changes to the solids around them.
//  - The tag rules are broadphase filters: a ruled-out pair never gets a pair record,
//    a collision algorithm or a manifold.

#include "platform/PhysicsWorld.h"

#include <BulletCollision/CollisionDispatch/btSphereBoxCollisionAlgorithm.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <unordered_map>

#include "platform/GameObject.h"

namespace pf {

namespace {

constexpr float kMinMass = 1e-6f;
constexpr float kAngularDrag = 0.05f;
constexpr float kMinExtent = 1e-4f;     // shapes never shrink below this (no degenerate shapes)
constexpr float kBoxMargin = 0.04f;     // Bullet's usual convex margin, kept inside the box
constexpr float kRelTolerance = 1e-5f;  // placement/size changes below this are ignored
// Shapes whose closest points are at most this far apart count as overlapping.
constexpr float kTouchDistance = 0.0f;

// Query world groups: every pair needs a trigger on one side.
constexpr int kTriggerGroup = 1;
constexpr int kSolidGroup = 2;
// Bodies are judged in or out of reach by their origin, with this much to spare (m).
constexpr float kBodyReachMargin = 1.0f;
// Everything is judged again when the reach has moved this far (m) since the last time
// (or was set or cleared); an entry is at most this late in coming back, well inside the
// reach's own margins. In between, only entries that join are judged.
constexpr float kReachRecheck = 0.5f;
// Fixed solids stay in the dynamics world this much (m) beyond the reach.
constexpr float kSolidReachMargin = 2.0f;
// A body or fixed solid waits to leave while a simulated body's box is this close (m), and
// more for a fast one (NearPad), up to kMaxNearPad.
constexpr float kLingerPad = 0.5f;
constexpr float kMaxNearPad = 3.0f;
// A body left behind still moving is simulated for at most this many steps (a piece that
// fell off the track would otherwise fall for ever).
constexpr int kMaxFinishSteps = 250;
// Parked entries whose transforms code may have changed: a poll visits 1/kPollShare of the
// slots each step (and at least kPollMin), so a moved one is judged within kPollShare steps.
constexpr std::size_t kPollShare = 8;
constexpr std::size_t kPollMin = 16;

btVector3 ToBt(const Vec3& v) { return {v.x, v.y, v.z}; }
Vec3 ToVec(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
btQuaternion ToBt(const Quat& q) { return {q.x, q.y, q.z, q.w}; }
Quat ToQuat(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }

bool Near(float a, float b) { return std::fabs(a - b) <= kRelTolerance * (1.0f + std::max(std::fabs(a), std::fabs(b))); }
bool Near(const btVector3& a, const btVector3& b) {
    return Near(a.x(), b.x()) && Near(a.y(), b.y()) && Near(a.z(), b.z());
}
bool Near(const btTransform& a, const btTransform& b) {
    if (!Near(a.getOrigin(), b.getOrigin())) return false;
    const btScalar d = std::fabs(a.getRotation().dot(b.getRotation()));
    return d >= 1.0f - 1e-6f;
}

btTransform Placement(const Vec3& position, const Quat& rotation) {
    Quat q = rotation;
    const float len = glm::length(q);
    q = len > 0.0f ? q / len : Quat(1.0f, 0.0f, 0.0f, 0.0f);
    return btTransform(ToBt(q), ToBt(position));
}

// The size of a collider's shape in world units (its local size times the object's scale).
struct ShapeDesc {
    ColliderShape kind = ColliderShape::Box;
    btVector3 halfExtents{0, 0, 0};  // box
    float radius = 0.0f;             // sphere, capsule
    float halfSegment = 0.0f;        // capsule: half the distance between the cap centres

    bool Same(const ShapeDesc& o) const {
        return kind == o.kind && Near(halfExtents, o.halfExtents) && Near(radius, o.radius) &&
               Near(halfSegment, o.halfSegment);
    }
};

ShapeDesc DescOf(const Collider& c, const Vec3& lossyScale) {
    const Vec3 s = glm::abs(lossyScale);
    ShapeDesc desc;
    desc.kind = c.shape;
    switch (c.shape) {
        case ColliderShape::Box: {
            const Vec3 he = glm::max(glm::abs(c.size) * s * 0.5f, Vec3(kMinExtent));
            desc.halfExtents = ToBt(he);
            break;
        }
        case ColliderShape::Sphere:
            desc.radius = std::max(std::fabs(c.radius) * std::max({s.x, s.y, s.z}), kMinExtent);
            break;
        case ColliderShape::Capsule: {
            desc.radius = std::max(std::fabs(c.radius) * std::max(s.x, s.z), kMinExtent);
            const float total = std::fabs(c.height) * s.y;
            desc.halfSegment = std::max(0.0f, total * 0.5f - desc.radius);
            break;
        }
    }
    return desc;
}

std::unique_ptr<btCollisionShape> MakeShape(const ShapeDesc& desc) {
    switch (desc.kind) {
        case ColliderShape::Box: {
            auto box = std::make_unique<btBoxShape>(desc.halfExtents);
            const btScalar smallest = desc.halfExtents[desc.halfExtents.minAxis()];
            box->setMargin(std::min(kBoxMargin, smallest * 0.5f));
            return box;
        }
        case ColliderShape::Sphere:
            return std::make_unique<btSphereShape>(desc.radius);
        case ColliderShape::Capsule:
            return std::make_unique<btCapsuleShape>(desc.radius, desc.halfSegment * 2.0f);
    }
    return nullptr;
}

// Exact ray entry into a shape given in its own frame (ray origin o, unit direction d).
// Returns false when the ray misses or starts inside.
bool RayBox(const btVector3& o, const btVector3& d, const btVector3& he, float& t, btVector3& n) {
    float tEnter = -std::numeric_limits<float>::infinity();
    float tExit = std::numeric_limits<float>::infinity();
    int axis = -1;
    float sign = 0.0f;
    for (int i = 0; i < 3; ++i) {
        if (std::fabs(d[i]) < 1e-12f) {
            if (o[i] < -he[i] || o[i] > he[i]) return false;
            continue;
        }
        float t0 = (-he[i] - o[i]) / d[i];
        float t1 = (he[i] - o[i]) / d[i];
        float s = -1.0f;  // entering through the -face when moving in +direction
        if (t0 > t1) { std::swap(t0, t1); s = 1.0f; }
        if (t0 > tEnter) { tEnter = t0; axis = i; sign = s; }
        tExit = std::min(tExit, t1);
        if (tEnter > tExit) return false;
    }
    if (axis < 0 || tEnter < 0.0f) return false;  // inside, or the box is behind
    t = tEnter;
    n.setZero();
    n[axis] = sign;
    return true;
}

bool RaySphere(const btVector3& o, const btVector3& d, const btVector3& c, float r, float& t) {
    const btVector3 m = o - c;
    const float b = m.dot(d);
    const float cc = m.length2() - r * r;
    if (cc <= 0.0f) return false;  // starts inside
    const float disc = b * b - cc;
    if (disc < 0.0f) return false;
    const float t0 = -b - std::sqrt(disc);
    if (t0 < 0.0f) return false;
    t = t0;
    return true;
}

bool RayCapsule(const btVector3& o, const btVector3& d, float r, float h, float& t, btVector3& n) {
    // Inside when the origin is within r of the segment.
    const float cy = std::clamp(o.y(), -h, h);
    if ((o - btVector3(0, cy, 0)).length2() <= r * r) return false;
    bool hit = false;
    float best = std::numeric_limits<float>::infinity();
    const float a = d.x() * d.x() + d.z() * d.z();
    if (a > 1e-12f) {
        const float b = o.x() * d.x() + o.z() * d.z();
        const float c = o.x() * o.x() + o.z() * o.z() - r * r;
        const float disc = b * b - a * c;
        if (disc >= 0.0f) {
            const float t0 = (-b - std::sqrt(disc)) / a;
            const float y = o.y() + t0 * d.y();
            if (t0 >= 0.0f && y >= -h && y <= h) {
                best = t0;
                hit = true;
                const btVector3 p = o + d * t0;
                n = btVector3(p.x(), 0, p.z()) / r;
            }
        }
    }
    for (float capY : {-h, h}) {
        const btVector3 cap(0, capY, 0);
        float tc;
        if (RaySphere(o, d, cap, r, tc) && tc < best) {
            best = tc;
            hit = true;
            n = (o + d * tc - cap) / r;
        }
    }
    if (hit) t = best;
    return hit;
}

}  // namespace

float PhysicsWorld::EffectiveMass(float mass) { return std::isfinite(mass) && mass > kMinMass ? mass : kMinMass; }

// ---------------------------------------------------------------------------- state

struct PhysicsWorld::Impl {
    // Parked entries by where along the reach they come back; the value is the slot, with
    // bodies as -1 - slot.
    using ReachIndex = std::multimap<float, int>;

    struct ColliderEntry {
        Collider* collider = nullptr;  // null: a free slot
        GameObject* owner = nullptr;
        std::uint64_t serial = 0;

        // World placement of the shape (centre offset applied, no scale) and the scale.
        btTransform frame = btTransform::getIdentity();
        Vec3 scale{1.0f};
        std::uint64_t frameVersion = 0;
        bool frameValid = false;
        std::uint64_t roleVersion = 0;  // transform version last seen by the dynamics side
        bool roleValid = false;
        bool needsResolve = true;  // find the carrying body again

        ShapeDesc desc;
        std::unique_ptr<btCollisionShape> shape;
        bool trigger = false;
        int body = -1;                                     // carrying body's slot
        bool member = false;                               // in that body's compound
        btTransform relative = btTransform::getIdentity();  // placement in the body's frame

        std::unique_ptr<btCollisionObject> query;  // in the query world while inQuery
        bool queryStale = true;
        bool inQuery = false;
        std::uint64_t wakeFor = 0;  // the overlap pass up to which its query object is awake
        std::unique_ptr<btCollisionObject> fixed;  // solid without a body, in the dynamics world

        std::string tagText;  // the owner's tag as last seen, and its number
        int tag = 0;
        bool parked = false;  // out of reach: not in the query world
        bool fixedIn = false;  // `fixed` is in the dynamics world
        bool lingering = false;  // a fixed solid out of reach waiting for the bodies near it
        std::uint64_t reachVersion = 0;  // transform version when last judged against the reach
        int heldOverlaps = 0;  // overlaps held for it while it is out
        ReachIndex::iterator indexed;  // its place in the index while wholly out
        int indexSide = 0;             // 1: in `ahead`, -1: in `behind`, 0: not indexed
    };

    struct BodyEntry {
        Rigidbody* rb = nullptr;  // null: a free slot
        std::unique_ptr<btCompoundShape> compound;
        std::unique_ptr<btRigidBody> body;
        std::vector<int> members;  // collider slots in the compound, in order
        std::uint64_t syncedVersion = 0;
        bool synced = false;
        // Applied configuration.
        bool kinematic = false;
        float mass = 1.0f;
        bool freezeRotation = false;
        bool useGravity = true;
        std::vector<int> attached;  // collider slots it carries, triggers included
        std::string tagText;
        int tag = 0;
        bool parked = false;     // out of reach: not simulated
        bool inWorld = false;    // in the dynamics world (a parked body lingers there a while)
        bool sleepsOnReturn = false;  // it slept when it left and nothing has touched it since
        bool finishing = false;  // out of reach but still moving
        int finishSteps = 0;
        std::uint64_t reachVersion = 0;
        ReachIndex::iterator indexed;
        int indexSide = 0;
    };

    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dynamicsDispatcher{&config};
    btDbvtBroadphase dynamicsBroadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld dynamics{&dynamicsDispatcher, &dynamicsBroadphase, &solver, &config};

    // ---- tag rules
    std::unordered_map<std::string, int> tagIds;
    std::set<std::pair<int, int>> triggerPairs;  // lower number first
    bool triggerRule = false;                    // false: every pair may overlap
    std::set<std::pair<int, int>> solidApart;

    int TagId(const std::string& tag) { return tagIds.emplace(tag, static_cast<int>(tagIds.size())).first->second; }
    static std::pair<int, int> Ordered(int a, int b) { return a < b ? std::pair{a, b} : std::pair{b, a}; }
    bool TriggerPairAllowed(int a, int b) const { return !triggerRule || triggerPairs.count(Ordered(a, b)) > 0; }
    bool SolidsApart(int a, int b) const { return !solidApart.empty() && solidApart.count(Ordered(a, b)) > 0; }

    struct QueryFilter : btOverlapFilterCallback {
        const Impl* world = nullptr;
        bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
            if (((p0->m_collisionFilterGroup | p1->m_collisionFilterGroup) & kTriggerGroup) == 0) return false;
            auto* o0 = static_cast<btCollisionObject*>(p0->m_clientObject);
            auto* o1 = static_cast<btCollisionObject*>(p1->m_clientObject);
            if (o0->getUserPointer() == o1->getUserPointer()) return false;  // one owner
            const ColliderEntry& e0 = world->colliders[static_cast<std::size_t>(o0->getUserIndex())];
            const ColliderEntry& e1 = world->colliders[static_cast<std::size_t>(o1->getUserIndex())];
            return world->TriggerPairAllowed(e0.tag, e1.tag);
        }
    };
    QueryFilter queryFilter;

    // The dynamics world keeps Bullet's group test and adds the solid tag rule. Bodies carry
    // their slot as user index, fixed objects their collider's slot.
    struct DynamicsFilter : btOverlapFilterCallback {
        const Impl* world = nullptr;
        int TagOf(const btCollisionObject* o) const {
            const std::size_t slot = static_cast<std::size_t>(o->getUserIndex());
            return btRigidBody::upcast(o) ? world->bodies[slot].tag : world->colliders[slot].tag;
        }
        bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
            if ((p0->m_collisionFilterGroup & p1->m_collisionFilterMask) == 0 ||
                (p1->m_collisionFilterGroup & p0->m_collisionFilterMask) == 0)
                return false;
            if (world->solidApart.empty()) return true;
            return !world->SolidsApart(TagOf(static_cast<btCollisionObject*>(p0->m_clientObject)),
                                       TagOf(static_cast<btCollisionObject*>(p1->m_clientObject)));
        }
    };
    DynamicsFilter dynamicsFilter;
    btCollisionDispatcher queryDispatcher{&config};
    // Bullet's default configuration tests a sphere against a box with its general convex
    // algorithm; money resting on platforms makes that the bulk of every step. The dedicated
    // one gives the same overlaps for far less work.
    btSphereBoxCollisionAlgorithm::CreateFunc sphereBox;
    btSphereBoxCollisionAlgorithm::CreateFunc boxSphere;
    btDbvtBroadphase queryBroadphase;
    btCollisionWorld query{&queryDispatcher, &queryBroadphase, &config};

    std::vector<ColliderEntry> colliders;
    std::vector<int> freeColliders;
    std::vector<BodyEntry> bodies;
    std::vector<int> freeBodies;
    int liveColliders = 0;
    int liveBodies = 0;
    std::uint64_t nextSerial = 0;
    Vec3 gravity{0.0f, -9.81f, 0.0f};

    // Overlapping pairs after the last step, by serials (lower first), sorted.
    struct Overlap {
        std::uint64_t sa, sb;
        int a, b;
        bool operator<(const Overlap& o) const { return sa != o.sa ? sa < o.sa : sb < o.sb; }
    };
    std::vector<Overlap> previous;
    std::vector<Overlap> current;
    // Overlaps that went on when one side left the reach, until both are back.
    std::vector<Overlap> held;
    bool heldReturning = false;  // a collider with held overlaps came back
    bool heldStale = false;      // a collider with held overlaps went

    // ---- what takes part
    bool reach = false;
    btVector3 focus{0, 0, 0}, along{0, 0, 1};
    float behind = 0.0f, ahead = 0.0f;
    // The reach as last applied to every entry.
    bool judged = false, judgedReach = false;
    float judgedAt = 0.0f, judgedBehind = 0.0f, judgedAhead = 0.0f;
    std::uint64_t passes = 0;      // overlap passes run
    std::vector<int> awakeQuery;   // collider slots whose query object may be awake
    btVector3 judgedAlong{0, 0, 1};
    float judgedLo = 0.0f, judgedHi = 0.0f;

    // What takes part, by slot in slot order (the passes keep the order of the slots):
    // bodies in reach, and colliders in the query world or with a fixed solid in the
    // dynamics world.
    std::vector<int> activeBodies, activeColliders;
    // Out of reach but still in the dynamics world, waiting for the bodies near them.
    std::vector<int> lingerBodies, lingerColliders;
    // Colliders to judge at the next step (just added out of reach, or their body went).
    std::vector<int> judgeQueue;
    ReachIndex aheadIndex, behindIndex;
    std::size_t pollCursor = 0;
    std::vector<int> scratch;

    Impl() {
        boxSphere.m_swapped = true;
        for (btCollisionDispatcher* d : {&queryDispatcher, &dynamicsDispatcher}) {
            d->registerCollisionCreateFunc(SPHERE_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE, &sphereBox);
            d->registerCollisionCreateFunc(BOX_SHAPE_PROXYTYPE, SPHERE_SHAPE_PROXYTYPE, &boxSphere);
        }
        dynamics.setGravity(btVector3(0, 0, 0));  // bodies get their own gravity each step
        queryFilter.world = this;
        dynamicsFilter.world = this;
        query.getPairCache()->setOverlapFilterCallback(&queryFilter);
        dynamics.getPairCache()->setOverlapFilterCallback(&dynamicsFilter);
        // Boxes are brought up to date where things move (SyncQuery, PushBody, fixed moves).
        query.setForceUpdateAllAabbs(false);
        dynamics.setForceUpdateAllAabbs(false);
        TagId("Untagged");
    }

    bool InReach(const btVector3& p, float margin) const {
        if (!reach) return true;
        const float d = (p - focus).dot(along);
        return d >= -behind - margin && d <= ahead + margin;
    }

    static float BoundingRadius(const ShapeDesc& d) {
        switch (d.kind) {
            case ColliderShape::Box: return d.halfExtents.length();
            case ColliderShape::Sphere: return d.radius;
            case ColliderShape::Capsule: return d.radius + d.halfSegment;
        }
        return 0.0f;
    }

    static void Insert(std::vector<int>& list, int slot) {
        auto it = std::lower_bound(list.begin(), list.end(), slot);
        if (it == list.end() || *it != slot) list.insert(it, slot);
    }
    static void Erase(std::vector<int>& list, int slot) {
        auto it = std::lower_bound(list.begin(), list.end(), slot);
        if (it != list.end() && *it == slot) list.erase(it);
    }
    // A copy to walk while the list may change.
    const std::vector<int>& Snapshot(const std::vector<int>& list) {
        scratch.assign(list.begin(), list.end());
        return scratch;
    }
    int SlotOf(const ColliderEntry& e) const { return static_cast<int>(&e - colliders.data()); }
    int SlotOf(const BodyEntry& b) const { return static_cast<int>(&b - bodies.data()); }

    // ---- the reach index

    void Unindex(int& side, ReachIndex::iterator& it) {
        if (side > 0) aheadIndex.erase(it);
        else if (side < 0) behindIndex.erase(it);
        side = 0;
    }
    // Files a wholly parked entry at `d` along the reach that comes back within `margin`.
    void IndexAt(int& side, ReachIndex::iterator& it, float d, float margin, int value) {
        Unindex(side, it);
        if (!reach) return;
        if (d - margin > focus.dot(along) + ahead) {
            it = aheadIndex.emplace(d - margin, value);
            side = 1;
        } else {
            it = behindIndex.emplace(d + margin, value);
            side = -1;
        }
    }
    static float IndexMargin(const ColliderEntry& e) {
        return BoundingRadius(e.desc) + (e.trigger ? 0.0f : kSolidReachMargin);
    }

    // How near (m) a simulated body counts as near: what it can cover in two steps, and a
    // little more.
    static float NearPad(const btRigidBody& b) {
        return std::min(kLingerPad + b.getLinearVelocity().length() * 0.04f, kMaxNearPad);
    }

    // Whether a simulated body in reach is near this object's box (it may rest on it or be
    // about to land on it).
    bool SimulatedBodyNear(const btCollisionObject& o) {
        struct Finder : btBroadphaseAabbCallback {
            const btCollisionObject* self = nullptr;
            const Impl* world = nullptr;
            btVector3 lo, hi;
            bool found = false;
            bool process(const btBroadphaseProxy* proxy) override {
                const auto* other = static_cast<const btCollisionObject*>(proxy->m_clientObject);
                const btRigidBody* b = btRigidBody::upcast(other);
                if (found || other == self || !b || b->isStaticOrKinematicObject()) return true;
                if (world->bodies[static_cast<std::size_t>(b->getUserIndex())].parked) return true;
                const float p = NearPad(*b);
                const btVector3 pad(p, p, p);
                found = TestAabbAgainstAabb2(lo - pad, hi + pad, proxy->m_aabbMin, proxy->m_aabbMax);
                return true;
            }
        } finder;
        finder.self = &o;
        finder.world = this;
        o.getCollisionShape()->getAabb(o.getWorldTransform(), finder.lo, finder.hi);
        const btVector3 pad(kMaxNearPad, kMaxNearPad, kMaxNearPad);
        dynamicsBroadphase.aabbTest(finder.lo - pad, finder.hi + pad, finder);
        return finder.found;
    }

    // The query object takes part in the next overlap pass.
    void WakeQuery(ColliderEntry& e) {
        if (!e.query) return;
        if (e.wakeFor <= passes) awakeQuery.push_back(static_cast<int>(&e - colliders.data()));
        e.wakeFor = passes + 1;
        e.query->forceActivationState(ACTIVE_TAG);
    }

    // Simulated bodies whose boxes touch this box wake up (their support moved or went).
    void WakeBodiesNear(const btVector3& lo, const btVector3& hi) {
        struct Waker : btBroadphaseAabbCallback {
            bool process(const btBroadphaseProxy* proxy) override {
                auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
                if (btRigidBody* b = btRigidBody::upcast(o); b && !b->isStaticOrKinematicObject()) b->activate(true);
                return true;
            }
        } waker;
        const btVector3 pad(0.05f, 0.05f, 0.05f);
        dynamicsBroadphase.aabbTest(lo - pad, hi + pad, waker);
    }
    void WakeBodiesAround(const btCollisionObject& o) {
        btVector3 lo, hi;
        o.getCollisionShape()->getAabb(o.getWorldTransform(), lo, hi);
        WakeBodiesNear(lo, hi);
    }

    ~Impl() {
        // Components are not touched here: at scene teardown they may be gone already.
        for (auto& e : colliders) {
            if (e.fixedIn) dynamics.removeCollisionObject(e.fixed.get());
            if (e.inQuery) query.removeCollisionObject(e.query.get());
        }
        for (auto& b : bodies)
            if (b.inWorld) dynamics.removeRigidBody(b.body.get());
    }

    ColliderEntry* Find(const Collider& c) {
        if (c.physicsId < 0 || c.physicsId >= static_cast<int>(colliders.size())) return nullptr;
        ColliderEntry& e = colliders[static_cast<std::size_t>(c.physicsId)];
        return e.collider == &c ? &e : nullptr;
    }
    BodyEntry* Find(const Rigidbody& b) {
        if (b.physicsId < 0 || b.physicsId >= static_cast<int>(bodies.size())) return nullptr;
        BodyEntry& e = bodies[static_cast<std::size_t>(b.physicsId)];
        return e.rb == &b ? &e : nullptr;
    }

    static btTransform BodyFrame(const Rigidbody& rb) {
        const Transform& t = rb.transform();
        return Placement(t.position(), t.rotation());
    }

    void EnsureFrame(ColliderEntry& e, std::uint64_t version) {
        if (e.frameValid && e.frameVersion == version) return;
        const Transform& t = e.collider->transform();
        e.frame = Placement(t.TransformPoint(e.collider->center), t.rotation());
        e.scale = t.lossyScale();
        e.frameVersion = version;
        e.frameValid = true;
        e.queryStale = true;
    }

    // ---- query world

    void InsertQuery(ColliderEntry& e, int slot) {
        if (!e.query) {
            e.query = std::make_unique<btCollisionObject>();
            e.query->setUserIndex(slot);
            e.query->setUserPointer(e.owner);
            e.query->setCollisionFlags(btCollisionObject::CF_NO_CONTACT_RESPONSE);
        }
        e.query->setCollisionShape(e.shape.get());
        e.query->setWorldTransform(e.frame);
        const int group = e.trigger ? kTriggerGroup : kSolidGroup;
        const int mask = e.trigger ? (kTriggerGroup | kSolidGroup) : kTriggerGroup;
        query.addCollisionObject(e.query.get(), group, mask);
        e.inQuery = true;
        e.queryStale = false;
        WakeQuery(e);
    }

    void RemoveQuery(ColliderEntry& e) {
        if (!e.inQuery) return;
        query.removeCollisionObject(e.query.get());
        e.inQuery = false;
    }

    // Query objects of the last pass go back to sleep; the ones that moved since wake up.
    void SyncQuery() {
        std::size_t keep = 0;
        for (int slot : awakeQuery) {
            ColliderEntry& e = colliders[static_cast<std::size_t>(slot)];
            if (!e.query) continue;
            if (e.wakeFor > passes) {
                awakeQuery[keep++] = slot;
                continue;
            }
            e.query->forceActivationState(ISLAND_SLEEPING);
        }
        awakeQuery.resize(keep);
        for (int slot : activeColliders) {
            ColliderEntry& e = colliders[static_cast<std::size_t>(slot)];
            if (!e.collider || !e.inQuery) continue;
            EnsureFrame(e, e.collider->transform().version());
            if (!e.queryStale) continue;
            e.query->setWorldTransform(e.frame);
            query.updateSingleAabb(e.query.get());
            e.queryStale = false;
            WakeQuery(e);
        }
    }

    // ---- dynamics roles

    void ConfigureMass(BodyEntry& b) {
        btRigidBody& body = *b.body;
        if (b.kinematic) {
            body.setMassProps(0.0f, btVector3(0, 0, 0));
            body.setCollisionFlags((body.getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT) |
                                   btCollisionObject::CF_KINEMATIC_OBJECT);
        } else {
            const float m = EffectiveMass(b.mass);
            btVector3 inertia(0, 0, 0);
            if (b.compound->getNumChildShapes() > 0) b.compound->calculateLocalInertia(m, inertia);
            else inertia.setValue(0.1f * m, 0.1f * m, 0.1f * m);
            body.setCollisionFlags(body.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
            body.setMassProps(m, inertia);
        }
        body.setAngularFactor(b.freezeRotation ? 0.0f : 1.0f);
        if (b.freezeRotation) body.setAngularVelocity(btVector3(0, 0, 0));
        body.updateInertiaTensor();
        // Kinematic bodies follow their transforms and never sleep; simulated ones may; a
        // parked body waits.
        if (b.parked) {
            body.forceActivationState(DISABLE_SIMULATION);
        } else if (b.kinematic) {
            body.forceActivationState(DISABLE_DEACTIVATION);
        } else {
            body.forceActivationState(ACTIVE_TAG);
            body.activate(true);
        }
    }

    void RebuildCompound(BodyEntry& b) {
        btCompoundShape& compound = *b.compound;
        while (compound.getNumChildShapes() > 0) compound.removeChildShapeByIndex(compound.getNumChildShapes() - 1);
        for (int slot : b.members) {
            ColliderEntry& c = colliders[static_cast<std::size_t>(slot)];
            compound.addChildShape(c.relative, c.shape.get());
        }
        ConfigureMass(b);
        if (b.body->getBroadphaseHandle()) {
            dynamicsBroadphase.getOverlappingPairCache()->cleanProxyFromPairs(b.body->getBroadphaseHandle(),
                                                                              &dynamicsDispatcher);
            dynamics.updateSingleAabb(b.body.get());
        }
    }

    void DetachRole(ColliderEntry& e) {
        const int slot = SlotOf(e);
        if (e.fixed) {
            if (e.fixedIn) {
                dynamics.removeCollisionObject(e.fixed.get());
                WakeBodiesAround(*e.fixed);
            }
            e.fixed.reset();
            e.fixedIn = false;
            e.lingering = false;
            Erase(lingerColliders, slot);
        }
        if (e.body >= 0) {
            BodyEntry& b = bodies[static_cast<std::size_t>(e.body)];
            std::erase(b.attached, slot);
            if (e.member) {
                std::erase(b.members, slot);
                e.member = false;
                RebuildCompound(b);
            }
        }
        e.body = -1;
    }

    void AddFixed(ColliderEntry& e) {
        dynamics.addCollisionObject(e.fixed.get(), btBroadphaseProxy::StaticFilter,
                                    btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
        e.fixed->forceActivationState(ISLAND_SLEEPING);
        e.fixedIn = true;
    }

    void AttachRole(ColliderEntry& e, int body) {
        e.body = body;
        if (body >= 0) bodies[static_cast<std::size_t>(body)].attached.push_back(SlotOf(e));
        if (!e.trigger && body >= 0) {
            BodyEntry& b = bodies[static_cast<std::size_t>(body)];
            e.relative = BodyFrame(*b.rb).inverse() * e.frame;
            e.member = true;
            b.members.push_back(SlotOf(e));
            RebuildCompound(b);
        } else if (!e.trigger) {
            e.fixed = std::make_unique<btCollisionObject>();
            e.fixed->setCollisionShape(e.shape.get());
            e.fixed->setWorldTransform(e.frame);
            e.fixed->setUserIndex(SlotOf(e));
            e.fixed->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
            if (InReach(e.frame.getOrigin(), BoundingRadius(e.desc) + kSolidReachMargin)) {
                AddFixed(e);
                WakeBodiesAround(*e.fixed);
            }
        }
        Settle(e);
    }

    int ResolveBody(const Collider& c) {
        Rigidbody* rb = c.attachedRigidbody();
        if (!rb) return -1;
        return Find(*rb) ? rb->physicsId : -1;
    }

    // Brings one collider's dynamics side in line with its component and transform.
    void RefreshCollider(ColliderEntry& e) {
        // Out of reach only its place in the dynamics world is settled, once (a solid that a
        // body still on its way may land on); the rest waits for its return.
        if (e.parked && (e.trigger || e.fixed || e.member) && !e.needsResolve) return;
        Collider& c = *e.collider;
        if (e.owner->tag() != e.tagText) {
            // A new kind: its pairs are formed again under the tag rules.
            e.tagText = e.owner->tag();
            e.tag = TagId(e.tagText);
            RemoveQuery(e);
            if (!e.parked) InsertQuery(e, static_cast<int>(&e - colliders.data()));
            if (e.fixed) {
                DetachRole(e);
                e.roleValid = false;
            }
        }
        const std::uint64_t version = c.transform().version();
        EnsureFrame(e, version);
        const bool moved = !e.roleValid || e.roleVersion != version;
        e.roleVersion = version;
        e.roleValid = true;

        int body = e.body;
        if (e.needsResolve || moved) {
            body = ResolveBody(c);
            e.needsResolve = false;
        }
        const ShapeDesc desc = DescOf(c, e.scale);
        const bool shapeChanged = !desc.Same(e.desc);
        const bool triggerChanged = c.isTrigger != e.trigger;
        const bool roleUnset = !e.trigger && !e.fixed && !e.member;
        if (shapeChanged || triggerChanged || body != e.body || roleUnset) {
            DetachRole(e);
            if (shapeChanged || triggerChanged) {
                // A new shape or group: the query object goes out and back in (fresh pairs
                // in Bullet; the remembered overlaps stay, since the serial stays).
                RemoveQuery(e);
                if (shapeChanged) {
                    e.desc = desc;
                    e.shape = MakeShape(desc);
                }
                e.trigger = c.isTrigger;
                if (!e.parked) InsertQuery(e, static_cast<int>(&e - colliders.data()));
            }
            AttachRole(e, body);
            return;
        }
        if (!moved) return;
        if (e.fixed) {
            if (Near(e.fixed->getWorldTransform(), e.frame)) return;
            if (!e.fixedIn) {
                e.fixed->setWorldTransform(e.frame);
                return;
            }
            WakeBodiesAround(*e.fixed);
            e.fixed->setWorldTransform(e.frame);
            dynamics.updateSingleAabb(e.fixed.get());
            WakeBodiesAround(*e.fixed);
        } else if (e.member) {
            BodyEntry& b = bodies[static_cast<std::size_t>(e.body)];
            const btTransform relative = BodyFrame(*b.rb).inverse() * e.frame;
            if (!Near(relative, e.relative)) {
                e.relative = relative;
                RebuildCompound(b);
            }
        }
    }

    // Applies changes of a body's public fields (kinematic, mass, frozen rotation).
    void RefreshBody(BodyEntry& b) {
        const Rigidbody& rb = *b.rb;
        if (rb.gameObject().tag() != b.tagText) {
            b.tagText = rb.gameObject().tag();
            b.tag = TagId(b.tagText);
            // Out and back in: its pairs are formed again under the rules.
            if (b.inWorld) {
                dynamics.removeRigidBody(b.body.get());
                dynamics.addRigidBody(b.body.get());
            }
            b.body->activate(true);
            b.sleepsOnReturn = false;
        }
        if (rb.isKinematic != b.kinematic) {
            btRigidBody& body = *b.body;
            b.sleepsOnReturn = false;
            if (b.inWorld) dynamics.removeRigidBody(&body);
            if (rb.isKinematic) {
                b.rb->velocity_ = ToVec(body.getLinearVelocity());
                b.rb->angularVelocity_ = ToVec(body.getAngularVelocity());
                body.setLinearVelocity(btVector3(0, 0, 0));
                body.setAngularVelocity(btVector3(0, 0, 0));
            }
            b.kinematic = rb.isKinematic;
            b.mass = rb.mass;
            b.freezeRotation = rb.freezeRotation;
            ConfigureMass(b);
            if (!b.kinematic) {
                body.setInterpolationWorldTransform(body.getWorldTransform());
                body.setLinearVelocity(ToBt(b.rb->velocity_));
                if (!b.freezeRotation) body.setAngularVelocity(ToBt(b.rb->angularVelocity_));
            }
            if (b.inWorld) dynamics.addRigidBody(&body);
            ConfigureMass(b);  // after joining: its sleep policy
        } else if (rb.mass != b.mass || rb.freezeRotation != b.freezeRotation) {
            b.mass = rb.mass;
            b.freezeRotation = rb.freezeRotation;
            ConfigureMass(b);
        }
    }

    void PushBody(BodyEntry& b, float dt) {
        const Rigidbody& rb = *b.rb;
        btRigidBody& body = *b.body;
        const std::uint64_t version = rb.transform().version();
        if (!b.synced || version != b.syncedVersion) {
            const btTransform t = BodyFrame(rb);
            if (!b.synced || !Near(t, body.getWorldTransform())) {
                body.setWorldTransform(t);
                if (!b.kinematic) {
                    body.setInterpolationWorldTransform(t);
                    body.activate(true);
                }
                if (!body.isActive() || b.kinematic) dynamics.updateSingleAabb(&body);
            }
            b.syncedVersion = version;
            b.synced = true;
        }
        if (b.kinematic) return;
        if (rb.useGravity != b.useGravity) {
            b.useGravity = rb.useGravity;
            body.activate(true);
        }
        body.setGravity(rb.useGravity ? ToBt(gravity) : btVector3(0, 0, 0));
        // drag: v *= 1 - drag * dt per step, expressed as Bullet's damping (v *= (1 - d)^dt).
        auto damping = [dt](float drag) {
            if (dt <= 0.0f || drag <= 0.0f) return 0.0f;
            const float keep = std::max(0.0f, 1.0f - drag * dt);
            return std::clamp(1.0f - std::pow(keep, 1.0f / dt), 0.0f, 1.0f);
        };
        body.setDamping(damping(rb.drag), damping(kAngularDrag));
    }

    // A sleeping body has not moved; its transform (and so its colliders) stays as it is.
    void WriteBack(BodyEntry& b) {
        if (b.kinematic || !b.body->isActive()) return;
        const btTransform& t = b.body->getWorldTransform();
        Transform& transform = b.rb->transform();
        transform.SetPosition(ToVec(t.getOrigin()));
        if (!b.freezeRotation) transform.SetRotation(ToQuat(t.getRotation()));
        b.syncedVersion = transform.version();
    }

    // ---- reach

    // A body leaves (out) or comes back. Leaving, it stops being simulated at once and
    // leaves the dynamics world once no simulated body is near it; it comes back with its
    // place, its velocities and its sleep.
    void ParkBody(BodyEntry& b, bool out) {
        if (out) {
            if (!b.parked) {
                b.parked = true;
                b.sleepsOnReturn = !b.kinematic && b.body->getActivationState() == ISLAND_SLEEPING;
                b.body->forceActivationState(DISABLE_SIMULATION);
                for (int c : b.attached) Follow(colliders[static_cast<std::size_t>(c)], true);
            }
            if (b.inWorld && !SimulatedBodyNear(*b.body)) {
                dynamics.removeRigidBody(b.body.get());
                b.inWorld = false;
            }
            return;
        }
        if (!b.parked) return;
        b.parked = false;
        if (!b.inWorld) {
            dynamics.addRigidBody(b.body.get());
            b.inWorld = true;
        }
        const bool sleeps = b.sleepsOnReturn;
        RefreshBody(b);
        ConfigureMass(b);  // its sleep policy
        if (sleeps && b.sleepsOnReturn) b.body->forceActivationState(ISLAND_SLEEPING);
        b.sleepsOnReturn = false;
        for (int c : b.attached) Follow(colliders[static_cast<std::size_t>(c)], false);
    }

    // Which lists a body is in: the active list in reach, the lingering list while it waits
    // to leave the dynamics world, the index once it has.
    void PlaceBody(BodyEntry& b) {
        const int slot = SlotOf(b);
        if (!b.parked) {
            Unindex(b.indexSide, b.indexed);
            Insert(activeBodies, slot);
            Erase(lingerBodies, slot);
            return;
        }
        Erase(activeBodies, slot);
        if (b.inWorld) {
            Unindex(b.indexSide, b.indexed);
            Insert(lingerBodies, slot);
            return;
        }
        Erase(lingerBodies, slot);
        IndexAt(b.indexSide, b.indexed, ToBt(b.rb->transform().position()).dot(along), kBodyReachMargin, -1 - slot);
    }

    void JudgeBody(BodyEntry& b) {
        b.reachVersion = b.rb->transform().version();
        const btVector3 at = ToBt(b.rb->transform().position());
        const bool out = !InReach(at, kBodyReachMargin);
        b.finishing = false;
        if (!out) {
            b.finishSteps = 0;
            ParkBody(b, false);
        } else if (!b.parked && !b.kinematic && b.body->isActive() && (at - focus).dot(along) <= 0.0f &&
                   b.finishSteps < kMaxFinishSteps) {
            // A simulated body on its way behind the focus (money thrown over the runner)
            // finishes it before it waits: whatever it would still meet (the ground it lands
            // on) it meets as it would have. It is judged every step until it rests. Ahead,
            // bodies wait at once: nothing the focus has passed reaches them.
            b.finishing = true;
            ++b.finishSteps;
            BringSupportsFor(b);
        } else {
            ParkBody(b, true);
        }
        PlaceBody(b);
    }

    // A body finishing its way behind the reach meets the fixed solids there (the ground
    // it lands on): those near it come back into the dynamics world and stay while it is
    // near. Only the strip between the body and the reach is looked at.
    void BringSupportsFor(const BodyEntry& b) {
        btVector3 lo, hi;
        b.body->getCollisionShape()->getAabb(b.body->getWorldTransform(), lo, hi);
        const float pad = NearPad(*b.body);
        lo -= btVector3(pad, pad, pad);
        hi += btVector3(pad, pad, pad);
        float nearest = std::numeric_limits<float>::infinity();  // the box's lowest point along the reach
        for (int i = 0; i < 8; ++i)
            nearest = std::min(nearest, btVector3(i & 1 ? hi.x() : lo.x(), i & 2 ? hi.y() : lo.y(), i & 4 ? hi.z() : lo.z())
                                            .dot(along));
        std::vector<int> near;
        for (auto it = behindIndex.lower_bound(nearest); it != behindIndex.end(); ++it) {
            if (it->second < 0) continue;
            ColliderEntry& e = colliders[static_cast<std::size_t>(it->second)];
            if (!e.fixed || e.fixedIn) continue;
            btVector3 elo, ehi;
            e.fixed->getCollisionShape()->getAabb(e.fixed->getWorldTransform(), elo, ehi);
            if (TestAabbAgainstAabb2(lo, hi, elo, ehi)) near.push_back(it->second);
        }
        for (int slot : near) {
            ColliderEntry& e = colliders[static_cast<std::size_t>(slot)];
            AddFixed(e);
            e.lingering = true;  // judged each step; it leaves once no body is near
            Place(e);
        }
    }

    // The query side of a collider: out of the query world while out of reach.
    void Park(ColliderEntry& e, bool out) {
        if (e.parked == out) return;
        e.parked = out;
        if (out) {
            RemoveQuery(e);
            if (e.needsResolve) judgeQueue.push_back(SlotOf(e));  // its role is settled out of reach
            return;
        }
        InsertQuery(e, SlotOf(e));
        e.needsResolve = true;
        if (e.heldOverlaps > 0) heldReturning = true;
    }

    // A fixed solid's place in the dynamics world: in while within the reach widened by
    // kSolidReachMargin; going out, it waits while a simulated body is near it.
    void SetFixed(ColliderEntry& e, bool in) {
        e.lingering = false;
        if (in == e.fixedIn) return;
        if (in) {
            AddFixed(e);
            e.needsResolve = true;  // code may have moved it while it was out
            return;
        }
        if (SimulatedBodyNear(*e.fixed)) {
            e.lingering = true;
            return;
        }
        dynamics.removeCollisionObject(e.fixed.get());
        e.fixedIn = false;
    }

    void Place(ColliderEntry& e) {
        const int slot = SlotOf(e);
        if (!e.parked || e.fixedIn) {
            Unindex(e.indexSide, e.indexed);
            Insert(activeColliders, slot);
        } else {
            Erase(activeColliders, slot);
            if (e.body < 0) IndexAt(e.indexSide, e.indexed, e.frame.getOrigin().dot(along), IndexMargin(e), slot);
            else Unindex(e.indexSide, e.indexed);
        }
        if (e.lingering) Insert(lingerColliders, slot);
        else Erase(lingerColliders, slot);
    }

    // A collider carried by a body is in or out with it.
    void Follow(ColliderEntry& e, bool out) {
        Park(e, out);
        Place(e);
    }

    // A collider on its own is judged by its own place.
    void JudgeCollider(ColliderEntry& e) {
        const std::uint64_t v = e.collider->transform().version();
        e.reachVersion = v;
        EnsureFrame(e, v);
        const btVector3 at = e.frame.getOrigin();
        const float r = BoundingRadius(e.desc);
        Park(e, !InReach(at, r));
        if (e.fixed) SetFixed(e, InReach(at, r + kSolidReachMargin));
        Place(e);
    }

    // After a change of role: a collider follows its new body, or judges itself.
    void Settle(ColliderEntry& e) {
        if (e.body >= 0) Follow(e, bodies[static_cast<std::size_t>(e.body)].parked);
        else JudgeCollider(e);
    }

    void JudgeAll() {
        for (auto& b : bodies)
            if (b.rb) JudgeBody(b);
        for (auto& e : colliders)
            if (e.collider && e.body < 0) JudgeCollider(e);
    }

    // Parks what is out of reach and brings back what has come within it. Entries taking
    // part are judged when their transforms change and whenever the reach has moved
    // kReachRecheck; parked ones when the reach comes to them (the index), when a poll finds
    // them moved, or while they wait for the bodies near them.
    void ApplyReach() {
        const float at = focus.dot(along);
        const float lo = at - behind, hi = at + ahead;
        if (!judged || judgedReach != reach || (reach && along != judgedAlong)) {
            judged = true;
            judgedReach = reach;
            judgedAlong = along;
            judgedLo = lo;
            judgedHi = hi;
            JudgeAll();
        } else if (reach && (std::fabs(lo - judgedLo) >= kReachRecheck || std::fabs(hi - judgedHi) >= kReachRecheck)) {
            judgedLo = lo;
            judgedHi = hi;
            // What the reach has come to ...
            std::vector<int> reached;
            for (auto it = aheadIndex.begin(); it != aheadIndex.end() && it->first <= hi; ++it) reached.push_back(it->second);
            for (auto it = behindIndex.lower_bound(lo); it != behindIndex.end(); ++it) reached.push_back(it->second);
            for (int v : reached) {
                if (v < 0) JudgeBody(bodies[static_cast<std::size_t>(-1 - v)]);
                else JudgeCollider(colliders[static_cast<std::size_t>(v)]);
            }
            // ... and what it has left.
            for (int slot : Snapshot(activeBodies)) {
                BodyEntry& b = bodies[static_cast<std::size_t>(slot)];
                if (b.rb) JudgeBody(b);
            }
            for (int slot : Snapshot(activeColliders)) {
                ColliderEntry& e = colliders[static_cast<std::size_t>(slot)];
                if (e.collider && e.body < 0) JudgeCollider(e);
            }
        } else {
            for (int slot : Snapshot(activeBodies)) {
                BodyEntry& b = bodies[static_cast<std::size_t>(slot)];
                if (b.rb && (b.finishing || b.reachVersion != b.rb->transform().version())) JudgeBody(b);
            }
            for (int slot : Snapshot(activeColliders)) {
                ColliderEntry& e = colliders[static_cast<std::size_t>(slot)];
                if (e.collider && e.body < 0 && e.reachVersion != e.collider->transform().version()) JudgeCollider(e);
            }
        }
        for (int slot : Snapshot(lingerBodies)) {
            BodyEntry& b = bodies[static_cast<std::size_t>(slot)];
            if (b.rb) JudgeBody(b);
        }
        for (int slot : Snapshot(lingerColliders)) {
            ColliderEntry& e = colliders[static_cast<std::size_t>(slot)];
            if (e.collider && e.body < 0) JudgeCollider(e);
        }
        // Colliders just added out of reach, or whose body went: their place in the dynamics
        // world is settled now (a solid that a body may land on), then they are judged.
        std::vector<int> queue;
        queue.swap(judgeQueue);
        for (int slot : queue) {
            ColliderEntry& e = colliders[static_cast<std::size_t>(slot)];
            if (!e.collider) continue;
            if (e.needsResolve) RefreshCollider(e);  // settles it
            else Settle(e);
        }
        // A share of the parked entries: has code moved one?
        const std::size_t total = bodies.size() + colliders.size();
        if (!reach || total == 0) return;
        for (std::size_t n = std::min(total, std::max(kPollMin, total / kPollShare)); n > 0; --n) {
            const std::size_t i = pollCursor++ % total;
            if (i < bodies.size()) {
                BodyEntry& b = bodies[i];
                if (b.rb && b.indexSide != 0 && b.reachVersion != b.rb->transform().version()) JudgeBody(b);
            } else {
                ColliderEntry& e = colliders[i - bodies.size()];
                if (e.collider && e.indexSide != 0 && e.reachVersion != e.collider->transform().version())
                    JudgeCollider(e);
            }
        }
    }

    // ---- overlaps

    std::vector<ContactPair> GatherBegun() {
        query.performDiscreteCollisionDetection();
        current.clear();
        const int n = queryDispatcher.getNumManifolds();
        for (int i = 0; i < n; ++i) {
            const btPersistentManifold* m = queryDispatcher.getManifoldByIndexInternal(i);
            bool touching = false;
            for (int p = 0; p < m->getNumContacts() && !touching; ++p)
                touching = m->getContactPoint(p).getDistance() <= kTouchDistance;
            if (!touching) continue;
            int a = m->getBody0()->getUserIndex();
            int b = m->getBody1()->getUserIndex();
            const ColliderEntry& ea = colliders[static_cast<std::size_t>(a)];
            const ColliderEntry& eb = colliders[static_cast<std::size_t>(b)];
            if (!ea.collider || !eb.collider) continue;
            if (!ea.trigger && !eb.trigger) continue;
            if (ea.owner == eb.owner) continue;
            if (ea.body >= 0 && ea.body == eb.body) continue;
            Overlap o{ea.serial, eb.serial, a, b};
            if (o.sb < o.sa) o = Overlap{eb.serial, ea.serial, b, a};
            current.push_back(o);
        }
        ++passes;
        // Overlaps of colliders that went out of reach are held as they were until both
        // sides are back; then they count as going on from the last step.
        for (const Overlap& o : previous) {
            ColliderEntry& ea = colliders[static_cast<std::size_t>(o.a)];
            ColliderEntry& eb = colliders[static_cast<std::size_t>(o.b)];
            if (!ea.collider || !eb.collider || ea.serial != o.sa || eb.serial != o.sb) continue;
            if (ea.parked || eb.parked) {
                held.push_back(o);
                ++ea.heldOverlaps;
                ++eb.heldOverlaps;
            }
        }
        if (heldReturning || heldStale) {
            heldReturning = heldStale = false;
            bool returned = false;
            std::size_t keep = 0;
            for (const Overlap& o : held) {
                ColliderEntry& ea = colliders[static_cast<std::size_t>(o.a)];
                ColliderEntry& eb = colliders[static_cast<std::size_t>(o.b)];
                const bool liveA = ea.collider && ea.serial == o.sa, liveB = eb.collider && eb.serial == o.sb;
                if (liveA && liveB && (ea.parked || eb.parked)) {
                    held[keep++] = o;
                    continue;
                }
                if (liveA) --ea.heldOverlaps;
                if (liveB) --eb.heldOverlaps;
                if (liveA && liveB) {
                    previous.push_back(o);
                    returned = true;
                }
            }
            held.resize(keep);
            if (returned) std::sort(previous.begin(), previous.end());
        }
        std::sort(current.begin(), current.end());
        current.erase(std::unique(current.begin(), current.end(),
                                  [](const Overlap& x, const Overlap& y) { return x.sa == y.sa && x.sb == y.sb; }),
                      current.end());

        std::vector<ContactPair> begun;
        std::size_t j = 0;
        for (const Overlap& o : current) {
            while (j < previous.size() && previous[j] < o) ++j;
            if (j < previous.size() && !(o < previous[j])) continue;  // went on from the last step
            Collider* ca = colliders[static_cast<std::size_t>(o.a)].collider;
            Collider* cb = colliders[static_cast<std::size_t>(o.b)].collider;
            if (ca->gameObject().destroyed() || cb->gameObject().destroyed()) continue;
            begun.push_back(ContactPair{Ref<Collider>(ca), Ref<Collider>(cb)});
        }
        previous.swap(current);
        return begun;
    }

    // ---- rays

    struct RayCollector : btBroadphaseRayCallback {
        Impl* world = nullptr;
        btVector3 origin, direction;
        LayerMask mask = 0;
        float best = 0.0f;
        int bestSlot = -1;
        btVector3 bestNormal;

        bool process(const btBroadphaseProxy* proxy) override {
            const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
            const int slot = object->getUserIndex();
            const ColliderEntry& e = world->colliders[static_cast<std::size_t>(slot)];
            if (!e.collider) return true;
            const int layer = e.owner->layer();
            if (layer < 0 || layer > 31 || (mask & LayerBit(layer)) == 0) return true;
            // Into the shape's frame.
            const btTransform inv = e.frame.inverse();
            const btVector3 o = inv * origin;
            const btVector3 d = inv.getBasis() * direction;
            const ShapeDesc& desc = e.desc;
            float t = 0.0f;
            btVector3 n;
            bool hit = false;
            switch (desc.kind) {
                case ColliderShape::Box: hit = RayBox(o, d, desc.halfExtents, t, n); break;
                case ColliderShape::Sphere:
                    hit = RaySphere(o, d, btVector3(0, 0, 0), desc.radius, t);
                    if (hit) n = (o + d * t) / desc.radius;
                    break;
                case ColliderShape::Capsule: hit = RayCapsule(o, d, desc.radius, desc.halfSegment, t, n); break;
            }
            if (hit && t <= m_lambda_max && (bestSlot < 0 || t < best)) {
                best = t;
                bestSlot = slot;
                bestNormal = e.frame.getBasis() * n;
            }
            return true;
        }
    };
};

// ---------------------------------------------------------------------------- PhysicsWorld

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {}
PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::AddCollider(Collider& c) {
    Impl& w = *impl_;
    if (w.Find(c)) return;
    int slot;
    if (!w.freeColliders.empty()) {
        slot = w.freeColliders.back();
        w.freeColliders.pop_back();
    } else {
        slot = static_cast<int>(w.colliders.size());
        w.colliders.emplace_back();
    }
    Impl::ColliderEntry& e = w.colliders[static_cast<std::size_t>(slot)];
    e = Impl::ColliderEntry{};
    e.collider = &c;
    e.owner = &c.gameObject();
    e.serial = ++w.nextSerial;
    c.physicsId = slot;
    w.EnsureFrame(e, c.transform().version());
    e.desc = DescOf(c, e.scale);
    e.shape = MakeShape(e.desc);
    e.trigger = c.isTrigger;
    e.tagText = e.owner->tag();
    e.tag = w.TagId(e.tagText);
    e.parked = !w.InReach(e.frame.getOrigin(), Impl::BoundingRadius(e.desc));
    if (!e.parked) w.InsertQuery(e, slot);
    w.Place(e);
    if (e.parked) w.judgeQueue.push_back(slot);
    ++w.liveColliders;
    // Its place in the dynamics world (fixed, or part of a body) is settled at the next step.
}

void PhysicsWorld::RemoveCollider(Collider& c) {
    Impl& w = *impl_;
    Impl::ColliderEntry* e = w.Find(c);
    if (!e) {
        c.physicsId = -1;
        return;
    }
    w.DetachRole(*e);
    w.RemoveQuery(*e);
    w.Unindex(e->indexSide, e->indexed);
    Impl::Erase(w.activeColliders, c.physicsId);
    Impl::Erase(w.lingerColliders, c.physicsId);
    if (e->heldOverlaps > 0) w.heldStale = true;
    *e = Impl::ColliderEntry{};
    w.freeColliders.push_back(c.physicsId);
    c.physicsId = -1;
    --w.liveColliders;
}

void PhysicsWorld::AddBody(Rigidbody& b) {
    Impl& w = *impl_;
    if (w.Find(b)) return;
    int slot;
    if (!w.freeBodies.empty()) {
        slot = w.freeBodies.back();
        w.freeBodies.pop_back();
    } else {
        slot = static_cast<int>(w.bodies.size());
        w.bodies.emplace_back();
    }
    Impl::BodyEntry& e = w.bodies[static_cast<std::size_t>(slot)];
    e = Impl::BodyEntry{};
    e.rb = &b;
    e.kinematic = b.isKinematic;
    e.mass = b.mass;
    e.freezeRotation = b.freezeRotation;
    e.useGravity = b.useGravity;
    e.tagText = b.gameObject().tag();
    e.tag = w.TagId(e.tagText);
    e.compound = std::make_unique<btCompoundShape>();
    btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, e.compound.get());
    e.body = std::make_unique<btRigidBody>(info);
    e.body->setFlags(e.body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    e.body->setUserIndex(slot);
    w.ConfigureMass(e);
    const btTransform t = Impl::BodyFrame(b);
    e.body->setWorldTransform(t);
    e.body->setInterpolationWorldTransform(t);
    if (!e.kinematic) {
        e.body->setLinearVelocity(ToBt(b.velocity_));
        if (!e.freezeRotation) e.body->setAngularVelocity(ToBt(b.angularVelocity_));
    }
    if (w.InReach(ToBt(b.transform().position()), kBodyReachMargin)) {
        w.dynamics.addRigidBody(e.body.get());
        e.inWorld = true;
    } else {
        e.parked = true;  // it waits where it is, awake for its return
        e.body->forceActivationState(DISABLE_SIMULATION);
    }
    e.reachVersion = b.transform().version();
    e.syncedVersion = b.transform().version();
    e.synced = true;
    b.physicsId = slot;
    w.PlaceBody(e);
    ++w.liveBodies;
    // Colliders below it may now belong to it.
    for (Collider* c : b.gameObject().GetComponentsInChildren<Collider>()) {
        Impl::ColliderEntry* ce = w.Find(*c);
        if (!ce) continue;
        ce->needsResolve = true;
        if (ce->parked) w.judgeQueue.push_back(c->physicsId);
    }
}

void PhysicsWorld::RemoveBody(Rigidbody& b) {
    Impl& w = *impl_;
    Impl::BodyEntry* e = w.Find(b);
    if (!e) {
        b.physicsId = -1;
        return;
    }
    const int slot = b.physicsId;
    if (!e->kinematic) {
        b.velocity_ = ToVec(e->body->getLinearVelocity());
        b.angularVelocity_ = ToVec(e->body->getAngularVelocity());
    }
    // Its colliders stay in the world and find their new place at the next step.
    for (int c : e->attached) {
        Impl::ColliderEntry& ce = w.colliders[static_cast<std::size_t>(c)];
        ce.member = false;
        ce.body = -1;
        ce.needsResolve = true;
        w.judgeQueue.push_back(c);
    }
    if (!e->parked) w.WakeBodiesAround(*e->body);  // whatever rests on it
    if (e->inWorld) w.dynamics.removeRigidBody(e->body.get());
    w.Unindex(e->indexSide, e->indexed);
    Impl::Erase(w.activeBodies, slot);
    Impl::Erase(w.lingerBodies, slot);
    e->body.reset();  // before the shape it points at
    *e = Impl::BodyEntry{};
    w.freeBodies.push_back(slot);
    b.physicsId = -1;
    --w.liveBodies;
}

Vec3 PhysicsWorld::Velocity(const Rigidbody& b) const {
    Impl::BodyEntry* e = impl_->Find(b);
    if (!e) return b.velocity_;
    impl_->RefreshBody(*e);
    return e->kinematic ? b.velocity_ : ToVec(e->body->getLinearVelocity());
}

void PhysicsWorld::SetVelocity(Rigidbody& b, const Vec3& v) {
    Impl::BodyEntry* e = impl_->Find(b);
    if (e) impl_->RefreshBody(*e);  // first, so a pending switch of kind does not overwrite v
    b.velocity_ = v;
    if (e && !e->kinematic) {
        e->body->setLinearVelocity(ToBt(v));
        e->body->activate(true);
        e->sleepsOnReturn = false;
    }
}

Vec3 PhysicsWorld::AngularVelocity(const Rigidbody& b) const {
    Impl::BodyEntry* e = impl_->Find(b);
    if (!e) return b.angularVelocity_;
    impl_->RefreshBody(*e);
    return e->kinematic ? b.angularVelocity_ : ToVec(e->body->getAngularVelocity());
}

void PhysicsWorld::SetAngularVelocity(Rigidbody& b, const Vec3& w) {
    Impl::BodyEntry* e = impl_->Find(b);
    if (e) impl_->RefreshBody(*e);
    b.angularVelocity_ = w;
    if (e && !e->kinematic && !e->freezeRotation) {
        e->body->setAngularVelocity(ToBt(w));
        e->body->activate(true);
        e->sleepsOnReturn = false;
    }
}

void PhysicsWorld::AddImpulse(Rigidbody& b, const Vec3& impulse) {
    SetVelocity(b, Velocity(b) + impulse / EffectiveMass(b.mass));
}

std::vector<ContactPair> PhysicsWorld::Step(float dt) {
    Impl& w = *impl_;
    if (gravity != w.gravity) {
        w.gravity = gravity;
        for (auto& b : w.bodies) {
            if (!b.body) continue;
            b.body->activate(true);
            b.sleepsOnReturn = false;
        }
    }
    w.ApplyReach();
    for (int slot : w.Snapshot(w.activeBodies))
        if (auto& b = w.bodies[static_cast<std::size_t>(slot)]; b.rb) w.RefreshBody(b);
    for (int slot : w.Snapshot(w.activeColliders))
        if (auto& c = w.colliders[static_cast<std::size_t>(slot)]; c.collider) w.RefreshCollider(c);
    for (int slot : w.activeBodies)
        if (auto& b = w.bodies[static_cast<std::size_t>(slot)]; b.rb && !b.parked) w.PushBody(b, dt);
    if (dt > 0.0f) w.dynamics.stepSimulation(dt, 0);
    for (int slot : w.activeBodies)
        if (auto& b = w.bodies[static_cast<std::size_t>(slot)]; b.rb && !b.parked) w.WriteBack(b);
    w.SyncQuery();
    return w.GatherBegun();
}

void PhysicsWorld::SetReach(const Vec3& focus, const Vec3& forward, float behind, float ahead) {
    Impl& w = *impl_;
    const float len = glm::length(forward);
    if (!(len > 0.0f) || !std::isfinite(len) || !std::isfinite(behind) || !std::isfinite(ahead)) {
        ClearReach();
        return;
    }
    w.reach = true;
    w.focus = ToBt(focus);
    w.along = ToBt(forward / len);
    w.behind = std::max(0.0f, behind);
    w.ahead = std::max(0.0f, ahead);
}

void PhysicsWorld::ClearReach() { impl_->reach = false; }
bool PhysicsWorld::hasReach() const { return impl_->reach; }

void PhysicsWorld::SetTriggerTagPairs(const TagPairs& pairs) {
    Impl& w = *impl_;
    std::set<std::pair<int, int>> table;
    for (const auto& [a, b] : pairs) table.insert(Impl::Ordered(w.TagId(a), w.TagId(b)));
    w.triggerPairs = std::move(table);
    w.triggerRule = !pairs.empty();
    // Pairs already formed are formed again under the new rule.
    for (auto& e : w.colliders) {
        if (!e.collider || !e.inQuery) continue;
        w.RemoveQuery(e);
        w.InsertQuery(e, static_cast<int>(&e - w.colliders.data()));
    }
}

void PhysicsWorld::SetSolidTagPairsApart(const TagPairs& pairs) {
    Impl& w = *impl_;
    std::set<std::pair<int, int>> table;
    for (const auto& [a, b] : pairs) table.insert(Impl::Ordered(w.TagId(a), w.TagId(b)));
    w.solidApart = std::move(table);
    for (auto& b : w.bodies) {
        if (!b.body) continue;
        if (b.inWorld) {
            w.dynamics.removeRigidBody(b.body.get());
            w.dynamics.addRigidBody(b.body.get());
        }
        b.body->activate(true);
        b.sleepsOnReturn = false;
    }
}

bool PhysicsWorld::Raycast(const Ray& ray, float maxDistance, LayerMask mask, RaycastHit& hit) const {
    Impl& w = *impl_;
    const float len = glm::length(ray.direction);
    if (!(len > 0.0f) || !std::isfinite(len)) return false;
    // Whatever code changed since the step (placements, sizes, enabled colliders) counts.
    for (int slot : w.Snapshot(w.activeColliders))
        if (auto& c = w.colliders[static_cast<std::size_t>(slot)]; c.collider) w.RefreshCollider(c);
    w.SyncQuery();
    Impl::RayCollector cb;
    cb.world = &w;
    cb.origin = ToBt(ray.origin);
    cb.direction = ToBt(ray.direction / len);
    cb.mask = mask;
    for (int i = 0; i < 3; ++i) {
        const float d = cb.direction[i];
        cb.m_rayDirectionInverse[i] = d == 0.0f ? static_cast<btScalar>(BT_LARGE_FLOAT) : 1.0f / d;
        cb.m_signs[i] = cb.m_rayDirectionInverse[i] < 0.0f;
    }
    cb.m_lambda_max = maxDistance > 0.0f ? maxDistance : static_cast<btScalar>(BT_LARGE_FLOAT);
    const btVector3 to = cb.origin + cb.direction * std::min<btScalar>(cb.m_lambda_max, 1e6f);
    w.queryBroadphase.rayTest(cb.origin, to, cb);
    if (cb.bestSlot < 0) return false;
    const Impl::ColliderEntry& e = w.colliders[static_cast<std::size_t>(cb.bestSlot)];
    hit.distance = cb.best;
    hit.point = ToVec(cb.origin + cb.direction * cb.best);
    hit.normal = ToVec(cb.bestNormal.normalized());
    hit.collider = e.collider;
    hit.gameObject = e.owner;
    return true;
}

int PhysicsWorld::colliderCount() const { return impl_->liveColliders; }
int PhysicsWorld::bodyCount() const { return impl_->liveBodies; }

int PhysicsWorld::collidersInReach() const {
    int n = 0;
    for (int slot : impl_->activeColliders) n += impl_->colliders[static_cast<std::size_t>(slot)].parked ? 0 : 1;
    return n;
}
int PhysicsWorld::bodiesInReach() const { return static_cast<int>(impl_->activeBodies.size()); }
int PhysicsWorld::bodiesAwake() const {
    int n = 0;
    for (int slot : impl_->activeBodies) {
        const auto& b = impl_->bodies[static_cast<std::size_t>(slot)];
        n += !b.kinematic && b.body->isActive() ? 1 : 0;
    }
    return n;
}
int PhysicsWorld::overlapPairCount() const { return impl_->query.getPairCache()->getNumOverlappingPairs(); }
int PhysicsWorld::contactPairCount() const { return impl_->dynamics.getPairCache()->getNumOverlappingPairs(); }
int PhysicsWorld::dynamicsObjectCount() const { return impl_->dynamics.getNumCollisionObjects(); }

}  // namespace pf
