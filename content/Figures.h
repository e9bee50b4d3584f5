#pragma once
// The characters' figures: low-poly bodies of primitives (head, torso, pelvis, upper and
// lower arms and legs, hands, feet) on a skeleton of eleven joints, and the animation map
// that poses them from the animator's parameters: idle breathing, the run cycle, "Jump",
// "Death..." and the runner's steering lean. Proportions and timings come from the
// "figures" section of data/tuning.json.

#include <memory>
#include <string>

#include "content/DataReader.h"
#include "platform/Render.h"
#include "platform/Scene.h"
#include "platform/Skeleton.h"

// Joint order of every figure's skeleton.
enum class FigureJoint {
    Hips,
    Torso,
    Head,
    UpperArmL,
    LowerArmL,
    UpperArmR,
    LowerArmR,
    UpperLegL,
    LowerLegL,
    UpperLegR,
    LowerLegR,
    Count
};
constexpr int kFigureJoints = static_cast<int>(FigureJoint::Count);

struct FigureColors {
    pf::Color body, head;
};

struct BuiltFigure {
    pf::Skeleton* skeleton = nullptr;
    pf::MeshRenderer* body = nullptr;  // the torso: the skin whose colour the whole figure takes
};

// Builds the figure of `kind` ("runner", "enemy" or "friend": an object of the "figures"
// section) under `root`, feet at the root's origin, with a Skeleton on `root` driven by
// `animator`. The runner's hands hold the gun at `holdPoint` (root space); the others'
// arms are free. Throws DataError on a bad value.
BuiltFigure BuildFigure(pf::Scene& scene, pf::GameObject& root, pf::Animator& animator, const DataReader& tuning,
                        const std::string& kind, const FigureColors& colors, const pf::Vec3* holdPoint = nullptr);

// Checks the "figures" section (proportions, kinds and timings).
void CheckFigures(const DataReader& tuning);
