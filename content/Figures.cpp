/*
 * Builds the jointed box-and-capsule people and the functions that animate them. BuildFigure reads
 * the proportions and timings, creates a tree of joint objects with meshes on them, works out
 * fixed arm rotations when there is something to hold, and attaches a Skeleton tying the joints,
 * the animator and the animation map together. The map's states are functions of time that write
 * rotations and offsets into a pose indexed by FigureJoint, the same index that orders the joint
 * list. CheckFigures runs the same data checks without a scene.
 */
#include "content/Figures.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>
#include <vector>

#include "content/WorldParts.h"
#include "platform/GameObject.h"

namespace {

using pf::Quat;
using pf::Vec3;

constexpr float kPi = 3.14159265358979323846f;

// Sizes as shares of the figure's height.
struct Build {
    float hipHeight, hipWidth, pelvisHeight, torsoLength, torsoWidth, torsoDepth, neck, headDiameter;
    float shoulderWidth, upperArm, lowerArm, armThickness, handSize;
    float upperLeg, lowerLeg, legThickness;
    Vec3 foot;
    // Factors on the body colour, the same kind of value as Tint's ratios: 1 keeps the colour,
    // less darkens it and more lightens it.
    float limbShade, handShade, footShade;

    // Reads the proportions and checks them against each other, so the building code can multiply
    // them by the height without further tests.
    static Build Read(const DataReader& f) {
        DataReader b = f.Object("build");
        Build o;
        // Shares of the height: each above zero, at most the whole.
        const std::pair<const char*, float Build::*> shares[] = {
            {"hipHeight", &Build::hipHeight},     {"hipWidth", &Build::hipWidth},
            {"pelvisHeight", &Build::pelvisHeight}, {"torsoLength", &Build::torsoLength},
            {"torsoWidth", &Build::torsoWidth},   {"torsoDepth", &Build::torsoDepth},
            {"headDiameter", &Build::headDiameter}, {"shoulderWidth", &Build::shoulderWidth},
            {"upperArm", &Build::upperArm},       {"lowerArm", &Build::lowerArm},
            {"armThickness", &Build::armThickness}, {"handSize", &Build::handSize},
            {"upperLeg", &Build::upperLeg},       {"lowerLeg", &Build::lowerLeg},
            {"legThickness", &Build::legThickness}};
        // Each table row pairs a JSON key with the member it fills, so a new share needs a field
        // and a row.
        for (const auto& [key, field] : shares) o.*field = b.Float(key, 0.005f, 1.0f);
        // Kept out of the table because a neck of 0 is allowed: the head then sits right on the
        // torso.
        o.neck = b.Float("neck", 0.0f, 1.0f);
        o.foot = b.Vec3("foot");
        // "foot" is not one of the extent names DataReader checks for itself, so its range is
        // enforced here.
        for (float v : {o.foot.x, o.foot.y, o.foot.z})
            if (!(v > 0.0f && v <= 1.0f)) b.Fail("foot", "each size is a share of the height in (0, 1]");
        // The small allowance absorbs float rounding when the two parts add up to exactly the hip
        // height. Shorter legs are fine; BuildFigure makes up the difference below the shin.
        if (o.upperLeg + o.lowerLeg > o.hipHeight + 1e-4f)
            b.Fail("upperLeg", "the legs are longer than the hips are high: the feet would sink into the ground");
        o.limbShade = b.Float("limbShade", 0.0f, 2.0f);
        o.handShade = b.Float("handShade", 0.0f, 2.0f);
        o.footShade = b.Float("footShade", 0.0f, 2.0f);
        return o;
    }
};

// Angles are in degrees. The lengths that move the hips (lift, bounce, jump height, crouch depth,
// knock back) are scene units, not shares like Build's: a crouch depth of 0.2 lowers a small and a
// tall figure by the same amount.
struct Timing {
    float blendSeconds;
    // idle
    float breathSeconds, breathSway, breathLift, armsOut;
    // run
    float strideLength, defaultSpeed, minCycles, maxCycles, legSwing, kneeBend, armSwing, elbowBend, runLean, bounce,
        twist;
    // jump
    float jumpSeconds, jumpHeight, crouchDepth;
    // death
    float fallSeconds, knockBack, armFling;
    // steering
    float steerLean;

    static Timing Read(const DataReader& f) {
        DataReader a = f.Object("animation");
        DataReader idle = a.Object("idle"), run = a.Object("run"), jump = a.Object("jump"), death = a.Object("death");
        Timing t;
        t.blendSeconds = a.Float("blendSeconds", 0.0f, 2.0f);
        t.breathSeconds = idle.Float("breathSeconds", 0.2f, 20.0f);
        t.breathSway = idle.Float("sway", 0.0f, 30.0f);
        t.breathLift = idle.Float("lift", 0.0f, 0.2f);
        t.armsOut = idle.Float("armsOut", 0.0f, 60.0f);
        t.strideLength = run.Float("strideLength", 0.1f, 10.0f);
        t.defaultSpeed = run.Float("defaultSpeed", 0.0f, 50.0f);
        t.minCycles = run.Float("minCycles", 0.1f, 10.0f);
        t.maxCycles = run.Float("maxCycles", 0.1f, 10.0f);
        // The run state clamps between these two, and std::clamp is undefined when the lower bound
        // exceeds the upper.
        if (t.maxCycles < t.minCycles) run.Fail("maxCycles", "is below minCycles");
        t.legSwing = run.Float("legSwing", 0.0f, 90.0f);
        t.kneeBend = run.Float("kneeBend", 0.0f, 150.0f);
        t.armSwing = run.Float("armSwing", 0.0f, 90.0f);
        t.elbowBend = run.Float("elbowBend", 0.0f, 150.0f);
        t.runLean = run.Float("lean", 0.0f, 45.0f);
        t.bounce = run.Float("bounce", 0.0f, 0.3f);
        t.twist = run.Float("twist", 0.0f, 30.0f);
        t.jumpSeconds = jump.Float("seconds", 0.1f, 5.0f);
        t.jumpHeight = jump.Float("height", 0.0f, 3.0f);
        t.crouchDepth = jump.Float("crouchDepth", 0.0f, 0.5f);
        t.fallSeconds = death.Float("fallSeconds", 0.05f, 5.0f);
        t.knockBack = death.Float("knockBack", 0.0f, 3.0f);
        t.armFling = death.Float("armFling", 0.0f, 120.0f);
        t.steerLean = a.Float("steerLean", 0.0f, 2.0f);
        return t;
    }
};

Quat Euler(float pitch, float yaw = 0.0f, float roll = 0.0f) { return pf::QuatFromEuler(Vec3(pitch, yaw, roll)); }

// The enum value is the index, so FigureJoint's order must match the joint list given to the
// skeleton.
pf::JointPose& J(pf::Pose& pose, FigureJoint j) { return pose[static_cast<std::size_t>(j)]; }

// Shortest rotation taking unit vector a to unit vector b.
Quat FromTo(const Vec3& a, const Vec3& b) {
    // The quaternion (1 + cosine, cross product) points halfway to the full turn and only needs
    // normalising. From -y to +z the cosine is 0 and the cross product (-1, 0, 0), which gives -90
    // degrees about x.
    const float d = glm::dot(a, b);
    if (d > 0.99999f) return Quat(1.0f, 0.0f, 0.0f, 0.0f);
    // For opposite vectors both parts vanish and nothing is left to normalise, so a half turn
    // about x is used. That needs `a` square to x, as the straight-down vector passed by ReachFor
    // is.
    if (d < -0.99999f) return glm::angleAxis(kPi, Vec3(1.0f, 0.0f, 0.0f));
    return glm::normalize(Quat(1.0f + d, glm::cross(a, b)));
}

// Two-bone reach from a shoulder towards a target (both in the torso's frame), the elbow
// bending out to `side` and down. Rotations of the upper arm (in the torso's frame) and of
// the lower arm (in the upper arm's frame) from the rest, which hangs along -y.
struct Reach {
    Quat upper, lower;
};
Reach ReachFor(const Vec3& shoulder, const Vec3& target, float a, float b, float side) {
    const Vec3 down(0.0f, -1.0f, 0.0f);
    Vec3 d = target - shoulder;
    float len = glm::length(d);
    if (len < 1e-4f) return {};
    const Vec3 n = d / len;
    // Keeps the distance inside what the two bones can span, just short of fully stretched or
    // folded. With bones of 0.3 and 0.25, a target 0.6 away is treated as 0.549: the arm points at
    // it and stops short.
    len = std::clamp(len, std::abs(a - b) + 1e-3f, a + b - 1e-3f);
    // The law of cosines gives the angle at the shoulder. For bones 0.3 and 0.25 and a distance of
    // 0.4, the cosine is 0.1875 / 0.24 = 0.78, so the elbow lies 0.234 along the line to the
    // target and 0.187 off it.
    const float cosA = std::clamp((a * a + len * len - b * b) / (2.0f * a * len), -1.0f, 1.0f);
    // The part along the line to the target is taken out, leaving the elbow's offset square to
    // that line. Otherwise the upper arm would not come out at its own length.
    Vec3 pole = Vec3(side, -1.0f, 0.0f) - n * glm::dot(Vec3(side, -1.0f, 0.0f), n);
    pole = glm::length(pole) > 1e-4f ? glm::normalize(pole) : Vec3(side, 0.0f, 0.0f);
    const Vec3 elbow = shoulder + n * (a * cosA) + pole * (a * std::sqrt(std::max(0.0f, 1.0f - cosA * cosA)));
    const Vec3 hand = shoulder + n * len;
    Reach r;
    r.upper = FromTo(down, glm::normalize(elbow - shoulder));
    // The lower arm is a child of the upper, so the direction from elbow to hand is first brought
    // into the upper arm's frame.
    r.lower = FromTo(down, glm::inverse(r.upper) * glm::normalize(hand - elbow));
    return r;
}

// Eases from 0 to 1 with no speed at either end: 0.25 gives 0.156 and 0.5 gives 0.5. Input outside
// the range is clamped.
float Smooth(float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

// The arm rotations are solved once, at build time, and relative to the torso. While `holds` is
// false they are ignored.
struct Holding {
    bool holds = false;
    Reach left, right;
};

// The states of every figure: death (final), jump, run, idle. The runner's arms hold the
// gun in every state but death.
std::shared_ptr<const pf::AnimationMap> MakeMap(const Timing& t, const Build& b, float height, const Holding& hold) {
    // The state functions capture their settings by value because the map outlives this call; a
    // reference to a parameter or local would dangle.
    auto map = std::make_shared<pf::AnimationMap>();
    map->blendSeconds = t.blendSeconds;
    const float hipHeight = b.hipHeight * height;
    // Half the torso's depth puts the hips where the back rests on the ground. With a hip share of
    // 0.5, a torso depth of 0.2 and a height of 2, the hips sink from 1.0 to 0.2.
    const float lieHeight = b.torsoDepth * height * 0.5f;

    // Overwrites the four arm rotations, so a state must call it after setting its own arm swing.
    // Without a hold it leaves that swing alone.
    auto holdArms = [hold](pf::Pose& p) {
        if (!hold.holds) return;
        J(p, FigureJoint::UpperArmL).rotation = hold.left.upper;
        J(p, FigureJoint::LowerArmL).rotation = hold.left.lower;
        J(p, FigureJoint::UpperArmR).rotation = hold.right.upper;
        J(p, FigureJoint::LowerArmR).rotation = hold.right.lower;
    };
    // Leaning into the drag: the animator's "lean" is the gun's roll in degrees.
    auto steer = [t](const pf::Animator& a, pf::Pose& p) {
        // Multiplies onto the rotation already there, so it must run after the state has set the
        // hips; earlier, it would be overwritten.
        J(p, FigureJoint::Hips).rotation = J(p, FigureJoint::Hips).rotation * Euler(0.0f, 0.0f, a.GetFloat("lean") * t.steerLean);
    };

    pf::AnimationState death;
    death.name = "Death";
    death.when = pf::AnimationState::When::Trigger;
    death.parameter = "Death";
    death.final = true;
    death.pose = [t, hipHeight, lieHeight](float time, const pf::Animator&, pf::Pose& p) {
        // Stays at 1 once the fall is over, which keeps the body lying in its last pose.
        const float u = std::clamp(time / t.fallSeconds, 0.0f, 1.0f);
        const float fall = u * u;                          // falls faster and faster
        const float knock = 1.0f - (1.0f - u) * (1.0f - u);  // thrown back at once, then slows
        auto& hips = J(p, FigureJoint::Hips);
        hips.rotation = Euler(-90.0f * fall);
        // Halfway through, `fall` is 0.25 and `knock` 0.75: the body has tipped only 22.5 degrees
        // but has covered three quarters of its way back. Negative z is the side away from the
        // toes.
        hips.offset = Vec3(0.0f, (lieHeight - hipHeight) * fall, -t.knockBack * knock);
        J(p, FigureJoint::Head).rotation = Euler(-25.0f * u);
        J(p, FigureJoint::UpperArmL).rotation = Euler(-t.armFling * 0.6f * u, 0.0f, -t.armFling * u);
        J(p, FigureJoint::UpperArmR).rotation = Euler(-t.armFling * 0.6f * u, 0.0f, t.armFling * u);
        J(p, FigureJoint::LowerArmL).rotation = Euler(-20.0f * u);
        J(p, FigureJoint::LowerArmR).rotation = Euler(-20.0f * u);
        J(p, FigureJoint::UpperLegL).rotation = Euler(-12.0f * u, 0.0f, -10.0f * u);
        J(p, FigureJoint::UpperLegR).rotation = Euler(-4.0f * u, 0.0f, 10.0f * u);
        J(p, FigureJoint::LowerLegL).rotation = Euler(20.0f * u);
        J(p, FigureJoint::LowerLegR).rotation = Euler(8.0f * u);
    };
    map->states.push_back(death);

    pf::AnimationState jump;
    jump.name = "Jump";
    jump.when = pf::AnimationState::When::Trigger;
    jump.parameter = "Jump";
    jump.duration = t.jumpSeconds;
    jump.pose = [t, holdArms](float time, const pf::Animator&, pf::Pose& p) {
        const float u = std::clamp(time / t.jumpSeconds, 0.0f, 1.0f);
        // Crouch (0 .. 0.25), push off (.. 0.35), in the air (.. 0.75), land and rise.
        float crouch = 0.0f;
        // Neighbouring phases meet at the same value, so the body does not snap: 1 at 0.25, 0 at
        // 0.35, 0 again at 0.75, 0.7 at 0.85 and 0 at the end. The landing crouch is thus
        // shallower than the one before the leap.
        if (u < 0.25f) crouch = Smooth(u / 0.25f);
        else if (u < 0.35f) crouch = 1.0f - Smooth((u - 0.25f) / 0.1f);
        else if (u >= 0.75f && u < 0.85f) crouch = 0.7f * Smooth((u - 0.75f) / 0.1f);
        else if (u >= 0.85f) crouch = 0.7f * (1.0f - Smooth((u - 0.85f) / 0.15f));
        // Half a sine wave, highest at 0.55. It overlaps the end of the push-off and the start of
        // the landing, so the two movements blend. Outside the window it must be 0, as the sine
        // would go negative and pull the figure down.
        const float air = u > 0.3f && u < 0.8f ? std::sin((u - 0.3f) / 0.5f * kPi) : 0.0f;
        auto& hips = J(p, FigureJoint::Hips);
        hips.offset = Vec3(0.0f, -t.crouchDepth * crouch + t.jumpHeight * air, 0.0f);
        hips.rotation = Euler(12.0f * crouch);
        J(p, FigureJoint::Torso).rotation = Euler(18.0f * crouch);
        for (FigureJoint leg : {FigureJoint::UpperLegL, FigureJoint::UpperLegR})
            J(p, leg).rotation = Euler(-55.0f * crouch - 30.0f * air);
        for (FigureJoint knee : {FigureJoint::LowerLegL, FigureJoint::LowerLegR})
            J(p, knee).rotation = Euler(100.0f * crouch + 55.0f * air);
        J(p, FigureJoint::UpperArmL).rotation = Euler(35.0f * crouch - 140.0f * air, 0.0f, -15.0f * air);
        J(p, FigureJoint::UpperArmR).rotation = Euler(35.0f * crouch - 140.0f * air, 0.0f, 15.0f * air);
        holdArms(p);
    };
    map->states.push_back(jump);

    pf::AnimationState run;
    run.name = "Run";
    run.when = pf::AnimationState::When::Bool;
    run.parameter = "isRun";
    run.pose = [t, holdArms, steer](float time, const pf::Animator& a, pf::Pose& p) {
        const float speed = std::abs(a.GetFloat("speed", t.defaultSpeed));
        // One cycle, a step with each leg, covers `strideLength`: speed 6 with a stride of 2 gives
        // 3 cycles a second. The clamp keeps the legs moving at speed 0 and stops them from
        // blurring at high speed.
        const float cycles = std::clamp(speed / t.strideLength, t.minCycles, t.maxCycles);
        const float phase = 2.0f * kPi * cycles * time;
        const float s = std::sin(phase);
        // Bends between 20 and 100 percent of `kneeBend`, so 18 to 90 degrees for a setting of 90.
        // The shift of 0.4 puts the deepest bend just after the leg's rearmost point, as it starts
        // forward.
        auto knee = [&](float ph) { return t.kneeBend * (0.2f + 0.8f * std::max(0.0f, -std::sin(ph - 0.4f))); };
        auto& hips = J(p, FigureJoint::Hips);
        // The absolute cosine peaks twice per cycle, once for each step: highest as the legs pass
        // each other, lowest when they are widest apart.
        hips.offset = Vec3(0.0f, t.bounce * std::abs(std::cos(phase)), 0.0f);
        hips.rotation = Euler(0.0f, t.twist * s);
        // The torso is a child of the hips, so it must turn back by more than they turn to counter
        // them: a twist of 10 gives hips +10 and torso -14, leaving the shoulders at about -4.
        J(p, FigureJoint::Torso).rotation = Euler(t.runLean, -t.twist * 1.4f * s);
        // Takes back 60 percent of the lean, so the face stays nearer level while the body tips
        // forward.
        J(p, FigureJoint::Head).rotation = Euler(-t.runLean * 0.6f);
        J(p, FigureJoint::UpperLegL).rotation = Euler(-t.legSwing * s);
        J(p, FigureJoint::UpperLegR).rotation = Euler(t.legSwing * s);
        J(p, FigureJoint::LowerLegL).rotation = Euler(knee(phase));
        J(p, FigureJoint::LowerLegR).rotation = Euler(knee(phase + kPi));
        // Each arm swings against the leg on its own side, hence the opposite sign to the leg
        // rotations above.
        J(p, FigureJoint::UpperArmL).rotation = Euler(t.armSwing * s, 0.0f, -6.0f);
        J(p, FigureJoint::UpperArmR).rotation = Euler(-t.armSwing * s, 0.0f, 6.0f);
        J(p, FigureJoint::LowerArmL).rotation = Euler(-t.elbowBend);
        J(p, FigureJoint::LowerArmR).rotation = Euler(-t.elbowBend);
        holdArms(p);
        steer(a, p);
    };
    map->states.push_back(run);

    pf::AnimationState idle;
    idle.name = "Idle";
    idle.when = pf::AnimationState::When::Always;
    idle.pose = [t, holdArms, steer](float time, const pf::Animator& a, pf::Pose& p) {
        const float breath = std::sin(2.0f * kPi * time / t.breathSeconds);
        const float sway = std::sin(kPi * time / t.breathSeconds);  // half as fast, side to side
        auto& hips = J(p, FigureJoint::Hips);
        // Ranges from minus `breathLift` to 0, so breathing lowers the hips from their rest height
        // and does not raise the feet off the ground.
        hips.offset = Vec3(0.0f, t.breathLift * 0.5f * (breath - 1.0f), 0.0f);
        hips.rotation = Euler(0.0f, 0.0f, t.breathSway * 0.5f * sway);
        // Torso and head roll against the hips to keep the head nearly upright. With a sway of 10,
        // the peak rolls are +5, -4 and -2, which leaves -1 at the head.
        J(p, FigureJoint::Torso).rotation = Euler(t.breathSway * 0.3f * breath, 0.0f, -t.breathSway * 0.4f * sway);
        J(p, FigureJoint::Head).rotation = Euler(-t.breathSway * 0.3f * breath, 0.0f, -t.breathSway * 0.2f * sway);
        J(p, FigureJoint::UpperArmL).rotation = Euler(0.0f, 0.0f, -t.armsOut - 2.0f * breath);
        J(p, FigureJoint::UpperArmR).rotation = Euler(0.0f, 0.0f, t.armsOut + 2.0f * breath);
        J(p, FigureJoint::LowerArmL).rotation = Euler(-15.0f);
        J(p, FigureJoint::LowerArmR).rotation = Euler(-15.0f);
        holdArms(p);
        steer(a, p);
    };
    map->states.push_back(idle);
    return map;
}

// The factor per channel that turns the body colour into the part's: 0.25 over 0.5 gives 0.5. A
// body channel near 0 would mean dividing by zero, so it gets 1.
pf::Vec3 Tint(const pf::Color& part, const pf::Color& body) {
    auto ratio = [](float p, float b) { return b > 1e-3f ? p / b : 1.0f; };
    return Vec3(ratio(part.r, body.r), ratio(part.g, body.g), ratio(part.b, body.b));
}

}  // namespace

// Works from the hips outwards, since each joint needs its parent's transform, and attaches the
// skeleton last, when all joints and parts exist. `root` receives the Skeleton, and `animator` is
// kept by address, so it must outlive that skeleton. `holdPoint` is in root's frame; null means
// free arms.
BuiltFigure BuildFigure(pf::Scene& scene, pf::GameObject& root, pf::Animator& animator, const DataReader& tuning,
                        const std::string& kind, const FigureColors& colors, const pf::Vec3* holdPoint) {
    const DataReader figures = tuning.Object("figures");
    const Build b = Build::Read(figures);
    const Timing timing = Timing::Read(figures);
    const DataReader k = figures.Object(kind);
    const float h = k.Float("height", 0.3f, 5.0f);
    const float facing = k.Float("facing", -360.0f, 360.0f);

    pf::GameObject& figure = Child(scene, "Figure", &root.transform());
    // Only the inner "Figure" object is turned, so root's own rotation stays free for whoever
    // moves the figure.
    figure.transform().SetLocalEulerAngles(Vec3(0.0f, facing, 0.0f));

    std::array<pf::Transform*, kFigureJoints> joints{};
    auto joint = [&](FigureJoint j, const char* name, pf::Transform* parent, const Vec3& at) -> pf::GameObject& {
        pf::GameObject& o = Child(scene, name, parent, at);
        // A joint that is not created through here stays a null pointer in the skeleton's list.
        joints[static_cast<std::size_t>(j)] = &o.transform();
        return o;
    };
    auto skinMaterial = pf::MakeMaterial(colors.body, kind + "Skin");
    BuiltFigure built;
    std::vector<pf::Skeleton::SkinPart> parts;
    // Makes a mesh in the body colour and notes its shade for the skeleton. The torso mesh does
    // not go through here because it is the skeleton's `skin` itself.
    auto part = [&](pf::GameObject& o, pf::Mesh mesh, const Vec3& size, const Vec3& offset, const Vec3& shade) {
        pf::MeshRenderer& r = AddMesh(o, mesh, size, pf::MakeMaterial(colors.body), offset);
        parts.push_back({&r, shade});
        return &r;
    };
    const Vec3 limb(b.limbShade), hand(b.handShade), foot(b.footShade), head = Tint(colors.head, colors.body);
    // The length is halved because the capsule mesh is taken to be two units tall: a limb of 0.4
    // needs a y scale of 0.2.
    auto capsule = [](float thickness, float length) { return Vec3(thickness, 0.5f * length, thickness); };

    pf::GameObject& hips = joint(FigureJoint::Hips, "Hips", &figure.transform(), Vec3(0.0f, b.hipHeight * h, 0.0f));
    // The pelvis reaches up to 0.65 of its height above the joint while the torso box starts at
    // 0.3, so they overlap and no gap opens when the torso bends.
    part(hips, pf::Mesh::Box, Vec3(b.torsoWidth * 0.9f, b.pelvisHeight, b.torsoDepth * 0.95f) * h,
         Vec3(0.0f, 0.15f * b.pelvisHeight * h, 0.0f), limb);
    pf::GameObject& torso = joint(FigureJoint::Torso, "Torso", &hips.transform(), Vec3(0.0f, 0.0f, 0.0f));
    built.body = &AddMesh(torso, pf::Mesh::Box, Vec3(b.torsoWidth, b.torsoLength, b.torsoDepth) * h, skinMaterial,
                          Vec3(0.0f, 0.5f * b.torsoLength * h + 0.3f * b.pelvisHeight * h, 0.0f));
    // Half an arm's thickness below the top of the torso, so the rounded shoulder ends level with
    // it. The head joint adds that half back plus the neck. The grip calculation below uses the
    // same value, so it has to stay in the torso's frame.
    const float shoulderY = (b.torsoLength + 0.3f * b.pelvisHeight - 0.5f * b.armThickness) * h;
    pf::GameObject& headObj =
        joint(FigureJoint::Head, "Head", &torso.transform(), Vec3(0.0f, shoulderY + (0.5f * b.armThickness + b.neck) * h, 0.0f));
    part(headObj, pf::Mesh::Sphere, Vec3(b.headDiameter * h), Vec3(0.0f, 0.5f * b.headDiameter * h, 0.0f), head);

    auto arm = [&](FigureJoint upperJ, FigureJoint lowerJ, const char* upperName, const char* lowerName, float side) {
        pf::GameObject& upper = joint(upperJ, upperName, &torso.transform(),
                                      Vec3(side * 0.5f * b.shoulderWidth * h, shoulderY, 0.0f));
        part(upper, pf::Mesh::Capsule, capsule(b.armThickness * h, b.upperArm * h), Vec3(0.0f, -0.5f * b.upperArm * h, 0.0f),
             limb);
        pf::GameObject& lower = joint(lowerJ, lowerName, &upper.transform(), Vec3(0.0f, -b.upperArm * h, 0.0f));
        part(lower, pf::Mesh::Capsule, capsule(b.armThickness * 0.9f * h, b.lowerArm * h),
             Vec3(0.0f, -0.5f * b.lowerArm * h, 0.0f), limb);
        // The hand's centre lies 0.4 of its size beyond the lower arm. `reachLower` below uses the
        // same sum, so change both together or the hands will miss the grip.
        part(lower, pf::Mesh::Box, Vec3(b.handSize * h), Vec3(0.0f, -(b.lowerArm + 0.4f * b.handSize) * h, 0.0f), hand);
    };
    arm(FigureJoint::UpperArmL, FigureJoint::LowerArmL, "UpperArmL", "LowerArmL", -1.0f);
    arm(FigureJoint::UpperArmR, FigureJoint::LowerArmR, "UpperArmR", "LowerArmR", 1.0f);

    auto leg = [&](FigureJoint upperJ, FigureJoint lowerJ, const char* upperName, const char* lowerName, float side) {
        // `hipWidth` is measured from the middle to each leg and is not halved as the shoulder
        // width is: 0.1 at a height of 2 sets the legs 0.4 apart.
        pf::GameObject& upper = joint(upperJ, upperName, &hips.transform(), Vec3(side * b.hipWidth * h, 0.0f, 0.0f));
        part(upper, pf::Mesh::Capsule, capsule(b.legThickness * h, b.upperLeg * h), Vec3(0.0f, -0.5f * b.upperLeg * h, 0.0f),
             limb);
        pf::GameObject& lower = joint(lowerJ, lowerName, &upper.transform(), Vec3(0.0f, -b.upperLeg * h, 0.0f));
        part(lower, pf::Mesh::Capsule, capsule(b.legThickness * 0.85f * h, b.lowerLeg * h),
             Vec3(0.0f, -0.5f * b.lowerLeg * h, 0.0f), limb);
        // The sole rests on the ground when the leg is straight.
        const float ankle = b.hipHeight - b.upperLeg - b.lowerLeg;
        part(lower, pf::Mesh::Box, b.foot * h,
             Vec3(0.0f, -(b.lowerLeg + ankle) * h + 0.5f * b.foot.y * h, 0.25f * b.foot.z * h), foot);
    };
    leg(FigureJoint::UpperLegL, FigureJoint::LowerLegL, "UpperLegL", "LowerLegL", -1.0f);
    leg(FigureJoint::UpperLegR, FigureJoint::LowerLegR, "UpperLegR", "LowerLegR", 1.0f);

    Holding hold;
    // The "hands" section is read only here, so a figure that holds nothing does not need one.
    if (holdPoint) {
        // The hands on the gun: the right at the grip, the left under the barrel, both given
        // from the hold point in the figure's frame (the torso's at rest, up to the hips).
        DataReader hands = k.Object("hands");
        const Quat toFigure = glm::inverse(figure.transform().localRotation());
        // Undoes the figure's turn and then measures from the hips, where the torso's frame
        // begins. With a facing of 180 and hips at 0.9, the point (0.2, 1, 0.5) becomes (-0.2,
        // 0.1, -0.5).
        const Vec3 target = toFigure * *holdPoint - Vec3(0.0f, b.hipHeight * h, 0.0f);
        const Vec3 right = target + hands.Vec3("right"), left = target + hands.Vec3("left");
        // The lower bone runs to the middle of the hand, not to the wrist, so the hand's centre
        // lands on the grip.
        const float reachUpper = b.upperArm * h, reachLower = (b.lowerArm + 0.4f * b.handSize) * h;
        const Vec3 rightShoulder(0.5f * b.shoulderWidth * h, shoulderY, 0.0f), leftShoulder(-rightShoulder.x, shoulderY, 0.0f);
        // A grip out of the arm's reach would leave the hand in the air beside the gun.
        constexpr float kSlack = 0.03f;
        // Within the slack the grip is accepted although the arm cannot quite get there: with a
        // reach of 0.55, a grip 0.57 away passes and ReachFor stops the hand at 0.549.
        if (glm::length(right - rightShoulder) > reachUpper + reachLower + kSlack)
            hands.Fail("right", "the right hand cannot reach it from the shoulder (the gun holder is too far)");
        if (glm::length(left - leftShoulder) > reachUpper + reachLower + kSlack)
            hands.Fail("left", "the left hand cannot reach it from the shoulder (the gun holder is too far)");
        hold.holds = true;
        hold.right = ReachFor(rightShoulder, right, reachUpper, reachLower, 1.0f);
        hold.left = ReachFor(leftShoulder, left, reachUpper, reachLower, -1.0f);
    }

    auto& skeleton = root.AddComponent<pf::Skeleton>();
    skeleton.joints.assign(joints.begin(), joints.end());
    skeleton.animator = &animator;
    skeleton.map = MakeMap(timing, b, h, hold);
    skeleton.skin = built.body;
    skeleton.skinParts = std::move(parts);
    built.skeleton = &skeleton;
    return built;
}

// Reads every figure setting for its checks alone and drops the values, so bad data throws before
// anything is built. The height and facing ranges repeat those in BuildFigure and must change with
// them. Whether the hands reach the grip is not tested, since that depends on the hold point.
void CheckFigures(const DataReader& tuning) {
    const DataReader figures = tuning.Object("figures");
    Build::Read(figures);
    Timing::Read(figures);
    for (const char* kind : {"runner", "enemy", "friend"}) {
        const DataReader k = figures.Object(kind);
        k.Float("height", 0.3f, 5.0f);
        k.Float("facing", -360.0f, 360.0f);
    }
    const DataReader hands = figures.Object("runner").Object("hands");
    hands.Vec3("right");
    hands.Vec3("left");
}
